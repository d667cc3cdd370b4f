// The push-button bar under a window manager: its menus taken by real
// clicks, a disabled bar, the clipboard viewer's window and the tool-bar
// attempt's message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "buttons/PbMenuBarTestSupport.h"
#include "buttons/KvPushButton.h"
#include "buttons/ToolBar.h"
#include "gui/ClipboardViewer.h"
#include "gui/XbpPushButton.h"
#include "support/RealInput.h"

#include <X11/Xlib.h>

namespace {

using bartest::Pair;
using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;
namespace x = kvtest::x;

class PbMenuBarReal : public bartest::BarTest {
protected:
    // The application window on the screen with a bar of `defaults`.
    std::shared_ptr<kv::KvPbMenuBar> Shown(bool defaults)
    {
        auto app = App({700, 300}, {80, 300}, true);
        auto bar = Bar(defaults);
        app->show();
        EXPECT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(app)) && x::FrameExtents(x::WindowOf(app)).top > 0; }));
        x::Settle(100);
        return bar;
    }
    PartRef MenuButton(const std::shared_ptr<kv::KvPbMenuBar>& bar, int x, const char* caption, const Value& menu)
    {
        return bar->addItem("PB",
                            Value::list({bar, {}, Pair(x, 3), Pair(70, 26), {}, {}, KV_RAISED,
                                         Value::list({caption, Pair(4, 4), Pair(60, 18), ""})}),
                            menu);
    }
    static PartRef Face(const PartRef& button) { return std::static_pointer_cast<kv::KvPushButton>(button)->drawingArea; }
};

// A click on a menu button pops up its menu under the pointer's window; a
// click on an item runs the item's block. On a disabled bar nothing opens.
TEST_F(PbMenuBarReal, MenuButtonsPopUpTheirMenusAndTakeClicks)
{
    auto bar = Shown(true);
    std::string chosen;
    auto first = MenuButton(bar, 3, "First", bartest::Menu({"Alpha", "Beta"}, chosen));
    auto second = MenuButton(bar, 80, "Second", bartest::Menu({"Gamma", "Delta", "Epsilon"}, chosen));
    struct Case {
        PartRef button;
        int item;  // 1-based
        std::string chosen;
    } cases[] = {{first, 2, "Beta"}, {second, 3, "Epsilon"}, {second, 1, "Gamma"}};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        chosen.clear();
        bool popupWindow = false;
        InsideMenuOf(c.button, [&](rt::XbpMenu& menu) {
            const x::Window win = x::WindowOf(menu.self());
            ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win); }));
            popupWindow = x::OverrideRedirect(win);
            // Items share the menu's height: aim at the middle of the row.
            const x::Rect r = x::Geometry(win);
            const int row = r.h / menu.numItems();
            x::MoveToScreen(r.x + r.w / 2, r.y + row * (c.item - 1) + row / 2);
            x::Settle(50);
            // The pop-up's own loop takes the choice, and ends on the window's close.
            const x::LeaveToLoop leave;
            x::ButtonDown();
            x::ButtonUp();
            x::Key("alt+F4");
        });
        const x::LoopWatchdog watchdog;
        x::Click(Face(c.button), {20, 10});
        EXPECT_FALSE(watchdog.fired()) << "the close did not reach the pop-up's loop";
        EXPECT_TRUE(x::WaitFor([&] { return bartest::MenusOf(c.button) == 0 && !chosen.empty(); })) << "no choice ran";
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_TRUE(popupWindow) << "the menu is a pop-up the window manager leaves alone";
    }

    bar->disable();
    x::Settle(50);
    x::Click(Face(first), {20, 10});
    x::Settle(200);
    EXPECT_EQ(bartest::MenusOf(first), 0) << "a disabled bar opened a menu";
    EXPECT_FALSE(x::PointerGrabbed());
    bar->enable();
}

// The clipboard button opens the viewer as a window of its own, and the
// application window stays on the screen.
TEST_F(PbMenuBarReal, ClipboardButtonOpensTheViewerWindow)
{
    auto bar = Shown(true);
    const PartRef clipboard = bar->childList().at(1);
    x::Click(Face(clipboard), {20, 20});
    std::shared_ptr<rt::ClipboardView> view;
    ASSERT_TRUE(x::WaitFor([&] { return (view = rt::ClipboardViewerView()) != nullptr; }));
    const PartRef viewer = view->setParent()->setParent();
    const x::Window win = x::WindowOf(viewer);
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::FrameExtents(win).top > 0; }));
    EXPECT_TRUE(x::Has(x::WindowTypes(win), "_NET_WM_WINDOW_TYPE_NORMAL"));
    EXPECT_EQ(x::TransientFor(win), 0u) << "not tied to the application window";
    EXPECT_TRUE(x::Viewable(x::WindowOf(m_app)));
    std::static_pointer_cast<rt::XbpDialog>(viewer)->destroy();
    x::Settle(50);
}

// The clipboard button brings the open viewer back: from behind the
// application window, or from the task bar. It ends in front, active and not
// minimised, though the button's block shows the application window after
// starting the viewer.
TEST_F(PbMenuBarReal, ClipboardButtonBringsTheOpenViewerBack)
{
    auto bar = Shown(true);
    const PartRef clipboard = bar->childList().at(1);
    const x::Window app = x::WindowOf(m_app);
    x::Click(Face(clipboard), {20, 20});
    std::shared_ptr<rt::ClipboardView> view;
    ASSERT_TRUE(x::WaitFor([&] { return (view = rt::ClipboardViewerView()) != nullptr; }));
    const PartRef viewer = view->setParent()->setParent();
    view.reset();
    const x::Window win = x::WindowOf(viewer);
    auto inFront = [&] {
        const std::vector<x::Window> order = x::Stacking();
        return x::Viewable(win) && !x::Iconic(win) && !order.empty() && order.back() == win &&
               x::ActiveWindow() == win;
    };
    ASSERT_TRUE(x::WaitFor(inFront)) << "the viewer did not open in front";

    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "viewer minimised" : "viewer behind the window");
        if (minimised) {
            x::RequestIconify(win);
            ASSERT_TRUE(x::WaitFor([&] { return x::Iconic(win) && !x::Viewable(win); }));
        } else {
            // A click on the application window where the viewer does not cover it.
            const x::Rect v = x::Geometry(win);
            const x::Extents f = x::FrameExtents(win);
            const Size area = m_app->drawingArea()->currentSize();
            bool clicked = false;
            for (const Point p : {Point{5, 5}, Point{area.w - 5, 5}, Point{5, area.h - 5}, Point{area.w - 5, area.h - 5}}) {
                const Point at = x::ScreenPoint(m_app->drawingArea(), p);
                if (at.x >= v.x - f.left && at.x < v.x + v.w + f.right && at.y >= v.y - f.top && at.y < v.y + v.h + f.bottom)
                    continue;
                x::Click(m_app->drawingArea(), p);
                clicked = true;
                break;
            }
            ASSERT_TRUE(clicked) << "the viewer covers the whole window";
            ASSERT_TRUE(x::WaitFor([&] { return x::Stacking().back() == app && x::ActiveWindow() == app; }));
        }
        x::Click(Face(clipboard), {20, 20});
        EXPECT_TRUE(x::WaitFor(inFront)) << "the viewer is not in front";
        x::Settle(200);
        EXPECT_TRUE(inFront()) << "the viewer did not stay in front";
        EXPECT_FALSE(x::Has(x::WmState(win), "_NET_WM_STATE_HIDDEN"));
        EXPECT_TRUE(x::Viewable(app));
        EXPECT_EQ(rt::ClipboardViewerView()->setParent()->setParent(), viewer) << "one viewer";
    }
    std::static_pointer_cast<rt::XbpDialog>(viewer)->destroy();
    x::Settle(50);
}

// The viewer is a window of the runtime's own: closing it, by the window
// manager's close request (its close box) or by Alt+F4, closes it and nothing
// else, and its keys (Esc) reach no loop of the program.
TEST_F(PbMenuBarReal, ClosingTheClipboardViewerClosesItOnly)
{
    auto bar = Shown(true);
    const PartRef clipboard = bar->childList().at(1);
    Display* d = XOpenDisplay(nullptr);
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "Alt+F4");
        x::Click(Face(clipboard), {20, 20});
        std::shared_ptr<rt::ClipboardView> view;
        ASSERT_TRUE(x::WaitFor([&] { return (view = rt::ClipboardViewerView()) != nullptr; }));
        const x::Window win = x::WindowOf(view->setParent()->setParent());
        view.reset();
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::ActiveWindow() == win; }));

        std::vector<int> taken;  // what the program's loop takes meanwhile
        {
            const x::LeaveToLoop leave;
            x::Key("Escape");
            if (closeBox) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = win;
                e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
                e.xclient.format = 32;
                e.xclient.data.l[0] = CurrentTime;
                e.xclient.data.l[1] = 2;  // from a pager or the frame
                XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
                XSync(d, False);
            } else {
                x::Key("alt+F4");
            }
            for (int waited = 0; waited < 1500 && (rt::ClipboardViewerView() || waited < 300); waited += 10) {
                Value mp1, mp2;
                PartRef target;
                if (const int n = rt::AppEvent(mp1, mp2, target, 1)) {
                    taken.push_back(n);
                    if (target) target->handleEvent(n, mp1, mp2);
                }
            }
        }
        EXPECT_FALSE(rt::ClipboardViewerView()) << "the viewer is still open";
        EXPECT_TRUE(x::WaitFor([&] { return !x::Viewable(win); }));
        EXPECT_EQ(std::count(taken.begin(), taken.end(), EVENT_CLOSE), 0) << "a close reached the program's loop";
        EXPECT_EQ(std::count(taken.begin(), taken.end(), EVENT_KEYBOARD), 0) << "a key reached the program's loop";
        EXPECT_TRUE(x::Viewable(x::WindowOf(m_app)));
    }
    XCloseDisplay(d);
}

// The tool-bar attempt shows two message boxes in turn, each modal over the
// application window and closed by a click on its button.
TEST_F(PbMenuBarReal, ToolBarMessagesAreModalBoxesOverTheWindow)
{
    Shown(false);
    const x::Window app = x::WindowOf(m_app);
    std::vector<std::string> messages;
    int appClicks = 0;
    auto appButton = std::make_shared<rt::XbpPushButton>();
    appButton->caption = "App";
    appButton->activate = [&](const Value&, const Value&, rt::XbpWindow*) { ++appClicks; };
    appButton->create(m_app->drawingArea(), {}, Point{300, 100}, Size{80, 30});
    auto driver = std::make_shared<rt::XbpStatic>();
    driver->create(m_app->drawingArea(), {}, Point{0, 0}, Size{1, 1});
    std::vector<std::weak_ptr<rt::XbpDialog>> seen;
    driver->lbClick = [&](const Value&, const Value&, rt::XbpWindow*) {
        std::shared_ptr<rt::XbpDialog> box;
        for (const PartRef& p : rt::AppDesktop()->childList())
            if (auto d = std::dynamic_pointer_cast<rt::XbpDialog>(p); d && d != m_app && d->isVisible()) box = d;
        const bool known =
            box && std::any_of(seen.begin(), seen.end(), [&](const auto& w) { return w.lock() == box; });
        if (!box || known) {
            kvtest::PumpNative(2);
            if (seen.size() < 2) rt::PostAppEvent(EVENT_LBCLICK, Pair(0, 0), {}, driver);
            return;
        }
        seen.push_back(box);
        const x::Window win = x::WindowOf(box);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::ActiveWindow() == win; }));
        EXPECT_EQ(x::TransientFor(win), app);
        // A click on the application window's button goes nowhere while the box is up.
        x::Click(appButton, {20, 10});
        x::Settle(50);
        EXPECT_EQ(appClicks, 0);
        for (const PartRef& p : box->drawingArea()->childList()) {
            if (auto s = std::dynamic_pointer_cast<rt::XbpStatic>(p)) messages.push_back(s->caption.text());
            if (auto ok = std::dynamic_pointer_cast<rt::XbpPushButton>(p)) x::Click(ok, {20, 10});
        }
        rt::PostAppEvent(EVENT_LBCLICK, Pair(0, 0), {}, driver);
    };
    rt::PostAppEvent(EVENT_LBCLICK, Pair(0, 0), {}, driver);
    EXPECT_TRUE(kv::ToolBar());
    EXPECT_EQ(messages, (std::vector<std::string>{"Attempting to create a ToolBar", "ToolBar wasn't created"}));
    EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == app; })) << "the window is active again";
    x::Click(appButton, {20, 10});
    EXPECT_TRUE(x::WaitFor([&] { return appClicks == 1; })) << "the window takes input again";
    driver->destroy();
}

}  // namespace
