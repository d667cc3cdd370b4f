#include "gui/XbpCheckBox.h"

#include <QCheckBox>

namespace rt {

QWidget* XbpCheckBox::createWidget(QWidget* parentWidget)
{
    auto* b = new QCheckBox(parentWidget);
    connectButton(b);
    return b;
}

}  // namespace rt
