// Helpers of the table engine's tests: a fresh temporary folder per test that
// is the current folder while the test runs, and small file tools.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Error.h"
#include "core/Value.h"
#include "db/Db.h"

namespace dbtest {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvdb-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_saved = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override
    {
        rt::DbCloseAll();
        std::filesystem::current_path(m_saved);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_saved;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Removes the old file first: ext4 flushes a file emptied by O_TRUNC on close,
// which would make the many rewrites of the damage tests slow.
inline void writeFile(const std::string& path, const std::string& data)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

inline rt::Value field(const char* name, const char* type, int len, int dec = 0)
{
    return rt::Value::list({name, type, len, dec});
}

// The tip table of the tooltip thread.
inline rt::Value tipStructure()
{
    return rt::Value::list({field("PROG_NAME", "C", 15), field("T_STRING", "C", 50), field("T_MEMO ", "M", 10)});
}

inline rt::Value keyBlock(const char* name)
{
    std::string n = name;
    return rt::Value(rt::Block([n](const rt::Array&) { return rt::FieldGet(n); }));
}

// Expects an rt::RuntimeError from the statement.
#define EXPECT_DB_ERROR(stmt) EXPECT_THROW(stmt, rt::RuntimeError)

}  // namespace dbtest
