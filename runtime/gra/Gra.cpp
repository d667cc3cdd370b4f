/*
 * Draws text and boxes on presentation spaces, keeps their text, area and colour attributes, and
 * copies pixels between spaces and bitmaps. The attribute setters only write into the space's
 * Impl; the drawing functions later read those fields. Drawing goes through Impl::paint with a
 * callback that gets a QPainter and the page-to-device mapping, and returns the device rectangle
 * its pixels may reach. Blits map the raster operation to a BlitOp and hand the pixels to the
 * target's blitImage. GraCopyBitmap shares its results through SharedMadeImage, keyed on the
 * source picture and every argument.
 */
#include "gra/Gra.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QString>
#include <cmath>

#include "gra/FontMap.h"
#include "gra/ImageCache.h"
#include "gra/PresSpaceImpl.h"
#include "gra/QtText.h"

namespace rt {

namespace {

bool usable(const PresSpaceRef& ps) { return ps && ps->isCreated(); }

QString toText(const XbpPresSpace::Impl& d, std::string_view text)
{
    QString s = detail::QText(text);
    // The symbol mapping is applied only when the selected font is flagged as a symbol font and a
    // font is set.
    if (d.symbolFont && d.font) return SymbolText(d.font->familyName, s);
    return s;
}

// The baseline's angle in device space, in degrees clockwise (Qt's sense).
double deviceAngle(GraPoint dir, const PageMapping& m)
{
    // A zero direction would make atan2 meaningless, so it counts as horizontal.
    if (dir.x == 0 && dir.y == 0) return 0;
    // The y component is negated because page y grows upwards and device y downwards. Both
    // components are scaled by the mapping so that unequal x/y scales keep the page direction. For
    // {1, 1} at unit scale this gives atan2(-1, 1) = -45°, turning anticlockwise on screen.
    return std::atan2(-dir.y * m.sy, dir.x * m.sx) * 180.0 / M_PI;
}

// Where along the baseline the text starts, for the alignment.
double alignOffset(int hAlign, double advance)
{
    // A 40-pixel advance, for example, starts the text 20 pixels back for centring and 40 back for
    // right alignment.
    if (hAlign == GRA_HALIGN_CENTER) return -advance / 2;
    if (hAlign == GRA_HALIGN_RIGHT) return -advance;
    return 0;
}

}  // namespace

bool GraStringAt(const PresSpaceRef& ps, GraPoint pos, std::string_view text)
{
    if (!usable(ps)) return false;
    auto& d = ps->impl();
    QColor color;
    // Transparent text is a success without drawing, so the answer depends only on whether there
    // is a surface.
    if (!d.color(d.stringColor, color)) return d.surface(false).valid();  // transparent text shows nothing
    const QString s = toText(d, text);
    return d.paint([&](QPainter& p, const PageMapping& m, const Surface&) {
        p.setFont(d.qfont);
        p.setPen(color);
        // The text is measured against the painter's own device so that the advance matches the
        // resolution the text is drawn at.
        const QFontMetricsF fm(d.qfont, p.device());
        double offset = 0;
        if (d.hAlign == GRA_HALIGN_CENTER || d.hAlign == GRA_HALIGN_RIGHT)
            offset = alignOffset(d.hAlign, fm.horizontalAdvance(s));
        QPointF at = m.map(pos);
        double angle = deviceAngle(d.direction, m);
        // Translating to the anchor before rotating makes the text turn about `pos`, and the
        // alignment offset then runs along the rotated baseline.
        if (angle != 0) {
            p.translate(at);
            p.rotate(angle);
            at = {0, 0};
        }
        const QPointF start = at + QPointF(offset, 0);
        p.drawText(start, s);
        // Glyphs may reach past their advance and the font's box: their ink,
        // and two pixels for smoothing.
        const QRectF ink = fm.boundingRect(s) | fm.tightBoundingRect(s);
        // The box is padded in the text's frame and then mapped through the painter's transform,
        // so a rotated text yields the device-space bounding rectangle of its turned box.
        return p.transform().mapRect(ink.translated(start).adjusted(-2, -2, 2, 2));
    });
}

FontRef GraSetFont(const PresSpaceRef& ps, const FontRef& font)
{
    if (!ps) return nullptr;
    auto& d = ps->impl();
    FontRef old = d.font;
    if (font) {
        d.font = font;
        // The QFont is built once here and reused by every later text call.
        d.qfont = QFontOf(*font);
        d.symbolFont = font->isSymbol();
    }
    return old;
}

GraStringAttr GraSetAttrString(const PresSpaceRef& ps, const GraStringAttr& attr)
{
    if (!ps) return {};
    auto& d = ps->impl();
    // The old values are read before any change, so every member of the answer is set even when
    // `attr` sets none.
    GraStringAttr old{d.stringColor, d.direction, d.hAlign};
    if (attr.color) d.stringColor = *attr.color;
    if (attr.angle) d.direction = *attr.angle;
    if (attr.hAlign) d.hAlign = *attr.hAlign;
    return old;
}

GraAreaAttr GraSetAttrArea(const PresSpaceRef& ps, const GraAreaAttr& attr)
{
    if (!ps) return {};
    auto& d = ps->impl();
    GraAreaAttr old{d.areaColor};
    if (attr.color) d.areaColor = *attr.color;
    return old;
}

GraColorPair GraSetColor(const PresSpaceRef& ps, std::optional<int> fg, std::optional<int> bg)
{
    if (!ps) return {};
    auto& d = ps->impl();
    GraColorPair old{d.fg, d.bg};
    // Setting the foreground also overwrites the line, string and area colours. A later
    // GraSetAttrString or GraSetAttrArea then overrides only its own colour.
    if (fg) d.fg = d.lineColor = d.stringColor = d.areaColor = *fg;
    if (bg) d.bg = *bg;
    return old;
}

bool GraBox(const PresSpaceRef& ps, GraPoint p1, GraPoint p2, int fill, double hRadius, double vRadius)
{
    if (!usable(ps)) return false;
    auto& d = ps->impl();
    QColor line, area;
    // Each half is skipped when its colour is transparent, because d.color fails for it.
    bool outline = (fill == GRA_OUTLINE || fill == GRA_OUTLINEFILL) && d.color(d.lineColor, line);
    bool filled = (fill == GRA_FILL || fill == GRA_OUTLINEFILL) && d.color(d.areaColor, area);
    return d.paint([&](QPainter& p, const PageMapping& m, const Surface&) {
        QRectF r = m.mapInclusive({p1.x, p1.y, p2.x, p2.y});
        // Whole device pixels: the box covers the pixels whose centres it holds.
        int left = int(std::lround(r.left())), top = int(std::lround(r.top()));
        int w = int(std::lround(r.right())) - left, h = int(std::lround(r.bottom())) - top;
        if (w < 1) w = 1;
        if (h < 1) h = 1;
        // Radii are scaled to device pixels and capped at half the side, and rounding is used only
        // when both radii stay positive.
        double rx = std::min(std::abs(hRadius * m.sx), w / 2.0);
        double ry = std::min(std::abs(vRadius * m.sy), h / 2.0);
        bool rounded = rx > 0 && ry > 0;
        // Antialiasing is off so that edges land on whole pixels.
        p.setRenderHint(QPainter::Antialiasing, false);
        if (filled) {
            if (rounded) {
                QPainterPath path;
                path.addRoundedRect(QRectF(left, top, w, h), rx, ry);
                p.fillPath(path, area);
            } else {
                p.fillRect(QRect(left, top, w, h), area);
            }
        }
        if (outline) {
            // A width-0 pen is one device pixel wide. The outline rectangle is one pixel smaller
            // than the fill, so it lies on the fill's last column and row. With left 5 and w 10,
            // the sides are columns 5 and 14.
            p.setPen(QPen(line, 0));
            p.setBrush(Qt::NoBrush);
            if (rounded)
                p.drawRoundedRect(QRectF(left, top, w - 1, h - 1), rx, ry);
            else
                p.drawRect(QRect(left, top, w - 1, h - 1));
        }
        // One pixel of margin is added on each side of the reported area.
        return QRectF(left - 1, top - 1, w + 2, h + 2);
    });
}

std::array<GraPoint, 5> GraQueryTextBox(const PresSpaceRef& ps, std::string_view text)
{
    std::array<GraPoint, 5> box{};
    if (!usable(ps)) return box;
    auto& d = ps->impl();
    Surface s = d.surface(false);
    PageMapping m = d.mapping(s);
    // A zero scale could not be divided back into page units below.
    if (m.sx == 0 || m.sy == 0) return box;
    const QString str = toText(d, text);
    QFontMetricsF fm(d.qfont, d.metricsDevice());
    double adv = fm.horizontalAdvance(str), asc = fm.ascent(), desc = fm.descent();
    double off = alignOffset(d.hAlign, adv);
    double a = deviceAngle(d.direction, m) * M_PI / 180.0;
    double ca = std::cos(a), sa = std::sin(a);
    const bool pixels = d.unit == GRA_PU_PIXEL && m.sx == 1 && m.sy == 1;
    // Corners in the text's own frame (device pixels, y down), then rotated
    // and taken back to page units.
    auto toPage = [&](double x, double y) {
        double dx = x * ca - y * sa, dy = x * sa + y * ca;
        // Rotating by the device angle and then negating y undoes deviceAngle. For example, with
        // no rotation, left alignment, an advance of 50, ascent 10, descent 3 and unit scale, the
        // answer is {0,10}, {0,-3}, {50,10}, {50,-3}, {50,0}.
        GraPoint p{dx / m.sx, -dy / m.sy};
        // Rounding is applied only when page units are exactly device pixels, so pixel callers get
        // whole coordinates.
        if (pixels) p = {std::round(p.x), std::round(p.y)};
        return p;
    };
    box[0] = toPage(off, -asc);
    box[1] = toPage(off, desc);
    box[2] = toPage(off + adv, -asc);
    box[3] = toPage(off + adv, desc);
    box[4] = toPage(off + adv, 0);
    for (auto& p : box) {
        // Comparing -0.0 equal to 0 and assigning 0 replaces the negative zero that -dy / m.sy
        // gives for dy = 0.
        if (p.x == 0) p.x = 0;  // no negative zeros
        if (p.y == 0) p.y = 0;
    }
    return box;
}

bool GraBitBlt(const PresSpaceRef& target, const PresSpaceRef& source, const GraRect& targetRect,
               const GraRect& sourceRect, int rop, int mode)
{
    if (!usable(target) || !usable(source)) return false;
    detail::BlitOp op;
    switch (rop) {
    case GRA_ROP_SRCCOPY: op = detail::BlitOp::Copy; break;
    case GRA_ROP_SRCPAINT: op = detail::BlitOp::Or; break;
    case GRA_ROP_SRCAND: op = detail::BlitOp::And; break;
    case GRA_ROP_SRCINVERT: op = detail::BlitOp::Xor; break;
    case GRA_ROP_NOTSRCCOPY: op = detail::BlitOp::NotCopy; break;
    // Other raster operations answer false before anything is read or drawn.
    default: return false;
    }
    auto& sd = source->impl();
    Surface ss = sd.surface(false);
    if (!ss.valid()) return false;
    // A device is read back as it shows; a bitmap as it is held.
    QImage src = ss.device ? ss.device->snapshot() : *ss.image;
    if (src.isNull()) return false;
    // The source rectangle is mapped with the source space's own mapping, while blitImage maps the
    // target rectangle on its side.
    QRectF srcRect = sd.mapping(ss).mapInclusive(sourceRect);
    return target->impl().blitImage(targetRect, src, srcRect, op, {}, mode == GRA_STRETCH_SMOOTH);
}

BitmapRef GraCopyBitmap(const XbpBitmap& source, double w, double h, const GraRect& targetRect,
                        const GraRect& sourceRect, int mode)
{
    const QImage picture = BitmapImage(source);
    // Two calls share one picture only when the source picture and all ten numbers, including the
    // mode, are equal.
    const MadeImageKey key{picture.cacheKey(),
                           {w, h, targetRect.x1, targetRect.y1, targetRect.x2, targetRect.y2, sourceRect.x1,
                            sourceRect.y1, sourceRect.x2, sourceRect.y2, double(mode)}};
    auto copy = std::make_shared<XbpBitmap>();
    SetBitmapImage(*copy, SharedMadeImage(key, [&]() -> QImage {
        if (mode != GRA_STRETCH_SMOOTH) {
            // The copy written once: what the source does not cover is the white of a new bitmap.
            QImage out = NewBitmapImage(w, h);
            if (out.isNull()) return out;
            const auto pixels = [](const QImage& img, const GraRect& r) {
                // Bitmap page units are pixels with a bottom-left origin, so the mapping flips y
                // about the image height at scale 1.
                return PageMapping{0, double(img.height()), 1, 1}.mapInclusive(r);
            };
            QRectF dst = pixels(out, targetRect), src = pixels(picture, sourceRect);
            // When the picture is null or nothing of the source lies inside it, both rectangles
            // are emptied. StretchBlit then leaves every target pixel alone and `rest` paints them
            // all opaque white.
            if (picture.isNull() || !detail::ClipToSource(dst, src, picture.size())) dst = src = QRectF();
            // Copy does not read the target, and `rest` gives each pixel the source misses opaque
            // white.
            detail::StretchBlit(out, dst, picture, src, detail::BlitOp::Copy, {}, 0xffffffff);
            return out;
        }
        XbpBitmap from, out;
        SetBitmapImage(from, picture);
        // Smooth copies go through temporary created spaces attached to both bitmaps, so the work
        // is done by GraBitBlt's smooth path.
        auto fromPs = std::make_shared<XbpPresSpace>(), outPs = std::make_shared<XbpPresSpace>();
        fromPs->create();
        outPs->create();
        from.presSpace(fromPs);
        out.presSpace(outPs);
        if (out.make(w, h)) GraBitBlt(outPs, fromPs, targetRect, sourceRect, GRA_ROP_SRCCOPY, mode);
        return BitmapImage(out);
    }));
    return copy;
}

}  // namespace rt
