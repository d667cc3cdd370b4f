// The clipboard viewer on an X server, with clipboard owners of other clients.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <memory>

#include "gui/ClipboardViewer.h"
#include "support/GuiTest.h"
#include "support/RealInput.h"

// Last: Xlib's macros (None, Bool, Status) would meet the headers above.
#include <X11/Xlib.h>

namespace {

namespace x = kvtest::x;

// Another client that takes the clipboard and never answers a request for
// it, as a program that hangs or was stopped.
class MuteOwner {
public:
    MuteOwner() : m_dpy(XOpenDisplay(nullptr))
    {
        m_clipboard = XInternAtom(m_dpy, "CLIPBOARD", False);
        m_window = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(m_dpy, m_clipboard, m_window, CurrentTime);
        XSync(m_dpy, False);
    }
    ~MuteOwner()
    {
        XDestroyWindow(m_dpy, m_window);
        XCloseDisplay(m_dpy);
    }
    bool owns() const { return XGetSelectionOwner(m_dpy, m_clipboard) == m_window; }
    // The requests for the clipboard's data it got so far.
    int requests()
    {
        XSync(m_dpy, False);
        while (XPending(m_dpy)) {
            XEvent e;
            XNextEvent(m_dpy, &e);
            m_requests += e.type == SelectionRequest;
        }
        return m_requests;
    }

private:
    Display* m_dpy;
    Atom m_clipboard = 0;
    ::Window m_window = 0;
    int m_requests = 0;
};

// An owner that does not answer is asked once for its formats, and the
// viewer says so: the program waits for it once (the toolkit's time-out, 5
// seconds), not again for every question of the data.
TEST(ClipboardViewerReal, AnOwnerThatDoesNotAnswerIsAskedOnce)
{
    QGuiApplication::clipboard()->setText("this program's text");
    auto viewer = rt::ClipboardViewer();
    auto view = rt::ClipboardViewerView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(x::WaitFor([&] { return view->shownText() == "this program's text"; }));

    QElapsedTimer clock;
    clock.start();
    MuteOwner owner;
    ASSERT_TRUE(owner.owns());
    // Two time-outs at most and some room; the fault took 80 seconds.
    const int bound = 15000;
    EXPECT_TRUE(x::WaitFor([&] { return !view->shownNote().empty(); }, bound));
    EXPECT_EQ(view->shownNote(), "The clipboard's owner does not answer");
    EXPECT_EQ(view->shownText(), "");
    EXPECT_LE(owner.requests(), 2);
    // The program answers again.
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(x::WaitFor([&] { return ran; }, 1000));
    EXPECT_LE(clock.elapsed(), bound * kvtest::WaitScale());
    viewer->destroy();
}

}  // namespace
