// The harness itself: a framed window under the window manager takes real
// clicks and keys through the program's own input path, and the screen shows it.
#include <gtest/gtest.h>

#include "Kv.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpSLE.h"
#include "support/RealInput.h"

namespace {

using rt::Point;
using rt::Size;
namespace x = kvtest::x;

TEST(RealInputHarness, FramedWindowTakesClicksAndKeys)
{
    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->title = "Harness";
    dlg->create(rt::AppDesktop(), {}, Point{100, 300}, Size{300, 200}, {}, false);
    auto da = dlg->drawingArea();
    da->setColorBG(GRA_CLR_BLUE);
    auto field = std::make_shared<rt::XbpSLE>();
    field->create(da, {}, Point{10, 100}, Size{200, 24});
    int clicks = 0;
    auto button = std::make_shared<rt::XbpPushButton>();
    button->caption = "Go";
    button->activate = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) { ++clicks; };
    button->create(da, {}, Point{10, 20}, Size{80, 30});
    dlg->show();
    const x::Window win = x::WindowOf(dlg);
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::FrameExtents(win).top > 0; }))
        << "the window manager did not frame the window";

    x::Click(field, {20, 12});
    x::Type("Abc 1");
    EXPECT_TRUE(x::WaitFor([&] { return field->editBuffer() == "Abc 1"; })) << field->editBuffer();
    EXPECT_EQ(x::ActiveWindow(), win);
    EXPECT_TRUE(x::Has(x::WindowTypes(win), "_NET_WM_WINDOW_TYPE_NORMAL"));

    x::Click(button, {40, 15});
    EXPECT_TRUE(x::WaitFor([&] { return clicks == 1; }));

    const rt::Rgb blue = rt::ColorRgb(GRA_CLR_BLUE);
    EXPECT_TRUE(x::WaitFor([&] { return x::Grab(da).at(250, 140) == blue; }));
    dlg->destroy();
}

// A click passes the window manager's grab first: however long the manager
// takes, the click has reached the program when the call returns.
TEST(RealInputHarness, InputWaitsForASlowWindowManager)
{
    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->title = "Slow";
    dlg->create(rt::AppDesktop(), {}, Point{100, 300}, Size{300, 200}, {}, false);
    int clicks = 0;
    auto button = std::make_shared<rt::XbpPushButton>();
    button->caption = "Go";
    button->activate = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) { ++clicks; };
    button->create(dlg->drawingArea(), {}, Point{10, 20}, Size{80, 30});
    dlg->show();
    const x::Window win = x::WindowOf(dlg);
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::ActiveWindow() == win; }));

    x::StallWindowManager(500);
    x::Click(button, {40, 15});
    EXPECT_EQ(clicks, 1) << "the click had not reached the program";
    dlg->destroy();
}

}  // namespace
