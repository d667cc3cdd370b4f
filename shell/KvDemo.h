// The demonstration program: start-up, the main window and its loop.
#pragma once

namespace kvdemo {

// Makes the hidden main window and the application's global state.
void AppSys();
// Fills and shows the main window, then runs the main loop until it ends.
void Main();
// Ends the program at once, without asking.
[[noreturn]] void AppQuit();

// One turn of the main loop's rules after a dispatch: Esc quits, other
// non-character keys pause briefly. Answers whether the loop goes on.
bool MainLoopRules(int nEvent, int key);

}  // namespace kvdemo
