// A registry store of its own for one test: a fresh folder that the registry
// calls use until the scope ends, then removed.
#pragma once

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win/Registry.h"

namespace regtest {

class RegistryScope {
public:
    RegistryScope()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "kvreg-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        m_path = templ;
        rt::RegistryUseFolder(m_path);
    }
    ~RegistryScope()
    {
        rt::RegistryUseFolder({});
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    RegistryScope(const RegistryScope&) = delete;
    RegistryScope& operator=(const RegistryScope&) = delete;

    const std::string& path() const { return m_path; }
    std::string storeFile() const { return m_path + "/registry.txt"; }

private:
    std::string m_path;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace regtest
