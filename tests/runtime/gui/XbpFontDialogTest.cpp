// The font the font dialog hands back.
#include <gtest/gtest.h>

#include <string>

#include "gra/PresSpaceImpl.h"
#include "gui/XbpFontDialog.h"
#include "support/ScriptedAnswers.h"

using namespace rt;

// The font draws with the effects the user ticked, not only reports them.
TEST(XbpFontDialog, TheChosenFontDrawsWithTheTickedEffects)
{
    // Every combination of the two effects, both off included.
    const struct Case {
        bool underScore, strikeOut;
    } cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.underScore ? "underlined" : "plain") + (c.strikeOut ? ", struck out" : ""));
        DialogAnswer answer;
        answer.accepted = true;
        answer.font = "11.Courier New Bold";
        answer.underScore = c.underScore;
        answer.strikeOut = c.strikeOut;
        // Supplies the answer the dialog hands back: accepted, with that font and those effects.
        kvtest::ScriptedDialogs dialogs({answer});
        XbpFontDialog dlg;
        dlg.create();
        FontRef f = dlg.display();
        dlg.destroy();
        ASSERT_TRUE(f);
        // The compound name comes back without the point size.
        EXPECT_EQ(f->compoundName, "Courier New Bold");
        EXPECT_EQ(f->underScore, c.underScore);
        EXPECT_EQ(f->strikeOut, c.strikeOut);
        // The Qt font used for drawing must carry the effects too, not just the fields.
        EXPECT_EQ(QFontOf(*f).underline(), c.underScore);
        EXPECT_EQ(QFontOf(*f).strikeOut(), c.strikeOut);
        EXPECT_TRUE(QFontOf(*f).bold());
    }
}
