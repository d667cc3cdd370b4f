/*
 * Makes the check box's native widget, a Qt check box wired through connectButton.
 */
#include "gui/XbpCheckBox.h"

#include <QCheckBox>

#include "gui/Native.h"

namespace rt {

detail::WidgetRef XbpCheckBox::createWidget(detail::WidgetRef parentWidget)
{
    auto* b = new QCheckBox(parentWidget);
    connectButton(b);
    return b;
}

}  // namespace rt
