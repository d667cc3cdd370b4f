// The take-and-dispatch loop that the main window, every modal dialog and every
// page runs, written once, and the scope that keeps a dialog modal while its
// loop runs and undoes that on every way out, exceptions included.
#pragma once

#include <functional>
#include <memory>

#include "gui/Events.h"

namespace rt {

class XbpDialog;

// The event a loop took last. A caller may hand its own to the loop so that
// loops nested inside see and change the same variables.
struct LoopEvent {
    int nEvent = 0;
    Value mp1, mp2;
    PartRef target;

    bool isKey(int key) const { return nEvent == EVENT_KEYBOARD && mp1.isNumber() && mp1.toInt() == key; }
};

// What sets one loop apart from the plain one, which ends once it has handed
// on an EVENT_CLOSE. Every rule may stay empty.
struct LoopRules {
    // Asked before every take, so also after every hand-over: true ends the loop.
    std::function<bool(const LoopEvent&)> until = {};
    // Runs before every take: false ends the loop (a pause, or work of the loop's own).
    std::function<bool()> beforeTake = {};
    // Sees each event before its target: true ends the loop without handing it on.
    std::function<bool(const LoopEvent&)> intercept = {};
    // Runs after every hand-over, before `until` is asked.
    std::function<void(const LoopEvent&)> after = {};
    // Hundredths of a second to sleep after a key above 256 (a held cursor key
    // scrolls no faster than the parts repaint).
    int keyPause = 0;
};

// Takes this thread's events and hands each to its target until the rules end
// the loop; answers the number of the event taken last (0 if none was).
int RunEventLoop(const LoopRules& rules = {}, LoopEvent* shared = nullptr);

// Enables or disables every child of `part`'s parent but `part`; nothing when
// the parent is the desktop.
void SetSiblingsEnabled(const PartRef& part, bool enable);

// While it lives, `dialog` is application-modal and its siblings are disabled.
// When it ends, early or by an exception, the dialog goes back to modeless, its
// siblings are enabled, it is destroyed, and `focusBack` (if still there) gets the focus.
class ModalScope {
public:
    ModalScope(std::shared_ptr<XbpDialog> dialog, PartRef focusBack);
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
    ~ModalScope();

    // Undoes it all now (once): for callers that read the dialog first and go on after.
    void end();

private:
    std::shared_ptr<XbpDialog> m_dialog;
    PartRef m_focusBack;
};

}  // namespace rt
