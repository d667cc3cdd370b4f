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

constexpr int kDefaultBorder = 12;

void EscPostsClose(XbpDialog& dlg)
{
    dlg.keyboard = [](const Value& key, const Value&, rt::XbpWindow* self) {
        if (key.toInt() == KEY_ESC) rt::PostAppEvent(EVENT_CLOSE, {}, {}, self->self());
    };
}

// The close callback undoes what showing the dialog did; the focus goes
// back to `focus` (held weakly: it may be gone by then).
void CloseRestores(XbpDialog& dlg, const PartRef& focus)
{
    std::weak_ptr<rt::XbpWindow> saved = focus;
    dlg.close = [saved](const Value&, const Value&, rt::XbpWindow* self) {
        const PartRef me = self->self();  // the dialog outlives its own destroy
        KvEnableSiblings(me);
        static_cast<XbpDialog*>(self)->setModalState(XBP_DISP_MODELESS);
        self->destroy();
        if (PartRef f = saved.lock()) rt::SetAppFocus(f);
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
    dlg->titleBar = taskList || sysMenu || !rt::Empty(Value(cTitle));
    const Value border = Border.isNil() ? Value(kDefaultBorder) : Border;
    if (!rt::Empty(border)) dlg->border = border.toInt();  // otherwise the runtime's own border
    EscPostsClose(*dlg);
    CloseRestores(*dlg, oFocus);
    dlg->create(oParent, oOwner, aPos, aSize, aPresParam, lVisible.value_or(true));
    if (lModal) {
        dlg->setModalState(XBP_DISP_APPMODAL);
        KvDisableSiblings(dlg);
    }
    rt::SetAppFocus(dlg);
    return dlg;
}

int KvModalLoop(const std::function<bool()>& done)
{
    rt::RunEventLoop({.until = [&](const rt::LoopEvent& ev) { return ev.nEvent == EVENT_CLOSE || (done && done()); }});
    return EVENT_LOOPDONE;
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
    CloseRestores(*dlg, oFocus);
    dlg->create(rt::AppDesktop(), app, aPos, rt::Size{200, 100}, {{XBP_PP_COMPOUNDNAME, "9.Arial"}}, false);
    // A copy of the pattern adds its controls to dlg->drawingArea() here.
    dlg->show();
    dlg->setModalState(XBP_DISP_APPMODAL);
    KvDisableSiblings(dlg);
    rt::SetAppFocus(dlg);
    bool lDone = false;
    KvModalLoop([&] { return lDone; });
}

}  // namespace kv
