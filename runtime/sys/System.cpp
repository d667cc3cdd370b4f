/*
 * Answers facts about the running system: the program's name from its native program file,
 * environment variables, the kernel's name and release through uname, and fixed version texts.
 */
#include "sys/System.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "sys/NativeFiles.h"
#include "sys/Paths.h"

namespace rt {

std::string AppName(bool full)
{
    const std::string& exe = NativeProgramFile();
    if (full) {
        std::string v = ToVirtual(exe);
        // A program file with no virtual path is answered by its native path instead.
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
