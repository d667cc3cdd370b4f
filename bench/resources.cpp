// Resource lookup by id in the compiled-in catalogue (target: well under 1 µs).
#include <benchmark/benchmark.h>

#include "KvResourceIds.h"
#include "KvResources.h"
#include "gra/Resources.h"

namespace {

struct Lookup {
    int id;
    rt::ResourceKind kind;
};

// A mix the program makes: icons of the folder tree and buttons, the sky, system
// icons, and ids the galleries try that do not exist (the slowest case: no match).
const Lookup kMix[] = {
    {ICON_FACTORY, rt::ResourceKind::Icon},     {ICON_FOLDER, rt::ResourceKind::Icon},
    {ICON_HARDDISK_MARKED, rt::ResourceKind::Icon}, {ICON_BOOK, rt::ResourceKind::Icon},
    {BITMAP_SKY, rt::ResourceKind::Bitmap},     {BITMAP_DESTROY, rt::ResourceKind::Bitmap},
    {11, rt::ResourceKind::SysIcon},            {39, rt::ResourceKind::SysIcon},
    {10004, rt::ResourceKind::Icon},            {11059, rt::ResourceKind::Bitmap},
};

void BM_FindResourceMix(benchmark::State& state)
{
    KvRegisterResources();
    std::size_t i = 0;
    for (auto _ : state) {
        const Lookup& l = kMix[i];
        benchmark::DoNotOptimize(rt::FindResource(l.id, l.kind));
        i = i + 1 == std::size(kMix) ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindResourceMix);

void BM_FindResourceMissing(benchmark::State& state)
{
    KvRegisterResources();
    for (auto _ : state) benchmark::DoNotOptimize(rt::FindResource(10010, rt::ResourceKind::Icon));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindResourceMissing);

void BM_FindResourceLastIcon(benchmark::State& state)
{
    KvRegisterResources();
    for (auto _ : state) benchmark::DoNotOptimize(rt::FindResource(ICON_BOOK, rt::ResourceKind::Icon));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindResourceLastIcon);

}  // namespace

BENCHMARK_MAIN();
