// The folder tree selector and the shell file operation:
// - a selector created and marked at a start folder six levels deep (target: under 50 ms);
// - a folder of 10,000 subfolders expanded, to painted (target: under 150 ms),
//   beside its yardstick: a QTreeView over a QStandardItemModel that reads the
//   same level ahead (each new item's subfolders, to know whether it opens),
//   taking turns with it; wall and CPU time, the ratio of the CPU times the
//   median of the per-pair ratios;
// - a tree of 1,000 files (100 MB) copied, and a tree of 10,000 files deleted,
//   each beside `cp -r` / `rm -r` run on the same trees (target: within 1.3x; counter "vs_tool").
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QStandardItemModel>
#include <QTreeView>

#include "BenchRuntime.h"
#include "ScreenPhases.h"
#include "files/KvDirSelector.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "sys/Drives.h"
#include "win/ShellFileOp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string TempFolder()
{
    std::string templ = (fs::temp_directory_path() / "kvfiles-bench-XXXXXX").string();
    if (!::mkdtemp(templ.data())) std::abort();
    return templ;
}

// Runs a program from an argument vector and waits for it.
void Run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) std::abort();
    int status = 0;
    ::waitpid(pid, &status, 0);
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Drive C: over a temporary folder, an application window for the selector.
struct Fixture {
    std::string root = TempFolder();
    std::shared_ptr<rt::XbpDialog> app;
    Fixture()
    {
        kvbench::StartRuntime("bench_dirselector", kvbench::Resources::Registered);
        rt::SetDriveTable({{'C', root, rt::DriveKind::Fixed, "BENCH", ""}});
        app = std::make_shared<rt::XbpDialog>();
        app->create(rt::AppDesktop(), {}, rt::Point{10, 10}, rt::Size{780, 600});
        rt::SetAppWindow(app);
    }
    ~Fixture()
    {
        app->destroy();
        rt::ResetDriveTable();
        fs::remove_all(root);
    }
    void Paint()
    {
        rt::Value mp1, mp2;
        rt::PartRef target;
        while (int n = rt::AppEvent(mp1, mp2, target, 1)) {
            if (target) target->handleEvent(n, mp1, mp2);
        }
    }
};

void BM_SelectorSixLevelsDeep(benchmark::State& state)
{
    Fixture f;
    // Twenty folders on each of six levels, the way through the first of each.
    std::string way = f.root;
    for (int level = 0; level < 6; ++level) {
        for (int i = 0; i < 20; ++i) fs::create_directories(way + "/Level" + std::to_string(level) + "_" + std::to_string(i));
        way += "/Level" + std::to_string(level) + "_0";
    }
    std::string start = "C:";
    for (int level = 0; level < 6; ++level) start += "\\Level" + std::to_string(level) + "_0";
    for (auto _ : state) {
        auto t = Clock::now();
        auto s = rt::New<kv::KvDirSelector>();
        s->startDir = start;
        s->create(f.app->drawingArea(), {}, rt::Point{10, 10}, rt::Size{250, 400});
        f.Paint();
        state.SetIterationTime(Seconds(t));
        if (s->getData() != start) state.SkipWithError("not marked");
        s->destroy();
    }
}
BENCHMARK(BM_SelectorSixLevelsDeep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

struct Expanded {
    double wall = 0, cpu = 0, fill = 0;  // ms; fill: reading the level ahead, before the view shows it
};

// The selector made at C:\ (which reads C:\Big's subfolders ahead), then
// C:\Big opened as a click on it opens it, to painted.
Expanded ExpandOurs(Fixture& f)
{
    auto s = rt::New<kv::KvDirSelector>();
    s->startDir = "C:\\";
    s->create(f.app->drawingArea(), {}, rt::Point{10, 10}, rt::Size{250, 400});
    f.Paint();
    rt::TreeItemRef big;
    for (const auto& d : s->XbpTreeView->rootItem()->getChildItems().at(0)->getChildItems())
        for (const auto& c : d->getChildItems())
            if (c->getData().text() == "C:\\Big") big = c;
    Expanded e;
    if (!big) return e;
    const auto t = Clock::now();
    const double cpu = kvbench::ProcessCpuMs();
    s->expandTree(big);
    e.fill = Seconds(t) * 1000;
    big->expand(true);
    s->invalidateRect();
    f.Paint();
    e.wall = Seconds(t) * 1000;
    e.cpu = kvbench::ProcessCpuMs() - cpu;
    s->destroy();
    return e;
}

// The yardstick: the same tree in a QTreeView, C:\Big's subfolders read ahead
// when it was made; opening it reads each subfolder's own subfolders, as ours does.
Expanded ExpandQt(Fixture& f)
{
    auto folderItem = [](const QString& path) {
        auto* item = new QStandardItem(QDir(path).dirName());
        item->setData(path);
        return item;
    };
    auto readAhead = [&](QStandardItem* parent) {
        const QString path = parent->data().toString();
        for (const QString& name : QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
            parent->appendRow(folderItem(path + "/" + name));
    };
    QStandardItemModel model;
    QTreeView view;
    view.setHeaderHidden(true);
    view.setGeometry(10, 10, 250, 400);
    auto* drive = folderItem(QString::fromStdString(f.root));
    model.appendRow(drive);
    readAhead(drive);
    for (int i = 0; i < drive->rowCount(); ++i) readAhead(drive->child(i));
    view.setModel(&model);
    view.expand(drive->index());
    view.show();
    QCoreApplication::processEvents();
    QStandardItem* big = drive->child(0);
    Expanded e;
    const auto t = Clock::now();
    const double cpu = kvbench::ProcessCpuMs();
    for (int i = 0; i < big->rowCount(); ++i) readAhead(big->child(i));
    e.fill = Seconds(t) * 1000;
    view.expand(big->index());
    view.viewport()->update();
    f.Paint();
    e.wall = Seconds(t) * 1000;
    e.cpu = kvbench::ProcessCpuMs() - cpu;
    return e;
}

void BM_ExpandTenThousandFolders(benchmark::State& state)
{
    Fixture f;
    for (int i = 0; i < 10000; ++i) fs::create_directories(f.root + "/Big/Sub" + std::to_string(i));
    std::vector<double> wall, cpu, fill, qtWall, qtCpu, qtFill;
    for (auto _ : state) {
        const Expanded ours = ExpandOurs(f), qt = ExpandQt(f);
        if (ours.wall == 0) {
            state.SkipWithError("no Big folder");
            break;
        }
        state.SetIterationTime(ours.wall / 1000);
        wall.push_back(ours.wall);
        cpu.push_back(ours.cpu);
        fill.push_back(ours.fill);
        qtWall.push_back(qt.wall);
        qtCpu.push_back(qt.cpu);
        qtFill.push_back(qt.fill);
    }
    state.counters["fill_ms"] = kvbench::Median(fill);
    state.counters["cpu_ms"] = kvbench::Median(cpu);
    state.counters["qt_fill_ms"] = kvbench::Median(qtFill);
    state.counters["qt_wall_ms"] = kvbench::Median(qtWall);
    state.counters["qt_cpu_ms"] = kvbench::Median(qtCpu);
    state.counters["cpu_x"] = kvbench::MedianRatio(cpu, qtCpu);
}
BENCHMARK(BM_ExpandTenThousandFolders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CopyHundredMegabytes(benchmark::State& state)
{
    Fixture f;
    std::string src = f.root + "/src";
    fs::create_directories(src);
    std::string block(100 * 1024, 'x');
    for (int i = 0; i < 1000; ++i) {
        std::string dir = src + "/d" + std::to_string(i / 100);
        fs::create_directories(dir);
        if (FILE* out = std::fopen((dir + "/f" + std::to_string(i)).c_str(), "wb")) {
            std::fwrite(block.data(), 1, block.size(), out);
            std::fclose(out);
        }
    }
    double ours = 0, tool = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        Run({"cp", "-r", src, f.root + "/bytool"});
        tool += Seconds(t);
        t = Clock::now();
        rt::SHFileOperation({rt::FO_COPY, {"C:\\src"}, {"C:\\byus"}, rt::FOF_NOCONFIRMATION | rt::FOF_SILENT});
        double s = Seconds(t);
        ours += s;
        state.SetIterationTime(s);
        fs::remove_all(f.root + "/bytool");
        fs::remove_all(f.root + "/byus");
    }
    state.counters["vs_tool"] = ours / tool;
}
BENCHMARK(BM_CopyHundredMegabytes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteTenThousandFiles(benchmark::State& state)
{
    Fixture f;
    auto make = [&](const std::string& top) {
        for (int i = 0; i < 10000; ++i) {
            std::string dir = top + "/d" + std::to_string(i / 500);
            if (i % 500 == 0) fs::create_directories(dir);
            if (FILE* out = std::fopen((dir + "/f" + std::to_string(i)).c_str(), "wb")) std::fclose(out);
        }
    };
    double ours = 0, tool = 0;
    for (auto _ : state) {
        state.PauseTiming();
        make(f.root + "/bytool");
        make(f.root + "/byus");
        state.ResumeTiming();
        auto t = Clock::now();
        Run({"rm", "-r", f.root + "/bytool"});
        tool += Seconds(t);
        t = Clock::now();
        rt::SHFileOperation({rt::FO_DELETE, {"C:\\byus"}, {}, rt::FOF_NOCONFIRMATION | rt::FOF_SILENT});
        double s = Seconds(t);
        ours += s;
        state.SetIterationTime(s);
    }
    state.counters["vs_tool"] = ours / tool;
}
BENCHMARK(BM_DeleteTenThousandFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
