// The debug-level box under a window manager: undecorated and active over
// the application window, answered with the real pointer and keys.
#include <gtest/gtest.h>

#include "Kv.h"
#include "dialogs/KvDebug.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpSpinButton.h"
#include "gui/XbpStatic.h"
#include "support/RealInput.h"

namespace {

using rt::Point;
using rt::Size;
using rt::Value;
namespace x = kvtest::x;

TEST(KvDebugReal, UndecoratedBoxTakesThePointerAndKeys)
{
    auto main = std::make_shared<rt::XbpDialog>();
    main->title = "Main";
    main->create(rt::AppDesktop(), {}, Point{60, 200}, Size{500, 300});
    rt::SetAppWindow(main);
    // The click event posted to this 4 by 4 static is handled only once KvDebug's box is up and
    // dispatching, so its handler can look at the box.
    auto driver = std::make_shared<rt::XbpStatic>();
    driver->create(main->drawingArea(), {}, Point{400, 10}, Size{4, 4});
    const x::Window mainWin = x::WindowOf(main);
    // The frame extents are known once the top extent is above zero; the box's own top extent is
    // then expected to be 0.
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(mainWin) && x::FrameExtents(mainWin).top > 0; }));

    struct Case {
        int start;
        int upClicks;
        const char* key;  // Escape from the spin button, or Return on Done
        int level;
    } cases[] = {{2, 2, "Escape", 4}, {7, 0, "Return", 7}, {10, 0, "Escape", 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        rt::PublicSet("Kv_Debug", c.start);
        bool looked = false;
        driver->lbClick = [&](const Value&, const Value&, rt::XbpWindow*) {
            // The focus is on the box's Done button; two setParent steps up, through the drawing
            // area, lead to the box itself.
            const rt::PartRef done = rt::SetAppFocus();
            const rt::PartRef da = done ? done->setParent() : nullptr;
            const rt::PartRef box = da ? da->setParent() : nullptr;
            ASSERT_TRUE(box);
            const x::Window win = x::WindowOf(box);
            ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::ActiveWindow() == win; }));
            EXPECT_EQ(x::FrameExtents(win).top, 0) << "no title bar";
            std::shared_ptr<rt::XbpSpinButton> spin;
            // Takes the spin button from among the drawing area's children; if there were several,
            // the last one found would be kept.
            for (const rt::PartRef& p : da->childList())
                if (auto s = std::dynamic_pointer_cast<rt::XbpSpinButton>(p)) spin = s;
            ASSERT_TRUE(spin);
            // Each click at (30, 15) must raise the value by one, so after the loop it equals
            // start plus upClicks.
            for (int i = 0; i < c.upClicks; ++i) x::Click(spin, {30, 15});
            EXPECT_TRUE(x::WaitFor([&] { return spin->getData() == c.start + c.upClicks; })) << spin->getData();
            looked = true;
            const x::LeaveToLoop leave;  // the box's own loop takes the key
            x::Key(c.key);
        };
        rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
        // After KvDebug returns, fired() reports whether the key failed to close the box.
        const x::LoopWatchdog watchdog;
        kv::KvDebug();
        EXPECT_FALSE(watchdog.fired()) << "the key did not close the box";
        EXPECT_TRUE(looked);
        // Kv_Debug is the public variable that holds the level the box leaves behind.
        EXPECT_EQ(rt::PublicGet("Kv_Debug").number(), c.level);
        EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == mainWin; })) << "the application window is active again";
    }
    main->destroy();
}

// The box opens in the application window's top-right corner, 2 pixels inside
// the frame the window manager draws, also after the user moved the window.
TEST(KvDebugReal, BoxSitsInTheTopRightCornerOfTheMovedWindow)
{
    auto main = std::make_shared<rt::XbpDialog>();
    main->title = "Main";
    main->create(rt::AppDesktop(), {}, Point{100, 150}, Size{780, 600});
    rt::SetAppWindow(main);
    auto driver = std::make_shared<rt::XbpStatic>();
    driver->create(main->drawingArea(), {}, Point{400, 10}, Size{4, 4});
    const x::Window mainWin = x::WindowOf(main);
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(mainWin) && x::FrameExtents(mainWin).top > 0; }));
    x::Settle(100);
    const x::Rect c = x::Geometry(mainWin);
    // titleY lies halfway into the manager's top frame, in its title bar.
    const int titleY = c.y - x::FrameExtents(mainWin).top / 2;
    // A drag of 80 right and 30 down moves the window from (100, 150) to (180, 120): y falls by 30
    // because these positions count upwards.
    x::Drag(c.x + 300, titleY, c.x + 380, titleY + 30);
    ASSERT_TRUE(x::WaitFor([&] { return main->currentPos() == Point{180, 120}; }));

    x::Rect box;
    driver->lbClick = [&](const Value&, const Value&, rt::XbpWindow*) {
        const rt::PartRef done = rt::SetAppFocus();
        const rt::PartRef da = done ? done->setParent() : nullptr;
        const rt::PartRef dlg = da ? da->setParent() : nullptr;
        ASSERT_TRUE(dlg);
        const x::Window win = x::WindowOf(dlg);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win); }));
        // The handler records the box's geometry and then presses Escape, and the checks are made
        // after KvDebug returns.
        box = x::Geometry(win);  // no frame of the manager's: the window is the whole box
        const x::LeaveToLoop leave;
        x::Key("Escape");
    };
    rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
    const x::LoopWatchdog watchdog;
    kv::KvDebug();
    EXPECT_FALSE(watchdog.fired());
    const x::Rect client = x::Geometry(mainWin);
    const x::Extents e = x::FrameExtents(mainWin);
    // These are the outer right and top edges of the manager's frame; the 150 by 70 box must sit 2
    // pixels inside both.
    const int outerRight = client.x + client.w + e.right, outerTop = client.y - e.top;
    EXPECT_EQ(box.w, 150);
    EXPECT_EQ(box.h, 70);
    EXPECT_EQ(box.x + box.w, outerRight - 2) << "right edge";
    EXPECT_EQ(box.y, outerTop + 2) << "top edge";
    main->destroy();
}

}  // namespace
