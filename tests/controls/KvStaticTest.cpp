/*
 * Google Test cases for KvStatic that build statics on an area from the shared statics fixture and
 * then check the settled fields, the child layout and sampled screen pixels. Fields are set before
 * create, mostly through the Make helper. The cases cover how colours are resolved from the
 * static's own setting, presentation parameters and parent, and how the type picks a drawing area.
 * They also cover how captions are rewritten for vertical, centred, angled and shadow text, and
 * how stacking order and lifetime behave. Pixel checks use At, Shot and Shade from the fixture,
 * and here y grows upward, so a smaller y is lower on screen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ControlsTest.h"
#include "controls/KvShadowText.h"
#include "controls/KvStatic.h"

using namespace rt;
using namespace ctltest;
using kv::KvStatic;

namespace {

// Adds one creation helper to the shared statics fixture; the remaining tests make their statics
// either through it or with rt::New followed by create.
class KvStaticTest : public StaticsTest {
protected:
    // Sets type first and then runs the optional set callback, both before create, so create sees
    // type, caption, options and the other fields it branches on; the owner is always passed as
    // nullptr.
    std::shared_ptr<KvStatic> Make(const PartRef& parent, int type, Point pos, Size size, const PresParams& pp = {},
                                   const std::function<void(KvStatic&)>& set = {})
    {
        auto s = rt::New<KvStatic>();
        s->type = type;
        if (set) set(*s);
        s->create(parent, nullptr, pos, size, pp);
        return s;
    }
};

// Each case builds a fresh static, so a preset or parameter from one case cannot leak into the
// next; the area hands down blue and yellow.
TEST_F(KvStaticTest, ColoursSettleOwnSettingThenPresParamThenParentThenDefaults)
{
    auto da = Area();
    da->setColorBG(GRA_CLR_BLUE);
    da->setColorFG(GRA_CLR_YELLOW);
    // presetBG is written into nColorBG before create and stands for the static's own setting, an
    // empty Value meaning none; onDesktop swaps the parent for the application desktop, which
    // hands down no colours.
    struct Case {
        const char* what;
        PresParams pp;
        Value presetBG;
        bool onDesktop;
        Value bg, fg;
    } cases[] = {
        {"first pair of an id wins", {{XBP_PP_BGCLR, 2}, {XBP_PP_BGCLR, 3}}, {}, false, 2, GRA_CLR_YELLOW},
        {"own setting wins", {{XBP_PP_BGCLR, 2}, {XBP_PP_FGCLR, 5}}, 8, false, 8, 5},
        {"the parent's colours", {}, {}, false, GRA_CLR_BLUE, GRA_CLR_YELLOW},
        {"no parent colour", {}, {}, true, SYSCLR_FACE, SYSCLR_TEXT},
    };
    for (const auto& c : cases) {
        auto s = rt::New<KvStatic>();
        s->nColorBG = c.presetBG;
        // In the first case the two background pairs give 2 and 3 and 2 is kept, while the missing
        // foreground pair falls back to the area's yellow; in the second the preset 8 beats the
        // pair's 2 and the pair's 5 sets the foreground.
        s->create(c.onDesktop ? AppDesktop() : da, nullptr, Point{0, 0}, Size{50, 20}, c.pp, false);
        EXPECT_EQ(s->nColorBG, c.bg) << c.what;
        EXPECT_EQ(s->nColorFG, c.fg) << c.what;
        EXPECT_EQ(s->nColorFrame, c.bg) << c.what << ": the frame follows the background";
        s->destroy();
    }
    // A frame colour set before create is kept instead of being copied from the background.
    auto framed = rt::New<KvStatic>();
    framed->nColorFrame = GRA_CLR_RED;
    framed->create(da, nullptr, Point{0, 0}, Size{50, 20});
    EXPECT_EQ(framed->nColorFrame, GRA_CLR_RED);
}

TEST_F(KvStaticTest, ChildOfAStaticItselfGetsTheDefaultColours)
{
    auto da = Area();
    // A box answers colour queries with itself: its children take the defaults.
    auto box = Make(da, XBPSTATIC_TYPE_RAISEDBOX, {10, 10}, {200, 100}, {{XBP_PP_BGCLR, 3}, {XBP_PP_FGCLR, 4}});
    // The box's colours 3 and 4 do not reach a child placed on the box itself, only one placed on
    // its drawing area below.
    auto child = Make(box, XBPSTATIC_TYPE_TEXT, {5, 5}, {50, 20});
    EXPECT_EQ(child->nColorBG, SYSCLR_FACE);
    EXPECT_EQ(child->nColorFG, SYSCLR_TEXT);
    // Its drawing area carries the colours.
    auto inner = Make(box->drawingArea, XBPSTATIC_TYPE_TEXT, {5, 5}, {50, 20});
    EXPECT_EQ(inner->nColorBG, 3);
    EXPECT_EQ(inner->nColorFG, 4);
    // A text static is its own drawing area: colour queries reach the runtime's answers.
    auto text = Make(da, XBPSTATIC_TYPE_TEXT, {10, 150}, {200, 40}, {{XBP_PP_FGCLR, 9}});
    auto onText = Make(text->drawingArea, XBPSTATIC_TYPE_TEXT, {0, 0}, {50, 20});
    EXPECT_EQ(text->drawingArea, text);
    EXPECT_EQ(onText->nColorFG, 9);
    // The text static has no background of its own and, as other tests here show, text statics end
    // transparent by default, which is what its child picks up.
    EXPECT_EQ(onText->nColorBG, SYSCLR_TRANSPARENT);
}

// Nil and zero leave both the settled field and the base object's colour untouched, and every
// setter call answers the static, so calls can be chained.
TEST_F(KvStaticTest, SetColourIgnoresZeroAndNilAndAnswersTheStatic)
{
    auto da = Area();
    auto s = Make(da, XBPSTATIC_TYPE_RAISEDBOX, {10, 10}, {100, 60}, {{XBP_PP_BGCLR, 6}});
    for (const Value& none : {Value(), Value(0)}) {
        Value r = s->setColorBG(none);
        EXPECT_EQ(r.as<KvStatic>(), s);
        EXPECT_EQ(s->nColorBG, 6);
        EXPECT_EQ(s->baseColorBG(), 6);
    }
    EXPECT_EQ(s->setColorBG(3).as<KvStatic>(), s);
    EXPECT_EQ(s->nColorBG, 3);
    EXPECT_EQ(s->baseColorBG(), 3);
    // Queried with no argument, the drawing area reports the colour just set on the static, so a
    // change on the static is passed down to it.
    EXPECT_EQ(s->drawingArea->setColorBG(), 3);
    EXPECT_EQ(s->setColorFG(5).as<KvStatic>(), s);
    EXPECT_EQ(s->nColorFG, 5);
    EXPECT_EQ(s->drawingArea->setColorFG(), 5);
    // The point 50, 40 lies inside the box at 10, 10 sized 100 by 60 and clear of its 2-pixel
    // border, so the sample sees the drawing area.
    EXPECT_EQ(At(50, 40), Shade(3)) << "the drawing area shows the new colour";
    // Called on the static with no argument, setColorFG answers an object rather than the number
    // the drawing area gives back.
    EXPECT_TRUE(s->setColorFG().isObject());
}

TEST_F(KvStaticTest, SetColourTakesEveryEmptyValueForNoColour)
{
    auto da = Area();
    auto s = Make(da, XBPSTATIC_TYPE_RAISEDBOX, {10, 10}, {100, 60}, {{XBP_PP_BGCLR, 6}, {XBP_PP_FGCLR, 2}});
    // False, an empty string, a string of blanks only and an empty list are each treated as no
    // colour by both setters; each value is streamed into the failure messages to tell the cases
    // apart.
    for (const Value& none : {Value(false), Value(""), Value("   "), Value::list({})}) {
        EXPECT_EQ(s->setColorBG(none).as<KvStatic>(), s) << none;
        EXPECT_EQ(s->setColorFG(none).as<KvStatic>(), s) << none;
        EXPECT_EQ(s->nColorBG, 6) << none;
        EXPECT_EQ(s->nColorFG, 2) << none;
        EXPECT_EQ(s->baseColorBG(), 6) << none;
        EXPECT_EQ(s->drawingArea->setColorFG(), 2) << none;
    }
    EXPECT_EQ(At(50, 40), Shade(6)) << "the drawing area keeps its colour";
}

TEST_F(KvStaticTest, DrawingAreaHasItsParentBeforeCreate)
{
    auto s = rt::New<KvStatic>();
    // The drawing area exists as soon as the static is made, already parented to it but still in
    // the init state, so code may reach it before create.
    ASSERT_TRUE(s->drawingArea);
    EXPECT_EQ(s->drawingArea->setParent(), s);
    EXPECT_EQ(s->drawingArea->status(), XBP_STAT_INIT);
    // Only a weak pointer remains, so reset must end the static's life unless the drawing area
    // holds it strongly.
    std::weak_ptr<KvStatic> gone = s;
    s.reset();
    EXPECT_TRUE(gone.expired()) << "the drawing area does not keep its static alive";
}

TEST_F(KvStaticTest, ThickOnlyWhenOptionsAreExactlyTwo)
{
    auto da = Area();
    // A raised box of 100 by 50 puts its drawing area 2 pixels in on each side: 100 - 4 = 96 and
    // 50 - 4 = 46, at 2, 2. Only the thick-frame value moves it to 2, 3 and trims one more pixel
    // from each dimension, giving 95 by 45. The values 3 and 18 both have the 2 bit set yet get
    // the plain inset, so the rule is equality, not a bit test.
    struct Case {
        int options;
        Point pos;
        Size size;
    } cases[] = {
        {0, {2, 2}, {96, 46}},
        {XBPSTATIC_FRAMETHICK, {2, 3}, {95, 45}},
        {3, {2, 2}, {96, 46}},
        {18, {2, 2}, {96, 46}},
    };
    for (const auto& c : cases) {
        auto s = Make(da, XBPSTATIC_TYPE_RAISEDBOX, {0, 0}, {100, 50}, {},
                      [&](KvStatic& k) { k.options = c.options; });
        EXPECT_EQ(s->nBorderWidth, 2) << "boxes take a border of at least 2";
        EXPECT_EQ(s->drawingArea->currentPos(), c.pos) << "options " << c.options;
        EXPECT_EQ(s->drawingArea->currentSize(), c.size) << "options " << c.options;
        // Each box is destroyed before the next is made, so the cases do not pile up on the same
        // area.
        s->destroy();
    }
}

TEST_F(KvStaticTest, VerticalCaptionIsOneCharacterPerLineAndConfigureConvertsItAgain)
{
    auto da = Area();
    auto s = Make(da, XBPSTATIC_TYPE_TEXT, {10, 10}, {0, 0}, {}, [](KvStatic& k) {
        k.vertical = true;
        k.caption = "TOP";
        k.autoSize = true;
        k.options = 21;
    });
    // Each character goes on its own line, joined by carriage returns, and the same text is
    // written to the base class's caption as well.
    EXPECT_EQ(s->caption, "T\rO\rP");
    EXPECT_EQ(s->XbpStatic::caption, "T\rO\rP");
    const Size stacked = s->currentSize();
    // With autoSize the static fits the stacked text, so three one-letter lines must be well over
    // twice as tall as they are wide.
    EXPECT_GT(stacked.h, 2 * stacked.w) << "three lines, one letter wide";

    auto two = Make(da, XBPSTATIC_TYPE_TEXT, {100, 10}, {40, 60}, {}, [](KvStatic& k) {
        k.vertical = true;
        k.caption = "TO";
    });
    EXPECT_EQ(two->caption, "T\rO");
    // configure converts the already converted caption again: T, the carriage return and O each
    // become a line, so the single separator turns into three. The static stays created at its
    // position.
    two->configure();
    EXPECT_EQ(two->caption, "T\r\r\rO");
    EXPECT_EQ(two->status(), XBP_STAT_CREATE);
    EXPECT_EQ(two->currentPos(), (Point{100, 10}));

    auto letters = Make(da, XBPSTATIC_TYPE_TEXT, {150, 10}, {40, 60}, {}, [](KvStatic& k) {
        k.vertical = true;
        k.caption = "\xC3\xA4\xE4" "a\xE6\xBC\xA2";  // a stray byte among letters
    });
    EXPECT_EQ(letters->caption, "\xC3\xA4\r\xE4\ra\r\xE6\xBC\xA2") << "one character a line, a stray byte one of them";

    auto icon = Make(da, XBPSTATIC_TYPE_ICON, {200, 10}, {32, 32}, {}, [](KvStatic& k) {
        k.vertical = true;
        k.caption = 10000;
    });
    EXPECT_EQ(icon->caption, 10000) << "a resource id is no text";
}

TEST_F(KvStaticTest, TypeDecidesTheBranchAndTheDrawingArea)
{
    auto da = Area({500, 300});
    // From this declaration on, the local enum Area hides the fixture's Area, which is why the
    // area is fetched on the line before.
    enum Area { Self, Inset, Zero, Uncreated };
    // baseType is the type expected after create; the shadow text type ends as 19 and the raised
    // frame as 18.
    struct Case {
        int type;
        Area area;
        int baseType;  // the static's type after create
    } cases[] = {
        {XBPSTATIC_TYPE_TEXT, Self, 1},
        {KVSTATIC_SHADOWTEXT, Self, 19},
        {XBPSTATIC_TYPE_GROUPBOX, Inset, 2},
        {XBPSTATIC_TYPE_FGNDRECT, Inset, 6},
        {XBPSTATIC_TYPE_BGNDFRAME, Inset, 9},
        {XBPSTATIC_TYPE_RECESSEDRECT, Inset, 15},
        {0, Inset, 0},
        {-2, Inset, -2},
        {16, Zero, 16},
        {17, Zero, 17},
        {20, Zero, 20},
        {XBPSTATIC_TYPE_ICON, Uncreated, 3},
        {XBPSTATIC_TYPE_SYSICON, Uncreated, 4},
        {XBPSTATIC_TYPE_BITMAP, Uncreated, 5},
        {KVSTATIC_RAISEDFRAME, Inset, 18},
    };
    for (const auto& c : cases) {
        auto s = Make(da, c.type, {10, 10}, {120, 80}, {}, [&](KvStatic& k) {
            // The three picture types get a numeric caption before create, and each of them is
            // expected to leave its drawing area uncreated.
            if (c.type == XBPSTATIC_TYPE_ICON) k.caption = 10000;
            if (c.type == XBPSTATIC_TYPE_SYSICON) k.caption = KV_INFO;
            if (c.type == XBPSTATIC_TYPE_BITMAP) k.caption = 11001;
        });
        EXPECT_EQ(s->type, c.baseType) << "type " << c.type;
        ASSERT_TRUE(s->drawingArea) << "type " << c.type;
        // Self means the static draws on itself; Inset means a separate, created child with a
        // positive width; Zero means a created child of the static at 0, 0 with no size.
        switch (c.area) {
        case Self: EXPECT_EQ(s->drawingArea, s) << "type " << c.type; break;
        case Inset:
            EXPECT_NE(s->drawingArea, s) << "type " << c.type;
            EXPECT_EQ(s->drawingArea->status(), XBP_STAT_CREATE) << "type " << c.type;
            EXPECT_GT(s->drawingArea->currentSize().w, 0) << "type " << c.type;
            break;
        case Zero:
            EXPECT_EQ(s->drawingArea->status(), XBP_STAT_CREATE) << "type " << c.type;
            EXPECT_EQ(s->drawingArea->currentSize(), (Size{0, 0})) << "type " << c.type;
            EXPECT_EQ(s->drawingArea->currentPos(), (Point{0, 0})) << "type " << c.type;
            EXPECT_EQ(s->drawingArea->setParent(), s) << "type " << c.type;
            break;
        case Uncreated: EXPECT_EQ(s->drawingArea->status(), XBP_STAT_INIT) << "type " << c.type; break;
        }
        s->destroy();
    }
}

TEST_F(KvStaticTest, TextTypesSetWordBreakAndDropTheBorder)
{
    auto da = Area();
    auto withText = Make(da, XBPSTATIC_TYPE_TEXT, {0, 0}, {80, 20}, {}, [](KvStatic& k) { k.caption = "Hello"; });
    auto empty = Make(da, XBPSTATIC_TYPE_TEXT, {0, 30}, {80, 20});
    auto shadow = Make(da, KVSTATIC_SHADOWTEXT, {0, 60}, {80, 20}, {}, [](KvStatic& k) { k.caption = "Hi"; });
    // A text static with a caption gets word break as its options, while an empty caption leaves
    // them at 0; the shadow type gets word break too.
    EXPECT_EQ(withText->options, XBPSTATIC_TEXT_WORDBREAK);
    EXPECT_EQ(withText->XbpStatic::caption, "Hello");
    EXPECT_EQ(empty->options, 0);
    EXPECT_EQ(shadow->options, XBPSTATIC_TEXT_WORDBREAK);
    // Every text type, shadow included, ends with no border.
    for (const auto& s : {withText, empty, shadow}) EXPECT_EQ(s->nBorderWidth, 0);
    EXPECT_EQ(shadow->XbpStatic::caption, "") << "the copies show the text";
}

TEST_F(KvStaticTest, CentredFormHoldsItsTextInAnInnerStaticInTheMiddle)
{
    auto da = Area();
    auto s = Make(da, XBPSTATIC_TYPE_TEXT, {10, 10}, {100, 100}, {}, [](KvStatic& k) {
        k.caption = "Mid";
        k.options = 21;
    });
    // With options 21 the outer static gives its caption up and holds a single inner static with
    // it, sized by autoSize and placed at half the leftover space: an inner static 30 wide in the
    // 100-wide box sits at x 35.
    EXPECT_EQ(s->XbpStatic::caption, "");
    ASSERT_EQ(s->childList().size(), 1u);
    auto inner = std::dynamic_pointer_cast<KvStatic>(s->childList()[0]);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->XbpStatic::caption, "Mid");
    EXPECT_TRUE(inner->autoSize);
    const Size is = inner->currentSize();
    EXPECT_GT(is.w, 0);
    EXPECT_LT(is.w, 100);
    EXPECT_EQ(inner->currentPos(), (Point{(100 - is.w) / 2, (100 - is.h) / 2}));
    // The inner static is transparent, so the outer static's background shows around the text.
    EXPECT_EQ(inner->baseColorBG(), SYSCLR_TRANSPARENT);

    // None of these settings leads to an inner static: 20 with autoSize set, 21 with a zero
    // height, and 17 or 19. Each of them keeps the caption on the static itself.
    struct Plain {
        int options;
        bool autoSize;
        Size size;
    } plain[] = {{20, true, {100, 100}}, {21, false, {100, 0}}, {17, false, {100, 100}}, {19, false, {100, 100}}};
    for (const auto& c : plain) {
        auto p = Make(da, XBPSTATIC_TYPE_TEXT, {150, 10}, c.size, {}, [&](KvStatic& k) {
            k.caption = "Mid";
            k.options = c.options;
            k.autoSize = c.autoSize;
        });
        EXPECT_EQ(p->XbpStatic::caption, "Mid") << "options " << c.options;
        EXPECT_TRUE(p->childList().empty()) << "options " << c.options;
        p->destroy();
    }
}

TEST_F(KvStaticTest, CentredTextTooWideForItsBoxBreaksIntoLinesInsideIt)
{
    auto da = Area();
    const char* captions[] = {"A long sentence that needs several lines to fit in this box",
                              "Averyveryverylongwordwithoutanyblanksatall"};
    for (const char* caption : captions) {
        // An opaque red background makes any other colour inside the box count as ink in the scan
        // below.
        auto s = Make(da, XBPSTATIC_TYPE_TEXT, {10, 10}, {100, 100}, {{XBP_PP_BGCLR, GRA_CLR_RED}}, [&](KvStatic& k) {
            k.caption = caption;
            k.options = 21;
            k.transParent = false;
        });
        ASSERT_EQ(s->childList().size(), 1u);
        auto inner = std::dynamic_pointer_cast<KvStatic>(s->childList()[0]);
        ASSERT_TRUE(inner);
        const Point ip = inner->currentPos();
        const Size is = inner->currentSize();
        // The caption's height is taken as the height of one line for the checks that follow.
        const int line = inner->captionSize().h;
        EXPECT_GE(ip.x, 0) << caption;
        EXPECT_LE(ip.x + is.w, 100) << caption;
        // The inner static stays within the box's width and grows in height instead, to at least
        // two lines, while staying centred vertically.
        EXPECT_GE(is.h, 2 * line) << caption << ": broken into lines";
        EXPECT_EQ(ip.y, (100 - is.h) / 2) << caption;
        // The ink spans several lines, in the middle of the box.
        int top = -1, bottom = -1;
        const auto shot = Shot();
        // Rows y 10 to 109 cover the box; since y grows upward, the first row with ink is the
        // lowest and is kept as bottom, while each later row with ink overwrites top.
        for (int y = 10; y < 110; ++y)
            for (int x = 10; x < 110; ++x)
                if (shot.at(x, y) != Shade(GRA_CLR_RED)) {
                    if (bottom < 0) bottom = y;
                    top = y;
                    break;
                }
        EXPECT_GT(top - bottom, line) << caption;
        // The box spans y 10 to 110, so its middle is 60, and the midpoint of the ink must lie
        // within half a line plus 2 pixels of it.
        EXPECT_LE(std::abs((top + bottom) / 2 - 60), line / 2 + 2) << caption;
        s->destroy();
    }
    // A box of a negative width has no room to break the text in: it stays on its line.
    auto narrow = Make(da, XBPSTATIC_TYPE_TEXT, {10, 10}, {-40, 100}, {}, [](KvStatic& k) {
        k.caption = "Some words";
        k.options = 21;
    });
    ASSERT_EQ(narrow->childList().size(), 1u);
    const Size ns = narrow->childList()[0]->currentSize();
    EXPECT_GT(ns.w, 0);
    EXPECT_EQ(ns.h, std::static_pointer_cast<KvStatic>(narrow->childList()[0])->captionSize().h);
}

TEST_F(KvStaticTest, AngledTextCoversItsParentBehindItsSiblingsAndDrawsAtItsPosition)
{
    auto da = Area({700, 400});
    auto sibling = Make(da, XBPSTATIC_TYPE_TEXT, {0, 0}, {20, 20}, {{XBP_PP_BGCLR, GRA_CLR_GREEN}},
                        [](KvStatic& k) { k.transParent = false; });
    auto s = Make(da, XBPSTATIC_TYPE_TEXT, {330, 80}, {0, 0}, {{XBP_PP_FGCLR, GRA_CLR_RED}, {XBP_PP_COMPOUNDNAME, "20.Arial Bold"}},
                  [](KvStatic& k) {
                      k.caption = "IIII";
                      k.angle = 90;
                      k.transParent = false;
                  });
    // An angled static is moved to 0, 0 and resized to cover the whole 700 by 400 parent; the
    // requested position is kept in aPos as the text's origin, and the static draws through its
    // paint callback.
    EXPECT_EQ(s->currentPos(), (Point{0, 0}));
    EXPECT_EQ(s->currentSize(), (Size{700, 400}));
    EXPECT_EQ(s->aPos, (Point{330, 80}));
    EXPECT_EQ(s->baseColorBG(), SYSCLR_TRANSPARENT) << "transparent whatever transParent says";
    EXPECT_TRUE(bool(s->paint));
    // The sibling was created earlier, yet its green still shows at 5, 5, so the cover is placed
    // behind it.
    EXPECT_EQ(At(5, 5), Shade(GRA_CLR_GREEN)) << "the sibling lies above the cover";
    EXPECT_EQ(At(200, 200), Shade(GRA_CLR_WHITE)) << "the parent shows through";

    // Written upwards from {330, 80}: the letters lie left of x 330, above y 80.
    int redAbove = 0, redBelow = 0, redRight = 0;
    // Requiring more than 3 red samples keeps a stray smoothed pixel from passing as text, while
    // any red at all below the origin or to its right fails.
    for (int y = 81; y <= 130; ++y) redAbove += At(322, y) == Shade(GRA_CLR_RED);
    for (int y = 40; y <= 77; y += 2) redBelow += At(322, y) == Shade(GRA_CLR_RED);
    for (int x = 336; x <= 400; x += 4) redRight += At(x, 100) == Shade(GRA_CLR_RED);
    EXPECT_GT(redAbove, 3);
    EXPECT_EQ(redBelow, 0);
    EXPECT_EQ(redRight, 0);
}

TEST_F(KvStaticTest, AngledTextWritesEachLineOfItsCaptionBelowTheOneBefore)
{
    auto da = Area({400, 300});
    // Carriage return, line feed and the pair of them must each give exactly two lines, so the
    // pair adds no empty third line; the -90 case writes downward.
    struct Case {
        double angle;
        const char* caption;
    } cases[] = {{360, "IIII\rIIII"}, {360, "IIII\nIIII"}, {360, "IIII\r\nIIII"}, {-90, "IIII\rIIII"}};
    for (const auto& c : cases) {
        auto s = Make(da, XBPSTATIC_TYPE_TEXT, {150, 150}, {0, 0},
                      {{XBP_PP_FGCLR, GRA_CLR_RED}, {XBP_PP_COMPOUNDNAME, "20.Arial Bold"}}, [&](KvStatic& k) {
                          k.caption = c.caption;
                          k.angle = c.angle;
                      });
        // Red between two distances below the first baseline (negative: above it), seen as the text reads,
        // over the first 60 pixels along it.
        const bool upright = c.angle == 360;
        const auto shot = Shot();
        // Counts red pixels in the band from nearEdge to farEdge below the baseline, over 2 to 60
        // pixels along it; at 360 degrees, a distance a below the baseline is screen y 150 - a.
        auto red = [&](int nearEdge, int farEdge) {
            int n = 0;
            for (int a = nearEdge; a <= farEdge; ++a)
                for (int along = 2; along <= 60; ++along) {
                    // Below a level text is down; below a text written downwards is left.
                    const int x = upright ? 150 + along : 150 - a;
                    const int y = upright ? 150 - a : 150 - along;
                    n += shot.at(x, y) == Shade(GRA_CLR_RED);
                }
            return n;
        };
        // Ink from 3 to 18 pixels above the baseline is the first line, ink from 8 to 28 below it
        // is the second, and anything from 48 to 58 below would be a third.
        EXPECT_GT(red(-18, -3), 3) << c.caption << " at " << c.angle << ": the first line";
        EXPECT_GT(red(8, 28), 3) << c.caption << " at " << c.angle << ": the second line below it";
        EXPECT_EQ(red(48, 58), 0) << c.caption << " at " << c.angle << ": no third line";
        s->destroy();
    }
}

TEST_F(KvStaticTest, AngledTextDrawsOnlyAtAFiniteAngle)
{
    auto da = Area({300, 200});
    // 1e300 is huge but finite and must still draw, while both infinities and NaN must draw
    // nothing.
    for (double angle : {1e300, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        auto s = Make(da, XBPSTATIC_TYPE_TEXT, {150, 100}, {0, 0},
                      {{XBP_PP_FGCLR, GRA_CLR_RED}, {XBP_PP_COMPOUNDNAME, "20.Arial Bold"}}, [&](KvStatic& k) {
                          k.caption = "IIII";
                          k.angle = angle;
                      });
        // Whatever the direction, the text lies within 70 pixels of where it starts.
        int red = 0;
        const auto shot = Shot();
        // Samples every second pixel of the 140 by 140 square around the text's start.
        for (int y = 30; y <= 170; y += 2)
            for (int x = 80; x <= 220; x += 2) red += shot.at(x, y) == Shade(GRA_CLR_RED);
        if (std::isfinite(angle)) EXPECT_GT(red, 3) << angle;
        else EXPECT_EQ(red, 0) << angle;
        s->destroy();
    }
}

TEST_F(KvStaticTest, ShadowTypeCopiesTheTextAndShadowsItInThePairedColour)
{
    auto da = Area({300, 200});
    struct Case {
        PresParams pp;
        int offset;
        int shadow;
    } cases[] = {
        {{{XBP_PP_FGCLR, GRA_CLR_RED}}, 3, GRA_CLR_DARKRED},
        {{{XBP_PP_FGCLR, GRA_CLR_DARKGRAY}}, 2, GRA_CLR_BLACK},
        {{{XBP_PP_FGCLR, GRA_CLR_PALEGRAY}}, 2, GRA_CLR_DARKGRAY},
        {{{XBP_PP_FGCLR, GRA_CLR_WHITE}}, 2, GRA_CLR_WHITE + 7},  // ShadowText's white has black
        {{}, 2, SYSCLR_TEXT + 7},  // no foreground: the settled one
    };
    for (const auto& c : cases) {
        auto s = Make(da, KVSTATIC_SHADOWTEXT, {10, 10}, {200, 60}, c.pp, [&](KvStatic& k) {
            k.caption = "Shadow";
            k.offset = c.offset;
            k.transParent = false;
        });
        // The container stays transparent even with transParent false, and it holds two children:
        // the text copy first, at full size, then the shadow copy.
        EXPECT_EQ(s->baseColorBG(), SYSCLR_TRANSPARENT);
        ASSERT_EQ(s->childList().size(), 2u);
        auto text = std::dynamic_pointer_cast<KvStatic>(s->childList()[0]);
        auto shadow = std::dynamic_pointer_cast<KvStatic>(s->childList()[1]);
        EXPECT_EQ(text->currentPos(), (Point{0, 0}));
        EXPECT_EQ(text->currentSize(), (Size{200, 60}));
        // With y growing upward, an offset of 3 puts the shadow at 3, -3: right of the text and
        // below it.
        EXPECT_EQ(shadow->currentPos(), (Point{c.offset, -c.offset}));
        EXPECT_EQ(shadow->nColorFG, c.shadow);
        EXPECT_EQ(shadow->baseColorFG(), c.shadow);
        // The text copy carries the caption and the word-break option, just as a plain text static
        // does.
        EXPECT_EQ(text->caption, "Shadow");
        EXPECT_EQ(text->options, XBPSTATIC_TEXT_WORDBREAK);
        s->destroy();
    }
}

TEST_F(KvStaticTest, ShadowLiesUnderTheTextShiftedRightAndDown)
{
    auto da = Area({300, 200});
    // The static is not kept; the checks read only the screen.
    Make(da, KVSTATIC_SHADOWTEXT, {20, 20}, {200, 120},
         {{XBP_PP_FGCLR, GRA_CLR_BLUE}, {XBP_PP_COMPOUNDNAME, "48.Arial Bold"}}, [](KvStatic& k) {
             k.caption = "I";
             k.offset = 4;
         });
    const Rgb blue = Shade(GRA_CLR_BLUE), shadow = Shade(GRA_CLR_DARKBLUE);
    // The last pixel of the text's own colour and of the shadow's along a
    // line: the shadow ends `offset` pixels further (one less where the
    // glyph's edge is smoothed).
    struct Ends {
        int text = -1, shadow = -1;
    };
    auto scan = [&](const std::function<Point(int)>& at, int n) {
        Ends e;
        for (int i = 0; i < n; ++i) {
            Point p = at(i);
            Rgb c = At(p.x, p.y);
            if (c == blue) e.text = i;
            if (c == shadow) e.shadow = i;
        }
        return e;
    };
    // The static starts at y 20 and is 120 high, so its top is at 140, and 30 below that, y 110,
    // crosses the stem of the 48-point I.
    const int row = 20 + 120 - 30;  // through the letter's stem
    int x = 20;
    while (x < 120 && At(x, row) != blue) ++x;
    ASSERT_LT(x, 120) << "no text found";
    Ends across = scan([&](int i) { return Point{x + i, row}; }, 30);
    ASSERT_GE(across.shadow, 0) << "no shadow right of the text";
    EXPECT_GE(across.shadow - across.text, 3);
    EXPECT_LE(across.shadow - across.text, 4);

    // The shadow's stem spans x + 4 to x + across.text + 4, so x + across.text - 1 lies inside
    // both stems only when across.text is at least 5, which the next assertion demands.
    const int col = x + across.text - 1;  // a column the shadow's stem shares
    ASSERT_GE(across.text, 5);
    // As i rises, y falls, so the scan runs 90 rows downward from the stem line.
    Ends down = scan([&](int i) { return Point{col, row - i}; }, 90);
    ASSERT_GE(down.shadow, 0) << "no shadow below the text";
    EXPECT_GE(down.shadow - down.text, 3);
    EXPECT_LE(down.shadow - down.text, 4);
}

// The library swaps toFront and toBack for a static that does not clip its
// siblings, and the runtime paints such siblings in the reverse of their
// stacking order: together the static comes forward when asked to, whether
// it clips or not, and the helpers do the same for a runtime part.
TEST_F(KvStaticTest, ToFrontBringsTheStaticForwardWhetherItClipsOrNot)
{
    auto da = Area();
    auto red = Make(da, XBPSTATIC_TYPE_TEXT, {10, 10}, {40, 40}, {{XBP_PP_BGCLR, GRA_CLR_RED}},
                    [](KvStatic& k) { k.transParent = false; });
    auto blue = Make(da, XBPSTATIC_TYPE_TEXT, {10, 10}, {40, 40}, {{XBP_PP_BGCLR, GRA_CLR_BLUE}},
                     [](KvStatic& k) { k.transParent = false; });
    const Rgb r = Shade(GRA_CLR_RED), b = Shade(GRA_CLR_BLUE);
    EXPECT_EQ(At(30, 30), b) << "the later one lies above";
    // Both clip settings start from the same order, with blue on top.
    for (const bool clips : {false, true}) {
        SCOPED_TRACE(clips ? "clipping" : "not clipping");
        blue->clipSiblings = clips;
        EXPECT_TRUE(blue->toBack());
        EXPECT_EQ(At(30, 30), r);
        EXPECT_TRUE(blue->toFront());
        EXPECT_EQ(At(30, 30), b);
        // On a static that does not clip, the helper's swap and the static's meet: the base's own move.
        kv::KvToBack(blue);
        EXPECT_EQ(At(30, 30), clips ? r : b);
        kv::KvToFront(blue);
        EXPECT_EQ(At(30, 30), clips ? b : r);
        // Puts blue back on top so the next pass starts from the same order.
        blue->toFront();
    }
    // The base's own move, past the swap: to the bottom of the order, in front.
    blue->clipSiblings = false;
    blue->toBack();
    EXPECT_TRUE(blue->baseToBack());
    EXPECT_EQ(At(30, 30), b);

    // A runtime part that does not clip: its own toFront sends it behind, the helper brings it forward.
    auto plain = std::make_shared<XbpStatic>();
    plain->create(da, nullptr, Point{10, 10}, Size{40, 40}, {{XBP_PP_BGCLR, GRA_CLR_GREEN}});
    EXPECT_EQ(At(30, 30), Shade(GRA_CLR_GREEN));
    // Its own toFront sends it behind, so blue shows, while the helpers move it the way they are
    // asked.
    plain->toFront();
    EXPECT_EQ(At(30, 30), b);
    kv::KvToFront(plain);
    EXPECT_EQ(At(30, 30), Shade(GRA_CLR_GREEN));
    kv::KvToBack(plain);
    EXPECT_EQ(At(30, 30), b);
}

TEST_F(KvStaticTest, PictureAndTextTypesEndTransparentUnlessAskedNot)
{
    auto da = Area();
    struct Case {
        int type;
        bool transParent;
        Value background;  // what the static itself ends with
    } cases[] = {
        {XBPSTATIC_TYPE_TEXT, true, SYSCLR_TRANSPARENT},     {XBPSTATIC_TYPE_TEXT, false, GRA_CLR_RED},
        {XBPSTATIC_TYPE_GROUPBOX, true, SYSCLR_TRANSPARENT}, {XBPSTATIC_TYPE_GROUPBOX, false, SYSCLR_FACE},
        {XBPSTATIC_TYPE_BITMAP, true, SYSCLR_TRANSPARENT},   {0, true, SYSCLR_TRANSPARENT},
        {XBPSTATIC_TYPE_FGNDRECT, true, GRA_CLR_RED},        {XBPSTATIC_TYPE_RAISEDBOX, true, GRA_CLR_RED},
        {KVSTATIC_RAISEDFRAME, true, GRA_CLR_RED},           {17, true, GRA_CLR_RED},
    };
    // Text, group box, bitmap and type 0 end transparent when transParent is set. Text asked not
    // to be transparent keeps the red parameter, while a group box ends with SYSCLR_FACE. The
    // filled rectangle, the raised box, the raised frame and type 17 keep red either way.
    for (const auto& c : cases) {
        auto s = Make(da, c.type, {10, 10}, {80, 60}, {{XBP_PP_BGCLR, GRA_CLR_RED}},
                      [&](KvStatic& k) { k.transParent = c.transParent; });
        EXPECT_EQ(s->baseColorBG(), c.background) << "type " << c.type;
        // Text and picture statics cover all of themselves: the parent shows through or not.
        if (c.type == XBPSTATIC_TYPE_TEXT || c.type == XBPSTATIC_TYPE_BITMAP) {
            EXPECT_EQ(At(50, 40) == Shade(GRA_CLR_WHITE), c.background == SYSCLR_TRANSPARENT) << "type " << c.type;
        }
        s->destroy();
    }
}

TEST_F(KvStaticTest, ConfigureRecreatesWithTheSettledColours)
{
    auto da = Area();
    da->setColorFG(GRA_CLR_GREEN);
    auto s = Make(da, XBPSTATIC_TYPE_RECESSEDBOX, {10, 10}, {120, 80}, {{XBP_PP_BGCLR, GRA_CLR_YELLOW}});
    auto firstArea = s->drawingArea;
    // configure is given new parameters, yet the colours settled at create are kept: yellow from
    // the first parameters and green from the parent. The static moves and reuses its drawing
    // area, recreated with the 2-pixel inset, so 100 - 4 by 60 - 4 gives 96 by 56.
    s->configure(da, nullptr, Point{20, 20}, Size{100, 60}, {{XBP_PP_BGCLR, GRA_CLR_RED}});
    EXPECT_EQ(s->nColorBG, GRA_CLR_YELLOW);
    EXPECT_EQ(s->nColorFG, GRA_CLR_GREEN);
    EXPECT_EQ(s->currentPos(), (Point{20, 20}));
    EXPECT_EQ(s->drawingArea, firstArea);
    EXPECT_EQ(s->drawingArea->status(), XBP_STAT_CREATE);
    EXPECT_EQ(s->drawingArea->currentSize(), (Size{96, 56}));
    // The point 60, 50 lies inside the moved drawing area and shows the kept yellow.
    EXPECT_EQ(At(60, 50), Shade(GRA_CLR_YELLOW));

    auto group = Make(da, XBPSTATIC_TYPE_GROUPBOX, {150, 10}, {200, 100}, {}, [](KvStatic& k) { k.caption = "Title"; });
    EXPECT_EQ(group->XbpStatic::caption, "Title");
    group->configure();
    EXPECT_EQ(group->XbpStatic::caption, "") << "the title is gone after configure";
}

}  // namespace

namespace {

TEST_F(KvStaticTest, StaticsAreFreedWithTheirWindow)
{
    // Only weak pointers are kept, so once the block ends nothing in the test holds the statics.
    std::vector<std::weak_ptr<KvStatic>> made;
    {
        auto da = Area({400, 300});
        auto keep = [&](int type, const std::function<void(KvStatic&)>& set) {
            made.push_back(Make(da, type, {10, 10}, {120, 80}, {}, set));
        };
        keep(XBPSTATIC_TYPE_TEXT, [](KvStatic& k) { k.caption = "plain"; });
        keep(XBPSTATIC_TYPE_TEXT, [](KvStatic& k) {
            k.caption = "centred";
            k.options = 21;
        });
        keep(XBPSTATIC_TYPE_TEXT, [](KvStatic& k) {
            k.caption = "angled";
            k.angle = 30;
        });
        keep(KVSTATIC_SHADOWTEXT, [](KvStatic& k) { k.caption = "shadow"; });
        // The two boxes and the picture type get bitmap ids, so each is made with its bitmap field
        // set.
        keep(XBPSTATIC_TYPE_RECESSEDBOX, [](KvStatic& k) { k.bitmap = 11001; });
        keep(KVSTATIC_RAISEDFRAME, [](KvStatic& k) { k.bitmap = 11002; });
        keep(XBPSTATIC_TYPE_BITMAP, [](KvStatic& k) { k.bitmap = 11001; });
        // Type 20 with no setter is one of the types whose drawing area is created with zero size.
        keep(20, {});
        kvtest::PumpNative();
        // The window is destroyed and its pointer reset inside the block, before da goes out of
        // scope.
        m_dlg->destroy();
        m_dlg.reset();
    }
    // The expiry checks come only after DispatchFor, so a release that is left for later dispatch
    // is counted as well.
    kvtest::DispatchFor(10);
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_TRUE(made[i].expired()) << "static " << i;
}

}  // namespace
