// Caption and registry figures: KvLang over a caption header of 20 languages
// (target: under 20 ms) and over a header with a line of a megabyte (linear in
// the line's length), and 10,000 registry value reads (target: under 50 ms),
// through the key class as the library reads them and through the raw call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/Db.h"
#include "dialogs/KvLang.h"
#include "dialogs/XbpReg.h"
#include "win/Registry.h"

namespace {

// A fresh folder that is the current folder and holds the registry store
// while one benchmark runs.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvreg-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        m_dir = pattern;
        m_saved = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        rt::RegistryUseFolder((m_dir / "registry").string());
    }
    ~TempFolder()
    {
        rt::DbCloseAll();
        rt::RegistryUseFolder({});
        std::filesystem::current_path(m_saved);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::filesystem::path m_dir, m_saved;
};

void writeHeader(int languages)
{
    std::ofstream out("KvLang.ch", std::ios::binary);
    for (int l = 1; l <= languages; ++l) {
        out << "#ifdef Language" << l << "\r\n";
        for (std::string_view f : kv::kCaptionFields) {
            std::string name(f);
            name.resize(16, ' ');
            out << "#define CAP_" << name << "\"" << f << " " << l << "\"\r\n";
        }
        out << "#endif\r\n\r\n";
    }
}

void BM_KvLang20Languages(benchmark::State& state)
{
    TempFolder folder;
    writeHeader(20);
    kv::KvLang("Language20");  // the table exists from here on, as after the program's first start
    for (auto _ : state) kv::KvLang("Language20");
    if (rt::PublicGet("CAP_PRICE").text() != "PRICE 20") state.SkipWithError("wrong captions");
}
BENCHMARK(BM_KvLang20Languages)->Unit(benchmark::kMillisecond);

void BM_KvLangFirstCall20Languages(benchmark::State& state)
{
    TempFolder folder;
    writeHeader(20);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove("KvLang.dbf");
        state.ResumeTiming();
        kv::KvLang("Language20");
    }
}
BENCHMARK(BM_KvLangFirstCall20Languages)->Unit(benchmark::kMillisecond);

void BM_KvLangMegabyteLine(benchmark::State& state)
{
    TempFolder folder;
    {
        std::ofstream out("KvLang.ch", std::ios::binary);
        for (int i = 0; i < 100000; ++i) out << "abcdefghi ";  // 12,500 pieces of 80 columns
        out << "#ifdef Far\r\n#define CAP_OK              \"Far\"\r\n#endif\r\n";
    }
    for (auto _ : state) kv::KvLang("Far");
    if (rt::PublicGet("CAP_OK").text() != "Far") state.SkipWithError("wrong captions");
}
BENCHMARK(BM_KvLangMegabyteLine)->Unit(benchmark::kMillisecond);

constexpr int kReads = 10000;
constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\KvBench";

void BM_10000ValueReadsThroughXbpReg(benchmark::State& state)
{
    TempFolder folder;
    kv::XbpReg reg(kKey, true);
    reg.SetValue("Text", "a registry text value");
    reg.SetValue("Number", 42);
    for (auto _ : state)
        for (int i = 0; i < kReads; ++i) benchmark::DoNotOptimize(reg.GetValue(i % 2 ? "Text" : "Number"));
    state.counters["us/read"] =
        benchmark::Counter(double(kReads) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_10000ValueReadsThroughXbpReg)->Unit(benchmark::kMillisecond);

void BM_10000RawValueReads(benchmark::State& state)
{
    TempFolder folder;
    kv::XbpReg(kKey, true).SetValue("Text", "a registry text value");
    rt::HKEY h = 0;
    rt::RegOpenKeyExA(rt::HKEY_CURRENT_USER, "Software\\KvBench", 0, rt::KEY_READ, &h);
    unsigned char buf[64];
    for (auto _ : state)
        for (int i = 0; i < kReads; ++i) {
            rt::DWORD size = sizeof buf, type = 0;
            benchmark::DoNotOptimize(rt::RegQueryValueExA(h, "Text", nullptr, &type, buf, &size));
        }
    rt::RegCloseKey(h);
}
BENCHMARK(BM_10000RawValueReads)->Unit(benchmark::kMillisecond);

void BM_ValueWrite(benchmark::State& state)
{
    TempFolder folder;
    kv::XbpReg reg(kKey, true);
    int n = 0;
    for (auto _ : state) reg.SetValue("Counter", ++n);
}
BENCHMARK(BM_ValueWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
