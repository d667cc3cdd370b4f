// The demonstration's main window, complete: building it (bar, information
// panel, buttons, date field, icons, angled texts, picture frame with its
// flower, notes) and repainting the whole of it, rendered through a window
// space as a copy of it reads it back.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchRuntime.h"
#include "gra/Gra.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpPresSpace.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "shell/KvDemo.h"

using namespace rt;

namespace {

std::shared_ptr<XbpDialog> FullMainWindow()
{
    kvbench::StartRuntime("bench_demo_main_window", kvbench::Resources::Registered);
    setenv("KV_RUNTIME_FOLDER", KV_RUN_DIR "/runtime", 0);
    PublicSet("Kv_Debug", 0);
    auto main = kvdemo::MakeMainWindow();
    SetAppWindow(main);
    kvdemo::BuildMenuBar(main);
    kvdemo::BuildMainContent(main);
    return main;
}

void BuildMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto main = FullMainWindow();
        state.PauseTiming();
        main->destroy();
        state.ResumeTiming();
    }
}
BENCHMARK(BuildMainWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void RepaintMainWindow(benchmark::State& state)
{
    auto main = FullMainWindow();
    kvbench::PaintOnce(main);  // the first paint settles fonts and caches
    for (auto _ : state) kvbench::PaintOnce(main);
    main->destroy();
}
BENCHMARK(RepaintMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
