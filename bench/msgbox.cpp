// A message box from the call to its first painted inside.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchRuntime.h"
#include "dialogs/KvMsgBox.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"

using namespace rt;

namespace {
std::shared_ptr<XbpDialog> g_app;
std::shared_ptr<XbpStatic> g_driver;

void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_msgbox", kvbench::Resources::Registered)) return;
    // Every button caption gets the same text before any box is made.
    for (const char* cap : {"CAP_OK", "CAP_CANCEL", "CAP_ABORT", "CAP_RETRY", "CAP_IGNORE", "CAP_YES", "CAP_NO"})
        PublicSet(cap, "OK");
    g_app = kvbench::MakeAppWindow();
    g_driver = kvbench::MakeDriver(g_app->drawingArea());
}

void MessageBoxToFirstPaint(benchmark::State& state)
{
    EnsureRuntime();
    // The box's inside holds the focused button.
    const auto inside = [] {
        // The focused part's parent is taken as the inside and its grandparent is watched too;
        // both are null while no part has focus.
        PartRef button = SetAppFocus();
        PartRef in = button ? button->setParent() : nullptr;
        return kvbench::Watched{in, in ? in->setParent() : nullptr};
    };
    for (auto _ : state)
        if (!kvbench::TimeToFirstPaint(state, g_driver, inside, [] {
                kv::KvMsgBox("The changes could not be saved.\rPlease try again.", "Notice");
            }))
            break;
}
BENCHMARK(MessageBoxToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
