// Demonstration pages under a window manager: a page comes up active over
// the application window, a real Esc closes it and the application window is
// active again; a modeless page leaves the application window usable, the
// bar graph page does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Kv.h"
#include "files/KvDirSelector.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "pages/Pages.h"
#include "shell/KvDemo.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/RealInput.h"
#include "sys/Paths.h"

namespace {

using rt::Point;
using rt::Size;
using rt::Value;
namespace x = kvtest::x;

// The application window the pages open over, active.
std::shared_ptr<rt::XbpDialog> MainWindow()
{
    auto main = std::make_shared<rt::XbpDialog>();
    main->title = "Main";
    main->create(rt::AppDesktop(), {}, Point{40, 60}, Size{780, 600});
    rt::SetAppWindow(main);
    rt::SetAppFocus(main);
    rt::PublicSet("Kv_Debug", 0);  // the text page opens no string viewer
    return main;
}

TEST(PagesReal, PageIsActiveEscClosesItAndOnlyTheBarGraphPageIsModal)
{
    auto main = MainWindow();
    auto driver = std::make_shared<rt::XbpStatic>();
    driver->create(main->drawingArea(), {}, Point{0, 0}, Size{4, 4});
    // A spot of the application window that the pages leave uncovered: below them.
    auto target = std::make_shared<rt::XbpStatic>();
    target->create(main->drawingArea(), {}, Point{300, 1}, Size{40, 6});
    int targetClicks = 0;
    target->lbDown = [&](const Value&, const Value&, rt::XbpWindow*) { ++targetClicks; };
    const x::Window mainWin = x::WindowOf(main);
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(mainWin) && x::ActiveWindow() == mainWin; }));

    struct Case {
        const char* name;
        bool (*open)();
        bool modal;
    } cases[] = {{"TextPB", kvdemo::TextPB, false}, {"TextST", kvdemo::TextST, false}, {"KvDemoGR", kvdemo::KvDemoGR, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool looked = false;
        driver->lbClick = [&](const Value&, const Value&, rt::XbpWindow*) {
            auto page = rt::AppDesktop()->childList().back();
            const x::Window win = x::WindowOf(page);
            ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::ActiveWindow() == win; }));
            EXPECT_EQ(x::TransientFor(win), mainWin) << "kept above the application window";
            const int before = targetClicks;
            x::Click(target, {20, 3});
            x::Settle(200);
            EXPECT_EQ(targetClicks - before, c.modal ? 0 : 1) << "the application window is usable unless modal";
            // The click may have activated the application window: back to the page for the key.
            x::Click(std::static_pointer_cast<rt::XbpDialog>(page)->drawingArea(), {5, 5});
            ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == win; }));
            looked = true;
            x::Key("Escape");
            // The harness dispatches what the key caused: the page closed in this
            // loop, so the page's own loop is ended here, closing nothing.
            EXPECT_TRUE(x::WaitFor([&] { return page->status() != XBP_STAT_CREATE; })) << "the page is still open";
            rt::PostAppEvent(EVENT_CLOSE);
        };
        rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
        EXPECT_TRUE(c.open());
        EXPECT_TRUE(looked);
        EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == mainWin; })) << "the application window is active again";
    }
    main->destroy();
}

// A page closed by Esc gives the application window back what it covered
// from the window's stored image: none of the parts beneath is painted again.
TEST(PagesReal, ClosingAPagePaintsNoPartOfTheWindowBeneath)
{
    auto main = MainWindow();
    auto driver = std::make_shared<rt::XbpStatic>();
    driver->create(main->drawingArea(), {}, Point{0, 0}, Size{4, 4});
    // Under the page: a red text.
    auto beneath = std::make_shared<rt::XbpStatic>();
    beneath->caption = "Beneath the page";
    beneath->create(main->drawingArea(), {}, Point{200, 300}, Size{200, 40}, {{XBP_PP_BGCLR, GRA_CLR_RED}});
    int paints = 0;
    beneath->paint = [&](const Value&, const Value&, rt::XbpWindow*) { ++paints; };
    main->drawingArea()->paint = [&](const Value&, const Value&, rt::XbpWindow*) { ++paints; };
    const x::Window mainWin = x::WindowOf(main);
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(mainWin) && x::ActiveWindow() == mainWin && paints > 0; }));
    const Point spot = x::ScreenPoint(beneath, {190, 35});
    const rt::Rgb red = rt::ColorRgb(GRA_CLR_RED);
    ASSERT_TRUE(x::WaitFor([&] { return x::ScreenPixel(spot.x, spot.y) == red; }));

    int closePaints = -1;
    driver->lbClick = [&](const Value&, const Value&, rt::XbpWindow*) {
        auto page = rt::AppDesktop()->childList().back();
        const x::Window win = x::WindowOf(page);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::ActiveWindow() == win; }));
        ASSERT_TRUE(x::WaitFor([&] { return x::ScreenPixel(spot.x, spot.y) != red; })) << "the page covers the text";
        paints = 0;
        x::Key("Escape");
        EXPECT_TRUE(x::WaitFor([&] { return page->status() != XBP_STAT_CREATE; })) << "the page is still open";
        // Shown again means the window has handled what the server told it.
        EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == mainWin && x::ScreenPixel(spot.x, spot.y) == red; }));
        closePaints = paints;
        rt::PostAppEvent(EVENT_CLOSE);
    };
    rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
    EXPECT_TRUE(kvdemo::TextST());
    EXPECT_EQ(closePaints, 0);
    main->destroy();
}

// What a part shows on its parent: a text its text (at its alignment, cut at
// the part's edges), anything else all of it.
struct Rect {
    int x, y, w, h;
};
Rect Shows(const rt::PartRef& part)
{
    const Point p = part->currentPos();
    const Size s = part->currentSize();
    auto text = std::dynamic_pointer_cast<rt::XbpStatic>(part);
    if (!text || text->type != XBPSTATIC_TYPE_TEXT || !text->caption.isText() || text->caption.text().empty())
        return {p.x, p.y, s.w, s.h};
    const Size need = text->captionSize();
    const bool wraps = need.w > s.w && (text->options & XBPSTATIC_TEXT_WORDBREAK);
    const int w = std::min(need.w, s.w), h = wraps ? s.h : std::min(need.h, s.h);
    const int x = text->options & XBPSTATIC_TEXT_CENTER  ? p.x + (s.w - w) / 2
                  : text->options & XBPSTATIC_TEXT_RIGHT ? p.x + s.w - w
                                                         : p.x;
    const int y = text->options & XBPSTATIC_TEXT_VCENTER ? p.y + (s.h - h) / 2 : p.y + s.h - h;
    return {x, y, w, h};
}

// Every page over the demonstration's main window, both framed by the window
// manager: what each part on a page's drawing area shows lies inside that
// area, so nothing is cut at its edges or hidden under the title bar.
TEST(PagesReal, EveryPageShowsItsPartsInsideItsDrawingArea)
{
    rt::PublicSet("Kv_Debug", 0);
    auto main = kvdemo::MakeMainWindow();
    rt::SetAppWindow(main);
    kvdemo::BuildMenuBar(main);
    main->show();
    rt::SetAppFocus(main);
    auto driver = std::make_shared<rt::XbpStatic>();
    driver->create(main->drawingArea(), {}, Point{0, 0}, Size{4, 4});
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(main)); }));

    struct Case {
        std::string name;
        std::function<bool()> open;
        std::size_t runsPast = 0;  // the child that runs past the right edge by design (1-based)
    };
    std::vector<Case> cases = {{"DemoDir", kvdemo::DemoDir},
                               {"KvDemoGR", kvdemo::KvDemoGR},
                               {"TextPB", kvdemo::TextPB},
                               {"MultiTextPB", kvdemo::MultiTextPB},
                               {"BitmapPB", kvdemo::BitmapPB},
                               {"TextST", kvdemo::TextST},
                               {"KvTools", kvdemo::KvTools, 25},  // the right column's note
                               {"BitmapST", kvdemo::BitmapST},
                               {"IconST", kvdemo::IconST},
                               {"SysIconST 1", [] { return kvdemo::SysIconST(1); }},
                               {"SysIconST 2", [] { return kvdemo::SysIconST(2); }},
                               {"FrameST", kvdemo::FrameST}};
    for (int type : {2, 8, 12}) cases.push_back({"DemoST " + std::to_string(type), [type] { return kvdemo::DemoST(type); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool looked = false;
        driver->lbClick = [&](const Value&, const Value&, rt::XbpWindow*) {
            auto page = std::dynamic_pointer_cast<rt::XbpDialog>(rt::AppDesktop()->childList().back());
            ASSERT_TRUE(page);
            ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(page)); }));
            looked = true;
            const Size room = page->drawingArea()->currentSize();
            const auto parts = page->drawingArea()->childList();
            for (std::size_t i = 0; i < parts.size(); ++i) {
                const Rect r = Shows(parts[i]);
                const bool pastRight = i + 1 == c.runsPast;
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.y + r.h <= room.h && (pastRight || r.x + r.w <= room.w))
                    << "part " << i + 1 << " shows " << r.x << "," << r.y << " " << r.w << "x" << r.h << " on "
                    << room.w << "x" << room.h;
            }
            rt::PostAppEvent(EVENT_CLOSE, {}, {}, page);
        };
        rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
        EXPECT_TRUE(c.open());
        EXPECT_TRUE(looked);
    }
    main->destroy();
}

}  // namespace

// Alt+F4 on the directory page while a folder of its tree is renamed in place:
// the folder gets the name typed, the page closes and its function returns.
TEST(PagesReal, AltF4DuringARenameOnTheDirectoryPageKeepsTheName)
{
    systest::TempDir tmp;
    std::filesystem::create_directories(tmp / "Old");
    auto main = MainWindow();
    auto driver = std::make_shared<rt::XbpStatic>();
    driver->create(main->drawingArea(), {}, Point{0, 0}, Size{4, 4});
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(main)); }));
    int phase = 0;
    bool pageGone = false;
    driver->lbClick = [&](const Value&, const Value&, rt::XbpWindow*) {
        switch (phase++) {
        case 0: {  // the page's loop: rename Old in place
            auto page = std::dynamic_pointer_cast<rt::XbpDialog>(rt::AppDesktop()->childList().back());
            ASSERT_TRUE(page);
            const x::Window win = x::WindowOf(page);
            ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::ActiveWindow() == win; }));
            auto selector = std::dynamic_pointer_cast<kv::KvDirSelector>(page->drawingArea()->childList().front());
            ASSERT_TRUE(selector);
            selector->setMarked(nullptr, rt::ToVirtual(tmp / "Old"));
            rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
            selector->rename(selector->XbpTreeView->getData());
            pageGone = page->status() != XBP_STAT_CREATE;
            break;
        }
        case 1: {  // the rename's loop
            x::Type("Fresh");
            const x::LeaveToLoop leave;
            x::Key("alt+F4");
            break;
        }
        }
    };
    rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
    const x::LoopWatchdog watchdog;
    EXPECT_TRUE(kvdemo::DemoDir());
    EXPECT_FALSE(watchdog.fired()) << "the page's function did not return";
    EXPECT_EQ(phase, 2);
    EXPECT_TRUE(pageGone);
    EXPECT_TRUE(std::filesystem::exists(tmp / "Fresh"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "Old"));
    main->destroy();
}
