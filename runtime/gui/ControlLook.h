// Layer-private: the colours of the standard controls. A field keeps its own
// background (the edit background unless set) on a parent of any colour, and
// buttons and arrows keep the face colour.
#pragma once

class QWidget;

namespace rt {
class XbpWindow;
}

namespace rt::detail {

// `fieldBG`: the colour of the text area (the part's background by default).
void ApplyFieldColors(const XbpWindow& part, QWidget* w);
void ApplyFieldColors(const XbpWindow& part, QWidget* w, int fieldBG);

}  // namespace rt::detail
