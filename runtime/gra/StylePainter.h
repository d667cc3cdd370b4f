// Layer only: colour numbers as Qt colours, and the painting of the 3D looks
// whose colours Style.h chooses.
#pragma once

#include <QColor>

#include "gra/Colors.h"
#include "gra/Style.h"

class QPainter;
class QRect;

namespace rt {

// Black for the transparent colour and for numbers that name no colour.
QColor QtColor(int nColor);
QColor QtColor(Rgb rgb);

// One ring along the border of r.
void PaintRing(QPainter& p, const QRect& r, EdgeRing ring);
// A raised or recessed edge along the border of r: one ring, or two when thick.
void PaintEdge(QPainter& p, const QRect& r, Relief relief, bool thick);
// The etched frame of a group box around `box`.
void PaintEtched(QPainter& p, const QRect& box);
// A window's own frame (kWindowFrame), `width` pixels wide along the border of r.
void PaintWindowFrame(QPainter& p, const QRect& r, int width);

}  // namespace rt
