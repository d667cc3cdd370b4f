/*
 * Starts the demonstration and runs it. AppSys runs the single-copy check, builds the hidden main
 * window, starts the print-screen thread and registers the window as the application window and
 * focus. Main then reads that window back through SetAppWindow(), so it must run after AppSys. It
 * adds the push-button bar and the content, shows the window, starts the tip thread and loops
 * until MainLoopRules answers false. The helpers find the runtime folder, the pictures and the
 * help page from the program's own folder, and HelpObject keeps one help object for the whole
 * process.
 */
#include "shell/KvDemo.h"

#include <cstdlib>
#include <filesystem>

#include "Kv.h"
#include "buttons/KvToolHelp.h"
#include "controls/KvImages.h"
#include "dialogs/KvLang.h"
#include "files/KvGoodies.h"
#include "files/KvPbMenuBar.h"
#include "files/KvPrintScreen.h"
#include "gui/App.h"
#include "gui/ModalLoop.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMenu.h"
#include "shell/Pages.h"
#include "sys/Drives.h"
#include "sys/Paths.h"
#include "sys/Settings.h"

namespace kvdemo {

using namespace rt;

namespace {
constexpr const char* kTitle = "KORVANE Library Demo";
constexpr Size kMainSize = {780, 600};

std::filesystem::path ProgramFolder()
{
    std::error_code ec;
    // Reading the link fails where /proc is absent; the working folder is then used instead, so
    // paths built from it follow wherever the program was started.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}
}  // namespace

std::string RuntimeResourceFolder()
{
    // A variable that is set but empty still wins here and gives "", not the folder beside the
    // program.
    if (const char* folder = std::getenv("KV_RUNTIME_FOLDER")) return folder;
    return (ProgramFolder() / "runtime").string();
}

std::string PictureIn(const std::string& folder, const std::string& name)
{
    const rt::FoundName found = rt::FindNativeName(folder, name);
    // An ambiguous answer (names that differ only in case) counts as nothing found rather than
    // picking one.
    if (found.name.empty() || found.ambiguous) return {};
    const std::filesystem::path path = std::filesystem::path(folder) / found.name;
    std::error_code ec;
    // is_regular_file follows links and reports errors through ec, so a folder, a dangling link or
    // a link loop all answer "".
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    // Pictures are loaded by the program's names: a backslash or a stray byte
    // in a native folder's name would read as something else there.
    std::string named = rt::ToVirtual(path.string());
    return named.empty() ? path.string() : named;
}

std::string HelpFilePath()
{
    const auto beside = ProgramFolder() / "Help" / "KvLib.html";
    const auto installed = ProgramFolder().parent_path() / "share" / "kvdemo" / "Help" / "KvLib.html";
    std::error_code ec;
    // The folder beside the program wins when its page exists, or when neither exists; the
    // installed copy is used only when it alone exists. For /usr/bin/kvdemo that is
    // /usr/bin/Help/KvLib.html, else /usr/share/kvdemo/Help/KvLib.html.
    return (std::filesystem::exists(beside, ec) || !std::filesystem::exists(installed, ec) ? beside : installed)
        .string();
}

[[noreturn]] void AppQuit() { QUIT(); }

std::shared_ptr<HelpFile> HelpObject(const std::string& cHelpFile, const std::string& cTitle)
{
    // Static, so only the first call's file and title are kept; later arguments are ignored.
    static std::shared_ptr<HelpFile> help;
    if (!help) {
        help = std::make_shared<HelpFile>();
        help->file = cHelpFile;
        help->title = cTitle;
    }
    return help;
}

std::shared_ptr<XbpDialog> MakeMainWindow()
{
    Size desk = AppDesktop()->currentSize();
    // Integer centring: a 1920x1080 desktop gives (570, 240); a desktop smaller than the window
    // gives negative coordinates.
    Point pos = {(desk.w - kMainSize.w) / 2, (desk.h - kMainSize.h) / 2};
    Set(_SET_CENTURY, "ON");

    auto dlg = std::make_shared<XbpDialog>();
    dlg->title = kTitle;
    dlg->clipChildren = false;
    dlg->minSize = kMainSize;
    // The minimum and maximum heights are both 600, so the user can only widen the window; the
    // bar's resize handler relies on that.
    dlg->maxSize = Size{desk.w, kMainSize.h};
    dlg->taskList = true;
    dlg->maxButton = false;
    dlg->icon = ICON_FACTORY;
    // Closing the window ends the program at once through QUIT, without asking.
    dlg->close = [](const Value&, const Value&, XbpWindow*) { AppQuit(); };
    dlg->create(nullptr, nullptr, pos, kMainSize, {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}}, false);
    dlg->setEventMask(3, true);
    // The sky covers the drawing area as it is now, before the menu bar takes its room.
    auto da = dlg->drawingArea();
    da->bitmap = kv::KvStretchImage(BITMAP_SKY, ToValue(da->currentSize()));
    MenuCreate(dlg->menuBar());
    return dlg;
}

void AppSys()
{
    PublicSet("Kv_Debug", 0);
    // The single-copy check runs before this copy's main window exists, so that window is never
    // among the windows it finds.
    kv::KvUnique("XbpDialog", "KvDemo", kTitle);
    auto dlg = MakeMainWindow();
    // A picture copied to the clipboard is printed; the thread ends with the program.
    std::make_shared<kv::KvPrintScreen>()->start();
    SetAppWindow(dlg);
    SetAppFocus(dlg);
}

bool MainLoopRules(int nEvent, int key)
{
    if (nEvent == EVENT_KEYBOARD) {
        // Esc ends the program even if it arrives while no other window is open; keys above 256
        // pause 2 ms, while an ordinary character such as 'a' (97) does not.
        if (key == KEY_ESC) AppQuit();
        if (key > 256) Sleep(2);
    }
    // Only EVENT_CLOSE stops the loop; every other event, including a quit-free key, answers true.
    return nEvent != EVENT_CLOSE;
}

std::shared_ptr<kv::KvPbMenuBar> BuildMenuBar(const PartRef& window)
{
    auto oPbMenu = kv::KvPbMenuBar::New();
    // The resize handler below keeps the bar at this height whatever the window does.
    oPbMenu->nHeight = 48;
    oPbMenu->lDefaults = true;
    oPbMenu->tabstop = false;
    oPbMenu->create();
    const Value bar(oPbMenu);
    auto pair = [](int a, int b) { return Value::list({a, b}); };
    oPbMenu->addItem("KVPB",
                     Value::list({bar, {}, pair(3, 3), pair(85, 42), {}, {}, KV_FLYOVER,
                                  Value::list({std::string("Directory\rSelector"), pair(35, 5), pair(50, 30), ""}),
                                  Value::list({BITMAP_TREE, pair(5, 5), pair(23, 30), 1})}),
                     Value(Block([](const Array&) {
                         // Opens the directory selector page, then shows the application window
                         // again.
                         OpenPage("DemoDir");
                         SetAppWindow()->show();
                         return Value();
                     })));
    // Two caption-only items, 15 high, at y 24 and 9, to the right of the selector button.
    for (const auto& [y, text] : {std::pair{24, "This is a Korvane Pushbutton MenuBar"},
                                  std::pair{9, "It can be Recessed (default) , Raised, or Flat"}})
        oPbMenu->addItem("TXT", Value::list({bar, {}, pair(140, y), pair(250, 15), {}, {},
                                             Value::list({text, {}, "9.Arial Bold"})}));

    // The window's height is fixed: in practice the bar follows its width,
    // staying as wide as the drawing area inside the window's frame.
    window->resize = [weak = std::weak_ptr<kv::KvPbMenuBar>(oPbMenu)](const Value& oldSize, const Value& newSize,
                                                                       XbpWindow*) {
        // A weak pointer, so the handler stored on the window does not keep the bar alive; once
        // the bar is gone, resizing does nothing.
        auto bar = weak.lock();
        Size before, after;
        if (!bar || !SizeFrom(oldSize, before) || !SizeFrom(newSize, after)) return;
        const Point at = bar->currentPos();
        bar->setPos({at.x, at.y + after.h - before.h});
        // Moves by the height change and widens by the width change: a window going from 780 to
        // 900 wide with the same height leaves y alone and adds 120 to the bar's width.
        bar->setSize({bar->currentSize().w + after.w - before.w, bar->nHeight});
    };
    return oPbMenu;
}

void Main()
{
    // Builds a path such as "C:\KV\" from drive "C" and folder "KV".
    PublicSet("cStartPath", CurDrive() + ":\\" + CurDir() + "\\");
    kv::KvLang("English");
    Set(_SET_DATEFORMAT, "");
    // The window AppSys registered; BuildMainContent expects it to be an XbpDialog.
    PartRef window = SetAppWindow();
    auto oPbMenu = BuildMenuBar(window);
    BuildMainContent(window);
    SetAppFocus(window);
    // Shown only after the bar and content exist, so nothing appears half-built.
    window->show();
    // Tips live in KTOOL.DBF in the current folder; the thread runs until the process ends.
    auto oHelp = kv::KvToolHelp::New();
    oHelp->start();

    // The first message parameter is read as the key code; non-keyboard events pass it too but
    // MainLoopRules ignores it for them.
    RunEventLoop({.until = [](const LoopEvent& ev) { return !MainLoopRules(ev.nEvent, ev.mp1.toInt()); }});
}

}  // namespace kvdemo
