#include "win/Shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/Ascii.h"
#include "core/Hook.h"
#include "gra/QtText.h"
#include "gui/App.h"
#include "gui/GuiThread.h"
#include "gui/Native.h"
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
    if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(s[0]))
        return false;
    for (char c : s.substr(0, colon))
        if (!IsAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// The last line the program wrote to its error output (its verdict, after
// what it tried), else its exit status.
std::string WhyItFailed(int errFd, int status)
{
    char buffer[1024];
    const off_t size = ::lseek(errFd, 0, SEEK_END);
    const off_t from = size > off_t(sizeof buffer) ? size - off_t(sizeof buffer) : 0;
    const ssize_t n = errFd >= 0 ? ::pread(errFd, buffer, sizeof buffer, from) : -1;
    std::string text = n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    text = CleanText(text.substr(text.find_last_of('\n') + 1));
    if (!text.empty()) return text;
    return WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : "it was ended by a signal";
}

// Starts the program (from its argument vector, its error output going to a
// file of its own) and answers whether it started. A thread of its own waits
// for it, so that the GUI thread never does; when it ends with an error,
// `failed` runs on the GUI thread with why.
bool StartWatched(const ProgramStart& program, std::function<void(const std::string&)> failed)
{
    if (program.argv.empty()) return false;
    // Unnamed: the programs it starts in turn may keep writing to it, harmlessly.
    const int errFd = ::open(fs::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (!program.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, program.folder.c_str());
    std::vector<char*> argv;
    for (const std::string& a : program.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failedToStart = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failedToStart) {
        if (errFd >= 0) ::close(errFd);
        return false;
    }
    std::thread([pid, errFd, failed = std::move(failed)] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const std::string why = ok ? std::string() : WhyItFailed(errFd, status);
        if (errFd >= 0) ::close(errFd);
        if (ok || detail::Exiting()) return;
        detail::PostToGui("the report of a program that failed", [failed, why] { failed(why); });
    }).detach();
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

bool StartProgramWatched(const ProgramStart& program, std::function<void(const std::string&)> failed)
{
    if (g_runner.get()) return StartProgram(program);
    return StartWatched(program, std::move(failed));
}

ProgramRunner SetProgramRunner(ProgramRunner runner) { return g_runner.set(std::move(runner)); }

bool OpenWithDesktop(const std::string& target, const std::string& folder)
{
    // An address shows without its subject and body; a file by its name, as a path writes it.
    const std::string what = "\"" +
                             (hasScheme(target) ? CleanText(target.substr(0, target.find('?')))
                                                : VirtualName(fs::path(target).filename().string())) +
                             "\" cannot be opened: ";
    const ProgramStart opener{{"xdg-open", target}, folder};
    const auto failed = [what](const std::string& why) {
        MsgBox(what + "the desktop's opener, xdg-open, ended with an error: " + why, "Open");
    };
    if (StartProgramWatched(opener, failed)) return true;
    RunOnGui([&] {
        MsgBox(what + "the desktop's opener, xdg-open, could not be started.\nInstall the package xdg-utils.", "Open");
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
