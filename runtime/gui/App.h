// Process-wide services of the runtime: start-up, the desktop, the
// application window, the focus, and running work on the GUI thread.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "gui/GuiThread.h"
#include "gui/XbpWindow.h"

namespace rt {

class XbpDialog;

// Starts the runtime on the calling thread, which becomes the GUI thread.
// Logical DPI 96 and the classic widget style, whatever the desktop says.
void RuntimeInit(int& argc, char** argv);
bool RuntimeStarted();
// Before RuntimeInit: why no window could be shown here (no display set, or
// one that cannot be reached), in a few words; empty when one can, or when
// QT_QPA_PLATFORM names the platform. Qt itself would abort the program.
std::string NoGraphicalSession();

PartRef AppDesktop();

PartRef SetAppWindow();
PartRef SetAppWindow(const PartRef& window);  // answers the previous one

PartRef SetAppFocus();
PartRef SetAppFocus(const PartRef& part);  // answers the previous focus

// A modal message box with an OK button; its own loop runs until it closes.
void MsgBox(const std::string& text, const std::string& title = "");

// The runtime's error box: `error` stopped `what` (a phrase such as "a menu
// item's action"). It is written to stderr and shown in a message box titled
// "Error", with the error's own text; the program goes on once the user
// closed it. Callable from any thread: the box runs on the GUI thread.
void ShowError(const std::string& what, std::exception_ptr error);

namespace detail {
// The frame of a message box: a centred dialog of the given inner size
// (at least `minWidth` wide, never past the desktop) holding `text`
// word-wrapped, a long word broken at the edge; the caller adds the buttons
// along the bottom and runs it with RunTextBox.
struct TextBox {
    std::shared_ptr<XbpDialog> dialog;
    int w = 0, h = 0;
};
TextBox MakeTextBox(const std::string& text, const std::string& title, int minWidth);
// Shows the box app-modal with `focus` focused, runs its own loop until it
// closes, then gives the focus back.
void RunTextBox(const std::shared_ptr<XbpDialog>& dialog, const PartRef& focus);
}  // namespace detail

// Brings the windows to the screen as they stand now (windows just shown
// appear, pending paints are drawn), for a caller about to block the GUI
// thread. Input stays queued and no callback runs.
void UpdateScreen();

}  // namespace rt
