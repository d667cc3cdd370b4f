// libFuzzer target for the table engine's readers: the input becomes a table
// (.dbf), its memo file (.dbt) and an index (.ntx), which are opened and read
// through the runtime's table functions (and, for some inputs, written to).
// Input layout: byte 0 flags, bytes 1-2 and 3-4 the lengths (little-endian) of
// the table and memo parts, then the table, the memo and the index bytes.
// Flags: bit 0 repairs the index's checksums (so that the fuzzer gets past
// them to the tree), bit 1 attaches the index, bit 2 opens for writing and
// appends and changes a record. Anything but an rt::RuntimeError is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/Error.h"
#include "db/Db.h"

namespace {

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
    if (flags & 1) fuzz::repairChecksums(ntx);

    fuzz::WorkDir dir;
    const std::string base = dir.path + "/t";
    fuzz::writeFile(base + ".dbf", std::string_view(rest, dbfLen));
    fuzz::writeFile(base + ".dbt", std::string_view(rest + dbfLen, dbtLen));
    fuzz::writeFile(base + ".ntx", ntx);
    try {
        exercise(base, flags & 2, flags & 4);
    } catch (const rt::RuntimeError&) {
    }
    rt::DbCloseAll();
    return 0;
}
