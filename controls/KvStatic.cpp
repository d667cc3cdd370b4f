#include "controls/KvStatic.h"

#include <string>

#include "StaticInternals.h"
#include "gra/Colors.h"
#include "sys/Text.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;

namespace {

// Each character followed by a carriage return, none after the last.
std::string Stacked(const std::string& s)
{
    std::string out;
    out.reserve(s.size() * 2);
    for (std::size_t i = 0, start = 0; i < s.size(); start = i) {
        rt::NextChar(s, i);
        if (!out.empty()) out += '\r';
        out.append(s, start, i - start);
    }
    return out;
}

}  // namespace

int ShadowColor(int c) { return c < 8 ? c + 7 : c - 7; }

void KvStatic::doInit(const Args& a)
{
    XbpStatic::doInit(a);
    type = XBPSTATIC_TYPE_TEXT;
    tabstop = false;
    drawingArea = newInnerStatic();
    clipSiblings = false;
    caption = "";
    nColorBG = nColorFG = nColorFrame = Value();
    nBorderWidth = 1;
    options = 0;
    transParent = true;
    offset = 2;
    vertical = false;
    angle = 0;
    aPos = {0, 0};
    bitmap = 0;
}

Value KvStatic::baseColorBG()
{
    return rt::OnGui([&] { return XbpStatic::doSetColorBG({}); });
}

Value KvStatic::baseColorFG()
{
    return rt::OnGui([&] { return XbpStatic::doSetColorFG({}); });
}

bool KvStatic::baseToBack()
{
    return rt::OnGui([&] { return XbpStatic::doToBack(); });
}

std::shared_ptr<rt::XbpStatic> KvStatic::newInnerStatic()
{
    // A part holds its parent weakly, so the inner static keeps nothing alive.
    auto inner = std::make_shared<rt::XbpStatic>();
    if (auto me = weak_from_this().lock()) inner->init(std::static_pointer_cast<XbpWindow>(me));
    return inner;
}

std::shared_ptr<rt::XbpStatic> KvStatic::innerStatic()
{
    auto inner = std::dynamic_pointer_cast<rt::XbpStatic>(drawingArea);
    if (!inner || inner.get() == this) {
        // Text statics point the drawing area at themselves; other types get a fresh inner static.
        inner = newInnerStatic();
        drawingArea = inner;
    }
    return inner;
}

PartRef KvStatic::createBase(const Args& a, bool drawnWhole)
{
    if (!drawnWhole) windowless = false;
    return XbpStatic::doCreate(a);
}

Size KvStatic::sizeOf(const Args& a) const { return a.size ? *a.size : currentSize(); }

void KvStatic::settleColors(const Args& a)
{
    for (const auto& [id, value] : a.presParams) {
        if (id == XBP_PP_BGCLR) {
            if (nColorBG.isNil()) nColorBG = value;
        } else if (id == XBP_PP_FGCLR) {
            if (nColorFG.isNil()) nColorFG = value;
        }
    }
    if (vertical && caption.isText()) caption = Stacked(caption.text());
    // A parent that answers no colour number (none set, or a KvStatic
    // answering itself) leaves the system defaults.
    if (nColorBG.isNil()) {
        Value v = PartColor(a.parent, true);
        nColorBG = v.isNil() ? Value(SYSCLR_FACE) : v;
    }
    if (nColorFG.isNil()) {
        Value v = PartColor(a.parent, false);
        nColorFG = v.isNil() ? Value(SYSCLR_TEXT) : v;
    }
    if (nColorFrame.isNil()) nColorFrame = nColorBG;
}

PartRef KvStatic::doCreate(const Args& a)
{
    if (status() == XBP_STAT_CREATE) return self();
    if (!drawingArea) drawingArea = newInnerStatic();
    m_thick = options == XBPSTATIC_FRAMETHICK;  // exactly 2: other option bits make it thin
    m_heldPictureType = 0;
    aPos = a.pos ? *a.pos : currentPos();
    settleColors(a);

    const int t = type;
    if (t == KVSTATIC_RAISEDFRAME) createRaisedFrame(a);
    else if (t == XBPSTATIC_TYPE_TEXT) createText(a);
    else if (t == KVSTATIC_SHADOWTEXT) createShadowText(a);
    else if (t < XBPSTATIC_TYPE_ICON || (t >= XBPSTATIC_TYPE_FGNDRECT && t <= XBPSTATIC_TYPE_RECESSEDRECT)) createFrame(a);
    else if (t >= 16) createPlain(a);
    else createImage(a);

    // Read after the branch: a scaled picture static has become a text static by now.
    if (type <= XBPSTATIC_TYPE_BITMAP && transParent) XbpStatic::doSetColorBG(SYSCLR_TRANSPARENT);
    return status() == XBP_STAT_CREATE ? self() : nullptr;
}

void KvStatic::createPlain(const Args& a)
{
    createBase(a);
    auto inner = innerStatic();
    inner->create(self(), nullptr, Point{0, 0}, Size{0, 0});
}

PartRef KvStatic::doConfigure(const Args& a)
{
    const auto& [parent, owner, pos, size, pp, visible] = a;
    const bool wasCreated = status() == XBP_STAT_CREATE;
    PartRef par = parent ? parent : setParent();
    PartRef own = owner ? owner : setOwner();
    // An angled text covers its parent; its own position is where the text starts.
    Point p = pos ? *pos : (type == XBPSTATIC_TYPE_TEXT && angle != 0 ? aPos : currentPos());
    Size s = size ? *size : currentSize();
    rt::PresParams params = pp.empty() ? m_presParams : pp;
    std::optional<bool> vis = visible;
    if (!vis && wasCreated) vis = isVisible();
    if (m_heldPictureType && type == XBPSTATIC_TYPE_TEXT) type = m_heldPictureType;
    auto keep = self();
    if (wasCreated) XbpStatic::doDestroy();
    return create(par, own, p, s, params, vis);
}

void KvStatic::doDestroy()
{
    XbpStatic::doDestroy();
    // Holding itself would keep the object alive for ever; create points it here again.
    if (drawingArea.get() == this) drawingArea.reset();
}

Value KvStatic::doSetColorBG(const Value& color)
{
    if (!rt::Empty(color)) {
        XbpStatic::doSetColorBG(color);
        if (drawingArea && drawingArea.get() != this) drawingArea->setColorBG(color);
        nColorBG = color;
    }
    return Value(std::static_pointer_cast<KvStatic>(shared_from_this()));
}

Value KvStatic::doSetColorFG(const Value& color)
{
    if (!rt::Empty(color)) {
        XbpStatic::doSetColorFG(color);
        if (drawingArea && drawingArea.get() != this) drawingArea->setColorFG(color);
        nColorFG = color;
    }
    return Value(std::static_pointer_cast<KvStatic>(shared_from_this()));
}

void KvStatic::parentGone()
{
    // As at destroy: holding itself would keep the object alive for ever.
    if (drawingArea.get() == this) drawingArea.reset();
}

bool KvStatic::doToFront()
{
    if (clipSiblings) XbpStatic::doToFront();
    else XbpStatic::doToBack();
    return true;
}

bool KvStatic::doToBack()
{
    if (clipSiblings) XbpStatic::doToBack();
    else XbpStatic::doToFront();
    return true;
}

}  // namespace kv
