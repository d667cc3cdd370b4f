// Helpers of the sys tests: a temporary folder, a test drive table that is
// undone with the working folder, and file helpers.
#pragma once

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sys/Drives.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer's runtime has it
#endif

namespace systest {

// A fresh folder under the temp folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "kvsys-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        char real[PATH_MAX];
        m_path = ::realpath(templ.c_str(), real) ? real : templ;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& rel) const { return m_path + "/" + rel; }

private:
    std::string m_path;
};

// Installs a drive table for one test; restores the system table and the
// working folder afterwards.
class DriveTableScope {
public:
    explicit DriveTableScope(std::vector<rt::Drive> drives)
    {
        char buf[PATH_MAX];
        m_cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
        rt::SetDriveTable(std::move(drives));
    }
    ~DriveTableScope()
    {
        if (::chdir(m_cwd.c_str()) != 0) std::abort();
        rt::ResetDriveTable();
    }
    DriveTableScope(const DriveTableScope&) = delete;
    DriveTableScope& operator=(const DriveTableScope&) = delete;

private:
    std::string m_cwd;
};

// The system's drives and T: at the folder that holds `dir` (a TempDir): the
// files of a test in `dir` have short virtual names (T:\kvsys-XXXXXX\A.PRG)
// wherever the machine keeps temporary files.
inline std::vector<rt::Drive> WithDriveT(const std::string& dir)
{
    std::vector<rt::Drive> drives = rt::SystemDrives();
    drives.push_back({'T', std::filesystem::path(dir).parent_path().string(), rt::DriveKind::Fixed, "", ""});
    return drives;
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes the process has allocated and not freed (the sanitizer's count in a
// sanitizer build, where it replaces the allocator).
inline std::size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return ::mallinfo2().uordblks;
#endif
}

// The names in a folder (not "." nor ".."), sorted.
inline std::vector<std::string> entriesOf(const std::string& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string workingFolder()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? buf : "";
}

}  // namespace systest
