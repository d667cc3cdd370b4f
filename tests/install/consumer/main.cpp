// Reads the captions from the installed caption header, then makes a window
// with a library static on it, shows a message box over it, and prints what
// it got.
#include <Kv.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdio>

#include "controls/KvStatic.h"
#include "core/Value.h"
#include "dialogs/KvLang.h"
#include "dialogs/KvMsgBox.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"

namespace {

// Pixels of the warning icon's yellow in the box's window, as it is drawn.
int YellowPixels(const rt::PartRef& app)
{
    int yellow = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowTitle() == QString::fromStdString(std::static_pointer_cast<rt::XbpDialog>(app)->title))
            continue;
        const QImage img = w->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                yellow += c.red() > 200 && c.green() > 160 && c.blue() < 90;
            }
    }
    return yellow;
}

}  // namespace

int main(int argc, char** argv)
{
    rt::RuntimeInit(argc, argv);
    kv::KvLang("English");

    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->title = "Outside program";
    dlg->create(rt::AppDesktop(), {}, rt::Point{0, 0}, rt::Size{300, 200}, {}, true);
    rt::SetAppWindow(dlg);
    auto text = rt::New<kv::KvStatic>(dlg->drawingArea());
    text->caption = "Hello";
    text->create({}, {}, rt::Point{10, 10}, rt::Size{120, 20});

    std::printf("caption %s\n", rt::PublicGet("CAP_OK").text().c_str());
    std::printf("static %d %dx%d\n", text->status() == XBP_STAT_CREATE ? 1 : 0, text->currentSize().w,
                text->currentSize().h);

    // Looked at from inside the box's loop, then closed.
    int yellow = -1;
    auto probe = rt::New<rt::XbpStatic>();
    probe->create(dlg->drawingArea(), {}, rt::Point{0, 0}, rt::Size{1, 1});
    probe->activate = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) {
        yellow = YellowPixels(dlg);
        for (const auto& part : rt::AppDesktop()->childList())
            if (part != rt::PartRef(dlg) && std::dynamic_pointer_cast<rt::XbpDialog>(part))
                rt::PostAppEvent(EVENT_CLOSE, {}, {}, part);
    };
    rt::PostAppEvent(EVENT_ACTIVATE, {}, {}, probe);
    kv::KvMsgBox("A box with its icon");
    std::printf("box icon %s\n", yellow > 50 ? "shown" : yellow < 0 ? "never looked at" : "missing");
    return 0;
}
