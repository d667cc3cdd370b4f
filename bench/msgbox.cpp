// A message box from the call to its first painted inside.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>

#include "BenchRuntime.h"
#include "dialogs/KvMsgBox.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"

using namespace rt;
using Clock = std::chrono::steady_clock;

namespace {
std::shared_ptr<XbpDialog> g_app;
std::shared_ptr<XbpStatic> g_driver;

void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_msgbox", kvbench::Resources::Registered)) return;
    for (const char* cap : {"CAP_OK", "CAP_CANCEL", "CAP_ABORT", "CAP_RETRY", "CAP_IGNORE", "CAP_YES", "CAP_NO"})
        PublicSet(cap, "OK");
    g_app = std::make_shared<XbpDialog>();
    g_app->create(AppDesktop(), {}, Point{0, 0}, Size{780, 600});
    SetAppWindow(g_app);
    g_driver = std::make_shared<XbpStatic>();
    g_driver->create(g_app->drawingArea(), {}, Point{0, 0}, Size{2, 2});
}

void MessageBoxToFirstPaint(benchmark::State& state)
{
    EnsureRuntime();
    for (auto _ : state) {
        std::optional<Clock::time_point> painted;
        // Runs first in the box's own loop: waits for its inside to be painted, then closes it.
        g_driver->lbClick = [&painted](const Value&, const Value&, XbpWindow*) {
            PartRef button = SetAppFocus();
            PartRef inside = button ? button->setParent() : nullptr;
            PartRef box = inside ? inside->setParent() : nullptr;
            if (!box) return;
            inside->paint = [&painted, box](const Value&, const Value&, XbpWindow*) {
                if (painted) return;
                painted = Clock::now();
                PostAppEvent(EVENT_CLOSE, {}, {}, box);
            };
            inside->invalidateRect();
        };
        PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, g_driver);
        const auto start = Clock::now();
        kv::KvMsgBox("The changes could not be saved.\rPlease try again.", "Notice");
        if (!painted) {
            state.SkipWithError("the box was never painted");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*painted - start).count());
    }
}
BENCHMARK(MessageBoxToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
