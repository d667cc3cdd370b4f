// The demonstration program: start-up, the main window and its loop.
#pragma once

#include <memory>

#include "gui/XbpWindow.h"

namespace kv {
class KvPbMenuBar;
}

namespace kvdemo {

// Makes the hidden main window and the application's global state.
void AppSys();
// The push-button bar across the top of the main window, with its default
// items, the directory selector button and two texts.
std::shared_ptr<kv::KvPbMenuBar> BuildMenuBar(const rt::PartRef& window);
// Fills and shows the main window, then runs the main loop until it ends.
void Main();
// Ends the program at once, without asking.
[[noreturn]] void AppQuit();

// One turn of the main loop's rules after a dispatch: Esc quits, other
// non-character keys pause briefly. Answers whether the loop goes on.
bool MainLoopRules(int nEvent, int key);

}  // namespace kvdemo
