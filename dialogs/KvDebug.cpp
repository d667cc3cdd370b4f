#include "dialogs/KvDebug.h"

#include <memory>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "controls/KvStatic.h"
#include "core/Error.h"
#include "dialogs/KvDialog.h"
#include "gui/App.h"
#include "gui/XbpSpinButton.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;

void KvDebug()
{
    if (!rt::PublicExists(KV_DEBUG)) throw rt::RuntimeError("BASE", 1003, "Variable does not exist", KV_DEBUG);
    // One box at a time: a request that its loop dispatches (the menu item
    // chosen twice, typed ahead) would open a second box over it, and closing
    // the first one afterwards would put back the level it still showed.
    static bool open = false;
    if (open) return;
    open = true;
    const struct Closed {
        ~Closed() { open = false; }
    } closed;
    const PartRef app = rt::SetAppWindow();
    Point aPos;
    if (app) {
        const Point p = app->currentPos();
        const Size s = app->currentSize();
        aPos = {p.x + s.w - 152, p.y + s.h - 72};
    }
    rt::ModalDialog modal(KvDialog({}, {}, aPos, Size{150, 70}, {}, false, "", true, false, false, 9));
    const auto& box = modal.dialog();
    const PartRef da = box->drawingArea();
    da->setColorBG(GRA_CLR_RED);

    auto label = rt::New<KvStatic>();
    label->caption = "Debug Level:";
    label->autoSize = true;
    label->create(da, {}, Point{10, 37}, Size{50, 20},
                  {{XBP_PP_FGCLR, GRA_CLR_WHITE}, {XBP_PP_COMPOUNDNAME, "10.Arial Bold"}});

    // Both are tab stops: without them the level could only be set with the mouse.
    auto level = std::make_shared<rt::XbpSpinButton>();
    level->tabstop = true;
    level->create(da, {}, Point{100, 37}, Size{35, 20}, {{XBP_PP_COMPOUNDNAME, "10.Arial Bold"}});
    level->setNumLimits(0, 10);
    level->setData(rt::PublicGet(KV_DEBUG));

    auto done = rt::New<KvPushButton>();
    done->caption = "Done";
    done->textCaptions = true;  // a picture named "done" in the current folder is not shown instead
    done->tabstop = true;
    done->activate = [&modal](const Value&, const Value&, rt::XbpWindow*) { modal.done(); };
    done->create(da, {}, Point{10, 5}, Size{70, 24},
                 {{XBP_PP_BGCLR, GRA_CLR_PALEGRAY}, {XBP_PP_COMPOUNDNAME, "10.Arial Bold"}});

    // The level is read as the close arrives, before the box and its spin button are destroyed.
    auto chosen = std::make_shared<int>(level->getData());
    std::weak_ptr<rt::XbpSpinButton> weakLevel = level;
    box->close = [closeBox = box->close, weakLevel, chosen](const Value& mp1, const Value& mp2, rt::XbpWindow* self) {
        if (auto l = weakLevel.lock(); l && l->status() == XBP_STAT_CREATE) *chosen = l->getData();
        if (closeBox) closeBox(mp1, mp2, self);
    };

    box->show();
    rt::SetAppFocus(done);
    KvModalLoop(modal);
    rt::PublicSet(KV_DEBUG, *chosen);
}

}  // namespace kv
