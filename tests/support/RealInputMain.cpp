// The real-input test program's start: one X server (Xvfb) with a window
// manager (openbox) for all of its tests, then the runtime on it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "KvResources.h"
#include "gui/App.h"
#include "support/GuiTest.h"
#include "support/RealInput.h"

// Last: Xlib's macros clash with other headers' names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Starts a helper program with its chatter sent nowhere. It ends with this
// process, however this one ends (a crash, a closed output pipe).
pid_t spawn(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid < 0 ? 0 : pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Starts Xvfb on a free display; answers its pid and sets DISPLAY.
pid_t startServer()
{
    int fds[2];
    if (pipe(fds) != 0) return 0;
    pid_t pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten",
                       "tcp", "-noreset"});
    close(fds[1]);
    std::string number;
    char c;
    while (pid && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!pid || number.empty()) return 0;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

bool hasProperty(Display* d, Window w, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1, False, AnyPropertyType, &type, &format,
                                    &count, &after, &data) == Success &&
                 count >= 1;
    if (data) XFree(data);
    return found;
}

// Whether a window manager that follows the desktop conventions runs on the display.
bool managerRuns(Display* d) { return hasProperty(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK"); }

bool startManager(pid_t& pid)
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    pid = spawn({"openbox", "--sm-disable"});
    bool up = false;
    for (int i = 0; pid && i < 100 && !up; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        up = managerRuns(d);
    }
    // It has finished starting when it manages a window mapped now; while it
    // starts it may drop the request, so the request is repeated.
    if (up) {
        Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            if (i % 5 == 0) {
                XMapWindow(d, probe);
                XSync(d, False);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            up = hasProperty(d, probe, "WM_STATE");
        }
        XDestroyWindow(d, probe);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return up;
}

void stop(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// A test's first press is a click of its own: one at the place of the last
// test's click would otherwise reach the program as a double click.
class FreshPointer : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { kvtest::x::WaitDoubleClickTime(); }
};

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const std::string privateHome = kvtest::PrivateHome();
    pid_t server = startServer();
    if (!server) {
        std::fprintf(stderr, "real-input tests: Xvfb did not start\n");
        return 1;
    }
    pid_t manager = 0;
    if (!startManager(manager)) {
        std::fprintf(stderr, "real-input tests: openbox did not start\n");
        stop(manager);
        stop(server);
        return 1;
    }
    setenv("KV_TEST_WM_PID", std::to_string(manager).c_str(), 1);  // for StallWindowManager
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_FONT_DPI", "96", 0);
    rt::RuntimeInit(argc, argv);
    KvRegisterResources();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPointer);
    int result = RUN_ALL_TESTS();
    // The runtime's windows are left as they are: their server goes away now.
    std::fflush(nullptr);
    stop(manager);
    stop(server);
    std::error_code ec;
    std::filesystem::remove_all(privateHome, ec);  // _exit runs no exit handlers
    _exit(result);
}
