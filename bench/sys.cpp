// Directory() of a folder with 10,000 entries (target: under 30 ms), and the
// mask matching and path resolution under it.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sys/Drives.h"
#include "sys/Files.h"
#include "sys/Mask.h"
#include "sys/Paths.h"

namespace {

// A folder of 10,000 entries: 9,500 files with various extensions and 500 folders.
class BigFolder {
public:
    BigFolder()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "kvsys-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place with a unique name. Without the folder nothing can
        // be measured, so failure aborts.
        if (!::mkdtemp(templ.data())) std::abort();
        m_path = templ;
        // i % 5 cycles through these, so 1,900 files each get .prg, .TXT, .dbf, no extension and
        // .ch.
        const char* ext[] = {".prg", ".TXT", ".dbf", "", ".ch"};
        for (int i = 0; i < 9500; ++i) {
            std::string name = m_path + "/File_" + std::to_string(i) + ext[i % 5];
            if (FILE* f = std::fopen(name.c_str(), "w")) {
                std::fputs("x", f);
                std::fclose(f);
            }
        }
        // The folder names contain a space, as in "Folder 499".
        for (int i = 0; i < 500; ++i) ::mkdir((m_path + "/Folder " + std::to_string(i)).c_str(), 0755);
        // Drive T maps to the new folder, so every rt path below is written as T:\....
        rt::SetDriveTable({{'C', "/", rt::DriveKind::Fixed, "", ""}, {'T', m_path, rt::DriveKind::Fixed, "BENCH", ""}});
    }
    ~BigFolder()
    {
        // The drive table is reset before the folder is removed. The error_code overload keeps a
        // failed removal from throwing during exit.
        rt::ResetDriveTable();
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }

private:
    std::string m_path;
};

BigFolder& folder()
{
    // This function-local static is built on the first call only and shared by every benchmark.
    // Each benchmark calls folder() before its loop, so building it is never timed.
    static BigFolder f;
    return f;
}

void BM_Directory10000(benchmark::State& state)
{
    folder();
    std::size_t rows = 0;
    for (auto _ : state) {
        rt::Value v = rt::Directory("T:\\*.*", "D");
        // Reports the row count of the last iteration.
        rows = v.size();
        benchmark::DoNotOptimize(v);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_Directory10000)->Unit(benchmark::kMillisecond);

void BM_DirectoryMaskPrg(benchmark::State& state)
{
    folder();
    std::size_t rows = 0;
    for (auto _ : state) {
        // The lower-case drive letter and the upper-case mask differ in case from the drive table
        // and the .prg files on disk.
        auto v = rt::ListDirectory("t:\\*.PRG");
        rows = v.size();
        benchmark::DoNotOptimize(v);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_DirectoryMaskPrg)->Unit(benchmark::kMillisecond);

void BM_DirectoryFoldersOnly(benchmark::State& state)
{
    folder();
    std::size_t rows = 0;
    for (auto _ : state) {
        auto v = rt::ListDirectory("T:\\*.", "D");  // the tree selector's listing
        rows = v.size();
        benchmark::DoNotOptimize(v);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_DirectoryFoldersOnly)->Unit(benchmark::kMillisecond);

void BM_MaskMatch(benchmark::State& state)
{
    // The mask is built once outside the loop, so only matches is timed.
    rt::FileMask mask("*.prg");
    for (auto _ : state) benchmark::DoNotOptimize(mask.matches("Some_Long_File_Name.1234.PRG"));
}
BENCHMARK(BM_MaskMatch);

void BM_ToNativeCaseInsensitive(benchmark::State& state)
{
    folder();
    // The path spells FOLDER 499 where the disk has "Folder 499", and it names a file that was
    // never created.
    for (auto _ : state) benchmark::DoNotOptimize(rt::ToNative("T:\\FOLDER 499\\new.txt"));
}
BENCHMARK(BM_ToNativeCaseInsensitive)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
