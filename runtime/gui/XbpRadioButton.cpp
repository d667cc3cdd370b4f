#include "gui/XbpRadioButton.h"

#include <QRadioButton>

namespace rt {

QWidget* XbpRadioButton::createWidget(QWidget* parentWidget)
{
    auto* b = new QRadioButton(parentWidget);
    connectButton(b);
    return b;
}

}  // namespace rt
