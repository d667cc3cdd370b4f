// The demonstration program: start-up, the main window and its loop, the
// menu tree and its actions, and the about panel.
#pragma once

#include <memory>
#include <string>

#include "gui/XbpWindow.h"

namespace kv {
class KvPbMenuBar;
}
namespace rt {
class XbpDialog;
class XbpMenu;
}

namespace kvdemo {

// Makes the hidden main window, its menus and the application's global state.
void AppSys();
// The hidden main window, centred, with its sky and its menus: what AppSys
// makes once it knows it is the only copy.
std::shared_ptr<rt::XbpDialog> MakeMainWindow();
// The push-button bar across the top of the main window, with its default
// items, the directory selector button and two texts.
std::shared_ptr<kv::KvPbMenuBar> BuildMenuBar(const rt::PartRef& window);
// Everything on the main window's drawing area, in the order the about panel
// and the tip keys rely on: the information panel first.
void BuildMainContent(const rt::PartRef& window);
// Fills and shows the main window, then runs the main loop until it ends.
void Main();
// Ends the program at once, without asking.
[[noreturn]] void AppQuit();

// One turn of the main loop's rules after a dispatch: Esc quits, other
// non-character keys pause briefly. Answers whether the loop goes on.
bool MainLoopRules(int nEvent, int key);

// The menu tree of the main window's menu bar.
void MenuCreate(const std::shared_ptr<rt::XbpMenu>& oMenuBar);
// A titled menu whose parent is oMenu, created but not yet added to it.
std::shared_ptr<rt::XbpMenu> SubMenuNew(const rt::PartRef& oMenu, const std::string& cTitle);
void HelpMenu(const std::shared_ptr<rt::XbpMenu>& oMenuBar);

// Product information over the main window until Esc; answers true.
bool KvAbout();
// The x that centres a part nWidth wide in oDa.
double centerWidth(const rt::PartRef& oDa, double nWidth);

// The program's one help object: the help file and title of the first call.
struct HelpFile : rt::Object {
    std::string file, title;
};
std::shared_ptr<HelpFile> HelpObject(const std::string& cHelpFile = "", const std::string& cTitle = "");

// Settings of the demonstration.
// The folder with the runtime's sample pictures: $KV_RUNTIME_FOLDER, else
// "runtime" beside the program.
std::string RuntimeResourceFolder();
// The picture `name` in a native folder, found as every name is (its case
// aside), when it is a file that can be read as one: else "" (nothing there,
// case twins, a folder, a link loop). The picture's name is the program's
// (a drive letter and backslashes) wherever a drive holds it.
std::string PictureIn(const std::string& folder, const std::string& name);
// The recipient of the mail item.
inline constexpr const char* kMailTestRecipient = "demo@korvane.example";
// The help page the help items open: Help/KvLib.html beside the program, or
// where the installation put it.
std::string HelpFilePath();

}  // namespace kvdemo
