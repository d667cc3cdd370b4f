// Writes seed inputs for db_fuzz (the layout in db_fuzz.cpp) made by the
// engine itself: tables with every field type, memo texts and an index.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Date.h"
#include "db/Db.h"

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void seed(const std::string& out, unsigned flags, const std::string& base)
{
    std::string dbf = slurp(base + ".dbf"), dbt = slurp(base + ".dbt"), ntx = slurp(base + ".ntx");
    if (dbf.size() > 0xFFFF || dbt.size() > 0xFFFF) return;
    std::string input;
    input += char(flags);
    input += char(dbf.size() & 0xFF), input += char(dbf.size() >> 8);
    input += char(dbt.size() & 0xFF), input += char(dbt.size() >> 8);
    input += dbf + dbt + ntx;
    std::ofstream(out, std::ios::binary) << input;
}

rt::Value field(const char* n, const char* t, int len, int dec = 0) { return rt::Value::list({n, t, len, dec}); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
        return 2;
    }
    std::filesystem::path dir = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(dir);
    std::filesystem::path work = std::filesystem::temp_directory_path() / "kvdb-seeds";
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);

    for (int records : {0, 1, 7, 60}) {
        std::string base = "s" + std::to_string(records);
        rt::DbCreate(base, rt::Value::list({field("KEY", "C", 10), field("N", "N", 8, 2), field("D", "D", 8),
                                            field("L", "L", 1), field("M", "M", 10)}));
        rt::DbUseArea(true, {}, base);
        rt::DbCreateIndex(base, "KEY");
        for (int r = 1; r <= records; ++r) {
            rt::DbAppend();
            rt::FieldPut("KEY", "K" + std::to_string(r * 7919 % 1000));
            rt::FieldPut("N", r * 1.25);
            rt::FieldPut("D", rt::DateFromYMD(2000 + r % 30, 1 + r % 12, 1 + r % 28));
            rt::FieldPut("L", r % 2 == 0);
            rt::FieldPut("M", std::string(std::size_t(r % 5) * 100, char('a' + r % 26)));
        }
        rt::DbCloseAll();
        for (unsigned flags : {0u, 2u, 3u, 7u})
            seed((dir / (base + "-" + std::to_string(flags))).string(), flags, base);
    }
    std::filesystem::current_path(dir);
    std::filesystem::remove_all(work);
    return 0;
}
