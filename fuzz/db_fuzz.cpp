// libFuzzer target for the table engine's readers: the input becomes a table
// (.dbf), its memo file (.dbt) and an index (.ntx), which are opened and read
// through the runtime's table functions (and, for some inputs, written to).
// Input layout: byte 0 flags, bytes 1-2 and 3-4 the lengths (little-endian) of
// the table and memo parts, then the table, the memo and the index bytes.
// Flags: bit 0 repairs the index's checksums (so that the fuzzer gets past
// them to the tree), bit 1 attaches the index, bit 2 opens for writing and
// appends and changes a record. Anything but an rt::RuntimeError is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Error.h"
#include "db/Db.h"
#include "db/Index.h"

namespace {

std::uint32_t crc32(const unsigned char* p, std::size_t n)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The index layout's checksums (Index.h): header bytes 12..511 at 8, page bytes 4.. at 0.
void repairChecksums(std::string& ntx)
{
    auto* b = reinterpret_cast<unsigned char*>(ntx.data());
    if (ntx.size() >= 512) put32(b + 8, crc32(b + 12, 500));
    for (std::size_t page = rt::Index::kPageSize; page + rt::Index::kPageSize <= ntx.size(); page += rt::Index::kPageSize)
        put32(b + page, crc32(b + page + 4, rt::Index::kPageSize - 4));
}

// A folder of its own for one input's files, removed afterwards.
struct WorkDir {
    std::string path;
    WorkDir()
    {
        static const std::string base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
        path = base + "/kvdb-fuzz-XXXXXX";
        if (!::mkdtemp(path.data())) std::abort();
    }
    ~WorkDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
};

void writeFile(const std::string& path, const char* data, std::size_t n)
{
    std::filesystem::remove(path);
    if (n == 0) {
        if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
        return;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (std::fwrite(data, 1, n, f) != n) std::abort();
    std::fclose(f);
}

void exercise(const std::string& base, bool useIndex, bool write)
{
    rt::DbUseArea(true, {}, base, "FUZZ", false, !write);
    if (useIndex) rt::DbSetIndex(base);
    long count = rt::RecCount();
    int fields = rt::FCount();
    long steps = 0;
    for (rt::DbGoTop(); !rt::Eof() && steps < 2000; rt::DbSkip(), ++steps)
        for (int f = 1; f <= fields; ++f) (void)rt::FieldGet(f);
    for (rt::DbGoBottom(); !rt::Bof() && steps < 4000; rt::DbSkip(-1), ++steps) (void)rt::DbPosition();
    rt::DbGoPosition(50);
    (void)rt::DbSkipper(3);
    (void)rt::DbSkipper(-5);
    rt::DbGoto(count / 2 + 1);
    if (useIndex) {
        (void)rt::DbSeek(rt::FieldGet(1), true);
        (void)rt::DbSeek("", false);
        (void)rt::DbSeek("M", true);
    }
    if (write && fields > 0) {
        rt::DbAppend();
        for (int f = 1; f <= fields; ++f) {
            rt::Value v = rt::FieldGet(f);
            if (v.isText()) v = rt::Value("fuzz text " + std::to_string(f));
            else if (v.isNumber()) v = rt::Value(f * 1.5);
            else if (v.isLogical()) v = rt::Value(true);
            rt::FieldPut(f, v);
        }
        rt::DbGoTop();
        if (!rt::Eof()) {
            rt::Value v = rt::FieldGet(1);
            rt::FieldPut(1, v);
        }
        rt::DbCommit();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5) return 0;
    unsigned flags = data[0];
    std::size_t dbfLen = data[1] | std::size_t(data[2]) << 8;
    std::size_t dbtLen = data[3] | std::size_t(data[4]) << 8;
    const char* rest = reinterpret_cast<const char*>(data + 5);
    std::size_t restLen = size - 5;
    dbfLen = std::min(dbfLen, restLen);
    dbtLen = std::min(dbtLen, restLen - dbfLen);
    std::string ntx(rest + dbfLen + dbtLen, restLen - dbfLen - dbtLen);
    if (flags & 1) repairChecksums(ntx);

    WorkDir dir;
    const std::string base = dir.path + "/t";
    writeFile(base + ".dbf", rest, dbfLen);
    writeFile(base + ".dbt", rest + dbfLen, dbtLen);
    writeFile(base + ".ntx", ntx.data(), ntx.size());
    try {
        exercise(base, flags & 2, flags & 4);
    } catch (const rt::RuntimeError&) {
    }
    rt::DbCloseAll();
    return 0;
}
