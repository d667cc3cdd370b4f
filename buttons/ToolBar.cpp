#include "buttons/ToolBar.h"

#include "gui/App.h"

namespace kv {

bool ToolBar()
{
    rt::MsgBox("Attempting to create a ToolBar");
    // The window would be of a class nobody registers, so making it fails.
    rt::MsgBox("ToolBar wasn't created");
    return true;
}

}  // namespace kv
