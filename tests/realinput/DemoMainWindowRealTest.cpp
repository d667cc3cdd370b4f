// The demonstration's main window under a window manager: its menu bar and
// push-button bar on screen over the sky, and a tip over one of its tagged
// buttons after the real pointer rested there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "buttons/ToolHelpFixture.h"
#include "files/KvPbMenuBar.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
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
    const x::Rect client = x::Geometry(x::WindowOf(main));
    EXPECT_EQ(client.w, 772);
    EXPECT_EQ(client.h, 562);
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

}  // namespace
