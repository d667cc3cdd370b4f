// KvPushButton: members, create and the callbacks it attaches.
#include "buttons/KvPushButton.h"

#include <algorithm>
#include <utility>

#include "controls/KvImages.h"
#include "gui/App.h"
#include "controls/KvStatic.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::PresParams;
using rt::Size;
using rt::Value;

namespace {

// Any one character serves: the native button's own caption lies under the face.
const Value kHiddenCaption = "\xff";

constexpr int kFaceOptions = XBPSTATIC_TEXT_CENTER + XBPSTATIC_TEXT_VCENTER + XBPSTATIC_TEXT_WORDBREAK;
constexpr int kOneLineOptions = XBPSTATIC_TEXT_CENTER + XBPSTATIC_TEXT_VCENTER;

bool IsPair(const Value& v) { return v.size() >= 2 && v.at(0).isNumber() && v.at(1).isNumber(); }
int Num(const Value& pair, std::size_t i) { return pair.at(i).toInt(); }
void SetNum(const Value& pair, std::size_t i, int n) { (*pair.array())[i] = n; }
Point PointOf(const Value& pair) { return {Num(pair, 0), Num(pair, 1)}; }
Size SizeOf(const Value& pair) { return {Num(pair, 0), Num(pair, 1)}; }

// A number, or a text naming an existing file: shown as a picture.
bool IsImageContent(const Value& c) { return c.isNumber() || IsImageFile(c); }

bool HasCarriageReturn(const Value& c) { return c.isText() && c.text().find('\r') != std::string::npos; }

}  // namespace

KvPushButton::KvPushButton() { resetMembers({}); }

void KvPushButton::doInit(const rt::CreateArgs& a)
{
    XbpPushButton::doInit(a);
    m_initSize = a.size;
    resetMembers(a.presParams);
}

void KvPushButton::resetMembers(const PresParams& pp)
{
    tabstop = false;
    drawingArea = std::make_shared<rt::XbpStatic>();
    for (auto& line : m_lines) {
        line = std::make_shared<rt::XbpStatic>();
        // A colour on the face: it needs no window of its own.
        line->windowless = true;
    }
    captured = false;
    textCaptions = false;
    type = KV_DEFAULT;
    status = 1;

    caption = "";
    nCaptionType = XBPSTATIC_TYPE_TEXT;
    captionPos = Value::list({5, 5});
    captionSize = Value::list({0, 0});
    captionFont.clear();
    CaptionParams = pp;

    Bitmap = "";
    nBitmapType = XBPSTATIC_TYPE_BITMAP;
    bitmapPos = Value::list({5, 5});
    bitmapSize = Value::list({2, 2});
    bitmapFont.clear();
    BitmapParams = pp;

    Icon = 0;
    nIconType = XBPSTATIC_TYPE_ICON;
    iconPos = Value::list({5, 5});
    iconSize = Value::list({2, 2});
    iconFont.clear();
    IconParams = pp;

    // The rows share the position and size arrays with the members.
    m_rows = {CaptionRow{caption, captionPos, captionSize, captionFont, CaptionParams},
              CaptionRow{Bitmap, bitmapPos, bitmapSize, bitmapFont, BitmapParams},
              CaptionRow{Icon, iconPos, iconSize, iconFont, IconParams}};
    oCaptions.clear();
    oCaption.reset();
}

bool KvPushButton::takesClicks()
{
    for (PartRef p = self(); p && p != rt::AppDesktop(); p = p->setParent())
        if (!p->isEnabled()) return false;
    return true;
}

Value KvPushButton::parentBackground() const { return PartColor(setParent(), true); }

FrameKind KvPushButton::frameKind() const
{
    if (border) return FrameKind::Bordered;
    return type == KV_FLYOVER ? FrameKind::Flyover : FrameKind::None;
}

ButtonPalette KvPushButton::palette() const { return {type, m_colorBG, parentBackground()}; }

void KvPushButton::fillRows()
{
    // Only rows still empty take the members: a second create keeps the first one's rows.
    auto fill = [](CaptionRow& row, const Value& content, const Value& pos, const Value& size, const std::string& font,
                   const PresParams& params, Point defaultPos, Size defaultSize) {
        if (!rt::Empty(row.content)) return;
        row.content = content;
        // Positions and sizes that are no {x, y} pair fall back to the defaults.
        row.pos = IsPair(pos) ? pos : rt::ToValue(defaultPos);
        row.size = IsPair(size) ? size : rt::ToValue(defaultSize);
        row.font = font;
        row.params = params;
    };
    fill(m_rows[0], caption, captionPos, captionSize, captionFont, CaptionParams, {5, 5}, {0, 0});
    fill(m_rows[1], Bitmap, bitmapPos, bitmapSize, bitmapFont, BitmapParams, {5, 5}, {2, 2});
    fill(m_rows[2], Icon, iconPos, iconSize, iconFont, IconParams, {5, 5}, {2, 2});
}

KvPushButton::Measured KvPushButton::measureRows(const PartRef& parent, const PresParams& pp)
{
    Measured m;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m.image[i] = textCaptions ? m_rows[i].content.isNumber() : IsImageContent(m_rows[i].content);
    // The text and bitmap rows grow the button; the icon row does not.
    for (std::size_t i = 0; i + 1 < m_rows.size(); ++i) {
        CaptionRow& row = m_rows[i];
        if (rt::Empty(row.content)) continue;
        if (m.image[i]) {
            const Size bitmap = BitmapSize(row.content);
            m.bitmap[i] = bitmap != Size{};
            m.natural = m.bitmap[i] ? bitmap : IconSize(row.content);
            m.any = true;
            if (Num(row.size, 0) < 3) {
                SetNum(row.size, 0, m.natural.w);
                SetNum(row.size, 1, m.natural.h);
            }
        } else if (row.content.isText() && autoSize) {
            auto probe = rt::New<KvStatic>();
            probe->autoSize = true;
            probe->caption = row.content;
            probe->create(parent, nullptr, Point{0, 0}, Size{0, 0}, pp, false);
            const Size s = probe->currentSize();
            probe->destroy();
            SetNum(row.size, 0, s.w);
            SetNum(row.size, 1, s.h);
        } else {
            continue;
        }
        const Point p = PointOf(row.pos);
        const Size s = SizeOf(row.size);
        aSize.w = std::max(aSize.w, s.w + p.x + 5);
        aSize.h = std::max(aSize.h, s.h + p.y + 5);
    }
    return m;
}

void KvPushButton::fitTextRow()
{
    CaptionRow& row = m_rows[0];
    const int x = std::max(Num(row.pos, 0), 4), y = std::max(Num(row.pos, 1), 5);
    SetNum(row.pos, 0, x);
    SetNum(row.pos, 1, y);
    if (Num(row.size, 0) == 0) row.size = Value::list({aSize.w - 6, aSize.h - 10});
    SetNum(row.size, 0, std::min(Num(row.size, 0), aSize.w - 6 - x));
    SetNum(row.size, 1, std::min(Num(row.size, 1), aSize.h - 6 - y));
}

void KvPushButton::makeCaptionParts(const Measured& m)
{
    const PartRef face = drawingArea;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const CaptionRow& row = m_rows[i];
        if (rt::Empty(row.content)) continue;
        if (oCaptions.size() < i + 1) oCaptions.resize(i + 1);
        // Drawn by the face: a caption takes no input of its own.
        auto facePart = [&](int type) {
            auto s = rt::New<KvStatic>();
            s->windowless = true;
            s->caption = row.content;
            s->type = type;
            return s;
        };
        PartRef part;
        if (row.content.isText() && !m.image[i]) {
            auto text = facePart(XBPSTATIC_TYPE_TEXT);
            text->options = HasCarriageReturn(row.content) ? kFaceOptions : kOneLineOptions;
            if (!row.font.empty()) text->setFontCompoundName(row.font);
            text->create(face, nullptr, PointOf(row.pos), SizeOf(row.size), row.params);
            text->setColorBG(SYSCLR_TRANSPARENT);
            part = text;
        } else if (i > 0 && row.content.isNumber() && m.any && SizeOf(row.size) == m.natural &&
                   (m.bitmap[i] || (i == 2 && IsBitmap(row.content)))) {
            // A bitmap resource at the size last measured: shown as it is.
            auto picture = facePart(XBPSTATIC_TYPE_BITMAP);
            picture->create(face, nullptr, PointOf(row.pos), SizeOf(row.size), row.params);
            picture->setColorBG(SYSCLR_TRANSPARENT);
            part = picture;
        } else {
            // An icon keeps a window of its own, so that it stacks with a multi-line
            // caption's window (its text lies on an inner static) as before.
            part = addImage(face, row.pos, row.size, row.content);
        }
        oCaptions[i] = part;
    }
}

void KvPushButton::sharePointer(rt::XbpWindow& part) const
{
    part.motion = m_motion;
    part.lbUp = m_lbUp;
    part.lbDown = m_lbDown;
    // The second press of a quick pair comes as a double click: it is a press too.
    part.lbDblClick = m_lbDown;
}

void KvPushButton::attachCallbacks()
{
    std::weak_ptr<KvPushButton> weak = std::static_pointer_cast<KvPushButton>(self());
    auto on = [weak](auto action) -> rt::Callback {
        return [weak, action](const Value& mp1, const Value& mp2, rt::XbpWindow* part) {
            if (auto me = weak.lock()) action(*me, mp1, mp2, part);
        };
    };
    m_motion = on([](KvPushButton& b, const Value& aPos, const Value&, rt::XbpWindow*) {
        // A disabled button lets the pointer go as if it had left: a capture
        // kept from before would still bring it the clicks.
        b.setStatus(b.takesClicks() ? aPos : Value::list({-1, -1}));
    });
    m_lbDown = on([](KvPushButton& b, const Value&, const Value&, rt::XbpWindow*) {
        if (!b.takesClicks()) return;
        if (b.drawingArea) b.drawingArea->captureMouse(true);
        b.captured = true;
        // Focus given by this very click set status 2 without drawing: the press shows anyway.
        if (!b.m_showsPressed) b.status = 1;
        b.invert();
        b.status = 2;
    });
    m_lbUp = on([](KvPushButton& b, const Value&, const Value&, rt::XbpWindow*) {
        // Only posted: activate runs when a loop dispatches it.
        if (b.status == 2 && b.takesClicks()) rt::PostAppEvent(EVENT_ACTIVATE, {}, {}, b.self());
        if (b.drawingArea) b.drawingArea->captureMouse(false);
        b.revert();
        b.status = 1;
    });
    killInputFocus = on([](KvPushButton& b, const Value&, const Value&, rt::XbpWindow*) {
        if (b.type == KV_FLYOVER) b.flatten();
        else b.revert();
        b.captured = false;
        if (b.drawingArea) b.drawingArea->captureMouse(false);
    });
    setInputFocus = on([](KvPushButton& b, const Value&, const Value&, rt::XbpWindow*) {
        b.clearbuttons();
        if (b.type == KV_FLYOVER) b.raise();
        else b.status = 2;
    });
    keyboard = on([](KvPushButton& b, const Value& key, const Value&, rt::XbpWindow* part) {
        if (key.toInt() == KEY_ENTER) b.keyActivate();
        else if (key.toInt() == KEY_SPACE) b.reset(part->self());
    });
}

PartRef KvPushButton::doCreate(const rt::CreateArgs& a)
{
    const auto& [parentArg, owner, pos, size, ppArg, visible] = a;
    if (XbpWindow::status() == XBP_STAT_CREATE) return self();
    const PartRef parent = parentArg ? parentArg : setParent();
    aSize = size ? *size : m_initSize ? *m_initSize : currentSize();
    oCaptions.push_back(nullptr);
    PresParams pp = ppArg;

    switch (type) {
    case KV_3D:
    case KV_RAISED:
        border = true;
        status = 1;
        break;
    case KV_FLAT:
        border = false;
        status = 3;
        break;
    case KV_FLYOVER: {
        // The face takes the parent's background unless told otherwise.
        const Value parentColor = PartColor(parent, true);
        bool found = false;
        for (auto& [id, value] : pp)
            if (id == XBP_PP_BGCLR && value.isNil()) {
                value = parentColor;
                found = true;
            }
        if (!found) pp.emplace_back(XBP_PP_BGCLR, parentColor);
        m_colorBG = parentColor.isNumber() ? parentColor.toInt() : SYSCLR_FACE;
        border = false;
        status = 3;
        break;
    }
    default: break;
    }

    fillRows();
    const Measured measured = measureRows(parent, pp);
    fitTextRow();

    const bool shownAtEnd = shownOnCreate(visible);
    const Value shown = caption;
    caption = kHiddenCaption;
    // Hidden until complete: a part shown on a shown window asks the X server
    // where the pointer is, so the button is shown once, whole, at the end.
    XbpPushButton::doCreate({parent, owner, pos, aSize, pp, false});
    caption = shown;

    attachCallbacks();
    XbpPushButton::setSize(aSize);

    drawingArea->caption = rt::Empty(Bitmap) ? caption : Value("");
    drawingArea->options = kFaceOptions;
    // The face stays hidden while its parts are made, so none of them paints
    // before the button is complete.
    const bool showFace = visible.value_or(drawingArea->visibleDefault);
    if (caption.isText() || caption.isNumber())
        drawingArea->create(self(), nullptr, Point{0, 0}, aSize, pp, false);
    sharePointer(*drawingArea);

    const Value faceColor = drawingArea->setColorBG();
    m_colorBG = faceColor.isNumber() ? faceColor.toInt() : SYSCLR_FACE;

    // Without a face there is nothing to put parts on.
    if (drawingArea->XbpWindow::status() == XBP_STAT_CREATE) {
        makeCaptionParts(measured);
        if (!rt::Empty(m_rows[0].content) && !oCaptions.empty()) oCaption = oCaptions[0];
        MakeFrame(m_lines, frameKind(), drawingArea, aSize, palette());
    }

    if (showFace && drawingArea->XbpWindow::status() == XBP_STAT_CREATE) drawingArea->show();

    if (autoSize && oCaption) {
        const Size text = oCaption->currentSize(), now = currentSize();
        if (now.w < text.w || now.h < text.h) XbpPushButton::setSize(text);
    }

    // The pointer acts on the button wherever it is on the face.
    for (const PartRef& child : drawingArea->childList()) {
        sharePointer(*child);
        for (const PartRef& grandchild : child->childList()) sharePointer(*grandchild);
    }
    if (shownAtEnd) XbpWindow::doShow();
    return self();
}

void KvPushButton::applyLook()
{
    // The native button under the face keeps its hidden caption and the size
    // create gave it: a colour or font given later neither shows the caption
    // there nor fits the button to it, cutting the face.
    const Value shown = std::exchange(caption, kHiddenCaption);
    const bool fits = std::exchange(autoSize, false);
    XbpPushButton::applyLook();
    autoSize = fits;
    caption = shown;
}

PartRef KvPushButton::doConfigure(const rt::CreateArgs& a)
{
    auto keep = self();
    destroy();
    return create(a);
}

bool KvPushButton::doToFront() { return clipSiblings ? XbpPushButton::doToFront() : XbpPushButton::doToBack(); }

bool KvPushButton::doToBack() { return clipSiblings ? XbpPushButton::doToBack() : XbpPushButton::doToFront(); }

bool KvPushButton::keyPressed(int key)
{
    if (key == KEY_ENTER || key == KEY_SPACE) return true;
    // Past the runtime button's own Enter and Space handling: other keys travel on.
    return XbpWindow::keyPressed(key);
}

}  // namespace kv
