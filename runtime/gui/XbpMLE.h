// The runtime's multi-line entry field. Its text holds CR LF between lines;
// Enter inserts a line. Without a horizontal scroll bar the lines wrap at the
// field's width.
#pragma once

#include <string>

#include "gui/XbpWindow.h"

namespace rt {

class XbpMLE : public XbpWindow {
    RT_CLASS(XbpMLE, XbpWindow)
public:
    // Read by create().
    bool editable = true;
    bool border = true;
    bool horizScroll = true;
    bool vertScroll = true;
    bool wordWrap = true;  // when horizScroll is off
    int bufferLength = 32000;
    Value dataLink;  // a block: read by setData() without argument, written by getData()

    bool setData(const Value& value = {});
    Value getData();
    std::string editBuffer() const;
    bool changed() const;
    void setChanged(bool changed);
    void setEditable(bool on);
    // Marks characters from..to-1 (1-based, CR LF counting two) and puts the caret at `to`.
    void setMarked(int from, int to);
    // Called from the keyboard callback: the key being dispatched does not reach the field.
    void ignoreKey() { m_ignoreKey = true; }

    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override;

protected:
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    int defaultColorBG() const override { return SYSCLR_EDITBG; }
    void applyLook() override;
    void defaultProcessing(int nEvent, const Value& mp1, const Value& mp2) override;

private:
    bool m_ignoreKey = false;
};

}  // namespace rt
