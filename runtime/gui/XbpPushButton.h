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

    PartRef create(const PartRef& parent = {}, const PartRef& owner = {}, std::optional<Point> pos = {},
                   std::optional<Size> size = {}, const PresParams& pp = {},
                   std::optional<bool> visible = {}) override;
    bool setCaption(const Value& newCaption);

protected:
    QWidget* createWidget(QWidget* parentWidget) override;
    void applyLook() override;
    void defaultProcessing(int nEvent, const Value& mp1, const Value& mp2) override;
};

}  // namespace rt
