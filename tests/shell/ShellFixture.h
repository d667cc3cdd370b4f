// The fixture of the shell's tests: a fresh current folder and runtime
// folder for each test.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace kvdemotest {
// The program writes its tables (captions, tips) into its current folder: a
// fresh one per test, which is also its runtime folder, so that tests that
// run at once are not each other's running copy. The child processes of the
// death tests work in their parent's folder (they end without tearing down),
// so it goes with the test.
constexpr const char* kFolderVariable = "KV_SHELL_TEST_FOLDER";

class Shell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void SetUp() override
    {
        m_saved = std::filesystem::current_path();
        if (const char* inherited = std::getenv(kFolderVariable)) {
            std::filesystem::current_path(inherited);
            return;
        }
        m_dir = FreshFolder(std::filesystem::temp_directory_path());
        ::setenv(kFolderVariable, m_dir.c_str(), 1);
        std::filesystem::current_path(m_dir);
        ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_saved);
        if (m_dir.empty()) return;
        ::unsetenv(kFolderVariable);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    static std::filesystem::path FreshFolder(const std::filesystem::path& in)
    {
        std::string pattern = (in / "kvshell-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        return pattern;
    }

private:
    std::filesystem::path m_dir, m_saved;
};

}  // namespace kvdemotest
