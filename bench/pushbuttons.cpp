// Push buttons: filling a window with 100 three-caption buttons (text,
// bitmap and icon), and painting that window again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchRuntime.h"
#include "buttons/KvPushButton.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"

using namespace rt;

namespace {
std::shared_ptr<XbpDialog> g_window;

void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_pushbuttons", kvbench::Resources::Registered)) return;
    g_window = std::make_shared<XbpDialog>();
    g_window->create(AppDesktop(), {}, Point{0, 0}, Size{780, 600});
}

// Ten rows of ten buttons of 76 by 50.
std::vector<kv::KvPushButtonRef> Fill(const PartRef& area)
{
    std::vector<kv::KvPushButtonRef> buttons;
    buttons.reserve(100);
    for (int i = 0; i < 100; ++i) {
        auto b = rt::New<kv::KvPushButton>();
        b->type = i % 2 ? KV_3D : KV_FLYOVER;
        b->caption = "Button " + std::to_string(i);
        b->captionPos = Value::list({4, 30});
        b->captionSize = Value::list({68, 15});
        b->Bitmap = BITMAP_TREE;
        b->bitmapPos = Value::list({5, 5});
        b->Icon = ICON_FOLDER;
        b->iconPos = Value::list({40, 5});
        b->iconSize = Value::list({20, 20});
        b->create(area, {}, Point{(i % 10) * 77, (i / 10) * 52}, Size{76, 50});
        buttons.push_back(b);
    }
    return buttons;
}

int CountParts(const PartRef& part)
{
    int n = 0;
    for (const auto& child : part->childList()) n += 1 + CountParts(child);
    return n;
}

void CreateHundredButtons(benchmark::State& state)
{
    EnsureRuntime();
    auto area = g_window->drawingArea();
    int parts = 0;
    for (auto _ : state) {
        auto buttons = Fill(area);
        state.PauseTiming();
        parts = CountParts(area);
        for (auto& b : buttons) b->destroy();
        state.ResumeTiming();
    }
    state.counters["widgets"] = parts;
    state.counters["widgets_per_button"] = parts / 100.0;
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(CreateHundredButtons)->Unit(benchmark::kMillisecond);

void RepaintHundredButtons(benchmark::State& state)
{
    EnsureRuntime();
    auto area = g_window->drawingArea();
    auto buttons = Fill(area);
    int colour = GRA_CLR_PALEGRAY;
    for (auto _ : state) {
        // A new background paints the window and everything on it at once.
        colour = colour == GRA_CLR_PALEGRAY ? GRA_CLR_WHITE : GRA_CLR_PALEGRAY;
        area->setColorBG(colour);
    }
    state.counters["widgets"] = CountParts(area);
    for (auto& b : buttons) b->destroy();
}
BENCHMARK(RepaintHundredButtons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
