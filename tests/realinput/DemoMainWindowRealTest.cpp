// The demonstration's main window under a window manager: its menu bar and
// push-button bar on screen over the sky, a tip over one of its tagged
// buttons after the real pointer rested there, and Esc in its menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "buttons/ToolHelpFixture.h"
#include "files/KvPbMenuBar.h"
#include "gui/App.h"
#include "core/Error.h"
#include "gui/ModalLoop.h"
#include "gui/Native.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"
#include "shell/KvDemo.h"
#include "support/RealInput.h"

namespace {

using namespace tiptest;
namespace x = kvtest::x;

class DemoMainWindow : public ToolHelpTest {
protected:
    void SetUp() override
    {
        ToolHelpTest::SetUp();
        rt::PublicSet("Kv_Debug", 0);
        main = kvdemo::MakeMainWindow();
        rt::SetAppWindow(main);
        kvdemo::BuildMenuBar(main);
        kvdemo::BuildMainContent(main);
        main->show();
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(main)); }));
        x::Settle(200);
    }
    void TearDown() override
    {
        main->destroy();
        rt::SetAppWindow(window);
        ToolHelpTest::TearDown();
    }

    std::shared_ptr<rt::XbpDialog> main;
};

bool Sky(rt::Rgb c) { return c.b > c.r + 40; }
bool Grey(rt::Rgb c) { return std::abs(c.r - c.g) < 24 && std::abs(c.g - c.b) < 32 && c.r > 150; }

TEST_F(DemoMainWindow, ShowsItsMenuBarAndButtonBarOverTheSky)
{
    // 780 by 600 with the frame openbox draws: 1 at the sides, 20 above, 5 below a sizing border.
    const x::Window win = x::WindowOf(main);
    const x::Rect client = x::Geometry(win);
    const x::Extents e = x::FrameExtents(win);
    EXPECT_EQ(client.w + e.left + e.right, 780);
    EXPECT_EQ(client.h + e.top + e.bottom, 600);
    EXPECT_EQ(client.w, 778);
    EXPECT_EQ(client.h, 575);
    // Empty stretches of the menu bar (right of "~Quit") and of the button bar
    // (between the directory button and its texts), and the sky below them.
    const rt::Rgb menu = x::ScreenPixel(client.x + 740, client.y + 11);
    const rt::Rgb bar = x::ScreenPixel(client.x + 115, client.y + 22 + 40);
    const rt::Rgb sky = x::ScreenPixel(client.x + 760, client.y + 555);
    EXPECT_TRUE(Grey(menu)) << int(menu.r) << "," << int(menu.g) << "," << int(menu.b);
    EXPECT_TRUE(Grey(bar)) << int(bar.r) << "," << int(bar.g) << "," << int(bar.b);
    EXPECT_TRUE(Sky(sky)) << int(sky.r) << "," << int(sky.g) << "," << int(sky.b);
}

TEST_F(DemoMainWindow, TipShowsOverTheShowcaseButtonAfterResting)
{
    SeedTips({{"MAIN2", "Opens the bitmap push-button page"}});
    auto showcase = main->drawingArea()->childList().at(1);
    ASSERT_EQ(showcase->cargo, rt::Value("MAIN2"));
    auto help = Start(0.2);
    x::MoveTo(main->drawingArea(), {700, 100});
    x::Settle(250);
    x::MoveTo(showcase, {60, 20});
    ASSERT_TRUE(x::WaitFor([&] { return help->tipView().shown; }, 4000));
    EXPECT_EQ(help->tipView().text, "Opens the bitmap push-button page");
    const rt::PartRef tip = help->tipView().window.lock();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(tip)); }));
}

// The keys the program's loop takes within `ms`, dispatching everything.
std::vector<int> KeysTaken(int ms)
{
    std::vector<int> keys;
    for (int waited = 0; waited < ms; waited += 10) {
        rt::Value mp1, mp2;
        rt::PartRef target;
        const int n = rt::AppEvent(mp1, mp2, target, 1);
        if (n == EVENT_KEYBOARD) keys.push_back(mp1.toInt());
        if (n && target) target->handleEvent(n, mp1, mp2);
    }
    return keys;
}

// Esc that leaves the menu bar (after a tap on Alt) or closes one of its menus
// is the menu's: the main window's loop, where Esc quits, never sees it. Once
// the menu is left, Esc is the window's again.
TEST_F(DemoMainWindow, EscInTheMenusNeverReachesTheWindow)
{
    x::Click(main->drawingArea(), {700, 290});  // the sky
    ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(main); }));
    const x::Rect client = x::Geometry(x::WindowOf(main));
    const x::LeaveToLoop leave;

    x::Key("alt");
    KeysTaken(200);
    x::Key("Escape");
    EXPECT_EQ(KeysTaken(300), std::vector<int>{}) << "Alt, then Esc";

    x::MoveToScreen(client.x + 20, client.y + 11);  // "File" on the menu bar
    x::ButtonDown();
    x::ButtonUp();
    KeysTaken(300);
    ASSERT_TRUE(QApplication::activePopupWidget()) << "the File menu did not open";
    x::Key("Escape");
    EXPECT_EQ(KeysTaken(300), std::vector<int>{}) << "Esc closing the File menu";
    EXPECT_FALSE(QApplication::activePopupWidget());
    x::Key("Escape");
    EXPECT_EQ(KeysTaken(300), std::vector<int>{}) << "Esc leaving the menu bar";

    x::Key("Escape");
    EXPECT_EQ(KeysTaken(300), std::vector<int>{KEY_ESC}) << "Esc on the window itself";
}

// A run-time error out of an action in the demonstration's main window, with
// real input under a window manager: the error box comes up over the window
// and takes the keys; Return closes it, the main window is active again and
// its next click works.
TEST_F(DemoMainWindow, AnErrorOutOfAnActionIsShownAndTheWindowGoesOn)
{
    auto button = std::make_shared<rt::XbpPushButton>();
    button->caption = "Fails";
    int presses = 0;
    button->activate = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) {
        if (++presses == 1) throw rt::RuntimeError("BASE", 1003, "no free name for a temporary table", "Asciinf");
    };
    button->create(main->drawingArea(), {}, rt::Point{640, 120}, rt::Size{100, 30});
    x::Settle(100);

    // Inside the box's own loop: reads it once it is on the screen and
    // active, then presses Return for that loop to take.
    std::string shown;
    bool active = false, done = false;
    auto driver = std::make_shared<rt::XbpStatic>();
    driver->create(rt::AppDesktop(), {}, rt::Point{0, 0}, rt::Size{1, 1}, {}, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20 * kvtest::WaitScale());
    driver->lbClick = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) {
        std::vector<std::string> texts;
        const rt::PartRef box = kvtest::ShownBox("Error", &texts);
        if (!box && !shown.empty()) {
            done = true;  // closed
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            done = true;
            if (box) rt::PostAppEvent(EVENT_CLOSE, {}, {}, box);  // Return never closed it
            return;
        }
        if (box && shown.empty()) {
            if (!texts.empty()) shown = texts.back();
            const x::Window w = x::WindowOf(box);
            active = x::WaitFor([&] { return x::Viewable(w) && x::ActiveWindow() == w; });
            const x::LeaveToLoop leave;
            x::Key("Return");
        }
        rt::PostAppEvent(EVENT_LBCLICK, rt::Value::list({0, 0}), {}, driver);
    };
    {
        const x::LeaveToLoop leave;
        x::Click(button, {50, 15});
    }
    rt::PostAppEvent(EVENT_LBCLICK, rt::Value::list({0, 0}), {}, driver);
    rt::RunEventLoop({.until = [&](const rt::LoopEvent&) { return done; }});
    driver->destroy();

    EXPECT_EQ(shown, "A run-time error stopped a button's action: BASE/1003 no free name for a temporary table: Asciinf");
    EXPECT_TRUE(active) << "the error box did not take the activation";
    EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(main); })) << "the main window is not active";
    x::Click(button, {50, 15});
    EXPECT_TRUE(x::WaitFor([&] { return presses == 2; })) << "the window no longer takes clicks";
    button->destroy();
}

// A menu open while the window is minimised (its menu closes with it): once
// the window is back, its keys are the window's again. Esc reached nothing,
// neither the main loop (where it quits) nor the about panel's.
TEST_F(DemoMainWindow, KeysAreTheWindowsAfterMinimisingWithAMenuOpen)
{
    x::Click(main->drawingArea(), {700, 290});  // the sky
    const x::Window win = x::WindowOf(main);
    ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == win; }));
    const x::Rect client = x::Geometry(win);
    const x::LeaveToLoop leave;
    const struct {
        const char* how;
        std::function<void()> open;
    } cases[] = {
        {"Alt+F", [] { x::Key("alt+f"); }},
        {"a click on File", [&] {
             x::MoveToScreen(client.x + 20, client.y + 11);
             x::ButtonDown();
             x::ButtonUp();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.open();
        KeysTaken(300);
        ASSERT_TRUE(QApplication::activePopupWidget()) << "no menu opened";

        x::RequestIconify(win);
        ASSERT_TRUE(x::WaitFor([&] { return x::Iconic(win); }));
        KeysTaken(200);
        EXPECT_FALSE(QApplication::activePopupWidget()) << "the menu stayed open over nothing";
        x::RequestActivate(win);
        ASSERT_TRUE(x::WaitFor([&] { return !x::Iconic(win) && x::ActiveWindow() == win; }));
        KeysTaken(200);

        x::Key("Escape");
        EXPECT_EQ(KeysTaken(300), std::vector<int>{KEY_ESC}) << "Esc on the window once it is back";
    }
}

}  // namespace

namespace {

// F10 enters the menu bar as Alt does: F10 then Down opens the first menu;
// Esc closes it and leaves the bar, and F10 is nothing else's meanwhile.
TEST_F(DemoMainWindow, F10EntersTheMenuBar)
{
    x::Click(main->drawingArea(), {700, 290});  // the sky
    ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(main); }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first" : "again");
        x::Key("F10");
        x::Key("Down");
        ASSERT_TRUE(x::WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) << "no menu opened";
        const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title().remove('&'), "File") << "not the first menu";
        x::Key("Escape");
        x::Key("Escape");
        EXPECT_TRUE(x::WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(main); }));
    }
}

}  // namespace

namespace {

QMenuBar* BarOf(const std::shared_ptr<rt::XbpDialog>& main)
{
    return rt::detail::WidgetOf(main)->findChild<QMenuBar*>();
}

std::string BarHighlight(const std::shared_ptr<rt::XbpDialog>& main)
{
    const auto* bar = BarOf(main);
    return bar && bar->activeAction() ? bar->activeAction()->text().remove('&').toStdString() : std::string();
}

// Left in the first menu moves the highlight onto "~Quit", a command on the
// bar, and closes the menu; so does the pointer sliding on from an open menu.
// The keys stay the bar's however the menu was opened: Esc leaves the bar,
// never reaching the window's loop, where it ends the program.
TEST_F(DemoMainWindow, EscOnTheBarsQuitCommandLeavesTheBar)
{
    x::Click(main->drawingArea(), {700, 290});  // the sky
    const x::Window win = x::WindowOf(main);
    ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == win; }));
    const x::Rect client = x::Geometry(win);
    QAction* quit = BarOf(main)->actions().back();
    ASSERT_EQ(quit->text().remove('&'), "Quit");
    const QPoint onQuit = BarOf(main)->mapToGlobal(BarOf(main)->actionGeometry(quit).center());
    const x::LeaveToLoop leave;
    const auto clickFile = [&] {
        x::MoveToScreen(client.x + 20, client.y + 11);
        x::ButtonDown();
        x::ButtonUp();
    };
    const struct {
        const char* how;
        std::function<void()> open, toQuit;
    } cases[] = {
        {"a click on File, Left", clickFile, [] { x::Key("Left"); }},
        {"F10, Left", [] { x::Key("F10"); }, [] { x::Key("Left"); }},
        {"Alt+F, Left", [] { x::Key("alt+f"); }, [] { x::Key("Left"); }},
        {"a click on File, the pointer on Quit", clickFile, [&] { x::MoveToScreen(onQuit.x(), onQuit.y()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.open();
        KeysTaken(300);
        ASSERT_TRUE(QApplication::activePopupWidget()) << "no menu opened";
        c.toQuit();
        EXPECT_EQ(KeysTaken(300), std::vector<int>{});
        EXPECT_FALSE(QApplication::activePopupWidget());
        EXPECT_EQ(BarHighlight(main), "Quit");
        x::Key("Escape");
        EXPECT_EQ(KeysTaken(300), std::vector<int>{}) << "Esc leaving the bar";
        EXPECT_EQ(BarHighlight(main), "");
        x::MoveToScreen(client.x + 700, client.y + 400);  // off the bar
        x::Key("Escape");
        EXPECT_EQ(KeysTaken(300), std::vector<int>{KEY_ESC}) << "Esc on the window once the bar is left";
    }

    // A click on the window's sky leaves the bar: the next Esc is the window's.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + ", a click on the sky");
        c.open();
        KeysTaken(300);
        c.toQuit();
        KeysTaken(300);
        ASSERT_EQ(BarHighlight(main), "Quit");
        x::Click(main->drawingArea(), {700, 290});
        KeysTaken(300);
        EXPECT_EQ(BarHighlight(main), "");
        x::Key("Escape");
        EXPECT_EQ(KeysTaken(300), std::vector<int>{KEY_ESC}) << "Esc on the window after the click";
    }

    // The pointer leaving the bar takes the highlight off "~Quit": the keys are the window's again.
    clickFile();
    KeysTaken(300);
    x::MoveToScreen(onQuit.x(), onQuit.y());
    KeysTaken(300);
    x::MoveToScreen(client.x + 700, client.y + 400);
    KeysTaken(300);
    EXPECT_EQ(BarHighlight(main), "");
    x::Key("Escape");
    EXPECT_EQ(KeysTaken(300), std::vector<int>{KEY_ESC}) << "Esc on the window after the pointer left the bar";
}

}  // namespace
