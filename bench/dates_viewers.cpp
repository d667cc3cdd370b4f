// The month calendar from a month change to painted, the string viewer's
// update after a keystroke on a text of 255 characters, and the character
// table viewer from the call to its first painted inside.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchRuntime.h"
#include "KvResources.h"
#include "db/Db.h"
#include "dialogs/KvCalendar.h"
#include "dialogs/KvViewers.h"
#include "gui/App.h"
#include "gui/XbpBrowse.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "sys/Dates.h"
#include "sys/Drives.h"

using namespace rt;
using Clock = std::chrono::steady_clock;

namespace {
std::shared_ptr<XbpDialog> g_app;
std::shared_ptr<XbpStatic> g_driver;

void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_dates_viewers", kvbench::Resources::Registered)) return;
    g_app = kvbench::MakeAppWindow();
    g_driver = kvbench::MakeDriver(g_app->drawingArea());
    // The viewers' tables go to a folder of the benchmark's own.
    std::string dir = (std::filesystem::temp_directory_path() / "kvbench-XXXXXX").string();
    if (::mkdtemp(dir.data())) {
        SetDriveTable({Drive{'C', dir, DriveKind::Fixed, "", ""}});
        std::filesystem::current_path(dir);
    }
}

PartRef ViewerWindow()
{
    for (PartRef p = SetAppFocus(); p; p = p->setParent())
        if (std::dynamic_pointer_cast<XbpDialog>(p)) return p;
    return nullptr;
}

void CalendarMonthChangeToPainted(benchmark::State& state)
{
    EnsureRuntime();
    auto cal = rt::New<kv::KvCalendar>();
    cal->create(g_app->drawingArea(), {}, Point{20, 20});
    bool painted = false;
    cal->drawingArea->paint = [&painted](const Value&, const Value&, XbpWindow*) {
        if (painted) return;
        painted = true;
        PostAppEvent(EVENT_USER, {}, {}, g_driver);
    };
    Value mp1, mp2;
    PartRef target;
    int month = 0;
    for (auto _ : state) {
        painted = false;
        const auto start = Clock::now();
        cal->nMonth = month++ % 12 + 1;  // as the month box does
        cal->setDays();
        while (!painted) AppEvent(mp1, mp2, target, 100);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    cal->destroy();
}
BENCHMARK(CalendarMonthChangeToPainted)->UseManualTime()->Unit(benchmark::kMillisecond);

void StringInfoUpdateAfterAKeystroke(benchmark::State& state)
{
    EnsureRuntime();
    const std::string text(255, 'a');
    kvbench::RunInside(g_driver, [&] {
        PartRef window = ViewerWindow();
        std::shared_ptr<XbpBrowse> browse;
        std::function<void(const PartRef&)> find = [&](const PartRef& p) {
            for (const auto& c : p->childList()) {
                if (auto b = std::dynamic_pointer_cast<XbpBrowse>(c)) browse = b;
                find(c);
            }
        };
        if (window) find(window);
        if (!browse) {
            state.SkipWithError("no browse");
            return;
        }
        int n = 0;
        const auto kind = state.range(0);
        for (auto _ : state) {
            std::string typed = text;
            if (kind == 1) {
                kv::setBrowse(text.substr(0, 254), browse);  // the 255th is typed at the end
            } else if (kind == 2) {
                kv::setBrowse(text, browse);
                typed.erase(std::size_t(n++ % 255), 1);  // one character deleted somewhere
            } else {
                typed[std::size_t(n++ % 255)] = 'b';  // one character changed somewhere
            }
            const auto start = Clock::now();
            kv::setBrowse(typed, browse);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        }
        PostAppEvent(EVENT_CLOSE, {}, {}, window);
    });
    kv::KvStringInfo(text);
}
// Argument 1: the keystroke adds the 255th character at the end; 0: it changes one inside; 2: it deletes one inside.
BENCHMARK(StringInfoUpdateAfterAKeystroke)->Arg(1)->Arg(0)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void FontAsciiCallToPainted(benchmark::State& state)
{
    EnsureRuntime();
    const auto inside = [] {
        PartRef window = ViewerWindow();
        auto dlg = std::dynamic_pointer_cast<XbpDialog>(window);
        return kvbench::Watched{dlg ? dlg->drawingArea() : nullptr, window};
    };
    for (auto _ : state)
        if (!kvbench::TimeToFirstPaint(state, g_driver, inside, [] { kv::KvFontAscii(); })) break;
}
BENCHMARK(FontAsciiCallToPainted)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
