// The runtime's multi-line entry field. Its text holds CR LF between lines;
// Enter inserts a line. Without a horizontal scroll bar the lines wrap at the
// field's width.
#pragma once

#include <string>

#include "gui/XbpEntryField.h"

namespace rt {

class XbpMLE : public XbpEntryField {
    RT_CLASS(XbpMLE, XbpEntryField)
public:
    // Read by create().
    bool editable = true;
    bool border = true;
    bool horizScroll = true;
    bool vertScroll = true;
    bool wordWrap = true;  // when horizScroll is off
    int bufferLength = 32000;

    bool setData(const Value& value = {});
    std::string editBuffer() const;
    bool changed() const;
    void setChanged(bool changed);
    void setEditable(bool on);
    // Marks characters from..to-1 (1-based, CR LF counting two) and puts the caret at `to`.
    void setMarked(int from, int to);
protected:
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    Value shownData() override { return editBuffer(); }
};

}  // namespace rt
