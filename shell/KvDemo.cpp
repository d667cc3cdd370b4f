#include "shell/KvDemo.h"

#include "Kv.h"
#include "buttons/KvToolHelp.h"
#include "controls/KvImages.h"
#include "dialogs/KvLang.h"
#include "files/KvGoodies.h"
#include "files/KvPrintScreen.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "sys/Drives.h"
#include "sys/Settings.h"

namespace kvdemo {

using namespace rt;

namespace {
constexpr const char* kTitle = "KORVANE Library Demo";
constexpr Size kMainSize = {780, 600};
}  // namespace

[[noreturn]] void AppQuit() { QUIT(); }

void AppSys()
{
    PublicSet("Kv_Debug", 0);
    kv::KvUnique("XbpDialog", "KvDemo", kTitle);

    Size desk = AppDesktop()->currentSize();
    Set(_SET_CENTURY, "ON");
    Point pos = {(desk.w - kMainSize.w) / 2, (desk.h - kMainSize.h) / 2};

    auto dlg = std::make_shared<XbpDialog>();
    dlg->title = kTitle;
    dlg->clipChildren = false;
    dlg->minSize = kMainSize;
    dlg->maxSize = Size{desk.w, kMainSize.h};
    dlg->taskList = true;
    dlg->maxButton = false;
    dlg->icon = ICON_FACTORY;
    dlg->close = [](const Value&, const Value&, XbpWindow*) { AppQuit(); };
    dlg->create(nullptr, nullptr, pos, kMainSize, {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}}, false);
    dlg->setEventMask(3, true);
    // The sky covers the drawing area as it is now, before the menu bar takes its room.
    auto da = dlg->drawingArea();
    da->bitmap = kv::KvStretchImage(BITMAP_SKY, ToValue(da->currentSize()));
    dlg->menuBar();
    // A picture copied to the clipboard is printed; the thread ends with the program.
    std::make_shared<kv::KvPrintScreen>()->start();

    SetAppWindow(dlg);
    SetAppFocus(dlg);
}

bool MainLoopRules(int nEvent, int key)
{
    if (nEvent == EVENT_KEYBOARD) {
        if (key == KEY_ESC) AppQuit();
        if (key > 256) Sleep(2);
    }
    return nEvent != EVENT_CLOSE;
}

void Main()
{
    PublicSet("cStartPath", CurDrive() + ":\\" + CurDir() + "\\");
    kv::KvLang("English");
    Set(_SET_DATEFORMAT, "");
    PartRef window = SetAppWindow();
    SetAppFocus(window);
    window->show();
    // Tips live in KTOOL.DBF in the current folder; the thread runs until the process ends.
    auto oHelp = kv::KvToolHelp::New();
    oHelp->start();

    Value mp1, mp2;
    PartRef target;
    int nEvent = 0;
    do {
        nEvent = AppEvent(mp1, mp2, target);
        if (target) target->handleEvent(nEvent, mp1, mp2);
    } while (MainLoopRules(nEvent, mp1.toInt()));
}

}  // namespace kvdemo
