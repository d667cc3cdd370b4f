/*
 * Renames a damaged file to a free name stamped with the local time, never replacing an existing
 * file.
 */
#include "sys/SetAside.h"

#include <cerrno>
#include <ctime>

#include "sys/NativeFiles.h"

namespace rt {

int SetAside(const std::string& path, std::string& aside)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = path + ".damaged-" + stamp;
    for (int n = 1; n < 10000; ++n) {
        std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        const int e = RenameNoReplace(path, name);
        // Only a taken name tries the next number; any other error is returned at once.
        if (e == EEXIST) continue;
        if (e == 0) aside = std::move(name);
        return e;
    }
    return EEXIST;
}

}  // namespace rt
