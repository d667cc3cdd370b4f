// Graphics engine speed: stretching a background picture and drawing text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchRuntime.h"
#include "gra/Gra.h"
#include "gra/Resources.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpFont.h"
#include "gra/XbpPresSpace.h"
#include "gui/App.h"

using namespace rt;

namespace {

// The bitmap is tied to its own presentation space: ps is created first, then bmp->create(ps)
// attaches the bitmap to it.
struct Space {
    BitmapRef bmp = std::make_shared<XbpBitmap>();
    PresSpaceRef ps = std::make_shared<XbpPresSpace>();
    Space()
    {
        ps->create();
        bmp->create(ps);
    }
};

void put(std::vector<unsigned char>& b, std::uint32_t v, int bytes)
{
    // Writes v low byte first in `bytes` bytes; for example, put(b, 0x1234, 2) pushes 0x34 and
    // then 0x12.
    for (int i = 0; i < bytes; ++i) b.push_back((v >> (8 * i)) & 0xff);
}

// A 640 by 480 .bmp of 64 colours at 8 bits, as the background picture is stored.
std::vector<unsigned char> SkyBmp()
{
    const int w = 640, h = 480, colors = 256;
    // The offset is 14 file-header bytes plus 40 info-header bytes plus 1024 palette bytes, 1078
    // in all; size = 1078 + 640*480 = 308278.
    const std::uint32_t offset = 14 + 40 + 4 * colors, size = offset + w * h;
    std::vector<unsigned char> b;
    b.push_back('B');
    b.push_back('M');
    put(b, size, 4);
    put(b, 0, 4);
    put(b, offset, 4);
    put(b, 40, 4);
    put(b, w, 4);
    put(b, h, 4);
    put(b, 1, 2);
    put(b, 8, 2);
    put(b, 0, 4);
    put(b, w * h, 4);
    put(b, 3780, 4);
    put(b, 3780, 4);
    put(b, colors, 4);
    put(b, 0, 4);
    for (int i = 0; i < colors; ++i) put(b, std::uint32_t((200 + i % 56) | ((90 + i) % 256) << 8 | (40 + i % 64) << 16), 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.push_back((unsigned char)((x / 10 + y / 8) % 64));
    return b;
}

void EnsureRuntime()
{
    if (!kvbench::StartRuntime("bench_gra", kvbench::Resources::None)) return;
}

// Target: under 10 ms per copy.
void StretchBackground(benchmark::State& state)
{
    EnsureRuntime();
    // Static so the bytes and the table outlive this call, while the runtime still reads them
    // through SetResourceTable.
    static const std::vector<unsigned char> sky = SkyBmp();
    static const ResourceEntry table[] = {{11002, ResourceKind::Bitmap, sky.data(), sky.size()}};
    SetResourceTable(table, 1);
    Space src, dst;
    if (!src.bmp->load(11002) || !dst.bmp->make(1600, 1200)) {
        state.SkipWithError("no picture");
        return;
    }
    for (auto _ : state) {
        // Corners are inclusive: the whole 640x480 source is stretched over the whole 1600x1200
        // destination.
        bool ok = GraBitBlt(dst.ps, src.ps, {0, 0, 1599, 1199}, {0, 0, 639, 479}, GRA_ROP_SRCCOPY,
                            GRA_STRETCH_NOSMOOTH);
        benchmark::DoNotOptimize(ok);
    }
    // Counted in destination pixels, so the rate reported is pixels per second.
    state.SetItemsProcessed(state.iterations() * 1600 * 1200);
}
BENCHMARK(StretchBackground)->Unit(benchmark::kMillisecond);

// Target: under 20 ms for the 1000 strings.
void ThousandStrings(benchmark::State& state)
{
    EnsureRuntime();
    Space dst;
    dst.bmp->make(800, 600);
    auto font = std::make_shared<XbpFont>(dst.ps);
    font->create("9.Arial");
    GraSetFont(dst.ps, font);
    GraSetAttrString(dst.ps, {.color = 1});
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            GraStringAt(dst.ps, {double(i % 20) * 40, double(i / 20) * 12}, "Line of text");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ThousandStrings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
