/*
 * Returns the shown value after passing it to the data-link block, if one is set, and applies the
 * edit-field colours after the window look.
 */
#include "gui/XbpEntryField.h"

#include "gui/ControlLook.h"
#include "gui/Native.h"

namespace rt {

Value XbpEntryField::getData()
{
    Value v = shownData();
    if (dataLink.isBlock()) dataLink.eval({v});
    return v;
}

void XbpEntryField::applyLook()
{
    XbpWindow::applyLook();
    detail::ApplyFieldColors(*this, detail::WidgetOf(this));
}

}  // namespace rt
