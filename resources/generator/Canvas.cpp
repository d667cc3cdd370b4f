/*
 * Turns geometric shapes into pixel masks and paints those masks onto an ARGB pixel grid that
 * becomes a QImage. Mask factories test each pixel centre against a rectangle, ellipse or Qt
 * painter path, and the set operators combine masks of the same size. Canvas then colours a mask
 * as a bevelled shape, a flat fill or a border, draws lines and dots, and copies one canvas over
 * another. put and set drop any pixel outside the grid, so shapes may overhang the edges.
 */
#include "Canvas.h"

#include <QImage>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <cmath>
#include <cstdlib>

namespace gen {

// ---- Mask -----------------------------------------------------------------------------

Mask Mask::rect(int w, int h, int x, int y, int rw, int rh)
{
    Mask m(w, h);
    // A width or height of zero or less yields an empty mask.
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i) m.put(i, j);
    return m;
}

Mask Mask::ellipse(int w, int h, double x, double y, double ew, double eh)
{
    Mask m(w, h);
    const double cx = x + ew / 2, cy = y + eh / 2, rx = ew / 2, ry = eh / 2;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Pixel centres sit at i + 0.5: with x = 0 and ew = 4, cx = 2 and rx = 2, so pixels 0
            // to 3 give dx from -0.75 to 0.75 and lie inside on the middle rows.
            const double dx = (i + 0.5 - cx) / rx, dy = (j + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) m.put(i, j);
        }
    return m;
}

Mask Mask::path(int w, int h, const QPainterPath& p)
{
    Mask m(w, h);
    const QRectF box = p.boundingRect();
    const int x0 = std::max(0, int(std::floor(box.left())));
    const int y0 = std::max(0, int(std::floor(box.top())));
    // Only the path's bounding box, clipped to the mask, gets the costly contains test. It is
    // widened by one pixel right and below so pixels at the far edge are still tested.
    const int x1 = std::min(w, int(std::ceil(box.right())) + 1);
    const int y1 = std::min(h, int(std::ceil(box.bottom())) + 1);
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i)
            if (p.contains(QPointF(i + 0.5, j + 0.5))) m.put(i, j);
    return m;
}

Mask Mask::polygon(int w, int h, std::initializer_list<QPointF> pts)
{
    QPainterPath p;
    // With winding fill, parts of a self-crossing polygon count as inside instead of cancelling
    // out.
    p.setFillRule(Qt::WindingFill);
    p.addPolygon(QPolygonF(QList<QPointF>(pts)));
    p.closeSubpath();
    return path(w, h, p);
}

Mask Mask::roundRect(int w, int h, int x, int y, int rw, int rh, int r)
{
    Mask m = rect(w, h, x, y, rw, rh);
    // Cut the corners along a quarter circle of radius r.
    for (int j = 0; j < r; ++j)
        for (int i = 0; i < r; ++i) {
            const double dx = r - (i + 0.5), dy = r - (j + 0.5);
            // The test cuts only pixels outside the quarter circle, mirrored into all four
            // corners. For r = 2, corner pixel (0,0) has dx = dy = 1.5, and 4.5 > 4 cuts it; pixel
            // (1,0) has dx = 0.5, dy = 1.5, and 2.5 ≤ 4 keeps it.
            if (dx * dx + dy * dy > double(r) * r) {
                m.put(x + i, y + j, false);
                m.put(x + rw - 1 - i, y + j, false);
                m.put(x + i, y + rh - 1 - j, false);
                m.put(x + rw - 1 - i, y + rh - 1 - j, false);
            }
        }
    return m;
}

Mask Mask::stroke(int w, int h, std::initializer_list<QPointF> pts, double width)
{
    QPainterPath line;
    bool first = true;
    for (const QPointF& p : pts) {
        if (first) line.moveTo(p);
        else line.lineTo(p);
        first = false;
    }
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    QPainterPath outline = s.createStroke(line);
    // Where the polyline turns, the stroker's outline overlaps itself; winding fill keeps those
    // overlaps filled.
    outline.setFillRule(Qt::WindingFill);
    return path(w, h, outline);
}

Mask Mask::operator|(const Mask& o) const
{
    Mask m = *this;
    // o must hold at least as many pixels as this mask, since both are indexed by this mask's
    // size.
    for (std::size_t i = 0; i < bits_.size(); ++i) m.bits_[i] = bits_[i] || o.bits_[i];
    return m;
}

Mask Mask::operator&(const Mask& o) const
{
    Mask m = *this;
    for (std::size_t i = 0; i < bits_.size(); ++i) m.bits_[i] = bits_[i] && o.bits_[i];
    return m;
}

Mask Mask::operator-(const Mask& o) const
{
    Mask m = *this;
    for (std::size_t i = 0; i < bits_.size(); ++i) m.bits_[i] = bits_[i] && !o.bits_[i];
    return m;
}

// ---- Canvas ---------------------------------------------------------------------------

Canvas::Canvas(int w, int h, QRgb fill) : w_(w), h_(h), px_(std::size_t(w) * h, fill) {}

void Canvas::shape(const Mask& m, const Ramp& r, QRgb outline)
{
    auto isEdge = [&](int x, int y) {
        return m.has(x, y) &&
               (!m.has(x - 1, y) || !m.has(x + 1, y) || !m.has(x, y - 1) || !m.has(x, y + 1));
    };
    const bool outlined = outline != pal::None;
    std::vector<QRgb> out(px_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            if (!m.has(x, y)) continue;
            QRgb c = r.base;
            if (outlined) {
                // A pixel that touches the border on its left or top side is lit; one that touches
                // it on its right or bottom side is dark. Light wins where both apply.
                if (isEdge(x, y)) {
                    c = outline;
                } else if (isEdge(x - 1, y) || isEdge(x, y - 1)) {
                    c = r.light;
                } else if (isEdge(x + 1, y) || isEdge(x, y + 1)) {
                    c = r.dark;
                }
            } else {
                // With no outline, the border pixels themselves carry the bevel.
                if (!m.has(x - 1, y) || !m.has(x, y - 1)) c = r.light;
                else if (!m.has(x + 1, y) || !m.has(x, y + 1)) c = r.dark;
            }
            out[std::size_t(y) * w_ + x] = c;
        }
    px_.swap(out);
}

void Canvas::fill(const Mask& m, QRgb c)
{
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (m.has(x, y)) set(x, y, c);
}

void Canvas::border(const Mask& m, QRgb c)
{
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x)
            if (m.has(x, y) && (!m.has(x - 1, y) || !m.has(x + 1, y) || !m.has(x, y - 1) || !m.has(x, y + 1)))
                set(x, y, c);
}

void Canvas::fillRect(int x, int y, int w, int h, QRgb c)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) set(i, j, c);
}

void Canvas::hline(int x0, int x1, int y, QRgb c)
{
    if (x1 < x0) std::swap(x0, x1);
    for (int x = x0; x <= x1; ++x) set(x, y, c);
}

void Canvas::vline(int x, int y0, int y1, QRgb c)
{
    if (y1 < y0) std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y) set(x, y, c);
}

void Canvas::line(int x0, int y0, int x1, int y1, QRgb c)
{
    // Bresenham's integer line, with dy kept negative. From (0,0) to (2,1) it sets (0,0), (1,1)
    // and (2,1), both ends included.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

void Canvas::dots(int x0, int y0, int x1, int y1, QRgb c)
{
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int k = 0; k <= n; k += 2) {
        // n is the longer span and k steps by two. From (0,0) to (4,2) this sets (0,0), (2,1) and
        // (4,2). When n is zero, only the start point is set.
        const int x = n ? x0 + (x1 - x0) * k / n : x0;
        const int y = n ? y0 + (y1 - y0) * k / n : y0;
        set(x, y, c);
    }
}

void Canvas::blit(const Canvas& src, int x, int y)
{
    for (int j = 0; j < src.h_; ++j)
        for (int i = 0; i < src.w_; ++i) {
            const QRgb c = src.at(i, j);
            // Any nonzero alpha counts as opaque: the pixel is copied as it is, not blended.
            if (qAlpha(c)) set(x + i, y + j, c);
        }
}

QImage Canvas::toImage() const
{
    QImage img(w_, h_, QImage::Format_ARGB32);
    for (int y = 0; y < h_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w_; ++x) line[x] = at(x, y);
    }
    return img;
}

}  // namespace gen
