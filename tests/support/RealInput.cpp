/*
 * Drives the real X server for GUI tests. It fakes pointer and key input through XTest on a
 * connection of its own, sends window-manager requests as client messages to the root window, and
 * reads window-manager properties and screen pixels back. Every input step ends in flushAndSettle,
 * which repeats a round trip through the window manager until nothing else reached the program
 * meanwhile. LeaveToLoop sets a shared flag that changes how that wait runs and skips the final
 * dispatch. LoopWatchdog posts a close event when a loop outlasts its limit.
 */
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Kv.h"
#include "gui/Events.h"
#include "gui/Native.h"
#include "support/GuiTest.h"

// Last: Xlib's macros (None, Bool, Status) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

namespace kvtest::x {

namespace {

// Windows come and go under the tests' feet; a query on a gone one just answers nothing.
int quietErrors(Display*, XErrorEvent*) { return 0; }

Display* dpy()
{
    // Opened once on first use and kept for the whole run. It is a connection apart from the
    // program's, so its faked input reaches the program as real input does.
    static Display* d = [] {
        Display* opened = XOpenDisplay(nullptr);
        if (!opened) throw std::runtime_error("no X display for the real-input tests");
        // Installed before any query, so an error about a vanished window is ignored rather than
        // handled by Xlib's default handler, which ends the process.
        XSetErrorHandler(quietErrors);
        return opened;
    }();
    return d;
}

Atom atom(const char* name) { return XInternAtom(dpy(), name, False); }

// True only while a LeaveToLoop lives. RoundTrip then waits in its own processEvents loop, and
// flushAndSettle skips its final DispatchFor.
bool leaveToLoop = false;
// Started at each ButtonDown; WaitDoubleClickTime measures from it.
QElapsedTimer lastPress;

// A round trip through the server and the window manager to the program: a
// request only the manager answers, with a property on a window of the
// harness's own that the program's connection listens to. The manager takes
// what came before the request first (a click on a window passes its grab),
// and the server sends the program its events in order: once the program has
// the answer, it has what came before it.
class RoundTrip : public QAbstractNativeEventFilter {
public:
    RoundTrip()
        : m_program(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection()),
          m_window(XCreateWindow(dpy(), DefaultRootWindow(dpy()), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                                 nullptr)),
          m_answer(atom("_NET_FRAME_EXTENTS"))
    {
        // The window must exist on the server before the program's connection selects events on
        // it.
        XSync(dpy(), False);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Property changes are selected on the program's xcb connection, so the answer arrives in
        // the program's own event stream, ordered after everything sent to the program before it.
        xcb_change_window_attributes(m_program, xcb_window_t(m_window), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_program);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        // Masking the top bit, which marks sent events, classes those by type too. Anything but
        // this window's property change counts as another event.
        if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
            ++m_others;
        } else if (const auto* p = static_cast<const xcb_property_notify_event_t*>(message); p->window != m_window) {
            ++m_others;
        } else if (p->atom == m_answer && p->state == XCB_PROPERTY_NEW_VALUE) {
            // Only a new value of _NET_FRAME_EXTENTS counts as the answer. The count of other
            // events at that moment is kept for run's comparison.
            m_answered = true;
            m_othersAtAnswer = m_others;
        }
        // Returning false lets Qt handle every event as usual.
        return false;
    }

    // One round trip, the program's queue taken (and, but under LeaveToLoop,
    // dispatched) meanwhile. True when the program had no other event since the
    // previous answer and dispatched none meanwhile: nothing it did can still
    // be on its way.
    bool run()
    {
        const long before = m_othersAtAnswer;
        const long long taken = rt::EventsTaken();
        // What the program asked of the server (a popup's grab, say) first.
        std::free(xcb_get_input_focus_reply(m_program, xcb_get_input_focus(m_program), nullptr));
        m_answered = false;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = m_window;
        e.xclient.message_type = atom("_NET_REQUEST_FRAME_EXTENTS");
        e.xclient.format = 32;
        // Sent to the root with the redirect masks, so the window manager answers by setting the
        // property on the harness window.
        XSendEvent(dpy(), DefaultRootWindow(dpy()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(dpy());
        const int limitMs = 10000;
        if (leaveToLoop) {
            QTimer limit;
            limit.setSingleShot(true);
            // WaitScale stretches the 10 s limit, the same factor the failure message reports.
            limit.start(limitMs * WaitScale());
            while (!m_answered && limit.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            rt::detail::WakeOuterLoop();
        } else {
            RunUntil([this] { return m_answered; }, limitMs);
        }
        if (!m_answered) {
            ADD_FAILURE() << "the window manager did not answer in " << limitMs * WaitScale() << " ms";
            // A timeout counts as settled, so flushAndSettle does not go on to spend more rounds
            // on a manager that does not answer.
            return true;
        }
        // If, for example, a repaint event arrived between the previous answer and this one,
        // m_othersAtAnswer grew, the result is false, and another round follows.
        return m_othersAtAnswer == before && rt::EventsTaken() == taken;
    }

private:
    xcb_connection_t* m_program;
    Window m_window;
    Atom m_answer;
    bool m_answered = false;
    long m_others = 0, m_othersAtAnswer = 0;
};

// Returns once the server has what was sent and the program has taken (and,
// but under LeaveToLoop, dispatched) all it caused, its own requests' answers
// too (a press opens a menu, which grabs the pointer before the release).
void flushAndSettle()
{
    // One harness window and filter serve every call; they are made on the first call and live
    // until exit.
    static RoundTrip roundTrip;
    // Bounded: a program that animates never gets quiet.
    for (int round = 0; round < 20 && !roundTrip.run(); ++round) {
    }
    rt::detail::PumpEvents();
    if (!leaveToLoop) DispatchFor(0);
}

// A property of 32-bit items (atoms, windows, cardinals).
std::vector<unsigned long> longs(Window w, const char* name, Atom type)
{
    std::vector<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy(), w, atom(name), 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data) {
        // Xlib returns format-32 items as longs, so they are read as unsigned long even where a
        // long is 64 bits. Any other format yields an empty list.
        if (format == 32) {
            auto* items = reinterpret_cast<unsigned long*>(data);
            out.assign(items, items + count);
        }
        XFree(data);
    }
    return out;
}

std::vector<std::string> atomNames(Window w, const char* name)
{
    std::vector<std::string> out;
    for (unsigned long a : longs(w, name, XA_ATOM)) {
        char* n = XGetAtomName(dpy(), Atom(a));
        if (n) {
            out.emplace_back(n);
            XFree(n);
        }
    }
    return out;
}

void clientMessage(Window w, const char* type, std::vector<long> data)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    // A client message holds at most five longs; extra items are dropped and missing ones stay
    // zero.
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
    XSendEvent(dpy(), DefaultRootWindow(dpy()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    flushAndSettle();
}

void key(KeySym sym, bool down)
{
    KeyCode code = XKeysymToKeycode(dpy(), sym);
    // A keysym without a keycode in the current map throws instead of sending nothing.
    if (!code) throw std::runtime_error("no key for keysym " + std::to_string(sym));
    XTestFakeKeyEvent(dpy(), code, down ? True : False, CurrentTime);
}

KeySym keySym(const std::string& name)
{
    static const std::pair<const char*, const char*> aliases[] = {
        {"ctrl", "Control_L"}, {"alt", "Alt_L"}, {"shift", "Shift_L"}, {"Enter", "Return"}, {"Esc", "Escape"}};
    std::string n = name;
    // Aliases match exactly and by case: "Ctrl" is not mapped and goes to XStringToKeysym as it
    // is.
    for (auto [alias, real] : aliases)
        if (n == alias) n = real;
    KeySym sym = XStringToKeysym(n.c_str());
    if (sym == NoSymbol) throw std::runtime_error("no keysym named " + name);
    return sym;
}

}  // namespace

Window WindowOf(const rt::PartRef& part)
{
    QWidget* w = part ? rt::detail::WidgetOf(part) : nullptr;
    // The native window as it is now: Qt may have made it anew since the widget last said.
    QWindow* handle = w ? w->window()->windowHandle() : nullptr;
    // 0 when the part, its widget or its native window is absent.
    return handle ? Window(handle->winId()) : 0;
}

rt::Point ScreenPoint(const rt::PartRef& part, rt::Point p)
{
    QWidget* w = rt::detail::WidgetOf(part);
    QWidget* top = w->window();
    // Part coordinates have their origin at the bottom left, so y is flipped: in a widget 100
    // pixels high, p.y 0 becomes row 99.
    QPoint inTop = w->mapTo(top, QPoint(p.x, w->height() - 1 - p.y));
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(dpy(), Window(top->windowHandle()->winId()), DefaultRootWindow(dpy()), inTop.x(), inTop.y(), &x, &y,
                          &child);
    return {x, y};
}

void MoveToScreen(int x, int y)
{
    XTestFakeMotionEvent(dpy(), -1, x, y, CurrentTime);
    flushAndSettle();
}

void MoveTo(const rt::PartRef& part, rt::Point p)
{
    rt::Point s = ScreenPoint(part, p);
    MoveToScreen(s.x, s.y);
}

void ButtonDown(int button)
{
    XTestFakeButtonEvent(dpy(), unsigned(button), True, CurrentTime);
    lastPress.start();
    flushAndSettle();
}

void ButtonUp(int button)
{
    XTestFakeButtonEvent(dpy(), unsigned(button), False, CurrentTime);
    flushAndSettle();
}

void Click(const rt::PartRef& part, rt::Point p, int button)
{
    MoveTo(part, p);
    ButtonDown(button);
    ButtonUp(button);
}

void Drag(int fromX, int fromY, int toX, int toY)
{
    MoveToScreen(fromX, fromY);
    ButtonDown(1);
    // A window manager starts a move only after the pointer went a few pixels.
    const int steps = 4;
    // Four equal steps: from x 0 to 100, the pointer visits 25, 50, 75 and 100, and each position
    // is settled.
    for (int i = 1; i <= steps; ++i) MoveToScreen(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    ButtonUp(1);
}

void Key(const std::string& combo)
{
    std::vector<KeySym> syms;
    std::stringstream in(combo);
    // Names are split on '+': "ctrl+shift+Esc" presses Control_L, Shift_L and Escape in that
    // order.
    for (std::string name; std::getline(in, name, '+');) syms.push_back(keySym(name));
    for (KeySym s : syms) key(s, true);
    // Keys are released in reverse order, so the modifiers stay down until the last key is up.
    for (auto it = syms.rbegin(); it != syms.rend(); ++it) key(*it, false);
    flushAndSettle();
}

void Type(const std::string& text)
{
    for (char c : text) {
        // Other characters are taken as keysyms equal to their byte values, which holds for
        // Latin-1 characters.
        KeySym sym = c == ' ' ? XK_space : c == '\n' ? XK_Return : KeySym(static_cast<unsigned char>(c));
        KeyCode code = XKeysymToKeycode(dpy(), sym);
        if (!code) throw std::runtime_error(std::string("no key types ") + c);
        // Shift is held when the key's first level gives another keysym: 'A' shares its key with
        // 'a', so it needs Shift.
        bool shift = XkbKeycodeToKeysym(dpy(), code, 0, 0) != sym;
        if (shift) key(XK_Shift_L, true);
        key(sym, true);
        key(sym, false);
        if (shift) key(XK_Shift_L, false);
        // Each character reaches the server before the next one is faked.
        XSync(dpy(), False);
    }
    flushAndSettle();
}

// Keeps the outer value, so nested scopes restore it in order.
LeaveToLoop::LeaveToLoop() : m_outer(leaveToLoop) { leaveToLoop = true; }
LeaveToLoop::~LeaveToLoop() { leaveToLoop = m_outer; }

struct LoopWatchdog::Timer {
    QTimer timer;
    bool fired = false;
};

LoopWatchdog::LoopWatchdog(int ms) : m_timer(std::make_unique<Timer>())
{
    m_timer->timer.setSingleShot(true);
    // The lambda captures the raw Timer. The QTimer lives inside that Timer, so the connection
    // goes with it and cannot outlive it.
    QObject::connect(&m_timer->timer, &QTimer::timeout, [t = m_timer.get()] {
        t->fired = true;
        // fired records that the limit was reached before the close event was posted.
        rt::PostAppEvent(EVENT_CLOSE);
    });
    m_timer->timer.start(ms * WaitScale());
}

LoopWatchdog::~LoopWatchdog() = default;
bool LoopWatchdog::fired() const { return m_timer->fired; }

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    return RunUntil(
        [&] {
            // Syncs before each check, so the server has processed everything sent before done()
            // looks.
            XSync(dpy(), False);
            return done();
        },
        timeoutMs);
}

void Settle(int ms) { DispatchFor(ms); }

bool WaitDrawn(const rt::PartRef& part, int timeoutMs)
{
    // What the server and the window manager sent first (the activation the look depends on).
    flushAndSettle();
    // Done when this file's screen grab of the part has the same pixels as kvtest::Grab of the
    // same part.
    return WaitFor([&] { return Grab(part).pixels == kvtest::Grab(part).pixels; }, timeoutMs);
}

void WaitDoubleClickTime()
{
    // Time left until a new press would no longer pair with the last one, plus 1 ms. With a 400 ms
    // interval, 150 ms after the press, the wait is 251 ms.
    const int left = lastPress.isValid() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() -
                                               int(lastPress.elapsed()) + 1
                                         : 0;
    if (left > 0) DispatchFor(left);
}

Window ActiveWindow()
{
    auto v = longs(DefaultRootWindow(dpy()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // 0 when the manager publishes no active window.
    return v.empty() ? 0 : v[0];
}

std::vector<Window> Stacking()
{
    const auto v = longs(DefaultRootWindow(dpy()), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    return {v.begin(), v.end()};
}

Window TransientFor(Window w)
{
    ::Window owner = 0;
    // 0 when the window has no WM_TRANSIENT_FOR hint.
    return XGetTransientForHint(dpy(), w, &owner) ? owner : 0;
}

std::vector<std::string> WindowTypes(Window w) { return atomNames(w, "_NET_WM_WINDOW_TYPE"); }
std::vector<std::string> AllowedActions(Window w) { return atomNames(w, "_NET_WM_ALLOWED_ACTIONS"); }
std::vector<std::string> WmState(Window w) { return atomNames(w, "_NET_WM_STATE"); }

std::string Title(Window w)
{
    std::string out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy(), w, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"), &actual, &format,
                           &count, &after, &data) == Success &&
        data) {
        // Only 8-bit UTF8_STRING data is taken; a missing name or one of another type gives an
        // empty title.
        if (format == 8) out.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return out;
}

bool Has(const std::vector<std::string>& atoms, const std::string& name)
{
    return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

bool OverrideRedirect(Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(dpy(), w, &a) && a.override_redirect;
}

bool Viewable(Window w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(dpy(), w, &a) && a.map_state == IsViewable;
}

bool Iconic(Window w)
{
    Atom wmState = atom("WM_STATE");
    auto v = longs(w, "WM_STATE", wmState);
    // The first item of WM_STATE is the state; a missing property reads as not iconic.
    return !v.empty() && v[0] == IconicState;
}

Extents FrameExtents(Window w)
{
    auto v = longs(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // The order is left, right, top and bottom. Fewer than four items gives a default Extents.
    if (v.size() < 4) return {};
    return {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

Rect Geometry(Window w)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy(), w, &a)) return {};
    int x = 0, y = 0;
    ::Window child = 0;
    // The window's own origin on the root, so a frame the manager draws around it is not included.
    XTranslateCoordinates(dpy(), w, DefaultRootWindow(dpy()), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

bool PointerGrabbed()
{
    // Tries a grab from the harness connection: AlreadyGrabbed means some other client, for
    // example the program with a popup open, holds the pointer.
    int result = XGrabPointer(dpy(), DefaultRootWindow(dpy()), False, 0, GrabModeAsync, GrabModeAsync, None, None,
                              CurrentTime);
    // A grab that succeeded is released at once, and the sync makes the release reach the server
    // before the answer returns.
    if (result == GrabSuccess) XUngrabPointer(dpy(), CurrentTime);
    XSync(dpy(), False);
    return result == AlreadyGrabbed;
}

void StallWindowManager(int ms)
{
    const char* pid = std::getenv("KV_TEST_WM_PID");
    // The manager's pid comes from KV_TEST_WM_PID. SIGSTOP freezes the manager, so requests to it
    // wait unanswered.
    if (!pid || ::kill(pid_t(std::atoi(pid)), SIGSTOP) != 0) {
        ADD_FAILURE() << "no window manager to stop";
        return;
    }
    // A detached thread sends SIGCONT after ms. The call returns at once, with the manager still
    // stopped.
    std::thread([manager = pid_t(std::atoi(pid)), ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(manager, SIGCONT);
    }).detach();
}

void RequestIconify(Window w) { clientMessage(w, "WM_CHANGE_STATE", {IconicState}); }

// Source 2: a pager or task bar, which the manager obeys at once.
void RequestActivate(Window w) { clientMessage(w, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0}); }

void RequestMaximize(Window w)
{
    // Action 1 adds both maximized states; the last item 1 names a normal application as the
    // source.
    clientMessage(w, "_NET_WM_STATE",
                  {1, long(atom("_NET_WM_STATE_MAXIMIZED_VERT")), long(atom("_NET_WM_STATE_MAXIMIZED_HORZ")), 1});
}

// The desktop number, then source 2.
void RequestDesktop(Window w, long desktop) { clientMessage(w, "_NET_WM_DESKTOP", {desktop, 2}); }
void RequestWorkspace(long desktop)
{
    clientMessage(DefaultRootWindow(dpy()), "_NET_CURRENT_DESKTOP", {desktop, CurrentTime});
}

// Non-zero asks the manager to show the desktop, and zero leaves that mode.
void RequestShowDesktop(bool alone) { clientMessage(DefaultRootWindow(dpy()), "_NET_SHOWING_DESKTOP", {alone}); }

rt::Rgb ScreenPixel(int x, int y)
{
    Shot s = Grab(Rect{x, y, 1, 1});
    // Black when the grab yields no pixels.
    return s.pixels.empty() ? rt::Rgb{} : s.pixels[0];
}

Shot Grab(Rect r)
{
    XSync(dpy(), False);
    Shot s{r, {}};
    // Returns null when the rectangle reaches past the root window; the error is silenced and the
    // shot stays empty.
    XImage* img = XGetImage(dpy(), DefaultRootWindow(dpy()), r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes,
                            ZPixmap);
    if (!img) return s;
    s.pixels.reserve(std::size_t(r.w * r.h));
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            // Channels are read from the pixel value as 0xRRGGBB.
            s.pixels.push_back({std::uint8_t((p >> 16) & 0xff), std::uint8_t((p >> 8) & 0xff), std::uint8_t(p & 0xff)});
        }
    XDestroyImage(img);
    return s;
}

Shot Grab(const rt::PartRef& part, int margin)
{
    QWidget* w = rt::detail::WidgetOf(part);
    // The top-left pixel is (0, height-1) in part coordinates, because y counts up from the
    // bottom.
    rt::Point topLeft = ScreenPoint(part, {0, w->height() - 1});
    return Grab(Rect{topLeft.x - margin, topLeft.y - margin, w->width() + 2 * margin, w->height() + 2 * margin});
}

bool SavePng(const Shot& s, const std::string& path)
{
    QImage img(s.rect.w, s.rect.h, QImage::Format_RGB32);
    for (int y = 0; y < s.rect.h; ++y)
        for (int x = 0; x < s.rect.w; ++x) {
            // Pixels are stored row by row from the top left at index y*w+x, so the shot must hold
            // w*h of them.
            rt::Rgb c = s.pixels[std::size_t(y * s.rect.w + x)];
            img.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    return img.save(QString::fromStdString(path), "PNG");
}

}  // namespace kvtest::x
