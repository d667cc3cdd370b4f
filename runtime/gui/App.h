// Process-wide services of the runtime: start-up, the desktop, the
// application window, the focus, and running work on the GUI thread.
#pragma once

#include <functional>
#include <string>

#include "gui/GuiThread.h"
#include "gui/XbpWindow.h"

namespace rt {

// Starts the runtime on the calling thread, which becomes the GUI thread.
// Logical DPI 96 and the classic widget style, whatever the desktop says.
void RuntimeInit(int& argc, char** argv);
bool RuntimeStarted();

PartRef AppDesktop();

PartRef SetAppWindow();
PartRef SetAppWindow(const PartRef& window);  // answers the previous one

PartRef SetAppFocus();
PartRef SetAppFocus(const PartRef& part);  // answers the previous focus

// A modal message box with an OK button; its own loop runs until it closes.
void MsgBox(const std::string& text, const std::string& title = "");

// Brings the windows to the screen as they stand now (windows just shown
// appear, pending paints are drawn), for a caller about to block the GUI
// thread. Input stays queued and no callback runs.
void UpdateScreen();

}  // namespace rt
