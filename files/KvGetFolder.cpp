// The folder picker: a selector in a modal dialog with a "DONE" button.
#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "files/KvDirSelector.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"
#include "gui/XbpDialog.h"

namespace kv {

using rt::Value;

namespace {
// Carried by the close that Enter or DONE posts: a choice counts only when
// its own close ends the picker. A loop nested in the picker (the in-place
// rename) may take that close, and a later Esc must not find it chosen.
const char* const kChosen = "KvGetFolder: chosen";
}  // namespace

std::string KvGetFolder(const rt::PartRef&)
{
    rt::PartRef app = rt::SetAppWindow();
    rt::Point ap = app ? app->currentPos() : rt::Point{0, 0};
    rt::Size as{640, 480};
    if (auto d = std::dynamic_pointer_cast<rt::XbpDialog>(app)) as = d->drawingArea()->currentSize();
    else if (app) as = app->currentSize();

    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->border = 12;
    dlg->taskList = false;
    std::weak_ptr<rt::XbpDialog> weak = dlg;
    dlg->keyboard = [weak](const Value& key, const Value&, rt::XbpWindow*) {
        auto d = weak.lock();
        if (!d) return;
        if (key.toInt() == KEY_ENTER) rt::PostAppEvent(EVENT_CLOSE, kChosen, {}, d);
        if (key.toInt() == KEY_ESC) rt::PostAppEvent(EVENT_CLOSE, {}, {}, d);
    };
    dlg->create(rt::AppDesktop(), app, rt::Point{ap.x + (as.w - 270) / 2, ap.y + 20}, rt::Size{270, as.h - 30},
                {{15, "9.Courier New Cyrillic"}}, false);
    rt::PartRef focus = rt::SetAppFocus(dlg);
    auto da = dlg->drawingArea();
    const int dh = da->currentSize().h;

    auto selector = rt::New<KvDirSelector>();
    selector->create(da, {}, rt::Point{5, 34}, rt::Size{250, dh - 39});
    auto done = rt::New<KvPushButton>();
    done->caption = "DONE";
    done->textCaptions = true;  // the folder being browsed may hold a picture named "done"
    done->setFontCompoundName("10.Arial Bold Cyrillic");
    done->activate = [weak](const Value&, const Value&, rt::XbpWindow*) {
        if (auto d = weak.lock()) rt::PostAppEvent(EVENT_CLOSE, kChosen, {}, d);
    };
    done->create(da, {}, rt::Point{80, 5}, rt::Size{100, 24});

    dlg->show();
    rt::ModalDialog modal(dlg, focus);
    rt::SetAppFocus(dlg);
    rt::SetAppFocus(selector->XbpSLE);

    // The first EVENT_CLOSE ends the loop, whichever part it is meant for.
    bool chosen = false;
    modal.exec({.after = [&chosen, &dlg](const rt::LoopEvent& ev) {
        if (ev.nEvent == EVENT_CLOSE)
            chosen = ev.target == rt::PartRef(dlg) && ev.mp1.isText() && ev.mp1.text() == kChosen;
    }});
    return chosen ? selector->getData() : std::string();
}

}  // namespace kv
