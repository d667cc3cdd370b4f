// A bar graph of twelve bars from the call to its last bar painted, and a
// sound from the call to its return.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "BenchRuntime.h"
#include "KvResources.h"
#include "dialogs/KvGraph.h"
#include "dialogs/KvHelpers.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "win/Sound.h"

using namespace rt;
using Clock = std::chrono::steady_clock;

namespace {
std::shared_ptr<XbpDialog> g_app;

// Only the first call makes the application window that each graph is drawn in.
void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_dialogs", kvbench::Resources::Registered)) return;
    g_app = kvbench::MakeAppWindow();
}

void GraphOfTwelveBarsToPainted(benchmark::State& state)
{
    EnsureRuntime();
    // Four groups of three values, which makes twelve bars, labelled by quarter and by the three
    // series names.
    const std::vector<std::vector<double>> values{{120, 340, 560}, {780, 410, 230}, {650, 90, 300}, {850, 500, 20}};
    for (auto _ : state) {
        const auto start = Clock::now();
        auto graph = kv::KvGraph(g_app->drawingArea(), Point{10, 10}, Size{500, 205}, "Quarters", "Units", values,
                                 {"Q1", "Q2", "Q3", "Q4"}, {"N", "S", "W"});
        // The last bar made is the last to paint.
        PartRef area;
        // Of the graph's inner children, the last recessed-rectangle static supplies the area that
        // holds the bars.
        for (const PartRef& c : std::static_pointer_cast<kv::KvStatic>(graph)->drawingArea->childList())
            if (auto s = std::dynamic_pointer_cast<kv::KvStatic>(c); s && s->type == XBPSTATIC_TYPE_RECESSEDRECT)
                area = s->drawingArea;
        const PartRef last = area ? area->childList().back() : nullptr;
        if (!last) {
            state.SkipWithError("no bars");
            break;
        }
        std::optional<Clock::time_point> painted;
        // Only the first paint is noted, so later repaints do not move the end of the measure.
        last->paint = [&painted](const Value&, const Value&, XbpWindow*) {
            if (!painted) painted = Clock::now();
        };
        Value mp1, mp2;
        PartRef target;
        // Events are handled one at a time with a 1 ms wait each, for at most 2 seconds, and each
        // is dispatched to its target.
        while (!painted && Clock::now() - start < std::chrono::seconds(2)) {
            const int n = AppEvent(mp1, mp2, target, 1);
            if (target) target->handleEvent(n, mp1, mp2);
        }
        if (!painted) {
            state.SkipWithError("the graph was never painted");
            break;
        }
        // Timed from just before KvGraph was called, so the graph's construction is counted along
        // with its painting.
        state.SetIterationTime(std::chrono::duration<double>(*painted - start).count());
        // Destroyed so that the next iteration builds a new graph from scratch.
        graph->destroy();
    }
}
BENCHMARK(GraphOfTwelveBarsToPainted)->UseManualTime()->Unit(benchmark::kMillisecond);

// Into a sound device that writes a file, so that there is a device whatever the machine has.
void PlayWavCallToReturn(benchmark::State& state)
{
    // An ALSA configuration whose default device writes a WAV file and sends its output to a null
    // device.
    const auto dir = std::filesystem::temp_directory_path() / "kv-bench-sound";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "asound.conf") << "pcm.!default { type file; slave.pcm { type null }; file \""
                                       << (dir / "played.wav").string() << "\"; format \"wav\" }\n";
    // Overwrites any existing ALSA_CONFIG_PATH, so that the file device is the one used.
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    const std::string wav = std::string(KV_RUN_DIR) + "/bCrash.wav";
    for (auto _ : state) {
        const auto start = Clock::now();
        kv::KvPlayWav(wav);
        // Only the time to return from KvPlayWav is recorded. Waiting for playback to end comes
        // after it, so the next call does not start while a sound is still playing.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        while (SoundPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(PlayWavCallToReturn)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
