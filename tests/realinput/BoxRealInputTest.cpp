// Message boxes and modal dialogs under a window manager.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "dialogs/KvMsgBox.h"
#include "dialogs/KvMsgBoxTestSupport.h"
#include "gui/XbpSLE.h"
#include "support/RealInput.h"

namespace {

using boxtest::BoxView;
using rt::Point;
using rt::Size;
namespace x = kvtest::x;

class BoxRealInput : public boxtest::BoxTest {
protected:
    void SetUp() override
    {
        BoxTest::SetUp();
        m_app->show();
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(m_app)); }));
    }

    // Runs `look` once the box is on the screen, then closes it with Esc.
    void OnScreen(std::function<void(const BoxView&)> look)
    {
        Inside(
            [look](const BoxView& v) {
                ASSERT_TRUE(x::WaitDrawn(v.dlg)) << "the box never showed";
                look(v);
            },
            [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
    }

    // Inside the next box: a click on a part behind it, then `key` for the
    // box's own loop; `active` tells whether the box kept the activation.
    void ClickBehindThenKey(const rt::PartRef& behind, Point at, const char* key, bool& active)
    {
        Inside([behind, at, key, &active] {
            const BoxView v = boxtest::Look();
            ASSERT_TRUE(v.dlg);
            const x::Window box = x::WindowOf(v.dlg);
            ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(box) && x::ActiveWindow() == box; }));
            x::Click(behind, at);
            x::Settle(300);
            active = x::WaitFor([&] { return x::ActiveWindow() == box; });
            const x::LeaveToLoop leave;  // the box's own loop takes the key
            x::Key(key);
        });
    }
};

// What the screen shows: every line of the message, above the buttons and inside the box.
TEST_F(BoxRealInput, TextNeverRunsUnderTheButtons)
{
    for (const char* title : {"", "Note"})
        for (int lines = 1; lines <= 8; ++lines) {
            SCOPED_TRACE(std::string(title) + " " + std::to_string(lines) + " lines");
            boxtest::RedText text;
            int buttonTop = 0, height = 0;
            OnScreen([&](const BoxView& v) {
                const x::Shot shot = x::Grab(v.da);
                text = boxtest::FindRedText(shot.rect.w, shot.rect.h, v.buttons,
                                            [&](int px, int py) { return shot.at(px, py); });
                buttonTop = v.buttons[0]->currentPos().y + v.buttons[0]->currentSize().h;
                height = shot.rect.h;
            });
            kv::KvMsgBox(boxtest::Lines(lines), title, "L", "", GRA_CLR_RED, GRA_CLR_WHITE);
            EXPECT_EQ(text.lines, lines);
            EXPECT_GE(text.lowest, buttonTop) << "text under the buttons";
            EXPECT_LT(text.highest, height) << "text outside the box";
        }
}

// A box is a dialog window of the application window; minimising it (the
// window manager offers that for every dialog) neither hides the box nor the
// application it blocks.
TEST_F(BoxRealInput, BoxStaysWithItsOwnerAndCannotBeMinimised)
{
    for (const char* title : {"", "Note"}) {
        SCOPED_TRACE(*title ? "titled" : "untitled");
        bool seen = false;
        OnScreen([&](const BoxView& v) {
            seen = true;
            const x::Window box = x::WindowOf(v.dlg), app = x::WindowOf(m_app);
            EXPECT_EQ(x::TransientFor(box), app);
            EXPECT_TRUE(x::Has(x::WindowTypes(box), "_NET_WM_WINDOW_TYPE_DIALOG"));
            const auto actions = x::AllowedActions(box);
            EXPECT_FALSE(x::Has(actions, "_NET_WM_ACTION_MAXIMIZE_HORZ") || x::Has(actions, "_NET_WM_ACTION_MAXIMIZE_VERT"));
            x::RequestIconify(box);
            x::Settle(300);
            EXPECT_TRUE(x::WaitFor([&] { return x::Viewable(box) && x::Viewable(app); }))
                << "box shown " << x::Viewable(box) << ", application shown " << x::Viewable(app);
        });
        kv::KvMsgBox("Two\rlines", title);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(m_app)); })) << "the application stays hidden";
    }
}

// Without a title bar the window manager draws no frame: the box draws its own.
TEST_F(BoxRealInput, UntitledBoxDrawsItsFrame)
{
    const rt::Rgb white{255, 255, 255}, darkShadow = rt::ColorRgb(SYSCLR_DARKSHADOW);
    OnScreen([&](const BoxView& v) {
        const int frame = 3;  // border 9 is a fixed dialog border
        const x::Shot s = x::Grab(v.da, frame);
        const int w = s.rect.w, h = s.rect.h;
        for (int i = 2; i < w - 2; i += 7) {
            EXPECT_EQ(s.at(i, 0), darkShadow) << "bottom edge at " << i;
            EXPECT_EQ(s.at(i, h - 2), white) << "top edge at " << i;
        }
        for (int j = 2; j < h - 2; j += 7) {
            EXPECT_EQ(s.at(w - 1, j), darkShadow) << "right edge at " << j;
            EXPECT_EQ(s.at(1, j), white) << "left edge at " << j;
        }
    });
    kv::KvMsgBox("No title");
}

// A titled box offers nothing that a window manager's buttons could do, so it
// draws its own title bar: no buttons, and the whole title where a narrow box
// under the manager's frame showed "DA...D".
TEST_F(BoxRealInput, TitledBoxShowsItsWholeTitleAndNoButtons)
{
    bool managerFrame = true;
    int textLeft = -1, textRight = -1;
    OnScreen([&](const BoxView& v) {
        const x::Window w = x::WindowOf(v.dlg);
        managerFrame = x::FrameExtents(w).top > 0;
        const rt::Margins own = v.dlg->ownFrame();
        const x::Rect c = x::Geometry(w);
        const x::Shot bar = x::Grab(x::Rect{c.x + own.left, c.y + own.left, c.w - own.left - own.right,
                                            rt::XbpDialog::kOwnTitleHeight});
        const rt::Rgb fill = bar.at(1, 1);
        for (int px = 0; px < bar.rect.w; ++px)
            for (int y = 0; y < bar.rect.h; ++y)
                if (bar.at(px, y) != fill) {
                    if (textLeft < 0) textLeft = px;
                    textRight = px;
                }
    });
    kv::KvMsgBox("12/25/2026", "DATE SELECTED");
    EXPECT_FALSE(managerFrame) << "the window manager frames the box and adds its buttons";
    // "DATE SELECTED" in the bold title font is about 100 pixels wide.
    EXPECT_GE(textRight - textLeft, 85) << "the title is cut";
}

// A click on the application window behind a box makes the window manager
// activate that window; the box takes the activation back and gets the keys.
TEST_F(BoxRealInput, ClickBehindTheBoxLeavesItTheKeys)
{
    struct Case {
        const char* key;
        std::optional<int> answer;
    } cases[] = {{"Escape", std::nullopt}, {"Return", kv::KV_IDNO}};
    const x::Window app = x::WindowOf(m_app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        bool active = false;
        ClickBehindThenKey(m_mainButton, {40, 12}, c.key, active);
        const x::LoopWatchdog watchdog;
        const std::optional<int> answer = kv::KvConfirmBox(nullptr, "Behind?", "Note", kv::KV_BTN_YESNO, 0, 256);
        EXPECT_TRUE(active) << "the application window kept the activation";
        EXPECT_FALSE(watchdog.fired()) << "the key did not reach the box";
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(m_mainClicks, 0);
        EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == app; }));
    }
}

// A click on a field behind a box gives it the focus for no moment: its
// focus callbacks never run (a date field would open its picker over the box),
// and the box keeps the activation and the keys.
TEST_F(BoxRealInput, ClickBehindTheBoxGivesNoPartTheFocus)
{
    auto field = std::make_shared<rt::XbpSLE>();
    field->tabstop = true;
    int gained = 0, lost = 0;
    field->setInputFocus = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) { ++gained; };
    field->killInputFocus = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) { ++lost; };
    field->create(m_app->drawingArea(), {}, Point{200, 300}, Size{120, 22});
    x::Settle(100);
    bool active = false;
    ClickBehindThenKey(field, {30, 10}, "Escape", active);
    const x::LoopWatchdog watchdog;
    kv::KvMsgBox("Modal");
    EXPECT_FALSE(watchdog.fired()) << "Esc did not reach the box";
    EXPECT_TRUE(active) << "the box lost the activation";
    EXPECT_EQ(gained, 0) << "the field behind the box got the focus";
    EXPECT_EQ(lost, 0);
    x::Settle(200);
    EXPECT_EQ(rt::SetAppFocus(), rt::PartRef(m_mainButton)) << "the focus went back where it was";
    EXPECT_EQ(gained, 0);
    field->destroy();
}

// A click on the box's text, its icon or its background leaves the focus on
// the start button: Enter answers it.
TEST_F(BoxRealInput, AClickOnTheTextIconOrBackgroundLeavesEnterToTheStartButton)
{
    struct Case {
        const char* where;
        std::function<std::pair<rt::PartRef, Point>(const BoxView&)> at;
    } cases[] = {
        {"the text", [](const BoxView& v) { return std::pair{rt::PartRef(v.text), Point{4, 4}}; }},
        {"the icon", [](const BoxView& v) { return std::pair{rt::PartRef(v.icon), Point{8, 8}}; }},
        {"the background", [](const BoxView& v) { return std::pair{v.da, Point{v.da->currentSize().w - 6, 50}}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        rt::PartRef focusAfterClick;
        Inside([&] {
            const BoxView v = boxtest::Look();
            ASSERT_TRUE(v.dlg && v.text && v.icon);
            const x::Window box = x::WindowOf(v.dlg);
            ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(box) && x::ActiveWindow() == box; }));
            const auto [part, at] = c.at(v);
            x::Click(part, at);  // delivered when it returns, with the focus changes it made
            focusAfterClick = rt::SetAppFocus();
            const x::LeaveToLoop leave;  // the box's own loop takes the key
            x::Key("Return");
        });
        const x::LoopWatchdog watchdog;
        const std::optional<int> answer =
            kv::KvConfirmBox(nullptr, "Click on me, then Enter", "", kv::KV_BTN_YESNO, 32, 256);
        EXPECT_FALSE(watchdog.fired()) << "Enter did not reach the start button";
        EXPECT_EQ(answer, kv::KV_IDNO) << "the start button (No) answers Enter";
        EXPECT_NE(dynamic_cast<kv::KvPushButton*>(focusAfterClick.get()), nullptr) << "the click took the focus";
    }
}

// The button that has the focus shows it: a dotted frame inside its edge, and none on the others.
TEST_F(BoxRealInput, FocusedButtonShowsAFocusMark)
{
    auto dots = [](const x::Shot& s, int y) {
        int dark = 0;
        for (int i = 8; i < s.rect.w - 8; ++i) {
            const rt::Rgb c = s.at(i, y);
            dark += c.r + c.g + c.b < 200;
        }
        return dark;
    };
    int focusedDots = -1, otherDots = -1, width = 0;
    Inside([&] {
        const BoxView v = boxtest::Look();
        ASSERT_EQ(v.buttons.size(), 2u);
        ASSERT_EQ(v.FocusIndex(), 0);
        const int top = v.buttons[0]->currentSize().h - 5;  // the mark's top edge, 4 pixels inside
        width = v.buttons[0]->currentSize().w;
        // The mark shows once the box is the active window and the button has the focus.
        x::WaitFor([&] {
            const x::Shot shown = x::Grab(v.buttons[0]);
            return shown.pixels == kvtest::Grab(v.buttons[0]).pixels && dots(shown, top) > 0;
        });
        ASSERT_TRUE(x::WaitDrawn(v.buttons[1])) << "the other button never showed";
        focusedDots = dots(x::Grab(v.buttons[0]), top);
        otherDots = dots(x::Grab(v.buttons[1]), top);
        const x::LeaveToLoop leave;
        x::Key("Escape");
    });
    const x::LoopWatchdog watchdog;
    kv::KvConfirmBox(nullptr, "Marked?", "", kv::KV_BTN_OKCANCEL);
    // Every other pixel of the edge's run.
    EXPECT_GE(focusedDots, (width - 16) / 2 - 2) << "no focus mark on the focused button";
    EXPECT_LE(focusedDots, (width - 16) / 2 + 2);
    EXPECT_EQ(otherDots, 0) << "a mark on a button without the focus";
}

}  // namespace
