// What the program asks the X server: atoms once, and a clipboard another
// client owns read in a few requests, its text and picture formats told.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

#include "Kv.h"
#include "gui/X11.h"
#include "gui/XbpClipBoard.h"
#include "support/RealInput.h"

// Last: Xlib's macros (None, Bool, Status) would meet the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

xcb_connection_t* QtConnection()
{
    auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x ? x->connection() : nullptr;
}

// Requests the program's connection sends while `work` runs.
template <class F>
unsigned RequestsDuring(F work)
{
    xcb_connection_t* c = QtConnection();
    const unsigned before = xcb_no_operation(c).sequence;
    work();
    const unsigned after = xcb_no_operation(c).sequence;
    return after - before - 1;
}

// Another client that owns the clipboard and offers `targets` (answers
// TARGETS only: the formats are all the program asks for).
class ForeignOwner {
public:
    explicit ForeignOwner(const std::vector<const char*>& targets) : m_dpy(XOpenDisplay(nullptr))
    {
        m_clipboard = XInternAtom(m_dpy, "CLIPBOARD", False);
        m_targetsAtom = XInternAtom(m_dpy, "TARGETS", False);
        m_offered.push_back(m_targetsAtom);
        for (const char* t : targets) m_offered.push_back(XInternAtom(m_dpy, t, False));
        m_window = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(m_dpy, m_clipboard, m_window, CurrentTime);
        XSync(m_dpy, False);
        m_thread = std::thread([this] { serve(); });
    }
    ~ForeignOwner()
    {
        m_stop = true;
        m_thread.join();
        XDestroyWindow(m_dpy, m_window);
        XCloseDisplay(m_dpy);
    }
    bool owns() const { return m_owns; }

private:
    void serve()
    {
        m_owns = XGetSelectionOwner(m_dpy, m_clipboard) == m_window;
        while (!m_stop) {
            while (XPending(m_dpy)) {
                XEvent e;
                XNextEvent(m_dpy, &e);
                if (e.type != SelectionRequest) continue;
                XSelectionRequestEvent& r = e.xselectionrequest;
                XSelectionEvent reply{};
                reply.type = SelectionNotify;
                reply.requestor = r.requestor;
                reply.selection = r.selection;
                reply.target = r.target;
                reply.time = r.time;
                reply.property = None;
                if (r.target == m_targetsAtom && r.property != None) {
                    XChangeProperty(m_dpy, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(m_offered.data()), int(m_offered.size()));
                    reply.property = r.property;
                }
                XSendEvent(m_dpy, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
                XFlush(m_dpy);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Display* m_dpy;
    Atom m_clipboard = None, m_targetsAtom = None;
    std::vector<Atom> m_offered;
    ::Window m_window = 0;
    std::atomic<bool> m_stop{false}, m_owns{false};
    std::thread m_thread;
};

bool Has(const rt::Value& formats, int format)
{
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats.at(i).toInt() == format) return true;
    return false;
}

TEST(X11Real, AtomsAreAskedOnceAndTogether)
{
    namespace x11 = rt::detail::x11;
    ASSERT_TRUE(x11::Connected());
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    std::vector<std::uint32_t> atoms;
    const unsigned first = RequestsDuring([&] { atoms = x11::Atoms({"KV_TEST_ONE", "KV_TEST_TWO", "KV_TEST_ONE"}); });
    EXPECT_LE(first, 3u);
    ASSERT_EQ(atoms.size(), 3u);
    // The server's own numbers, as another client reads them.
    EXPECT_EQ(atoms[0], XInternAtom(other, "KV_TEST_ONE", True));
    EXPECT_EQ(atoms[1], XInternAtom(other, "KV_TEST_TWO", True));
    EXPECT_EQ(atoms[2], atoms[0]);
    EXPECT_NE(atoms[0], atoms[1]);
    // Known now: no request at all.
    std::uint32_t again = 0;
    EXPECT_EQ(RequestsDuring([&] { again = x11::AtomNamed("KV_TEST_TWO"); }), 0u);
    EXPECT_EQ(again, atoms[1]);
    XCloseDisplay(other);
}

TEST(X11Real, AClipboardAnotherClientOwnsIsToldInAFewRequests)
{
    struct Case {
        std::vector<const char*> offered;
        bool text, bitmap;
    };
    const Case cases[] = {
        {{"UTF8_STRING", "STRING"}, true, false},
        {{"image/png"}, false, true},
        {{"UTF8_STRING", "image/bmp"}, true, true},
        {{"application/x-kv-private"}, false, false},
    };
    auto clip = std::make_shared<rt::XbpClipBoard>();
    clip->create();
    clip->onChange([] {});  // counts the changes from here on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.front());
        const long long seen = clip->changeCount();
        ForeignOwner owner(c.offered);
        // The toolkit keeps the last owner's list until it hears of the new one.
        ASSERT_TRUE(kvtest::x::WaitFor([&] { return owner.owns() && clip->changeCount() != seen; }));
        ASSERT_TRUE(clip->open());
        rt::Value formats;
        // The list is had once (10 to 13 requests with the toolkit's own
        // checks); asking the data for a text and then a picture took 15 to 26.
        const unsigned requests = RequestsDuring([&] { formats = clip->queryFormats(); });
        EXPECT_LE(requests, 14u);
        EXPECT_EQ(Has(formats, XBPCLPBRD_TEXT), c.text);
        EXPECT_EQ(Has(formats, XBPCLPBRD_BITMAP), c.bitmap);
        clip->close();
    }
    clip->destroy();
}

}  // namespace
