// The runtime's single-line entry field.
#pragma once

#include <string>

#include "gui/XbpWindow.h"

namespace rt {

class XbpSLE : public XbpWindow {
    RT_CLASS(XbpSLE, XbpWindow)
public:
    bool editable = true;
    bool border = true;
    int bufferLength = 32;
    int align = 0;  // 0 left, 1 right, 2 centre
    Value dataLink;  // a block: read by setData() without argument, written by getData()

    // With a text: shows it. Without: shows what dataLink gives.
    bool setData(const Value& text = {});
    // The text shown; writes it through dataLink when there is one.
    Value getData();
    std::string editBuffer() const;
    bool changed() const;
    void setMarked(int from, int to);

protected:
    QWidget* createWidget(QWidget* parentWidget) override;
    int defaultColorBG() const override { return SYSCLR_EDITBG; }
};

}  // namespace rt
