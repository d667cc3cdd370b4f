/*
 * Builds the library's dialogs on the runtime's XbpDialog. KvDialog fills unset arguments from the
 * application window, moves a modal dialog onto the desktop under that window, and hands it to
 * rt::ModalDialog::Begin. KvModal is a fixed-size pattern that makes its own rt::ModalDialog and
 * runs KvModalLoop. Both give the dialog the same Esc handler, which posts EVENT_CLOSE, so Esc
 * ends a loop the way any close does.
 */
#include "dialogs/KvDialog.h"

#include "Kv.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"

namespace kv {

using rt::PartRef;
using rt::Value;
using rt::XbpDialog;

namespace {

// Taken when Border is NIL; an empty Border such as 0 skips setting border and leaves the
// runtime's own.
constexpr int kDefaultBorder = 12;

void EscPostsClose(XbpDialog& dlg)
{
    // Only Esc reacts; posting rather than closing directly lets the running loop dispatch the
    // EVENT_CLOSE and stop on it.
    dlg.keyboard = [](const Value& key, const Value&, rt::XbpWindow* self) {
        if (key.toInt() == KEY_ESC) rt::PostAppEvent(EVENT_CLOSE, {}, {}, self->self());
    };
}

}  // namespace

void KvDisableSiblings(const PartRef& oXbp) { rt::SetSiblingsEnabled(oXbp, false); }

void KvEnableSiblings(const PartRef& oXbp) { rt::SetSiblingsEnabled(oXbp, true); }

std::shared_ptr<XbpDialog> KvDialog(const PartRef& oParentArg, const PartRef& oOwnerArg,
                                    std::optional<rt::Point> aPosArg, std::optional<rt::Size> aSizeArg,
                                    const rt::PresParams& aPresParam, std::optional<bool> lVisible,
                                    const std::string& cTitle, std::optional<bool> lModalArg,
                                    std::optional<bool> TaskList, std::optional<bool> Sysmenu, const Value& Border,
                                    const Value& /*Bitmap*/)
{
    // Read before anything is created: this is the part that gets the focus back when the dialog
    // ends.
    const PartRef oFocus = rt::SetAppFocus();
    const PartRef app = rt::SetAppWindow();
    PartRef oParent = oParentArg ? oParentArg : rt::AppDesktop();
    PartRef oOwner = oOwnerArg ? oOwnerArg : oParent;
    std::optional<rt::Point> aPos = aPosArg;
    std::optional<rt::Size> aSize = aSizeArg;
    if (!aPos && app) aPos = app->currentPos();
    if (!aSize && app) aSize = app->currentSize();
    const bool lModal = lModalArg.value_or(true);
    const bool taskList = TaskList.value_or(false);
    const bool sysMenu = Sysmenu.value_or(true);
    if (lModal) {
        oParent = rt::AppDesktop();
        oOwner = app;
    }

    auto dlg = std::make_shared<XbpDialog>();
    dlg->taskList = taskList;
    dlg->sysMenu = sysMenu;
    dlg->title = cTitle;
    // For example, no task list, no system menu and an empty title give no title bar; any one of
    // the three keeps it.
    dlg->titleBar = taskList || sysMenu || !rt::Empty(Value(cTitle));
    const Value border = Border.isNil() ? Value(kDefaultBorder) : Border;
    if (!rt::Empty(border)) dlg->border = border.toInt();  // otherwise the runtime's own border
    EscPostsClose(*dlg);
    dlg->close = rt::EndsOnClose(oFocus);
    dlg->create(oParent, oOwner, aPos, aSize, aPresParam, lVisible.value_or(true));
    // Modal: the close callback becomes the modal object's, which undoes the same.
    if (lModal) rt::ModalDialog::Begin(dlg, oFocus);
    rt::SetAppFocus(dlg);
    return dlg;
}

rt::Value KvModalLoop(rt::ModalDialog& modal, const std::function<bool()>& done)
{
    // The predicate is checked after each event; a close for any part ends the loop, and done is
    // only called when one was given.
    return modal.exec({.until = [&](const rt::LoopEvent& ev) { return ev.nEvent == EVENT_CLOSE || (done && done()); }});
}

void KvModal(const std::string& cTitle)
{
    const PartRef oFocus = rt::SetAppFocus();
    const PartRef app = rt::SetAppWindow();
    const rt::Point aPos = app ? app->currentPos() : rt::Point{};

    auto dlg = std::make_shared<XbpDialog>();
    dlg->taskList = false;
    dlg->sysMenu = false;
    dlg->title = cTitle;
    EscPostsClose(*dlg);
    // Created hidden and then shown, so controls added in between appear together with the box.
    dlg->create(rt::AppDesktop(), app, aPos, rt::Size{200, 100}, {{XBP_PP_COMPOUNDNAME, "9.Arial"}}, false);
    // A copy of the pattern adds its controls to dlg->drawingArea() here.
    dlg->show();
    rt::ModalDialog modal(dlg, oFocus);
    modal.closeEnds();
    rt::SetAppFocus(dlg);
    bool lDone = false;  // a copy's controls may end the loop through it, as through modal.done()
    KvModalLoop(modal, [&] { return lDone; });
}

}  // namespace kv
