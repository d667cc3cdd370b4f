// The 48 icon groups of the catalogue, drawn as 32 x 32 pixel art.
//
// House rules, so the set reads as one family: the shared 16-colour palette only; every
// object has a black outline; light comes from the top left (Canvas::shape puts the light
// edge top and left, the dark edge bottom and right); objects fill about 28 of the 32
// pixels and sit centred; drive states share two badges in the bottom-right corner: a
// small open folder for "open" (expanded in the folder tree) and a green check for "marked".
#include "Catalog.h"
#include "KvResourceIds.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

namespace gen {

using namespace pal;

namespace piece {

// The back piece comes first, and its left part (two fifths of w, at least 4) is a tab 2 pixels
// taller. The front panel starts lip rows lower and covers the rest. For the folder icon, w = 28
// and h = 22 give tab 11 and lip 5.
void folderClosed(Canvas& c, int x, int y, int w, int h)
{
    const int tab = std::max(4, w * 2 / 5);
    c.shape(c.poly({{double(x), double(y)}, {double(x + tab), double(y)}, {double(x + tab + 2), y + 2.0},
                    {double(x + w), y + 2.0}, {double(x + w), double(y + h)}, {double(x), double(y + h)}}),
            ramp::FolderBack);
    const int lip = std::max(3, h / 4);
    c.shape(c.rect(x, y + lip, w, h - lip), ramp::Folder);
}

// The back is 2 pixels narrower, so the front's right corner juts past it. The paper needs w of at
// least 16, so the 15-wide badge skips it. The front is a parallelogram whose top edge shifts
// right by lean and whose bottom shifts left: w = 30 and h = 22 give lip 8 and lean 5.
void folderOpen(Canvas& c, int x, int y, int w, int h)
{
    const int tab = std::max(4, w * 2 / 5);
    c.shape(c.poly({{double(x), double(y)}, {double(x + tab), double(y)}, {double(x + tab + 2), y + 2.0},
                    {double(x + w - 2), y + 2.0}, {double(x + w - 2), double(y + h)}, {double(x), double(y + h)}}),
            ramp::FolderBack);
    // A sheet of paper standing in the folder.
    if (w >= 16) c.shape(c.rect(x + 3, y + 3, w - 8, h - 5), ramp::Paper);
    const int lip = std::max(3, h * 2 / 5);
    const int lean = std::max(2, w / 6);
    c.shape(c.poly({{double(x + lean), double(y + lip)}, {double(x + w), double(y + lip)},
                    {double(x + w - lean), double(y + h)}, {double(x), double(y + h)}}),
            ramp::Folder);
}

// Traced for the icon's call (5, 1, 22, 30): the display is 6 rows high at y 3, and the digit
// marks sit at x 22, 18 and 14, stopping before x + 3. The keys are kw = (22 - 4 - 3) / 4 = 3 wide
// and kh = (31 - 2 - 10 - 3) / 4 = 4 high with 1-pixel gaps, starting at x0 = 8 and top = 10.
void calculator(Canvas& c, int x, int y, int w, int h)
{
    c.shape(c.roundRect(x, y, w, h, 2), ramp::Graphite);
    // Display with three digits.
    const int dh = std::max(6, h / 5);
    c.shape(c.rect(x + 2, y + 2, w - 4, dh), Ramp{B, Y, G}, K);
    const int dy = y + 3 + (dh - 2 - 3) / 2;
    for (int k = 0, dx = x + w - 5; k < 3 && dx > x + 3; ++k, dx -= 4) {
        c.hline(dx - 1, dx, dy, GD);
        c.vline(dx, dy, dy + 3, GD);
        c.hline(dx - 1, dx, dy + 3, GD);
    }
    // 4 by 4 keys below; the last column is the operator keys, bottom right is "=".
    const int top = y + 2 + dh + 1;
    const int cols = 4, rows = 4;
    const int kw = (w - 4 - (cols - 1)) / cols;
    const int kh = (y + h - 2 - top - (rows - 1)) / rows;
    const int x0 = x + 2 + (w - 4 - (cols * kw + cols - 1)) / 2;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) {
            // Later tests override earlier ones, so the bottom key of the operator column and the
            // top-left key both end up red.
            Ramp key = ramp::Silver;
            if (k == cols - 1) key = Ramp{Y, O, N};
            if (k == cols - 1 && r == rows - 1) key = ramp::Red;
            if (k == 0 && r == 0) key = ramp::Red;
            c.shape(c.rect(x0 + k * (kw + 1), top + r * (kh + 1), kw, kh), key, None);
        }
}

void directoryTree(Canvas& c, int x, int y, int w, int h)
{
    // Root folder (open) top left; two closed folders indented below it, joined to the
    // root by dotted lines.
    const int fh = std::min(10, (h - 2) / 3);
    // For the tree icon's (3, 1, 26, 30): fh = 9 and fw = 13. The closed folders are 14 wide at x
    // 15, on rows 11 and 22, and the stem runs down x 6 from row 11 to 27. The dots are drawn
    // first so the folders cover any overlap.
    const int fw = std::min(w / 2 + 1, fh * 3 / 2);
    const int cw = fw + 1;
    const int cx = x + w - cw;
    const int y1 = y + (h - fh) / 2, y2 = y + h - fh;
    const int stem = x + 3;
    c.dots(stem, y + fh + 1, stem, y2 + fh / 2 + 1, K);
    c.dots(stem, y1 + fh / 2 + 1, cx - 1, y1 + fh / 2 + 1, K);
    c.dots(stem, y2 + fh / 2 + 1, cx - 1, y2 + fh / 2 + 1, K);
    folderOpen(c, x, y, fw, fh);
    folderClosed(c, cx, y1, cw, fh);
    folderClosed(c, cx, y2, cw, fh);
}

void dynamite(Canvas& c, int x, int y)
{
    // The sticks are 7 wide but 6 apart, so each overlaps the previous one by a column. The two
    // graphite bands come last so they wrap all three.
    for (int k = 0; k < 3; ++k) {
        const int sx = x + k * 6;
        c.shape(c.rect(sx, y, 7, 19), ramp::Red);
        c.vline(sx + 2, y + 2, y + 16, Y);  // shine on the paper
        c.shape(c.ellipse(sx, y - 1, 7, 4), Ramp{W, L, M});  // paper end
    }
    c.shape(c.rect(x - 1, y + 4, 21, 3), ramp::Graphite);
    c.shape(c.rect(x - 1, y + 13, 21, 3), ramp::Graphite);
}

}  // namespace piece

namespace {

// Badges of the drive states, bottom right.
void openBadge(Canvas& c) { piece::folderOpen(c, 16, 19, 15, 12); }

// Each stroke is drawn twice, the second one row higher, which makes the check two pixels thick on
// the 13-pixel green disc.
void checkBadge(Canvas& c)
{
    c.shape(c.ellipse(18, 18, 13, 13), ramp::Green);
    const int pts[][2] = {{21, 24}, {23, 26}, {24, 27}, {28, 22}};
    c.line(pts[0][0], pts[0][1], pts[2][0], pts[2][1], W);
    c.line(pts[2][0], pts[2][1], pts[3][0], pts[3][1], W);
    c.line(pts[0][0], pts[0][1] - 1, pts[2][0], pts[2][1] - 1, W);
    c.line(pts[2][0], pts[2][1] - 1, pts[3][0], pts[3][1] - 1, W);
}

// A sheet of paper with a dog-ear, {x, y, w, h}.
void page(Canvas& c, int x, int y, int w, int h)
{
    const double ear = 7;
    c.shape(c.poly({{double(x), double(y)}, {x + w - ear, double(y)}, {double(x + w), y + ear},
                    {double(x + w), double(y + h)}, {double(x), double(y + h)}}),
            ramp::Paper);
    // The silver triangle is painted over the cut corner as the folded flap.
    c.shape(c.poly({{x + w - ear - 1, double(y)}, {x + w - ear - 1, y + ear + 1}, {x + w + 0.0, y + ear + 1}}),
            ramp::Silver);
}

// A transformed polygon given in local coordinates.
Mask turned(const Canvas& c, const QTransform& t, std::initializer_list<QPointF> pts)
{
    // The callers call translate then rotate, so t rotates a local point before translating it,
    // and the local origin lands on the translate point. The closed path is then rasterised by
    // Canvas::path.
    QPolygonF poly;
    for (const QPointF& p : pts) poly << t.map(p);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return c.path(path);
}

// ---- Drives and places ----

void factory(Canvas& c)
{
    // Smoke, chimney, saw-tooth roof of the hall, brick walls, windows and a gate.
    c.shape(c.ellipse(24, 0, 7, 6) | c.ellipse(19, 2, 7, 5), ramp::Silver);
    // Smoke, chimney and roof teeth come before the wall, so the wall starting at row 16 covers
    // their lower edges.
    c.shape(c.rect(21, 6, 6, 24), ramp::Red);
    c.fillRect(22, 9, 4, 2, W);
    for (int k = 0; k < 3; ++k) {
        const double x0 = 1 + k * 7;
        c.shape(c.poly({{x0, 17}, {x0, 9}, {x0 + 8, 17}}), ramp::Steel);
        c.vline(int(x0) + 1, 12, 15, B);  // glazing on the steep side
        c.vline(int(x0) + 2, 13, 15, B);
    }
    c.shape(c.rect(1, 16, 23, 14), ramp::Red);
    // Courses of bricks.
    for (int row = 0; row < 4; ++row)
        for (int x = 3 + (row % 2) * 3; x < 22; x += 6) c.hline(x, x + 3, 18 + 3 * row, RD);
    for (int k = 0; k < 2; ++k) c.shape(c.rect(3 + k * 6, 19, 5, 6), Ramp{W, B, BM});
    c.shape(c.rect(15, 21, 7, 9), ramp::Graphite);
    c.hline(16, 20, 24, M);
    c.hline(16, 20, 27, M);
}

void folder(Canvas& c) { piece::folderClosed(c, 2, 5, 28, 22); }
void folderOpen(Canvas& c) { piece::folderOpen(c, 1, 5, 30, 22); }
void folderMarked(Canvas& c)
{
    folder(c);
    checkBadge(c);
}

void tree(Canvas& c) { piece::directoryTree(c, 3, 1, 26, 30); }

void clipboard(Canvas& c)
{
    c.shape(c.roundRect(5, 3, 22, 28, 2), ramp::Wood);
    c.shape(c.rect(8, 7, 16, 21), ramp::Paper);
    const int len[] = {13, 9, 12, 7, 11};
    for (int k = 0; k < 5; ++k) c.hline(10, 9 + len[k], 11 + 3 * k, M);
    c.shape(c.roundRect(12, 1, 8, 5, 1) | c.rect(10, 4, 12, 4), ramp::Silver);
    c.fillRect(15, 2, 2, 2, K);
}

void fileCabinet(Canvas& c)
{
    c.shape(c.rect(4, 1, 24, 30), ramp::Steel);
    for (int k = 0; k < 3; ++k) {
        const int y = 3 + k * 9;
        c.shape(c.rect(6, y, 20, 9), ramp::Silver);
        c.shape(c.rect(12, y + 2, 8, 3), Ramp{W, W, W});
        c.shape(c.rect(13, y + 5, 6, 3), ramp::Graphite);
    }
    // Feet.
    c.fillRect(5, 31, 3, 1, K);
    c.fillRect(24, 31, 3, 1, K);
}

void printer(Canvas& c)
{
    c.shape(c.rect(8, 1, 16, 11), ramp::Paper);
    c.hline(10, 20, 4, M);
    c.hline(10, 18, 6, M);
    c.hline(10, 21, 8, M);
    c.shape(c.poly({{4, 10}, {28, 10}, {31, 17}, {1, 17}}), ramp::Silver);
    c.shape(c.rect(1, 16, 31, 9), ramp::Steel);
    c.hline(5, 26, 19, K);
    c.fillRect(26, 13, 2, 2, G);
    c.shape(c.rect(6, 19, 20, 12), ramp::Paper);
    c.hline(8, 22, 23, M);
    c.hline(8, 19, 25, M);
    c.hline(8, 21, 27, M);
}

void calculator(Canvas& c) { piece::calculator(c, 5, 1, 22, 30); }

void floppy(Canvas& c)
{
    c.shape(c.poly({{3, 3}, {26, 3}, {29, 6}, {29, 29}, {3, 29}}), ramp::Blue);
    c.shape(c.rect(9, 3, 14, 10), ramp::Silver);
    c.shape(c.rect(18, 4, 3, 7), ramp::Graphite);
    c.shape(c.rect(6, 16, 20, 13), ramp::Paper);
    c.hline(8, 23, 20, B);
    c.hline(8, 23, 23, B);
    c.fillRect(4, 26, 2, 2, K);
}

void harddiskAt(Canvas& c, int dy)
{
    // dy moves the whole drive vertically. The top, the right side and the front are drawn in that
    // order, so the front overlaps both.
    c.shape(c.poly({{3, 14.0 + dy}, {8, 9.0 + dy}, {30, 9.0 + dy}, {25, 14.0 + dy}}), ramp::Silver);
    c.shape(c.poly({{24, 14.0 + dy}, {30, 8.0 + dy}, {30, 19.0 + dy}, {24, 25.0 + dy}}), ramp::Graphite);
    c.shape(c.rect(2, 13 + dy, 23, 12), ramp::Steel);
    c.hline(5, 15, 18 + dy, D);
    c.hline(5, 15, 19 + dy, L);
    c.fillRect(19, 18 + dy, 3, 2, G);
}

void harddisk(Canvas& c) { harddiskAt(c, 0); }

void netdrive(Canvas& c)
{
    // The green connector is drawn first, and the disk 5 rows higher goes over it, leaving the
    // stem's lower part and the bar showing.
    c.shape(c.rect(12, 18, 5, 9) | c.rect(2, 25, 28, 4), ramp::Green);
    harddiskAt(c, -5);
}

void cdrom(Canvas& c)
{
    c.shape(c.ellipse(2, 2, 28, 28), ramp::Silver);
    // Rainbow sheen on the lit and on the opposite side of the disc.
    const Mask ring = c.ellipse(4, 4, 24, 24) - c.ellipse(11, 11, 10, 10);
    // Only pixels inside the ring between the two circles are recoloured. The angle of each pixel
    // centre about (16, 16) is in degrees with y pointing down, so -165 to -112 is the upper left
    // and 18 to 66 the lower right.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (!ring.has(x, y)) continue;
            const double a = std::atan2(y + 0.5 - 16, x + 0.5 - 16) * 180 / M_PI;
            if (a > -165 && a < -150) c.set(x, y, B);
            else if (a >= -150 && a < -130) c.set(x, y, W);
            else if (a >= -130 && a < -112) c.set(x, y, Y);
            else if (a > 18 && a < 34) c.set(x, y, T);
            else if (a >= 34 && a < 52) c.set(x, y, B);
            else if (a >= 52 && a < 66) c.set(x, y, Y);
        }
    // The hub, the black ring and the cleared hole are layered last, over the sheen.
    c.shape(c.ellipse(10, 10, 12, 12), ramp::Steel);
    c.fill(c.ellipse(13, 13, 6, 6), K);
    c.clear(c.ellipse(14, 14, 4, 4));
}

// The function-pointer template parameter gives each base its own plain function, usable as a draw
// pointer in kIcons. The badge is drawn after the base so it lands on top.
template <void (*Base)(Canvas&)>
void withOpen(Canvas& c)
{
    Base(c);
    openBadge(c);
}

template <void (*Base)(Canvas&)>
void withMark(Canvas& c)
{
    Base(c);
    checkBadge(c);
}

void destroy(Canvas& c)
{
    piece::dynamite(c, 7, 12);
    // Fuse from the middle stick, curling up to a spark.
    c.line(16, 10, 16, 7, K);
    c.line(16, 7, 19, 4, K);
    c.line(19, 4, 22, 4, K);
    c.line(17, 10, 17, 8, D);
    // An orange plus 7 pixels across comes first. Yellow diagonals and a 3 x 3 yellow core then
    // overwrite its middle, with one white pixel at the centre.
    const int sx = 25, sy = 4;
    for (int k = -3; k <= 3; ++k) {
        c.set(sx + k, sy, O);
        c.set(sx, sy + k, O);
    }
    c.set(sx - 2, sy - 2, Y);
    c.set(sx + 2, sy - 2, Y);
    c.set(sx - 2, sy + 2, Y);
    c.set(sx + 2, sy + 2, Y);
    c.fillRect(sx - 1, sy - 1, 3, 3, Y);
    c.set(sx, sy, W);
}

void computer(Canvas& c)
{
    c.shape(c.roundRect(5, 1, 22, 19, 2), ramp::Silver);
    c.shape(c.rect(8, 4, 16, 12), ramp::Blue);
    c.line(10, 13, 18, 5, B);  // reflection
    c.line(11, 13, 19, 5, B);
    c.shape(c.rect(12, 19, 8, 3), ramp::Steel);
    c.shape(c.rect(1, 21, 30, 9), ramp::Silver);
    c.shape(c.rect(16, 24, 11, 3), ramp::Graphite);
    c.fillRect(4, 25, 2, 2, G);
}

// Draws nothing, so the icon keeps whatever the canvas holds before drawing.
void blank(Canvas&) {}

// ---- The gallery's own set ----

void globe(Canvas& c)
{
    const Mask ball = c.ellipse(2, 2, 28, 28);
    c.shape(ball, ramp::Blue);
    const Mask inner = c.ellipse(3, 3, 26, 26);
    // The land blobs are intersected with the inner ellipse, so they never reach the ball's outer
    // ring.
    const Mask land = (c.ellipse(6, 5, 11, 8) | c.ellipse(8, 10, 7, 11) | c.ellipse(18, 15, 9, 8) |
                       c.ellipse(19, 6, 7, 5) | c.ellipse(21, 22, 5, 4)) &
                      inner;
    c.shape(land, ramp::Green, GD);
    c.line(8, 7, 10, 5, W);  // glint
}

void envelope(Canvas& c)
{
    c.shape(c.rect(2, 7, 28, 19), ramp::Paper);
    c.line(3, 24, 12, 17, L);
    c.line(28, 24, 19, 17, L);
    c.line(3, 8, 15, 18, K);
    c.line(28, 8, 16, 18, K);
    c.shape(c.ellipse(12, 15, 8, 8), ramp::Red);
}

void magnifier(Canvas& c)
{
    c.shape(c.stroke({{20, 20}, {28, 28}}, 5), ramp::Wood);
    c.shape(c.ellipse(2, 2, 21, 21), ramp::Steel);
    c.shape(c.ellipse(5, 5, 15, 15), Ramp{W, B, BM});
    c.line(8, 11, 11, 8, W);
    c.line(8, 12, 12, 8, W);
}

void clock(Canvas& c)
{
    c.shape(c.ellipse(2, 2, 28, 28), ramp::Blue);
    c.shape(c.ellipse(5, 5, 22, 22), ramp::Paper);
    for (int k = 0; k < 12; ++k) {
        // Twelve ticks sit on a radius of 8.5 about (16, 16), and subtracting 0.5 turns a centre
        // position into a pixel index. For example, k = 3 gives x = lround(24) = 24 and y =
        // lround(15.5) = 16. Every third tick is black.
        const double a = k * M_PI / 6;
        const int x = int(std::lround(16 + 8.5 * std::sin(a) - 0.5));
        const int y = int(std::lround(16 - 8.5 * std::cos(a) - 0.5));
        c.set(x, y, k % 3 == 0 ? K : M);
    }
    c.line(15, 15, 15, 8, K);
    c.line(16, 15, 16, 8, K);
    c.line(16, 16, 21, 19, K);
    c.line(16, 15, 21, 18, D);
    c.fillRect(15, 15, 2, 2, R);
}

void document(Canvas& c)
{
    page(c, 5, 1, 22, 30);
    const int len[] = {15, 12, 14, 9, 15, 13, 8};
    // Text lines run every 3 rows from row 10, each ending at 7 + len. The blue line at row 6 sits
    // above them.
    for (int k = 0; k < 7; ++k) c.hline(8, 7 + len[k], 10 + 3 * k, M);
    c.hline(8, 16, 6, BM);
}

void spreadsheet(Canvas& c)
{
    page(c, 5, 1, 22, 30);
    c.shape(c.rect(8, 10, 16, 17), Ramp{W, W, W}, GD);
    c.fillRect(9, 11, 14, 3, G);
    // Grid columns fall every 4 pixels from x 12 and rows every 3 from y 14, below the green
    // header band.
    for (int x = 12; x < 23; x += 4) c.vline(x, 11, 25, G);
    for (int y = 14; y < 26; y += 3) c.hline(9, 22, y, G);
}

void picture(Canvas& c)
{
    page(c, 5, 1, 22, 30);
    c.shape(c.rect(8, 10, 16, 15), Ramp{B, B, B});
    c.fill(c.ellipse(17, 12, 5, 5), Y);
    c.fill(c.poly({{9, 24}, {14, 16}, {18, 21}, {20, 19}, {23, 24}}), G);
    c.fill(c.poly({{13, 24}, {14, 17}, {17, 24}}), GD);
    c.border(c.rect(8, 10, 16, 15), K);
}

void music(Canvas& c)
{
    page(c, 5, 1, 22, 30);
    c.shape(c.ellipse(8, 20, 6, 5), Ramp{D, K, K});
    c.shape(c.ellipse(17, 18, 6, 5), Ramp{D, K, K});
    c.fillRect(12, 9, 2, 13, K);
    c.fillRect(21, 7, 2, 13, K);
    c.shape(c.poly({{12, 9}, {23, 6}, {23, 10}, {12, 13}}), Ramp{K, K, K});
}

void database(Canvas& c)
{
    c.shape(c.ellipse(5, 2, 22, 8) | c.rect(5, 6, 22, 20) | c.ellipse(5, 22, 22, 8), ramp::Teal);
    for (int band : {10, 17}) {
        const Mask e = c.ellipse(5, band - 4, 22, 8);
        // Marks each pixel inside the band's ellipse whose lower neighbour lies outside it. This
        // traces only the ellipse's lower arc as a black seam. The lid is painted last over the
        // top.
        for (int y = band; y < band + 5; ++y)
            for (int x = 6; x < 26; ++x)
                if (e.has(x, y) && !e.has(x, y + 1)) c.set(x, y, K);
    }
    c.shape(c.ellipse(5, 2, 22, 8), Ramp{W, B, T});
}

void archive(Canvas& c)
{
    c.shape(c.rect(4, 11, 24, 19), Ramp{Y, O, N});
    c.shape(c.rect(2, 6, 28, 7), Ramp{Y, O, N});
    c.shape(c.rect(11, 17, 10, 6), ramp::Paper);
    c.hline(13, 18, 19, M);
    c.hline(13, 16, 21, M);
}

void pencil(Canvas& c)
{
    QTransform t;
    t.translate(3.5, 28.5);
    t.rotate(-45);
    // After rotate(-45) the local x axis runs up and to the right from (3.5, 28.5), so the tip
    // sits bottom left and local x 34 reaches the top right. The ferrule and the red end each
    // overlap the previous section by one unit.
    c.shape(turned(c, t, {{0, 0}, {8, -4}, {8, 4}}), Ramp{Y, Y, O});  // wood
    c.fill(turned(c, t, {{-1, 0}, {3.5, -2}, {3.5, 2}}), K);              // lead
    c.shape(turned(c, t, {{8, -4}, {27, -4}, {27, 4}, {8, 4}}), Ramp{Y, O, N});
    c.shape(turned(c, t, {{26, -4}, {30, -4}, {30, 4}, {26, 4}}), ramp::Silver);
    c.shape(turned(c, t, {{29, -4}, {34, -4}, {34, 4}, {29, 4}}), ramp::Red);
}

void palette(Canvas& c)
{
    c.shape(c.ellipse(1, 5, 30, 22) - c.ellipse(19, 17, 7, 6), Ramp{Y, O, N});
    c.shape(c.ellipse(5, 9, 6, 6), ramp::Red);
    c.shape(c.ellipse(11, 7, 6, 6), ramp::Gold);
    c.shape(c.ellipse(18, 8, 6, 6), ramp::Green);
    c.shape(c.ellipse(23, 12, 6, 6), ramp::Blue);
    c.shape(c.ellipse(7, 16, 6, 6), ramp::Paper);
}

void wrench(Canvas& c)
{
    const Mask shaft = c.stroke({{8, 24}, {22, 10}}, 5);
    const Mask head = c.ellipse(17, 1, 14, 14);
    QTransform t;
    t.translate(24, 8);
    t.rotate(-45);
    const Mask jaw = turned(c, t, {{0, -2.5}, {12, -2.5}, {12, 2.5}, {0, 2.5}});
    const Mask ring = c.ellipse(1, 19, 12, 12);
    // The pieces are united first. The jaw slot is then cut from the head and a small circle from
    // the ring, so those pixels are left undrawn.
    c.shape((shaft | head | ring) - jaw - c.ellipse(4, 22, 6, 6), ramp::Silver);
}

void hammer(Canvas& c)
{
    c.shape(c.stroke({{5, 28}, {20, 13}}, 4), ramp::Wood);
    QTransform t;
    t.translate(20.5, 11.5);
    t.rotate(-45);
    // Head across the handle: flat face on one end, tapering claw on the other.
    c.shape(turned(c, t, {{-4, -11}, {4, -11}, {4, -5}, {2.5, -4}, {2.5, 3}, {1, 11}, {0.5, 11}, {0, 5}, {-0.5, 11},
                          {-1, 11}, {-2.5, 3}, {-2.5, -4}, {-4, -5}}),
            ramp::Steel);
}

void gear(Canvas& c)
{
    Mask m(32, 32);
    // Polar coordinates of each pixel centre about (16, 16). cos(8a + 0.2) > 0.25 holds over eight
    // arcs, which gives eight teeth out to radius 14.5, with 11 elsewhere. Pixels within 4.5 of
    // the centre stay out as the hole.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            const double r = std::hypot(dx, dy), a = std::atan2(dy, dx);
            const double tooth = std::cos(8 * a + 0.2) > 0.25 ? 14.5 : 11;
            if (r <= tooth && r > 4.5) m.put(x, y);
        }
    c.shape(m, ramp::Steel);
    c.border(c.ellipse(8, 8, 16, 16) - c.ellipse(9, 9, 14, 14), D);
}

void lightbulb(Canvas& c)
{
    c.shape(c.ellipse(6, 1, 20, 19) | c.poly({{10, 14}, {22, 14}, {20, 23}, {12, 23}}), ramp::Gold);
    c.line(13, 14, 15, 10, O);
    c.line(15, 10, 17, 14, O);
    c.line(17, 14, 19, 10, O);
    c.line(10, 5, 8, 8, W);
    c.shape(c.rect(11, 22, 10, 7), ramp::Silver);
    c.hline(12, 19, 24, M);
    c.hline(12, 19, 26, M);
    c.shape(c.rect(13, 28, 6, 3), ramp::Graphite);
}

void trash(Canvas& c)
{
    c.shape(c.poly({{6, 9}, {26, 9}, {24, 31}, {8, 31}}), ramp::Silver);
    for (int x : {12, 16, 20}) c.vline(x, 12, 28, M);
    c.shape(c.rect(12, 2, 8, 4), ramp::Steel);
    c.clear(c.rect(14, 4, 4, 1));
    c.shape(c.rect(3, 5, 26, 5), ramp::Steel);
}

void calendar(Canvas& c)
{
    c.shape(c.rect(3, 4, 26, 27), ramp::Paper);
    c.shape(c.rect(3, 4, 26, 8), ramp::Red);
    for (int x : {9, 21}) c.shape(c.roundRect(x, 1, 3, 7, 1), ramp::Steel);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 5; ++k) c.fillRect(6 + 4 * k, 14 + 4 * j, 3, 2, j == 2 && k == 3 ? R : M);
}

void bell(Canvas& c)
{
    c.shape(c.ellipse(14, 1, 4, 4), ramp::Gold);
    c.shape(c.ellipse(13, 24, 6, 6), ramp::Gold);
    c.shape(c.ellipse(8, 3, 16, 14) | c.poly({{8, 10}, {24, 10}, {25, 21}, {29, 25}, {3, 25}, {7, 21}}),
            ramp::Gold);
    c.hline(5, 26, 22, O);
}

void star(Canvas& c)
{
    QPainterPath p;
    // Ten vertices 36 degrees apart start straight up and alternate between outer radius 15.5 and
    // inner radius 6.5, centred one row below the canvas centre at (16, 17).
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 ? 6.5 : 15.5;
        const double a = -M_PI / 2 + k * M_PI / 5;
        const QPointF q(16 + r * std::cos(a), 17 + r * std::sin(a));
        if (k == 0) p.moveTo(q);
        else p.lineTo(q);
    }
    p.closeSubpath();
    c.shape(c.path(p), ramp::Gold);
}

void house(Canvas& c)
{
    c.shape(c.rect(21, 3, 5, 9), ramp::Red);
    c.shape(c.rect(5, 14, 22, 17), Ramp{W, Y, O});
    c.shape(c.rect(13, 20, 7, 11), ramp::Wood);
    c.set(18, 25, Y);
    c.shape(c.rect(7, 18, 5, 5), ramp::Sky);
    c.shape(c.rect(22, 18, 3, 5), ramp::Sky);
    // The roof is drawn last, over the chimney's foot and the wall's top edge.
    c.shape(c.poly({{0, 16}, {16, 1}, {32, 16}, {28, 17}, {16, 6}, {4, 17}}), ramp::Red);
}

void padlock(Canvas& c)
{
    // The shackle is an elliptic ring with everything from row 14 down removed. The two small
    // rects then extend its legs into the body.
    c.shape(c.ellipse(8, 1, 16, 20) - c.ellipse(12, 5, 8, 12) - c.rect(0, 14, 32, 18), ramp::Silver);
    c.shape(c.rect(9, 12, 4, 3) | c.rect(19, 12, 4, 3), ramp::Silver);
    c.shape(c.roundRect(4, 13, 24, 18, 2), ramp::Gold);
    c.fill(c.ellipse(14, 18, 4, 4), K);
    c.fillRect(15, 21, 2, 5, K);
}

void key(Canvas& c)
{
    c.shape((c.ellipse(1, 8, 14, 14) | c.rect(13, 13, 17, 5) | c.rect(22, 17, 3, 5) | c.rect(26, 17, 4, 6)) -
                c.ellipse(4, 12, 5, 6),
            ramp::Gold);
}

void book(Canvas& c)
{
    c.shape(c.rect(8, 3, 20, 27), ramp::Paper);
    for (int y = 6; y < 29; y += 3) c.hline(25, 26, y, M);
    // The pages come first, and the cover hides all but their right edge, where the page lines
    // show. The bottom paper strip is drawn last, over the cover.
    c.shape(c.rect(4, 1, 21, 29), ramp::Blue);
    c.shape(c.rect(4, 1, 5, 29), Ramp{BM, BD, K});
    c.shape(c.rect(11, 6, 11, 6), ramp::Gold);
    c.hline(13, 19, 8, O);
    c.shape(c.rect(4, 28, 22, 3), ramp::Paper);
}

// The macro stringifies the id, so each entry carries both the id and its spelled name. The list
// order is the order icons() returns.
#define KV_ICON(id, draw) IconDef{id, #id, draw}
const std::vector<IconDef> kIcons = {
    KV_ICON(ICON_FACTORY, factory),
    KV_ICON(ICON_FOLDER, folder),
    KV_ICON(ICON_FOLDER_OPEN, folderOpen),
    KV_ICON(ICON_FOLDER_MARKED, folderMarked),
    KV_ICON(ICON_TREE, tree),
    KV_ICON(ICON_CLIPBOARD, clipboard),
    KV_ICON(ICON_FILECABINET, fileCabinet),
    KV_ICON(ICON_PRINTER, printer),
    KV_ICON(ICON_CALCULATOR, calculator),
    KV_ICON(ICON_FLOPPY, floppy),
    KV_ICON(ICON_FLOPPY_OPEN, withOpen<floppy>),
    KV_ICON(ICON_FLOPPY_MARKED, withMark<floppy>),
    KV_ICON(ICON_GLOBE, globe),
    KV_ICON(ICON_ENVELOPE, envelope),
    KV_ICON(ICON_MAGNIFIER, magnifier),
    KV_ICON(ICON_CLOCK, clock),
    KV_ICON(ICON_DESTROY, destroy),
    KV_ICON(ICON_CDROM, cdrom),
    KV_ICON(ICON_CDROM_OPEN, withOpen<cdrom>),
    KV_ICON(ICON_CDROM_MARKED, withMark<cdrom>),
    KV_ICON(ICON_NETDRIVE, netdrive),
    KV_ICON(ICON_NETDRIVE_OPEN, withOpen<netdrive>),
    KV_ICON(ICON_NETDRIVE_MARKED, withMark<netdrive>),
    KV_ICON(ICON_HARDDISK, harddisk),
    KV_ICON(ICON_HARDDISK_OPEN, withOpen<harddisk>),
    KV_ICON(ICON_HARDDISK_MARKED, withMark<harddisk>),
    KV_ICON(ICON_COMPUTER, computer),
    KV_ICON(ICON_BLANK, blank),
    KV_ICON(ICON_DOCUMENT, document),
    KV_ICON(ICON_SPREADSHEET, spreadsheet),
    KV_ICON(ICON_PICTURE, picture),
    KV_ICON(ICON_MUSIC, music),
    KV_ICON(ICON_DATABASE, database),
    KV_ICON(ICON_ARCHIVE, archive),
    KV_ICON(ICON_PENCIL, pencil),
    KV_ICON(ICON_PALETTE, palette),
    KV_ICON(ICON_WRENCH, wrench),
    KV_ICON(ICON_HAMMER, hammer),
    KV_ICON(ICON_GEAR, gear),
    KV_ICON(ICON_LIGHTBULB, lightbulb),
    KV_ICON(ICON_TRASH, trash),
    KV_ICON(ICON_CALENDAR, calendar),
    KV_ICON(ICON_BELL, bell),
    KV_ICON(ICON_STAR, star),
    KV_ICON(ICON_HOUSE, house),
    KV_ICON(ICON_PADLOCK, padlock),
    KV_ICON(ICON_KEY, key),
    KV_ICON(ICON_BOOK, book),
};
#undef KV_ICON

}  // namespace

const std::vector<IconDef>& icons() { return kIcons; }

void drawFactory16(Canvas& c)
{
    // At 16 pixels every pixel counts: drawn as a pixel map.
    static const char* const rows[16] = {
        "...........LWL..",
        "..........LWWWL.",
        "...........LLL..",
        "............KKK.",
        "............KRK.",
        "............KWK.",
        "K...K...K...KRK.",
        "KK..KK..KK..KRK.",
        "KBK.KBK.KBK.KRK.",
        "KBMKKBMKKBMKKRK.",
        "KKKKKKKKKKKKKKKK",
        "KRRRRRRRRRRRRRrK",
        "KRBBRRBBRRDDDRrK",
        "KRBBRRBBRRDMDRrK",
        "KrrrrrrrrrDDDrrK",
        "KKKKKKKKKKKKKKKK",
    };
    // Each letter in rows maps to a palette colour, with 'r' for RD. Any other character, such as
    // '.', gives None. All 256 pixels are set, so this replaces anything already on the canvas.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            QRgb col = None;
            switch (rows[y][x]) {
            case 'K': col = K; break;
            case 'W': col = W; break;
            case 'L': col = L; break;
            case 'M': col = M; break;
            case 'D': col = D; break;
            case 'R': col = R; break;
            case 'r': col = RD; break;
            case 'B': col = B; break;
            default: break;
            }
            c.set(x, y, col);
        }
}

}  // namespace gen
