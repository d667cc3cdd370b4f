// Layer-private glue between parts and Qt widgets.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "gui/EventQueue.h"
#include "gui/XbpWindow.h"

namespace rt::detail {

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

// Runs f on the GUI thread (at once when already there) and answers its result.
void RunOnGuiThread(const std::function<void()>& f);
template <class F>
auto OnGui(F&& f) -> decltype(f())
{
    using R = decltype(f());
    if (OnGuiThread() || !GuiQueue()) return f();
    if constexpr (std::is_void_v<R>) {
        RunOnGuiThread([&] { f(); });
    } else {
        std::optional<R> r;
        RunOnGuiThread([&] { r.emplace(f()); });
        return std::move(*r);
    }
}
bool Replaying();

// Application-modal windows, innermost last.
void PushModal(XbpWindow* dialog);
void RemoveModal(XbpWindow* dialog);
// The same for a window that is no part (a system dialog).
void PushModalWindow(QWidget* window);
void RemoveModalWindow(QWidget* window);
QWidget* InnermostModal();

void SetCapture(XbpWindow* part);
XbpWindow* Capture();

void NoteFocus(XbpWindow* part);
PartRef FocusPart();

// Set once the process is exiting: widgets are no longer deleted then, as
// the toolkit may already be gone.
bool Exiting();
// On the GUI thread: runs the calls other threads are waiting to have run there.
void ServeGuiCalls();

// Key codes both ways.
int KeyCodeOf(const QKeyEvent* e);
std::unique_ptr<QKeyEvent> KeyEventOf(int keyCode);

// Bottom-left {x, y} of a widget-local point, relative to `part`'s widget.
Value PartPoint(XbpWindow* part, const QPoint& globalPos);

}  // namespace rt::detail
