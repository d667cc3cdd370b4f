// Standard controls: filling a tree view, and paging a browse over tables of
// different sizes (a page must cost the same whatever the table's size).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchRuntime.h"
#include "db/Db.h"
#include "gui/App.h"
#include "gui/XbpBrowse.h"
#include "gui/XbpDialog.h"
#include "gui/XbpTreeView.h"

using namespace rt;

namespace {
// The dialog that parents the tree and the browses. It is made on the first call to EnsureRuntime
// and kept for the rest of the program.
std::shared_ptr<XbpDialog> g_window;
// The folder that holds the benchmark's tables, named once by mkdtemp.
std::string g_dir;

void EnsureRuntime()
{
    // Only the call that started the runtime goes on, so the window and the folder are made once
    // however many benchmarks call this.
    if (!kvbench::StartRuntime("bench_controls", kvbench::Resources::None)) return;
    g_window = std::make_shared<XbpDialog>();
    g_window->create(AppDesktop(), {}, Point{0, 0}, Size{400, 500});
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/kvbenchctlXXXXXX";
    g_dir = mkdtemp(tmpl);
    // Removes the folder, with every table made in it, when the program exits.
    std::atexit([] { std::filesystem::remove_all(g_dir); });
}

// 100 folders of 99 items each, with icons, as a folder tree fills itself.
void FillTreeView(benchmark::State& state)
{
    EnsureRuntime();
    auto tree = std::make_shared<XbpTreeView>();
    tree->hasLines = tree->hasButtons = true;
    tree->create(g_window->drawingArea(), {}, Point{0, 0}, Size{380, 460});
    for (auto _ : state) {
        // One SYSTEM root, then 100 folders of 99 items each.
        auto sys = tree->rootItem()->addItem("SYSTEM", ICON_COMPUTER, ICON_COMPUTER, ICON_COMPUTER, {}, "System");
        for (int f = 0; f < 100; ++f) {
            auto folder = sys->addItem("Folder " + std::to_string(f), ICON_FOLDER, ICON_FOLDER_MARKED,
                                       ICON_FOLDER_OPEN, {}, "C:\\Folder" + std::to_string(f));
            for (int i = 0; i < 99; ++i)
                folder->addItem("Item " + std::to_string(i), ICON_FOLDER, ICON_FOLDER_MARKED, ICON_FOLDER_OPEN, {},
                                "C:\\Folder" + std::to_string(f) + "\\Item" + std::to_string(i));
        }
        sys->expand(true);
        // Removing the tree is not timed, so each iteration fills an empty root again.
        state.PauseTiming();
        tree->rootItem()->delItem(sys);
        state.ResumeTiming();
    }
    // 100 folders plus 100 × 99 items gives 10,000 items per iteration. The SYSTEM root is not
    // counted.
    state.SetItemsProcessed(state.iterations() * 10000);
    tree->destroy();
}
BENCHMARK(FillTreeView)->Unit(benchmark::kMillisecond);

// One page down (and back up at the end) in a browse of 20 rows over a table of n records.
void PageBrowse(benchmark::State& state)
{
    EnsureRuntime();
    const long records = state.range(0);
    std::string file = g_dir + "/page" + std::to_string(records) + ".dbf";
    std::string alias = "PAGE" + std::to_string(records);
    // Each size's table is filled only when its file does not exist yet, so a later run with the
    // same argument reuses it.
    if (!std::filesystem::exists(file)) {
        DbCreate(file, Value::list({Value::list({"NUM", "N", 8, 0}), Value::list({"NAME", "C", 20, 0})}));
        DbUseArea(true, "", file, alias, false, false);
        for (long i = 1; i <= records; ++i) {
            DbAppend();
            FieldPut(1, double(i));
            FieldPut(2, "record " + std::to_string(i));
        }
        DbCloseArea();
    }
    DbUseArea(true, "", file, alias, false, true);
    auto browse = std::make_shared<XbpBrowse>();
    // The browse moves through the table with DbSkipper, passing the requested count and taking
    // back, as a number, the count it reports.
    browse->skipBlock = Value(Block([](const Array& a) { return Value(double(DbSkipper(a.at(0).toInt()))); }));
    browse->goTopBlock = Value(Block([](const Array&) { DbGoTop(); return Value(); }));
    browse->goBottomBlock = Value(Block([](const Array&) { DbGoBottom(); return Value(); }));
    browse->posBlock = Value(Block([](const Array&) { return Value(DbPosition()); }));
    // The height leaves room for 20 rows at the 17 pixels per row that the columns set, plus 21
    // more pixels: 381 in all.
    browse->create(g_window->drawingArea(), {}, Point{0, 0}, Size{200, 2 + 19 + 20 * 17});
    for (const char* field : {"NUM", "NAME"}) {
        auto col = std::make_shared<XbpColumn>(PresParams{{XBP_PP_COL_HA_CAPTION, field},
                                                          {XBP_PP_COL_DA_COLWIDTH, 90},
                                                          {XBP_PP_COL_DA_ROWHEIGHT, 17}});
        col->dataLink = FieldBlock(field);
        browse->addColumn(col);
    }
    // Starts in the middle. With 1,000 records it starts at record 500, and about 25 pages of 20
    // reach the bottom. When pageDown can no longer move, the direction flips and paging goes back
    // up.
    DbGoto(records / 2);
    browse->show();
    bool forward = true;
    for (auto _ : state) {
        bool moved = forward ? browse->pageDown() : browse->pageUp();
        if (!moved) forward = !forward;
        // Reading rowsRead keeps the page's work from being optimized away.
        benchmark::DoNotOptimize(browse->rowsRead());
    }
    state.counters["rows"] = browse->rowCount();
    browse->destroy();
    DbCloseArea();
}
// Both sizes page the same 20 rows, so their times per page should match.
BENCHMARK(PageBrowse)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
