/*
 * Paints bevelled edges, etched frames and window frames in the colours Style.h chooses, each as
 * rings of one-pixel lines along a rectangle's border.
 */
#include "gra/StylePainter.h"

#include <QPainter>
#include <QRect>
#include <iterator>

namespace rt {

QColor QtColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

QColor QtColor(int nColor) { return QtColor(ColorRgb(nColor)); }

void PaintRing(QPainter& p, const QRect& r, EdgeRing ring)
{
    p.setPen(QtColor(ring.topLeft));
    // The top and left lines stop one pixel short of the far corners, which the bottom and right
    // lines then take.
    p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
    p.setPen(QtColor(ring.bottomRight));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

void PaintEdge(QPainter& p, const QRect& r, Relief relief, bool thick)
{
    const Bevel bevel = BevelOf(relief, thick);
    PaintRing(p, r, bevel.outer);
    if (bevel.thick) PaintRing(p, r.adjusted(1, 1, -1, -1), bevel.inner);
}

void PaintWindowFrame(QPainter& p, const QRect& r, int width)
{
    for (int i = 0; i < width; ++i) {
        const bool ringed = i < int(std::size(kWindowFrame));
        // Rings past those of kWindowFrame are drawn in the face colour, filling the rest of the
        // width.
        PaintRing(p, r.adjusted(i, i, -i, -i), ringed ? kWindowFrame[i] : EdgeRing{SYSCLR_FACE, SYSCLR_FACE});
    }
}

void PaintEtched(QPainter& p, const QRect& box)
{
    p.setPen(QtColor(kEtched.topLeft));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setPen(QtColor(kEtched.bottomRight));
    p.drawRect(box.adjusted(1, 1, 0, 0));
}

}  // namespace rt
