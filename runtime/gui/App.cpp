#include "gui/App.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageReader>
#include <QStyleFactory>
#include <QWindow>
#include <QThread>
#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#ifdef KV_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "gra/FontMap.h"
#include "gra/QtText.h"
#include "gui/ModalLoop.h"
#include "gui/Native.h"
#include "gui/X11.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"
#include "sys/RuntimeFolder.h"

namespace rt {

namespace {
std::weak_ptr<XbpWindow> g_appWindow;
QObject* g_guiContext = nullptr;
std::atomic<bool> g_exiting{false};
}  // namespace

bool detail::Exiting() { return g_exiting; }

std::string NoGraphicalSession()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return {};
    const QByteArray display = qgetenv("DISPLAY");
    if (!display.isEmpty()) {
#ifdef KV_HAVE_XCB
        xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
        const bool reached = !xcb_connection_has_error(c);
        xcb_disconnect(c);
        if (reached) return {};
#else
        return {};
#endif
    }
    // A Wayland session is Qt's to judge.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return {};
    if (display.isEmpty()) return "no graphical session (DISPLAY is not set): start it on a desktop or under Xvfb";
    return "no graphical session: the display " + display.toStdString() + " cannot be reached";
}

void RuntimeInit(int& argc, char** argv)
{
    if (QCoreApplication::instance()) return;
    // Pixel sizes and fonts are the same on every machine.
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    // Qt's own event loop rather than GLib's: GLib's writes to its wake-up
    // file at every event posted, and every widget made or shown posts some.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    // Qt's runtime files and ours in the one folder of this user's.
    if (const std::string run = RuntimeFolder(); !run.empty() && qgetenv("XDG_RUNTIME_DIR") != run.c_str())
        qputenv("XDG_RUNTIME_DIR", run.c_str());
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // Menu bars stay in their windows. Asking the desktop for a bar of its own
    // also cost every start a session bus connection (a helper started when
    // there is none) before the first paint.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // A window asked for its native id before it shows (to learn the frame the
    // window manager gives it) would otherwise make its owner's menu bar and
    // client area native windows of their own: presses there would no longer
    // reach the owner's window first, and a click on the bar would give the
    // window itself the focus.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    new QApplication(argc, argv);
    // Qt took the user's locale for the C library as well. Our own conversions
    // ignore it; this keeps a point in numbers of the libraries we call too.
    std::setlocale(LC_NUMERIC, "C");
    // Qt reads no picture over 128 MB, a screen shot of 8000 x 4200 pixels:
    // copied pictures were neither shown nor printed. 512 MB (11585 pixels
    // square) holds any screen, and the viewer and the screen print together
    // still hold no more than a few copies.
    QImageReader::setAllocationLimit(512);
    QApplication::setStyle(QStyleFactory::create("Windows"));
    QApplication::setFont(QFontFromCompound(kDefaultCompoundName, QApplication::font()));
    QApplication::setQuitOnLastWindowClosed(false);
    detail::InitGuiThread();
    detail::InstallInputFilter();
    g_guiContext = new QObject;
    // Parts held in statics die after this handler: they leave their widgets
    // alone. The desktop, which holds every window, is such a static: made
    // first, it goes after the handler has run.
    detail::PartAccess::desktop();
    std::atexit([] { g_exiting = true; });
}

bool RuntimeStarted() { return g_guiContext != nullptr; }

PartRef AppDesktop()
{
    auto d = std::static_pointer_cast<XbpDesktop>(detail::PartAccess::desktop());
    OnGui([&] { d->refreshSize(); });
    return d;
}

PartRef SetAppWindow() { return OnGui([] { return g_appWindow.lock(); }); }

PartRef SetAppWindow(const PartRef& window)
{
    return OnGui([&] {
        PartRef old = g_appWindow.lock();
        if (window) g_appWindow = window;
        return old;
    });
}

PartRef SetAppFocus() { return OnGui([] { return detail::FocusPart(); }); }

PartRef SetAppFocus(const PartRef& part)
{
    if (!AtGui()) return OnGui([&] { return SetAppFocus(part); });
    PartRef old = detail::FocusPart();
    if (!part || !detail::WidgetOf(part)) return old;
    QWidget* w = detail::WidgetOf(part);
    // A window behind a modal one is not activated: the window manager would
    // raise it over the modal window (a box closing inside a file dialog hands
    // the focus back to the main window). The focus waits there, and the
    // modal window stays active.
    QWidget* win = w->window();
    if (QWidget* modal = detail::InnermostModal(); win && modal && modal->isVisible() && detail::HeldBackByModal(win))
        win = modal;
    if (win && !win->isActiveWindow()) win->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    detail::NoteFocus(part.get());
    return old;
}

namespace detail {

namespace {
constexpr int kTextBoxMargin = 20;     // a box at its largest keeps this far from the desktop's edges
constexpr int kTextBoxTall = 1 << 20;  // no limit to the text's height when measured
constexpr int kTitleButtonsRoom = 130;  // a frame's icon and buttons beside its title
}  // namespace

TextBox MakeTextBox(const std::string& text, const std::string& title, int minWidth)
{
    // The message shows as it is (a file name may hold "&"); a text static reads "&" as a prefix.
    const std::string shown = ShownAsIs(text);
    // Lines of 400 at most, narrower on a small desktop: a box never grows
    // past it. A word too long for a line (a path) breaks at the line's end;
    // a text too tall for the desktop keeps its first lines.
    const Size desk = AppDesktop()->currentSize();
    const int widest = std::max(minWidth, desk.w - 2 * kTextBoxMargin);
    const int wrap = std::min(400, widest - 40);
    const QFontMetrics fm(QApplication::font());
    const QRect textRect = fm.boundingRect(QRect(0, 0, wrap, kTextBoxTall), Qt::TextWordWrap | Qt::TextShowMnemonic,
                                           detail::BreakLongWords(detail::QText(shown), fm, wrap));
    // Wide enough for its title beside the window manager's buttons, which
    // would otherwise cut it short.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    const int titled = QFontMetrics(titleFont).horizontalAdvance(detail::QText(title)) + kTitleButtonsRoom;
    TextBox box;
    box.w = std::min(std::max({textRect.width() + 40, minWidth, titled}), widest);
    box.h = textRect.height() + 80;
    auto dlg = std::make_shared<XbpDialog>();
    dlg->title = title;
    dlg->maxButton = dlg->minButton = false;
    dlg->border = XbpDialog::BorderDialog;
    Size outer = XbpDialog::outerSizeFor({box.w, box.h}, *dlg);
    if (const int over = outer.h - (desk.h - 2 * kTextBoxMargin); over > 0) {
        box.h = std::max(box.h - over, 80 + fm.height());
        outer = XbpDialog::outerSizeFor({box.w, box.h}, *dlg);
    }
    dlg->create(AppDesktop(), SetAppWindow(), Point{(desk.w - outer.w) / 2, (desk.h - outer.h) / 2}, outer, {},
                false);
    // Kept above the innermost modal window: owned by the main window alone,
    // a box asked from a toolkit dialog (a file dialog's delete) let the
    // window manager put that dialog behind the main window.
    if (QWidget* modal = InnermostModal(); modal && WidgetOf(dlg)) {
        QWidget* w = WidgetOf(dlg);
        if (QWidget* over = modal->window(); over != w && over != w->parentWidget()) {
            w->winId();
            w->windowHandle()->setTransientParent(over->windowHandle());
        }
    }
    auto label = std::make_shared<XbpStatic>();
    label->caption = shown;
    label->options = XBPSTATIC_TEXT_WORDBREAK;
    label->breakLongWords = true;
    label->create(dlg->drawingArea(), {}, Point{20, 44}, Size{box.w - 40, box.h - 54});
    box.dialog = std::move(dlg);
    return box;
}

void RunTextBox(const std::shared_ptr<XbpDialog>& dialog, const PartRef& focus)
{
    ModalDialog modal(dialog, SetAppFocus());
    modal.closeEnds();
    dialog->show();
    SetAppFocus(focus);
    // Its own close, not another part's, ends the loop.
    modal.exec({.until = [](const LoopEvent&) { return false; }});
}

}  // namespace detail

void MsgBox(const std::string& text, const std::string& title)
{
    auto box = detail::MakeTextBox(text, title.empty() ? detail::StdText(QCoreApplication::applicationName()) : title,
                                   200);
    auto ok = std::make_shared<XbpPushButton>();
    ok->caption = "OK";
    ok->tabstop = true;
    std::weak_ptr<XbpDialog> weak = box.dialog;
    ok->activate = [weak](const Value&, const Value&, XbpWindow*) {
        if (auto d = weak.lock()) PostAppEvent(EVENT_CLOSE, {}, {}, d);
    };
    ok->keyboard = [weak](const Value& key, const Value&, XbpWindow*) {
        if (auto d = weak.lock(); d && key.toInt() == KEY_ESC) PostAppEvent(EVENT_CLOSE, {}, {}, d);
    };
    ok->create(box.dialog->drawingArea(), {}, Point{(box.w - 80) / 2, 10}, Size{80, 24});
    detail::RunTextBox(box.dialog, ok);
}

namespace {

std::string ErrorMessage(const std::string& what, const std::exception_ptr& error)
{
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "an error of unknown kind";
    }
    return "A run-time error stopped " + what + ": " + text;
}

}  // namespace

void ShowError(const std::string& what, std::exception_ptr error)
{
    const std::string text = ErrorMessage(what, error);
    std::fprintf(stderr, "kvlib: %s\n", text.c_str());
    RunOnGui([&] { MsgBox(text, "Error"); });
}

void detail::ShowErrorLater(const std::string& what, std::exception_ptr error)
{
    const std::string text = ErrorMessage(what, error);
    std::fprintf(stderr, "kvlib: %s\n", text.c_str());
    QMetaObject::invokeMethod(g_guiContext, [text] { MsgBox(text, "Error"); }, Qt::QueuedConnection);
}

void UpdateScreen()
{
    OnGui([] {
        // A window the manager keeps off the screen, minimised or on another
        // desktop, is never exposed: waiting for it would always take the whole limit.
        const auto unexposed = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !w->isMinimized() && w->windowHandle() && !w->windowHandle()->isExposed() &&
                    !detail::x11::WorkspaceAway(std::uint32_t(w->windowHandle()->winId())))
                    return true;
            return false;
        };
        // A window manager may take a moment to map a new window; do not wait for ever.
        QElapsedTimer waited;
        waited.start();
        while (unexposed() && waited.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->repaint();
        detail::PumpEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

bool AtGui() { return detail::OnGuiThread() || !detail::GuiQueue(); }

void detail::ServeGuiCalls()
{
    if (g_guiContext && OnGuiThread()) QCoreApplication::sendPostedEvents(g_guiContext, QEvent::MetaCall);
}

namespace {

// Calls waiting for the GUI thread. They pass through a mutex of ours rather
// than in the captures of a posted call: race checkers do not see the order
// Qt's queue gives (its lock is a bare futex), and they do see this one. So
// what the caller wrote before is ordered before f, and what f wrote before
// what the caller reads next.
struct GuiCall {
    const std::function<void()>* f;
    bool done = false;
    std::exception_ptr error = nullptr;  // f's error is the caller's, as if f had run on its thread
};
std::mutex g_callsMutex;
std::condition_variable g_callDone;
std::deque<GuiCall*> g_calls;
struct PostedCall {
    std::string what;
    std::function<void()> f;
};
std::deque<PostedCall> g_posted;  // PostToGui's

void serveGuiCalls();
void wakeGui() { QMetaObject::invokeMethod(g_guiContext, [] { serveGuiCalls(); }, Qt::QueuedConnection); }

// Runs the waiting calls; each posted wake-up serves whatever is queued then.
void serveGuiCalls()
{
    for (;;) {
        GuiCall* call = nullptr;
        PostedCall posted;
        {
            const std::lock_guard lock(g_callsMutex);
            if (!g_calls.empty()) {
                call = g_calls.front();
                g_calls.pop_front();
            } else if (!g_posted.empty()) {
                posted = std::move(g_posted.front());
                g_posted.pop_front();
            } else {
                return;
            }
        }
        if (!call) {
            try {
                posted.f();
            } catch (...) {
                ShowError(posted.what, std::current_exception());
            }
            continue;
        }
        // An error must not leave through Qt's event handling.
        std::exception_ptr error;
        try {
            (*call->f)();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(g_callsMutex);
        call->error = error;
        call->done = true;
        g_callDone.notify_all();
    }
}

}  // namespace

void RunOnGui(const std::function<void()>& f)
{
    if (!g_guiContext || detail::OnGuiThread() || QThread::currentThread() == qApp->thread()) {
        f();
        return;
    }
    GuiCall call{&f};
    {
        const std::lock_guard lock(g_callsMutex);
        g_calls.push_back(&call);
    }
    wakeGui();
    std::unique_lock lock(g_callsMutex);
    g_callDone.wait(lock, [&] { return call.done; });
    if (call.error) std::rethrow_exception(call.error);
}

void detail::PostToGui(std::string what, std::function<void()> f)
{
    {
        const std::lock_guard lock(g_callsMutex);
        g_posted.push_back({std::move(what), std::move(f)});
    }
    wakeGui();
}

}  // namespace rt
