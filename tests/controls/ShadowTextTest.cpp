/*
 * Checks kv::ShadowText, which builds an outer KvStatic holding two child statics: a text copy and
 * a shadow copy of the same caption. Split takes the result apart so each case can check the
 * colour, position, size, caption and options of the outer static and of both children. The cases
 * cover the shadow colour for each text colour, the offset default, empty captions and a
 * foreground colour taken from the parent. A last case reads pixels to see that the text is drawn
 * over its shadow.
 */
#include <gtest/gtest.h>

#include "ControlsTest.h"
#include "controls/KvShadowText.h"

using namespace rt;
using namespace ctltest;
using kv::KvStatic;

namespace {

class ShadowTextTest : public StaticsTest {
protected:
    struct Parts {
        std::shared_ptr<KvStatic> outer, text, shadow;
    };
    // Takes the first child as the text and the second as the shadow. It only fills them when
    // there are exactly two children and leaves them null otherwise, which is why the tests assert
    // both before using them.
    static Parts Split(const std::shared_ptr<KvStatic>& outer)
    {
        Parts p{outer, nullptr, nullptr};
        auto kids = outer->childList();
        if (kids.size() == 2) {
            p.text = std::dynamic_pointer_cast<KvStatic>(kids[0]);
            p.shadow = std::dynamic_pointer_cast<KvStatic>(kids[1]);
        }
        return p;
    }
};

TEST_F(ShadowTextTest, ShadowColourPairsTheTextColour)
{
    auto da = Area();
    // Each case pairs a text colour with the shadow colour expected for it. Palette colours map to
    // a darker entry, and the RGB case expects its own value minus 7.
    struct Case {
        int color, shadow;
    } cases[] = {
        {GRA_CLR_RED, GRA_CLR_DARKRED}, {GRA_CLR_DARKGRAY, GRA_CLR_BLACK}, {GRA_CLR_WHITE, GRA_CLR_BLACK},
        {GRA_CLR_PALEGRAY, GRA_CLR_DARKGRAY}, {SYSCLR_TEXT, -49}, {RgbColor(10, 20, 30), RgbColor(10, 20, 30) - 7},
    };
    for (const auto& c : cases) {
        Parts p = Split(kv::ShadowText(da, Value::list({10, 10}), Value::list({200, 40}), "Label", "12.Arial Bold", {},
                                       c.color));
        ASSERT_TRUE(p.text && p.shadow) << c.color;
        EXPECT_EQ(p.outer->nColorFG, c.color);
        EXPECT_EQ(p.shadow->nColorFG, c.shadow) << c.color;
        EXPECT_EQ(p.outer->baseColorBG(), SYSCLR_TRANSPARENT);
        EXPECT_EQ(p.outer->XbpStatic::setFontCompoundName(), "12.Arial Bold");
        EXPECT_EQ(p.text->caption, "Label");
        EXPECT_EQ(p.shadow->caption, "Label");
        EXPECT_EQ(p.text->baseColorBG(), SYSCLR_TRANSPARENT);
        EXPECT_EQ(p.text->options, XBPSTATIC_TEXT_WORDBREAK);
        EXPECT_EQ(p.text->effectiveColorFG(), c.color) << "the text copy shows the outer static's colour";
        p.outer->destroy();
    }
}

TEST_F(ShadowTextTest, OffsetDefaultsToTwo)
{
    auto da = Area();
    struct Case {
        Value offset;
        // Both no offset and 0 fall back to 2. The shadow moves by +offset in x and -offset in y,
        // so 4 puts it at {4, -4}, while the text stays at {0, 0}.
        Point at;
    } cases[] = {{Value(), {2, -2}}, {0, {2, -2}}, {4, {4, -4}}};
    for (const auto& c : cases) {
        Parts p = Split(kv::ShadowText(da, Value::list({10, 10}), Value::list({120, 30}), "x", {}, c.offset, 3));
        EXPECT_EQ(p.text->currentPos(), (Point{0, 0}));
        EXPECT_EQ(p.shadow->currentPos(), c.at) << c.offset;
        EXPECT_EQ(p.text->currentSize(), (Size{120, 30}));
        EXPECT_EQ(p.shadow->currentSize(), (Size{120, 30}));
        p.outer->destroy();
    }
}

TEST_F(ShadowTextTest, EmptyCaptionGivesThreeEmptyStatics)
{
    auto da = Area();
    // Nil and the empty string behave alike. All three captions are empty, and the text copy gets
    // no word-break option, unlike in the first test.
    for (const Value& none : {Value(), Value("")}) {
        Parts p = Split(kv::ShadowText(da, Value::list({10, 10}), Value::list({120, 30}), none, {}, {}, 3));
        ASSERT_TRUE(p.text && p.shadow);
        EXPECT_EQ(p.outer->caption, "");
        EXPECT_EQ(p.text->caption, "");
        EXPECT_EQ(p.shadow->caption, "");
        EXPECT_EQ(p.text->options, 0);
        p.outer->destroy();
    }
}

TEST_F(ShadowTextTest, ColourComesFromTheParentWhenNotGiven)
{
    auto da = Area();
    da->setColorFG(GRA_CLR_BLUE);
    Parts p = Split(kv::ShadowText(da, Value::list({10, 10}), Value::list({120, 30}), "Blue"));
    EXPECT_EQ(p.outer->nColorFG, GRA_CLR_BLUE);
    EXPECT_EQ(p.text->effectiveColorFG(), GRA_CLR_BLUE);
    EXPECT_EQ(p.shadow->nColorFG, GRA_CLR_DARKBLUE);
}

TEST_F(ShadowTextTest, ParentWithoutColourLeavesTheSettledOne)
{
    auto da = Area();  // no foreground of its own
    Parts p = Split(kv::ShadowText(da, Value::list({10, 10}), Value::list({120, 30}), "Plain"));
    // With no colour from the parent, the shadow still follows the same rule as the RGB case:
    // SYSCLR_TEXT plus 7.
    EXPECT_EQ(p.outer->nColorFG, SYSCLR_TEXT);
    EXPECT_EQ(p.shadow->nColorFG, SYSCLR_TEXT + 7);

    // A KvStatic parent answers itself, which is no colour.
    auto box = rt::New<KvStatic>();
    box->type = XBPSTATIC_TYPE_RAISEDBOX;
    box->create(da, nullptr, Point{10, 100}, Size{200, 60}, {{XBP_PP_FGCLR, GRA_CLR_RED}});
    Parts q = Split(kv::ShadowText(box, Value::list({5, 5}), Value::list({150, 30}), "Boxed"));
    // The red given to the box as a presentation parameter is not taken up.
    EXPECT_EQ(q.outer->nColorFG, SYSCLR_TEXT);
    EXPECT_EQ(q.shadow->nColorFG, SYSCLR_TEXT + 7);
}

TEST_F(ShadowTextTest, ShadowIsDrawnUnderTheText)
{
    auto da = Area({300, 100});
    kv::ShadowText(da, Value::list({10, 10}), Value::list({250, 80}), "II", "48.Arial Bold", 3, GRA_CLR_RED);
    const Rgb red = Shade(GRA_CLR_RED), dark = Shade(GRA_CLR_DARKRED);
    // Scans the row y = 60 from x = 10 to 79, counting only exact matches of each shade. With an
    // offset of 3, the shadow shows only where the text leaves it uncovered, so dark pixels must
    // be fewer than red ones.
    int reds = 0, darks = 0;
    for (int x = 10; x < 80; ++x) {
        Rgb c = At(x, 60);
        reds += c == red;
        darks += c == dark;
    }
    EXPECT_GT(reds, 8);
    EXPECT_GT(darks, 2);
    EXPECT_LT(darks, reds) << "the text covers most of its shadow";
}

}  // namespace
