// What the entry fields share (single-line and multi-line fields, spin
// button, combo box): a data link, the edit background, and keys that the
// keyboard callback can keep from the field.
#pragma once

#include "gui/XbpWindow.h"

namespace rt {

class XbpEntryField : public XbpWindow {
    RT_CLASS(XbpEntryField, XbpWindow)
public:
    Value dataLink;  // a block: read by setData() without argument, written by getData()

    // Called from the keyboard callback: the key being dispatched does not reach the field.
    void ignoreKey() { m_ignoreKey = true; }

    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override;

protected:
    int defaultColorBG() const override { return SYSCLR_EDITBG; }
    void applyLook() override;
    void defaultProcessing(int nEvent, const Value& mp1, const Value& mp2) override;
    bool keyIgnored() const { return m_ignoreKey; }

private:
    bool m_ignoreKey = false;
};

}  // namespace rt
