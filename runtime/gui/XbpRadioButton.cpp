/*
 * Builds the radio button's native widget and wires it through connectButton before handing it
 * back.
 */
#include "gui/XbpRadioButton.h"

#include <QRadioButton>

#include "gui/Native.h"

namespace rt {

detail::WidgetRef XbpRadioButton::createWidget(detail::WidgetRef parentWidget)
{
    auto* b = new QRadioButton(parentWidget);
    connectButton(b);
    return b;
}

}  // namespace rt
