// The runtime's radio button: the radio buttons of one parent exclude each
// other; a click or Space marks it and runs `selected` with true.
#pragma once

#include "gui/XbpToggleButton.h"

namespace rt {

class XbpRadioButton : public XbpToggleButton {
    RT_CLASS(XbpRadioButton, XbpToggleButton)

protected:
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
};

}  // namespace rt
