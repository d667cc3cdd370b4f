#include "win/Shell.h"

#include <unistd.h>

#include <QProcess>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "core/Hook.h"
#include "gra/QtText.h"
#include "sys/Paths.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

detail::Hook<ProgramRunner> g_runner;

// "mailto:", "https:"...: a scheme is two or more characters, so "C:" is a drive.
bool hasScheme(std::string_view s)
{
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    for (char c : s.substr(0, colon))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

}  // namespace

bool StartProgram(const ProgramStart& program)
{
    if (ProgramRunner runner = g_runner.get()) return runner(program);
    if (program.argv.empty()) return false;
    QStringList args;
    for (std::size_t i = 1; i < program.argv.size(); ++i) args << detail::QText(program.argv[i]);
    return QProcess::startDetached(detail::QText(program.argv[0]), args, detail::QText(program.folder));
}

ProgramRunner SetProgramRunner(ProgramRunner runner) { return g_runner.set(std::move(runner)); }

std::intptr_t ShellExecuteA(HWND, const char* operation, const char* file, const char* parameters,
                            const char* directory, int)
{
    if (operation && *operation && !iequals(operation, "open")) return SE_ERR_NOASSOC;
    if (!file || !*file) return SE_ERR_FNF;
    ProgramStart start;
    if (directory && *directory) {
        const auto folder = ToNative(directory);
        if (folder && fs::is_directory(*folder)) start.folder = *folder;
    }
    if (hasScheme(file)) {
        start.argv = {"xdg-open", file};
    } else {
        const auto native = ToNative(file);
        std::error_code ec;
        if (!native || !fs::exists(*native, ec)) return SE_ERR_FNF;
        if (fs::is_regular_file(*native, ec) && access(native->c_str(), X_OK) == 0) {
            start.argv = {*native};
            std::istringstream words(parameters ? parameters : "");
            for (std::string w; words >> w;) start.argv.push_back(w);
        } else {
            start.argv = {"xdg-open", *native};
        }
    }
    return StartProgram(start) ? 42 : SE_ERR_NOASSOC;
}

DWORD GetShortPathNameA(const char* longPath, char* shortPath, DWORD bufferSize)
{
    if (!longPath || !*longPath) return 0;
    const auto native = ToNative(longPath);
    std::error_code ec;
    if (!native || !fs::exists(*native, ec)) return 0;
    const std::size_t n = std::strlen(longPath);
    if (!shortPath || n + 1 > bufferSize) return DWORD(n + 1);
    std::memcpy(shortPath, longPath, n + 1);
    return DWORD(n);
}

}  // namespace rt
