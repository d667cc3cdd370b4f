// Confirmation boxes: button sets, results, start button, icons, minimum sizes.
#include "KvMsgBoxTestSupport.h"

#include "dialogs/KvMsgBox.h"

using namespace rt;
using boxtest::BoxTest;
using boxtest::BoxView;

class ConfirmBox : public BoxTest {};

TEST_F(ConfirmBox, EachButtonSetShowsItsButtonsAndAnswersWithThem)
{
    using Names = std::vector<std::string>;
    struct Case {
        int set;
        Names captions;
        std::vector<int> results;
        int minWidth;
    } cases[] = {
        {kv::KV_BTN_OK, {"OK"}, {1}, 120},
        {kv::KV_BTN_OKCANCEL, {"OK", "Cancel"}, {1, 2}, 205},
        {kv::KV_BTN_ABORTRETRYIGNORE, {"Abort", "Retry", "Ignore"}, {3, 4, 5}, 290},
        {kv::KV_BTN_YESNOCANCEL, {"Yes", "No", "Cancel"}, {6, 7, 2}, 290},
        {kv::KV_BTN_YESNO, {"Yes", "No"}, {6, 7}, 205},
        {kv::KV_BTN_RETRYCANCEL, {"Retry", "Cancel"}, {4, 2}, 205},
        // A number that names no set gets the default one.
        {9, {"OK", "Cancel"}, {1, 2}, 205},
        {-1, {"OK", "Cancel"}, {1, 2}, 205},
    };
    for (const auto& c : cases) {
        // Each button of each set is clicked in a run of its own, so every result is checked.
        for (std::size_t pick = 0; pick < c.captions.size(); ++pick) {
            BoxView seen;
            Size inner;
            std::vector<Point> places;
            Inside(
                [&](const BoxView& v) {
                    seen = v;
                    inner = v.da->currentSize();
                    for (const auto& b : v.buttons) places.push_back(b->currentPos());
                },
                [pick](const BoxView& v) { boxtest::ClickButton(v.buttons.at(pick)); });
            // No parent, a short message and an empty title, with only the button set varied.
            std::optional<int> answer = kv::KvConfirmBox(nullptr, "?", "", c.set);
            ASSERT_TRUE(seen.dlg) << c.set;
            EXPECT_EQ(seen.Captions(), c.captions) << c.set;
            ASSERT_TRUE(answer) << c.set << " " << c.captions[pick];
            EXPECT_EQ(*answer, c.results[pick]) << c.set << " " << c.captions[pick];
            EXPECT_EQ(seen.dlg->currentSize().w, c.minWidth) << "a short message: the set's minimum width";
            // Centred in a row at y 10, 85 apart.
            const int n = int(c.captions.size());
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(places[std::size_t(i)], (Point{(inner.w - (80 + (n - 1) * 85)) / 2 + 85 * i, 10})) << c.set;
            }
            // The dialog seen inside the box's loop reads XBP_STAT_INIT once the box has returned.
            EXPECT_EQ(seen.dlg->status(), XBP_STAT_INIT);
        }
    }
}

TEST_F(ConfirmBox, EscGivesNothingAndEnterTheFocusedButton)
{
    // Esc gives no answer, and the focus goes back to the fixture's main button.
    Inside([](const BoxView&) {}, [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
    EXPECT_FALSE(kv::KvConfirmBox(nullptr, "Esc?"));
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
    // Enter answers with the focused button, here the OK of the default set.
    Inside([](const BoxView&) {}, [](const BoxView& v) { boxtest::Key(v, KEY_ENTER); });
    EXPECT_EQ(kv::KvConfirmBox(nullptr, "Enter?"), std::optional<int>(kv::KV_IDOK));
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

TEST_F(ConfirmBox, StartButtonGetsTheFocus)
{
    // The start argument chooses the focused button: 0 the first, 256 the second, 512 the third; 5
    // still leaves the single OK focused.
    struct Case {
        int set, start;
        const char* focused;
        int result;
    } cases[] = {
        {kv::KV_BTN_OK, 5, "OK", 1},
        {kv::KV_BTN_OKCANCEL, 0, "OK", 1},
        {kv::KV_BTN_OKCANCEL, 1, "Cancel", 2},
        {kv::KV_BTN_YESNO, 256, "No", 7},
        {kv::KV_BTN_ABORTRETRYIGNORE, 0, "Abort", 3},
        {kv::KV_BTN_ABORTRETRYIGNORE, 256, "Retry", 4},
        {kv::KV_BTN_ABORTRETRYIGNORE, 512, "Ignore", 5},
    };
    for (const auto& c : cases) {
        std::string focused;
        Inside([&](const BoxView& v) { focused = v.buttons.at(std::size_t(v.FocusIndex()))->caption.text(); },
               [](const BoxView& v) { boxtest::Key(v, KEY_ENTER); });
        auto answer = kv::KvConfirmBox(nullptr, "Which?", "", c.set, 0, c.start);
        EXPECT_EQ(focused, c.focused) << c.set << "/" << c.start;
        EXPECT_EQ(answer, std::optional<int>(c.result)) << c.set << "/" << c.start;
    }
}

// Without a mouse: Tab goes from the start button to the next, round the
// row, and Enter answers with the one it reached.
TEST_F(ConfirmBox, TabReachesEveryButton)
{
    // Tabs run from the first button along the row and wrap, so three tabs in Abort, Retry, Ignore
    // come back to Abort, which answers 3.
    struct Case {
        int set, tabs;
        int result;
    } cases[] = {
        {kv::KV_BTN_YESNO, 1, 7},
        {kv::KV_BTN_OKCANCEL, 1, 2},
        {kv::KV_BTN_ABORTRETRYIGNORE, 1, 4},
        {kv::KV_BTN_ABORTRETRYIGNORE, 2, 5},
        {kv::KV_BTN_ABORTRETRYIGNORE, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.set) + " after " + std::to_string(c.tabs) + " tabs");
        int moved = 0;
        Inside([&] {
            // The first Tab waits until the box's start button has the focus.
            EXPECT_TRUE(kvtest::RunUntil([] { return kvtest::HasFocus(SetAppFocus()); }));
            for (int i = 0; i < c.tabs; ++i) {
                const PartRef before = SetAppFocus();
                kvtest::SendKey(KEY_TAB);
                // A Tab counts only when the focus leaves the button it was on, so one that did
                // not move the focus shows as a shortfall in moved.
                moved += kvtest::RunUntil([&] { return SetAppFocus() != before; });
            }
            kvtest::SendKey(KEY_ENTER);
        });
        auto answer = kv::KvConfirmBox(nullptr, "Which?", "", c.set);
        EXPECT_EQ(moved, c.tabs) << "the focus stayed";
        EXPECT_EQ(answer, std::optional<int>(c.result));
    }
}

TEST_F(ConfirmBox, StyleChoosesTheIconAndTheMinimumHeight)
{
    // Styles 16, 32, 48 and 64 choose the error, question, warning and info icons, with higher
    // bits added in some cases; 4096 with 32 shows none. Any icon raises the outer minimum height
    // from 100 to 120.
    struct Case {
        int style;
        int icon;  // 0: none
        int minHeight;
    } cases[] = {
        {0, 0, 100},           {16, KV_ERROR, 120},         {32, KV_QUESTION, 120},
        {48, KV_WARNING, 120}, {64, KV_INFO, 120},          {65536 + 32, KV_QUESTION, 120},
        {69632 + 32, KV_QUESTION, 120}, {4096 + 32, 0, 120}, {65536, 0, 100},
    };
    for (const auto& c : cases) {
        int icon = -1;
        Point iconPos;
        Size outer, inner;
        Inside(
            [&](const BoxView& v) {
                icon = v.icon ? v.icon->caption.toInt() : 0;
                iconPos = v.icon ? v.icon->currentPos() : Point{};
                outer = v.dlg->currentSize();
                inner = v.da->currentSize();
            },
            [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
        // A one-line message in an 8-point font keeps the dialog at its minimum height.
        kv::KvConfirmBox(nullptr, "Hm", "", kv::KV_BTN_OK, c.style, 0, "L", "8.Arial");
        EXPECT_EQ(icon, c.icon) << c.style;
        EXPECT_EQ(outer.h, c.minHeight) << c.style << ": a one-line text in 8 points is lower";
        if (c.icon) {
            // The icon is 15 from the left edge, and its y is the inner height less 48.
            EXPECT_EQ(iconPos, (Point{15, inner.h - 48})) << c.style;
        }
    }
}

