#include "gui/ModalLoop.h"

#include "Kv.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"

namespace rt {

namespace {

// What a user would call the handling of an event, for the error box.
std::string HandlingOf(int nEvent)
{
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
    LoopEvent& ev = shared ? *shared : own;
    const auto ended = [&] { return rules.until ? rules.until(ev) : ev.nEvent == EVENT_CLOSE; };
    int last = 0;
    while (!ended()) {
        if (rules.beforeTake && !rules.beforeTake()) break;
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
    if (!parent || parent == AppDesktop()) return;
    for (const PartRef& child : parent->childList()) {
        if (child == part) continue;
        if (enable) child->enable();
        else child->disable();
    }
}

ModalScope::ModalScope(std::shared_ptr<XbpDialog> dialog, PartRef focusBack)
    : m_dialog(std::move(dialog)), m_focusBack(std::move(focusBack))
{
    m_dialog->setModalState(XBP_DISP_APPMODAL);
    SetSiblingsEnabled(m_dialog, false);
}

ModalScope::~ModalScope() { end(); }

void ModalScope::end()
{
    if (!m_dialog) return;
    const auto dialog = std::move(m_dialog);  // leaves m_dialog empty: a second end() does nothing
    dialog->setModalState(XBP_DISP_MODELESS);
    SetSiblingsEnabled(dialog, true);
    dialog->destroy();
    if (m_focusBack && m_focusBack->status() == XBP_STAT_CREATE) SetAppFocus(m_focusBack);
    m_focusBack.reset();
}

}  // namespace rt
