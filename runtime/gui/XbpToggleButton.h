// What check boxes and radio buttons share: a caption, a logical state, and
// the `selected` callback that a click or Space runs with the new state.
#pragma once

#include "gui/XbpWindow.h"

namespace rt {

class XbpToggleButton : public XbpWindow {
    RT_CLASS(XbpToggleButton, XbpWindow)
public:
    Value caption = "";
    bool selection = false;  // the state create() starts with
    bool autoSize = false;
    Value dataLink;  // a block: read by setData() without argument, written by getData()
    Callback selected;

    bool setCaption(const Value& newCaption);
    // With a logical: sets the state (no callback runs). Without: the state dataLink gives.
    bool setData(const Value& state = {});
    // The state; written through dataLink when there is one.
    bool getData();
    bool editBuffer() const;

    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override;

protected:
    PartRef doCreate(const CreateArgs& args) override;
    // Wires the native button's clicks to EVENT_SELECTED.
    void connectButton(detail::WidgetRef button);
    void applyLook() override;
    bool keyPressed(int key) override;
};

}  // namespace rt
