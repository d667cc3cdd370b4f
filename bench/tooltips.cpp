// The tooltip thread: the CPU it uses while the pointer rests, and how soon a
// tip is painted once the pointer has rested long enough. The pointer is
// played through the GUI thread's queue, as the input filter would queue it.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "BenchRuntime.h"
#include "buttons/KvToolHelp.h"
#include "buttons/TipEdit.h"
#include "db/Db.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"

using namespace rt;
using Clock = std::chrono::steady_clock;

namespace {

std::filesystem::path g_dir;
std::shared_ptr<XbpDialog> g_window;
std::shared_ptr<XbpPushButton> g_tagged, g_missing;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes and dispatches the GUI thread's events for `ms`, or until done() holds.
template <class F>
bool Loop(int ms, F done)
{
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    Value mp1, mp2;
    PartRef target;
    while (!done()) {
        if (Clock::now() >= until) return false;
        // A program's loop waits for its next event; short slices only so that done() is seen.
        int n = AppEvent(mp1, mp2, target, 5);
        if (n && target) target->handleEvent(n, mp1, mp2);
    }
    return true;
}

void Idle(int ms)
{
    Loop(ms, [] { return false; });
}

// Queues pointer motion on the part and lets the GUI thread take it; answers when it was taken.
Clock::time_point PointAt(const PartRef& part, Point p)
{
    PostAppEvent(EVENT_MOTION, ToValue(p), {}, part);
    Value mp1, mp2;
    PartRef target;
    for (;;) {
        int n = AppEvent(mp1, mp2, target, 1);
        if (n && target) target->handleEvent(n, mp1, mp2);
        if (n == EVENT_MOTION && target == part) return Clock::now();
    }
}

// The CPU time of the process's thread of that name, in milliseconds (-1 when not found).
double ThreadCpuMs(const std::string& name)
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    double ms = -1;
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        if (line != name) continue;
        // The per-thread CPU clock of a thread id (see clock_getcpuclockid).
        pid_t tid = pid_t(std::stol(e->d_name));
        clockid_t clock = clockid_t((~unsigned(tid) << 3) | 6u);
        timespec ts{};
        if (clock_gettime(clock, &ts) == 0) ms = ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
        break;
    }
    closedir(tasks);
    return ms;
}

double OwnCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void Setup()
{
    if (!kvbench::StartRuntime("bench_tooltips", kvbench::Resources::Registered)) return;

    g_dir = std::filesystem::temp_directory_path() / ("kvbench-tips-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_dir);
    std::filesystem::current_path(g_dir);
    kv::MakeHelp("KTOOL");
    DbUseArea(true, {}, "KTOOL", "SEED", false, false);
    DbCreateIndex("KTOOL", "PROG_NAME", Value(Block([](const Array&) { return FieldGet("PROG_NAME"); })));
    for (int i = 1; i <= 200; ++i) {
        DbAppend();
        FieldPut("PROG_NAME", "MAIN" + std::to_string(i));
        FieldPut("T_STRING", "The tip of sample button number " + std::to_string(i));
    }
    DbCloseArea();

    g_window = std::make_shared<XbpDialog>();
    g_window->create(AppDesktop(), {}, Point{50, 50}, Size{500, 300});
    auto make = [](Point pos, const char* key) {
        auto b = std::make_shared<XbpPushButton>();
        b->caption = "Sample";
        b->helpLink = kv::ToolHelpLabel::New();
        b->cargo = key;
        b->create(g_window->drawingArea(), {}, pos, Size{120, 30});
        return b;
    };
    g_tagged = make({40, 40}, "MAIN117");
    g_missing = make({200, 40}, "NOTTHERE");
    Idle(100);
}

std::shared_ptr<kv::KvToolHelp> StartHelp()
{
    auto help = kv::KvToolHelp::New();
    help->start();
    Idle(50);
    return help;
}

void StopHelp(const std::shared_ptr<kv::KvToolHelp>& help)
{
    help->stop();
    Loop(5000, [&] { return !help->active(); });
    help->synchronize();
}

// CPU used over 10 s of a resting pointer: with the tip up (1), on a tagged
// control whose key the table lacks, so that every poll seeks (0), and without
// a tooltip thread, the GUI thread's own share for comparison (2).
void RestingPointerCpu(benchmark::State& state)
{
    Setup();
    const int mode = int(state.range(0));
    const char* what[] = {"on a key the table lacks", "with the tip up", "without a tooltip thread"};
    for (auto _ : state) {
        std::shared_ptr<kv::KvToolHelp> help = mode == 2 ? nullptr : StartHelp();
        PointAt(mode == 1 ? g_tagged : g_missing, {20, 10});
        Idle(1000);  // past the rest time: the tip is up, or the lookups repeat
        if (mode == 1 && !help->tipView().shown) state.SkipWithError("no tip came up");
        rusage r0{};
        getrusage(RUSAGE_SELF, &r0);
        const double thread0 = ThreadCpuMs("KvToolHelp"), gui0 = OwnCpuMs();
        const auto t0 = Clock::now();
        Idle(10000);
        const double wall = Ms(Clock::now() - t0);
        const double thread = help ? ThreadCpuMs("KvToolHelp") - thread0 : 0, gui = OwnCpuMs() - gui0;
        rusage r1{};
        getrusage(RUSAGE_SELF, &r1);
        auto tv = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        const double process = tv(r1.ru_utime) + tv(r1.ru_stime) - tv(r0.ru_utime) - tv(r0.ru_stime);
        state.SetIterationTime(wall / 1e3);
        state.counters["tooltip_thread_cpu_ms"] = thread;
        state.counters["gui_thread_cpu_ms"] = gui;
        state.counters["process_cpu_ms"] = process;
        if (help)
            std::printf("resting %s: tooltip thread %.2f ms CPU over %.1f s (target <= 10 ms); GUI thread %.2f ms; "
                        "process %.2f ms\n",
                        what[mode], thread, wall / 1e3, gui, process);
        else
            std::printf("resting %s: GUI thread %.2f ms CPU over %.1f s; process %.2f ms\n", what[mode], gui,
                        wall / 1e3, process);
        if (help) StopHelp(help);
    }
}
BENCHMARK(RestingPointerCpu)->Arg(1)->Arg(0)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// From the end of the rest to the tip drawn and shown. The thread starts its
// rest clock at the first poll that sees the pointer arrive and shows the tip
// at the first poll past nTipSensitivity, so polls on a 200 ms grid put the tip
// 100 to 300 ms after the pointer's own rest end (with 0.5 s); what the thread
// adds beyond its poll is the time from the poll's request to the painted tip.
void RestToPaintedTip(benchmark::State& state)
{
    Setup();
    constexpr int kSamples = 12;
    for (auto _ : state) {
        auto help = StartHelp();
        std::vector<double> latency, cost;
        for (int i = 0; i < kSamples; ++i) {
            // Away onto the window, then rest on the button at a new spot.
            PointAt(g_window->drawingArea(), {300 + i, 200});
            Loop(2000, [&] { return !help->tipView().shown; });
            Idle(150 + 37 * i % 200);  // spread the arrivals over the poll phase
            auto count = help->tipView().count;
            const auto arrived = PointAt(g_tagged, {10 + i, 10});
            if (!Loop(3000, [&] { return help->tipView().count > count; })) {
                state.SkipWithError("no tip came up");
                break;
            }
            const auto view = help->tipView();
            const auto restEnd = arrived + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(help->nTipSensitivity));
            latency.push_back(Ms(view.paintedAt - restEnd));
            cost.push_back(Ms(view.paintedAt - view.requestedAt));
        }
        StopHelp(help);
        if (latency.empty()) continue;
        std::sort(latency.begin(), latency.end());
        std::sort(cost.begin(), cost.end());
        auto mean = [](const std::vector<double>& v) {
            return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
        };
        state.SetIterationTime(mean(latency) / 1e3);
        state.counters["rest_end_to_tip_mean_ms"] = mean(latency);
        state.counters["rest_end_to_tip_max_ms"] = latency.back();
        state.counters["poll_to_tip_max_ms"] = cost.back();
        std::printf("pointer's rest end to painted tip over %zu tips: min %.1f ms, mean %.1f ms, max %.1f ms "
                    "(the poll grid alone gives 100 to 300 ms)\n",
                    latency.size(), latency.front(), mean(latency), latency.back());
        std::printf("beyond the poll interval (poll's request to painted tip): mean %.2f ms, max %.2f ms "
                    "(target < 20 ms)\n",
                    mean(cost), cost.back());
    }
}
BENCHMARK(RestToPaintedTip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_dir.empty()) {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(g_dir);
    }
    return 0;
}
