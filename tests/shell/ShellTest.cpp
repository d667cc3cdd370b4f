#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "buttons/KvPushButton.h"
#include "files/KvPbMenuBar.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "shell/KvDemo.h"
#include "shell/ShellFixture.h"
#include "support/GuiTest.h"

using namespace rt;
using kvdemotest::Shell;

TEST_F(Shell, StartUpMakesTheHiddenCentredMainWindow)
{
    kvdemo::AppSys();
    auto main = std::dynamic_pointer_cast<XbpDialog>(SetAppWindow());
    ASSERT_TRUE(main);
    Size desk = AppDesktop()->currentSize();
    EXPECT_EQ(main->title, "KORVANE Library Demo");
    EXPECT_EQ(main->currentSize(), (Size{780, 600}));
    EXPECT_EQ(main->currentPos(), (Point{(desk.w - 780) / 2, (desk.h - 600) / 2}));
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->maxButton);
    EXPECT_TRUE(main->taskList);
    EXPECT_EQ(main->drawingArea()->currentSize(), (Size{778, 553}));
    ASSERT_TRUE(main->minSize && main->maxSize);
    EXPECT_EQ(*main->minSize, (Size{780, 600}));
    EXPECT_EQ(*main->maxSize, (Size{desk.w, 600}));
    EXPECT_EQ(PublicGet("Kv_Debug").number(), 0);
    main->destroy();
}

TEST_F(Shell, EscInTheMainLoopEndsTheProgram)
{
    EXPECT_EXIT(
        {
            kvdemo::AppSys();
            PostAppEvent(EVENT_KEYBOARD, KEY_ESC, {}, SetAppWindow());
            kvdemo::Main();
            std::exit(3);  // the loop ended some other way
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Shell, CloseBoxEndsTheProgram)
{
    EXPECT_EXIT(
        {
            kvdemo::AppSys();
            kvtest::CloseBox(SetAppWindow());
            kvdemo::Main();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Shell, MainLoopRulesForKeys)
{
    using Clock = std::chrono::steady_clock;
    auto timed = [](int key) {
        auto t0 = Clock::now();
        bool goesOn = kvdemo::MainLoopRules(EVENT_KEYBOARD, key);
        return std::make_pair(goesOn, Clock::now() - t0);
    };
    auto [onArrow, arrowPause] = timed(KEY_UP);
    EXPECT_TRUE(onArrow);
    EXPECT_GE(arrowPause, std::chrono::milliseconds(20));
    // Shift+Esc is another key: no end, but a pause like any non-character key.
    EXPECT_TRUE(timed(65536 + KEY_ESC + KEY_SHIFT_FLAG).first);
    EXPECT_TRUE(kvdemo::MainLoopRules(EVENT_USER, KEY_ESC)) << "only keyboard events count";
    EXPECT_FALSE(kvdemo::MainLoopRules(EVENT_CLOSE, 0));
}

namespace {
// The main window's bar: across the top, the default items, then the
// directory selector button and two texts; it follows the window's width.
// Answers the number of checks that failed; each one is told on stderr.
int CheckMainWindowBar()
{
    int failures = 0;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) std::fprintf(stderr, "not so: %s\n", what.c_str());
        failures += !ok;
    };
    kvdemo::AppSys();
    auto main = std::dynamic_pointer_cast<XbpDialog>(SetAppWindow());
    auto bar = kvdemo::BuildMenuBar(main);
    auto area = main->drawingArea();
    // The window's frame is 1 pixel at the sides, 20 above and 5 below; the menu bar takes 22.
    check(area->currentSize() == Size{778, 505}, "drawing area 778 by 505");
    check(bar->currentPos() == Point{0, 505} && bar->currentSize() == Size{778, 48}, "bar across the top");
    check(bar->setParent() == PartRef(main), "bar on the window");

    const auto items = bar->childList();
    check(items.size() == 12u, "nine default items and three more");
    auto dir = std::dynamic_pointer_cast<kv::KvPushButton>(items.at(9));
    check(dir && dir->cargo == Value("PBMENU10"), "directory button's tip key");
    check(dir && dir->caption == Value("Directory\rSelector") && dir->Bitmap == Value(BITMAP_TREE),
          "directory button's captions");
    check(dir && dir->currentPos() == Point{3, 3} && dir->type == KV_FLYOVER, "directory button's place");
    const char* texts[] = {"This is a Korvane Pushbutton MenuBar",
                           "It can be Recessed (default) , Raised, or Flat"};
    for (std::size_t i : {10u, 11u}) {
        auto text = std::dynamic_pointer_cast<XbpStatic>(items.at(i));
        check(text && text->caption == Value(texts[i - 10]) && text->cargo.isNil() &&
                  text->setFontCompoundName() == Value("9.Arial Bold"),
              std::string("text ") + texts[i - 10]);
    }
    for (int width : {900, 780, 1000}) {
        main->setSize({width, 600});
        kvtest::DispatchFor(30);
        const std::string w = std::to_string(width);
        check(bar->currentSize() == Size{width - 2, 48}, "bar as wide as the drawing area at " + w);
        check(bar->currentPos() == Point{0, 505}, "bar at the top at " + w);
        check(area->currentSize() == Size{width - 2, 505}, "drawing area at " + w);
    }
    return failures;
}
}  // namespace

// In a child process: the program starts once per process.
TEST_F(Shell, MainWindowBarFollowsTheWindowsWidth)
{
    EXPECT_EXIT(std::exit(CheckMainWindowBar()), ::testing::ExitedWithCode(0), "");
}

// The tooltip thread runs while the program ends: returning from Main, with
// the static state of the runtime then going, must end cleanly every time.
TEST_F(Shell, ReturningFromMainEndsTheProgramCleanly)
{
    for (int run = 0; run < 100; ++run)
        EXPECT_EXIT(
            {
                std::filesystem::current_path(FreshFolder(std::filesystem::current_path()));
                kvdemo::AppSys();
                // A close event for another window ends the main loop, as a page's can.
                auto other = std::make_shared<XbpStatic>();
                other->create(std::dynamic_pointer_cast<XbpDialog>(SetAppWindow())->drawingArea(), {}, Point{0, 0},
                              Size{10, 10});
                PostAppEvent(EVENT_CLOSE, {}, {}, other);
                kvdemo::Main();
                std::exit(0);  // as returning from main() does
            },
            ::testing::ExitedWithCode(0), "")
            << "run " << run;
}

TEST_F(Shell, ChildProcessesWorkInTheFolderTheTestRemoves)
{
    std::filesystem::copy_file(std::filesystem::path(KV_RUN_DIR) / "KvLang.ch", "KvLang.ch",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_EXIT(
        {
            kvdemo::AppSys();
            PostAppEvent(EVENT_KEYBOARD, KEY_ESC, {}, SetAppWindow());
            kvdemo::Main();
        },
        ::testing::ExitedWithCode(0), "");
    // Main made the caption table from the header here, not in a folder nobody removes.
    EXPECT_TRUE(std::filesystem::exists("KvLang.dbf"));
}
