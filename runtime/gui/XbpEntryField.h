// What the entry fields share (single-line and multi-line fields, spin
// button, combo box): a data link, the edit background, and a keyboard
// callback that sees the field with its key.
#pragma once

#include "gui/XbpWindow.h"

namespace rt {

class XbpEntryField : public XbpWindow {
    RT_CLASS(XbpEntryField, XbpWindow)
public:
    Value dataLink;  // a block: read by setData() without argument, written by getData()

protected:
    int defaultColorBG() const override { return SYSCLR_EDITBG; }
    void applyLook() override;
    bool keyCallbackAfterWidget() const override { return true; }
};

}  // namespace rt
