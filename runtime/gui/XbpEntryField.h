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

    // What the field shows; written through dataLink when there is one.
    Value getData();

protected:
    // What getData() answers before the data link sees it.
    virtual Value shownData() = 0;
    int defaultColorBG() const override { return SYSCLR_EDITBG; }
    void applyLook() override;
    bool keyCallbackAfterWidget() const override { return true; }
};

}  // namespace rt
