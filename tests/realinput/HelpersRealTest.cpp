// The timed message on a real screen: it is there, framed in red, in
// the middle of the screen for the time asked, although the GUI thread
// sleeps all the while.
#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "Kv.h"
#include "dialogs/KvHelpers.h"
#include "gra/Colors.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/Native.h"
#include "gui/XbpDialog.h"
#include "support/RealInput.h"

namespace {

using rt::Point;
using rt::Size;
using Clock = std::chrono::steady_clock;
namespace x = kvtest::x;

// The program's main window, made and shown.
std::shared_ptr<rt::XbpDialog> MainWindow()
{
    auto app = std::make_shared<rt::XbpDialog>();
    app->title = "Main";
    app->create(rt::AppDesktop(), {}, Point{20, 20}, Size{400, 300});
    rt::SetAppWindow(app);
    return app;
}

TEST(KvShowMsgReal, TheBoxIsOnTheScreenForTheTimeAsked)
{
    auto app = MainWindow();
    ASSERT_TRUE(x::WaitDrawn(app)) << "the application window never showed";

    const Size screen = rt::AppDesktop()->currentSize();
    const int left = (screen.w - 200) / 2, top = screen.h - (screen.h - 100) / 2 - 100;
    const auto red = rt::ColorRgb(GRA_CLR_RED);
    const rt::Rgb behind = x::ScreenPixel(left + 16, top + 16);
    ASSERT_NE(x::ScreenPixel(left + 4, top + 50), red);

    // Watches the screen while the GUI thread sleeps in the call.
    std::atomic<bool> stop{false};
    Clock::time_point first{}, last{};
    bool inside = true;
    rt::Rgb insideColour{};
    std::thread watcher([&] {
        while (!stop) {
            if (x::ScreenPixel(left + 4, top + 50) == red) {
                const auto now = Clock::now();
                if (first == Clock::time_point{}) {
                    first = now;
                    const rt::Rgb in = x::ScreenPixel(left + 16, top + 16);
                    insideColour = in;
                    inside = in != red && in != behind &&
                             x::ScreenPixel(left + 100, top + 4) == red;
                }
                last = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    rt::SetTimeScale(0.5);
    const auto start = Clock::now();
    EXPECT_TRUE(kv::KvShowMsg("Saved", 1.2));
    const auto end = Clock::now();
    rt::SetTimeScale(1);
    x::Settle(100);
    stop = true;
    watcher.join();

    ASSERT_NE(first, Clock::time_point{}) << "the box never reached the screen";
    EXPECT_TRUE(inside) << "a red band round the box's inside";
    EXPECT_EQ(insideColour, rt::ColorRgb(GRA_CLR_WHITE)) << "the box is white inside";
    const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    EXPECT_LT(ms(first - start), ms(end - first)) << "shown before the wait";
    EXPECT_GE(ms(last - first), 500) << "on the screen for about 0.6 s of the 1.2 asked (time scale 0.5)";
    EXPECT_GE(ms(end - start), 600);
    EXPECT_NE(x::ScreenPixel(left + 4, top + 50), red) << "gone afterwards";
    app->destroy();
}

// A minimised window of the program is never exposed: the box is shown
// without waiting for it, as quickly as with every window on the screen.
TEST(KvShowMsgReal, AMinimisedWindowDoesNotHoldTheBoxUp)
{
    auto app = MainWindow();
    ASSERT_TRUE(x::WaitDrawn(app)) << "the application window never showed";
    x::RequestIconify(x::WindowOf(app));
    ASSERT_TRUE(x::WaitFor([&] { return x::Iconic(x::WindowOf(app)); })) << "the window was not minimised";
    ASSERT_TRUE(x::WaitFor([&] {
        return rt::OnGui([&] { return rt::detail::WidgetOf(app.get())->isMinimized(); });
    }));
    // The toolkit gives up waiting for a window after half a second.
    const auto start = Clock::now();
    EXPECT_TRUE(kv::KvShowMsg("Saved", 0));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 450);
    app->destroy();
}

// Nor does a window on another desktop, which the manager keeps off the screen.
TEST(KvShowMsgReal, AWindowOnAnotherDesktopDoesNotHoldTheBoxUp)
{
    auto app = MainWindow();
    ASSERT_TRUE(x::WaitDrawn(app)) << "the application window never showed";
    x::RequestDesktop(x::WindowOf(app), 1);
    ASSERT_TRUE(x::WaitFor([&] { return !x::Viewable(x::WindowOf(app)); })) << "the window stayed on this desktop";
    ASSERT_TRUE(x::WaitFor([&] {
        return rt::OnGui([&] { return !rt::detail::WidgetOf(app.get())->windowHandle()->isExposed(); });
    }));
    const auto start = Clock::now();
    EXPECT_TRUE(kv::KvShowMsg("Saved", 0));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 450);
    x::RequestDesktop(x::WindowOf(app), 0);
    app->destroy();
}

}  // namespace
