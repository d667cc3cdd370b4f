// The open dialog from the call to painted on a folder of 5,000 files (and
// its list view from the click to painted), and a
// second copy of the demonstration from its start to its end, with this
// program, the first copy, brought to the front.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "KvResources.h"
#include "files/KvGoodies.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "sys/Paths.h"
#include "win/CommonDialogs.h"

// Passed to posix_spawn so the spawned demonstration gets this process's environment, including
// the QT_QPA_PLATFORM and XDG_RUNTIME_DIR that EnsureRuntime sets.
extern char** environ;

using namespace rt;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// The owner of every dialog opened here; it is made once by EnsureRuntime and kept for the rest of
// the process.
std::shared_ptr<XbpDialog> g_app;
// Stays empty until FolderOf5000 first runs, and that emptiness is how FolderOf5000 knows the
// files are not made yet.
std::string g_folder;

void EnsureRuntime()
{
    // Every benchmark calls this, so the setup below runs at most once per process.
    if (RuntimeStarted()) return;
    // The 0 keeps a QT_QPA_PLATFORM that is already set, so a run on a real display keeps its
    // display; only when the variable is unset does Qt draw offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // mkdtemp fills in the trailing XXXXXX in place, hence t.data(); if it fails, /tmp is used
    // instead.
    static std::string runtimeDir = [] {
        std::string t = (fs::temp_directory_path() / "kvbench-files-XXXXXX").string();
        return mkdtemp(t.data()) ? t : std::string("/tmp");
    }();
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    // Static so argc and argv stay valid after EnsureRuntime returns, for anything RuntimeInit
    // keeps of them.
    static int argc = 1;
    static char name[] = "bench_files";
    static char* argv[] = {name, nullptr};
    RuntimeInit(argc, argv);
    KvRegisterResources();
    g_app = std::make_shared<XbpDialog>();
    // The same title is handed to KvUnique in SecondCopyToEnd.
    g_app->title = "KORVANE Library Demo";
    g_app->create(AppDesktop(), {}, Point{0, 0}, Size{780, 600});
    SetAppWindow(g_app);
}

const std::string& FolderOf5000()
{
    // The 5,000 files are made once per process; later calls return the cached path.
    if (g_folder.empty()) {
        g_folder = (fs::temp_directory_path() / "kvbench-5000").string();
        fs::create_directories(g_folder);
        for (int i = 0; i < 5000; ++i) {
            const fs::path p = fs::path(g_folder) / ("file-" + std::to_string(i) + ".txt");
            // Existing files are left alone, so a folder from an earlier run is reused; each new
            // file holds its own index as text.
            if (!fs::exists(p)) std::ofstream(p) << i;
        }
    }
    return g_folder;
}

// The open dialog in a virtual folder, until the timers under measure close it.
void OpenDialogIn(const std::string& folder)
{
    // Zero-filled, so the dialog starts with an empty file name and has 260 bytes for the chosen
    // one.
    std::string buffer(260, '\0');
    OPENFILENAMEA ofn;
    ofn.hwndOwner = g_app->getHWND();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    // Blocks in the dialog's loop until a poll timer rejects it, which is why all measuring
    // happens in the timer callbacks.
    GetOpenFileNameA(&ofn);
}

void OpenDialogToPainted(benchmark::State& state)
{
    EnsureRuntime();
    const std::string folder = ToVirtual(FolderOf5000());
    for (auto _ : state) {
        // Set only once the list has shown all 5,000 rows, so an empty value after the dialog
        // returns means it never did.
        std::optional<Clock::time_point> painted;
        int rows = 0;
        // Looks every millisecond: once the list holds the folder, it is drawn and the dialog closes.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Null until the dialog appears; the callback then returns and tries again on the next
            // tick.
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The view shown: the detail view or the list.
            auto* list = dlg ? dlg->findChild<QAbstractItemView*>(QStringLiteral("treeView")) : nullptr;
            if (list && !list->isVisible()) list = dlg->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (!list || !list->model()) return;
            rows = list->model()->rowCount(list->rootIndex());
            // The model fills in as the folder is read; 5,000 matches the number of files
            // FolderOf5000 makes.
            if (rows < 5000) return;
            // grab() makes the viewport render now, so the time taken includes the painting.
            list->viewport()->grab();
            painted = Clock::now();
            // Stopped before reject so that no later tick acts on a closing dialog; reject is what
            // ends GetOpenFileNameA.
            poll.stop();
            dlg->reject();
        });
        // A 1 ms interval, so each reading can be late by about a millisecond.
        poll.start(1);
        const auto start = Clock::now();
        OpenDialogIn(folder);
        if (!painted) {
            state.SkipWithError("the dialog never showed the folder");
            break;
        }
        // With UseManualTime, this interval is the time reported, not the loop's own time.
        state.SetIterationTime(std::chrono::duration<double>(*painted - start).count());
        state.counters["rows"] = rows;
    }
}
BENCHMARK(OpenDialogToPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The same folder's dialog switched to its list (which sizes its items by the widest name): from the click to painted.
void ListViewToPainted(benchmark::State& state)
{
    EnsureRuntime();
    const std::string folder = ToVirtual(FolderOf5000());
    for (auto _ : state) {
        std::optional<Clock::time_point> clicked, painted;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* list = dlg ? dlg->findChild<QAbstractItemView*>(QStringLiteral("listView")) : nullptr;
            auto* button = dlg ? dlg->findChild<QAbstractButton*>(QStringLiteral("listModeButton")) : nullptr;
            // Nothing is clicked until the whole folder is listed, so only the switch itself is
            // timed.
            if (!list || !button || !list->model() || list->model()->rowCount() < 5000) return;
            if (!clicked) {
                clicked = Clock::now();
                // Returns after clicking, so the paint is looked for on a later tick, once the
                // switch has been handled.
                button->click();
                return;
            }
            // The list view stays hidden until the switch takes effect.
            if (!list->isVisible()) return;
            list->viewport()->grab();
            painted = Clock::now();
            poll.stop();
            dlg->reject();
        });
        poll.start(1);
        OpenDialogIn(folder);
        if (!painted) {
            state.SkipWithError("the dialog never showed its list");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*painted - *clicked).count());
    }
}
BENCHMARK(ListViewToPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

#ifdef KV_DEMO_PROGRAM
void SecondCopyToEnd(benchmark::State& state)
{
    EnsureRuntime();
    // The static makes KvUnique run once per process, registering this copy under the title given
    // to g_app.
    static const bool first = [] {
        kv::KvUnique("XbpDialog", "KvDemo", "KORVANE Library Demo");
        return true;
    }();
    (void)first;
    for (auto _ : state) {
        // A writable array, because posix_spawn takes argv as non-const char pointers.
        char program[] = KV_DEMO_PROGRAM;
        char* argv[] = {program, nullptr};
        pid_t pid = 0;
        const auto start = Clock::now();
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("the demonstration did not start");
            break;
        }
        int status = 0;
        // This copy answers the knock while it waits.
        while (waitpid(pid, &status, WNOHANG) != pid) {
            Value mp1, mp2;
            PartRef target;
            // An event is handed to its target only when AppEvent returned a nonzero event and a
            // target came with it.
            if (int n = AppEvent(mp1, mp2, target, 1); n && target) target->handleEvent(n, mp1, mp2);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // A signal or a nonzero exit code counts as failure; the time is recorded before this
        // check.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the second copy did not end by itself");
            break;
        }
    }
}
BENCHMARK(SecondCopyToEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
#endif

}  // namespace

BENCHMARK_MAIN();
