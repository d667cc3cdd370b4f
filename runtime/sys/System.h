// System information functions of the runtime.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// The running program: with full, its virtual path ("C:\opt\kv\kvdemo");
// without, its file name alone ("kvdemo").
std::string AppName(bool full = false);

// An environment variable's value; "" when it is not set.
std::string GetEnv(std::string_view name);

// The operating system as a text: "Linux " and the kernel release, such as
// "Linux 6.1.0-18-amd64". It holds neither "Windows 9" nor "Windows NT".
std::string OS();

// The runtime's version. This runtime is version 1.90, build 1: Version() is
// "1.90"; Version(1) the major number "1", Version(2) the minor number "90",
// Version(3) the build "1". The library's test "major.minor read as a number
// is 1.7 or more" reads 1.90 as 1.9 and passes.
std::string Version(int part = 0);

}  // namespace rt
