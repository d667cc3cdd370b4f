/*
 * Tests of text drawing, text boxes, colours, boxes and fonts, each drawing on a fresh white
 * canvas from MakeCanvas and probing it with At in bottom-left coordinates. Each text test sets a
 * font and string attributes on the canvas's space before GraStringAt or GraQueryTextBox, because
 * both read what is in force there. Pixel checks count dark pixels in regions rather than matching
 * glyph shapes, so they hold across anti-aliasing and small face differences. The font tests check
 * the members XbpFont fills from a compound name or from members set beforehand, and the Qt font
 * it maps to.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <cmath>

#include "GraTestUtil.h"
#include "gra/Gra.h"
#include "gra/XbpFont.h"
#include "gui/Geometry.h"

using namespace rt;
using namespace gratest;

namespace {

// Each channel must be below half intensity. Black text and the dark part of its smoothed edges
// count; the white fill and a saturated colour such as pure red (255 in red) do not.
bool Dark(QRgb c) { return qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128; }

// Dark pixels within [x1, x2] by [y1, y2], bottom-left coordinates.
int DarkIn(const BitmapRef& bmp, int x1, int y1, int x2, int y2)
{
    int n = 0;
    // Bounds are inclusive on both axes, so DarkIn(bmp, 0, 0, 59, 29) covers a whole 60 by 30
    // canvas. A range with x1 > x2 or y1 > y2 counts 0.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += Dark(At(bmp, x, y));
    return n;
}

// A font bound to the given space and created from a compound name such as "20.Arial Bold", with
// the size before the dot. A failed create is only reported, not fatal, so the font is still
// returned and the test goes on.
FontRef Font(const PresSpaceRef& ps, const char* name)
{
    auto f = std::make_shared<XbpFont>(ps);
    EXPECT_TRUE(f->create(name));
    return f;
}

// One quarter turn of the baseline, with sx and sy each -1 or 1.
struct AngleCase {
    int degrees;
    // Where the text must land, from the start point {100, 100}: the quadrant
    // (dx, dy signs) its pixels lie in.
    int sx, sy;
};

class GraAngledText : public ::testing::TestWithParam<AngleCase> {};

// The baseline runs along the direction vector and the glyphs stand on its
// left-hand side, so each quarter turn moves the text into the next quadrant.
TEST_P(GraAngledText, LandsWhereTheDirectionVectorPoints)
{
    const AngleCase c = GetParam();
    Canvas cv = MakeCanvas(200, 200);
    GraSetFont(cv.ps, Font(cv.ps, "20.Arial Bold"));
    // The direction vector is 100 long at the given angle: 90 degrees gives about {0, 100} and 180
    // gives {-100, 0}. Because of float error in cos and sin, the component that should be zero
    // comes out tiny but not exactly 0.
    double rad = c.degrees * M_PI / 180.0;
    GraSetAttrString(cv.ps, {.color = 1, .angle = GraPoint{100 * std::cos(rad), 100 * std::sin(rad)}});
    // Wide bold capitals at 20 points, so the text covers enough pixels for the count of more than
    // 200 checked below.
    ASSERT_TRUE(GraStringAt(cv.ps, {100, 100}, "MMMM"));

    // Quadrants around the start point, leaving out a margin of 3 pixels
    // around the axes for anti-aliased edges.
    auto quadrant = [&](int sx, int sy) {
        // For sx = 1 the region is columns 103 to 199; for sx = -1 it is columns 0 to 97. Columns
        // 98 to 102 around the start x = 100 belong to no quadrant, so glyph edges touching the
        // axis never count against an empty quadrant. Rows are split the same way.
        int x1 = sx > 0 ? 103 : 0, x2 = sx > 0 ? 199 : 97;
        int y1 = sy > 0 ? 103 : 0, y2 = sy > 0 ? 199 : 97;
        return DarkIn(cv.bmp, x1, y1, x2, y2);
    };
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            // Only the expected quadrant may hold dark pixels. Each of the other three must have
            // none at all, so any text that spills past the 3-pixel margin fails the case.
            if (sx == c.sx && sy == c.sy)
                EXPECT_GT(quadrant(sx, sy), 200) << c.degrees << " degrees, quadrant " << sx << "," << sy;
            else
                EXPECT_EQ(quadrant(sx, sy), 0) << c.degrees << " degrees, quadrant " << sx << "," << sy;
        }
    }
}

// The name generator turns each angle into a test name such as deg90. The four distinct angles
// keep the names unique.
INSTANTIATE_TEST_SUITE_P(QuarterTurns, GraAngledText,
                         ::testing::Values(AngleCase{0, 1, 1}, AngleCase{90, -1, 1}, AngleCase{180, -1, -1},
                                           AngleCase{270, 1, -1}),
                         [](const auto& info) { return "deg" + std::to_string(info.param.degrees); });

TEST(GraQueryTextBox, CornersOfAnUnturnedText)
{
    Canvas cv = MakeCanvas(100, 100);
    GraSetFont(cv.ps, Font(cv.ps, "9.Arial"));
    auto box = GraQueryTextBox(cv.ps, "Hello");
    // The box as GraQueryTextBox returns it, relative to the start point on the baseline: upper
    // left, lower left, upper right, lower right, then the point where a following string would
    // start.
    GraPoint ul = box[0], ll = box[1], ur = box[2], lr = box[3], next = box[4];
    // Unturned, the box starts at x 0, rises above the baseline (ul.y > 0) and reaches below it
    // for the descent (ll.y < 0). The next start lies on the baseline at the right edge.
    EXPECT_EQ(ul.x, 0);
    EXPECT_EQ(ll.x, 0);
    EXPECT_GT(ul.y, 0);
    EXPECT_LT(ll.y, 0);
    EXPECT_EQ(ur.x, lr.x);
    EXPECT_EQ(ur.y, ul.y);
    EXPECT_EQ(lr.y, ll.y);
    EXPECT_EQ(next.x, ur.x);
    EXPECT_EQ(next.y, 0);
    // 9 points at 96 DPI is 12 pixels; the box holds ascent and descent.
    double height = ul.y - ll.y;
    // Because the range is 12 to 16, a face whose ascent plus descent exceeds the 12 pixel em by
    // up to 4 pixels still passes.
    EXPECT_GE(height, 12);
    EXPECT_LE(height, 16);
    EXPECT_GT(ur.x - ul.x, 20);

    auto longer = GraQueryTextBox(cv.ps, "Hello, world");
    EXPECT_GT(longer[2].x, ur.x);
    // The height depends on the font and not on the text, so a longer string keeps it exactly. An
    // empty string has no width at all.
    EXPECT_EQ(longer[0].y - longer[1].y, height);
    auto empty = GraQueryTextBox(cv.ps, "");
    EXPECT_EQ(empty[2].x, 0);
}

TEST(GraQueryTextBox, TurnsWithTheBaseline)
{
    Canvas cv = MakeCanvas(100, 100);
    GraSetFont(cv.ps, Font(cv.ps, "12.Arial"));
    auto flat = GraQueryTextBox(cv.ps, "Text");
    // Only the angle changes. The vector {0, 100} points straight up, a quarter turn anticlockwise
    // from the flat baseline.
    GraSetAttrString(cv.ps, {.angle = GraPoint{0, 100}});
    auto up = GraQueryTextBox(cv.ps, "Text");
    // Upwards: the width runs along y, the ascent towards negative x.
    EXPECT_NEAR(up[2].y, flat[2].x, 1);
    // A quarter turn maps {x, y} to {-y, x}. The flat upper edge at y = a goes to x = -a, and the
    // width w along x goes to y = w. The tolerance of 1 absorbs rounding of the turned corners.
    EXPECT_NEAR(up[0].x, -flat[0].y, 1);
    EXPECT_NEAR(up[1].x, -flat[1].y, 1);
    // The next start moves along the turned baseline, so its x stays at about 0.
    EXPECT_NEAR(up[4].x, 0, 1);
}

TEST(GraQueryTextBox, GrowsWithThePointSize)
{
    Canvas cv = MakeCanvas(10, 10);
    double last = 0;
    // Each size from 6 to 30 points gets a fresh font built from members rather than from a
    // compound name. The family string carries the weight, which create takes out of it.
    for (int pt = 6; pt <= 30; ++pt) {
        auto f = std::make_shared<XbpFont>(cv.ps);
        f->familyName = "Courier New Bold";
        f->nominalPointSize = pt;
        ASSERT_TRUE(f->create());
        GraSetFont(cv.ps, f);
        auto box = GraQueryTextBox(cv.ps, "Test");
        double h = box[0].y - box[1].y;
        // Neighbouring sizes may give the same height, so only a drop fails.
        EXPECT_GE(h, last) << pt;
        last = h;
    }
    // 30 points is 40 pixels at 96 DPI, so a final height above 30 shows that the point size takes
    // effect at all.
    EXPECT_GT(last, 30);
}

TEST(GraStringAt, TextStaysWithinItsBoxAndAlignmentMovesIt)
{
    Canvas cv = MakeCanvas(200, 40);
    GraSetFont(cv.ps, Font(cv.ps, "12.Arial"));
    auto box = GraQueryTextBox(cv.ps, "Hello");
    ASSERT_TRUE(GraStringAt(cv.ps, {10, 10}, "Hello"));
    // w is the box width truncated to whole pixels. The region checked next runs from the start
    // point across w and up to the box's ascent.
    int w = int(box[2].x);
    EXPECT_GT(DarkIn(cv.bmp, 10, 10, 10 + w, 10 + int(box[0].y)), 20);
    // Nothing may lie left of the start: columns 0 to 8 leave column 9 as slack for smoothed
    // edges.
    EXPECT_EQ(DarkIn(cv.bmp, 0, 0, 8, 39), 0);
    // Nothing may lie past the box. The region starts two columns after its right edge, which
    // allows for the truncation of w and for edge smoothing.
    EXPECT_EQ(DarkIn(cv.bmp, 12 + w, 0, 199, 39), 0);

    // Centred on x = 100: as much text left of it as right.
    Canvas cc = MakeCanvas(200, 40);
    GraSetFont(cc.ps, Font(cc.ps, "12.Arial"));
    // Only hAlign is given, so the other string attributes keep their values.
    GraSetAttrString(cc.ps, {.hAlign = GRA_HALIGN_CENTER});
    ASSERT_TRUE(GraStringAt(cc.ps, {100, 10}, "HHHH"));
    int left = DarkIn(cc.bmp, 0, 0, 99, 39), right = DarkIn(cc.bmp, 100, 0, 199, 39);
    EXPECT_GT(left, 20);
    // Left and right counts must agree within an eighth of their total, since glyph edges and
    // smoothing differ on the two sides of x 100.
    EXPECT_NEAR(left, right, (left + right) / 8);
    // w was measured for "Hello", not for "HHHH". This check only shows that the centred text
    // keeps clear of columns 0 to 100 - w.
    EXPECT_EQ(DarkIn(cc.bmp, 0, 0, 100 - w, 39), 0);
}

TEST(GraStringAt, DrawsInTheStringColour)
{
    Canvas cv = MakeCanvas(60, 30);
    GraSetFont(cv.ps, Font(cv.ps, "16.Arial Bold"));
    GraSetAttrString(cv.ps, {.color = 3});  // red
    ASSERT_TRUE(GraStringAt(cv.ps, {2, 8}, "HH"));
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            QRgb c = At(cv.bmp, x, y);
            // Only exactly pure red pixels count, so edges blended with the white fill are left
            // out. More than 20 of them means the glyph interiors took the string colour.
            if (qRed(c) == 255 && qGreen(c) == 0 && qBlue(c) == 0) ++red;
        }
    EXPECT_GT(red, 20);

    // The transparent colour draws nothing.
    Canvas none = MakeCanvas(60, 30);
    GraSetFont(none.ps, Font(none.ps, "16.Arial Bold"));
    // The result of GraStringAt is not checked here. What matters is that the canvas keeps no dark
    // pixel.
    GraSetAttrString(none.ps, {.color = -255});
    GraStringAt(none.ps, {2, 8}, "HH");
    EXPECT_EQ(DarkIn(none.bmp, 0, 0, 59, 29), 0);
}

TEST(GraSetColor, AnswersThePairInForceAndColoursText)
{
    Canvas cv = MakeCanvas(10, 10);
    // Called without colours, GraSetColor only answers the pair in force. A fresh space starts
    // with foreground 1 and background 0.
    GraColorPair start = GraSetColor(cv.ps);
    EXPECT_EQ(start.fg, 1);
    EXPECT_EQ(start.bg, 0);
    // Called with colours, it answers the pair that was in force before the change.
    GraColorPair before = GraSetColor(cv.ps, 10, 15);
    EXPECT_EQ(before.fg, 1);
    GraColorPair now = GraSetColor(cv.ps);
    EXPECT_EQ(now.fg, 10);
    EXPECT_EQ(now.bg, 15);
    // The foreground is also the text colour until a string attribute says otherwise.
    EXPECT_EQ(*GraSetAttrString(cv.ps).color, 10);
    // A string colour set on its own leaves the foreground as it was, while text then uses the
    // string colour.
    GraSetAttrString(cv.ps, {.color = 2});
    EXPECT_EQ(GraSetColor(cv.ps).fg, 10);
    // GraSetAttrString answers the attributes from before the call. So hAlign reads the default
    // left alignment, not the centre just set, and the colour reads the 2 set earlier.
    auto attrs = GraSetAttrString(cv.ps, {.hAlign = GRA_HALIGN_CENTER});
    EXPECT_EQ(*attrs.color, 2);
    EXPECT_EQ(*attrs.hAlign, GRA_HALIGN_LEFT);
}

TEST(GraBox, OutlineAndFillCoverBothCorners)
{
    Canvas cv = MakeCanvas(10, 8);
    // Colour 3 applies to the fill only; the outline comes out black.
    GraSetAttrArea(cv.ps, {.color = 3});
    ASSERT_TRUE(GraBox(cv.ps, {2, 2}, {7, 5}, GRA_OUTLINEFILL));
    const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    // Both corner points are inclusive: the outline runs through {2, 2} and {7, 5} themselves, and
    // the pixel just outside each side stays white.
    EXPECT_EQ(At(cv.bmp, 2, 2), black);
    EXPECT_EQ(At(cv.bmp, 7, 5), black);
    EXPECT_EQ(At(cv.bmp, 7, 2), black);
    EXPECT_EQ(At(cv.bmp, 2, 5), black);
    EXPECT_EQ(At(cv.bmp, 4, 3), red);
    EXPECT_EQ(At(cv.bmp, 6, 4), red);
    EXPECT_EQ(At(cv.bmp, 1, 2), white);
    EXPECT_EQ(At(cv.bmp, 8, 5), white);
    EXPECT_EQ(At(cv.bmp, 2, 6), white);
    EXPECT_EQ(At(cv.bmp, 7, 1), white);

    Canvas fillOnly = MakeCanvas(10, 8);
    GraSetAttrArea(fillOnly.ps, {.color = 3});
    ASSERT_TRUE(GraBox(fillOnly.ps, {2, 2}, {7, 5}, GRA_FILL));
    // Without an outline, the fill itself reaches the corner pixels.
    EXPECT_EQ(At(fillOnly.bmp, 2, 2), red);
    EXPECT_EQ(At(fillOnly.bmp, 7, 5), red);

    Canvas outline = MakeCanvas(10, 8);
    // No area colour and no mode are given. The default draws only the outline and leaves the
    // inside white.
    ASSERT_TRUE(GraBox(outline.ps, {7, 5}, {2, 2}));  // corners in any order
    EXPECT_EQ(At(outline.bmp, 2, 2), black);
    EXPECT_EQ(At(outline.bmp, 4, 3), white);
}

TEST(GraBox, TakesWholeNumbersAndPointsOfTheParts)
{
    Canvas cv = MakeCanvas(10, 10);
    int w = 4, h = 3;
    Point from{1, 1};
    // Point is a whole-number type. A w by h box from {1, 1} ends at {1 + 4 - 1, 1 + 3 - 1} = {4,
    // 3}, so x 5 on row 3 lies outside it.
    ASSERT_TRUE(GraBox(cv.ps, from, {from.x + w - 1, from.y + h - 1}, GRA_FILL));
    EXPECT_EQ(At(cv.bmp, 1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(At(cv.bmp, 4, 3), qRgb(0, 0, 0));
    EXPECT_EQ(At(cv.bmp, 5, 3), qRgb(255, 255, 255));
}

TEST(GraBox, RoundedCornersStayClearAndSlotSixteenFills)
{
    Canvas cv = MakeCanvas(30, 20);
    // Slot 16 lies past the palette, so setColorIndex answers an empty Rgb as the former colour.
    // From then on the slot holds the given colour for this space.
    Rgb old = cv.ps->setColorIndex(16, {255, 255, 210});
    EXPECT_EQ(old, Rgb{});  // 16 is no palette colour
    EXPECT_EQ(cv.ps->colorIndex(16), (Rgb{255, 255, 210}));
    GraSetAttrArea(cv.ps, {.color = 16});
    // The last two arguments (6 and 6) round the corners. The four corner pixels and {1, 1} fall
    // outside the curve and stay white, while the middle of each side carries the black outline.
    ASSERT_TRUE(GraBox(cv.ps, {0, 0}, {29, 19}, GRA_OUTLINEFILL, 6, 6));
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    for (auto [x, y] : {std::pair{0, 0}, {29, 0}, {0, 19}, {29, 19}, {1, 1}})
        EXPECT_EQ(At(cv.bmp, x, y), white) << x << "," << y;
    EXPECT_EQ(At(cv.bmp, 15, 0), black);
    EXPECT_EQ(At(cv.bmp, 15, 19), black);
    EXPECT_EQ(At(cv.bmp, 0, 10), black);
    EXPECT_EQ(At(cv.bmp, 29, 10), black);
    EXPECT_EQ(At(cv.bmp, 15, 10), qRgb(255, 255, 210));
}

TEST(XbpFont, MetricsOfAMappedFace)
{
    Canvas cv = MakeCanvas(10, 10);
    XbpFont mono(cv.ps);
    // The compound name splits into the point size before the dot and the family after it.
    ASSERT_TRUE(mono.create("10.Courier New"));
    EXPECT_EQ(mono.familyName, "Courier New");
    EXPECT_EQ(mono.nominalPointSize, 10);
    EXPECT_EQ(mono.compoundName, "10.Courier New");
    EXPECT_FALSE(mono.bold);
    // QFontOf gives the Qt font the runtime draws with. QFontInfo reports the face actually
    // matched, which differs from the family asked for.
    EXPECT_EQ(QFontInfo(rt::QFontOf(mono)).family(), "Liberation Mono");
    // 10 points at 96 DPI: a 13.3 pixel em; the mono face is 0.6 em wide.
    EXPECT_EQ(mono.width, 8);
    // The height holds ascent and descent, so it is larger than the 13.3 pixel em.
    EXPECT_GE(mono.height, 14);
    EXPECT_LE(mono.height, 17);

    XbpFont bold(cv.ps);
    ASSERT_TRUE(bold.create("9.Arial Bold"));
    // A trailing Bold is taken out of the family name and sets bold, while compoundName keeps the
    // name as given.
    EXPECT_EQ(bold.familyName, "Arial");
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_EQ(bold.compoundName, "9.Arial Bold");
    EXPECT_EQ(QFontInfo(rt::QFontOf(bold)).family(), "Liberation Sans");
    EXPECT_TRUE(QFontInfo(rt::QFontOf(bold)).bold());

    // Reconfigured to another size, keeping the face.
    ASSERT_TRUE(bold.configure("20.Arial Bold Italic"));
    EXPECT_TRUE(bold.italic);
    EXPECT_EQ(bold.nominalPointSize, 20);
    EXPECT_GT(bold.height, 25);
}

TEST(XbpFont, FromMembersAndFlags)
{
    // This font has no space. create with no name builds it from the members set beforehand.
    XbpFont f;
    f.familyName = "Courier New Bold";
    f.nominalPointSize = 8;
    f.underScore = true;
    ASSERT_TRUE(f.create());
    // The weight word leaves familyName and turns bold on. compoundName is then rebuilt from size,
    // family and weight as "8.Courier New Bold".
    EXPECT_EQ(f.familyName, "Courier New");
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.compoundName, "8.Courier New Bold");
    EXPECT_TRUE(rt::QFontOf(f).underline());
    EXPECT_FALSE(rt::QFontOf(f).strikeOut());

    XbpFont byHeight;
    byHeight.familyName = "Arial";
    byHeight.height = 30;
    ASSERT_TRUE(byHeight.create());
    // With a height and no point size, the Qt font is sized in pixels: height 30 gives pixel size
    // 30.
    EXPECT_EQ(rt::QFontOf(byHeight).pixelSize(), 30);

    XbpFont none;
    // create fails without a usable name, and a name of blanks only counts as none. After both
    // failures the font is still not created.
    EXPECT_FALSE(none.create());  // no name, no family
    EXPECT_FALSE(none.create("   "));
    EXPECT_FALSE(none.isCreated());
    XbpFont sized;
    // A family given without a size takes a default point size, which must be positive.
    ASSERT_TRUE(sized.create("Times New Roman"));  // no size: the default size
    EXPECT_GT(sized.nominalPointSize, 0);
}

}  // namespace
