// The runtime's check box: a click or Space toggles it and runs `selected`
// with the new state.
#pragma once

#include "gui/XbpToggleButton.h"

namespace rt {

class XbpCheckBox : public XbpToggleButton {
    RT_CLASS(XbpCheckBox, XbpToggleButton)

protected:
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
};

}  // namespace rt
