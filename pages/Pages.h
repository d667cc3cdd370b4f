// The demonstration pages: one dialog per group of library features, each
// sample beside the code that creates it. A page function opens its page
// over the application window, runs the page's loop and answers true once
// the page has been closed. Call them on the GUI thread, from a callback
// that some loop is dispatching.
#pragma once

#include <vector>

#include "gui/XbpWindow.h"

namespace kvdemo {

// Application-modal: nothing else takes input while it is open.
bool KvDemoGR();
bool DemoDir();
bool TextPB();
bool MultiTextPB();
bool BitmapPB();
bool TextST();
bool KvTools();
bool BitmapST();
bool IconST();
// nType 1 (the default): the four named system icons; any other: all of them.
bool SysIconST(int nType = 1);
// nType: a frame, box or rectangle type, one of DemoSTTypes().
bool DemoST(int nType);
// The types DemoST has a page for: 2 and 6 to 15.
std::vector<int> DemoSTTypes();
bool FrameST();

// Puts every page function into the shell's table (shell/Pages.h).
void InstallPages();

// The Boom animation of the bitmap push-button page: shows x, grows its text
// through 30 font sizes, plays the crash sound, waits a second and hides it.
bool explode(const rt::PartRef& x);

}  // namespace kvdemo
