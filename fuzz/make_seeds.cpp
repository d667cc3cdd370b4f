// Writes seed inputs for a fuzz target, made by the engine itself:
//   make_seeds db DIR        tables with every field type, memo texts and an
//                            index (the layout in db_fuzz.cpp)
//   make_seeds dbparts DIR   memo and index files, and index operations
//                            (the layout in dbparts_fuzz.cpp)
//   make_seeds bin2var DIR   values of every type written by Var2Bin
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/Date.h"
#include "db/Db.h"
#include "sys/Binary.h"

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// Builds one db seed: a flag byte, the .dbf length and the .dbt length as two little-endian bytes
// each, then the .dbf, .dbt and .ntx bytes back to back, so the index length is whatever follows.
// A 1234-byte table gives the length bytes 0xD2, 0x04.
void seed(const std::filesystem::path& out, unsigned flags, const std::string& base)
{
    std::string dbf = slurp(base + ".dbf"), dbt = slurp(base + ".dbt"), ntx = slurp(base + ".ntx");
    // A length that needs more than two bytes cannot be written into the header, so that table
    // makes no seed.
    if (dbf.size() > 0xFFFF || dbt.size() > 0xFFFF) return;
    std::string input;
    input += char(flags);
    input += char(dbf.size() & 0xFF), input += char(dbf.size() >> 8);
    input += char(dbt.size() & 0xFF), input += char(dbt.size() >> 8);
    input += dbf + dbt + ntx;
    put(out, input);
}

// One field description as a list of name, type, length and decimals.
rt::Value field(const char* n, const char* t, int len, int dec = 0) { return rt::Value::list({n, t, len, dec}); }

// Tables of 0, 1, 7 and 60 records with a memo field and an index, in the
// current folder: s0, s1, s7, s60.
void makeTables()
{
    for (int records : {0, 1, 7, 60}) {
        std::string base = "s" + std::to_string(records);
        rt::DbCreate(base, rt::Value::list({field("KEY", "C", 10), field("N", "N", 8, 2), field("D", "D", 8),
                                            field("L", "L", 1), field("M", "M", 10)}));
        rt::DbUseArea(true, {}, base);
        rt::DbCreateIndex(base, "KEY");
        for (int r = 1; r <= records; ++r) {
            rt::DbAppend();
            // Multiplying by 7919 modulo 1000 gives keys out of order: record 1 gets K919 and
            // record 2 gets K838. The keys stay distinct for all 60 records, because 919 and 1000
            // share no factor.
            rt::FieldPut("KEY", "K" + std::to_string(r * 7919 % 1000));
            rt::FieldPut("N", r * 1.25);
            rt::FieldPut("D", rt::DateFromYMD(2000 + r % 30, 1 + r % 12, 1 + r % 28));
            rt::FieldPut("L", r % 2 == 0);
            // Memo texts of 0, 100, 200, 300 or 400 bytes, so every fifth record has an empty
            // memo.
            rt::FieldPut("M", std::string(std::size_t(r % 5) * 100, char('a' + r % 26)));
        }
        // Closes every area before the files are read back by seed.
        rt::DbCloseAll();
    }
}

void dbSeeds(const std::filesystem::path& dir)
{
    makeTables();
    for (int records : {0, 1, 7, 60})
        for (unsigned flags : {0u, 2u, 3u, 7u}) {
            std::string base = "s" + std::to_string(records);
            seed(dir / (base + "-" + std::to_string(flags)), flags, base);
        }
}

void dbpartsSeeds(const std::filesystem::path& dir)
{
    makeTables();
    // The empty table s0 is left out of these seeds.
    for (int records : {1, 7, 60}) {
        std::string base = "s" + std::to_string(records);
        // The leading byte picks the part: 0 memo file, 1 index file, 2 index operations.
        put(dir / ("memo-" + base), '\0' + slurp(base + ".dbt"));
        put(dir / ("index-" + base), '\1' + slurp(base + ".ntx"));
    }
    // Index operations: inserts, then replacements and seeks, with short and long keys.
    for (int keyLen : {1, 10, 250}) {
        std::string ops;
        for (int i = 0; i < 400; ++i) {
            // Each operation is three bytes. The first 300 have kind 0, then kinds 2 and 3
            // alternate. For example, i = 301 gives kind 2 and first byte 2 | 5 << 2 = 22.
            int what = i < 300 ? 0 : i % 2 ? 2 : 3;
            ops += char(what | (i % 8) << 2), ops += char(i * 37 % 251), ops += char(i * 11 % 256);
        }
        // The second byte stores the key length minus one, so lengths 1 to 250 fit as 0 to 249.
        put(dir / ("ops-" + std::to_string(keyLen)), std::string("\2") + char(keyLen - 1) + ops);
    }
}

void bin2varSeeds(const std::filesystem::path& dir)
{
    // The same list appears three times in the last value, once inside a nested list.
    rt::Value shared = rt::Value::list({1, "two"});
    const rt::Value values[] = {
        rt::Value(),
        rt::Value(true),
        rt::Value(-1.5),
        rt::Value(std::string("text\0with a NUL", 15)),
        rt::Value(rt::DateFromYMD(2026, 12, 14)),
        rt::Value(rt::Date{}),
        rt::Value::list({1, "a", rt::Value::list({false, rt::Value::list({})})}),
        rt::Value::list({shared, shared, rt::Value::list({shared})}),
    };
    int n = 0;
    for (const rt::Value& v : values) put(dir / ("value-" + std::to_string(n++)), rt::Var2Bin(v));
}

}  // namespace

int main(int argc, char** argv)
{
    // argv[1] is read only when there are exactly two arguments; otherwise the empty target fails
    // the check below.
    const std::string_view target = argc == 3 ? argv[1] : "";
    if (target != "db" && target != "dbparts" && target != "bin2var") {
        std::fprintf(stderr, "usage: make_seeds db|dbparts|bin2var CORPUS_DIR\n");
        return 2;
    }
    // Made absolute because the current folder changes before the seeds are written.
    std::filesystem::path dir = std::filesystem::absolute(argv[2]);
    std::filesystem::create_directories(dir);
    std::filesystem::path work = std::filesystem::temp_directory_path() / ("kv-seeds-" + std::string(target));
    std::filesystem::create_directories(work);
    // The tables are created under relative names, so they land in this scratch folder.
    std::filesystem::current_path(work);
    if (target == "db") dbSeeds(dir);
    if (target == "dbparts") dbpartsSeeds(dir);
    if (target == "bin2var") bin2varSeeds(dir);
    // Leaves the scratch folder before removing it.
    std::filesystem::current_path(dir);
    std::filesystem::remove_all(work);
    return 0;
}
