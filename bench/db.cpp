// Table engine figures: DbSeek in an index of 100,000 keys (target: under 5 us)
// and appends per second with the index kept up to date (target: 50,000/s).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "db/Db.h"

namespace {

// A fresh folder that is the current folder while the benchmarks run.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvdb-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        m_dir = pattern;
        m_saved = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    ~TempFolder()
    {
        rt::DbCloseAll();
        std::filesystem::current_path(m_saved);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::filesystem::path m_dir, m_saved;
};

std::string keyOf(long i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%09ld", (i * 7919) % 1000003);
    return buf;
}

rt::Value structure()
{
    return rt::Value::list({rt::Value::list({"KEY", "C", 10, 0}), rt::Value::list({"VAL", "N", 10, 0})});
}

void BM_SeekIn100kKeys(benchmark::State& state)
{
    TempFolder folder;
    const long n = 100000;
    rt::DbCreate("seek", structure());
    rt::DbUseArea(true, {}, "seek", "SEEK", state.range(0) != 0, false);
    for (long i = 0; i < n; ++i) {
        rt::DbAppend();
        rt::FieldPut("KEY", keyOf(i));
        rt::FieldPut("VAL", double(i));
    }
    rt::DbUnlock();
    rt::DbCreateIndex("seek", "KEY");
    std::vector<rt::Value> keys;
    for (long i = 0; i < n; i += 7) keys.push_back(rt::Value(keyOf(i)));
    std::size_t k = 0;
    long misses = 0;
    for (auto _ : state) {
        if (!rt::DbSeek(keys[k])) ++misses;
        if (++k == keys.size()) k = 0;
    }
    if (misses) state.SkipWithError("a key was not found");
    state.SetLabel(state.range(0) ? "shared" : "exclusive");
}
BENCHMARK(BM_SeekIn100kKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One iteration opens the table, appends a batch of records with their keys
// and closes it: the index's last pages and the flush of the close are part
// of the work, spread over the batch as a program's appends spread them.
void BM_AppendWithIndex(benchmark::State& state)
{
    TempFolder folder;
    const bool shared = state.range(0) != 0;
    constexpr long kBatch = 1000;
    rt::DbCreate("append", structure());
    rt::DbUseArea(true, {}, "append", "APPEND", false, false);
    rt::DbCreateIndex("append", "KEY");
    rt::DbCloseArea();
    long i = 0;
    for (auto _ : state) {
        rt::DbUseArea(true, {}, "append", "APPEND", shared, false);
        rt::DbSetIndex("append");
        for (long n = 0; n < kBatch; ++n, ++i) {
            rt::DbAppend();
            rt::FieldPut("KEY", keyOf(i));
            rt::FieldPut("VAL", double(i));
        }
        rt::DbCloseArea();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetLabel(shared ? "shared" : "exclusive");
}
BENCHMARK(BM_AppendWithIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
