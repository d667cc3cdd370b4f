// What the input filter does with one native event, decided apart from the
// doing: a pure function of what the filter saw of the event and of the
// router's state (runtime/gui/Input.cpp).
#pragma once

#include <QEvent>

namespace rt::detail {

// What the filter saw of one event. Only the facts of the event's kind are read.
struct RouteSeen {
    QEvent::Type type = QEvent::None;
    // A resize: the receiver is a part's container.
    bool partContainer = false;
    // A window's deactivation: it is the window of the part holding the capture.
    bool captureWindow = false;
    // A move: the receiver is the capturing part's widget or holds it (its window).
    bool captureMoved = false;
    // A press the user made, seen at a part's window before its widgets:
    // nothing under it but the window takes the focus by a click, and a part
    // inside that window has the focus.
    bool windowPress = false;
    bool pressTakesNoFocus = false;
    bool focusInside = false;
    // A focus change.
    Qt::FocusReason reason = Qt::OtherFocusReason;
    bool popupOpen = false;  // a pop-up (a list dropping, a menu) has the keys
    bool shutOut = false;    // the receiver took the focus behind a modal window
    bool exactPart = false;  // the receiver is a part's own widget
    // Input, and the focus changes too.
    bool propagation = false;  // Qt passing input that is handed back on up the widgets
    bool captureStale = false; // pointer input while the capturing part is gone or shut out
    bool blocked = false;      // the receiver is outside the innermost modal window
    bool modalComing = false;  // that modal window is not the active one yet
    bool ownWindow = false;    // a window of the runtime's own
    bool menuBar = false;      // the receiver is a menu bar
    bool part = false;         // the receiver belongs to a part
    bool takesInput = true;    // that part, and its parents up to its window, are enabled
    bool capture = false;      // some part holds the capture
    bool overCapture = false;  // the receiver is the capturing part's widget or lies inside it
};

enum class RouteAction {
    PassOn,          // Qt has the event, nothing more
    Resized,         // the part's container changed size; Qt has the event
    ReleaseCapture,  // the capture ends; Qt has the event
    KeepModalActive, // the modal window takes the activation back; Qt has the event
    NoteActive,      // a window became active: noted; Qt has the event
    KeepFocus,       // a click on a window's background: the focus stays where it is; Qt has the event
    ShutOut,         // a focus taken behind the modal window: noted, no focus change
    EndShutOut,      // that focus goes again
    FocusChange,     // the part's focus changed: noted and posted; Qt has the event
    PointerLeft,     // the pointer left a window
    CaptureMoved,    // the capture moved under the pointer: it hears where the pointer now is; Qt has the event
    HandBack,        // the propagation of input handed back
    Refuse,          // shut out by the modal window: it stops here (a close is refused)
    ToModal,         // a key for a window the modal one holds back: queued for the modal window
    OwnWindow,       // the input of the runtime's own window
    WatchOnly,       // a disabled part's: it stops here; its motion noted for watchers
    Swallow,         // it stops here
    Post,            // queued for the part; it stops here
};

struct RouteDecision {
    RouteAction action = RouteAction::PassOn;
    bool releaseStaleCapture = false;  // first: the capture ends
    bool toCapture = false;            // posted to the capturing part, not the receiver's
    bool noteUnder = false;            // and the receiver's part noted for watchers (a motion elsewhere)
    bool operator==(const RouteDecision&) const = default;
};

// The order of the tests is the rule: a propagation before the modal window,
// the modal window before the runtime's own windows and the menu bar, and
// these before the parts.
RouteDecision DecideRoute(const RouteSeen& seen);

}  // namespace rt::detail
