#include "gui/ControlLook.h"

#include <QWidget>

#include "gra/Colors.h"
#include "gui/XbpWindow.h"

namespace rt::detail {

namespace {
QColor qcolor(int n)
{
    Rgb c = ColorRgb(n);
    return QColor(c.r, c.g, c.b);
}
}  // namespace

void ApplyFieldColors(const XbpWindow& part, QWidget* w)
{
    ApplyFieldColors(part, w, part.effectiveColorBG());
}

void ApplyFieldColors(const XbpWindow& part, QWidget* w, int fieldBG)
{
    if (!w) return;
    QPalette pal = w->palette();
    bool explicitBG = const_cast<XbpWindow&>(part).setColorBG().isNumber();
    if (fieldBG != kTransparent) pal.setColor(QPalette::Base, qcolor(fieldBG));
    if (!explicitBG) {
        pal.setColor(QPalette::Button, qcolor(SYSCLR_FACE));
        pal.setColor(QPalette::Window, qcolor(SYSCLR_FACE));
    }
    w->setPalette(pal);
}

}  // namespace rt::detail
