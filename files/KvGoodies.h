// Windows helpers of the library: mail and opening files through the shell,
// short and long path names, one running copy of a program, and the titles of
// the desktop's windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "win/Shell.h"
#include "win/WinUser.h"

namespace kv {

using rt::BringWindowToTop;
using rt::CreateMutexA;
using rt::EnumWindows;
using rt::FindWindowA;
using rt::GetForegroundWindow;
using rt::GetLastActivePopup;
using rt::GetLastError;
using rt::GetWindowTextA;
using rt::GetWindowThreadProcessId;
using rt::IsIconic;
using rt::SetForegroundWindow;
using rt::ShowWindow;

// Opens a new message in the mail program: one "mailto:" address with the
// recipient, subject and body percent-encoded. Answers true. Without the
// desktop's opener the user is told so (ShellExecuteA).
bool KvMail(const std::string& cMailto, const std::string& cSubject, const std::string& cBody);
// Opens the file (a virtual path) with the program the desktop has for it,
// never running it; without the desktop's opener the user is told so.
void ShellOpenFile(const std::string& cFile);
// The short form of an existing path (here: the path as given); "" when the
// path is empty, does not exist or needs more than 255 bytes.
std::string GetShortFileName(const std::string& cLongName);
// The long form of a path, names as on disk: the last element only, or with
// lPath true every element up to the drive (in capitals). A trailing
// backslash stays; an element that is not found gives "" (or "\" with a
// trailing backslash), and with lPath true any element not found gives "".
// "/" counts as "\", a doubled one as one, and "." and ".." are resolved first.
std::string GetLongFileName(const std::string& cShortName, std::optional<bool> lPath = {});

// Keeps the program to one running copy, named cProgName. The first copy
// returns and from then on answers later copies: its window of class cClass
// titled cTitle (or the modal dialog it shows) comes to the front, restored
// when minimised, unless it is in front already. A later copy asks for that
// and ends at once (exit code 0), before it has shown anything.
void KvUnique(const std::string& cClass, const std::string& cProgName, const std::string& cTitle);

// Shows the titles of the desktop's top-level windows (the first 99
// characters of each, one per line, centred, "&" as it is and a line break
// inside a title as a blank) in a message box "Desktop Window Titles";
// nothing when no window has a title. Answers true.
bool AllWindows();
// The window-list callback of AllWindows: adds the window's title, cut to
// its first 99 characters, to the title list that nr points to. Answers 1,
// to go on.
int EnumWindow(rt::HWND nHandle, std::intptr_t nr);

}  // namespace kv
