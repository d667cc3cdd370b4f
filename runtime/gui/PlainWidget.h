// Layer-private: the base of the widgets that show a part and draw no focus
// mark (a window, its client area, a static, a plain part). Qt repaints a
// widget that gains or loses the focus, and with a window everything on it:
// a window that got the focus back when a dialog over it closed painted all
// its parts again, where only the uncovered area needed copying from its
// stored image.
#pragma once

#include <QWidget>

namespace rt::detail {

class PlainWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}
};

}  // namespace rt::detail
