// Native input becomes queued events here, and reaches the parts' typed
// handlers from handleEvent; what no handler takes is handed back to Qt.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSet>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "gui/Native.h"
#include "sys/Text.h"

namespace rt::detail {

// Everything native input needs on its way to a part lives in one object:
// the widget map, the modal windows, the capture, the focus, and the input
// being handed back.
class InputRouter : public QObject {
public:
    static InputRouter& get();

    bool eventFilter(QObject* o, QEvent* e) override;
    // After a part's callback: the part's typed handler, else the hand-back.
    void route(XbpWindow& part, int nEvent, const Value& mp1, const Value& mp2);
    bool handBack(Dispatching& d, XbpWindow* part, int nEvent, const Value& mp1);

    QHash<const QObject*, XbpWindow*> parts;
    std::vector<QPointer<QWidget>> modal;  // innermost last
    // Pop-up windows opened from a part count as that part's window.
    QHash<const QObject*, QPointer<QWidget>> popupOwner;
    // Windows of the runtime's own: their input stays with Qt.
    QSet<const QObject*> ownWindows;
    XbpWindow* capture = nullptr;
    std::weak_ptr<XbpWindow> focus;
    // Left button pressed on this part: its release also reports a click.
    XbpWindow* pressed = nullptr;
    XbpWindow* lastMotionPart = nullptr;
    QPoint lastMotionPos;
    QPointer<QObject> shutOutFocus;  // took the Qt focus behind a modal window
    // The input being handed back: Qt passes it on up the widget chain.
    struct Replay {
        const QEvent* event = nullptr;
        const QObject* receiver = nullptr;
        XbpWindow* owner = nullptr;  // the part whose callback has seen it last
    } replay;

    bool blockedByModal(const QObject* receiver);
    void releaseCapture();
    void keepModalActive(const QObject* activated);

private:
    bool handBackPropagation(QObject* o, QEvent* e);
    bool isPropagation(const QObject* o, const QEvent* e) const;
    void post(XbpWindow* part, int n, const Value& mp1, const Value& mp2, QEvent* native, QObject* receiver,
              bool watchOnly = false);
    void postMotion(XbpWindow* part, const QPoint& global, QEvent* native, QObject* receiver, bool watchOnly);
    bool ownWindow(const QObject* o) const;
    bool ownWindowInput(QObject* o, QEvent* e);
    void pointerLeft(const QObject* o);
    static XbpWindow* containerOwner(const QObject* o);
};

namespace {
struct VkMap {
    int qt;
    int vk;
};
constexpr VkMap kVirtualKeys[] = {
    {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},   {Qt::Key_Up, 38},       {Qt::Key_Right, 39},  {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},   {Qt::Key_Escape, 27}, {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9}, {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},  {Qt::Key_Backspace, 8},
    {Qt::Key_Space, 32},  {Qt::Key_Pause, 19},    {Qt::Key_Print, 44},  {Qt::Key_Menu, 93},
};

bool isInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Close:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

bool isPointer(QEvent::Type t)
{
    return t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
           t == QEvent::MouseButtonDblClick;
}

// A disabled part takes no input, nor do the parts inside it; a window of
// its own (a dialog owned by a disabled window) goes by its own state.
bool takesInput(const XbpWindow& part)
{
    for (PartRef p = const_cast<XbpWindow&>(part).self(); p; p = p->isTopLevel() ? nullptr : p->setParent())
        if (!p->isEnabled()) return false;
    return true;
}

bool within(const QObject* o, const QObject* ancestor)
{
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}
}  // namespace

InputRouter& InputRouter::get()
{
    static InputRouter* router = new InputRouter;  // lives as long as the application
    return *router;
}

// Input for a window outside the innermost application-modal one is dropped.
bool InputRouter::blockedByModal(const QObject* receiver)
{
    while (!modal.empty() && !modal.back()) modal.pop_back();
    if (modal.empty() || !receiver->isWidgetType()) return false;
    const QWidget* win = static_cast<const QWidget*>(receiver)->window();
    if (auto it = popupOwner.constFind(win); it != popupOwner.constEnd() && *it) win = (*it)->window();
    // A pop-up of no window (a completer's list) opens only from the window that has the input.
    else if (win->windowType() == Qt::Popup && !win->parentWidget()) return false;
    for (const QWidget* w = win; w; w = w->parentWidget())
        if (w == modal.back()) return false;
    return true;
}

// The window manager activates a window behind the modal one that the user
// clicks; the modal window takes the activation back, so it keeps the keys.
void InputRouter::keepModalActive(const QObject* activated)
{
    if (!activated->isWidgetType() || !blockedByModal(activated)) return;
    const Qt::WindowType type = static_cast<const QWidget*>(activated)->windowType();
    QPointer<QWidget> inner = modal.back();
    if ((type != Qt::Window && type != Qt::Dialog) || !inner->isVisible()) return;
    QMetaObject::invokeMethod(
        inner,
        [inner] {
            if (inner && inner->isVisible()) inner->activateWindow();
        },
        Qt::QueuedConnection);
}

void InputRouter::releaseCapture() { capture = nullptr; }

void InputRouter::post(XbpWindow* part, int n, const Value& mp1, const Value& mp2, QEvent* native, QObject* receiver,
                       bool watchOnly)
{
    if (!n) return;
    QueuedEvent e;
    e.n = n;
    e.mp1 = mp1;
    e.mp2 = mp2;
    e.target = part->self();
    e.watchOnly = watchOnly;
    if (native) {
        e.native = std::make_shared<NativeInput>();
        e.native->event.reset(native->clone());
        e.native->receiver = receiver;
    }
    // A key typed for the focused part follows the focus until it is dispatched.
    e.followsFocus = n == EVENT_KEYBOARD && native && focus.lock().get() == part;
    auto q = part->ownerQueue();
    (q ? q : GuiQueue())->post(std::move(e));
}

// Qt repeats the last position when windows appear; only movement counts.
void InputRouter::postMotion(XbpWindow* part, const QPoint& global, QEvent* native, QObject* receiver, bool watchOnly)
{
    if (part == lastMotionPart && global == lastMotionPos) return;
    lastMotionPart = part;
    lastMotionPos = global;
    post(part, EVENT_MOTION, PartPoint(part, global), {}, native, receiver, watchOnly);
}

bool InputRouter::ownWindow(const QObject* o) const
{
    return !ownWindows.isEmpty() && o->isWidgetType() && ownWindows.contains(static_cast<const QWidget*>(o)->window());
}

// A window of the runtime's own keeps its input with Qt, so nothing of it
// reaches the program's loops; its close box runs its close callback.
bool InputRouter::ownWindowInput(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::Close) return false;
    e->ignore();
    if (XbpWindow* part = PartOf(o)) {
        // Not from inside the close event Qt is delivering to the window.
        QMetaObject::invokeMethod(
            qApp,
            [weak = std::weak_ptr<XbpWindow>(part->self())] {
                if (PartRef p = weak.lock(); p && p->status() == XBP_STAT_CREATE) p->runCallback(p->close, {}, {});
            },
            Qt::QueuedConnection);
    }
    return true;
}

// The pointer left a window. Without a pointer grab nothing tells the part
// holding the capture, nor a watcher, when it leaves the program's windows
// altogether (for another program's, or the runtime's own): the capture
// hears of a motion outside it, and the watchers (the tooltip thread) of a
// motion over the desktop.
void InputRouter::pointerLeft(const QObject* o)
{
    if (!o->isWidgetType() || !static_cast<const QWidget*>(o)->isWindow()) return;
    const QPoint global = QCursor::pos();
    if (const QWidget* under = QApplication::topLevelAt(global); under && !ownWindows.contains(under)) return;
    if (capture && detail::WidgetOf(capture)) postMotion(capture, global, nullptr, nullptr, false);
    postMotion(XbpWindow::desktopPart().get(), global, nullptr, nullptr, true);
}

bool InputRouter::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (t == QEvent::Resize) {
        if (XbpWindow* part = containerOwner(o)) part->childContainerResized();
        return false;
    }
    if (t == QEvent::WindowDeactivate) {
        // A capture never outlives its window's activation.
        if (capture && detail::WidgetOf(capture) && detail::WidgetOf(capture)->window() == o) releaseCapture();
        return false;
    }
    if (t == QEvent::WindowActivate) {
        keepModalActive(o);
        return false;
    }
    if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
        // A pop-up (a list dropping, a menu) or the menu bar takes the keys
        // for a while: the part keeps the focus as far as the user is concerned.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason) return false;
        if (t == QEvent::FocusOut && QApplication::activePopupWidget()) return false;
        if (ownWindow(o)) return false;
        // A click behind a modal window gives a part the focus for a moment
        // (the modal window takes the activation back): no focus change.
        if (t == QEvent::FocusIn && blockedByModal(o)) {
            shutOutFocus = o;
            return false;
        }
        if (t == QEvent::FocusOut && o == shutOutFocus) {
            shutOutFocus = nullptr;
            return false;
        }
        if (XbpWindow* part = PartOfExact(o)) {
            if (t == QEvent::FocusIn) NoteFocus(part);
            post(part, t == QEvent::FocusIn ? EVENT_SETINPUTFOCUS : EVENT_KILLINPUTFOCUS, {}, {}, nullptr, nullptr);
        }
        return false;
    }
    if (t == QEvent::Leave) {
        pointerLeft(o);
        return false;
    }
    if (!isInput(t)) return false;
    if (isPropagation(o, e)) return handBackPropagation(o, e);
    if (capture && isPointer(t) && (!detail::WidgetOf(capture) || blockedByModal(detail::WidgetOf(capture)))) releaseCapture();
    if (blockedByModal(o)) {
        if (t == QEvent::Close) e->ignore();
        return true;
    }
    if (ownWindow(o)) return ownWindowInput(o, e);
    // The menu bar has the keys while the user walks it (after Alt, or after
    // Esc closed one of its menus): Esc there leaves the menu, not the window.
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && qobject_cast<QMenuBar*>(o)) return false;
    XbpWindow* part = PartOf(o);
    if (!part) return false;
    if (t != QEvent::Close && !takesInput(*part)) {
        // Shut out, yet the pointer over it is noted for watchers: a disabled field shows its tip.
        if (t == QEvent::MouseMove && !capture)
            postMotion(part, static_cast<QMouseEvent*>(e)->globalPosition().toPoint(), nullptr, nullptr, true);
        return true;
    }
    if (capture && isPointer(t)) part = capture;
    switch (t) {
    case QEvent::KeyPress: {
        int code = KeyCodeOf(static_cast<QKeyEvent*>(e));
        if (code) post(part, EVENT_KEYBOARD, code, {}, e, o);
        return true;
    }
    case QEvent::KeyRelease:
        return true;
    case QEvent::ShortcutOverride:
        return false;
    case QEvent::Close:
        e->ignore();
        post(part, EVENT_CLOSE, {}, {}, nullptr, nullptr);
        return true;
    case QEvent::MouseMove:
        postMotion(part, static_cast<QMouseEvent*>(e)->globalPosition().toPoint(), e, o, false);
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        Value pos = PartPoint(part, m->globalPosition().toPoint());
        bool left = m->button() == Qt::LeftButton;
        bool right = m->button() == Qt::RightButton;
        if (t == QEvent::MouseButtonPress) {
            if (left) pressed = part;
            post(part, left ? EVENT_LBDOWN : right ? EVENT_RBDOWN : 0, pos, {}, e, o);
        } else if (t == QEvent::MouseButtonRelease) {
            post(part, left ? EVENT_LBUP : right ? EVENT_RBUP : 0, pos, {}, e, o);
            if (left && pressed == part) post(part, EVENT_LBCLICK, pos, {}, nullptr, nullptr);
            if (right) post(part, EVENT_RBCLICK, pos, {}, nullptr, nullptr);
            if (left) pressed = nullptr;
        } else if (left) {
            post(part, EVENT_LBDBLCLICK, pos, {}, e, o);
        } else if (right) {
            // No double click of its own: the second press is a press (a second pop-up menu).
            post(part, EVENT_RBDOWN, pos, {}, e, o);
        }
        return true;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        post(part, EVENT_WHEEL, PartPoint(part, w->globalPosition().toPoint()), w->angleDelta().y(), e, o);
        return true;
    }
    case QEvent::ContextMenu:
        return true;  // the right button's own events stand for it
    default:
        return false;
    }
}

// Qt passes input that a widget leaves on to the widget's parent, a mouse
// event as a new object of the same kind: both belong to the hand-back.
bool InputRouter::isPropagation(const QObject* o, const QEvent* e) const
{
    if (!replay.event) return false;
    return e == replay.event || (e->type() == replay.event->type() && within(replay.receiver, o));
}

// A key that a widget does not take reaches its ancestors' keyboard callbacks
// on the way up; mouse input belongs to the part it was meant for.
bool InputRouter::handBackPropagation(QObject* o, QEvent* e)
{
    XbpWindow* part = PartOf(o);
    if (!part || part == replay.owner) return false;
    if (e->type() == QEvent::KeyPress) {
        replay.owner = part;
        part->runCallback(part->keyboard, KeyCodeOf(static_cast<QKeyEvent*>(e)), Value());
        return false;
    }
    return true;
}

XbpWindow* InputRouter::containerOwner(const QObject* o)
{
    XbpWindow* part = PartOfExact(o);
    if (part && detail::ContainerOf(part) == o) return part;
    // A dialog's client area is its container but belongs to the dialog.
    if (o->isWidgetType()) {
        if (XbpWindow* owner = PartOf(o); owner && detail::ContainerOf(owner) == o) return owner;
    }
    return nullptr;
}

void InputRouter::route(XbpWindow& part, int nEvent, const Value& mp1, const Value& mp2)
{
    Point at;
    PointFrom(mp1, at);
    bool taken = false;
    switch (nEvent) {
    case EVENT_KEYBOARD: taken = part.keyPressed(mp1.toInt()); break;
    case EVENT_LBDOWN: taken = part.buttonDown(MouseButton::Left, at, false); break;
    case EVENT_RBDOWN: taken = part.buttonDown(MouseButton::Right, at, false); break;
    case EVENT_LBDBLCLICK: taken = part.buttonDown(MouseButton::Left, at, true); break;
    case EVENT_LBUP: taken = part.buttonUp(MouseButton::Left, at); break;
    case EVENT_RBUP: taken = part.buttonUp(MouseButton::Right, at); break;
    case EVENT_MOTION: taken = part.pointerMoved(at); break;
    case EVENT_WHEEL: taken = part.wheelTurned(at, mp2.toInt()); break;
    case EVENT_SETINPUTFOCUS:
    case EVENT_KILLINPUTFOCUS: taken = part.focusChanged(nEvent == EVENT_SETINPUTFOCUS); break;
    default: return;  // nothing native to hand back
    }
    if (!taken && part.status() == XBP_STAT_CREATE) part.handBack(nEvent, mp1);
    CurrentDispatch().native.reset();  // handed back once only, or taken
}

bool InputRouter::handBack(Dispatching& d, XbpWindow* part, int nEvent, const Value& mp1)
{
    std::unique_ptr<QEvent> synth;
    QEvent* ev = nullptr;
    QObject* receiver = nullptr;
    if (d.target == part && d.n == nEvent && d.native && d.native->event) {
        ev = d.native->event.get();
        receiver = d.native->receiver;
        if (!receiver) return false;  // the widget went away meanwhile
    } else if (nEvent == EVENT_KEYBOARD && mp1.isNumber()) {
        synth = KeyEventOf(mp1.toInt());
        ev = synth.get();
        QWidget* w = detail::WidgetOf(part);
        if (!w || !ev) return false;
        QWidget* f = QApplication::focusWidget();
        receiver = f && PartOf(f) == part ? f : w;
    } else {
        return false;
    }
    const Replay outer = replay;
    replay = {ev, receiver, part};
    ev->setAccepted(false);
    QCoreApplication::sendEvent(receiver, ev);
    replay = outer;
    // The native copy is used once: another handleEvent of the same event must not repeat it.
    if (!synth) d.native.reset();
    return ev->isAccepted();
}

namespace {
InputRouter& router() { return InputRouter::get(); }
}  // namespace

void RegisterWidget(QWidget* w, XbpWindow* part) { router().parts.insert(w, part); }

void UnregisterWidget(QWidget* w)
{
    InputRouter& r = router();
    XbpWindow* part = r.parts.value(w);
    r.parts.remove(w);
    r.popupOwner.remove(w);
    r.ownWindows.remove(w);
    if (part && r.pressed == part) r.pressed = nullptr;
    if (part && r.lastMotionPart == part) r.lastMotionPart = nullptr;
}

XbpWindow* PartOfExact(const QObject* o) { return router().parts.value(o, nullptr); }

XbpWindow* PartOf(const QObject* o)
{
    const auto& parts = router().parts;
    while (o) {
        if (XbpWindow* p = parts.value(o, nullptr)) return p;
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) return nullptr;
        o = o->parent();
    }
    return nullptr;
}

void InstallInputFilter()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        qApp->installEventFilter(&router());
    }
}

bool Replaying() { return router().replay.event != nullptr; }

void RouteInput(XbpWindow& part, int nEvent, const Value& mp1, const Value& mp2)
{
    router().route(part, nEvent, mp1, mp2);
}

bool HandBack(XbpWindow& part, int nEvent, const Value& mp1)
{
    Dispatching d = CurrentDispatch();
    bool taken = OnGui([&] { return router().handBack(d, &part, nEvent, mp1); });
    CurrentDispatch().native.reset();  // handed back once only
    return taken;
}

const QObject* InputReceiver()
{
    const auto& native = CurrentDispatch().native;
    return native ? native->receiver.data() : nullptr;
}

void FollowFocus(QueuedEvent& e)
{
    if (!e.followsFocus) return;
    PartRef now = FocusPart();
    PartRef was = e.target.lock();
    if (!now || !was || now == was || now->ownerQueue() != was->ownerQueue()) return;
    e.target = now;
    QWidget* f = QApplication::focusWidget();
    e.native->receiver = f && PartOf(f) == now.get() ? f : detail::WidgetOf(now);
}

void PushModal(XbpWindow* dialog)
{
    if (detail::WidgetOf(dialog)) PushModalWindow(detail::WidgetOf(dialog)->window());
}

void RemoveModal(XbpWindow* dialog)
{
    QWidget* w = detail::WidgetOf(dialog);
    // Every part's destroy comes here: a part inside a modal window ends nothing.
    if (w && w != w->window()) return;
    RemoveModalWindow(w);
}

void PushModalWindow(QWidget* window)
{
    RemoveModalWindow(window);
    // A capture taken before would keep the modal window from its input.
    router().releaseCapture();
    router().modal.push_back(window);
}

void RemoveModalWindow(QWidget* window)
{
    std::erase_if(router().modal, [window](const QPointer<QWidget>& p) { return !p || p == window; });
}

QWidget* InnermostModal()
{
    auto& modal = router().modal;
    while (!modal.empty() && !modal.back()) modal.pop_back();
    return modal.empty() ? nullptr : modal.back().data();
}

void NotePopup(QWidget* popup, XbpWindow* from)
{
    if (popup && from && detail::WidgetOf(from)) router().popupOwner.insert(popup, detail::WidgetOf(from));
}

void KeepInputOwn(XbpWindow* window)
{
    if (QWidget* w = detail::WidgetOf(window)) router().ownWindows.insert(w->window());
}

// Qt gives a widget the release of every press it took. A static has no
// pointer behaviour of its own: a release outside it reaches it only while
// it holds the capture, so a button that let the pointer go on the way out
// hears nothing of a release elsewhere.
bool ReleaseReaches(const XbpWindow& part, int nEvent, const Value& mp1)
{
    if (nEvent != EVENT_LBUP && nEvent != EVENT_RBUP && nEvent != EVENT_LBCLICK && nEvent != EVENT_RBCLICK) return true;
    Point at;
    if (!PointFrom(mp1, at) || !part.isDerivedFrom("XbpStatic")) return true;
    return OnGui([&] {
        const Size size = part.currentSize();
        return router().capture == &part || (at.x >= 0 && at.y >= 0 && at.x < size.w && at.y < size.h);
    });
}

void SetCapture(XbpWindow* part) { router().capture = part; }
XbpWindow* Capture() { return router().capture; }

void NoteFocus(XbpWindow* part) { router().focus = part->self(); }

PartRef FocusPart()
{
    PartRef p = router().focus.lock();
    return p && p->status() == XBP_STAT_CREATE ? p : nullptr;
}

int KeyCodeOf(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier, shift = mods & Qt::ShiftModifier;
    const int key = e->key();
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
        key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock)
        return 0;
    int flags = (shift ? KEY_SHIFT_FLAG : 0) | (ctrl ? KEY_CTRL_FLAG : 0) | (alt ? KEY_ALT_FLAG : 0);
    int vk = 0;
    for (const auto& m : kVirtualKeys)
        if (m.qt == key) vk = m.vk;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) vk = 112 + (key - Qt::Key_F1);
    // Characters: their own code, Shift included in the character.
    if (!ctrl && !alt) {
        if (vk == 9 || vk == 13 || vk == 27 || vk == 8 || vk == 32) {
            if (!shift || vk == 32) return vk;
            return 65536 + vk + KEY_SHIFT_FLAG;
        }
        QString text = e->text();
        if (!vk && text.size() == 1 && text[0].unicode() >= 32 && !text[0].isSurrogate())
            return CharCode(text[0].unicode());
    }
    if (!vk) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) vk = 'A' + (key - Qt::Key_A);
        else if (key >= Qt::Key_0 && key <= Qt::Key_9) vk = '0' + (key - Qt::Key_0);
        else if (!e->text().isEmpty() && !e->text()[0].isSurrogate()) return CharCode(e->text()[0].unicode());
        else return 0;
    }
    return 65536 + vk + flags;
}

std::unique_ptr<QKeyEvent> KeyEventOf(int code)
{
    Qt::KeyboardModifiers mods;
    if (code >= 65536) {
        int rest = code - 65536;
        if (rest & KEY_ALT_FLAG) mods |= Qt::AltModifier, rest -= KEY_ALT_FLAG;
        if (rest & KEY_CTRL_FLAG) mods |= Qt::ControlModifier, rest -= KEY_CTRL_FLAG;
        if (rest & KEY_SHIFT_FLAG) mods |= Qt::ShiftModifier, rest -= KEY_SHIFT_FLAG;
        int qtKey = 0;
        for (const auto& m : kVirtualKeys)
            if (m.vk == rest && m.qt != Qt::Key_Backtab && m.qt != Qt::Key_Enter) {
                qtKey = m.qt;
                break;
            }
        if (!qtKey && rest >= 112 && rest < 136) qtKey = Qt::Key_F1 + (rest - 112);
        if (!qtKey && ((rest >= 'A' && rest <= 'Z') || (rest >= '0' && rest <= '9'))) qtKey = rest;
        if (!qtKey) return nullptr;
        if (qtKey == Qt::Key_Tab && (mods & Qt::ShiftModifier)) qtKey = Qt::Key_Backtab;
        return std::make_unique<QKeyEvent>(QEvent::KeyPress, qtKey, mods);
    }
    if (code <= 0 || (code >= 0xD800 && code <= 0xDFFF)) return nullptr;
    switch (code) {
    case 8: return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Backspace, mods);
    case 9: return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Tab, mods);
    case 13: return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Return, mods, QStringLiteral("\r"));
    case 27: return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Escape, mods, QString(QChar(27)));
    default: break;
    }
    QChar c(char16_t(code < 256 ? Cp1252Char(code) : char32_t(code)));
    int qtKey = c.toUpper().unicode();
    if (c.isUpper()) mods |= Qt::ShiftModifier;
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, qtKey, mods, QString(c));
}

Value PartPoint(XbpWindow* part, const QPoint& globalPos)
{
    QWidget* w = detail::WidgetOf(part);
    if (!w && part == XbpWindow::desktopPart().get())
        return Value::list({globalPos.x(), part->currentSize().h - 1 - globalPos.y()});
    if (!w) return Value::list({0, 0});
    QPoint local = w->mapFromGlobal(globalPos);
    return Value::list({local.x(), w->height() - 1 - local.y()});
}

}  // namespace rt::detail
