// Frames, boxes and rectangles with an inset drawing area, the raised picture
// frame, and the picture types with their scaled-bitmap form.
#include <algorithm>
#include <cmath>

#include "controls/KvStatic.h"
#include "StaticInternals.h"
#include "gra/Style.h"

namespace kv {

using rt::GraRect;
using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;

namespace {

std::shared_ptr<rt::XbpStatic> Line(const PartRef& parent, Point pos, Size size)
{
    auto line = std::make_shared<rt::XbpStatic>();
    line->init(parent, nullptr, pos, size);
    line->type = XBPSTATIC_TYPE_FGNDRECT;
    line->create();
    return line;
}

std::shared_ptr<rt::XbpStatic> Filled(const PartRef& parent, Point pos, Size size, int color)
{
    auto s = std::make_shared<rt::XbpStatic>();
    s->clipSiblings = false;
    s->create(parent, nullptr, pos, size, {{XBP_PP_BGCLR, color}});
    return s;
}

}  // namespace

void KvStatic::createFrame(const Args& a)
{
    const int t = type;
    if (t >= XBPSTATIC_TYPE_RAISEDBOX && nBorderWidth < 2) nBorderWidth = 2;
    clipSiblings = false;
    if (t == XBPSTATIC_TYPE_GROUPBOX) {
        // The title is the box's; the drawing area shows none.
        XbpStatic::caption = caption;
        caption = "";
        Args box = a;
        box.presParams = {{XBP_PP_BGCLR, SYSCLR_FACE}};
        createBase(box);
    } else {
        createBase(a);
    }

    const Size s = sizeOf(a);
    const int b = nBorderWidth;
    int x = b, y = b, dw = s.w - 2 * b, dh = s.h - 2 * b;
    if (m_thick) {
        y += 1;
        dw -= 1;
        dh -= 1;
    }
    if (t == XBPSTATIC_TYPE_GROUPBOX) {
        x += 4;
        y += 5;
        dw -= 9;
        dh -= 15;
    }
    auto area = innerStatic();
    if (!rt::Empty(caption)) area->caption = caption;
    area->options = options;

    rt::BitmapRef picture;
    if (!rt::Empty(bitmap)) {
        // A bitmap that does not load is no bitmap: the area keeps its colours.
        detail::SpaceBitmap src = detail::LoadSpaceBitmap(bitmap);
        if (src.bmp) {
            const double bw = src.bmp->xSize(), bh = src.bmp->ySize();
            area->type = XBPSTATIC_TYPE_BITMAP;
            double r = dw / bw;
            if (dh / bh > r) r = dh / bh;
            if (r < 0.75) r = 0.75;
            picture = detail::ScaledCopy(src, std::trunc(bw * r), std::trunc(bh * r),
                                         GraRect{0, 0, double(dw), dw * bh / bw}, GraRect{0, 0, bw, bh}, transParent,
                                         Size{dw, dh});
            area->caption = Value(picture);
            src.destroy();
        }
    }
    area->create(self(), nullptr, Point{x, y}, Size{std::max(dw, 0), std::max(dh, 0)}, a.presParams);
    // The area draws the picture from its caption at every paint, so the
    // copy stays with it.
    if (!picture) {
        area->setColorBG(nColorBG);
        area->setColorFG(nColorFG);
    }

    if (t == XBPSTATIC_TYPE_RECESSEDBOX && m_thick) {
        const Size S = currentSize();
        Filled(self(), {1, 2}, {2, S.h - 2}, rt::kDeepShadow);
        Filled(self(), {1, S.h - 2}, {S.w - 2, 2}, rt::kDeepShadow);
    }
}

void KvStatic::createRaisedFrame(const Args& a)
{
    type = XBPSTATIC_TYPE_RAISEDBOX;
    if (m_thick) options = XBPSTATIC_FRAMETHIN;  // the thick look comes from the lines below
    createBase(a);
    type = KVSTATIC_RAISEDFRAME;
    if (m_thick) options = XBPSTATIC_FRAMETHICK;

    const Size s = sizeOf(a);
    const int w = s.w, h = s.h, b = nBorderWidth;
    if (m_thick) {
        Line(self(), {1, 1}, {w, 1});
        Line(self(), {w - 1, 1}, {1, h});
    }
    if (!(w > 3 * b && h > 3 * b)) return;  // too small: only the raised box

    Point ip{b, b};
    int iw = w - 2 * b, ih = h - 2 * b;
    if (m_thick) {
        ip.y += 1;
        iw -= 1;
        ih -= 1;
    }
    auto box = innerStatic();
    box->type = XBPSTATIC_TYPE_RECESSEDBOX;
    box->create(self(), nullptr, ip, Size{iw, ih}, a.presParams);
    if (nColorBG.isNumber()) box->setColorBG(nColorBG);
    if (nColorFG.isNumber()) box->setColorFG(nColorFG);
    if (m_thick) {
        Line(box, {1, 1}, {1, ih});
        Line(box, {1, ih - 2}, {iw - 2, 1});
    }

    auto picture = std::make_shared<rt::XbpStatic>();
    picture->clipSiblings = false;
    if (rt::Empty(caption) && !rt::Empty(bitmap)) {
        detail::SpaceBitmap src = detail::LoadSpaceBitmap(bitmap);
        if (src.bmp) {
            picture->type = XBPSTATIC_TYPE_BITMAP;
            const double bw = src.bmp->xSize(), bh = src.bmp->ySize();
            const Size d = box->currentSize();
            double r = d.w / bw;
            if (d.h / bh > r) r = d.h / bh;
            if (r < 0.75) r = 0.75;
            const double f = r > 1 ? r : 1;  // never smaller than the bitmap
            const double xs = std::trunc(bw * f), ys = std::trunc(bh * f);
            // Cover the inner area at the bitmap's aspect.
            double tx = double(iw) * ys / xs < ih ? ih * xs / ys : iw;
            if (r > 1) tx *= r;
            const double ty = tx * ys / xs;
            picture->caption = Value(detail::ScaledCopy(src, xs, ys, GraRect{0, 0, tx - 1, ty - 1},
                                                        GraRect{0, 0, xs - 1, ys - 1}, transParent,
                                                        Size{iw - 4, ih - 4}));
            src.destroy();
        }
    }
    picture->create(box, nullptr, Point{2, 2}, Size{iw - 4, ih - 4});
    // The picture static fills the box, so it carries the box's colours.
    if (nColorBG.isNumber()) picture->setColorBG(nColorBG);
    if (nColorFG.isNumber()) picture->setColorFG(nColorFG);
    drawingArea = picture;

    // Bands in the frame colour between the raised and the recessed box.
    // Frames of 3 pixels or less leave them no room, and they are not made.
    const int band = b - 3;
    if (band <= 0) return;
    const int c = nColorFrame.isNumber() ? nColorFrame.toInt() : SYSCLR_FACE;
    const Size S = currentSize();
    Filled(self(), {2, m_thick ? 3 : 2}, {S.w - 5, band}, c);
    Filled(self(), {2, m_thick ? 3 : 2}, {band, S.h - 5}, c);
    Filled(self(), {2, S.h - b + 1}, {S.w - 5, band}, c);
    Filled(self(), {m_thick ? S.w - b : S.w - b + 1, 3}, {band, S.h - 5}, c);
}

void KvStatic::createImage(const Args& a)
{
    detail::SpaceBitmap src;
    if (rt::Empty(caption) && !rt::Empty(bitmap)) src = detail::LoadSpaceBitmap(bitmap);
    if (!src.bmp) {
        // The runtime shows the icon, system icon or bitmap named by the caption.
        XbpStatic::caption = caption;
        createBase(a, true);
        return;
    }

    // An empty text static holding the bitmap scaled to its size.
    m_heldPictureType = type;
    type = XBPSTATIC_TYPE_TEXT;
    createBase(a);
    auto picture = std::make_shared<rt::XbpStatic>();
    picture->clipSiblings = false;
    picture->type = XBPSTATIC_TYPE_BITMAP;
    const double bw = src.bmp->xSize(), bh = src.bmp->ySize();
    const Size s = sizeOf(a);
    double w = s.w, h = s.h;
    if (h > w * bh / bw) w = h * bw / bh;  // widen to the bitmap's aspect
    const double w2 = w > 32 * bw ? w - 2 : w;
    const double h2 = h > 32 * bh ? h - 2 : h;
    // A thin picture widened to its aspect can ask for a copy wider than a
    // bitmap may be; the holder shows no more than its own size of it.
    picture->caption = Value(
        detail::ScaledCopy(src, w2, h2, GraRect{0, 0, w, h}, GraRect{0, 0, bw, bh}, transParent, s));
    src.destroy();
    // A transparent picture shows the parent through its key colour, as the
    // same bitmap does at its natural size.
    rt::PresParams pp;
    if (transParent) pp = {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}};
    picture->create(self(), nullptr, Point{2, 2}, Size{int(w - 4), int(h - 4)}, pp);
    drawingArea = picture;
}

}  // namespace kv
