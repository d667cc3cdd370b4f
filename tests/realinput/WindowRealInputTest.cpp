// What a window's settings forbid, the window manager cannot do either; a
// program whose windows are on the screen ends cleanly.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <QObject>
#include <cstdio>
#include <cstdlib>

#include "gui/App.h"
#include "gui/Native.h"
#include "gui/XbpDialog.h"
#include "support/RealInput.h"

namespace {

using rt::Point;
using rt::Size;
namespace x = kvtest::x;

TEST(WindowRealInput, SettingsBindTheWindowManager)
{
    struct Case {
        const char* name;
        bool maxButton, minButton;
        bool maximise;  // else minimise
        bool done;      // the request takes effect
    } cases[] = {
        {"no maximise button, maximise", false, true, true, false},
        {"no minimise button, minimise", true, false, false, false},
        {"maximise button, maximise", true, true, true, true},
        {"minimise button, minimise", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As the main window: a task-list entry, a sizing border, wider but not taller.
        auto dlg = std::make_shared<rt::XbpDialog>();
        dlg->title = "Window";
        dlg->taskList = true;
        dlg->maxButton = c.maxButton;
        dlg->minButton = c.minButton;
        dlg->minSize = Size{300, 200};
        dlg->maxSize = Size{1280, 200};
        dlg->create(rt::AppDesktop(), {}, Point{100, 300}, Size{300, 200}, {}, false);
        dlg->show();
        const x::Window win = x::WindowOf(dlg);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::FrameExtents(win).top > 0; }));
        x::Settle(100);
        const x::Rect before = x::Geometry(win);

        if (c.maximise) {
            x::RequestMaximize(win);
            auto maximised = [&] { return x::Has(x::WmState(win), "_NET_WM_STATE_MAXIMIZED_HORZ"); };
            if (c.done) {
                EXPECT_TRUE(x::WaitFor(maximised));
            } else {
                x::Settle(400);
                EXPECT_TRUE(x::WaitFor([&] { return !maximised() && x::Geometry(win).w == before.w; }))
                    << "maximised to " << x::Geometry(win).w << " wide";
            }
        } else {
            x::RequestIconify(win);
            if (c.done) {
                EXPECT_TRUE(x::WaitFor([&] { return x::Iconic(win); }));
            } else {
                x::Settle(400);
                EXPECT_TRUE(x::WaitFor([&] { return x::Viewable(win) && !x::Iconic(win); })) << "minimised";
            }
        }
        dlg->destroy();
        x::Settle(50);
    }
}

// Minimising a window takes the modeless windows it owns along, those without
// a minimise button too; such a window that came back on its own brought its
// owner back with it, so the owner could not be minimised while it was open.
// An application-modal window keeps its owner up.
TEST(WindowRealInput, MinimisingAnOwnerTakesItsWindowsAlong)
{
    struct Case {
        const char* name;
        bool minButton, modal;
        bool minimised;  // owner and owned stay minimised
    } cases[] = {
        {"owned without minimise button", false, false, true},
        {"owned with minimise button", true, false, true},
        {"owned application-modal", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_shared<rt::XbpDialog>();
        owner->title = "Owner";
        owner->taskList = true;
        owner->create(rt::AppDesktop(), {}, Point{100, 300}, Size{400, 300}, {}, true);
        auto owned = std::make_shared<rt::XbpDialog>();
        owned->title = "Owned";
        owned->taskList = false;
        owned->maxButton = false;
        owned->minButton = c.minButton;
        owned->create(rt::AppDesktop(), owner, Point{120, 320}, Size{300, 200}, {}, true);
        if (c.modal) owned->setModalState(XBP_DISP_APPMODAL);
        const x::Window ownerWin = x::WindowOf(owner), ownedWin = x::WindowOf(owned);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(ownerWin) && x::Viewable(ownedWin); }));
        x::Settle(100);

        x::RequestIconify(ownerWin);
        const auto bothMinimised = [&] { return x::Iconic(ownerWin) && x::Iconic(ownedWin) && !x::Viewable(ownerWin); };
        if (c.minimised) {
            EXPECT_TRUE(x::WaitFor(bothMinimised));
        }
        x::Settle(400);
        if (c.minimised) {
            EXPECT_TRUE(bothMinimised()) << "came back: owner minimised " << x::Iconic(ownerWin)
                                         << ", owned minimised " << x::Iconic(ownedWin);
        } else {
            EXPECT_TRUE(x::WaitFor([&] { return x::Viewable(ownerWin) && x::Viewable(ownedWin); }))
                << "owner shown " << x::Viewable(ownerWin) << ", owned shown " << x::Viewable(ownedWin);
        }
        if (c.modal) owned->setModalState(XBP_DISP_MODELESS);
        owned->destroy();
        owner->destroy();
        x::Settle(50);
    }
}

// Returning from main() (the demonstration does when its main loop takes a
// close of another window) with windows on the screen leaves their widgets
// to the toolkit, which is going too: deleting them then ended the program
// with a crash.
TEST(WindowRealInput, EndingWithWindowsOnTheScreenLeavesTheirWidgets)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto dlg = std::make_shared<rt::XbpDialog>();
            dlg->title = "Ending";
            dlg->create(rt::AppDesktop(), {}, Point{100, 100}, Size{300, 200});
            x::WaitFor([&] { return x::Viewable(x::WindowOf(dlg)); });
            QObject::connect(rt::detail::WidgetOf(dlg), &QObject::destroyed,
                             [] { std::fputs("a widget went at exit\n", stderr); });
            dlg.reset();  // the desktop holds it now, as it holds a program's windows
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("a widget went at exit")));
}

}  // namespace
