// The demonstration pages: each page from the call that opens it until its
// drawing area has been painted once (target: under 100 ms), and every page
// opened and closed 100 times, with the resident memory it leaves behind
// (target: under 2 MiB).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchRuntime.h"
#include "gra/Gra.h"
#include "gra/XbpBitmap.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "pages/Pages.h"

using namespace rt;

namespace {

std::shared_ptr<XbpDialog> g_app;

void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_pages", kvbench::Resources::Registered)) return;
    g_app = std::make_shared<XbpDialog>();
    g_app->create(nullptr, nullptr, Point{100, 60}, Size{780, 600}, {}, true);
    g_app->menuBar();
    SetAppWindow(g_app);
}

struct PageCall {
    const char* name;
    std::function<bool()> open;
};
const std::vector<PageCall> kPages = {
    {"KvDemoGR", kvdemo::KvDemoGR}, {"TextPB", kvdemo::TextPB}, {"MultiTextPB", kvdemo::MultiTextPB},
    {"BitmapPB", kvdemo::BitmapPB}, {"TextST", kvdemo::TextST},
    {"KvTools", kvdemo::KvTools},   {"BitmapST", kvdemo::BitmapST},
    {"IconST", kvdemo::IconST},     {"SysIconST1", [] { return kvdemo::SysIconST(1); }},
    {"SysIconST2", [] { return kvdemo::SysIconST(2); }},
    {"DemoST12", [] { return kvdemo::DemoST(12); }},
    {"DemoST2", [] { return kvdemo::DemoST(2); }},
    {"FrameST", kvdemo::FrameST},
};

// Opens the page; once its loop runs, paints it, notes the time and closes it.
double OpenPaintClose(const PageCall& page)
{
    using Clock = std::chrono::steady_clock;
    auto probe = std::make_shared<XbpStatic>();
    probe->create(g_app->drawingArea(), {}, Point{0, 0}, Size{1, 1});
    Clock::time_point t0, painted;
    probe->activate = [&](const Value&, const Value&, XbpWindow*) {
        auto dlg = std::dynamic_pointer_cast<XbpDialog>(AppDesktop()->childList().back());
        kvbench::PaintOnce(dlg->drawingArea());
        painted = Clock::now();
        PostAppEvent(EVENT_CLOSE, {}, {}, dlg);
    };
    PostAppEvent(EVENT_ACTIVATE, {}, {}, probe);
    t0 = Clock::now();
    page.open();
    probe->destroy();
    return std::chrono::duration<double>(painted - t0).count();
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void PageToPainted(benchmark::State& state)
{
    EnsureRuntime();
    const PageCall& page = kPages[std::size_t(state.range(0))];
    state.SetLabel(page.name);
    OpenPaintClose(page);  // fonts and pictures settle
    for (auto _ : state) state.SetIterationTime(OpenPaintClose(page));
}
BENCHMARK(PageToPainted)->DenseRange(0, int(kPages.size()) - 1)->UseManualTime()->Unit(benchmark::kMillisecond);

void EveryPage100Times(benchmark::State& state)
{
    EnsureRuntime();
    for (const auto& page : kPages) OpenPaintClose(page);
    const long before = ResidentKiB();
    for (auto _ : state)
        for (int round = 0; round < 100; ++round)
            for (const auto& page : kPages) OpenPaintClose(page);
    state.counters["rss_growth_KiB"] = double(ResidentKiB() - before);
}
BENCHMARK(EveryPage100Times)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
