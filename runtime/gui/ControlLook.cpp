/*
 * Gives a control's text area the field colour and, unless the part has its own background set as
 * a number, gives its buttons and window areas the face colour.
 */
#include "gui/ControlLook.h"

#include <QWidget>

#include "gra/StylePainter.h"
#include "gui/XbpWindow.h"

namespace rt::detail {

void ApplyFieldColors(const XbpWindow& part, QWidget* w)
{
    ApplyFieldColors(part, w, part.effectiveColorBG());
}

void ApplyFieldColors(const XbpWindow& part, QWidget* w, int fieldBG)
{
    if (!w) return;
    QPalette pal = w->palette();
    bool explicitBG = const_cast<XbpWindow&>(part).setColorBG().isNumber();
    // A transparent field colour leaves the text area with the palette's own base colour.
    if (fieldBG != kTransparent) pal.setColor(QPalette::Base, QtColor(fieldBG));
    if (!explicitBG) {
        pal.setColor(QPalette::Button, QtColor(SYSCLR_FACE));
        pal.setColor(QPalette::Window, QtColor(SYSCLR_FACE));
    }
    w->setPalette(pal);
}

}  // namespace rt::detail
