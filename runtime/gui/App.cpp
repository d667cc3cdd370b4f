#include "gui/App.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStyleFactory>
#include <QWindow>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <condition_variable>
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
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"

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
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QByteArray dir = "/tmp/kvrt-" + QByteArray::number(qulonglong(getuid()));
        mkdir(dir.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    new QApplication(argc, argv);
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
    if (QWidget* win = w->window(); win && !win->isActiveWindow()) win->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    detail::NoteFocus(part.get());
    return old;
}

namespace detail {

TextBox MakeTextBox(const std::string& text, const std::string& title, int minWidth)
{
    QFontMetrics fm(QApplication::font());
    QRect textRect = fm.boundingRect(QRect(0, 0, 400, 2000), Qt::TextWordWrap, detail::QText(text));
    TextBox box;
    box.w = std::max(textRect.width() + 40, minWidth);
    box.h = textRect.height() + 80;
    Size desk = AppDesktop()->currentSize();

    auto dlg = std::make_shared<XbpDialog>();
    dlg->title = title;
    dlg->maxButton = dlg->minButton = false;
    dlg->border = XbpDialog::BorderDialog;
    dlg->close = [](const Value&, const Value&, XbpWindow* self) {
        static_cast<XbpDialog*>(self)->setModalState(XBP_DISP_MODELESS);
        self->destroy();
    };
    Size outer = XbpDialog::outerSizeFor({box.w, box.h}, *dlg);
    dlg->create(AppDesktop(), SetAppWindow(), Point{(desk.w - outer.w) / 2, (desk.h - outer.h) / 2}, outer, {},
                false);
    auto label = std::make_shared<XbpStatic>();
    // The message shows as it is (a file name may hold "&"); a text static reads "&" as a prefix.
    std::string shown;
    for (char c : text) shown += c == '&' ? std::string("&&") : std::string(1, c);
    label->caption = shown;
    label->options = XBPSTATIC_TEXT_WORDBREAK;
    label->create(dlg->drawingArea(), {}, Point{20, 44}, Size{box.w - 40, box.h - 54});
    box.dialog = std::move(dlg);
    return box;
}

void RunTextBox(XbpDialog& dialog, const PartRef& focus)
{
    PartRef before = SetAppFocus();
    dialog.setModalState(XBP_DISP_APPMODAL);
    dialog.show();
    SetAppFocus(focus);
    // The box's close callback destroys it: that, not the close event, ends the loop.
    RunEventLoop({.until = [&dialog](const LoopEvent&) { return dialog.status() != XBP_STAT_CREATE; }});
    if (before) SetAppFocus(before);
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
    detail::RunTextBox(*box.dialog, ok);
}

void UpdateScreen()
{
    OnGui([] {
        const auto unexposed = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowHandle() && !w->windowHandle()->isExposed()) return true;
            return false;
        };
        // A window manager may take a moment to map a new window; do not wait for ever.
        QElapsedTimer waited;
        waited.start();
        while (unexposed() && waited.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
};
std::mutex g_callsMutex;
std::condition_variable g_callDone;
std::deque<GuiCall*> g_calls;

// Runs the waiting calls; each posted wake-up serves whatever is queued then.
void serveGuiCalls()
{
    for (;;) {
        GuiCall* call = nullptr;
        {
            const std::lock_guard lock(g_callsMutex);
            if (g_calls.empty()) return;
            call = g_calls.front();
            g_calls.pop_front();
        }
        (*call->f)();
        const std::lock_guard lock(g_callsMutex);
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
    QMetaObject::invokeMethod(g_guiContext, [] { serveGuiCalls(); }, Qt::QueuedConnection);
    std::unique_lock lock(g_callsMutex);
    g_callDone.wait(lock, [&] { return call.done; });
}

}  // namespace rt
