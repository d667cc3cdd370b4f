// Demonstration pages under a window manager: a page comes up active over
// the application window, a real Esc closes it and the application window is
// active again; a modeless page leaves the application window usable, the
// bar graph page does not.
#include <gtest/gtest.h>

#include "Kv.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "pages/Pages.h"
#include "support/RealInput.h"

namespace {

using rt::Point;
using rt::Size;
using rt::Value;
namespace x = kvtest::x;

TEST(PagesReal, PageIsActiveEscClosesItAndOnlyTheBarGraphPageIsModal)
{
    auto main = std::make_shared<rt::XbpDialog>();
    main->title = "Main";
    main->create(rt::AppDesktop(), {}, Point{40, 60}, Size{780, 600});
    rt::SetAppWindow(main);
    rt::SetAppFocus(main);
    rt::PublicSet("Kv_Debug", 0);  // the text page opens no string viewer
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

}  // namespace
