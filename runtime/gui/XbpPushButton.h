// The runtime's push button: a click or Enter posts EVENT_ACTIVATE to it.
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
    PartRef doCreate(const CreateArgs& args) override;
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    void applyLook() override;
    void defaultProcessing(int nEvent, const Value& mp1, const Value& mp2) override;
};

}  // namespace rt
