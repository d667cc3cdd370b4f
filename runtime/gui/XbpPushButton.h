// The runtime's push button: a click, Enter or Space posts EVENT_ACTIVATE to
// it. The button presses and releases its widget itself: a click costs the
// two queued mouse events and the activate event, nothing handed back.
// In the caption "&" is a prefix, as in a text static's: "&Yes" shows Yes
// with the Y underlined, and Alt+Y activates the button; "&&" shows one "&".
#pragma once

#include "gui/XbpWindow.h"

namespace rt {

class XbpPushButton : public XbpWindow {
    RT_CLASS(XbpPushButton, XbpWindow)
public:
    Value caption = "";
    bool border = true;
    bool autoSize = false;

    bool setCaption(const Value& newCaption);

protected:
    // A button is in the system's colours unless given its own, whatever it sits on.
    bool inheritsColorFG() const override { return false; }
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    void applyLook() override;
    bool keyPressed(int key) override;
    bool buttonDown(MouseButton button, Point at, bool doubleClick) override;
    bool buttonUp(MouseButton button, Point at) override;
};

}  // namespace rt
