/*
 * Checks how KvStatic builds its frame and picture types. For each mix of type, border width,
 * options, colours, caption and bitmap, the tests read back the border width, the children the
 * static makes with their places and sizes, the bitmap put in a caption, and pixels on the window.
 * Each test opens a dialog through Area, makes statics with Make, which fills the fields before
 * create, and probes them with PictureOf and At. Cases run in a loop destroy their static before
 * the next one, because the cases share one place and a leftover static would show through the
 * next probes.
 */
#include <gtest/gtest.h>

#include "ControlsTest.h"
#include "controls/KvStatic.h"
#include "gra/ImageCache.h"
#include "gra/PresSpaceImpl.h"
#include "gra/XbpBitmap.h"

using namespace rt;
using namespace ctltest;
using kv::KvStatic;

namespace {

// Adds to StaticsTest a maker of KvStatics and a reader of the picture a static shows.
class FramesTest : public StaticsTest {
protected:
    // The type and whatever the optional set callback assigns are in place before create, which
    // lays the static out from them; pp goes to create as its presentation parameters. The created
    // static is returned for the caller to destroy.
    std::shared_ptr<KvStatic> Make(const PartRef& parent, int type, Point pos, Size size,
                                   const std::function<void(KvStatic&)>& set = {}, const PresParams& pp = {})
    {
        auto s = rt::New<KvStatic>();
        s->type = type;
        if (set) set(*s);
        s->create(parent, nullptr, pos, size, pp);
        return s;
    }
    // Gives null when part is no XbpStatic; otherwise the caption read as an XbpBitmap, which
    // callers assert before use wherever a picture is expected.
    static BitmapRef PictureOf(const PartRef& part)
    {
        auto st = std::dynamic_pointer_cast<XbpStatic>(part);
        return st ? st->caption.as<XbpBitmap>() : nullptr;
    }
};

TEST_F(FramesTest, DrawingAreaIsInsetByTheBorder)
{
    auto da = Area({500, 300});
    // Each case gives the border width set before create and the width read back, and the drawing
    // area expected inside the static. A raised box with border 1 reads back 2 and is inset 2 on
    // every side: 100 - 4 by 50 - 4 = 96 by 46. FRAMETHICK takes one more off the bottom and the
    // right, so the area starts at {2, 3} and is 95 by 45. The group box loses 5 on the left, 6 at
    // the bottom and on the right, and 11 at the top.
    struct Case {
        int type, border, options;
        Size size;
        int borderAfter;
        Point pos;
        Size inner;
    } cases[] = {
        {XBPSTATIC_TYPE_RAISEDBOX, 1, 0, {100, 50}, 2, {2, 2}, {96, 46}},
        {XBPSTATIC_TYPE_RAISEDBOX, 1, XBPSTATIC_FRAMETHICK, {100, 50}, 2, {2, 3}, {95, 45}},
        {XBPSTATIC_TYPE_GROUPBOX, 1, 0, {200, 100}, 1, {5, 6}, {189, 83}},
        {XBPSTATIC_TYPE_BGNDFRAME, 10, 0, {280, 100}, 10, {10, 10}, {260, 80}},
        {XBPSTATIC_TYPE_FGNDRECT, 1, 0, {50, 40}, 1, {1, 1}, {48, 38}},
        {0, 1, 0, {50, 40}, 1, {1, 1}, {48, 38}},  // no group-box insets, no floor
        {-1, 0, 0, {50, 40}, 0, {0, 0}, {50, 40}},
        {XBPSTATIC_TYPE_RECESSEDRECT, 5, 0, {60, 30}, 5, {5, 5}, {50, 20}},
    };
    for (const auto& c : cases) {
        // Capturing by reference works because the callback runs inside Make, while c is alive.
        auto s = Make(da, c.type, {10, 10}, c.size, [&](KvStatic& k) {
            k.nBorderWidth = c.border;
            k.options = c.options;
        });
        EXPECT_EQ(s->nBorderWidth, c.borderAfter) << "type " << c.type;
        EXPECT_EQ(s->drawingArea->currentPos(), c.pos) << "type " << c.type;
        EXPECT_EQ(s->drawingArea->currentSize(), c.inner) << "type " << c.type;
        // setParent() with no argument reads the parent back: the drawing area hangs from the
        // static itself, not from the dialog's area.
        EXPECT_EQ(s->drawingArea->setParent(), s) << "type " << c.type;
        // Destroyed before the next case, which is made at the same place.
        s->destroy();
    }
}

TEST_F(FramesTest, InnerAreaCarriesColoursAndCaption)
{
    auto da = Area({400, 300}, GRA_CLR_YELLOW);
    // A blue background frame 10 wide on a yellow window, with a white background of its own and a
    // caption. The inner area takes the colour and the caption, and the probes climb from the
    // frame's bottom edge at x = 150: across the line, then the part of the border that shows the
    // window, then the inner area.
    auto frame = Make(da, XBPSTATIC_TYPE_BGNDFRAME, {10, 10}, {280, 100}, [](KvStatic& k) {
        k.nBorderWidth = 10;
        k.nColorBG = GRA_CLR_WHITE;  // 0 set before create is a colour
        k.caption = "Inside";
    }, {{XBP_PP_BGCLR, GRA_CLR_BLUE}});
    auto inner = std::dynamic_pointer_cast<XbpStatic>(frame->drawingArea);
    EXPECT_EQ(inner->setColorBG(), GRA_CLR_WHITE);
    EXPECT_EQ(inner->caption, "Inside");
    EXPECT_EQ(At(10 + 140, 10), Shade(GRA_CLR_BLUE)) << "the frame's line";
    EXPECT_EQ(At(10 + 140, 10 + 5), Shade(GRA_CLR_YELLOW)) << "inside the line the window shows";
    EXPECT_EQ(At(10 + 140, 10 + 50), Shade(GRA_CLR_WHITE)) << "the inner area";

    // A group box keeps its caption on the XbpStatic base; after create, the KvStatic's own
    // caption member and the inner area's caption both read empty.
    auto group = Make(da, XBPSTATIC_TYPE_GROUPBOX, {10, 150}, {200, 100}, [](KvStatic& k) { k.caption = "Group"; });
    EXPECT_EQ(group->XbpStatic::caption, "Group");
    EXPECT_EQ(group->caption, "");
    EXPECT_EQ(std::dynamic_pointer_cast<XbpStatic>(group->drawingArea)->caption, "");
}

TEST_F(FramesTest, ThickRecessedBoxGetsTwoBlackBars)
{
    auto da = Area();
    // Only a recessed box with FRAMETHICK gains two bars beside its drawing area. A raised box or
    // a recessed rectangle with the same option, and a recessed box without it, keep the drawing
    // area alone.
    struct Case {
        int type, options;
        std::size_t children;  // the drawing area and the bars
    } cases[] = {
        {XBPSTATIC_TYPE_RECESSEDBOX, XBPSTATIC_FRAMETHICK, 3},
        {XBPSTATIC_TYPE_RECESSEDBOX, 0, 1},
        {XBPSTATIC_TYPE_RAISEDBOX, XBPSTATIC_FRAMETHICK, 1},
        {XBPSTATIC_TYPE_RECESSEDRECT, XBPSTATIC_FRAMETHICK, 1},
    };
    for (const auto& c : cases) {
        auto s = Make(da, c.type, {10, 10}, {100, 60}, [&](KvStatic& k) { k.options = c.options; },
                      {{XBP_PP_BGCLR, GRA_CLR_YELLOW}});
        EXPECT_EQ(s->childList().size(), c.children) << "type " << c.type << " options " << c.options;
        if (c.children == 3) {
            // In the 100 by 60 box the left bar is 2 wide, from {1, 2} up to y = 60, and the top
            // bar is 2 high, from {1, 58} across 98. The pixel probes below sit in each bar,
            // shifted by the box's {10, 10}, and in the yellow middle.
            EXPECT_EQ(s->childList()[1]->currentPos(), (Point{1, 2}));
            EXPECT_EQ(s->childList()[1]->currentSize(), (Size{2, 58}));
            EXPECT_EQ(s->childList()[2]->currentPos(), (Point{1, 58}));
            EXPECT_EQ(s->childList()[2]->currentSize(), (Size{98, 2}));
            EXPECT_EQ(At(10 + 2, 10 + 30), Shade(GRA_CLR_BLACK)) << "left bar";
            EXPECT_EQ(At(10 + 50, 10 + 58), Shade(GRA_CLR_BLACK)) << "top bar";
            EXPECT_EQ(At(10 + 50, 10 + 30), Shade(GRA_CLR_YELLOW));
        }
        s->destroy();
    }
}

TEST_F(FramesTest, BitmapFillsTheInnerAreaAtItsWidth)
{
    auto da = Area({400, 300});
    // 640 by 480 into 196 by 146: drawn 196 wide and 147 high from the bottom-left corner.
    auto s = Make(da, XBPSTATIC_TYPE_RAISEDBOX, {10, 10}, {200, 150}, [](KvStatic& k) {
        // 11002 is the 640 by 480 quadrant bitmap. The pink background is asked for, but the nil
        // colour read below shows that it is not applied.
        k.bitmap = 11002;
        k.nColorBG = GRA_CLR_PINK;
    });
    auto inner = std::dynamic_pointer_cast<XbpStatic>(s->drawingArea);
    EXPECT_EQ(inner->type, XBPSTATIC_TYPE_BITMAP);
    BitmapRef pic = PictureOf(inner);
    ASSERT_TRUE(pic);
    // 480 by 360 is 640 by 480 times 0.75, although 196 / 640 is only about 0.31.
    EXPECT_EQ(pic->xSize(), 480) << "r raised to 0.75";
    EXPECT_EQ(pic->ySize(), 360);
    EXPECT_TRUE(inner->setColorBG().isNil()) << "the colours are not applied";
    const int x0 = 12, y0 = 12;  // the inner area's bottom-left corner on the window
    // The quadrants reach all four corners of the 196 by 146 inner area, so each probe near a
    // corner finds that corner's colour.
    EXPECT_EQ(At(x0 + 20, y0 + 20), kRed);
    EXPECT_EQ(At(x0 + 190, y0 + 20), kGreen);
    EXPECT_EQ(At(x0 + 20, y0 + 140), kBlue);
    EXPECT_EQ(At(x0 + 190, y0 + 140), kYellow);
    EXPECT_EQ(At(x0 + 1, y0 + 1), Shade(SYSCLR_FACE)) << "the key colour is transparent: the box shows";
}

TEST_F(FramesTest, BitmapThatDoesNotLoadIsNoBitmap)
{
    auto da = Area();
    // Three values that give no bitmap: an id that is neither an icon nor a bitmap, a file that
    // does not exist, and a text file named .bmp. Each one is tried on a recessed box, on a raised
    // frame and on a picture static.
    for (const Value& missing : {Value(kMissingId), Value(TestFiles().missing), Value(TestFiles().fakeBmp)}) {
        auto s = Make(da, XBPSTATIC_TYPE_RECESSEDBOX, {10, 10}, {100, 60}, [&](KvStatic& k) {
            k.bitmap = missing;
            k.nColorBG = GRA_CLR_CYAN;
        });
        auto inner = std::dynamic_pointer_cast<XbpStatic>(s->drawingArea);
        // A frame type whose bitmap fails falls back to a text inner area, and that area does take
        // the background colour, seen at {60, 40} inside the box.
        EXPECT_EQ(inner->type, XBPSTATIC_TYPE_TEXT) << missing;
        EXPECT_EQ(inner->setColorBG(), GRA_CLR_CYAN) << missing;
        EXPECT_EQ(At(60, 40), Shade(GRA_CLR_CYAN)) << missing;
        s->destroy();

        auto frame = Make(da, KVSTATIC_RAISEDFRAME, {10, 10}, {100, 60}, [&](KvStatic& k) { k.bitmap = missing; });
        EXPECT_EQ(std::dynamic_pointer_cast<XbpStatic>(frame->drawingArea)->type, XBPSTATIC_TYPE_TEXT) << missing;
        frame->destroy();

        auto image = Make(da, XBPSTATIC_TYPE_BITMAP, {10, 10}, {100, 60}, [&](KvStatic& k) { k.bitmap = missing; });
        // A picture static whose bitmap fails keeps its type and makes no children.
        EXPECT_EQ(image->type, XBPSTATIC_TYPE_BITMAP) << missing;
        EXPECT_TRUE(image->childList().empty()) << missing;
        image->destroy();
    }
}

// A thin picture, enlarged to fill a frame across its thin side, would make a
// copy too large to hold; the part of it that shows is still shown.
TEST_F(FramesTest, ThinPictureStillFillsItsFrame)
{
    auto da = Area({400, 300});
    const std::string tall = (TestFiles().dir / "tall.bmp").string();
    const std::string wide = (TestFiles().dir / "wide.bmp").string();
    // Red and green side by side at the bottom of the tall strip, below and above each other in the wide one.
    WriteFile(tall, Bmp(8, 1600, [](int x, int y) { return y >= 800 ? kBlue : x < 4 ? kRed : kGreen; }));
    WriteFile(wide, Bmp(1600, 8, [](int x, int y) { return x >= 800 ? kBlue : y < 4 ? kRed : kGreen; }));
    struct Case {
        int type;
        std::string picture;
        Size size;
        Point shownAt;           // the picture's bottom-left corner on the drawing area
        Point redAt, greenAt;    // from there
    } cases[] = {
        // Inside the recessed box, inside the frame of 4.
        {KVSTATIC_RAISEDFRAME, tall, {285, 55}, {16, 16}, {50, 20}, {220, 20}},
        // Inset by the border; drawn at the area's width.
        {XBPSTATIC_TYPE_RECESSEDBOX, tall, {285, 55}, {14, 14}, {50, 20}, {220, 20}},
        {XBPSTATIC_TYPE_BGNDFRAME, tall, {285, 55}, {14, 14}, {50, 20}, {220, 20}},
        // Enlarged 24 times to the frame's height: each source row 24 pixels high.
        {KVSTATIC_RAISEDFRAME, wide, {60, 200}, {16, 16}, {20, 40}, {20, 150}},
        // A picture static widened to the picture's aspect, 40000 pixels: each source row 25 pixels high.
        {XBPSTATIC_TYPE_BITMAP, wide, {100, 200}, {12, 12}, {20, 40}, {20, 150}},
    };
    // Every case sets border 4. In the raised frame the tall strip's picture area is 285 - 8 - 4 =
    // 273 wide, the frame's 4 and the box's 2 taken off each side. The 8-wide strip is therefore
    // scaled about 34 times and would be some 54600 rows high. Only its bottom rows show in the
    // 43-row area: red on the left half and green on the right, which the probes at x 50 and x 220
    // check.
    for (const auto& c : cases) {
        auto s = Make(da, c.type, {10, 10}, c.size, [&](KvStatic& k) {
            k.nBorderWidth = 4;
            k.bitmap = c.picture;
            k.transParent = false;
        });
        // shownAt already includes the static's {10, 10} and the insets: 16 is 10 + 4 + 2 in the
        // raised frame, and 14 is 10 + 4 in the recessed box and the background frame.
        const Point at = c.shownAt;
        EXPECT_EQ(At(at.x + c.redAt.x, at.y + c.redAt.y), kRed) << "type " << c.type << " " << c.picture;
        EXPECT_EQ(At(at.x + c.greenAt.x, at.y + c.greenAt.y), kGreen) << "type " << c.type << " " << c.picture;
        s->destroy();
    }
}

TEST_F(FramesTest, RaisedFrameLayout)
{
    auto da = Area({300, 200});
    struct Case {
        int options;
        Point box;
        Size boxSize;
        std::vector<std::pair<Point, Size>> bands, outerLines, innerLines;
    } cases[] = {
        {0, {4, 4}, {72, 52},
         {{{2, 2}, {75, 1}}, {{2, 2}, {1, 55}}, {{2, 57}, {75, 1}}, {{77, 3}, {1, 55}}}, {}, {}},
        {XBPSTATIC_FRAMETHICK, {4, 5}, {71, 51},
         {{{2, 3}, {75, 1}}, {{2, 3}, {1, 55}}, {{2, 57}, {75, 1}}, {{76, 3}, {1, 55}}},
         {{{1, 1}, {80, 1}}, {{79, 1}, {1, 60}}},
         {{{1, 1}, {1, 51}}, {{1, 49}, {69, 1}}}},
    };
    // In both cases the frame is 80 by 60 with border 4. With FRAMETHICK the box moves up one and
    // shrinks to 71 by 51, one more off the bottom and the right, as that option does to a raised
    // box.
    for (const auto& c : cases) {
        auto s = Make(da, KVSTATIC_RAISEDFRAME, {10, 10}, {80, 60}, [&](KvStatic& k) {
            k.nBorderWidth = 4;
            k.options = c.options;
        });
        EXPECT_EQ(s->type, KVSTATIC_RAISEDFRAME);
        EXPECT_EQ(s->options, c.options);
        auto kids = s->childList();
        // Outer lines (thick only), the recessed box, then the four bands.
        ASSERT_EQ(kids.size(), c.outerLines.size() + 1 + 4);
        for (std::size_t i = 0; i < c.outerLines.size(); ++i) {
            EXPECT_EQ(kids[i]->currentPos(), c.outerLines[i].first);
            EXPECT_EQ(kids[i]->currentSize(), c.outerLines[i].second);
        }
        // The recessed box comes right after the outer lines, so its index equals their count.
        auto box = std::dynamic_pointer_cast<XbpStatic>(kids[c.outerLines.size()]);
        EXPECT_EQ(box->type, XBPSTATIC_TYPE_RECESSEDBOX);
        EXPECT_EQ(box->currentPos(), c.box);
        EXPECT_EQ(box->currentSize(), c.boxSize);
        // Inside the box come the inner lines (FRAMETHICK only), then the picture static, which
        // must be the last child and the frame's drawing area.
        auto inside = box->childList();
        ASSERT_EQ(inside.size(), c.innerLines.size() + 1);
        for (std::size_t i = 0; i < c.innerLines.size(); ++i) {
            EXPECT_EQ(inside[i]->currentPos(), c.innerLines[i].first);
            EXPECT_EQ(inside[i]->currentSize(), c.innerLines[i].second);
        }
        EXPECT_EQ(s->drawingArea, inside.back()) << "the picture static";
        EXPECT_EQ(s->drawingArea->currentPos(), (Point{2, 2}));
        // The picture static sits 2 in from each side of the box, so a 72 by 52 box gives 68 by
        // 48.
        EXPECT_EQ(s->drawingArea->currentSize(), (Size{c.boxSize.w - 4, c.boxSize.h - 4}));
        for (std::size_t i = 0; i < 4; ++i) {
            // The bands follow the outer lines and the box, hence the offset.
            const auto& band = kids[c.outerLines.size() + 1 + i];
            EXPECT_EQ(band->currentPos(), c.bands[i].first) << "band " << i;
            EXPECT_EQ(band->currentSize(), c.bands[i].second) << "band " << i;
        }
        s->destroy();
    }
}

TEST_F(FramesTest, RaisedFrameBandsShowTheFrameColour)
{
    auto da = Area({300, 200});
    // Border 10 on a 120 by 90 frame. The recessed box starts 10 in, at {20, 20} on the window,
    // and the red bands fill offsets 2 through 8 from the frame's edge.
    auto s = Make(da, KVSTATIC_RAISEDFRAME, {10, 10}, {120, 90}, [](KvStatic& k) {
        k.nBorderWidth = 10;
        k.nColorFrame = GRA_CLR_RED;
        k.nColorBG = GRA_CLR_CYAN;
    });
    const Rgb red = Shade(GRA_CLR_RED);
    // Bands 7 pixels thick from 2 pixels inside the edge.
    EXPECT_EQ(At(10 + 60, 10 + 2), red) << "bottom";
    EXPECT_EQ(At(10 + 60, 10 + 8), red) << "bottom";
    EXPECT_EQ(At(10 + 5, 10 + 45), red) << "left";
    EXPECT_EQ(At(10 + 60, 10 + 85), red) << "top";
    EXPECT_EQ(At(10 + 115, 10 + 45), red) << "right";
    EXPECT_EQ(At(20 + 1, 20 + 35), Shade(GRA_CLR_CYAN)) << "the recessed box, round its picture static";
    // Offset 10 is where the recessed box begins, past the bands' last row at 8.
    EXPECT_NE(At(10 + 60, 10 + 10), red) << "the recessed box's edge";
    // Its type reads 18 now, but it shows the raised box it was created as.
    EXPECT_EQ(At(10, 10 + 45), Shade(SYSCLR_HILITE)) << "left edge";
    EXPECT_EQ(At(10 + 119, 10 + 45), Shade(SYSCLR_SHADOW)) << "right edge";
}

TEST_F(FramesTest, RaisedFrameInnerAreaShowsTheBackgroundColour)
{
    auto da = Area({300, 200}, GRA_CLR_BLUE);
    // The inner area's colour is chosen in this order: the static's own nColorBG first, then a
    // background presentation parameter, then the parent's colour, which is the blue window.
    struct Case {
        const char* what;
        Value nColorBG;
        PresParams pp;
        int shown;
    } cases[] = {
        {"own colour", GRA_CLR_CYAN, {}, GRA_CLR_CYAN},
        {"background parameter", {}, {{XBP_PP_BGCLR, GRA_CLR_YELLOW}}, GRA_CLR_YELLOW},
        {"own colour over the parameter", GRA_CLR_PINK, {{XBP_PP_BGCLR, GRA_CLR_YELLOW}}, GRA_CLR_PINK},
        {"the parent's colour", {}, {}, GRA_CLR_BLUE},
    };
    for (const auto& c : cases) {
        auto s = Make(
            da, KVSTATIC_RAISEDFRAME, {10, 10}, {120, 90},
            [&](KvStatic& k) {
                k.nBorderWidth = 6;
                k.nColorBG = c.nColorBG;
                k.nColorFrame = GRA_CLR_RED;
            },
            c.pp);
        // The picture static spans {18, 18} to {111, 81} on the window.
        for (Point p : {Point{20, 20}, Point{70, 50}, Point{109, 79}})
            EXPECT_EQ(At(p.x, p.y), Shade(c.shown)) << c.what << " at " << p;
        // Destroyed so the next case's probes see only its own frame.
        s->destroy();
    }
}

TEST_F(FramesTest, RaisedFrameTooSmallForItsBorderIsOnlyABox)
{
    // A 30 by 30 frame cannot fit a 10-pixel border on each side and room inside. So, although a
    // bitmap is given, it makes no children and its drawing area is never created.
    auto da = Area();
    auto s = Make(da, KVSTATIC_RAISEDFRAME, {10, 10}, {30, 30}, [](KvStatic& k) {
        k.nBorderWidth = 10;
        k.bitmap = 11002;
    });
    EXPECT_TRUE(s->childList().empty());
    EXPECT_EQ(s->drawingArea->status(), XBP_STAT_INIT);
}

TEST_F(FramesTest, RaisedFramePictureCoversTheInnerArea)
{
    auto da = Area({500, 500});
    struct Probe {
        Point at;  // in the picture static
        Rgb rgb;
    };
    struct Case {
        Size inner;       // the recessed box
        Size bitmapSize;  // the result bitmap: never smaller than the bitmap
        std::vector<Probe> probes;
    } cases[] = {
        // r = 0.833: the picture is drawn 533 by 400, quadrants meeting at {266, 200}.
        {{200, 400}, {640, 480}, {{{100, 100}, kRed}, {{100, 300}, kBlue}, {{190, 390}, kBlue}, {{2, 2}, kKey}}},
        // Drawn 400 by 300, quadrants meeting at {200, 150}.
        {{400, 200}, {640, 480},
         {{{100, 100}, kRed}, {{300, 100}, kGreen}, {{100, 180}, kBlue}, {{300, 180}, kYellow}, {{390, 190}, kYellow}}},
        // r = 1.25: enlarged, the whole picture drawn 800 by 600, quadrants meeting at {400, 300}.
        {{800, 480}, {800, 600}, {{{100, 100}, kRed}, {{450, 100}, kGreen}, {{100, 350}, kBlue}, {{450, 350}, kYellow}}},
    };
    // The frame is the recessed box plus 4 on each side, and the probes add 6: the frame's 4 and
    // the box's 2. In each case r is the larger of box width / 640 and box height / 480. 200 by
    // 400 gives 400 / 480 = 0.833, 400 by 200 gives 400 / 640 = 0.625, and 800 by 480 gives 1.25.
    // Only r above 1 makes a larger bitmap (800 by 600); otherwise the result keeps 640 by 480.
    for (const auto& c : cases) {
        auto s = Make(da, KVSTATIC_RAISEDFRAME, {0, 0}, {c.inner.w + 8, c.inner.h + 8}, [](KvStatic& k) {
            k.nBorderWidth = 4;
            k.bitmap = 11002;
            k.transParent = false;
        });
        BitmapRef pic = PictureOf(s->drawingArea);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->xSize(), c.bitmapSize.w) << c.inner;
        EXPECT_EQ(pic->ySize(), c.bitmapSize.h) << c.inner;
        EXPECT_FALSE(pic->transparentClr.has_value()) << "no transparent colour in a picture frame";
        for (const auto& p : c.probes) EXPECT_EQ(At(6 + p.at.x, 6 + p.at.y), p.rgb) << c.inner << " at " << p.at;
        s->destroy();
    }
}

TEST_F(FramesTest, CaptionKeepsTheBitmapOutOfARaisedFrame)
{
    auto da = Area();
    // With both a bitmap and a caption, the frame's picture static turns into a text static, and
    // neither it nor the frame keeps the caption.
    auto s = Make(da, KVSTATIC_RAISEDFRAME, {10, 10}, {100, 80}, [](KvStatic& k) {
        k.bitmap = 11002;
        k.caption = "Shown nowhere";
    });
    auto pic = std::dynamic_pointer_cast<XbpStatic>(s->drawingArea);
    EXPECT_EQ(pic->type, XBPSTATIC_TYPE_TEXT);
    EXPECT_EQ(pic->caption, "");
    EXPECT_EQ(s->XbpStatic::caption, "");
}

TEST_F(FramesTest, ConfiguredRaisedFrameReusesItsPictureStaticAsTheNewBox)
{
    auto da = Area();
    // configure builds the frame again. The old picture static is reused as the new recessed box,
    // the first child, and a new drawing area is made inside it.
    auto s = Make(da, KVSTATIC_RAISEDFRAME, {10, 10}, {100, 80}, [](KvStatic& k) { k.nBorderWidth = 4; });
    auto picture = s->drawingArea;
    s->configure();
    auto box = s->childList().at(0);
    EXPECT_EQ(box, picture);
    EXPECT_EQ(std::dynamic_pointer_cast<XbpStatic>(box)->type, XBPSTATIC_TYPE_RECESSEDBOX);
    EXPECT_NE(s->drawingArea, picture);
    EXPECT_EQ(s->drawingArea->setParent(), box);
}

TEST_F(FramesTest, PictureTypesShowTheRuntimeImageOrAScaledBitmap)
{
    auto da = Area({400, 300});
    // Icon resource 10019 is green, and {26, 26} is the middle of the 32 by 32 icon placed at {10,
    // 10}. An icon static leaves its drawing area uncreated.
    auto icon = Make(da, XBPSTATIC_TYPE_ICON, {10, 10}, {32, 32}, [](KvStatic& k) { k.caption = 10019; });
    EXPECT_EQ(icon->XbpStatic::caption, 10019);
    EXPECT_EQ(icon->baseColorBG(), SYSCLR_TRANSPARENT);
    EXPECT_EQ(At(26, 26), (Rgb{0, 255, 0})) << "the green icon";
    EXPECT_EQ(icon->drawingArea->status(), XBP_STAT_INIT);

    // A system icon keeps its caption on the base class and keeps its 32 by 32 size.
    auto sys = Make(da, XBPSTATIC_TYPE_SYSICON, {60, 10}, {32, 32}, [](KvStatic& k) { k.caption = KV_QUESTION; });
    EXPECT_EQ(sys->XbpStatic::caption, KV_QUESTION);
    EXPECT_EQ(sys->currentSize(), (Size{32, 32}));

    // A 50 by 50 bitmap in {100, 200}: the width grows to the aspect.
    auto scaled = Make(da, XBPSTATIC_TYPE_BITMAP, {150, 10}, {100, 200},
                       [](KvStatic& k) { k.bitmap = TestFiles().bmp50; });
    // A picture static given a size becomes a text static of that size that holds a picture
    // static. The inner static is 200 - 4 = 196 high and as wide as it is high, to keep the square
    // bitmap's aspect.
    EXPECT_EQ(scaled->type, XBPSTATIC_TYPE_TEXT);
    EXPECT_EQ(scaled->currentSize(), (Size{100, 200}));
    EXPECT_EQ(scaled->baseColorBG(), SYSCLR_TRANSPARENT);
    ASSERT_EQ(scaled->childList().size(), 1u);
    EXPECT_EQ(scaled->drawingArea, scaled->childList()[0]);
    EXPECT_EQ(scaled->drawingArea->currentPos(), (Point{2, 2}));
    EXPECT_EQ(scaled->drawingArea->currentSize(), (Size{196, 196}));
    BitmapRef pic = PictureOf(scaled->drawingArea);
    ASSERT_TRUE(pic);
    // The 50 by 50 bitmap is scaled four times, to a 200 by 200 copy.
    EXPECT_EQ(pic->xSize(), 200);
    EXPECT_EQ(pic->ySize(), 200);
    // Seen through the holder's 100 pixels of width: the left half of the picture.
    EXPECT_EQ(At(150 + 2 + 50, 10 + 2 + 50), kRed);
    EXPECT_EQ(At(150 + 2 + 50, 10 + 2 + 150), kBlue);
    // The 8 by 8 key block, scaled four times, fills the bottom-left 32 by 32, so a point 5 in
    // shows the white window through it.
    EXPECT_EQ(At(150 + 2 + 5, 10 + 2 + 5), Shade(GRA_CLR_WHITE)) << "transparent key colour";
}

// The scaled picture's holder reads as a text static after create; made
// again by configure it is the picture static it was, at its new place and size.
TEST_F(FramesTest, ConfiguredScaledPictureStillShowsItsPicture)
{
    auto da = Area({400, 300});
    struct Case {
        const char* what;
        std::optional<Point> pos;
        std::optional<Size> size;
        Point at;      // the holder's bottom-left corner after configure
        Size picture;  // the scaled copy
    } cases[] = {
        {"as it was", {}, {}, {150, 10}, {200, 200}},
        {"moved and made square", Point{20, 20}, Size{100, 100}, {20, 20}, {100, 100}},
    };
    // The holder starts at 100 by 200, as in the test above. Configured with no place or size it
    // keeps them, so the copy is again 200 by 200, shown from {150, 10}.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = Make(da, XBPSTATIC_TYPE_BITMAP, {150, 10}, {100, 200}, [](KvStatic& k) {
            k.bitmap = TestFiles().bmp50;
            k.transParent = false;
        });
        s->configure(da, nullptr, c.pos, c.size);
        EXPECT_EQ(s->type, XBPSTATIC_TYPE_TEXT);
        ASSERT_EQ(s->childList().size(), 1u) << "the picture static";
        EXPECT_EQ(s->drawingArea, s->childList()[0]);
        BitmapRef pic = PictureOf(s->drawingArea);
        ASSERT_TRUE(pic);
        EXPECT_EQ(pic->xSize(), c.picture.w);
        EXPECT_EQ(pic->ySize(), c.picture.h);
        // Red below blue on the left, above the key colour's corner.
        const Point shown{c.at.x + 2, c.at.y + 2};
        // At 200 high the key block covers the bottom 32 rows and red reaches row 100, so 3/10 of
        // the height (60) is red and 8/10 (160) is blue. In the square case the same fractions
        // give rows 30 and 80, above a 16-row key block.
        EXPECT_EQ(At(shown.x + 40, shown.y + c.picture.h * 3 / 10), kRed);
        EXPECT_EQ(At(shown.x + 40, shown.y + c.picture.h * 8 / 10), kBlue);
        s->destroy();
    }
}

TEST_F(FramesTest, StaticsShowingAPictureAlikeShareOneScaledCopy)
{
    auto da = Area({500, 450});
    struct Case {
        const char* what;
        int type;
        Value bitmap;
        Size size, other;  // `other` needs a copy of its own
    } cases[] = {
        {"box", XBPSTATIC_TYPE_RAISEDBOX, 11002, {200, 150}, {300, 150}},
        {"raised frame", KVSTATIC_RAISEDFRAME, 11002, {208, 408}, {408, 208}},
        {"picture", XBPSTATIC_TYPE_BITMAP, TestFiles().bmp50, {100, 200}, {100, 100}},
    };
    // Per case: two statics of one size, which must share the pixels of one scaled copy, and a
    // third of another size with a copy of its own. The counters are read first, so the checks
    // count only this case's copies.
    for (const auto& c : cases) {
        const std::size_t copies = SharedImageCount();
        const qsizetype bytes = SharedImageBytes();
        auto make = [&](Size size) {
            return Make(da, c.type, {10, 10}, size, [&](KvStatic& k) {
                k.bitmap = c.bitmap;
                k.transParent = false;
            });
        };
        auto first = make(c.size), second = make(c.size), other = make(c.other);
        BitmapRef p1 = PictureOf(first->drawingArea), p2 = PictureOf(second->drawingArea);
        ASSERT_TRUE(p1 && p2) << c.what;
        EXPECT_NE(p1, p2) << c.what << ": a bitmap object each";
        EXPECT_EQ(BitmapImage(*p1).constBits(), BitmapImage(*p2).constBits()) << c.what << ": one set of pixels";
        EXPECT_EQ(SharedImageCount(), copies + 2) << c.what;
        // Bytes are counted at 4 per pixel for each distinct copy, so the shared copy counts once.
        const auto bytesOf = [](const BitmapRef& b) { return b ? qsizetype(b->xSize()) * b->ySize() * 4 : 0; };
        EXPECT_EQ(SharedImageBytes(), bytes + bytesOf(p1) + bytesOf(PictureOf(other->drawingArea))) << c.what;
        // The local references are dropped so that only the statics hold the copies.
        p1.reset();
        p2.reset();

        // Destroyed and let go of, as the window that holds them does.
        first->destroy();
        first.reset();
        EXPECT_EQ(SharedImageCount(), copies + 2) << c.what << ": the second static still shows it";
        // The copies go only once both remaining statics are destroyed and released.
        for (auto* s : {&second, &other}) {
            (*s)->destroy();
            s->reset();
        }
        EXPECT_EQ(SharedImageCount(), copies) << c.what << ": released with the last static";
        EXPECT_EQ(SharedImageBytes(), bytes) << c.what;
    }
}

}  // namespace
