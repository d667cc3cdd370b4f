// The USER32 and KERNEL32 window and mutex calls the library makes.
//
// Window handles are small numbers from one table: a part has one handle for
// its life (getHWND()), a system dialog that is not a part gets one while it
// is shown, and a window of another program (read from the X server's window
// list where the program runs on X11) gets one when it is listed. The window
// calls act on the program's own windows; of other programs' windows they
// read the title only.
//
// A named mutex is a lock file in the runtime folder (sys/RuntimeFolder.h, a
// folder only this user may enter), locked for the life of the process; the
// system drops the lock when the process ends, however it ends. A copy that
// holds it may listen on a local socket beside it, on which a later copy asks
// it to come to the front. Neither is used through a link, nor when it is not
// this user's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "gui/XbpWindow.h"

namespace rt {

using HWND = std::intptr_t;
using HANDLE = std::intptr_t;
using BOOL = int;
using DWORD = std::uint32_t;

inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// The handle of a part, 0 for none.
HWND HandleOf(const XbpWindow* part);
// The part a handle stands for; null for other handles.
PartRef PartOfHandle(HWND hwnd);

// The first of the program's top-level windows with this class (the part's
// class name) and title; a null pointer matches any. 0 when there is none.
HWND FindWindowA(const char* className, const char* windowName);
// The program's active window, 0 while another program's window is active.
HWND GetForegroundWindow();
BOOL IsIconic(HWND hwnd);
// The innermost modal window owned by hwnd, else hwnd itself.
HWND GetLastActivePopup(HWND hwnd);
// Answers whether the window was visible before. Restored (SW_RESTORE,
// SW_SHOWNORMAL) and brought to the foreground, a window out of sight on
// another workspace, or while the desktop alone is shown, is shown there.
BOOL ShowWindow(HWND hwnd, int nCmdShow);
BOOL BringWindowToTop(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
// The thread that made the window (own windows: the GUI thread), 0 for
// others; the process id goes to *processId when given.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// The named mutex, owned by the process that made it first. A name that
// exists already (in this process or another) sets the last error to
// ERROR_ALREADY_EXISTS; the answer is a handle in either case, 0 on failure.
HANDLE CreateMutexA(const void* securityAttributes, BOOL initialOwner, const char* name);
// The calling thread's last error of these calls.
DWORD GetLastError();

// Every top-level window, the program's own first (hidden ones too), then
// other programs' windows from the window manager's client list; stops when
// the callback answers 0.
using WNDENUMPROC = BOOL (*)(HWND hwnd, std::intptr_t lParam);
BOOL EnumWindows(WNDENUMPROC callback, std::intptr_t lParam);
// Copies the whole characters of the title that fit in maxCount - 1 bytes,
// and a NUL; answers the count of bytes.
int GetWindowTextA(HWND hwnd, char* buffer, int maxCount);

// The local socket of the mutex `name`, for the copy that owns the mutex:
// each later copy that knocks runs onKnock on the GUI thread.
bool ListenForCopies(const std::string& name, std::function<void()> onKnock);
// Asks the copy that listens to run its onKnock and waits for it to finish,
// at most timeoutMs; false when no copy answered.
bool KnockOnFirstCopy(const std::string& name, int timeoutMs = 1000);

}  // namespace rt
