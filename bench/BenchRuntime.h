// Start-up shared by the benchmark programs: the runtime on the headless
// platform, once per program, with or without the program's resources; a
// paint of a window as it shows; and the time from a call to the first paint
// of the window it opens.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "KvResources.h"
#include "gra/Gra.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpPresSpace.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"

namespace kvbench {

enum class Resources { None, Registered };

// Answers true on the call that started the runtime, so the caller makes its
// own fixtures once.
inline bool StartRuntime(const char* program, Resources resources)
{
    if (rt::RuntimeStarted()) return false;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(program), nullptr};
    rt::RuntimeInit(argc, argv);
    if (resources == Resources::Registered) KvRegisterResources();
    return true;
}

// A plain application window for the parts under measure.
inline std::shared_ptr<rt::XbpDialog> MakeAppWindow()
{
    auto app = std::make_shared<rt::XbpDialog>();
    app->create(rt::AppDesktop(), {}, rt::Point{0, 0}, rt::Size{780, 600});
    rt::SetAppWindow(app);
    return app;
}

// Renders the part, children included, as it shows.
inline void PaintOnce(const rt::PartRef& part)
{
    static auto canvas = [] {
        auto b = std::make_shared<rt::XbpBitmap>();
        auto ps = std::make_shared<rt::XbpPresSpace>();
        b->create();
        ps->create();
        b->presSpace(ps);
        b->make(1, 1);
        return std::make_pair(b, ps);
    }();
    rt::PresSpaceRef window = part->lockPS();
    rt::GraBitBlt(canvas.second, window, rt::GraRect{0, 0, 0, 0}, rt::GraRect{0, 0, 0, 0});
    part->unlockPS();
}

// A part that runs a step first in the next loop that takes events, as a
// click posted to it is handled there.
inline std::shared_ptr<rt::XbpStatic> MakeDriver(const rt::PartRef& parent)
{
    auto driver = std::make_shared<rt::XbpStatic>();
    driver->create(parent, {}, rt::Point{0, 0}, rt::Size{2, 2});
    return driver;
}

inline void RunInside(const std::shared_ptr<rt::XbpStatic>& driver, std::function<void()> step)
{
    driver->lbClick = [step = std::move(step)](const rt::Value&, const rt::Value&, rt::XbpWindow*) { step(); };
    rt::PostAppEvent(EVENT_LBCLICK, rt::Value::list({0, 0}), {}, driver);
}

// The part whose first paint ends the measure, and the window to close then.
struct Watched {
    rt::PartRef painted, window;
};

// One iteration from calling `open`, which shows a window and takes events
// until it closes, to the first paint of the part that `watch` finds in it
// once it takes events. False, the benchmark skipped, when none was painted.
inline bool TimeToFirstPaint(benchmark::State& state, const std::shared_ptr<rt::XbpStatic>& driver,
                             const std::function<Watched()>& watch, const std::function<void()>& open)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> painted;
    RunInside(driver, [&painted, &watch] {
        const Watched w = watch();
        if (!w.painted || !w.window) return;
        w.painted->paint = [&painted, window = w.window](const rt::Value&, const rt::Value&, rt::XbpWindow*) {
            if (painted) return;
            painted = Clock::now();
            rt::PostAppEvent(EVENT_CLOSE, {}, {}, window);
        };
        w.painted->invalidateRect();
    });
    const auto start = Clock::now();
    open();
    if (!painted) {
        state.SkipWithError("the window was never painted");
        return false;
    }
    state.SetIterationTime(std::chrono::duration<double>(*painted - start).count());
    return true;
}

}  // namespace kvbench
