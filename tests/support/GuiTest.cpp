/*
 * Implements the harness declared in GuiTest.h. The waits take runtime events with rt::AppEvent
 * and hand each one to its target's handleEvent. Native Qt input and pixel reads go straight to
 * the widget that rt::detail::WidgetOf finds for a part. Tests give points from the bottom-left,
 * so the mouse and pixel helpers flip y against the widget's height. PrivateHome changes the
 * environment for the whole process and only acts on its first call.
 */
#include "support/GuiTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "gra/QtText.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/Native.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"

namespace kvtest {

int WaitScale()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer build (the GCC macros above) stretches every RunUntil wait four times, so 2000
    // ms becomes 8000.
    return 4;
#else
    return 1;
#endif
}

namespace {

// Loops until `done` holds, taking at most one event per slice, and gives up when the time is
// spent.
bool RunFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        long left = timeoutMs - long(t.elapsed());
        // Checks `done` once more, so a condition that came true in the last slice still counts as
        // success.
        if (left <= 0) return done();
        rt::Value mp1, mp2;
        rt::PartRef target;
        // Short slices: `done` may change on another thread without an event here.
        int n = rt::AppEvent(mp1, mp2, target, 1);
        // A slice with no event gives 0, and an event may come without a target; either way
        // nothing is dispatched.
        if (n && target) target->handleEvent(n, mp1, mp2);
    }
    return true;
}

}  // namespace

bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    return RunFor(done, timeoutMs * WaitScale());
}

void DispatchFor(int ms)
{
    // The condition never holds, so this always runs for the whole `ms`.
    RunFor([] { return false; }, ms);
    // Then whatever is still queued: slow builds (sanitizers) must not lose input.
    rt::Value mp1, mp2;
    rt::PartRef target;
    // Stops at the first slice that brings no event, so events posted by handlers here are
    // dispatched too.
    for (int n; (n = rt::AppEvent(mp1, mp2, target, 1)) != 0;)
        if (target) target->handleEvent(n, mp1, mp2);
}

std::string PrivateHome()
{
    // These statics persist, so only the first call in a process makes and returns the folder;
    // later calls return empty.
    static std::string dir;
    // Kept so that the exit handler in a forked child, which inherits both the handler and these
    // statics, leaves the parent's folder in place.
    static pid_t owner = 0;
    // A death test's child (forked, or the program run again) uses its parent's folders.
    if (!dir.empty() || std::getenv("KV_TEST_HOME")) return {};
    // mkdtemp replaces the XXXXXX in place and creates the folder, or fails and leaves nothing
    // made.
    std::string name = (std::filesystem::temp_directory_path() / "kvtest-home-XXXXXX").string();
    if (!mkdtemp(name.data())) return {};
    dir = name;
    owner = getpid();
    // Set before the sub-folders so that children see it and skip making a home of their own.
    setenv("KV_TEST_HOME", dir.c_str(), 1);
    unsetenv("KV_REGISTRY_DIR");  // the registry follows XDG_CONFIG_HOME
    for (auto [variable, sub] : {std::pair{"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                                 {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "run"}, {"TMPDIR", "tmp"}}) {
        const std::string folder = dir + "/" + sub;
        mkdir(folder.c_str(), 0700);
        setenv(variable, folder.c_str(), 1);
    }
    // No sound reaches the machine's device, which tests side by side would
    // compete for: without a device of the test's own (SoundSink) there is none.
    const std::string alsa = dir + "/asound.conf";
    if (FILE* f = fopen(alsa.c_str(), "w")) {
        // Sets the default sound device to a hardware card, so sound goes to no device shared with
        // other test programs.
        fputs("pcm.!default { type hw; card 31 }\n", f);
        fclose(f);
        setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
    }
    std::atexit([] {
        std::error_code ec;
        if (getpid() == owner) std::filesystem::remove_all(dir, ec);
    });
    return dir;
}

void PumpNative(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        // A do-while, so even `ms` 0 processes pending native events once, in passes of at most 10
        // ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < ms);
    rt::detail::WakeOuterLoop();
}

namespace {
QWidget* keyTarget(const rt::PartRef& to)
{
    // The part's own widget comes first, then the focused widget, then the active window; null
    // when none of these exists.
    if (to && rt::detail::WidgetOf(to)) return rt::detail::WidgetOf(to);
    if (QWidget* f = QApplication::focusWidget()) return f;
    if (QWidget* a = QApplication::activeWindow()) return a;
    return nullptr;
}

QPoint local(const rt::PartRef& part, rt::Point p)
{
    QWidget* w = rt::detail::WidgetOf(part);
    // Turns bottom-left into Qt's top-left: with height 100, p.y 0 becomes row 99.
    return QPoint(p.x, w->height() - 1 - p.y);
}

// As the desktop does: the innermost widget under the pointer gets the input
// (a list's viewport, say). `global` is where the pointer is on the screen.
QWidget* innermostAt(QWidget* w, QPoint at, QPoint& global)
{
    global = w->mapToGlobal(at);
    QWidget* target = w->childAt(at);
    // A child that is a window of its own is not used as the target, so the event goes to `w`
    // itself.
    return target && !target->isWindow() ? target : w;
}

void mouse(QEvent::Type type, const rt::PartRef& part, rt::Point p, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QWidget* w = rt::detail::WidgetOf(part);
    ASSERT_NE(w, nullptr);
    QPoint global;
    QWidget* target = innermostAt(w, local(part, p), global);
    // The position is recomputed from the global point, so it is local to the innermost target
    // rather than to `w`.
    QMouseEvent e(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}
}  // namespace

void SendKey(int code, const rt::PartRef& to)
{
    QWidget* w = keyTarget(to);
    ASSERT_NE(w, nullptr) << "no widget takes keys";
    auto press = rt::detail::KeyEventOf(code);
    ASSERT_TRUE(press) << "no native key for code " << code;
    // The release repeats the press's key, modifiers and text, so the widget sees a whole
    // keystroke.
    QKeyEvent release(QEvent::KeyRelease, press->key(), press->modifiers(), press->text());
    QCoreApplication::sendEvent(w, press.get());
    QCoreApplication::sendEvent(w, &release);
}

void SendText(const std::string& text, const rt::PartRef& to)
{
    for (int code : rt::detail::CharCodes(text)) SendKey(code, to);
}

void Press(const rt::PartRef& part, rt::Point p, bool right)
{
    Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
    // On a press the button held equals the button pressed; Release passes NoButton because
    // nothing stays held.
    mouse(QEvent::MouseButtonPress, part, p, b, b);
}

void Release(const rt::PartRef& part, rt::Point p, bool right)
{
    mouse(QEvent::MouseButtonRelease, part, p, right ? Qt::RightButton : Qt::LeftButton, Qt::NoButton);
}

void Click(const rt::PartRef& part, rt::Point p)
{
    Press(part, p);
    Release(part, p);
}

void DoubleClick(const rt::PartRef& part, rt::Point p)
{
    Click(part, p);
    // Follows Qt's order for a double click: press, release, double click, release.
    mouse(QEvent::MouseButtonDblClick, part, p, Qt::LeftButton, Qt::LeftButton);
    Release(part, p);
}

void Move(const rt::PartRef& part, rt::Point p) { mouse(QEvent::MouseMove, part, p, Qt::NoButton, Qt::NoButton); }

void Wheel(const rt::PartRef& part, rt::Point p, int delta)
{
    QWidget* w = rt::detail::WidgetOf(part);
    ASSERT_NE(w, nullptr);
    QPoint global;
    QWidget* target = innermostAt(w, local(part, p), global);
    // Only a vertical angle delta is sent, with no pixel delta and no scroll phase.
    QWheelEvent e(QPointF(target->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &e);
}

void CloseBox(const rt::PartRef& part)
{
    QWidget* w = rt::detail::WidgetOf(part);
    ASSERT_NE(w, nullptr);
    QCloseEvent e;
    // Sent to the top-level window of the part's widget, so a child part closes its whole window.
    QCoreApplication::sendEvent(w->window(), &e);
}

rt::Rgb Pixel(const rt::PartRef& part, int x, int y)
{
    QWidget* w = rt::detail::WidgetOf(part);
    if (!w) return {};
    QImage img = w->grab().toImage();
    // Reads a grab of the widget with y flipped to bottom-left, as `local` does.
    QColor c = img.pixelColor(x, w->height() - 1 - y);
    return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())};
}

Picture Grab(const rt::PartRef& part)
{
    Picture pic;
    QWidget* w = rt::detail::WidgetOf(part);
    if (!w) return pic;
    // Converted to RGB32 so each pixel reads the same way whatever format the grab has.
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    pic.w = img.width();
    pic.h = img.height();
    pic.pixels.reserve(std::size_t(pic.w * pic.h));
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            QRgb c = img.pixel(x, y);
            pic.pixels.push_back({std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))});
        }
    return pic;
}

bool SavePng(const rt::PartRef& part, const std::string& path)
{
    QWidget* w = rt::detail::WidgetOf(part);
    return w && w->grab().save(QString::fromStdString(path), "PNG");
}

std::string DrawnFamily(const rt::PartRef& part)
{
    QWidget* w = rt::detail::WidgetOf(part);
    return w ? QFontInfo(w->font()).family().toStdString() : std::string();
}

bool HasFocus(const rt::PartRef& part)
{
    // Both must be non-null, so a part with no widget is never taken as focused.
    return rt::detail::WidgetOf(part) && QApplication::focusWidget() == rt::detail::WidgetOf(part);
}

rt::PartRef ShownBox(const std::string& title, std::vector<std::string>* texts)
{
    for (const rt::PartRef& p : rt::AppDesktop()->childList()) {
        auto box = std::dynamic_pointer_cast<rt::XbpDialog>(p);
        // Only visible dialogs on the desktop count, and the first one whose title matches is
        // returned.
        if (!box || box->title != title || !box->isVisible()) continue;
        if (texts)
            for (const rt::PartRef& c : box->drawingArea()->childList())
                if (auto s = std::dynamic_pointer_cast<rt::XbpStatic>(c)) texts->push_back(s->caption.text());
        return box;
    }
    return nullptr;
}

}  // namespace kvtest
