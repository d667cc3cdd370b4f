/*
 * Builds a date picker as a hidden desktop dialog holding a KvCalendar with OK and Cancel buttons.
 * KvGetDate runs the picker's own rt::ModalDialog loop and answers the calendar's date. KvDateBox
 * wraps the picker in an entry field: its focus handler opens the picker below the field, and its
 * data link keeps the date. Both share one heap-held State.
 */
#include "dialogs/KvGetDate.h"

#include "Kv.h"
#include "dialogs/KvCalendar.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "sys/Dates.h"
#include "sys/Strings.h"

namespace kv {

using rt::PartRef;
using rt::Value;

namespace {

constexpr int kDialogBorder = 9;
// The title bar's 20 pixels on top: the calendar has the same room either way.
constexpr int kUntitledHeight = 235, kTitledHeight = 255;

// Every button is 80 by 20 and in the tab order; its activate callback just runs onActivate.
std::shared_ptr<rt::XbpPushButton> button(const PartRef& da, const char* caption, rt::Point pos,
                                           std::function<void()> onActivate)
{
    auto b = std::make_shared<rt::XbpPushButton>();
    b->caption = caption;
    b->tabstop = true;
    b->activate = [onActivate = std::move(onActivate)](const Value&, const Value&, rt::XbpWindow*) { onActivate(); };
    b->create(da, {}, pos, rt::Size{80, 20});
    return b;
}

}  // namespace

rt::Date KvGetDate(const PartRef& oDa, rt::Point& aPos, const std::string& cTitleArg,
                   std::optional<rt::Date> dStartDateArg, std::optional<bool> lSaveFocusArg)
{
    const rt::Date dStartDate = dStartDateArg.value_or(rt::Today());
    const bool lSaveFocus = lSaveFocusArg.value_or(true);
    const std::string cTitle = rt::AllTrim(cTitleArg).empty() ? " Date " : cTitleArg;
    rt::Date result;

    const PartRef desktop = rt::AppDesktop();
    // Example: oDa sits in a frame at (10,20) on the desktop and aPos is (5,5). The frame's
    // position is added once, the loop stops at the desktop, and aPos becomes (15,25).
    for (PartRef cur = oDa; cur && cur->setParent() && cur->setParent() != desktop; cur = cur->setParent()) {
        const rt::Point p = cur->setParent()->currentPos();
        aPos.x += p.x;
        aPos.y += p.y;
    }

    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->sysMenu = false;
    dlg->titleBar = lSaveFocus;
    dlg->clipSiblings = true;
    dlg->border = kDialogBorder;
    // On every paint of the dialog, its first child is asked to repaint as well.
    dlg->paint = [](const Value&, const Value&, rt::XbpWindow* self) {
        const auto children = self->childList();
        if (!children.empty()) children.front()->invalidateRect();
    };
    dlg->create(desktop, oDa ? oDa->setParent() : PartRef(), aPos, rt::Size{216, lSaveFocus ? kTitledHeight : kUntitledHeight},
                {}, false);
    const PartRef da = dlg->drawingArea();

    auto calendar = rt::New<KvCalendar>();
    calendar->title = cTitle;
    calendar->dStartDate = dStartDate;
    calendar->create(da, {}, rt::Point{0, 30}, rt::Size{0, 0});

    // Captured by reference in the buttons: lDone ends the loop and lWanted records OK. Both
    // outlive the loop, which runs inside this call.
    bool lDone = false, lWanted = false;
    button(da, "OK", {23, 10}, [&] { lDone = lWanted = true; });
    button(da, "Cancel", {103, 10}, [&] { lDone = true; });

    dlg->show();
    const PartRef saved = rt::SetAppFocus();
    // With lSaveFocus false, the modal object gets no part to hand the focus back to.
    rt::ModalDialog modal(dlg, lSaveFocus ? saved : PartRef());
    rt::SetAppFocus(dlg);
    const auto children = da->childList();
    // The two buttons are the last children created, so the second-to-last is OK, which starts
    // with the focus.
    rt::SetAppFocus(children[children.size() - 2]);

    // No close ends this loop, the dialog's own neither: only OK, Cancel and Esc do.
    modal.exec({.until = [&](const rt::LoopEvent& ev) { return lDone || ev.isKey(KEY_ESC); }, .keyPause = 2});

    // After Cancel or Esc, the result stays the empty date.
    if (lWanted) result = calendar->getData();
    return result;
}

std::shared_ptr<rt::XbpSLE> KvDateBox(const PartRef& oDa, rt::Point aPos, rt::Size aSize, const std::string& cTitleArg,
                                      std::optional<rt::Date> dStartDateArg)
{
    struct State {
        rt::Date dStartDate, dDate;
        std::string cTitle;
        bool picking = false;
    };
    auto st = std::make_shared<State>();
    st->dStartDate = dStartDateArg.value_or(rt::Today());
    st->dDate = st->dStartDate;
    st->cTitle = rt::AllTrim(cTitleArg).empty() ? " Date " : cTitleArg;

    auto sle = std::make_shared<rt::XbpSLE>();
    sle->tabstop = true;
    // A non-NIL argument is parsed with CtoD and stored; every call answers the stored date as
    // text.
    sle->dataLink = Value(rt::Block([st](const rt::Array& args) -> Value {
        if (!args.empty() && !args[0].isNil()) st->dDate = rt::CtoD(args[0].isText() ? args[0].text() : "");
        return rt::DtoC(st->dDate);
    }));
    std::weak_ptr<rt::XbpWindow> weakDa = oDa;
    sle->setInputFocus = [st, weakDa, aPos, aSize](const Value&, const Value&, rt::XbpWindow* self) {
        // A window manager may give the field the focus again while its picker
        // is up (a click on the blocked window activates it): one picker is enough.
        if (st->picking) return;
        const PartRef field = self->self();
        const PartRef da = weakDa.lock();
        // Example: aPos (10,300) and height 20 place the picker at (14,68), 4 to the right of the
        // field and below it.
        rt::Point at{aPos.x + 4, aPos.y - aSize.h - 212};
        st->picking = true;
        // The picker starts on the last date and has no title bar; picking stays true across its
        // nested loop.
        st->dDate = KvGetDate(field->setParent(), at, st->cTitle, st->dDate, false);
        st->picking = false;
        if (!st->dDate.isEmpty()) static_cast<rt::XbpSLE*>(field.get())->setData(rt::DtoC(st->dDate));
        else st->dDate = st->dStartDate;
        if (da && da->setParent()) rt::SetAppFocus(da->setParent());
    };
    sle->create(oDa, {}, aPos, aSize);
    sle->setData();
    return sle;
}

}  // namespace kv
