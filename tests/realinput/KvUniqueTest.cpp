// One running copy and the desktop's window titles, with real programs on a
// real X server: the demonstration started again while this program holds
// its name, and a window of another program.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/KvDialog.h"
#include "dialogs/KvMsgBoxTestSupport.h"
#include "gui/XbpDialog.h"
#include "files/KvGoodies.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/Environment.h"
#include "support/RealInput.h"

// Last: Xlib's macros clash with other headers' names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

using rt::Point;
using rt::Size;
namespace x = kvtest::x;
using Clock = std::chrono::steady_clock;
using kvtest::RuntimeFolder;

constexpr const char* kTitle = "KORVANE Library Demo";

Display* dpy()
{
    static Display* d = XOpenDisplay(nullptr);
    return d;
}

unsigned long cardinal(Window w, const char* name)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(dpy(), w, XInternAtom(dpy(), name, False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return value;
}

// The managed windows of a process, or with a title.
std::vector<Window> ClientsOf(pid_t pid, const std::string& title = {})
{
    std::vector<Window> out;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XSync(dpy(), False);
    if (XGetWindowProperty(dpy(), DefaultRootWindow(dpy()), XInternAtom(dpy(), "_NET_CLIENT_LIST", False), 0, 4096,
                           False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
        auto* ids = reinterpret_cast<Window*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            // The title as Xlib reads it in UTF-8, whatever text type holds it.
            XTextProperty name{};
            char** list = nullptr;
            int n = 0;
            const bool titled = XGetWMName(dpy(), ids[i], &name) &&
                                Xutf8TextPropertyToTextList(dpy(), &name, &list, &n) >= Success && n > 0 &&
                                title == list[0];
            if (list) XFreeStringList(list);
            if (name.value) XFree(name.value);
            if ((pid && cardinal(ids[i], "_NET_WM_PID") == unsigned(pid)) || (!title.empty() && titled))
                out.push_back(ids[i]);
        }
    }
    if (data) XFree(data);
    return out;
}

pid_t Spawn(std::vector<std::string> args, const std::string& folder)
{
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

struct Ended {
    bool ended = false;
    int code = -1;
    bool showedWindow = false;
};

// Waits for the program to end while this one takes its events (it answers the knock).
Ended WaitEnd(pid_t pid, int timeoutMs)
{
    Ended e;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            e.ended = true;
            e.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (!ClientsOf(pid).empty()) e.showedWindow = true;
        x::Settle(5);
    }
    if (!e.ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return e;
}

// Another program's window, in front.
class Foreign {
public:
    explicit Foreign(const std::string& title)
    {
        m_pid = Spawn({"xmessage", "-title", title, "-geometry", "+700+500", "another program"}, "/");
        x::WaitFor([&] { return !(m_windows = ClientsOf(0, title)).empty() && x::Viewable(m_windows.front()); });
    }
    ~Foreign()
    {
        if (m_pid) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool shown() const { return !m_windows.empty(); }
    // A click on it, as a user brings it to the front.
    bool activate()
    {
        if (m_windows.empty()) return false;
        const x::Rect r = x::Geometry(m_windows.front());
        x::MoveToScreen(r.x + r.w / 2, r.y + 5);
        x::ButtonDown();
        x::ButtonUp();
        return x::WaitFor([&] { return x::ActiveWindow() == m_windows.front(); });
    }

private:
    pid_t m_pid = 0;
    std::vector<Window> m_windows;
};

class KvUnique : public boxtest::BoxTest {
protected:
    void SetUp() override
    {
        boxtest::BoxTest::SetUp();
        m_main = std::make_shared<rt::XbpDialog>();
        m_main->title = kTitle;
        m_main->create(rt::AppDesktop(), {}, Point{100, 200}, Size{400, 300});
        m_win = x::WindowOf(m_main);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(m_win); }));
        rt::SetAppWindow(m_main);  // dialogs belong to it
        // This program becomes the first copy once: a second call would end it.
        static const bool first = [] {
            static RuntimeFolder folder;
            kv::KvUnique("XbpDialog", "KvDemo", kTitle);
            return true;
        }();
        ASSERT_TRUE(first);
    }
    void TearDown() override
    {
        m_main->destroy();
        boxtest::BoxTest::TearDown();
    }
    Ended StartSecondCopy() { return WaitEnd(Spawn({KV_DEMO_PROGRAM}, KV_RUN_DIR), 10000); }

    std::shared_ptr<rt::XbpDialog> m_main;
    x::Window m_win = 0;
};

void ExpectQuietEnd(const Ended& e)
{
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.code, 0);
    EXPECT_FALSE(e.showedWindow);
}

}  // namespace

TEST_F(KvUnique, ASecondCopyEndsAtOnceAndTheFirstComesToTheFront)
{
    Foreign other("Another Program");
    ASSERT_TRUE(other.activate());
    ExpectQuietEnd(StartSecondCopy());
    EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == m_win; }));

    // Minimised: restored as well.
    x::RequestIconify(m_win);
    ASSERT_TRUE(x::WaitFor([&] { return x::Iconic(m_win); }));
    ExpectQuietEnd(StartSecondCopy());
    EXPECT_TRUE(x::WaitFor([&] { return !x::Iconic(m_win) && x::Viewable(m_win) && x::ActiveWindow() == m_win; }));

    // In front already: nothing changes, and the copy still ends.
    ExpectQuietEnd(StartSecondCopy());
    EXPECT_EQ(x::ActiveWindow(), m_win);
}

// The workspace the desktop shows, turned back at the end.
class Workspace {
public:
    Workspace() : m_home(shown()) {}
    ~Workspace()
    {
        x::RequestShowDesktop(false);
        show(m_home);
        x::WaitFor([&] { return shown() == m_home; });
    }
    static unsigned long count() { return cardinal(DefaultRootWindow(dpy()), "_NET_NUMBER_OF_DESKTOPS"); }
    static unsigned long shown() { return cardinal(DefaultRootWindow(dpy()), "_NET_CURRENT_DESKTOP"); }
    static void show(unsigned long n) { x::RequestWorkspace(long(n)); }
    unsigned long home() const { return m_home; }

private:
    unsigned long m_home;
};

// The desktop's front window, another program's as soon as the user clicked it, whether or not
// this program has read the news yet (a second copy started at once found its own window in front
// and brought nothing forward).
TEST_F(KvUnique, TheForegroundWindowIsTheOneTheDesktopShowsInFront)
{
    ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == m_win; }));
    EXPECT_EQ(kv::GetForegroundWindow(), m_main->getHWND());
    Foreign other("Another Program");
    ASSERT_TRUE(other.activate());
    const rt::HWND front = kv::GetForegroundWindow();
    char title[64] = {};
    EXPECT_EQ(rt::GetWindowTextA(front, title, sizeof title), 15);
    EXPECT_STREQ(title, "Another Program");
    EXPECT_EQ(rt::GetWindowThreadProcessId(front, nullptr), 0u) << "not a window of this program";
}

// The first copy's window out of sight (on another workspace than the one
// the user looks at, minimised there too, or while the desktop alone is
// shown) comes forward as well: the window manager takes no program's window
// to the front from there, so the desktop turns to its workspace and shows
// the windows again.
TEST_F(KvUnique, TheFirstCopyOutOfSightComesForward)
{
    if (Workspace::count() < 2) GTEST_SKIP() << "the desktop has one workspace";
    Workspace workspace;
    const unsigned long away = workspace.home() == 0 ? 1 : 0;
    const Window root = DefaultRootWindow(dpy());
    const struct {
        const char* what;
        bool elsewhere, minimised, desktopShown;
    } cases[] = {
        {"on another workspace", true, false, false},
        {"minimised on another workspace", true, true, false},
        {"while the desktop alone is shown", false, false, true},
    };
    Foreign other("Another Program");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(other.activate());
        if (c.minimised) {
            x::RequestIconify(m_win);
            ASSERT_TRUE(x::WaitFor([&] { return x::Iconic(m_win); }));
        }
        if (c.elsewhere) {
            x::RequestDesktop(m_win, long(away));
            ASSERT_TRUE(x::WaitFor([&] { return cardinal(m_win, "_NET_WM_DESKTOP") == away; }));
        }
        if (c.desktopShown) {
            x::RequestShowDesktop(true);
            ASSERT_TRUE(x::WaitFor([&] { return cardinal(root, "_NET_SHOWING_DESKTOP") == 1; }));
        }
        ASSERT_TRUE(x::WaitFor([&] { return !x::Viewable(m_win); }));
        ExpectQuietEnd(StartSecondCopy());
        EXPECT_TRUE(x::WaitFor([&] { return x::Viewable(m_win) && !x::Iconic(m_win) && x::ActiveWindow() == m_win; }));

        // Back where the user looks, whatever came of it.
        x::RequestShowDesktop(false);
        x::RequestDesktop(m_win, long(workspace.home()));
        Workspace::show(workspace.home());
        x::RequestActivate(m_win);
        ASSERT_TRUE(x::WaitFor([&] {
            return Workspace::shown() == workspace.home() && cardinal(m_win, "_NET_WM_DESKTOP") == workspace.home() &&
                   x::Viewable(m_win);
        }));
    }
}

TEST_F(KvUnique, TheModalDialogTheFirstCopyShowsComesFirst)
{
    Foreign other("Another Program");
    auto box = kv::KvDialog({}, {}, Point{150, 250}, Size{250, 150}, {}, true, "Box", true);
    const x::Window boxWin = x::WindowOf(box);
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(boxWin); }));
    ASSERT_TRUE(other.activate());
    ExpectQuietEnd(StartSecondCopy());
    EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == boxWin; }));
    box->setModalState(XBP_DISP_MODELESS);
    box->destroy();
}

// The window the user had in front last (a page over the main window) comes
// back with the keyboard, from behind another program and from the minimised
// main window alike; not the main window under it.
TEST_F(KvUnique, TheFirstCopysLastActivePopupComesBackWithTheKeys)
{
    Foreign other("Another Program");
    auto page = std::make_shared<rt::XbpDialog>();
    page->title = "A page";
    page->create(rt::AppDesktop(), m_main, Point{150, 250}, Size{250, 150});
    const x::Window pageWin = x::WindowOf(page);
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(pageWin); }));
    x::Click(page->drawingArea(), {20, 20});
    ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == pageWin; }));

    ASSERT_TRUE(other.activate());
    ExpectQuietEnd(StartSecondCopy());
    EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == pageWin; })) << "behind another program";

    x::RequestIconify(m_win);
    ASSERT_TRUE(x::WaitFor([&] { return x::Iconic(m_win); }));
    ExpectQuietEnd(StartSecondCopy());
    EXPECT_TRUE(x::WaitFor([&] { return !x::Iconic(m_win) && x::Viewable(m_win) && x::Viewable(pageWin); }))
        << "the main window was not restored";
    EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == pageWin; })) << "from the minimised main window";
    page->destroy();
}

TEST(KvUniqueKilled, AfterTheFirstCopyWasKilledTheNextStartRuns)
{
    RuntimeFolder folder;
    // The demonstration writes its tables into its folder: a copy of its own.
    systest::TempDir run;
    std::filesystem::copy(KV_RUN_DIR, run.path(), std::filesystem::copy_options::recursive);
    const pid_t first = Spawn({KV_DEMO_PROGRAM}, run.path());
    ASSERT_TRUE(x::WaitFor([&] { return !ClientsOf(first).empty(); }, 10000)) << "the first copy shows its window";
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    const pid_t next = Spawn({KV_DEMO_PROGRAM}, run.path());
    EXPECT_TRUE(x::WaitFor([&] { return !ClientsOf(next).empty(); }, 10000)) << "the next copy runs";
    kill(next, SIGKILL);
    waitpid(next, nullptr, 0);
}

class AllWindowsReal : public boxtest::BoxTest {};

// Another program's title in each text type the protocol has: plain (STRING),
// Latin-1 (STRING) and, with a character Latin-1 lacks, compound text.
TEST_F(AllWindowsReal, ListsTheTitleOfAnotherProgramsWindow)
{
    for (const std::string title : {"A Window Of Another Program", "Grüße", "Grüße € Привет"}) {
        SCOPED_TRACE(title);
        Foreign other(title);
        ASSERT_TRUE(other.shown());
        std::string text;
        Inside([&](const boxtest::BoxView& v) { text = v.text ? v.text->caption.text() : ""; },
               [](const boxtest::BoxView& v) { boxtest::Key(v, KEY_ESC); });
        EXPECT_TRUE(kv::AllWindows());
        EXPECT_NE(text.find(title), std::string::npos) << text;
        EXPECT_NE(text.find("main"), std::string::npos) << "and this program's own: " << text;
    }
}
