// Native input becomes queued events here; default processing hands it back.
#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "gui/Native.h"
#include "sys/Text.h"

namespace rt::detail {

namespace {
QHash<const QObject*, XbpWindow*> g_parts;
std::vector<QPointer<QWidget>> g_modal;  // innermost last
XbpWindow* g_capture = nullptr;
std::weak_ptr<XbpWindow> g_focus;
const QEvent* g_replay = nullptr;  // the event default processing is handing back
int g_replayDepth = 0;
// Left button pressed on this part: its release also reports a click.
XbpWindow* g_pressed = nullptr;
XbpWindow* g_lastMotionPart = nullptr;
QPoint g_lastMotionPos;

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

// Input for a window outside the innermost application-modal one is dropped.
bool blockedByModal(const QObject* receiver)
{
    while (!g_modal.empty() && !g_modal.back()) g_modal.pop_back();
    if (g_modal.empty() || !receiver->isWidgetType()) return false;
    const QWidget* win = static_cast<const QWidget*>(receiver)->window();
    for (const QWidget* w = win; w; w = w->parentWidget())
        if (w == g_modal.back()) return false;
    return true;
}

void post(XbpWindow* part, int n, const Value& mp1, const Value& mp2, QEvent* native, QObject* receiver)
{
    if (!n) return;
    QueuedEvent e;
    e.n = n;
    e.mp1 = mp1;
    e.mp2 = mp2;
    e.target = part->self();
    if (native) {
        e.native = std::make_shared<NativeInput>();
        e.native->event.reset(native->clone());
        e.native->receiver = receiver;
    }
    auto q = part->ownerQueue();
    (q ? q : GuiQueue())->post(std::move(e));
}

class InputFilter : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::Resize) {
            if (XbpWindow* part = containerOwner(o)) part->childContainerResized();
            return false;
        }
        if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
            if (XbpWindow* part = PartOfExact(o)) {
                if (t == QEvent::FocusIn) NoteFocus(part);
                post(part, t == QEvent::FocusIn ? EVENT_SETINPUTFOCUS : EVENT_KILLINPUTFOCUS, {}, {}, nullptr,
                     nullptr);
            }
            return false;
        }
        if (!isInput(t)) return false;
        if (e == g_replay) return propagated(o, e);
        // Qt hands a mouse event that a widget ignored on to its parent as a new
        // event object: it is still the input being handed back, not new input.
        if (g_replay && g_replay->type() == t && g_replay->isPointerEvent()) return propagated(o, e);
        if (blockedByModal(o)) {
            if (t == QEvent::Close) e->ignore();
            return true;
        }
        XbpWindow* part = PartOf(o);
        if (!part) return false;
        if (g_capture && (t == QEvent::MouseMove || t == QEvent::MouseButtonPress ||
                          t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick))
            part = g_capture;
        switch (t) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            int code = KeyCodeOf(k);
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
        case QEvent::MouseMove: {
            // Qt repeats the last position when windows appear; only movement counts.
            auto* m = static_cast<QMouseEvent*>(e);
            QPoint global = m->globalPosition().toPoint();
            if (part == g_lastMotionPart && global == g_lastMotionPos) return true;
            g_lastMotionPart = part;
            g_lastMotionPos = global;
            post(part, EVENT_MOTION, PartPoint(part, global), {}, e, o);
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(e);
            Value pos = PartPoint(part, m->globalPosition().toPoint());
            bool left = m->button() == Qt::LeftButton;
            bool right = m->button() == Qt::RightButton;
            if (t == QEvent::MouseButtonPress) {
                if (left) g_pressed = part;
                post(part, left ? EVENT_LBDOWN : right ? EVENT_RBDOWN : 0, pos, {}, e, o);
            } else if (t == QEvent::MouseButtonRelease) {
                post(part, left ? EVENT_LBUP : right ? EVENT_RBUP : 0, pos, {}, e, o);
                if (left && g_pressed == part) post(part, EVENT_LBCLICK, pos, {}, nullptr, nullptr);
                if (right) post(part, EVENT_RBCLICK, pos, {}, nullptr, nullptr);
                if (left) g_pressed = nullptr;
            } else if (left) {
                post(part, EVENT_LBDBLCLICK, pos, {}, e, o);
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

private:
    static XbpWindow* containerOwner(const QObject* o)
    {
        XbpWindow* part = PartOfExact(o);
        if (part && detail::ContainerOf(part) == o) return part;
        // A dialog's client area is its container but belongs to the dialog.
        if (o->isWidgetType()) {
            if (XbpWindow* owner = PartOf(o); owner && detail::ContainerOf(owner) == o) return owner;
        }
        return nullptr;
    }

    // The event being handed back travels up the widget chain: a key that a
    // widget does not take reaches its ancestors' keyboard callbacks on the way.
    static bool propagated(QObject* o, QEvent* e)
    {
        XbpWindow* part = PartOf(o);
        if (!part || part == g_replayOwner) return false;
        if (e->type() == QEvent::KeyPress) {
            g_replayOwner = part;
            part->runCallback(part->keyboard, KeyCodeOf(static_cast<QKeyEvent*>(e)), Value());
            return false;
        }
        return true;  // mouse input belongs to the part it was meant for
    }

public:
    static inline XbpWindow* g_replayOwner = nullptr;
};

InputFilter* g_filter = nullptr;
}  // namespace

void RegisterWidget(QWidget* w, XbpWindow* part) { g_parts.insert(w, part); }

void UnregisterWidget(QWidget* w)
{
    XbpWindow* part = g_parts.value(w);
    g_parts.remove(w);
    if (part && g_pressed == part) g_pressed = nullptr;
    if (part && g_lastMotionPart == part) g_lastMotionPart = nullptr;
}

XbpWindow* PartOfExact(const QObject* o) { return g_parts.value(o, nullptr); }

XbpWindow* PartOf(const QObject* o)
{
    while (o) {
        if (XbpWindow* p = g_parts.value(o, nullptr)) return p;
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) return nullptr;
        o = o->parent();
    }
    return nullptr;
}

void InstallInputFilter()
{
    if (!g_filter) {
        g_filter = new InputFilter;
        qApp->installEventFilter(g_filter);
    }
}

bool Replaying() { return g_replayDepth > 0; }

bool ReplayInput(Dispatching& d, XbpWindow* part, int nEvent, const Value& mp1)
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
        QWidget* focus = QApplication::focusWidget();
        receiver = focus && PartOf(focus) == part ? focus : w;
    } else {
        return false;
    }
    const QEvent* outer = g_replay;
    XbpWindow* outerOwner = InputFilter::g_replayOwner;
    g_replay = ev;
    InputFilter::g_replayOwner = part;
    ++g_replayDepth;
    ev->setAccepted(false);
    QCoreApplication::sendEvent(receiver, ev);
    --g_replayDepth;
    g_replay = outer;
    InputFilter::g_replayOwner = outerOwner;
    // The native copy is used once: another handleEvent of the same event must not repeat it.
    if (!synth) d.native.reset();
    return ev->isAccepted();
}

void PushModal(XbpWindow* dialog)
{
    RemoveModal(dialog);
    if (detail::WidgetOf(dialog)) g_modal.push_back(detail::WidgetOf(dialog)->window());
}

void RemoveModal(XbpWindow* dialog)
{
    QWidget* w = detail::WidgetOf(dialog) ? detail::WidgetOf(dialog)->window() : nullptr;
    std::erase_if(g_modal, [w](const QPointer<QWidget>& p) { return !p || p == w; });
}

void SetCapture(XbpWindow* part) { g_capture = part; }
XbpWindow* Capture() { return g_capture; }

void NoteFocus(XbpWindow* part) { g_focus = part->self(); }

PartRef FocusPart()
{
    PartRef p = g_focus.lock();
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
    if (!w) return Value::list({0, 0});
    QPoint local = w->mapFromGlobal(globalPos);
    return Value::list({local.x(), w->height() - 1 - local.y()});
}

}  // namespace rt::detail
