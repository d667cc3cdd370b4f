#include "gui/XbpEntryField.h"

#include "gui/ControlLook.h"
#include "gui/Native.h"

namespace rt {

void XbpEntryField::applyLook()
{
    XbpWindow::applyLook();
    detail::ApplyFieldColors(*this, detail::WidgetOf(this));
}

}  // namespace rt
