// Reads the captions from the installed caption header, then makes a window
// with a library static on it, and prints what it got.
#include <Kv.h>

#include <cstdio>

#include "controls/KvStatic.h"
#include "core/Value.h"
#include "dialogs/KvLang.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"

int main(int argc, char** argv)
{
    rt::RuntimeInit(argc, argv);
    kv::KvLang("English");

    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->create(rt::AppDesktop(), {}, rt::Point{0, 0}, rt::Size{300, 200}, {}, false);
    auto text = rt::New<kv::KvStatic>(dlg->drawingArea());
    text->caption = "Hello";
    text->create({}, {}, rt::Point{10, 10}, rt::Size{120, 20});

    std::printf("caption %s\n", rt::PublicGet("CAP_OK").text().c_str());
    std::printf("static %d %dx%d\n", text->status() == XBP_STAT_CREATE ? 1 : 0, text->currentSize().w,
                text->currentSize().h);
    return 0;
}
