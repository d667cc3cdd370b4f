#include "win/Shell.h"

#include <QProcess>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "core/Hook.h"
#include "gra/QtText.h"
#include "gui/App.h"
#include "gui/GuiThread.h"
#include "sys/Paths.h"
#include "sys/Text.h"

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

bool OpenWithDesktop(const std::string& target, const std::string& folder)
{
    if (StartProgram({{"xdg-open", target}, folder})) return true;
    // An address shows without its subject and body; a file by its name.
    const std::string what = hasScheme(target) ? target.substr(0, target.find('?'))
                                               : fs::path(target).filename().string();
    RunOnGui([&] {
        MsgBox("\"" + CleanText(what) + "\" cannot be opened: the desktop's opener, xdg-open, could not be started.\n"
               "Install the package xdg-utils.",
               "Open");
    });
    return false;
}

std::intptr_t ShellExecuteA(HWND, const char* operation, const char* file, const char*, const char* directory, int)
{
    if (operation && *operation && !iequals(operation, "open")) return SE_ERR_NOASSOC;
    if (!file || !*file) return SE_ERR_FNF;
    std::string folder;
    if (directory && *directory) {
        const auto native = ToNative(directory);
        if (native && fs::is_directory(*native)) folder = *native;
    }
    std::string target = file;
    if (!hasScheme(file)) {
        const auto native = ToNative(file);
        std::error_code ec;
        if (!native || !fs::exists(*native, ec)) return SE_ERR_FNF;
        target = *native;
    }
    // A document, whatever its permissions say: opened, never run.
    return OpenWithDesktop(target, folder) ? 42 : SE_ERR_NOASSOC;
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
