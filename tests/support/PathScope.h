// A folder that is the whole PATH while a test runs, with stub programs in
// it, for tests of what starts programs by name.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Environment.h"

namespace kvtest {

// A folder that is the whole PATH while the test runs, with stub programs
// that write their name and arguments (one a line) into a log and exit
// with a given code.
class PathScope {
public:
    PathScope()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvpath-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        ::setenv("PATH", m_dir.c_str(), 1);
    }
    ~PathScope()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

    void Stub(const std::string& name, int exitCode = 0) const
    {
        const std::filesystem::path p = m_dir / name;
        std::ofstream(p) << "#!/bin/sh\n"
                         << "printf '%s\\n' \"${0##*/}\" \"$@\" > \"" << (m_dir / "log.tmp").string()
                         << "\"\n"
                         << "/bin/mv \"" << (m_dir / "log.tmp").string() << "\" \"" << Log().string() << "\"\n"
                         << "exit " << exitCode << "\n";
        ::chmod(p.c_str(), 0755);
    }
    std::filesystem::path Log() const { return m_dir / "log"; }
    // The lines the stub wrote, once it has written them.
    std::vector<std::string> Logged(int timeoutMs = 5000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!std::filesystem::exists(Log()) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::ifstream in(Log());
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        std::filesystem::remove(Log());
        return lines;
    }
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    EnvScope m_saved{"PATH"};
};

}  // namespace kvtest
