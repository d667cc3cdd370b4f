/*
 * Runs the loop that takes each event with AppEvent and hands it to its target, and keeps a dialog
 * application-modal until it ends. LoopRules hooks decide when the loop stops or sees an event
 * first. Start makes the dialog modal, disables its siblings and returns a Session that the object
 * and the dialog's Closer close callback share. Whichever calls Session::end first runs EndDialog,
 * and only that call does. Begin leaves the session in the dialog's close callback alone, where
 * the one-argument constructor finds it again.
 */
#include "gui/ModalLoop.h"

#include <stdexcept>

#include "Kv.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"

namespace rt {

namespace {

// What a user would call the handling of an event, for the error box.
std::string HandlingOf(int nEvent)
{
    // Events not listed fall to the general phrase. Both focus events, and every mouse event
    // listed, share one phrase each.
    switch (nEvent) {
    case EVENT_ACTIVATE: return "a button's action";
    case EVENT_MENUSELECT: return "a menu item's action";
    case EVENT_KEYBOARD: return "the handling of a key";
    case EVENT_CLOSE: return "the closing of a window";
    case EVENT_SETINPUTFOCUS:
    case EVENT_KILLINPUTFOCUS: return "a change of the input focus";
    case EVENT_ITEMMARKED:
    case EVENT_ITEMSELECTED:
    case EVENT_SELECTED:
    case EVENT_ENDSPIN: return "the handling of a choice";
    case EVENT_MOTION:
    case EVENT_LBDOWN:
    case EVENT_LBUP:
    case EVENT_LBCLICK:
    case EVENT_LBDBLCLICK:
    case EVENT_RBDOWN:
    case EVENT_RBUP:
    case EVENT_RBCLICK:
    case EVENT_WHEEL: return "the handling of the mouse";
    default: return "the handling of an event";
    }
}

}  // namespace

int RunEventLoop(const LoopRules& rules, LoopEvent* shared)
{
    LoopEvent own;
    // With a shared event, a nested loop's takes are seen by the outer loop. A shared event that
    // already holds EVENT_CLOSE ends the default loop before any take, which answers 0.
    LoopEvent& ev = shared ? *shared : own;
    const auto ended = [&] { return rules.until ? rules.until(ev) : ev.nEvent == EVENT_CLOSE; };
    int last = 0;
    while (!ended()) {
        if (rules.beforeTake && !rules.beforeTake()) break;
        // The event number goes to both `last` and the event, so `until`, `intercept` and `after`
        // see what was just taken.
        last = ev.nEvent = AppEvent(ev.mp1, ev.mp2, ev.target);
        if (rules.intercept && rules.intercept(ev)) break;
        {
            // Copies: a loop nested in the handler overwrites shared variables.
            const PartRef target = ev.target;
            const Value mp1 = ev.mp1, mp2 = ev.mp2;
            // What leaves a callback is the user's to see; the loop goes on.
            try {
                if (target) target->handleEvent(last, mp1, mp2);
            } catch (...) {
                ShowError(HandlingOf(last), std::current_exception());
            }
        }
        // Only key numbers above 256 pause, and only after the handler has run.
        if (rules.keyPause > 0 && ev.nEvent == EVENT_KEYBOARD && ev.mp1.isNumber() && ev.mp1.toInt() > 256)
            Sleep(rules.keyPause);
        if (rules.after) rules.after(ev);
    }
    return last;
}

void SetSiblingsEnabled(const PartRef& part, bool enable)
{
    if (!part) return;
    const PartRef parent = part->setParent();
    // A part without a parent, or whose parent is the desktop, changes nothing.
    if (!parent || parent == AppDesktop()) return;
    for (const PartRef& child : parent->childList()) {
        if (child == part) continue;
        if (enable) child->enable();
        else child->disable();
    }
}

void EndDialog(XbpDialog& dialog, const std::weak_ptr<XbpWindow>& focusBack)
{
    const PartRef keep = dialog.self();  // the dialog outlives its own destroy
    // Siblings are enabled again while the dialog is still modal, before it is destroyed.
    SetSiblingsEnabled(keep, true);
    dialog.setModalState(XBP_DISP_MODELESS);
    dialog.destroy();
    // The focus goes back only if the window still exists and its status is XBP_STAT_CREATE.
    if (const PartRef f = focusBack.lock(); f && f->status() == XBP_STAT_CREATE) SetAppFocus(f);
}

Callback EndsOnClose(const PartRef& focusBack)
{
    // The callback holds the focus window weakly, so an ended window is skipped. It treats its
    // `self` as the dialog it ends.
    return [focus = std::weak_ptr<XbpWindow>(focusBack)](const Value&, const Value&, XbpWindow* self) {
        EndDialog(static_cast<XbpDialog&>(*self), focus);
    };
}

// Shared by the object and the dialog's close callback: either may end it.
struct ModalDialog::Session {
    std::weak_ptr<XbpDialog> dialog;
    std::weak_ptr<XbpWindow> focusBack;
    Value result;
    bool ended = false;

    void end()
    {
        // The flag is set before EndDialog, so a close that arrives while the dialog is being
        // destroyed returns here.
        if (ended) return;
        ended = true;
        if (const auto d = dialog.lock()) EndDialog(*d, focusBack);
    }
};

// The close callback of a begun modal dialog; the one mark by which a later
// ModalDialog finds what Begin() started.
struct ModalDialog::Closer {
    std::shared_ptr<Session> session;
    void operator()(const Value&, const Value&, XbpWindow*) const { session->end(); }
};

std::shared_ptr<ModalDialog::Session> ModalDialog::start(const std::shared_ptr<XbpDialog>& dialog,
                                                         const PartRef& focusBack)
{
    auto session = std::make_shared<Session>();
    session->dialog = dialog;
    session->focusBack = focusBack;
    dialog->setModalState(XBP_DISP_APPMODAL);
    SetSiblingsEnabled(dialog, false);
    return session;
}

void ModalDialog::Begin(const std::shared_ptr<XbpDialog>& dialog, const PartRef& focusBack)
{
    // The Closer in the close callback is what keeps the session alive.
    dialog->close = Closer{start(dialog, focusBack)};
}

ModalDialog::ModalDialog(std::shared_ptr<XbpDialog> dialog, PartRef focusBack)
    : m_dialog(std::move(dialog)), m_session(start(m_dialog, focusBack))
{
}

ModalDialog::ModalDialog(std::shared_ptr<XbpDialog> dialog) : m_dialog(std::move(dialog))
{
    // `target<Closer>` is null when the stored callable is anything else, so a dialog begun some
    // other way is refused.
    const Closer* closer = m_dialog ? m_dialog->close.target<Closer>() : nullptr;
    if (!closer) throw std::logic_error("ModalDialog: the dialog's modal state was not begun");
    m_session = closer->session;
}

ModalDialog::~ModalDialog() { end(); }

void ModalDialog::closeEnds() { m_dialog->close = Closer{m_session}; }

Value ModalDialog::exec(const LoopRules& rules, LoopEvent* shared)
{
    LoopRules own = rules;
    // Besides the caller's rule, an ended session stops the loop, so end() or a close after
    // closeEnds() ends exec.
    own.until = [this, &rules](const LoopEvent& ev) {
        return m_session->ended || (rules.until ? rules.until(ev) : ev.nEvent == EVENT_CLOSE);
    };
    RunEventLoop(own, shared);
    return m_session->result;
}

void ModalDialog::done(const Value& result)
{
    m_session->result = result;
    // Once the dialog has ended, the result is still kept but nothing is posted.
    if (!m_session->ended) PostAppEvent(EVENT_CLOSE, {}, {}, m_dialog);
}

void ModalDialog::end() { m_session->end(); }

bool ModalDialog::ended() const { return m_session->ended; }

}  // namespace rt
