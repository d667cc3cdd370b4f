// The take-and-dispatch loop that the main window, every modal dialog and every
// page runs, written once, and the object that keeps a dialog modal while its
// loop runs and undoes that on every way out, exceptions included.
#pragma once

#include <functional>
#include <memory>

#include "gui/Events.h"
#include "gui/XbpWindow.h"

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

// Ends a dialog as its close does, in this order: its siblings enabled, back
// to modeless, destroyed, and the focus to `focusBack` when that still exists.
void EndDialog(XbpDialog& dialog, const std::weak_ptr<XbpWindow>& focusBack);
// A close callback that ends its dialog so: a modeless dialog's close.
Callback EndsOnClose(const PartRef& focusBack);

// A modal dialog, from the moment it turns application-modal to its end, and
// its loop. Made: the dialog is application-modal and its siblings are
// disabled. It ends once (EndDialog), on the first of: end(), the end of this
// object's life (an exception passing through included), and its close once
// closeEnds() was asked. So no modal dialog outlives the call that showed it.
//
//   ModalDialog modal(dialog, SetAppFocus());   // before the dialog is filled
//   ok->activate = [&](...) { modal.done(1); };
//   Value answer = modal.exec();                // the dialog may still be read here
class ModalDialog {
public:
    ModalDialog(std::shared_ptr<XbpDialog> dialog, PartRef focusBack);
    // Takes over what Begin() started on the dialog; throws std::logic_error
    // when its close callback is not that of a begun modal dialog.
    explicit ModalDialog(std::shared_ptr<XbpDialog> dialog);
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;
    ~ModalDialog();

    // Begins a modal dialog that its close ends (closeEnds()), kept by its
    // close callback alone: for callers that run a loop of their own, or take
    // it over later.
    static void Begin(const std::shared_ptr<XbpDialog>& dialog, const PartRef& focusBack);

    // From now on the dialog's close callback ends it, at once: the
    // convention of a dialog whose callers read nothing of it afterwards.
    void closeEnds();

    const std::shared_ptr<XbpDialog>& dialog() const { return m_dialog; }

    // Hands every event of this thread on to its target until `rules` end the
    // loop (by default once an EVENT_CLOSE has been handed on, whichever part
    // it was meant for) or the dialog has ended. Answers what done() was
    // given last, NIL when nothing was.
    Value exec(const LoopRules& rules = {}, LoopEvent* shared = nullptr);
    // Keeps `result` and closes the dialog as its close box does: EVENT_CLOSE
    // posted to it.
    void done(const Value& result = {});
    // Ends the dialog now; once.
    void end();
    bool ended() const;

private:
    struct Session;
    struct Closer;
    static std::shared_ptr<Session> start(const std::shared_ptr<XbpDialog>& dialog, const PartRef& focusBack);
    std::shared_ptr<XbpDialog> m_dialog;
    std::shared_ptr<Session> m_session;
};

}  // namespace rt
