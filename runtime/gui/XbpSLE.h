// The runtime's single-line entry field.
//
// Keys reach the field through the event queue: every key (typed, posted or
// typed through KEYBOARD) reaches the field first, then the keyboard callback
// runs, so editBuffer() there already holds the key.
#pragma once

#include <string>

#include "gui/XbpEntryField.h"

namespace rt {

class XbpSLE : public XbpEntryField {
    RT_CLASS(XbpSLE, XbpEntryField)
public:
    // Read by create(); setEditable() changes it afterwards.
    bool editable = true;
    bool border = true;
    int bufferLength = 32;  // characters the field takes
    int align = XBPSLE_LEFT;

    // With a value: shows it (numbers, dates and logicals as text). Without:
    // shows what dataLink gives. The field counts as unchanged afterwards.
    bool setData(const Value& value = {});
    std::string editBuffer() const;
    // Whether the user changed the text since the last setData().
    bool changed() const;
    void setChanged(bool changed);
    void setEditable(bool on);
    // Marks characters from..to-1 (1-based) and puts the caret at `to`;
    // from == to only moves the caret.
    void setMarked(int from, int to);
    bool setMarked(const Value& fromTo);  // {from, to}
    Value queryMarked() const;            // {from, to}

protected:
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    Value shownData() override { return editBuffer(); }
};

// The keyboard buffer: each character of `text` becomes a keyboard event for
// the part that has the focus now, queued behind what is already waiting.
void KEYBOARD(std::string_view text);

}  // namespace rt
