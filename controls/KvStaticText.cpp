// Text statics: plain, centred and angled text, and shadow text.
#include <cmath>

#include "controls/KvAngle.h"
#include "controls/KvStatic.h"
#include "StaticInternals.h"
#include "gra/Gra.h"
#include "gra/XbpFont.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;

namespace {
constexpr const char* kAngledFont = "9.Arial";
}

void KvStatic::createText(const Args& a)
{
    if (!rt::Empty(caption) && options == 0) options = XBPSTATIC_TEXT_WORDBREAK;
    nBorderWidth = 0;
    const Size s = a.size.value_or(Size{});
    const bool centred = options > 16 && options - 16 >= 4 && !autoSize && a.size && s.w != 0 && s.h != 0;

    if (centred) {
        // An auto-sized inner static holds the text and sits in the middle.
        XbpStatic::caption = "";
        createBase(a);
        drawingArea = self();
        auto inner = rt::New<KvStatic>();
        inner->caption = caption;
        inner->autoSize = true;
        inner->options = options;
        inner->breakLongWords = true;
        inner->create(drawingArea, nullptr, Point{0, 0}, Size{0, 0}, {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}});
        Size is = inner->currentSize();
        // A text one pixel wider than its box still shows whole: that pixel is
        // the rounding after its last letter (an auto-sized push button trims
        // its text row so).
        if (s.w > 0 && is.w > s.w + 1 && (options & XBPSTATIC_TEXT_WORDBREAK)) {
            // Sized to its text on one line it would run out of both sides:
            // word break breaks it at the box's width instead.
            inner->setSize({s.w, is.h});
            is = {s.w, inner->shownCaptionSize().h};
            inner->setSize(is);
        }
        inner->setPos({int((s.w - is.w) / 2.0), int((s.h - is.h) / 2.0)});
        return;
    }

    if (angle != 0) {
        // The static covers the whole parent and draws the caption itself at
        // aPos in the parent's coordinates, over the siblings made before it;
        // the pointer goes through to them.
        XbpStatic::caption = "";
        pointerThrough = true;
        PartRef par = a.parent ? a.parent : setParent();
        Args cover = a;
        cover.pos = Point{0, 0};
        cover.size = par ? par->currentSize() : Size{0, 0};
        createBase(cover);
        XbpStatic::doSetColorBG(SYSCLR_TRANSPARENT);
        drawingArea = self();
        paint = [](const Value&, const Value&, rt::XbpWindow* part) {
            if (auto* ks = dynamic_cast<KvStatic*>(part)) ks->paintText();
        };
        return;
    }

    XbpStatic::caption = caption;
    createBase(a, true);
    drawingArea = self();
}

KvStatic& KvStatic::paintText()
{
    if (!std::isfinite(angle)) return *this;  // no direction to write in
    const double r = DtoR(angle);
    const rt::GraPoint direction{100 * cos(r), 100 * sin(r)};
    rt::PresSpaceRef ps = lockPS();
    auto font = std::make_shared<rt::XbpFont>(ps);
    Value name = setFontCompoundName();
    font->create(name.isText() && !name.text().empty() ? name.text() : kAngledFont);
    rt::GraSetFont(ps, font);
    rt::GraStringAttr attr;
    if (nColorFG.isNumber()) attr.color = nColorFG.toInt();
    attr.angle = direction;
    rt::GraSetAttrString(ps, attr);
    // Each line of the caption on a baseline of its own, the next one a
    // font's height further down, seen along the text's direction.
    const std::string text = caption.isText() ? caption.text() : std::string();
    const rt::GraPoint down{sin(r), -cos(r)};
    const double step = font->height > 0 ? font->height : 1;
    std::size_t start = 0;
    for (int line = 0;; ++line) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const rt::GraPoint at{aPos.x + line * step * down.x, aPos.y + line * step * down.y};
        rt::GraStringAt(ps, at, std::string_view(text).substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    unlockPS();
    return *this;
}

void KvStatic::createShadowText(const Args& a)
{
    if (!rt::Empty(caption) && options == 0) options = XBPSTATIC_TEXT_WORDBREAK;
    nBorderWidth = 0;
    XbpStatic::caption = "";
    createBase(a);
    XbpStatic::doSetColorBG(SYSCLR_TRANSPARENT);
    drawingArea = self();
    // Without a foreground of its own the static shadows its settled colour.
    Value c = XbpStatic::doSetColorFG({});
    if (!c.isNumber()) c = nColorFG;
    detail::AddShadowCopies(drawingArea, caption, sizeOf(a), offset,
                            c.isNumber() ? std::optional(ShadowColor(c.toInt())) : std::nullopt);
}

void detail::AddShadowCopies(const PartRef& on, const Value& caption, Size size, int offset, std::optional<int> shadow)
{
    auto text = rt::New<KvStatic>();
    text->caption = caption;
    text->create(on, nullptr, Point{0, 0}, size);
    auto copy = rt::New<KvStatic>();
    copy->caption = caption;
    copy->create(on, nullptr, Point{offset, -offset}, size);
    if (shadow) copy->setColorFG(*shadow);
    copy->toBack();  // a KvStatic's toBack puts it under the text
}

}  // namespace kv
