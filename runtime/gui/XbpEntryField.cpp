#include "gui/XbpEntryField.h"

#include "gui/ControlLook.h"
#include "gui/Native.h"

namespace rt {

void XbpEntryField::handleEvent(int nEvent, const Value& mp1, const Value& mp2)
{
    m_ignoreKey = false;
    XbpWindow::handleEvent(nEvent, mp1, mp2);
    m_ignoreKey = false;
}

void XbpEntryField::defaultProcessing(int nEvent, const Value& mp1, const Value& mp2)
{
    if (nEvent == EVENT_KEYBOARD && m_ignoreKey) {
        detail::CurrentDispatch().native.reset();
        return;
    }
    XbpWindow::defaultProcessing(nEvent, mp1, mp2);
}

void XbpEntryField::applyLook()
{
    XbpWindow::applyLook();
    detail::ApplyFieldColors(*this, detail::WidgetOf(this));
}

}  // namespace rt
