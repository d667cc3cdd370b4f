#include "sys/System.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "sys/Paths.h"

namespace rt {

std::string AppName(bool full)
{
    // The running program's file is fixed at start; asked often (module lookups).
    static const std::string exe = [] {
        char buf[PATH_MAX];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
    }();
    if (full) {
        std::string v = ToVirtual(exe);
        return v.empty() ? exe : v;
    }
    auto slash = exe.rfind('/');
    return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

std::string GetEnv(std::string_view name)
{
    const char* v = std::getenv(std::string(name).c_str());
    return v ? v : "";
}

std::string OS()
{
    struct utsname u;
    if (::uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

std::string Version(int part)
{
    switch (part) {
    case 1: return "1";
    case 2: return "90";
    case 3: return "1";
    default: return "1.90";
    }
}

}  // namespace rt
