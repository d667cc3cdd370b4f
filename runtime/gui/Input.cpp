// Native input becomes queued events here, and reaches the parts' typed
// handlers from handleEvent; what no handler takes is handed back to Qt.
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QHash>
#include <QKeyEvent>
#include <QAction>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSet>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>

#include "gui/InputRoute.h"
#include "gui/Native.h"
#include "sys/Text.h"

namespace rt::detail {

// Everything native input needs on its way to a part lives in one object:
// the widget map, the modal windows, the capture, the focus, and the input
// being handed back. What it does with an event is decided apart
// (DecideRoute) from what it saw (look); its pointers to parts are cleared in
// one place (forget).
class InputRouter : public QObject {
public:
    static InputRouter& get();

    bool eventFilter(QObject* o, QEvent* e) override;
    // After a part's callback: the part's typed handler, else the hand-back.
    void route(XbpWindow& part, int nEvent, const Value& mp1, const Value& mp2);
    bool handBack(Dispatching& d, XbpWindow* part, int nEvent, const Value& mp1);
    bool replaying() const { return m_replay.event != nullptr; }

    void registerWidget(QWidget* w, XbpWindow* part) { m_parts.insert(w, part); }
    void unregisterWidget(QWidget* w);
    XbpWindow* partOfExact(const QObject* o) const { return m_parts.value(o, nullptr); }
    XbpWindow* partOf(const QObject* o) const;

    void pushModal(QWidget* window);
    void removeModal(QWidget* window);
    QWidget* innermostModal();
    // Where a key for a window behind the innermost modal one goes: the
    // focused part inside it, else the window's own part; `widget` gets the
    // widget that takes the key.
    XbpWindow* modalKeyPart(QWidget*& widget);
    bool heldBackByModal(const QWidget* window) { return blockedByModal(window); }
    QWidget* lastActiveOwnedBy(const QWidget* owner);
    void notePopup(QWidget* popup, QWidget* from) { m_popupOwner.insert(popup, from); }
    void keepOwn(QWidget* window) { m_ownWindows.insert(window); }

    XbpWindow* capture() const { return m_capture; }
    void setCapture(XbpWindow* part) { m_capture = part; }
    void noteFocus(XbpWindow* part) { m_focus = part->self(); }
    PartRef focusPart() const;

private:
    // What the filter saw of the event; `part` gets the part it concerns, `window` a pressed window.
    RouteSeen look(QObject* o, const QEvent* e, XbpWindow*& part, QWidget*& window);
    // Every pointer to the part goes: its widget is going.
    void forget(const XbpWindow* part);
    bool blockedByModal(const QObject* receiver);
    void postToModal(QEvent* e);
    void loseCapture();
    void noteActive(const QObject* o);
    QWidget* partWindowOf(const QObject* nativeWindow) const;
    static bool clickFocusBelow(QWidget* window, QPoint at);
    void keepModalActive(const QObject* activated);
    bool handBackPropagation(QObject* o, QEvent* e);
    static bool menuKey(QObject* receiver, const QEvent* e);
    bool isPropagation(const QObject* o, const QEvent* e) const;
    void postInput(XbpWindow* part, QObject* o, QEvent* e, XbpWindow* under = nullptr);
    void post(XbpWindow* part, int n, const Value& mp1, const Value& mp2, QEvent* native, QObject* receiver,
              bool watchOnly = false);
    void postMotion(XbpWindow* part, const QPoint& global, QEvent* native, QObject* receiver, bool watchOnly,
                    XbpWindow* under = nullptr);
    bool ownWindow(const QObject* o) const;
    bool ownWindowInput(QObject* o, QEvent* e);
    void pointerLeft(const QObject* o);
    void captureMoved();
    XbpWindow* containerOwner(const QObject* o) const;

    QHash<const QObject*, XbpWindow*> m_parts;
    std::vector<QPointer<QWidget>> m_modal;      // innermost last
    std::vector<QPointer<QWidget>> m_activated;  // windows in the order they were last active, the last last
    // Pop-up windows opened from a part count as that part's window.
    QHash<const QObject*, QPointer<QWidget>> m_popupOwner;
    // Windows of the runtime's own: their input stays with Qt.
    QSet<const QObject*> m_ownWindows;
    XbpWindow* m_capture = nullptr;
    std::weak_ptr<XbpWindow> m_focus;
    // Left button pressed on this part: its release also reports a click.
    XbpWindow* m_pressed = nullptr;
    XbpWindow* m_lastMotionPart = nullptr;
    QPoint m_lastMotionPos;
    QPointer<QObject> m_shutOutFocus;  // took the Qt focus behind a modal window
    // The input being handed back: Qt passes it on up the widget chain.
    struct Replay {
        const QEvent* event = nullptr;
        const QObject* receiver = nullptr;
        XbpWindow* owner = nullptr;  // the part whose callback has seen it last
    } m_replay;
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
    for (PartRef p = const_cast<XbpWindow&>(part).self(); p; p = PartAccess::isTopLevel(*p) ? nullptr : p->setParent())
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

RouteDecision DecideRoute(const RouteSeen& s)
{
    using A = RouteAction;
    const QEvent::Type t = s.type;
    switch (t) {
    case QEvent::Resize: return {s.partContainer ? A::Resized : A::PassOn};
    // A capture never outlives its window's activation.
    case QEvent::WindowDeactivate: return {s.captureWindow ? A::ReleaseCapture : A::PassOn};
    case QEvent::WindowActivate: return {s.blocked ? A::KeepModalActive : A::NoteActive};
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // A pop-up or the menu bar takes the keys for a while: the part keeps
        // the focus as far as the user is concerned.
        if (s.reason == Qt::PopupFocusReason || s.reason == Qt::MenuBarFocusReason) return {};
        if (t == QEvent::FocusOut && s.popupOpen) return {};
        if (s.ownWindow) return {};
        // A click behind a modal window gives a part the focus for a moment
        // (the modal window takes the activation back): no focus change.
        if (t == QEvent::FocusIn && s.blocked) return {A::ShutOut};
        if (t == QEvent::FocusOut && s.shutOut) return {A::EndShutOut};
        return {s.exactPart ? A::FocusChange : A::PassOn};
    case QEvent::Leave: return {A::PointerLeft};
    case QEvent::Move: return {s.captureMoved ? A::CaptureMoved : A::PassOn};
    default: break;
    }
    if (!isInput(t)) return {};
    // A click on a window's background, a text or a picture leaves the focus
    // where it is in that window; the window takes it only from elsewhere.
    if (s.windowPress) return {s.pressTakesNoFocus && s.focusInside ? A::KeepFocus : A::PassOn};
    if (s.propagation) return {A::HandBack};
    RouteDecision d;
    d.releaseStaleCapture = s.captureStale;
    const bool capture = s.capture && !s.captureStale;
    // A key the window manager still sends to the window behind, before the
    // new modal window is active, is the modal window's (an Esc for it).
    if (s.blocked) d.action = t == QEvent::KeyPress && s.modalComing ? A::ToModal : A::Refuse;
    else if (s.ownWindow) d.action = A::OwnWindow;
    // The menu bar has the keys while the user walks it (after Alt, or after
    // Esc closed one of its menus): Esc there leaves the menu, not the window.
    else if ((t == QEvent::KeyPress || t == QEvent::KeyRelease) && s.menuBar) d.action = A::PassOn;
    else if (!s.part) d.action = A::PassOn;
    // The capture has the pointer wherever it is, over a disabled part too:
    // a flyover button hears that the pointer left it. Watchers (the tooltip
    // thread) learn which part the pointer is over.
    else if (capture && isPointer(t)) {
        d.action = A::Post;
        d.toCapture = true;
        d.noteUnder = t == QEvent::MouseMove && !s.overCapture;
    }
    // Shut out, yet the pointer over it is noted for watchers: a disabled field shows its tip.
    else if (t != QEvent::Close && !s.takesInput) d.action = t == QEvent::MouseMove ? A::WatchOnly : A::Swallow;
    else if (t == QEvent::ShortcutOverride) d.action = A::PassOn;
    // The right button's own events stand for a context menu.
    else if (t == QEvent::KeyRelease || t == QEvent::ContextMenu) d.action = A::Swallow;
    else d.action = A::Post;
    return d;
}

// Input for a window outside the innermost application-modal one is dropped.
bool InputRouter::blockedByModal(const QObject* receiver)
{
    while (!m_modal.empty() && !m_modal.back()) m_modal.pop_back();
    if (m_modal.empty() || !receiver->isWidgetType()) return false;
    const QWidget* win = static_cast<const QWidget*>(receiver)->window();
    if (auto it = m_popupOwner.constFind(win); it != m_popupOwner.constEnd() && *it) win = (*it)->window();
    // A pop-up of no window (a completer's list) opens only from the window that has the input.
    else if (win->windowType() == Qt::Popup && !win->parentWidget()) return false;
    for (const QWidget* w = win; w; w = w->parentWidget())
        if (w == m_modal.back()) return false;
    return true;
}

XbpWindow* InputRouter::modalKeyPart(QWidget*& widget)
{
    QWidget* modal = innermostModal();
    if (!modal) return nullptr;
    QWidget* f = QApplication::focusWidget();
    widget = f && f->window() == modal ? f : modal;
    XbpWindow* part = partOf(widget);
    return part && detail::WidgetOf(part) ? part : nullptr;
}

void InputRouter::postToModal(QEvent* e)
{
    QWidget* widget = nullptr;
    if (XbpWindow* part = modalKeyPart(widget)) postInput(part, widget, e);
}

// The window manager activates a window behind the modal one that the user
// clicks; the modal window takes the activation back, so it keeps the keys.
void InputRouter::keepModalActive(const QObject* activated)
{
    const Qt::WindowType type = static_cast<const QWidget*>(activated)->windowType();
    QPointer<QWidget> inner = m_modal.back();
    if ((type != Qt::Window && type != Qt::Dialog) || !inner || !inner->isVisible()) return;
    QMetaObject::invokeMethod(
        inner,
        [inner] {
            if (inner && inner->isVisible()) inner->activateWindow();
        },
        Qt::QueuedConnection);
}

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
    e.followsFocus = n == EVENT_KEYBOARD && native && m_focus.lock().get() == part;
    e.userInput = n == EVENT_KEYBOARD || n == EVENT_WHEEL || (n >= EVENT_LBDOWN && n <= EVENT_LBDBLCLICK);
    auto q = PartAccess::queue(*part);
    (q ? q : GuiQueue())->post(std::move(e));
}

// Qt repeats the last position when windows appear; only movement counts.
// A motion the capture takes is followed by a watch-only one for the part
// under the pointer, the two counting as one movement.
void InputRouter::postMotion(XbpWindow* part, const QPoint& global, QEvent* native, QObject* receiver, bool watchOnly,
                             XbpWindow* under)
{
    if (part == m_lastMotionPart && global == m_lastMotionPos) return;
    m_lastMotionPart = part;
    m_lastMotionPos = global;
    post(part, EVENT_MOTION, PartPoint(part, global), {}, native, receiver, watchOnly);
    if (under) post(under, EVENT_MOTION, PartPoint(under, global), {}, nullptr, nullptr, true);
}

bool InputRouter::ownWindow(const QObject* o) const
{
    return !m_ownWindows.isEmpty() && o->isWidgetType() &&
           m_ownWindows.contains(static_cast<const QWidget*>(o)->window());
}

// A window of the runtime's own keeps its input with Qt, so nothing of it
// reaches the program's loops; its close box runs its close callback.
bool InputRouter::ownWindowInput(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::Close) return false;
    e->ignore();
    if (XbpWindow* part = partOf(o)) {
        // Not from inside the close event Qt is delivering to the window.
        QMetaObject::invokeMethod(
            qApp,
            [weak = std::weak_ptr<XbpWindow>(part->self())] {
                if (PartRef p = weak.lock(); p && p->status() == XBP_STAT_CREATE)
                    PartAccess::runCallback(*p, p->close, {}, {});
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
    if (const QWidget* under = QApplication::topLevelAt(global); under && !m_ownWindows.contains(under)) return;
    if (m_capture && detail::WidgetOf(m_capture)) postMotion(m_capture, global, nullptr, nullptr, false);
    postMotion(PartAccess::desktop().get(), global, nullptr, nullptr, true);
}

// The capturing part, or its window, moved while the pointer stood still (a
// window moved with a button held on it): X reports no motion then, so the
// part is told where the pointer now is on it, as a motion, and a button the
// pointer is no longer over lets it go.
void InputRouter::captureMoved()
{
    const QPoint global = QCursor::pos();
    m_lastMotionPart = m_capture;
    m_lastMotionPos = global;
    post(m_capture, EVENT_MOTION, PartPoint(m_capture, global), {}, nullptr, nullptr);
}

RouteSeen InputRouter::look(QObject* o, const QEvent* e, XbpWindow*& part, QWidget*& pressed)
{
    RouteSeen s;
    const QEvent::Type t = s.type = e->type();
    switch (t) {
    case QEvent::Resize:
        part = containerOwner(o);
        s.partContainer = part != nullptr;
        return s;
    case QEvent::WindowDeactivate:
        s.captureWindow = m_capture && detail::WidgetOf(m_capture) && detail::WidgetOf(m_capture)->window() == o;
        return s;
    case QEvent::Move:
        s.captureMoved = m_capture && detail::WidgetOf(m_capture) && within(detail::WidgetOf(m_capture), o);
        return s;
    case QEvent::WindowActivate:
        s.blocked = o->isWidgetType() && blockedByModal(o);
        return s;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Qt gives the focus by a click before any filter sees the press at a widget.
        if (o->isWidgetType() || !e->spontaneous()) break;
        if (QWidget* window = partWindowOf(o)) {
            s.windowPress = true;
            s.pressTakesNoFocus = !clickFocusBelow(window, static_cast<const QMouseEvent*>(e)->position().toPoint());
            const QWidget* focus = QApplication::focusWidget();
            s.focusInside = focus && focus != window && focus->window() == window;
            pressed = window;
            return s;
        }
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        s.reason = static_cast<const QFocusEvent*>(e)->reason();
        s.popupOpen = QApplication::activePopupWidget() != nullptr;
        s.ownWindow = ownWindow(o);
        s.blocked = blockedByModal(o);
        s.shutOut = o == m_shutOutFocus;
        part = partOfExact(o);
        s.exactPart = part != nullptr;
        return s;
    default: break;
    }
    if (!isInput(t)) return s;
    s.propagation = isPropagation(o, e);
    if (s.propagation) return s;
    s.capture = m_capture != nullptr;
    s.overCapture = m_capture && within(o, detail::WidgetOf(m_capture));
    s.captureStale = m_capture && isPointer(t) &&
                     (!detail::WidgetOf(m_capture) || blockedByModal(detail::WidgetOf(m_capture)));
    s.blocked = blockedByModal(o);
    s.modalComing = s.blocked && QApplication::activeWindow() != innermostModal();
    s.ownWindow = ownWindow(o);
    s.menuBar = qobject_cast<QMenuBar*>(o) != nullptr;
    part = partOf(o);
    s.part = part != nullptr;
    s.takesInput = part && takesInput(*part);
    return s;
}

bool InputRouter::eventFilter(QObject* o, QEvent* e)
{
    XbpWindow* part = nullptr;
    QWidget* keepFocusIn = nullptr;
    const RouteDecision d = DecideRoute(look(o, e, part, keepFocusIn));
    if (d.releaseStaleCapture) loseCapture();
    switch (d.action) {
    case RouteAction::PassOn: return false;
    case RouteAction::Resized: PartAccess::containerResized(*part); return false;
    case RouteAction::ReleaseCapture: loseCapture(); return false;
    case RouteAction::KeepModalActive: keepModalActive(o); return false;
    case RouteAction::NoteActive: noteActive(o); return false;
    case RouteAction::KeepFocus:
        // The window takes no focus by this click; it does again once the click is delivered.
        keepFocusIn->setFocusPolicy(Qt::NoFocus);
        QMetaObject::invokeMethod(
            keepFocusIn,
            [w = QPointer<QWidget>(keepFocusIn)] {
                if (w) w->setFocusPolicy(Qt::ClickFocus);
            },
            Qt::QueuedConnection);
        return false;
    case RouteAction::ShutOut: m_shutOutFocus = o; return false;
    case RouteAction::EndShutOut: m_shutOutFocus = nullptr; return false;
    case RouteAction::FocusChange:
        if (e->type() == QEvent::FocusIn) noteFocus(part);
        post(part, e->type() == QEvent::FocusIn ? EVENT_SETINPUTFOCUS : EVENT_KILLINPUTFOCUS, {}, {}, nullptr, nullptr);
        return false;
    case RouteAction::PointerLeft: pointerLeft(o); return false;
    case RouteAction::CaptureMoved: captureMoved(); return false;
    case RouteAction::HandBack: return handBackPropagation(o, e);
    case RouteAction::Refuse:
        if (e->type() == QEvent::Close) e->ignore();
        return true;
    case RouteAction::ToModal: postToModal(e); return true;
    case RouteAction::OwnWindow: return ownWindowInput(o, e);
    case RouteAction::WatchOnly:
        postMotion(part, static_cast<QMouseEvent*>(e)->globalPosition().toPoint(), nullptr, nullptr, true);
        return true;
    case RouteAction::Swallow: return true;
    case RouteAction::Post: postInput(d.toCapture ? m_capture : part, o, e, d.noteUnder ? part : nullptr); return true;
    }
    return false;
}

// The queued events that one native input becomes; `under`, the part under
// the pointer when the capture has it, is noted for watchers.
void InputRouter::postInput(XbpWindow* part, QObject* o, QEvent* e, XbpWindow* under)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        if (int code = KeyCodeOf(static_cast<QKeyEvent*>(e))) post(part, EVENT_KEYBOARD, code, {}, e, o);
        break;
    case QEvent::Close:
        e->ignore();
        post(part, EVENT_CLOSE, {}, {}, nullptr, nullptr);
        break;
    case QEvent::MouseMove:
        postMotion(part, static_cast<QMouseEvent*>(e)->globalPosition().toPoint(), e, o, false, under);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* m = static_cast<QMouseEvent*>(e);
        const QEvent::Type t = e->type();
        Value pos = PartPoint(part, m->globalPosition().toPoint());
        bool left = m->button() == Qt::LeftButton;
        bool right = m->button() == Qt::RightButton;
        if (t == QEvent::MouseButtonPress) {
            if (left) m_pressed = part;
            post(part, left ? EVENT_LBDOWN : right ? EVENT_RBDOWN : 0, pos, {}, e, o);
        } else if (t == QEvent::MouseButtonRelease) {
            post(part, left ? EVENT_LBUP : right ? EVENT_RBUP : 0, pos, {}, e, o);
            if (left && m_pressed == part) post(part, EVENT_LBCLICK, pos, {}, nullptr, nullptr);
            if (right) post(part, EVENT_RBCLICK, pos, {}, nullptr, nullptr);
            if (left) m_pressed = nullptr;
        } else if (left) {
            post(part, EVENT_LBDBLCLICK, pos, {}, e, o);
        } else if (right) {
            // No double click of its own: the second press is a press (a second pop-up menu).
            post(part, EVENT_RBDOWN, pos, {}, e, o);
        }
        break;
    }
    case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        post(part, EVENT_WHEEL, PartPoint(part, w->globalPosition().toPoint()), w->angleDelta().y(), e, o);
        break;
    }
    default: break;
    }
}

// Qt passes input that a widget leaves on to the widget's parent, a mouse
// event as a new object of the same kind: both belong to the hand-back.
bool InputRouter::isPropagation(const QObject* o, const QEvent* e) const
{
    if (!m_replay.event) return false;
    return e == m_replay.event || (e->type() == m_replay.event->type() && within(m_replay.receiver, o));
}

// A key that a widget does not take reaches its ancestors' keyboard callbacks
// on the way up; mouse input belongs to the part it was meant for.
bool InputRouter::handBackPropagation(QObject* o, QEvent* e)
{
    XbpWindow* part = partOf(o);
    if (!part || part == m_replay.owner) return false;
    if (e->type() == QEvent::KeyPress) {
        m_replay.owner = part;
        PartAccess::runCallback(*part, part->keyboard, KeyCodeOf(static_cast<QKeyEvent*>(e)), Value());
        return false;
    }
    return true;
}

XbpWindow* InputRouter::containerOwner(const QObject* o) const
{
    XbpWindow* part = partOfExact(o);
    if (part && detail::ContainerOf(part) == o) return part;
    // A dialog's client area is its container but belongs to the dialog.
    if (o->isWidgetType()) {
        if (XbpWindow* owner = partOf(o); owner && detail::ContainerOf(owner) == o) return owner;
    }
    return nullptr;
}

void InputRouter::unregisterWidget(QWidget* w)
{
    XbpWindow* part = m_parts.value(w);
    m_parts.remove(w);
    m_popupOwner.remove(w);
    m_ownWindows.remove(w);
    if (part) forget(part);
}

void InputRouter::forget(const XbpWindow* part)
{
    if (m_capture == part) m_capture = nullptr;
    if (m_pressed == part) m_pressed = nullptr;
    if (m_lastMotionPart == part) m_lastMotionPart = nullptr;
    if (m_replay.owner == part) m_replay.owner = nullptr;
}

XbpWindow* InputRouter::partOf(const QObject* o) const
{
    while (o) {
        if (XbpWindow* p = m_parts.value(o, nullptr)) return p;
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) return nullptr;
        o = o->parent();
    }
    return nullptr;
}

void InputRouter::pushModal(QWidget* window)
{
    removeModal(window);
    // A capture taken before would keep the modal window from its input.
    loseCapture();
    m_modal.push_back(window);
}

// The runtime ends a capture the part did not give up: the part hears that
// the pointer is no longer its own, as a motion outside it (a hover look goes).
void InputRouter::loseCapture()
{
    XbpWindow* part = std::exchange(m_capture, nullptr);
    if (!part || !detail::WidgetOf(part)) return;
    m_lastMotionPart = nullptr;  // the next real motion is news to whoever gets it
    post(part, EVENT_MOTION, Value::list({-1, -1}), {}, nullptr, nullptr);
}

void InputRouter::noteActive(const QObject* o)
{
    if (!o->isWidgetType() || !static_cast<const QWidget*>(o)->isWindow()) return;
    QWidget* window = const_cast<QWidget*>(static_cast<const QWidget*>(o));
    std::erase_if(m_activated, [window](const QPointer<QWidget>& p) { return !p || p == window; });
    m_activated.push_back(window);
}

QWidget* InputRouter::lastActiveOwnedBy(const QWidget* owner)
{
    for (auto it = m_activated.rbegin(); it != m_activated.rend(); ++it) {
        QWidget* w = *it;
        if (!w || w == owner || !w->isVisible()) continue;
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (p->window() == owner) return w;
    }
    return nullptr;
}

// The window of a part that a native window (a QWindow) shows; null for others.
QWidget* InputRouter::partWindowOf(const QObject* nativeWindow) const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == nativeWindow && partOfExact(w)) return w;
    return nullptr;
}

// Whether a click at `at` in the window gives a widget inside it the focus (Qt's own rule).
bool InputRouter::clickFocusBelow(QWidget* window, QPoint at)
{
    for (QWidget* w = window->childAt(at); w && w != window; w = w->parentWidget())
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) return true;
    return false;
}

void InputRouter::removeModal(QWidget* window)
{
    std::erase_if(m_modal, [window](const QPointer<QWidget>& p) { return !p || p == window; });
}

QWidget* InputRouter::innermostModal()
{
    while (!m_modal.empty() && !m_modal.back()) m_modal.pop_back();
    return m_modal.empty() ? nullptr : m_modal.back().data();
}

PartRef InputRouter::focusPart() const
{
    PartRef p = m_focus.lock();
    return p && p->status() == XBP_STAT_CREATE ? p : nullptr;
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
    const Replay outer = m_replay;
    m_replay = {ev, receiver, part};
    ev->setAccepted(false);
    QCoreApplication::sendEvent(receiver, ev);
    m_replay = outer;
    // The native copy is used once: another handleEvent of the same event must not repeat it.
    if (!synth) d.native.reset();
    return ev->isAccepted() || menuKey(receiver, ev);
}

// F10 that no widget took enters the window's menu bar: its first menu opens.
bool InputRouter::menuKey(QObject* receiver, const QEvent* e)
{
    if (e->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
    const auto* key = static_cast<const QKeyEvent*>(e);
    if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier)) return false;
    auto* bar = static_cast<QWidget*>(receiver)->window()->findChild<QMenuBar*>();
    if (!bar || !bar->isVisible() || !bar->isEnabled()) return false;
    for (QAction* menu : bar->actions()) {
        if (menu->isVisible() && menu->isEnabled()) {
            bar->setActiveAction(menu);
            return true;
        }
    }
    return false;
}

namespace {
InputRouter& router() { return InputRouter::get(); }
}  // namespace

void RegisterWidget(QWidget* w, XbpWindow* part) { router().registerWidget(w, part); }

void UnregisterWidget(QWidget* w) { router().unregisterWidget(w); }

XbpWindow* PartOfExact(const QObject* o) { return router().partOfExact(o); }

XbpWindow* PartOf(const QObject* o) { return router().partOf(o); }

void InstallInputFilter()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        qApp->installEventFilter(&router());
    }
}

bool Replaying() { return router().replaying(); }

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
    if (!now || !was || now == was || PartAccess::queue(*now) != PartAccess::queue(*was)) return;
    e.target = now;
    QWidget* f = QApplication::focusWidget();
    e.native->receiver = f && PartOf(f) == now.get() ? f : detail::WidgetOf(now);
}

bool ToModalWindow(QueuedEvent& e)
{
    QWidget* widget = nullptr;
    XbpWindow* part = e.native ? router().modalKeyPart(widget) : nullptr;
    PartRef was = e.target.lock();
    if (!part || !was || PartAccess::queue(*part) != PartAccess::queue(*was)) return false;
    e.target = part->self();
    e.native->receiver = widget;
    return true;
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

void PushModalWindow(QWidget* window) { router().pushModal(window); }

void RemoveModalWindow(QWidget* window) { router().removeModal(window); }

QWidget* InnermostModal() { return router().innermostModal(); }

bool HeldBackByModal(const QWidget* window) { return router().heldBackByModal(window); }

QWidget* LastActiveOwnedBy(const QWidget* owner) { return router().lastActiveOwnedBy(owner); }

void NotePopup(QWidget* popup, XbpWindow* from)
{
    if (popup && from && detail::WidgetOf(from)) router().notePopup(popup, detail::WidgetOf(from));
}

void KeepInputOwn(XbpWindow* window)
{
    if (QWidget* w = detail::WidgetOf(window)) router().keepOwn(w->window());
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
        return router().capture() == &part || (at.x >= 0 && at.y >= 0 && at.x < size.w && at.y < size.h);
    });
}

void SetCapture(XbpWindow* part) { router().setCapture(part); }
XbpWindow* Capture() { return router().capture(); }

void NoteFocus(XbpWindow* part) { router().noteFocus(part); }

PartRef FocusPart() { return router().focusPart(); }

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
    if (!w && part == PartAccess::desktop().get())
        return Value::list({globalPos.x(), part->currentSize().h - 1 - globalPos.y()});
    if (!w) return Value::list({0, 0});
    QPoint local = w->mapFromGlobal(globalPos);
    return Value::list({local.x(), w->height() - 1 - local.y()});
}

}  // namespace rt::detail
