// The runtime's system icons 1 to 39: 32 x 32, antialiased, with alpha.
//
// One family: soft gradients lit from the top left, a one-pixel outline in a darker shade
// of the fill, white glyphs on coloured badges. Numbers 1 to 9 are the pointer shapes
// (white with a black outline, as pointers are), 10 the application, 11 to 18 the message
// and status badges (11 information, 12 question, 13 error, 14 warning), 19 to 39 desktop
// symbols.
#include "Catalog.h"

#include <QConicalGradient>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace gen {

namespace {

// Shared colours for the icon family; most reach the image through body(), which derives both the
// gradient and the outline from the one base colour.
const QColor kBlue(0x2f, 0x7f, 0xe0);
const QColor kRed(0xe0, 0x45, 0x3a);
const QColor kYellow(0xf6, 0xc2, 0x2c);
const QColor kGreen(0x3a, 0xa6, 0x55);
const QColor kGrey(0x9a, 0xa3, 0xb0);
const QColor kSteel(0x6b, 0x75, 0x85);
const QColor kAmber(0xf2, 0xb2, 0x3e);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kWood(0xa8, 0x6a, 0x32);
const QColor kInk(0x1e, 0x22, 0x2c);

// The gradient runs diagonally from 135% lighter at (x0, y0) to 112% darker at (x1, y1), so the
// light falls from the top left; the defaults span the inner 4..28 square of the 32-pixel canvas.
QBrush lit(const QColor& c, double x0 = 4, double y0 = 4, double x1 = 28, double y1 = 28)
{
    QLinearGradient g(x0, y0, x1, y1);
    g.setColorAt(0, c.lighter(135));
    g.setColorAt(1, c.darker(112));
    return g;
}

// The outline is the fill colour darkened to 165%; round caps and joins keep thin corners from
// spiking.
QPen edge(const QColor& c, double w = 1.0) { return QPen(c.darker(165), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A filled object: gradient body, outline one shade darker.
void body(QPainter& p, const QPainterPath& path, const QColor& c)
{
    // The gradient is stretched over this path's own bounding box, so a small part such as a lid
    // gets the full light-to-dark range, just as a large body does.
    const QRectF b = path.boundingRect();
    p.setPen(edge(c));
    p.setBrush(lit(c, b.left(), b.top(), b.right(), b.bottom()));
    p.drawPath(path);
}

// With the default radius of 0, addRoundedRect adds a plain rectangle.
void body(QPainter& p, const QRectF& r, const QColor& c, double radius = 0)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    body(p, path, c);
}

// Returned as a path rather than drawn, so callers can unite, subtract or stroke it before
// painting.
QPainterPath circle(double cx, double cy, double r)
{
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// Closing the subpath makes the outline join the last point back to the first.
QPainterPath poly(std::initializer_list<QPointF> pts)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(pts)));
    path.closeSubpath();
    return path;
}

// Turns an open line into the filled outline of its stroke, so body() can give it a gradient and a
// dark edge like any solid; simplified() merges overlapping pieces so no inner outline shows where
// the round caps and joins overlap.
QPainterPath strokeOf(const QPainterPath& line, double width)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(line).simplified();
}

// White glyph strokes on the badges.
void glyphLine(QPainter& p, const QPainterPath& line, const QColor& c = Qt::white, double w = 3.4)
{
    // The brush is cleared so an open path, such as the question mark's curve, is only stroked;
    // with a brush set, drawPath would also fill it as if it were closed.
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}

void dot(QPainter& p, double cx, double cy, double r, const QColor& c)
{
    // A dot has no outline; the pen stays NoPen for any drawing that follows, which case 34 relies
    // on.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(cx, cy), r, r);
}

// Pointer shapes: white body, black outline, a faint shadow down and right.
void pointer(QPainter& p, const QPainterPath& shape)
{
    // The shadow is drawn first and offset 1.2 right and 1.4 down, so the white body covers all of
    // it except a sliver on the lower right.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawPath(shape.translated(1.2, 1.4));
    // Square caps and miter joins keep the pointer tips sharp, unlike the rounded edge() pen.
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::white);
    p.drawPath(shape);
}

// A double-headed arrow along x, centred on the origin, half length len.
QPainterPath doubleArrow(double len)
{
    // Ten points: heads 6 deep and 12 wide, a shaft 4 wide, tip to tip 2 x len; with len 13 the
    // tips sit at -13 and 13, which turned() moves to 3 and 29.
    return poly({{-len, 0}, {-len + 6, -6}, {-len + 6, -2}, {len - 6, -2}, {len - 6, -6}, {len, 0},
                 {len - 6, 6}, {len - 6, 2}, {-len + 6, 2}, {-len + 6, 6}});
}

QPainterPath turned(const QPainterPath& path, double degrees, double cx = 16, double cy = 16)
{
    // Qt applies the last operation first: each point is rotated about the origin and then moved
    // to (cx, cy), so shapes built around the origin end up centred on the canvas; with y pointing
    // down, positive degrees turn clockwise on screen.
    QTransform t;
    t.translate(cx, cy);
    t.rotate(degrees);
    return t.map(path);
}

void badge(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    // The shadow circle is 0.1 larger than the badge and offset down and right, so it shows only
    // along the lower right rim.
    p.setBrush(QColor(0, 0, 0, 45));
    p.drawEllipse(QPointF(16.6, 17.0), 13.6, 13.6);
    body(p, circle(16, 16, 13.5), c);
    // A soft highlight on the upper half.
    QLinearGradient g(0, 3, 0, 16);
    // The highlight fades from alpha 110 at y 3 to nothing at y 16; the ellipse spans y 3.6 to
    // 15.6, so it stops just above the middle.
    g.setColorAt(0, QColor(255, 255, 255, 110));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(6, 3.6, 20, 12));
}

QPainterPath pagePath(double x, double y, double w, double h, double ear = 6)
{
    // Five points: the top right corner is cut off diagonally by ear pixels for the folded corner.
    return poly({{x, y}, {x + w - ear, y}, {x + w, y + ear}, {x + w, y + h}, {x, y + h}});
}

void page(QPainter& p, double x, double y, double w, double h, bool lines = true)
{
    body(p, pagePath(x, y, w, h), kPaper);
    p.setPen(edge(kPaper));
    p.setBrush(QColor(0xdd, 0xe1, 0xe8));
    // The fold triangle is fixed at 6 pixels, matching pagePath's default ear, which is the size
    // page() always asks for.
    p.drawPath(poly({{x + w - 6, y}, {x + w - 6, y + 6}, {x + w, y + 6}}));
    if (!lines) return;
    p.setPen(QPen(QColor(0xa8, 0xb2, 0xc2), 1));
    // Rules every 3 pixels from 9.5 below the top to 3 above the bottom; those above y + 12 stop 8
    // short of the right edge to clear the fold. For page(6.5, 2.5, 19, 27) that gives rules at
    // 12, 15, 18, 21 and 24, only the first shortened.
    for (double ly = y + 9.5; ly < y + h - 3; ly += 3)
        p.drawLine(QPointF(x + 3, ly), QPointF(x + w - (ly < y + 12 ? 8 : 3), ly));
}

void folder(QPainter& p)
{
    // The back panel with its tab is drawn first in a darker amber; the lighter front panel,
    // starting at y 12.5, covers all of it but the tab and a strip along the top.
    body(p, poly({{3.5, 7.5}, {12.5, 7.5}, {15, 10}, {28.5, 10}, {28.5, 26.5}, {3.5, 26.5}}), kAmber.darker(110));
    QPainterPath front;
    front.addRoundedRect(QRectF(3.5, 12.5, 25, 14), 1.5, 1.5);
    body(p, front, kAmber.lighter(115));
}

// A number without a case draws nothing, which leaves drawSysIcon's image fully transparent.
void drawIcon(QPainter& p, int n)
{
    switch (n) {
    case 1:  // arrow
        // The tip, the pointer's hot spot, sits at (8, 4).
        pointer(p, poly({{8, 4}, {8, 24}, {13, 19.2}, {16.8, 27}, {19.6, 25.7}, {15.9, 18}, {22.6, 18}}));
        break;
    case 2: {  // text I-beam
        QPainterPath beam;
        beam.moveTo(12, 5.5);
        beam.quadTo(16, 5.5, 16, 8.5);
        beam.quadTo(16, 5.5, 20, 5.5);
        beam.moveTo(16, 8.5);
        beam.lineTo(16, 23.5);
        beam.moveTo(12, 26.5);
        beam.quadTo(16, 26.5, 16, 23.5);
        beam.quadTo(16, 26.5, 20, 26.5);
        beam.moveTo(13, 16);
        beam.lineTo(19, 16);
        // A wide white stroke under a thin black one gives a black I-beam with a white border, the
        // same look as the filled pointers.
        glyphLine(p, beam, Qt::white, 4.2);
        glyphLine(p, beam, Qt::black, 1.6);
        break;
    }
    case 3: {  // hourglass
        QPainterPath glass;
        glass.moveTo(9.5, 7);
        glass.cubicTo(9.5, 13, 14.6, 14, 14.6, 16);
        glass.cubicTo(14.6, 18, 9.5, 19, 9.5, 25);
        glass.lineTo(22.5, 25);
        glass.cubicTo(22.5, 19, 17.4, 18, 17.4, 16);
        glass.cubicTo(17.4, 14, 22.5, 13, 22.5, 7);
        glass.closeSubpath();
        // A translucent glass is drawn first, then the amber sand above and below with a falling
        // stream, and last the two wooden caps, which cover the glass's flat ends.
        p.setPen(QPen(QColor(0x7a, 0x90, 0xa8), 1));
        p.setBrush(QColor(0xe6, 0xf2, 0xff, 230));
        p.drawPath(glass);
        p.setPen(Qt::NoPen);
        p.setBrush(kAmber);
        p.drawPath(poly({{12, 11.5}, {20, 11.5}, {16, 15.5}}));
        p.drawPath(poly({{10.5, 24.5}, {16, 19.5}, {21.5, 24.5}}));
        p.setPen(QPen(kAmber, 1));
        p.drawLine(QPointF(16, 15), QPointF(16, 21));
        body(p, QRectF(7.5, 3.5, 17, 3.5), kWood, 1.2);
        body(p, QRectF(7.5, 25, 17, 3.5), kWood, 1.2);
        break;
    }
    case 4: {  // crosshair
        // The four ticks run from the edges to 4 pixels from the centre, crossing the ring and
        // leaving the middle clear for the red dot.
        QPainterPath cross = circle(16, 16, 8.5);
        QPainterPath ticks;
        for (auto [a, b] : {std::pair{QPointF(16, 3), QPointF(16, 12)}, {QPointF(16, 20), QPointF(16, 29)},
                            {QPointF(3, 16), QPointF(12, 16)}, {QPointF(20, 16), QPointF(29, 16)}}) {
            ticks.moveTo(a);
            ticks.lineTo(b);
        }
        // Both white passes come before either black pass, so the white border of one path never
        // covers the black line of the other.
        glyphLine(p, cross, Qt::white, 3.6);
        glyphLine(p, ticks, Qt::white, 3.6);
        glyphLine(p, cross, Qt::black, 1.4);
        glyphLine(p, ticks, Qt::black, 1.4);
        dot(p, 16, 16, 1.8, kRed);
        break;
    }
    case 5: {  // move: four-way arrow
        // Horizontal and vertical arrows are united and simplified into one outline, so pointer()
        // draws no edge where the shafts cross in the centre.
        QPainterPath both = doubleArrow(13).translated(16, 16);
        pointer(p, both.united(turned(doubleArrow(13), 90)).simplified());
        break;
    }
    case 6:  // size north-west / south-east
        // 45 degrees clockwise points the arrow from top left to bottom right.
        pointer(p, turned(doubleArrow(12), 45));
        break;
    case 7:  // size north-east / south-west
        pointer(p, turned(doubleArrow(12), -45));
        break;
    case 8:  // size west / east
        // A turn of 0 degrees only moves the arrow to the centre.
        pointer(p, turned(doubleArrow(13), 0));
        break;
    case 9:  // size north / south
        pointer(p, turned(doubleArrow(13), 90));
        break;
    case 10: {  // application window
        // The window body comes first; the title bar path repeats its radius-2 top corners with a
        // flat bottom at y 11.5, so it sits exactly in the window's top.
        body(p, QRectF(2.5, 4.5, 27, 23), kPaper, 2);
        QPainterPath bar;
        bar.moveTo(2.5, 11.5);
        bar.lineTo(2.5, 6.5);
        bar.quadTo(2.5, 4.5, 4.5, 4.5);
        bar.lineTo(27.5, 4.5);
        bar.quadTo(29.5, 4.5, 29.5, 6.5);
        bar.lineTo(29.5, 11.5);
        bar.closeSubpath();
        body(p, bar, kBlue);
        for (double x : {18.5, 22.0, 25.5}) dot(p, x, 8.0, 1.0, Qt::white);
        p.setPen(QPen(QColor(0xb4, 0xbd, 0xca), 1));
        // Three content lines; the first two end at x 25, the last, at y 21.5, ends at 18.
        for (double y : {15.5, 18.5, 21.5}) p.drawLine(QPointF(6, y), QPointF(y < 20 ? 25 : 18, y));
        break;
    }
    case 11: {  // information
        badge(p, kBlue);
        // A dot for the tittle and a round-capped stem below it.
        dot(p, 16, 9.3, 2.3, Qt::white);
        QPainterPath stem;
        stem.moveTo(16, 14.2);
        stem.lineTo(16, 23.5);
        glyphLine(p, stem, Qt::white, 3.8);
        break;
    }
    case 12: {  // question
        badge(p, kBlue);
        QPainterPath q;
        // The question mark's hook is an open curve, stroked without a fill by glyphLine().
        q.moveTo(11.6, 12.0);
        q.cubicTo(11.6, 6.0, 20.6, 6.0, 20.6, 11.6);
        q.cubicTo(20.6, 15.2, 16, 15.0, 16, 19.0);
        glyphLine(p, q, Qt::white, 3.4);
        dot(p, 16, 23.6, 2.1, Qt::white);
        break;
    }
    case 13: {  // error
        badge(p, kRed);
        QPainterPath x;
        x.moveTo(11, 11);
        x.lineTo(21, 21);
        x.moveTo(21, 11);
        x.lineTo(11, 21);
        glyphLine(p, x, Qt::white, 3.6);
        break;
    }
    case 14: {  // warning
        // A triangle with corners rounded by quadratic curves, given its own yellow gradient and
        // shadow rather than a badge.
        QPainterPath tri;
        tri.moveTo(14.2, 4.2);
        tri.quadTo(16, 1.8, 17.8, 4.2);
        tri.lineTo(29.4, 25.2);
        tri.quadTo(30.4, 27.6, 27.8, 27.6);
        tri.lineTo(4.2, 27.6);
        tri.quadTo(1.6, 27.6, 2.6, 25.2);
        tri.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 45));
        p.drawPath(tri.translated(0.6, 1.0));
        p.setPen(edge(QColor(0xd8, 0x98, 0x10)));
        QLinearGradient g(8, 4, 24, 28);
        g.setColorAt(0, QColor(0xff, 0xe0, 0x6a));
        g.setColorAt(1, QColor(0xf2, 0xae, 0x1c));
        p.setBrush(g);
        p.drawPath(tri);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        // The exclamation bar tapers towards the bottom; the dot at its top rounds the upper end,
        // and a separate dot below forms the point.
        p.drawPath(poly({{14.3, 10.2}, {17.7, 10.2}, {17.0, 19.6}, {15.0, 19.6}}));
        dot(p, 16, 10.4, 1.7, kInk);
        dot(p, 16, 23.3, 1.9, kInk);
        break;
    }
    case 15: {  // success
        badge(p, kGreen);
        QPainterPath ok;
        ok.moveTo(10, 16.5);
        ok.lineTo(14.2, 20.8);
        ok.lineTo(22.2, 11.6);
        glyphLine(p, ok, Qt::white, 3.6);
        break;
    }
    case 16: {  // shield
        QPainterPath s;
        s.moveTo(16, 2.5);
        s.cubicTo(20, 5, 24, 5.5, 27.5, 5.5);
        s.cubicTo(27.5, 17, 24, 24.5, 16, 29.5);
        s.cubicTo(8, 24.5, 4.5, 17, 4.5, 5.5);
        s.cubicTo(8, 5.5, 12, 5, 16, 2.5);
        s.closeSubpath();
        body(p, s, kBlue);
        QPainterPath half;
        // Intersecting the shield with the rectangle x 16 to 32 gives its right half, which a
        // translucent dark fill shades as the side away from the light.
        half.addRect(QRectF(16, 0, 16, 32));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 40, 55));
        p.drawPath(s.intersected(half));
        QPainterPath ok;
        ok.moveTo(10.5, 15.5);
        ok.lineTo(14.5, 19.5);
        ok.lineTo(21.5, 11.5);
        glyphLine(p, ok, Qt::white, 3.2);
        break;
    }
    case 17: {  // stop
        QPainterPath oct;
        for (int k = 0; k < 8; ++k) {
            // Starting at 22.5 degrees and stepping 45 gives flat edges at the top, bottom and
            // sides; every vertex lies 13.8 from the centre.
            const double a = (22.5 + 45 * k) * M_PI / 180;
            const QPointF q(16 + 13.8 * std::cos(a), 16 + 13.8 * std::sin(a));
            if (k == 0) oct.moveTo(q);
            else oct.lineTo(q);
        }
        oct.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 45));
        p.drawPath(oct.translated(0.6, 1.0));
        body(p, oct, kRed);
        body(p, QRectF(8, 13.5, 16, 5), Qt::white, 1);
        break;
    }
    case 18: {  // not allowed
        // The shadow is a translucent dot, offset as badge() offsets its own.
        dot(p, 16.6, 17.0, 13.6, QColor(0, 0, 0, 45));
        body(p, circle(16, 16, 13.5), Qt::white);
        QPainterPath ring = circle(16, 16, 10.6);
        // moveTo starts a second subpath in the same path, so the ring and the bar from top left
        // to bottom right are stroked together in one red pass.
        ring.moveTo(8.5, 8.5);
        ring.lineTo(23.5, 23.5);
        glyphLine(p, ring, kRed, 4.2);
        break;
    }
    case 19:  // file
        page(p, 6.5, 2.5, 19, 27);
        break;
    case 20:  // folder
        folder(p);
        break;
    case 21:  // files
        // Three pages drawn back to front, each 3 pixels further down and left; only the front one
        // gets rules.
        page(p, 11.5, 2.5, 16, 21, false);
        page(p, 8.5, 5.5, 16, 21, false);
        page(p, 5.5, 8.5, 16, 21);
        break;
    case 22: {  // program: a console window
        body(p, QRectF(2.5, 4.5, 27, 23), QColor(0x2c, 0x34, 0x42), 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x56, 0x62, 0x75));
        // The title strip is inset 0.6 pixels inside the body so the body's outline still shows
        // around it.
        p.drawRect(QRectF(3.1, 5.1, 25.8, 4.4));
        QPainterPath prompt;
        prompt.moveTo(7, 14);
        prompt.lineTo(11, 17.5);
        prompt.lineTo(7, 21);
        prompt.moveTo(13.5, 21.5);
        prompt.lineTo(19.5, 21.5);
        glyphLine(p, prompt, QColor(0x6c, 0xe0, 0x7c), 2.0);
        break;
    }
    case 23: {  // hard disk
        // The whole box outline is drawn first in steel, then the top face and the front face over
        // it, leaving only the right side in the darker steel.
        body(p, poly({{3.5, 14.5}, {8.5, 8.5}, {28.5, 8.5}, {28.5, 18.5}, {23.5, 24.5}, {3.5, 24.5}}), kSteel);
        body(p, poly({{3.5, 14.5}, {8.5, 8.5}, {28.5, 8.5}, {23.5, 14.5}}), kGrey.lighter(120));
        body(p, QRectF(3.5, 14.5, 20, 10), kGrey);
        dot(p, 20, 19.5, 1.4, QColor(0x5c, 0xe0, 0x5a));
        p.setPen(QPen(kSteel, 1));
        p.drawLine(QPointF(6, 19.5), QPointF(15, 19.5));
        break;
    }
    case 24: {  // optical disc
        // Eight stops at k / 7 around a conical gradient starting at 135 degrees; the first and
        // last colours are the same, so no seam shows where the sweep wraps around.
        QConicalGradient g(16, 16, 135);
        const QColor stops[] = {QColor(0xe8, 0xec, 0xf2), QColor(0xb6, 0xe3, 0xff), QColor(0xff, 0xf0, 0xa8),
                                QColor(0xf7, 0xc6, 0xe8), QColor(0xe8, 0xec, 0xf2), QColor(0xa9, 0xf0, 0xd8),
                                QColor(0xc8, 0xd0, 0xdc), QColor(0xe8, 0xec, 0xf2)};
        for (int k = 0; k < 8; ++k) g.setColorAt(k / 7.0, stops[k]);
        // Subtracting the inner circle leaves a real hole through which the transparent background
        // shows.
        QPainterPath disc = circle(16, 16, 13.5).subtracted(circle(16, 16, 2.6));
        p.setPen(edge(kGrey));
        p.setBrush(g);
        p.drawPath(disc);
        p.setBrush(QColor(255, 255, 255, 120));
        p.drawPath(circle(16, 16, 6).subtracted(circle(16, 16, 2.6)));
        break;
    }
    case 25: {  // network: a globe
        body(p, circle(16, 16, 13.5), kBlue);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
        // A meridian ellipse 6 wide, the equator, a vertical and two parallels; at y 9.5 the globe
        // is about 11.8 wide on each side of the centre, so the parallels from x 5 to 27 stay
        // inside it.
        p.drawEllipse(QPointF(16, 16), 6, 13.5);
        p.drawLine(QPointF(16, 2.5), QPointF(16, 29.5));
        p.drawLine(QPointF(2.5, 16), QPointF(29.5, 16));
        p.drawLine(QPointF(5, 9.5), QPointF(27, 9.5));
        p.drawLine(QPointF(5, 22.5), QPointF(27, 22.5));
        break;
    }
    case 26: {  // printer
        // The paper tray is drawn first so the printer body covers its lower part.
        page(p, 9.5, 2.5, 13, 11, false);
        body(p, QRectF(2.5, 11.5, 27, 12), kGrey, 2.5);
        body(p, QRectF(7.5, 18.5, 17, 11), kPaper, 0.5);
        p.setPen(QPen(QColor(0xa8, 0xb2, 0xc2), 1));
        for (double y : {22.5, 25.5}) p.drawLine(QPointF(10, y), QPointF(22, y));
        dot(p, 25.5, 15, 1.3, QColor(0x5c, 0xe0, 0x5a));
        break;
    }
    case 27: {  // computer
        body(p, QRectF(2.5, 3.5, 27, 19), kSteel, 2);
        QLinearGradient g(6, 6, 26, 20);
        g.setColorAt(0, QColor(0x7c, 0xc0, 0xff));
        g.setColorAt(1, QColor(0x1f, 0x5c, 0xc4));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // The screen is a plain gradient rectangle without an outline, inset inside the steel
        // bezel.
        p.drawRect(QRectF(5, 6, 22, 14));
        body(p, poly({{13, 22.5}, {19, 22.5}, {20, 26.5}, {12, 26.5}}), kGrey);
        body(p, QRectF(8.5, 26.5, 15, 2.5), kGrey, 1);
        break;
    }
    case 28: {  // wastebasket
        // The can and its ribs come first, then the lid and handle, so they sit on top of the
        // can's rim.
        body(p, poly({{7.5, 9.5}, {24.5, 9.5}, {22.5, 29.5}, {9.5, 29.5}}), kGrey);
        p.setPen(QPen(kSteel, 1.2));
        for (double x : {12.5, 16.0, 19.5}) p.drawLine(QPointF(x, 12.5), QPointF(x, 26.5));
        body(p, QRectF(4.5, 5.5, 23, 4), kSteel, 1.5);
        body(p, QRectF(12.5, 2.5, 7, 3), kSteel, 1);
        break;
    }
    case 29: {  // search
        QPainterPath handle;
        handle.moveTo(19.5, 19.5);
        handle.lineTo(27.5, 27.5);
        // The handle is drawn before the lens ring so the ring covers the handle's inner end.
        body(p, strokeOf(handle, 5.0), kWood);
        body(p, circle(13, 13, 10), kSteel);
        // The radial gradient is centred up and left of the lens centre, placing the brightest
        // glass towards the light.
        QRadialGradient g(10, 10, 9);
        g.setColorAt(0, QColor(0xf4, 0xfa, 0xff));
        g.setColorAt(1, QColor(0x9c, 0xcc, 0xf4));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(13, 13), 7.2, 7.2);
        break;
    }
    case 30: {  // home
        // The chimney is drawn first so the roof, drawn last, covers its base; the roof is a
        // six-point inverted V band.
        body(p, QRectF(20.5, 4.5, 4, 8), kRed.darker(110));
        body(p, QRectF(6.5, 14.5, 19, 15), kPaper);
        body(p, QRectF(13.5, 20.5, 5, 9), kWood);
        body(p, poly({{2, 16}, {16, 3}, {30, 16}, {27.5, 18}, {16, 7.5}, {4.5, 18}}), kRed);
        break;
    }
    case 31: {  // mail
        body(p, QRectF(2.5, 7.5, 27, 18), kPaper, 1.5);
        QPainterPath flap;
        flap.moveTo(3.5, 9);
        // An open V from the two top corners to the middle forms the flap.
        flap.lineTo(16, 18.5);
        flap.lineTo(28.5, 9);
        glyphLine(p, flap, QColor(0x8a, 0x96, 0xa8), 1.4);
        break;
    }
    case 32: {  // clock
        body(p, circle(16, 16, 13.5), kBlue);
        body(p, circle(16, 16, 10.5), kPaper);
        p.setPen(QPen(kInk, 1.1));
        for (int k = 0; k < 12; ++k) {
            // Angles run clockwise from twelve o'clock (x by sine, y by minus cosine); the ticks
            // at 12, 3, 6 and 9, where k % 3 is 0, start at 7.6 instead of 8.8 and so are longer.
            const double a = k * M_PI / 6, r0 = k % 3 ? 8.8 : 7.6;
            p.drawLine(QPointF(16 + r0 * std::sin(a), 16 - r0 * std::cos(a)),
                       QPointF(16 + 9.6 * std::sin(a), 16 - 9.6 * std::cos(a)));
        }
        QPainterPath hands;
        hands.moveTo(16, 9);
        hands.lineTo(16, 16);
        hands.lineTo(20.5, 19);
        glyphLine(p, hands, kInk, 1.8);
        dot(p, 16, 16, 1.3, kRed);
        break;
    }
    case 33: {  // calendar
        body(p, QRectF(3.5, 5.5, 25, 24), kPaper, 2);
        QPainterPath head;
        head.moveTo(3.5, 12.5);
        head.lineTo(3.5, 7.5);
        head.quadTo(3.5, 5.5, 5.5, 5.5);
        head.lineTo(26.5, 5.5);
        head.quadTo(28.5, 5.5, 28.5, 7.5);
        head.lineTo(28.5, 12.5);
        head.closeSubpath();
        body(p, head, kRed);
        // Two binder rings at x 10 and 22 stick up over the red header.
        for (double x : {10.0, 22.0}) body(p, QRectF(x - 1.5, 2.5, 3, 6), kSteel, 1.2);
        p.setPen(Qt::NoPen);
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 5; ++k) {
                // A grid of 4 rows and 5 columns; the cell in row 2, column 3 (counted from 0) is
                // red.
                p.setBrush(j == 2 && k == 3 ? kRed : QColor(0xa8, 0xb2, 0xc2));
                p.drawRect(QRectF(6 + 4.4 * k, 15 + 3.5 * j, 2.8, 2.2));
            }
        break;
    }
    case 34: {  // lock
        QPainterPath shackle;
        shackle.moveTo(10, 15);
        shackle.lineTo(10, 10);
        shackle.cubicTo(10, 2.5, 22, 2.5, 22, 10);
        shackle.lineTo(22, 15);
        // The shackle is drawn first so the lock body, starting at y 13.5, covers its legs' ends
        // at 15.
        body(p, strokeOf(shackle, 3.6), kGrey);
        body(p, QRectF(5.5, 13.5, 21, 16), kAmber, 2.5);
        dot(p, 16, 19.5, 2.2, kInk);
        p.setBrush(kInk);
        // The keyhole slot reuses the ink brush and empty pen that dot() left set.
        p.drawRect(QRectF(15.1, 20, 1.8, 5));
        break;
    }
    case 35: {  // key
        // The bow, shaft and two bits are united and simplified into one outline before the hole
        // is subtracted; the hole sits at x 8, left of the bow's centre at 9.5.
        QPainterPath k = circle(9.5, 16, 6.5);
        k.addRect(QRectF(14, 14, 15.5, 4));
        k.addRect(QRectF(22, 17, 3, 5));
        k.addRect(QRectF(26.5, 17, 3, 6));
        k = k.simplified().subtracted(circle(8, 16, 2.3));
        body(p, k, kAmber);
        break;
    }
    case 36: {  // star
        QPainterPath s;
        for (int k = 0; k < 10; ++k) {
            // Ten points alternating between radius 14 and 6.2 in 36-degree steps, starting
            // straight up; the star is centred one pixel below the canvas centre.
            const double r = k % 2 ? 6.2 : 14.0;
            const double a = -M_PI / 2 + k * M_PI / 5;
            const QPointF q(16 + r * std::cos(a), 17 + r * std::sin(a));
            if (k == 0) s.moveTo(q);
            else s.lineTo(q);
        }
        s.closeSubpath();
        body(p, s, kYellow);
        break;
    }
    case 37: {  // settings: a gear
        QPainterPath g;
        for (int k = 0; k < 64; ++k) {
            const double a = k * 2 * M_PI / 64;
            // Sixty-four samples where cos(8a) > 0.2 sit on a tooth at radius 13.5, the rest in
            // the gap at 10.5, giving eight teeth; samples k = 63, 0 and 1 make up the first
            // tooth, and the jumps between samples form its slanted flanks.
            const double tooth = std::cos(8 * a) > 0.2 ? 13.5 : 10.5;
            const QPointF q(16 + tooth * std::cos(a), 16 + tooth * std::sin(a));
            if (k == 0) g.moveTo(q);
            else g.lineTo(q);
        }
        g.closeSubpath();
        body(p, g.subtracted(circle(16, 16, 4)), kSteel);
        break;
    }
    case 38: {  // user
        // The head and the shoulders are separate bodies in the same blue, each with its own
        // gradient and outline.
        body(p, circle(16, 11, 6.2), kBlue);
        QPainterPath shoulders;
        shoulders.moveTo(4.5, 29.5);
        shoulders.cubicTo(4.5, 21, 9.5, 18.5, 16, 18.5);
        shoulders.cubicTo(22.5, 18.5, 27.5, 21, 27.5, 29.5);
        shoulders.closeSubpath();
        body(p, shoulders, kBlue);
        break;
    }
    case 39: {  // power
        badge(p, kSteel);
        QPainterPath arc;
        // Qt angles run counter-clockwise from three o'clock: starting at 60 degrees and sweeping
        // 300 clockwise ends at 120, leaving a gap at the top through which the stem is drawn.
        arc.arcMoveTo(QRectF(9, 9.5, 14, 14), 60);
        arc.arcTo(QRectF(9, 9.5, 14, 14), 60, -300);
        arc.moveTo(16, 7.5);
        arc.lineTo(16, 15.5);
        glyphLine(p, arc, Qt::white, 2.8);
        break;
    }
    default:
        break;
    }
}

// Names follow the case numbers in drawIcon, so icon n is at index n - 1.
const char* const kNames[kSysIconCount] = {
    "arrow",       "text",      "wait",     "crosshair", "move",    "size NW-SE", "size NE-SW", "size W-E",
    "size N-S",    "application", "information", "question", "error", "warning",  "success",    "shield",
    "stop",        "not allowed", "file",    "folder",    "files",   "program",    "hard disk",  "disc",
    "network",     "printer",   "computer", "wastebasket", "search", "home",      "mail",       "clock",
    "calendar",    "lock",      "key",      "favourite", "settings", "user",       "power",
};

}  // namespace

// Numbers outside 1 to kSysIconCount get an empty name rather than an out-of-range read.
const char* sysIconName(int n) { return n >= 1 && n <= kSysIconCount ? kNames[n - 1] : ""; }

QImage drawSysIcon(int n)
{
    // Painting goes into a premultiplied image cleared to transparent; the painter must end before
    // the image is converted, and the result is returned as non-premultiplied ARGB32.
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawIcon(p, n);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace gen
