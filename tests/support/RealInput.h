// Real-input test harness. The test program runs on an X server of its own
// (Xvfb) with a window manager (openbox), both started by RealInputMain.cpp
// once for the whole program; the tests drive the program's own windows with
// real input through the X server's XTest extension and read back what the
// window manager and the server decided: window types, frames, the active
// window, transients, allowed actions and the pixels on the screen.
//
// Input calls return once the server has the input and the program has taken
// and dispatched what it caused (or, under LeaveToLoop, queued it). No Qt or
// Xlib in this header.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gra/Colors.h"
#include "gui/XbpWindow.h"

namespace kvtest::x {

using Window = unsigned long;

// The native top-level window that shows the part (the client window, not the manager's frame).
Window WindowOf(const rt::PartRef& part);
// Screen position of a point in the part's bottom-left coordinates.
rt::Point ScreenPoint(const rt::PartRef& part, rt::Point p);

// Pointer and keys, as a user gives them.
void MoveTo(const rt::PartRef& part, rt::Point p);
void MoveToScreen(int x, int y);
void ButtonDown(int button = 1);
void ButtonUp(int button = 1);
void Click(const rt::PartRef& part, rt::Point p, int button = 1);
// Presses the left button at one screen point, moves to another in steps and releases it there.
void Drag(int fromX, int fromY, int toX, int toY);
// Key names joined by "+", modifiers first: "ctrl+alt+e", "Return", "Escape", "shift+Tab", "a".
void Key(const std::string& combo);
// Printable ASCII, one key (with Shift where needed) per character.
void Type(const std::string& text);

// While one lives, input calls leave what they caused in the program's queue
// for the loop under test instead of dispatching it themselves: a step run
// inside a box's own loop lets that loop take the key that closes the box.
class LeaveToLoop {
public:
    LeaveToLoop();
    ~LeaveToLoop();
    LeaveToLoop(const LeaveToLoop&) = delete;
    LeaveToLoop& operator=(const LeaveToLoop&) = delete;

private:
    bool m_outer;
};

// Ends the loop under test with a close of no part (a box's loop ends on the
// first close) when it still runs `ms` (times WaitScale) after this was made,
// so that input which never reached the box fails the test instead of hanging it.
class LoopWatchdog {
public:
    explicit LoopWatchdog(int ms = 5000);
    ~LoopWatchdog();
    LoopWatchdog(const LoopWatchdog&) = delete;
    LoopWatchdog& operator=(const LoopWatchdog&) = delete;
    bool fired() const;

private:
    struct Timer;
    std::unique_ptr<Timer> m_timer;
};

// Takes and dispatches the program's events until `done` holds or the time is up; answers `done()`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 3000);
// Takes and dispatches the program's events for a while.
void Settle(int ms = 100);
// Takes and dispatches the program's events until the screen shows the part as
// the program draws it now (children included), or the time is up; answers
// whether it does; what the server and the window manager sent before (an
// activation) is taken first. Before looking at what the screen shows of a part.
bool WaitDrawn(const rt::PartRef& part, int timeoutMs = 3000);
// Until a press would be a click of its own: the program's double-click time
// after the last press (a second click at one place is a double click before).
void WaitDoubleClickTime();

// What the window manager and the server say about a window.
Window ActiveWindow();
Window TransientFor(Window w);
// The managed windows from the bottom to the top (_NET_CLIENT_LIST_STACKING).
std::vector<Window> Stacking();
std::vector<std::string> WindowTypes(Window w);     // _NET_WM_WINDOW_TYPE, atom names
std::vector<std::string> AllowedActions(Window w);  // _NET_WM_ALLOWED_ACTIONS
std::vector<std::string> WmState(Window w);         // _NET_WM_STATE
std::string Title(Window w);                        // _NET_WM_NAME, what the manager shows
bool Has(const std::vector<std::string>& atoms, const std::string& name);
bool OverrideRedirect(Window w);
bool Viewable(Window w);
bool Iconic(Window w);  // WM_STATE says so
struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};
Extents FrameExtents(Window w);  // _NET_FRAME_EXTENTS; zero when the manager draws no frame
// Where the window's client area lies on the screen.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};
Rect Geometry(Window w);

// Whether some client (the program, say) holds the pointer grab now.
bool PointerGrabbed();

// Stops the window manager for `ms` from now, as a busy machine may hold it up.
void StallWindowManager(int ms);

// Requests as a pager or the frame's buttons send them.
void RequestIconify(Window w);
// Brings a window back and in front, as a click on its task-bar entry does.
void RequestActivate(Window w);
void RequestMaximize(Window w);
// Puts a window on another desktop (counted from 0), as a pager does.
void RequestDesktop(Window w, long desktop);
// Turns the desktop to another workspace (counted from 0), as a pager does.
void RequestWorkspace(long desktop);
// Shows the desktop alone (every window out of sight), or the windows again.
void RequestShowDesktop(bool alone);

// What the screen shows (not what the program thinks it drew).
rt::Rgb ScreenPixel(int x, int y);
struct Shot {
    Rect rect;  // on the screen
    std::vector<rt::Rgb> pixels;
    // At a point in bottom-left coordinates of the shot.
    rt::Rgb at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= rect.w || y >= rect.h || pixels.empty()) return {};
        return pixels[std::size_t((rect.h - 1 - y) * rect.w + x)];
    }
};
Shot Grab(Rect r);
// The part as shown, with `margin` pixels around it, in the part's bottom-left coordinates shifted by the margin.
Shot Grab(const rt::PartRef& part, int margin = 0);
bool SavePng(const Shot& s, const std::string& path);

}  // namespace kvtest::x
