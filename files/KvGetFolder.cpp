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

std::string KvGetFolder(const rt::PartRef&)
{
    rt::PartRef app = rt::SetAppWindow();
    rt::Point ap = app ? app->currentPos() : rt::Point{0, 0};
    rt::Size as{640, 480};
    if (auto d = std::dynamic_pointer_cast<rt::XbpDialog>(app)) as = d->drawingArea()->currentSize();
    else if (app) as = app->currentSize();

    bool chosen = false;
    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->border = 12;
    dlg->taskList = false;
    std::weak_ptr<rt::XbpDialog> weak = dlg;
    dlg->keyboard = [weak, &chosen](const Value& key, const Value&, rt::XbpWindow*) {
        auto d = weak.lock();
        if (!d) return;
        if (key.toInt() == KEY_ENTER) chosen = true;
        if (key.toInt() == KEY_ESC || key.toInt() == KEY_ENTER) rt::PostAppEvent(EVENT_CLOSE, {}, {}, d);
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
    done->setFontCompoundName("10.Arial Bold Cyrillic");
    done->activate = [weak, &chosen](const Value&, const Value&, rt::XbpWindow*) {
        chosen = true;
        if (auto d = weak.lock()) rt::PostAppEvent(EVENT_CLOSE, {}, {}, d);
    };
    done->create(da, {}, rt::Point{80, 5}, rt::Size{100, 24});

    dlg->show();
    rt::ModalDialog modal(dlg, focus);
    rt::SetAppFocus(dlg);
    rt::SetAppFocus(selector->XbpSLE);

    // The first EVENT_CLOSE ends the loop, whichever part it is meant for.
    modal.exec();
    return chosen ? selector->getData() : std::string();
}

}  // namespace kv
