// Posted-and-taken events per second, within the GUI thread and across threads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <thread>

#include "BenchRuntime.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"

using namespace rt;

namespace {
std::shared_ptr<XbpDialog> g_target;

void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_events", kvbench::Resources::None)) return;
    g_target = std::make_shared<XbpDialog>();
    g_target->create(AppDesktop(), {}, Point{0, 0}, Size{200, 100}, {}, false);
}

void PostAndTakeSameThread(benchmark::State& state)
{
    EnsureRuntime();
    Value mp1, mp2;
    PartRef target;
    for (auto _ : state) {
        PostAppEvent(EVENT_USER, 1, {}, g_target);
        benchmark::DoNotOptimize(AppEvent(mp1, mp2, target));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PostAndTakeSameThread);

void PostFromWorkerTakeOnGui(benchmark::State& state)
{
    EnsureRuntime();
    constexpr int kBatch = 10000;
    Value mp1, mp2;
    PartRef target;
    for (auto _ : state) {
        std::thread worker([] {
            for (int i = 0; i < kBatch; ++i) PostAppEvent(EVENT_USER, i, {}, g_target);
        });
        for (int i = 0; i < kBatch; ++i) AppEvent(mp1, mp2, target);
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(PostFromWorkerTakeOnGui)->Unit(benchmark::kMillisecond);

void RunOnGuiHop(benchmark::State& state)
{
    EnsureRuntime();
    // A worker asks the GUI thread to run a step and waits for it; the GUI
    // thread sits in its loop meanwhile, as a program does.
    constexpr int kHops = 1000;
    for (auto _ : state) {
        std::thread worker([] {
            for (int i = 0; i < kHops; ++i) RunOnGui([] {});
            PostAppEvent(EVENT_USER, {}, {}, g_target);
        });
        Value mp1, mp2;
        PartRef target;
        while (AppEvent(mp1, mp2, target) != EVENT_USER) {
        }
        worker.join();
    }
    state.SetItemsProcessed(state.iterations() * kHops);
}
BENCHMARK(RunOnGuiHop)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
