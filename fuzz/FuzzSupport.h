// Helpers shared by the fuzz targets and their seed programs.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "db/Index.h"

namespace fuzz {

inline std::uint32_t crc32(const unsigned char* p, std::size_t n)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

inline void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline std::uint32_t get32(std::string_view s, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && at + i < s.size(); ++i) v |= std::uint32_t(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

// The index layout's checksums (Index.h): header bytes 12..511 at 8, page bytes 4.. at 0.
// Repaired, they let the fuzzer past them to the tree.
inline void repairChecksums(std::string& ntx)
{
    auto* b = reinterpret_cast<unsigned char*>(ntx.data());
    if (ntx.size() >= 512) put32(b + 8, crc32(b + 12, 500));
    for (std::size_t page = rt::Index::kPageSize; page + rt::Index::kPageSize <= ntx.size(); page += rt::Index::kPageSize)
        put32(b + page, crc32(b + page + 4, rt::Index::kPageSize - 4));
}

// A folder of its own (in memory where there is /dev/shm), removed afterwards.
struct WorkDir {
    std::string path;
    WorkDir()
    {
        static const std::string base =
            std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
        path = base + "/kv-fuzz-XXXXXX";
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

// Replaces the file with the bytes (an empty file for none).
inline void writeFile(const std::string& path, std::string_view bytes)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
}

}  // namespace fuzz
