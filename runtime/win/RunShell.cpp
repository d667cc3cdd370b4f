/*
 * Runs programs for RunShell: a name with no folder part is looked up on PATH, any other is mapped
 * through ToNative, and Start turns the parameters into an argument vector. Not waiting, Start
 * hands that vector to StartProgram or StartProgramWatched; waiting, it runs the program under
 * QProcess and returns its exit code. Two Windows names are replaced: Clipbrd.exe opens the
 * clipboard viewer and Calc.exe runs the first calculator found on PATH, telling the user through
 * message boxes when none exists or it fails.
 */
#include "win/RunShell.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "core/Value.h"
#include "gra/QtText.h"
#include "gui/App.h"
#include "gui/ClipboardViewer.h"
#include "sys/Paths.h"
#include "win/Shell.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

// Searches the colon-separated PATH in order, skipping empty entries, for a regular file the
// caller may execute; "" when none is found or PATH is unset.
std::string OnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        const fs::path candidate = fs::path(dir) / name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

std::string NativeProgram(const std::string& program)
{
    // Any backslash, slash or colon marks a path rather than a bare name; a path ToNative cannot
    // map gives "", which Start refuses.
    if (program.find_first_of("\\/:") == std::string::npos) return OnPath(program);
    return ToNative(program).value_or(std::string());
}

// `failed`, when given, hears of a program not waited for that ended with an error.
int Start(const std::string& program, const std::string& params, bool async,
          std::function<void(const std::string&)> failed = {})
{
    if (program.empty()) return -1;
    ProgramStart start{{program}, {}};
    std::istringstream words(params);
    // Parameters split at any whitespace, so "-a  b" gives the two arguments -a and b; quotes get
    // no special meaning.
    for (std::string w; words >> w;) start.argv.push_back(w);
    if (async) return (failed ? StartProgramWatched(start, std::move(failed)) : StartProgram(start)) ? 0 : -1;
    QStringList args;
    for (std::size_t i = 1; i < start.argv.size(); ++i) args << detail::QText(start.argv[i]);
    QProcess p;
    p.start(detail::QText(program), args);
    if (!p.waitForStarted(-1)) return -1;
    p.waitForFinished(-1);
    // A crash counts as -1 rather than as an exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace

const std::vector<std::string>& CalculatorPrograms()
{
    static const std::vector<std::string> names = {"gnome-calculator", "kcalc",         "mate-calc",
                                                   "galculator",       "qalculate-gtk", "xcalc"};
    return names;
}

std::string FindCalculator()
{
    for (const std::string& name : CalculatorPrograms())
        if (std::string found = OnPath(name); !found.empty()) return found;
    return {};
}

int RunShell(const std::string& cParams, const std::string& cProgram, bool lAsync)
{
    if (iequals(cProgram, "Clipbrd.exe")) {
        // Started, not waited for, it comes up after what the caller does
        // next: a window the caller shows then stays behind it.
        if (lAsync && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] { ClipboardViewer(); }, Qt::QueuedConnection);
        else
            ClipboardViewer();
        return 0;
    }
    if (iequals(cProgram, "Calc.exe")) {
        const std::string calculator = FindCalculator();
        if (calculator.empty()) {
            std::string names;
            // Joins the names with commas for the message, as in "gnome-calculator, kcalc, ...".
            for (const std::string& n : CalculatorPrograms()) names += (names.empty() ? "" : ", ") + n;
            MsgBox("No calculator program was found. Install one of these: " + names + ".", "Calculator");
            return -1;
        }
        // One the desktop cannot run (no display of its kind, a library
        // missing) ends at once: the button would seem to do nothing.
        const std::string name = fs::path(calculator).filename().string();
        const int result = Start(calculator, cParams, lAsync, [name](const std::string& why) {
            MsgBox("The calculator, " + name + ", ended with an error: " + why, "Calculator");
        });
        // Only a call that does not wait shows this box; a waiting caller gets -1 alone.
        if (result == -1 && lAsync) MsgBox("The calculator, " + name + ", could not be started.", "Calculator");
        return result;
    }
    return Start(NativeProgram(cProgram), cParams, lAsync);
}

}  // namespace rt
