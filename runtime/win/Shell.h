// Starting programs and opening documents, folders and addresses (SHELL32),
// and the short path name (KERNEL32).
//
// Programs always start from an argument vector, never through a shell
// command line, and are not waited for. Documents, folders and addresses
// such as "mailto:..." open with the desktop's opener, xdg-open; a file is
// never run because it may be executed (files on FAT or NTFS mounts and many
// unpacked from archives carry the executable bit): only a caller that asks
// for a program starts one, through StartProgram. Tests replace the runner
// to record what would start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/WinUser.h"

namespace rt {

struct ProgramStart {
    std::vector<std::string> argv;  // argv[0] is looked up in PATH when it holds no '/'
    std::string folder;             // native working folder; "" the current one
    bool operator==(const ProgramStart&) const = default;
};

// Starts the program (or hands it to the runner); false when it did not start.
bool StartProgram(const ProgramStart& program);

// Starts the program like StartProgram, and waits for it off the GUI thread:
// when it ends with an error, `failed` runs later on the GUI thread with why
// (the last line it wrote to its error output, or its exit status). False when
// it did not start. A runner installed starts it instead, and nothing waits.
bool StartProgramWatched(const ProgramStart& program, std::function<void(const std::string&)> failed);

using ProgramRunner = std::function<bool(const ProgramStart&)>;
// Installs a runner that starts every program in place of the system; an
// empty one starts them for real again. Answers the runner it replaces.
ProgramRunner SetProgramRunner(ProgramRunner runner);

// Opens a document or folder (a native path) or an address with the
// desktop's opener, xdg-open, the target its one argument, in `folder` (""
// the current one). When the opener cannot be started the user is told so in
// a message box (the package to install named); false then. The opener is
// waited for off the GUI thread: when it ends with an error (nothing on the
// desktop opens the target), the same box tells the user why, later.
bool OpenWithDesktop(const std::string& target, const std::string& folder = {});

inline constexpr std::intptr_t SE_ERR_FNF = 2;
inline constexpr std::intptr_t SE_ERR_NOASSOC = 31;

// The "open" operation (also for a null or empty one) on a virtual path or
// an address with a scheme ("mailto:a@b.example"): OpenWithDesktop, for an
// executable file too; `parameters` are not used (a document takes none).
// `directory`, a virtual folder, is the opener's working folder when it
// exists. Answers more than 32 on success, SE_ERR_FNF for a file that does
// not exist, SE_ERR_NOASSOC for another operation or an opener that could
// not be started (the user was told).
std::intptr_t ShellExecuteA(HWND hwnd, const char* operation, const char* file, const char* parameters,
                            const char* directory, int showCmd);

// There are no short (8.3) names here: the short form of an existing path is
// the path as given. Answers its length and writes it with a NUL; when the
// buffer is too small, answers the size needed (with the NUL) and writes
// nothing; 0 when the path does not exist.
DWORD GetShortPathNameA(const char* longPath, char* shortPath, DWORD bufferSize);

}  // namespace rt
