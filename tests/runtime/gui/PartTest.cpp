/*
 * Runs headless GUI tests on dialogs, statics, multi-line edits, menus and push buttons. Each test
 * builds parts on the desktop or on a dialog's drawing area and runs the event loop through the
 * kvtest helpers. It then checks sizes, colour and font settings, child lists, stacking, paint and
 * focus counts, or pixels read with the origin at the bottom left. Pixels are read only after
 * PumpNative or DispatchFor has let the parts paint. Each test destroys the dialog it made, which
 * also takes the dialog's parts.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QEvent>
#include <QFont>

#include "gra/FontMap.h"
#include "gra/Gra.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpPresSpace.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMLE.h"
#include "gui/XbpMenu.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {

// Creates a dialog on the desktop at the origin with the given outer size and runs the event loop
// briefly, so callers measure a dialog whose creation events have been handled.
std::shared_ptr<XbpDialog> MakeDialog(Size size, bool menu = false)
{
    auto dlg = std::make_shared<XbpDialog>();
    dlg->create(AppDesktop(), {}, Point{0, 0}, size);
    // The bar is created by this call; its return is not needed here. In the frame table below, a
    // menu bar takes 22 rows from the drawing area (575 against 553).
    if (menu) dlg->menuBar();
    kvtest::DispatchFor(5);
    return dlg;
}

// Sets type, options and caption before create so that the part is made with them. Presentation
// parameters go to create and are applied there.
std::shared_ptr<XbpStatic> MakeStatic(const PartRef& parent, int type, Point pos, Size size, const PresParams& pp = {},
                                      int options = 0, Value caption = "")
{
    auto s = std::make_shared<XbpStatic>();
    s->type = type;
    s->options = options;
    s->caption = caption;
    s->create(parent, {}, pos, size, pp);
    return s;
}

// Turns a colour number into the Rgb that grabbed pixels are compared with.
Rgb Shade(int n) { return ColorRgb(n); }

}  // namespace

// Headless no window manager answers: its frame is the fixed table's (1 at
// the sides and below, 20 above, 4 more below a sizing border). A window
// without a system menu or without a title bar draws its own frame.
TEST(Parts, DrawingAreaIsWhatTheFramesLeave)
{
    // outer is passed to create; inner is the drawing area expected. For a sizing border: 780-1-1
    // = 778 wide and 600-20-1-4 = 575 high; with a menu, 553. A dialog border gives 300-20-1 =
    // 279. Border 9 without a system menu draws a frame of 3: 216-6 = 210 and 255-20-6 = 229. A
    // sizing border without a title bar draws 4 all round: 300-8 = 292.
    struct Case {
        int border;
        bool titleBar, sysMenu, menu;
        Size outer;
        Size inner;
    } cases[] = {
        {XbpDialog::BorderSizing, true, true, true, {780, 600}, {778, 553}},
        {XbpDialog::BorderSizing, true, true, false, {780, 600}, {778, 575}},
        {XbpDialog::BorderDialog, true, true, false, {400, 300}, {398, 279}},
        {12, true, true, true, {640, 480}, {638, 437}},
        {XbpDialog::BorderNone, true, true, false, {200, 100}, {200, 100}},
        {9, true, false, false, {216, 255}, {210, 229}},  // its own frame of 3 and title bar of 20
        {9, false, false, false, {216, 235}, {210, 229}},
        {XbpDialog::BorderSizing, false, true, false, {300, 200}, {292, 192}},
    };
    for (const auto& c : cases) {
        auto dlg = std::make_shared<XbpDialog>();
        dlg->border = c.border;
        dlg->titleBar = c.titleBar;
        dlg->sysMenu = c.sysMenu;
        dlg->create(AppDesktop(), {}, Point{0, 0}, c.outer);
        // The menu bar is added after create, so the drawing area must shrink afterwards to match
        // inner.
        if (c.menu) dlg->menuBar();
        EXPECT_EQ(dlg->drawingArea()->currentSize(), c.inner) << "border " << c.border;
        EXPECT_EQ(dlg->currentSize(), c.outer);
        // outerSizeFor inverts the frame arithmetic: from the inner size and the dialog's settings
        // it must give back the size create was given.
        EXPECT_EQ(XbpDialog::outerSizeFor(c.inner, *dlg), c.outer);
        // Each case's dialog goes before the next case is made, so no case measures beside
        // another's window.
        dlg->destroy();
    }
}

// The frame a window draws itself, ring by ring from the outside in: lit
// above and left, dark below and right, then the face; the drawing area
// starts right inside it.
TEST(Parts, AWindowsOwnFrameIsRaised)
{
    // Four entries per side, indexed by ring from the outside. The loop reads rings 0 to
    // frameWidth-1, so it relies on each tested border being at most four rings wide.
    const Rgb face = Shade(SYSCLR_FACE), white = Shade(GRA_CLR_WHITE);
    const Rgb lit[] = {face, Shade(SYSCLR_HILITE), face, face};
    const Rgb dark[] = {Shade(SYSCLR_DARKSHADOW), Shade(SYSCLR_SHADOW), face, face};
    for (int border : {int(XbpDialog::BorderThin), int(XbpDialog::BorderDialog), int(XbpDialog::BorderSizing)}) {
        SCOPED_TRACE("border " + std::to_string(border));
        auto dlg = std::make_shared<XbpDialog>();
        dlg->border = border;
        dlg->titleBar = false;
        dlg->create(AppDesktop(), {}, Point{0, 0}, Size{120, 90});
        // A white drawing area tells the first pixel inside the frame apart from the face-coloured
        // inner rings.
        dlg->drawingArea()->setColorBG(GRA_CLR_WHITE);
        kvtest::PumpNative();
        // Picture coordinates count y from the bottom, so h-1-i is the i-th row from the top.
        const kvtest::Picture pic = kvtest::Grab(dlg);
        ASSERT_EQ(pic.w, 120);
        ASSERT_EQ(pic.h, 90);
        const int d = XbpDialog::frameWidth(border);
        for (int i = 0; i < d; ++i) {
            SCOPED_TRACE("ring " + std::to_string(i));
            EXPECT_EQ(pic.at(i, 45), lit[i]);            // left
            EXPECT_EQ(pic.at(60, pic.h - 1 - i), lit[i]);  // top
            EXPECT_EQ(pic.at(pic.w - 1 - i, 45), dark[i]);  // right
            EXPECT_EQ(pic.at(60, i), dark[i]);              // bottom
            // The bottom-right corner pixel of each ring takes the dark colour and the top-left
            // one the lit colour, where the two sides meet.
            EXPECT_EQ(pic.at(pic.w - 1 - i, i), dark[i]);   // the corners go to the dark side
            EXPECT_EQ(pic.at(i, pic.h - 1 - i), lit[i]);
        }
        // (d, d) is the lowest, leftmost pixel past the frame, and the mirrored point is the
        // highest, rightmost one; both must be drawing area.
        EXPECT_EQ(pic.at(d, d), white);
        EXPECT_EQ(pic.at(pic.w - 1 - d, pic.h - 1 - d), white);
        dlg->destroy();
    }
}

TEST(Parts, PositionsAreBottomLeftAndChildrenKeepTheirDistanceToTheBottom)
{
    auto dlg = MakeDialog({300, 300});
    auto da = dlg->drawingArea();
    // A 30 by 40 box at (10, 20) covers columns 10 to 39 and rows 20 to 59, counted from the
    // bottom.
    auto box = MakeStatic(da, XBPSTATIC_TYPE_FGNDRECT, {10, 20}, {30, 40}, {{XBP_PP_FGCLR, GRA_CLR_RED}});
    kvtest::PumpNative();
    // Row 20 from the bottom is the box's lowest row; row 19 is below it.
    EXPECT_EQ(kvtest::Pixel(da, 10, 20), Shade(GRA_CLR_RED));
    EXPECT_EQ(kvtest::Pixel(da, 39, 59), Shade(GRA_CLR_RED));
    EXPECT_NE(kvtest::Pixel(da, 10, 19), Shade(GRA_CLR_RED));
    EXPECT_NE(kvtest::Pixel(da, 10, 60), Shade(GRA_CLR_RED));

    // Growing the dialog by 100 rows adds them all to the drawing area. 300-21-4 is the old
    // height: 20 of title bar and 1 of bottom edge, plus the 4 of a sizing border.
    dlg->setSize({300, 400});
    kvtest::PumpNative();
    EXPECT_EQ(da->currentSize().h, 300 - 21 - 4 + 100);  // the frame of a sizing border
    // Positions are distances from the bottom left, so the box keeps (10, 20) and still starts on
    // row 20 while the top edge moves up.
    EXPECT_EQ(box->currentPos(), (Point{10, 20}));
    EXPECT_EQ(kvtest::Pixel(da, 10, 20), Shade(GRA_CLR_RED));
    EXPECT_NE(kvtest::Pixel(da, 10, 19), Shade(GRA_CLR_RED));
    dlg->destroy();
}

TEST(Parts, ResizeCallbackGetsOldAndNewSize)
{
    auto dlg = MakeDialog({300, 200});
    // The callback receives the sizes as Values; they are read back through SizeFrom below.
    Value seenOld, seenNew;
    dlg->resize = [&](const Value& o, const Value& n, XbpWindow*) {
        seenOld = o;
        seenNew = n;
    };
    dlg->setSize({350, 200});
    // The sizes are checked only after the loop has run, so the callback may arrive through it.
    kvtest::DispatchFor(20);
    Size o, n;
    // SizeFrom fails on a Value that is not a size; the assertion stops the test before o or n are
    // read unset.
    ASSERT_TRUE(SizeFrom(seenOld, o) && SizeFrom(seenNew, n));
    EXPECT_EQ(o, (Size{300, 200}));
    EXPECT_EQ(n, (Size{350, 200}));
    dlg->destroy();
}

TEST(Parts, ChildListKeepsCreationOrderAndDestroyTakesChildren)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    auto a = MakeStatic(da, 1, {0, 0}, {10, 10});
    auto b = MakeStatic(da, 1, {0, 0}, {10, 10});
    auto inner = MakeStatic(b, 1, {0, 0}, {5, 5});
    // toBack changes stacking only; childList must still give creation order, a then b.
    b->toBack();  // z-order is not creation order
    EXPECT_EQ(da->childList(), (std::vector<PartRef>{a, b}));
    // Called without an argument, setParent answers the current parent.
    EXPECT_EQ(inner->setParent(), b);
    b->destroy();
    EXPECT_EQ(da->childList(), (std::vector<PartRef>{a}));
    // Destroying b took its own child with it: inner is back in the state of a part never created.
    EXPECT_EQ(inner->status(), XBP_STAT_INIT);
    // Class-name checks ignore case and follow the class chain up to XbpWindow; a sibling class
    // such as XbpDialog does not match.
    EXPECT_TRUE(a->isDerivedFrom("xbpstatic") && a->isDerivedFrom("XBPWINDOW") && !a->isDerivedFrom("XbpDialog"));
    EXPECT_EQ(da->className(), "XbpIWindow");
    dlg->destroy();
}

TEST(Parts, ColourQueriesAnswerOnlyWhatWasSet)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    da->setColorFG(GRA_CLR_BLUE);
    // The parameters name the background twice; only the first pair counts.
    auto s = MakeStatic(da, 1, {0, 0}, {50, 20}, {{XBP_PP_BGCLR, GRA_CLR_YELLOW}, {XBP_PP_BGCLR, GRA_CLR_RED}});
    EXPECT_EQ(s->setColorBG().number(), GRA_CLR_YELLOW) << "the first pair of an id wins";
    EXPECT_TRUE(s->setColorFG().isNil()) << "an inherited colour is no setting";
    EXPECT_EQ(s->effectiveColorFG(), GRA_CLR_BLUE);
    // A setter returns the setting it replaces, here nil because the foreground had only been
    // inherited.
    EXPECT_EQ(s->setColorFG(GRA_CLR_GREEN).isNil(), true);
    EXPECT_EQ(s->setColorFG().number(), GRA_CLR_GREEN);
    // An unset font answers an empty text, not nil.
    EXPECT_EQ(s->setFontCompoundName().text(), "");
    s->setFontCompoundName("10.Arial Bold");
    EXPECT_EQ(s->setFontCompoundName().text(), "10.Arial Bold");
    dlg->destroy();
}

TEST(Parts, ColoursAndFontSetBeforeCreateHoldUnlessAPresentationParameterSetsThem)
{
    auto dlg = MakeDialog({400, 300});
    auto da = dlg->drawingArea();
    // A colour made from three intensities is set on the edit before create, the way a read-only
    // field of an application window is set up.
    const int blue = RgbColor(150, 170, 210);
    // The read-only feature field of the main window: background set between new and create.
    auto mle = std::make_shared<XbpMLE>();
    mle->editable = false;
    mle->horizScroll = false;
    mle->setColorBG(blue);
    // The parameters set the font and the foreground, but not the background, so the background
    // set before create must survive.
    mle->create(da, {}, Point{10, 10}, Size{200, 120}, {{XBP_PP_COMPOUNDNAME, "9.Arial Bold"}, {XBP_PP_FGCLR, 9}});
    kvtest::DispatchFor(10);
    EXPECT_EQ(mle->setColorBG().number(), blue);
    EXPECT_EQ(mle->setColorFG().number(), 9);
    // The text area itself is painted with the colour set before create, not only recorded as the
    // setting.
    EXPECT_EQ(kvtest::Pixel(mle, 100, 60), ColorRgb(blue)) << "the text area shows the colour";

    // Each static gets background, foreground and font set before create; the presentation
    // parameters replace only the ids they name.
    struct Case {
        const char* what;
        PresParams pp;
        int bg, fg;
        const char* font;
    } cases[] = {
        {"no presentation parameters", {}, GRA_CLR_RED, GRA_CLR_BLUE, "10.Arial Bold"},
        {"parameters for other things", {{XBP_PP_COMPOUNDNAME, "8.Arial"}}, GRA_CLR_RED, GRA_CLR_BLUE, "8.Arial"},
        {"parameters set the colours", {{XBP_PP_BGCLR, GRA_CLR_GREEN}, {XBP_PP_FGCLR, GRA_CLR_YELLOW}}, GRA_CLR_GREEN,
         GRA_CLR_YELLOW, "10.Arial Bold"},
    };
    for (const auto& c : cases) {
        auto s = std::make_shared<XbpStatic>();
        s->caption = "text";
        s->setColorBG(GRA_CLR_RED);
        s->setColorFG(GRA_CLR_BLUE);
        s->setFontCompoundName("10.Arial Bold");
        s->create(da, {}, Point{250, 10}, Size{60, 20}, c.pp);
        kvtest::DispatchFor(5);
        EXPECT_EQ(s->setColorBG().number(), c.bg) << c.what;
        EXPECT_EQ(s->setColorFG().number(), c.fg) << c.what;
        EXPECT_EQ(s->setFontCompoundName().text(), c.font) << c.what;
        // A pixel near the lower right corner of the 60 by 20 static shows whichever background is
        // in force.
        EXPECT_EQ(kvtest::Pixel(s, 58, 1), ColorRgb(c.bg)) << c.what;
        // Each static goes before the next case makes one at the same place.
        s->destroy();
    }
    dlg->destroy();
}

TEST(Parts, ColourNumbers)
{
    // An RGB colour number is 16777216 plus red, plus green times 256, plus blue times 65536; for
    // 1, 2, 3 that is 16777216+1+512+196608 = 16974337.
    EXPECT_EQ(GraMakeRGBColor(Value::list({1, 2, 3})), 16777216 + 1 + 2 * 256 + 3 * 65536);
    // Intensities come back as a list of red, green and blue; index 2 is the blue given to
    // RgbColor.
    EXPECT_EQ(GraGetRGBIntensity(RgbColor(10, 20, 30)).at(2).number(), 30);
    EXPECT_EQ(ColorRgb(GRA_CLR_DARKGRAY), (Rgb{128, 128, 128}));
    // Transparent has no intensities to give, so the answer is nil.
    EXPECT_TRUE(GraGetRGBIntensity(SYSCLR_TRANSPARENT).isNil());
    // A list of two intensities is refused with -1.
    EXPECT_EQ(GraMakeRGBColor(Value::list({1, 2})), -1);
}

// One 20 by 20 static of each type sits in a row on a white area with red foreground and blue
// background. Probes give positions inside a static, with the bottom left at (0,0), and the colour
// expected there.
TEST(Parts, StaticTypesDrawTheirShapes)
{
    auto dlg = MakeDialog({400, 300});
    auto da = dlg->drawingArea();
    da->setColorBG(GRA_CLR_WHITE);
    const PresParams colours = {{XBP_PP_FGCLR, GRA_CLR_RED}, {XBP_PP_BGCLR, GRA_CLR_BLUE}};
    const Rgb red = Shade(GRA_CLR_RED), blue = Shade(GRA_CLR_BLUE), white = Shade(GRA_CLR_WHITE),
              hilite = Shade(SYSCLR_HILITE), shadow = Shade(SYSCLR_SHADOW), dark = Shade(SYSCLR_DARKSHADOW);
    struct Probe {
        int x, y;
        Rgb rgb;
    };
    struct Case {
        int type, options;
        // The thin frame types are one pixel wide, and FRAMETHICK makes them two (column 1 red,
        // column 2 white). The halftone rectangle alternates pixels: (0,0) red, (1,0) white, (1,1)
        // red. The raised and recessed types draw lit and shadow edges on opposite sides. Type
        // numbers 17 and -3 are expected to fill with the background.
        std::vector<Probe> probes;  // static of 20 by 20: (0,0) bottom-left, (19,19) top-right
    } cases[] = {
        {XBPSTATIC_TYPE_FGNDRECT, 0, {{0, 0, red}, {10, 10, red}, {19, 19, red}}},
        {XBPSTATIC_TYPE_BGNDRECT, 0, {{0, 0, blue}, {10, 10, blue}}},
        {XBPSTATIC_TYPE_FGNDFRAME, 0, {{0, 0, red}, {0, 10, red}, {1, 10, white}, {10, 10, white}}},
        {XBPSTATIC_TYPE_FGNDFRAME, XBPSTATIC_FRAMETHICK, {{1, 10, red}, {2, 10, white}}},
        {XBPSTATIC_TYPE_BGNDFRAME, 0, {{19, 10, blue}, {10, 10, white}}},
        {XBPSTATIC_TYPE_HALFTONERECT, 0, {{0, 0, red}, {1, 0, white}, {1, 1, red}}},
        {XBPSTATIC_TYPE_HALFTONEFRAME, 0, {{10, 10, white}}},
        {XBPSTATIC_TYPE_RAISEDBOX, 0, {{0, 19, hilite}, {0, 10, hilite}, {19, 10, shadow}, {10, 0, shadow}, {10, 10, blue}}},
        {XBPSTATIC_TYPE_RECESSEDBOX, 0, {{0, 10, shadow}, {19, 10, hilite}, {10, 10, blue}}},
        {XBPSTATIC_TYPE_RAISEDRECT, XBPSTATIC_FRAMETHICK, {{0, 10, hilite}, {19, 10, dark}, {18, 10, shadow}, {10, 10, white}}},
        {XBPSTATIC_TYPE_RECESSEDRECT, 0, {{0, 10, shadow}, {10, 0, hilite}, {10, 10, white}}},
        {17, 0, {{10, 10, blue}}},
        {-3, 0, {{10, 10, blue}}},
    };
    // Each static is 25 pixels to the right of the last, which leaves 5 empty columns between
    // them. The probe loop reaches a static at i*25 plus its own x.
    int x = 0;
    std::vector<std::shared_ptr<XbpStatic>> made;
    for (const auto& c : cases) {
        made.push_back(MakeStatic(da, c.type, {x, 100}, {20, 20}, colours, c.options));
        x += 25;
    }
    // All statics are made first and painted in one pass; then every probe is read.
    kvtest::PumpNative();
    for (std::size_t i = 0; i < made.size(); ++i)
        for (const auto& p : cases[i].probes) {
            Rgb got = kvtest::Pixel(da, int(i) * 25 + p.x, 100 + p.y);
            EXPECT_EQ(got, p.rgb) << "type " << cases[i].type << " options " << cases[i].options << " at " << p.x
                                  << "," << p.y << " got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
        }
    dlg->destroy();
}

TEST(Parts, TransparentStaticShowsParentAndLowerSiblings)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    da->setColorBG(GRA_CLR_WHITE);
    // The green rectangle is made first, so it is the lower sibling under the left 20 columns of
    // the transparent text static.
    MakeStatic(da, XBPSTATIC_TYPE_FGNDRECT, {0, 0}, {20, 40}, {{XBP_PP_FGCLR, GRA_CLR_GREEN}});
    // An empty caption leaves no text ink in the probed pixels; the transparent background must
    // show what lies beneath.
    auto text = MakeStatic(da, XBPSTATIC_TYPE_TEXT, {0, 0}, {60, 40}, {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}}, 0, "");
    auto opaque = MakeStatic(da, XBPSTATIC_TYPE_TEXT, {100, 0}, {60, 40}, {}, 0, "");
    kvtest::PumpNative();
    EXPECT_EQ(kvtest::Pixel(da, 5, 5), Shade(GRA_CLR_GREEN)) << "lower sibling hidden";
    EXPECT_EQ(kvtest::Pixel(da, 40, 5), Shade(GRA_CLR_WHITE)) << "parent hidden";
    // A text static without presentation parameters paints the system face colour.
    EXPECT_EQ(kvtest::Pixel(da, 120, 5), Shade(SYSCLR_FACE));
    dlg->destroy();
}

TEST(Parts, TextStaticAlignsAndBreaksLines)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    const PresParams pp = {{XBP_PP_FGCLR, GRA_CLR_BLACK}, {XBP_PP_BGCLR, GRA_CLR_WHITE}};
    // WWW is a wide caption; left alignment must leave the right 40 columns of the 100-pixel box
    // without ink.
    auto left = MakeStatic(da, 1, {0, 0}, {100, 60}, pp, XBPSTATIC_TEXT_LEFT, "WWW");
    auto right = MakeStatic(da, 1, {0, 70}, {100, 60}, pp, XBPSTATIC_TEXT_RIGHT | XBPSTATIC_TEXT_VCENTER, "WWW");
    auto lines = std::make_shared<XbpStatic>();
    // Both a bare carriage return and carriage return plus line feed break lines, which gives
    // three lines.
    lines->caption = std::string("one\rtwo\r\nthree");
    lines->autoSize = true;
    // autoSize replaces the 1 by 1 size given to create with one that fits the caption.
    lines->create(da, {}, Point{150, 0}, Size{1, 1}, pp);
    kvtest::PumpNative();
    // Scans the inclusive rectangle x0..x1 by y0..y1 of the part for a black pixel, with rows
    // counted from the bottom.
    auto inked = [](const PartRef& p, int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (kvtest::Pixel(p, x, y) == ColorRgb(GRA_CLR_BLACK)) return true;
        return false;
    };
    // Rows 45 to 59 are the top 15 of the 60-row box, where left-aligned text starts.
    EXPECT_TRUE(inked(left, 0, 20, 45, 59)) << "left text starts top-left";
    EXPECT_FALSE(inked(left, 60, 99, 0, 59));
    // Vertical centring puts the ink around row 30, between rows 20 and 40; right alignment puts
    // it in the last 20 columns.
    EXPECT_TRUE(inked(right, 80, 99, 20, 40)) << "right text, centred vertically";
    EXPECT_FALSE(inked(right, 0, 40, 0, 59));
    Size s = lines->currentSize();
    // Three lines of text need more than 30 rows, yet the widest line, three, is under 60 pixels.
    EXPECT_GT(s.h, 3 * 10) << "three lines";
    EXPECT_LT(s.w, 60);
    dlg->destroy();
}

TEST(Parts, CompoundFontsMapToInstalledFamilies)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    // The family that actually draws each compound name. Leading spaces are tolerated, and a
    // trailing character-set word, with or without parentheses, does not change the family.
    struct Case {
        const char* compound;
        const char* family;
    } cases[] = {
        {"9.Arial Bold", "Liberation Sans"},
        {"  13.Comic Sans MS Bold", "Comic Neue"},
        {"10.Times New Roman", "Liberation Serif"},
        {"11.Courier New", "Liberation Mono"},
        {"10.Terminal", "DejaVu Sans Mono"},
        {"9.Courier New Cyrillic", "Liberation Mono"},
        {"10.Arial Bold (Cyrillic)", "Liberation Sans"},
    };
    for (const auto& c : cases) {
        auto s = MakeStatic(da, 1, {0, 0}, {50, 20}, {{XBP_PP_COMPOUNDNAME, c.compound}});
        EXPECT_EQ(kvtest::DrawnFamily(s), c.family) << c.compound;
        s->destroy();
    }
    // A compound name splits into point size, face, Bold and Italic flags and a trailing
    // character-set word. The character-set word keeps its case and parentheses as given, and made
    // is the name rebuilt from the parts without outer spaces.
    struct Parsed {
        const char* compound;
        int points;
        const char* face;
        bool bold, italic;
        const char* charSet;
        const char* made;  // the name made again from the parts
    } parsedCases[] = {
        {"  13.Comic Sans MS Bold Italic ", 13, "Comic Sans MS", true, true, "", "13.Comic Sans MS Bold Italic"},
        {"10.Arial Bold Cyrillic", 10, "Arial", true, false, "Cyrillic", "10.Arial Bold Cyrillic"},
        {"8.Arial Italic (Cyrillic)", 8, "Arial", false, true, "(Cyrillic)", "8.Arial Italic (Cyrillic)"},
        {"9.Courier New cyrillic", 9, "Courier New", false, false, "cyrillic", "9.Courier New cyrillic"},
        {"Cyrillic", 0, "Cyrillic", false, false, "", "Cyrillic"},
    };
    for (const Parsed& c : parsedCases) {
        auto parsed = ParseCompoundName(c.compound);
        ASSERT_TRUE(parsed) << c.compound;
        EXPECT_EQ(parsed->pointSize, c.points) << c.compound;
        EXPECT_EQ(parsed->face, c.face) << c.compound;
        EXPECT_EQ(parsed->bold, c.bold) << c.compound;
        EXPECT_EQ(parsed->italic, c.italic) << c.compound;
        EXPECT_EQ(parsed->charSet, c.charSet) << c.compound;
        EXPECT_EQ(MakeCompoundName(*parsed), c.made);
    }
    // A point size that is not a number makes the parse fail.
    EXPECT_FALSE(ParseCompoundName("x.Arial"));
    // The Bold flag still reaches the QFont when a character-set word follows it.
    EXPECT_TRUE(QFontFromCompound("10.Arial Bold Cyrillic", QFont()).bold());
    // A family picked in a font dialog is named as the program names its face;
    // the stand-ins of the terminal and symbol faces are families of their own.
    for (const auto& [family, face] : {std::pair{"Liberation Sans", "Arial"}, {"Liberation Serif", "Times New Roman"},
                                       {"liberation mono", "Courier New"}, {"Comic Neue", "Comic Sans MS"},
                                       {"DejaVu Sans Mono", "DejaVu Sans Mono"}, {"DejaVu Sans", "DejaVu Sans"},
                                       {"Noto Sans", "Noto Sans"}})
        EXPECT_EQ(ProgramFace(family), face) << family;
    dlg->destroy();
}

TEST(Parts, MenuItemBlockRunsWhenTheLoopDispatchesTheChoice)
{
    auto dlg = MakeDialog({300, 200}, true);
    auto bar = dlg->menuBar();
    auto file = std::make_shared<XbpMenu>();
    // The tilde marks the mnemonic letter of the title.
    file->title = "~File";
    file->create(bar);
    int ran = 0;
    file->addItem("~Open", Value(Block([&](const Array& args) {
                      // The block receives the chosen item's number as its first argument and
                      // stores it, so ran shows which item ran.
                      ran = args.at(0).toInt();
                      return Value();
                  })));
    // A separator is added with nil caption and action and the separator style.
    file->addItem(Value(), Value(), XbpMenu::StyleSeparator);
    bar->addItem(Value(file));
    // mnemonicText turns the tilde into an ampersand and doubles a literal ampersand so that it is
    // shown as one.
    EXPECT_EQ(XbpMenu::mnemonicText("~Save & Exit"), "&Save && Exit");
    // Posting only queues the choice: the block must not have run before the loop dispatches it.
    PostAppEvent(EVENT_MENUSELECT, 1, {}, file);
    EXPECT_EQ(ran, 0);
    kvtest::DispatchFor(20);
    EXPECT_EQ(ran, 1);
    dlg->destroy();
}

TEST(Parts, DrawingsThroughLockPSSurviveARepaintUntilThePaintCallbackRedraws)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    da->setColorBG(GRA_CLR_WHITE);
    auto target = MakeStatic(da, XBPSTATIC_TYPE_TEXT, {10, 10}, {100, 60}, {{XBP_PP_BGCLR, GRA_CLR_WHITE}});
    kvtest::PumpNative();
    // Drawing through lockPS must be ended with unlockPS; the red box covers columns 0 to 19 and
    // rows 0 to 9.
    auto ps = target->lockPS();
    ASSERT_TRUE(ps);
    GraSetAttrArea(ps, {GRA_CLR_RED});
    GraBox(ps, {0, 0}, {19, 9}, GRA_FILL);
    target->unlockPS();
    // Without a paint callback, the repaint keeps what was drawn through the locked space, and the
    // rest stays the white background.
    target->invalidateRect();
    kvtest::PumpNative();
    EXPECT_EQ(kvtest::Pixel(target, 5, 5), Shade(GRA_CLR_RED));
    EXPECT_EQ(kvtest::Pixel(target, 50, 30), Shade(GRA_CLR_WHITE));
    // A paint callback draws the window anew: the old drawings go.
    int painted = 0;
    // Once a paint callback exists, a repaint clears the part and leaves drawing to the callback,
    // which here draws nothing.
    target->paint = [&](const Value&, const Value&, XbpWindow*) { ++painted; };
    target->invalidateRect();
    kvtest::PumpNative();
    EXPECT_GE(painted, 1);
    EXPECT_EQ(kvtest::Pixel(target, 5, 5), Shade(GRA_CLR_WHITE));
    dlg->destroy();
}

// The focus moving to a window over another and back, as when a page opens
// over the application window and closes, paints none of the parts beneath:
// where they were covered, the window's stored image has them.
TEST(Parts, TheFocusLeavingAWindowAndComingBackPaintsNoneOfItsParts)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    da->setColorBG(GRA_CLR_WHITE);
    auto text = MakeStatic(da, XBPSTATIC_TYPE_TEXT, {10, 10}, {100, 20}, {}, 0, "Beneath");
    int areaPaints = 0, textPaints = 0;
    da->paint = [&](const Value&, const Value&, XbpWindow*) { ++areaPaints; };
    text->paint = [&](const Value&, const Value&, XbpWindow*) { ++textPaints; };
    SetAppFocus(dlg);
    // Waits until the dialog has the focus and both parts have painted at least once; the
    // assertion stops the test if that never happens.
    ASSERT_TRUE(kvtest::RunUntil([&] { return kvtest::HasFocus(dlg) && areaPaints > 0 && textPaints > 0; }));
    kvtest::PumpNative();
    // The counters are reset only after the first paints are done, so they count only paints
    // caused by the focus moving away and back.
    areaPaints = textPaints = 0;

    // The second dialog opens over the first at the same origin and covers part of it while it has
    // the focus.
    auto over = MakeDialog({200, 100});
    SetAppFocus(over);
    ASSERT_TRUE(kvtest::RunUntil([&] { return kvtest::HasFocus(over); }));
    over->destroy();
    SetAppFocus(dlg);
    ASSERT_TRUE(kvtest::RunUntil([&] { return kvtest::HasFocus(dlg); }));
    kvtest::PumpNative();
    EXPECT_EQ(areaPaints, 0);
    EXPECT_EQ(textPaints, 0);
    // A change of the part itself still paints it.
    text->setCaption("Changed");
    EXPECT_TRUE(kvtest::RunUntil([&] { return textPaints > 0; }));
    dlg->destroy();
}

// A window that goes is hidden before its parts: the focus does not move on
// from part to part as each goes (nor does Qt ask the X server for the widget
// under the pointer as each is hidden).
TEST(Parts, AWindowGoingGivesTheFocusToNoneOfItsParts)
{
    auto dlg = MakeDialog({300, 200});
    std::vector<std::shared_ptr<XbpPushButton>> buttons;
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_shared<XbpPushButton>();
        b->caption = "Button";
        b->tabstop = true;
        b->create(dlg->drawingArea(), {}, Point{10, 10 + 30 * i}, Size{100, 24});
        buttons.push_back(b);
    }
    SetAppFocus(buttons[0]);
    ASSERT_TRUE(kvtest::RunUntil([&] { return kvtest::HasFocus(buttons[0]); }));
    // Counts every FocusIn the application sees while the dialog is destroyed; it returns false so
    // that the events go on as usual.
    struct FocusIns : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::FocusIn) ++count;
            return false;
        }
    } focusIns;
    qApp->installEventFilter(&focusIns);
    dlg->destroy();
    qApp->removeEventFilter(&focusIns);
    EXPECT_EQ(focusIns.count, 0);
    // Every button was taken with the dialog and is back in the state of a part never created.
    for (const auto& b : buttons) EXPECT_EQ(b->status(), XBP_STAT_INIT);
}

TEST(Parts, APartMadeForAParentDoesNotKeepTheParentAlive)
{
    auto parent = std::make_shared<XbpStatic>();
    auto child = std::make_shared<XbpStatic>();
    // The child is initialised for the parent but not created.
    child->init(parent);
    parent->cargo = Value(child);  // the parent holds the child, as library parts do
    std::weak_ptr<XbpStatic> weak = parent;
    parent.reset();
    // With the child held in the parent's cargo, the parent can only expire if the child does not
    // keep it alive.
    EXPECT_TRUE(weak.expired());
}

// Qt makes a widget without a parent widget a window of its own: a part made
// on a parent that does not exist must not turn up as a stray window.
TEST(Parts, APartOnAParentThatDoesNotExistIsNotMadeAndMakesNoWindow)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    // A part that was created and then destroyed serves as the gone parent.
    auto gone = MakeStatic(da, XBPSTATIC_TYPE_RAISEDBOX, {0, 0}, {50, 50});
    gone->destroy();
    struct Case {
        const char* what;
        PartRef parent;
        std::function<std::shared_ptr<XbpWindow>()> make;
    } cases[] = {
        {"static on a static never made", std::make_shared<XbpStatic>(), [] { return std::make_shared<XbpStatic>(); }},
        {"static on a destroyed static", gone, [] { return std::make_shared<XbpStatic>(); }},
        {"button on a static never made", std::make_shared<XbpStatic>(),
         [] { return std::make_shared<XbpPushButton>(); }},
        {"edit on a destroyed static", gone, [] { return std::make_shared<XbpMLE>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The top-level widgets before the attempt; after it the list must be the same, so no
        // stray window was made.
        const auto before = QApplication::topLevelWidgets();
        auto part = c.make();
        // create answers nullptr when the parent is not created, and leaves no child under that
        // parent.
        EXPECT_EQ(part->create(c.parent, {}, Point{5, 5}, Size{40, 20}), nullptr);
        kvtest::DispatchFor(5);
        EXPECT_EQ(QApplication::topLevelWidgets(), before);
        EXPECT_EQ(part->status(), XBP_STAT_INIT);
        EXPECT_TRUE(c.parent->childList().empty());
        // Nothing was spoilt: on a parent that exists it is made.
        EXPECT_EQ(part->create(da, {}, Point{5, 5}, Size{40, 20}), part);
        EXPECT_EQ(part->status(), XBP_STAT_CREATE);
        EXPECT_EQ(part->setParent(), da);
        part->destroy();
    }
    dlg->destroy();
}

// Siblings that do not clip each other paint in the reverse of their stacking
// order: toFront shows such a part behind the siblings it overlaps, toBack in
// front. Parts that clip their siblings move as named; a new part shows in
// front of those made before it.
TEST(Parts, SiblingsThatDoNotClipPaintInReverseStackingOrder)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    auto red = MakeStatic(da, XBPSTATIC_TYPE_BGNDRECT, {10, 10}, {40, 40}, {{XBP_PP_BGCLR, GRA_CLR_RED}});
    auto blue = MakeStatic(da, XBPSTATIC_TYPE_BGNDRECT, {10, 10}, {40, 40}, {{XBP_PP_BGCLR, GRA_CLR_BLUE}});
    // Repaints and reads a pixel inside the overlap of the two 40 by 40 rectangles, both placed at
    // (10, 10).
    auto top = [&] {
        kvtest::PumpNative();
        return kvtest::Pixel(da, 30, 30);
    };
    ASSERT_FALSE(blue->clipSiblings);
    EXPECT_EQ(top(), Shade(GRA_CLR_BLUE)) << "the newer part in front";
    struct Step {
        bool clips;
        bool toFront;
        int shown;
    } steps[] = {
        {false, true, GRA_CLR_RED},   // top of the order: paints first, behind
        {false, false, GRA_CLR_BLUE}, // bottom of the order: paints last, in front
        {true, false, GRA_CLR_RED},
        {true, true, GRA_CLR_BLUE},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.clips ? "clipping " : "not clipping ") + (s.toFront ? "toFront" : "toBack"));
        blue->clipSiblings = s.clips;
        // toFront and toBack report success; the colour then shows whether blue painted over red.
        EXPECT_TRUE(s.toFront ? blue->toFront() : blue->toBack());
        EXPECT_EQ(top(), Shade(s.shown));
    }
    dlg->destroy();
}

// configure re-creates a dialog with the drawing area it had: what was set on
// it (a background bitmap, a colour) stays, and parts go on it as before.
TEST(Parts, ConfigureKeepsWhatWasSetOnTheDrawingArea)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    auto sky = std::make_shared<XbpBitmap>();
    sky->create();
    // The bitmap has the drawing area's size, 300 by 200, and is filled cyan through its own
    // presentation space.
    sky->make(300, 200);
    auto ps = std::make_shared<XbpPresSpace>();
    ps->create();
    sky->presSpace(ps);
    GraAreaAttr fill;
    fill.color = GRA_CLR_CYAN;
    GraSetAttrArea(ps, fill);
    GraBox(ps, {0, 0}, {299, 199}, GRA_FILL);
    // Background bitmap and foreground colour are set on the drawing area before configure, which
    // must keep them.
    da->bitmap = Value(sky);
    da->setColorFG(GRA_CLR_RED);
    MakeStatic(da, XBPSTATIC_TYPE_TEXT, {0, 0}, {10, 10});

    dlg->configure();
    EXPECT_EQ(dlg->drawingArea(), da) << "the same drawing area, created again";
    EXPECT_EQ(da->status(), XBP_STAT_CREATE);
    // The static made before configure belonged to the old window and is not in the re-created
    // area's list.
    EXPECT_TRUE(da->childList().empty()) << "its parts went with the old window";
    EXPECT_EQ(da->setColorFG().number(), GRA_CLR_RED);
    auto part = MakeStatic(da, XBPSTATIC_TYPE_TEXT, {0, 0}, {10, 10});
    EXPECT_EQ(part->setParent(), da);
    kvtest::PumpNative();
    // The middle of the area shows cyan, so the bitmap is drawn after configure.
    EXPECT_EQ(kvtest::Pixel(da, 150, 100), Shade(GRA_CLR_CYAN)) << "the bitmap is still drawn";
    dlg->destroy();
    // After destroy the dialog no longer hands out a drawing area.
    EXPECT_EQ(dlg->drawingArea(), nullptr) << "a destroyed dialog keeps none";
}

// A push button is in the system's colours unless it has its own: it takes no
// text colour from what it sits on, while a static there does.
TEST(Parts, PushButtonsTakeNoTextColourFromTheirParent)
{
    auto dlg = MakeDialog({300, 200});
    auto da = dlg->drawingArea();
    // The white foreground set on the area is inherited by a static made there, but not by a push
    // button.
    da->setColorFG(GRA_CLR_WHITE);
    auto button = std::make_shared<XbpPushButton>();
    button->caption = "Standard";
    button->create(da, {}, Point{10, 10}, Size{100, 30});
    // A static made on the button inherits the button's system text colour, not the area's white.
    auto onButton = MakeStatic(button, XBPSTATIC_TYPE_TEXT, {0, 0}, {10, 10});
    auto coloured = std::make_shared<XbpPushButton>();
    // A presentation parameter is the only way the test gives a button its own text colour.
    coloured->create(da, {}, Point{120, 10}, Size{100, 30}, {{XBP_PP_FGCLR, GRA_CLR_YELLOW}});
    EXPECT_EQ(MakeStatic(da, XBPSTATIC_TYPE_TEXT, {0, 50}, {10, 10})->effectiveColorFG(), GRA_CLR_WHITE);
    EXPECT_EQ(button->effectiveColorFG(), SYSCLR_TEXT);
    EXPECT_EQ(onButton->effectiveColorFG(), SYSCLR_TEXT) << "what lies on a button takes the button's";
    EXPECT_EQ(coloured->effectiveColorFG(), GRA_CLR_YELLOW);
    dlg->destroy();
}
