#include "win/WinUser.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/Ascii.h"
#include "gra/QtText.h"
#include "gui/Native.h"
#include "gui/X11.h"
#include "sys/RuntimeFolder.h"
#include "sys/Text.h"

namespace rt {

namespace {

struct Entry {
    std::weak_ptr<XbpWindow> part;
    QPointer<QWidget> widget;  // a window that is no part
    std::uint32_t xid = 0;     // another program's window
};

std::mutex g_mutex;
std::map<HWND, Entry> g_handles;
HWND g_next = 0x10010;
std::map<std::string, HANDLE> g_mutexes;  // names this process holds
HANDLE g_nextMutex = 0x200;
thread_local DWORD t_lastError = 0;

// Under g_mutex. Entries of windows that are gone make room first.
HWND addEntry(Entry e)
{
    std::erase_if(g_handles, [](const auto& kv) {
        const Entry& x = kv.second;
        return x.xid == 0 && x.part.expired() && !x.widget;
    });
    const HWND h = g_next;
    g_next += 2;
    g_handles.emplace(h, std::move(e));
    return h;
}

// GUI thread.
HWND handleOfWidget(QWidget* w)
{
    if (!w) return 0;
    if (XbpWindow* part = detail::PartOfExact(w)) return HandleOf(part);
    std::lock_guard lock(g_mutex);
    for (const auto& [h, e] : g_handles)
        if (e.widget == w) return h;
    Entry e;
    e.widget = w;
    return addEntry(std::move(e));
}

Entry entryOf(HWND h)
{
    std::lock_guard lock(g_mutex);
    auto it = g_handles.find(h);
    return it == g_handles.end() ? Entry{} : it->second;
}

// The program's own window behind a handle (GUI thread); null for others.
QWidget* windowOf(HWND h)
{
    const Entry e = entryOf(h);
    if (PartRef p = e.part.lock()) return detail::WidgetOf(p) ? detail::WidgetOf(p)->window() : nullptr;
    return e.widget.data();
}

bool ownedBy(const QWidget* w, const QWidget* owner)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->window() == owner) return true;
    return false;
}

std::vector<std::uint32_t> x11ClientList()
{
    return detail::x11::Items(detail::x11::Root(), "_NET_CLIENT_LIST", detail::x11::kWindow);
}

std::string x11Title(std::uint32_t window)
{
    using namespace detail::x11;
    const std::string t = Property(window, AtomNamed("_NET_WM_NAME"), AtomNamed("UTF8_STRING"));
    return t.empty() ? TextProperty(window, kWmName) : t;
}

HWND handleOfX11(std::uint32_t xid)
{
    std::lock_guard lock(g_mutex);
    for (const auto& [h, e] : g_handles)
        if (e.xid == xid) return h;
    Entry e;
    e.xid = xid;
    return addEntry(std::move(e));
}

// Runtime folder files of a mutex name: other characters than letters,
// digits, '.', '_' and '-' are written as %XX, so a name stays one file name.
// "" when there is no runtime folder.
std::string runtimeFile(const std::string& name, const char* suffix)
{
    const std::string dir = RuntimeFolder();
    if (dir.empty()) return {};
    std::string file = dir + "/kv-";
    for (unsigned char ch : name) {
        if (IsAsciiAlnum(char(ch)) || ch == '.' || ch == '_' || ch == '-') {
            file += char(ch);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            file += '%';
            file += hex[ch >> 4];
            file += hex[ch & 15];
        }
    }
    return file + suffix;
}

bool socketAddress(const std::string& name, sockaddr_un& addr)
{
    const std::string path = runtimeFile(name, ".sock");
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A window on another workspace, or while the desktop alone is shown, is out
// of sight, and the window manager neither restores nor activates a
// program's window there: the desktop turns to its workspace and shows the
// windows again first, as a pager would. GUI thread.
void bringIntoSight(const QWidget* w)
{
    using namespace detail::x11;
    const WId id = w->internalWinId();
    if (!id) return;
    if (ManagerSupports("_NET_SHOWING_DESKTOP")) {
        const auto showing = Items(Root(), "_NET_SHOWING_DESKTOP", kCardinal);
        if (!showing.empty() && showing.front() != 0) AskManager(Root(), "_NET_SHOWING_DESKTOP", {0});
    }
    if (ManagerSupports("_NET_CURRENT_DESKTOP"))
        if (const auto away = WorkspaceAway(std::uint32_t(id))) AskManager(Root(), "_NET_CURRENT_DESKTOP", {*away});
}

}  // namespace

HWND HandleOf(const XbpWindow* part)
{
    if (!part) return 0;
    std::lock_guard lock(g_mutex);
    for (const auto& [h, e] : g_handles)
        if (e.part.lock().get() == part) return h;
    Entry e;
    e.part = const_cast<XbpWindow*>(part)->self();
    return addEntry(std::move(e));
}

std::intptr_t XbpWindow::getHWND() const { return HandleOf(this); }

PartRef PartOfHandle(HWND hwnd) { return entryOf(hwnd).part.lock(); }

HWND FindWindowA(const char* className, const char* windowName)
{
    return OnGui([&]() -> HWND {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const XbpWindow* part = detail::PartOfExact(w);
            const std::string cls = part ? part->className() : std::string(w->metaObject()->className());
            if (className && !iequals(cls, className)) continue;
            if (windowName && detail::StdText(w->windowTitle()) != windowName) continue;
            return handleOfWidget(w);
        }
        return 0;
    });
}

HWND GetForegroundWindow()
{
    return OnGui([] {
        // The window in front of the desktop, which may be another program's. The toolkit's own active
        // window stays until it has read the news of a click elsewhere.
        if (detail::x11::ManagerSupports("_NET_ACTIVE_WINDOW")) {
            const auto active = detail::x11::Items(detail::x11::Root(), "_NET_ACTIVE_WINDOW", detail::x11::kWindow);
            const std::uint32_t xid = active.empty() ? 0 : active.front();
            if (xid == 0) return HWND(0);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->internalWinId() == xid) return handleOfWidget(w);
            return handleOfX11(xid);
        }
        return handleOfWidget(QApplication::activeWindow());
    });
}

BOOL IsIconic(HWND hwnd)
{
    return OnGui([&] {
        QWidget* w = windowOf(hwnd);
        return w && w->isMinimized();
    });
}

HWND GetLastActivePopup(HWND hwnd)
{
    return OnGui([&] {
        QWidget* w = windowOf(hwnd);
        if (!w) return hwnd;
        // A modal dialog is the one the user must answer, active or not.
        if (QWidget* modal = detail::InnermostModal(); modal && modal != w && ownedBy(modal, w))
            return handleOfWidget(modal);
        QWidget* last = detail::LastActiveOwnedBy(w);
        return last ? handleOfWidget(last) : hwnd;
    });
}

BOOL ShowWindow(HWND hwnd, int nCmdShow)
{
    return OnGui([&]() -> BOOL {
        QWidget* w = windowOf(hwnd);
        if (!w) return 0;
        const PartRef part = PartOfHandle(hwnd);
        const bool wasVisible = w->isVisible();
        auto show = [&] { part ? void(part->show()) : w->show(); };
        switch (nCmdShow) {
        case SW_HIDE:
            part ? void(part->hide()) : w->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            show();
            w->setWindowState(w->windowState() | Qt::WindowMinimized);
            break;
        case SW_MAXIMIZE:
            show();
            w->setWindowState(Qt::WindowMaximized);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            bringIntoSight(w);
            // From minimised back to what it was before; otherwise to its normal size.
            w->setWindowState(w->isMinimized() ? w->windowState() & ~Qt::WindowMinimized : Qt::WindowNoState);
            show();
            w->activateWindow();
            break;
        default:
            show();
        }
        return wasVisible;
    });
}

BOOL BringWindowToTop(HWND hwnd)
{
    return OnGui([&]() -> BOOL {
        QWidget* w = windowOf(hwnd);
        if (w) w->raise();
        return w != nullptr;
    });
}

BOOL SetForegroundWindow(HWND hwnd)
{
    return OnGui([&]() -> BOOL {
        QWidget* w = windowOf(hwnd);
        if (!w) return 0;
        // An owned window shows only with its owner: a minimised owner comes back first.
        for (QWidget* owner = w->parentWidget(); owner; owner = owner->parentWidget()) {
            QWidget* window = owner->window();
            if (window->isMinimized()) {
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                window->show();
            }
            owner = window;
        }
        bringIntoSight(w);
        w->raise();
        w->activateWindow();
        return 1;
    });
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    static const DWORD guiThread = OnGui([] { return DWORD(gettid()); });
    const bool own = OnGui([&] { return windowOf(hwnd) != nullptr; });
    if (processId) *processId = own ? DWORD(getpid()) : 0;
    return own ? guiThread : 0;
}

HANDLE CreateMutexA(const void*, BOOL, const char* name)
{
    std::lock_guard lock(g_mutex);
    if (!name || !*name) {  // unnamed: nothing to share
        t_lastError = 0;
        return g_nextMutex++;
    }
    if (auto it = g_mutexes.find(name); it != g_mutexes.end()) {
        t_lastError = ERROR_ALREADY_EXISTS;
        return it->second;
    }
    // Never through a link, and only a file of this user's: nobody else
    // decides what the lock is.
    const std::string path = runtimeFile(name, ".lock");
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        if (fd >= 0) close(fd);
        t_lastError = 5;  // access denied
        return 0;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        t_lastError = held ? ERROR_ALREADY_EXISTS : 5;
        return held ? g_nextMutex++ : 0;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    t_lastError = 0;
    return g_mutexes[name] = g_nextMutex++;
}

DWORD GetLastError() { return t_lastError; }

BOOL EnumWindows(WNDENUMPROC callback, std::intptr_t lParam)
{
    if (!callback) return 0;
    const std::vector<HWND> windows = OnGui([] {
        std::vector<HWND> v;
        std::set<std::uint32_t> own;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            v.push_back(handleOfWidget(w));
            if (const WId id = w->internalWinId()) own.insert(std::uint32_t(id));
        }
        for (std::uint32_t xid : x11ClientList())
            if (!own.count(xid)) v.push_back(handleOfX11(xid));
        return v;
    });
    for (HWND h : windows)
        if (!callback(h, lParam)) break;
    return 1;
}

int GetWindowTextA(HWND hwnd, char* buffer, int maxCount)
{
    if (!buffer || maxCount <= 0) return 0;
    const std::string title = OnGui([&] {
        if (const std::uint32_t xid = entryOf(hwnd).xid) return x11Title(xid);
        QWidget* w = windowOf(hwnd);
        return w ? detail::StdText(w->windowTitle()) : std::string();
    });
    // Whole characters only: a cut in the middle of one would show as another.
    const std::size_t n = LeftBytes(title, std::size_t(maxCount - 1)).size();
    std::memcpy(buffer, title.data(), n);
    buffer[n] = '\0';
    return int(n);
}

bool ListenForCopies(const std::string& name, std::function<void()> onKnock)
{
    sockaddr_un addr;
    if (!socketAddress(name, addr)) return false;
    return OnGui([&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return false;
        unlink(addr.sun_path);  // left by a copy that ended without cleaning up
        if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
            close(fd);
            return false;
        }
        // Listens as long as the process runs.
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd, onKnock] {
            const int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) return;
            onKnock();
            (void)send(c, "ok\n", 3, MSG_NOSIGNAL);
            close(c);
        });
        return true;
    });
}

bool KnockOnFirstCopy(const std::string& name, int timeoutMs)
{
    sockaddr_un addr;
    if (!socketAddress(name, addr)) return false;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The first copy may hold the mutex and not listen yet. Only a socket of
    // this user's is knocked on: a link there is not followed. A first copy
    // that hangs leaves earlier knocks waiting at its door; once they fill
    // it a blocking connect would wait as long as it hangs.
    int fd = -1;
    for (;;) {
        struct stat st;
        const bool ours = lstat(addr.sun_path, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid();
        fd = ours ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) : -1;
        if (ours && fd < 0) return false;
        if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
        if (fd >= 0) close(fd);
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    char reply[4] = {};
    std::size_t got = 0;
    while (got < 3) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
        const ssize_t n = read(fd, reply + got, 3 - got);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    close(fd);
    return std::strcmp(reply, "ok\n") == 0;
}

}  // namespace rt
