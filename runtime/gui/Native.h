// Layer-private glue between parts and Qt widgets.
#pragma once

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "gui/EventQueue.h"
#include "gui/GuiThread.h"
#include "gui/XbpWindow.h"

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QPainter;
class QStandardItemModel;
class QTreeWidgetItem;

namespace rt {
class XbpComboBox;
class XbpListBox;
}

namespace rt::detail {

// A native widget where the part classes name one (createWidget).
struct WidgetRef {
    WidgetRef(QWidget* w = nullptr) : widget(w) {}
    operator QWidget*() const { return widget; }
    QWidget* widget;
};

// The native side of a part, for the layer's own code.
struct PartAccess {
    static QWidget* widget(const XbpWindow* part);
    // Where the part's children go: the widget, or a client area inside it.
    static QWidget* container(const XbpWindow* part);
    static void setContainer(XbpWindow* part, QWidget* container);
    // From the widget's paintEvent, after the part's own drawing: the paint
    // callback, then what was drawn through lockPS().
    static void paintLayer(XbpWindow* part, QPainter& painter);
    // What the layer alone asks of a part; programs cannot reach these.
    static std::shared_ptr<EventQueue> queue(const XbpWindow& part) { return part.m_queue; }
    static PartRef desktop() { return XbpWindow::desktopPart(); }
    static bool isTopLevel(const XbpWindow& part) { return part.isTopLevel(); }
    // The font name set on the part itself (nil or empty: its parent's).
    static const Value& ownFont(const XbpWindow& part) { return part.m_font; }
    static void containerResized(XbpWindow& part) { part.childContainerResized(); }
    static void runCallback(XbpWindow& part, const Callback& cb, const Value& mp1, const Value& mp2)
    {
        part.runCallback(cb, mp1, mp2);
    }
};
inline QWidget* WidgetOf(const XbpWindow* part) { return part ? PartAccess::widget(part) : nullptr; }
template <class T>
QWidget* WidgetOf(const std::shared_ptr<T>& part)
{
    return WidgetOf(part.get());
}
inline QWidget* ContainerOf(const XbpWindow* part) { return part ? PartAccess::container(part) : nullptr; }

// Where a part's look is drawn: the painter and the rectangle.
struct PaintArea {
    QPainter& painter;
    QRect rect;
};

// The parts of a combo box's native widget.
QStandardItemModel* ComboItemModel(const XbpComboBox& combo);
QAbstractItemView* ComboItemView(const XbpComboBox& combo);  // the simple type's list
QComboBox* ComboBoxOf(const XbpComboBox& combo);             // the drop-down types
QLineEdit* ComboEntry(const XbpComboBox& combo);             // the editable types' field

// Posts the item notifications of a view or a combo box to `target`.
void ConnectListView(XbpListBox& list, QAbstractItemView* view, const PartRef& target);
void ConnectListBox(XbpListBox& list, QComboBox* box, const PartRef& target);

// A tree view item's native item, opaque in the item's header: the handle is the item's address.
struct TreeNode;
inline QTreeWidgetItem* NativeItemOf(TreeNode* node) { return reinterpret_cast<QTreeWidgetItem*>(node); }
inline TreeNode* TreeNodeOf(QTreeWidgetItem* item) { return reinterpret_cast<TreeNode*>(item); }

struct NativeInput {
    std::unique_ptr<QEvent> event;
    QPointer<QObject> receiver;
};

// The widget <-> part map (GUI thread only). PartOf climbs from a sub-widget
// to the part that owns it, within one window.
void RegisterWidget(QWidget* w, XbpWindow* part);
void UnregisterWidget(QWidget* w);
XbpWindow* PartOf(const QObject* o);
XbpWindow* PartOfExact(const QObject* o);

// Turns native input into queued events; blocks input outside a modal window.
void InstallInputFilter();

// handleEvent's default processing: offers the input to the part's typed
// handler (keyPressed, buttonDown, ...) and hands back what it does not take.
void RouteInput(XbpWindow& part, int nEvent, const Value& mp1, const Value& mp2);
// Hands the input being dispatched back to the widget it was meant for, on
// the GUI thread (parts of worker threads too). Without a native copy a
// keyboard event is synthesised from its key code.
bool HandBack(XbpWindow& part, int nEvent, const Value& mp1);
// The widget the input being dispatched was meant for, null if none.
const QObject* InputReceiver();
// A typed-ahead key goes to the part that has the focus when it is dispatched.
void FollowFocus(QueuedEvent& e);
// A pop-up window opened from `from` counts as `from`'s window for modality.
void NotePopup(QWidget* popup, XbpWindow* from);

bool Replaying();

// Application-modal windows, innermost last.
void PushModal(XbpWindow* dialog);
void RemoveModal(XbpWindow* dialog);
// The same for a window that is no part (a system dialog).
void PushModalWindow(QWidget* window);
void RemoveModalWindow(QWidget* window);
QWidget* InnermostModal();
// Whether a modal window keeps the input from `window` (it lies outside the innermost one).
bool HeldBackByModal(const QWidget* window);
// Posts what the user chose outside the event queue (a menu item): like a
// click, it stays out of the windows a modal window that opened meanwhile
// holds back.
void PostUserChoice(int nEvent, const Value& mp1, const PartRef& target);
// A key typed ahead for a window that a modal window now holds back goes to
// the modal one instead: to its focused part, else to the window's part.
// False when there is no such part to take it.
bool ToModalWindow(QueuedEvent& e);
// Of the windows `owner` owns, the one that was active last and still shows; null for none.
QWidget* LastActiveOwnedBy(const QWidget* owner);

// A window of the runtime's own, which the program did not make (the
// clipboard viewer): its input stays with Qt and reaches none of the
// program's loops; its close box runs its close callback at once.
void KeepInputOwn(XbpWindow* window);

// Whether a release (or click) at mp1 reaches `part` when dispatched.
bool ReleaseReaches(const XbpWindow& part, int nEvent, const Value& mp1);

void SetCapture(XbpWindow* part);
XbpWindow* Capture();

void NoteFocus(XbpWindow* part);
PartRef FocusPart();

// Set once the process is exiting: widgets are no longer deleted then, as
// the toolkit may already be gone.
bool Exiting();
// On the GUI thread: runs the calls other threads are waiting to have run there.
void ServeGuiCalls();

// Events taken inside another event loop (a toolkit dialog's) may include the
// wake-up that loop's end sent: once done taking them, WakeOuterLoop wakes the
// dispatcher again, so that loop returns at once instead of at its next event.
// Not between the waits of one loop of ours: each would end the next at once.
void WakeOuterLoop();
// Takes the GUI thread's pending events once, as QCoreApplication::processEvents,
// then WakeOuterLoop.
void PumpEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents, int maxMs = -1);
// ShowError for an error caught inside the toolkit's own event handling (a
// paint), where no loop may run: written to stderr now, the box shown from
// the GUI thread's next turn.
void ShowErrorLater(const std::string& what, std::exception_ptr error);
// From any thread: runs `f` on the GUI thread's next turn, waited for by no
// one; an error out of it is shown as that of `what`.
void PostToGui(std::string what, std::function<void()> f);

// Key codes both ways.
int KeyCodeOf(const QKeyEvent* e);
std::unique_ptr<QKeyEvent> KeyEventOf(int keyCode);

// Bottom-left {x, y} of a screen point, relative to `part`'s widget (the
// desktop's: the screen's).
Value PartPoint(XbpWindow* part, const QPoint& globalPos);

}  // namespace rt::detail
