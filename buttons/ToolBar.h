// ToolBar: an attempt at a native tool-bar window on the application window,
// told to the user in message boxes. Nothing is kept.
#pragma once

namespace kv {

// Shows "Attempting to create a ToolBar", then whether the window was made:
// no window class for it is registered, so it never is ("ToolBar wasn't
// created"). Each message box is modal and waits for the user. Always true.
bool ToolBar();

}  // namespace kv
