// The menu tree of the main window and what its items do.
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "Kv.h"
#include "dialogs/KvColorDialog.h"
#include "dialogs/KvDebug.h"
#include "dialogs/KvFontDialog.h"
#include "dialogs/KvGetDate.h"
#include "dialogs/KvMsgBox.h"
#include "dialogs/KvViewers.h"
#include "files/FileDialog.h"
#include "files/KvBrowseForFolder.h"
#include "files/KvDirSelector.h"
#include "files/KvGoodies.h"
#include "files/KvListProg.h"
#include "gra/Colors.h"
#include "gui/XbpStatic.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMenu.h"
#include "shell/KvDemo.h"
#include "shell/Pages.h"
#include "sys/Dates.h"
#include "win/Shell.h"

namespace kvdemo {

using namespace rt;
using MenuRef = std::shared_ptr<XbpMenu>;

namespace {

// Turns a callable into a menu item's action: a Block that ignores the arguments it is called
// with, runs the callable and answers an empty Value.
Value Action(std::function<void()> f)
{
    return Value(Block([f = std::move(f)](const Array&) {
        f();
        return Value();
    }));
}

// An item that opens a page by its compile-checked name. OpenPage's answer is dropped, so an item
// whose page has no function put in does nothing.
Value Page(PageName name, int arg = 0)
{
    return Action([name, arg] { OpenPage(name, arg); });
}

// A separator carries no caption and no action, only the separator style.
void Separator(const MenuRef& menu) { menu->addItem(Value(), Value(), XbpMenu::StyleSeparator, 0); }

// "You selected:" and the name on the next line, or "Nothing". The box's
// text reads "&" as a prefix: a name's own "&" ("R&D.txt") is doubled to show.
void ShowSelected(const std::string& name)
{
    kv::KvMsgBox("You selected:\n" + (name.empty() ? "Nothing" : ShownAsIs(name)));
}

// An empty list, as from a cancelled dialog, gives "" and so "Nothing" in ShowSelected; with
// several names only the first is shown.
std::string FirstOf(const std::vector<std::string>& names) { return names.empty() ? "" : names.front(); }

// The shared tail of the message box and the confirm box. Each "\r" starts a new line, the first
// one too, so the tail begins on a line of its own, and each "&&" shows as a single "&".
const std::string kBoxLines =
    "\rYou can specify Justification, Font,\rBackground && ForeGround Colors for me.\r"
    "I respond to Keystrokes && MouseClicks\rI reset the Focus on exit, and\r"
    "I do not ignore overloaded paint methods";

void OpenAFile() { kv::KvFileOpen({}, true); }

void HelpFileAction() { OpenWithDesktop(HelpFilePath()); }

void ListingAction()
{
    // The main window stays disabled for as long as KvListProg runs.
    PartRef app = SetAppWindow();
    app->disable();
    kv::KvListProg(true);
    // Updates are held while the window is enabled again and takes the focus back, then released;
    // invalidateRect then asks for one repaint of the whole window.
    app->lockUpdate(true);
    app->enable();
    SetAppFocus(app);
    app->lockUpdate(false);
    app->invalidateRect();
}

// nFullOpen and nCustom go to the colour dialog unchanged; the menu passes (1, 0), (0, 11) and
// (-1, 12). The chosen value x is shown as it is, again less 16777216, and as the three components
// from GraGetRGBIntensity; it is also handed to the box as its last argument.
void ColorAction(int nFullOpen, int nCustom)
{
    const int x = kv::KvColorDialog(Value::list({0, 0, 0}), {}, nFullOpen, nCustom);
    const Value y = GraGetRGBIntensity(x);
    // part(i) reads the i-th entry of the intensity array as an integer and turns it into text.
    const auto part = [&](std::size_t i) { return std::to_string(y.array()->at(i).toInt()); };
    kv::KvMsgBox("Tarvix RGB #" + std::to_string(x) + "\nWindows RGB #" + std::to_string(x - 16777216) +
                     "\naRGB = {" + part(0) + "," + part(1) + "," + part(2) + "}",
                 "COLOR SELECTED", "L", "", x);
}

// A null font means the dialog gave nothing and no box is shown. Otherwise the box lists the
// compound name, the nominal point size, and Yes or No for underline and strike-out.
void FontAction()
{
    const rt::FontRef x = kv::KvFontDialog();
    if (!x) return;
    std::ostringstream points;
    points.imbue(std::locale::classic());  // a point before decimals, whatever the program's locale
    points << x->nominalPointSize;
    kv::KvMsgBox(x->compoundName + "\n" + points.str() + " Pt.\nUnderLine = " + (x->underScore ? "Yes" : "No") +
                     "\nStrikeOut = " + (x->strikeOut ? "Yes" : "No"),
                 "FONT SELECTED", "L", "9.Arial Bold");
}

// Puts the date picker in the middle of the main window's drawing area and shows the chosen date
// as text through DtoC. Worked: an area of 401 by 300 gives ((401 - 216) / 2, (300 - 240) / 2) =
// (92, 30), the odd pixel dropped by integer division.
void DateAction()
{
    const PartRef oDa = std::dynamic_pointer_cast<XbpDialog>(SetAppWindow())->drawingArea();
    const Size area = oDa->currentSize();
    // The picker's size centred over the drawing area; a half pixel is cut.
    Point at{(area.w - 216) / 2, (area.h - 240) / 2};
    kv::KvMsgBox(DtoC(kv::KvGetDate(oDa, at, " Invoice Date ")), "DATE SELECTED");
}

// Shows the same tail of lines as the message box item, after its own first line and question,
// with Yes and No buttons. Only KV_IDYES gives "Good!"; any other answer gives "Darn!".
void ConfirmAction()
{
    auto x = kv::KvConfirmBox({}, "I'm a MultiLine ConfirmBox" + kBoxLines + "\rDo you Like ME?",
                              "Korvane KvConfirmBox()", kv::KV_BTN_YESNO, 32, 0, "L", "", GRA_CLR_WHITE,
                              GraMakeRGBColor(Value::list({128, 128, 128})));
    kv::KvMsgBox(x == kv::KV_IDYES ? "Good!" : "Darn!");
}

// A nested submenu: made with the drop-down menu as parent, filled, then appended.
void Nested(const MenuRef& dropDown, const std::string& title, const std::vector<std::pair<const char*, Value>>& items)
{
    auto sub = SubMenuNew(dropDown, title);
    for (const auto& [caption, action] : items) sub->addItem(caption, action);
    dropDown->addItem(Value(sub), Value(), 0);
}

// Each drop-down of the bar is made with the bar as its parent and gets a number as its name; 1 to
// 5 and 7 are used here. The caller still has to append it to the bar.
MenuRef DropDown(const MenuRef& bar, const std::string& title, int name)
{
    auto menu = SubMenuNew(bar, title);
    menu->setName(name);
    return menu;
}

}  // namespace

// The title is set before create, so the menu is made with its title already in place. The caller
// still appends it to its parent with addItem.
MenuRef SubMenuNew(const PartRef& oMenu, const std::string& cTitle)
{
    auto menu = std::make_shared<XbpMenu>();
    menu->title = cTitle;
    menu->create(oMenu);
    return menu;
}

// The Help menu is made with the bar as its parent and appended at once. MenuCreate calls it after
// the other drop-downs, so Help comes after them and before the bar's own Quit item.
void HelpMenu(const MenuRef& oMenuBar)
{
    auto help = SubMenuNew(oMenuBar, "~Help");
    help->addItem("~Korvane Library Help Contents", Action(HelpFileAction));
    help->addItem("~Product Information", Action([] { KvAbout(); }));
    oMenuBar->addItem(Value(help), Value());
}

// Builds the bar from left to right in the order things are appended: File, Windows Dialogs,
// Graphics, Statics, Pushbuttons, Korvane Tools, Help, then a Quit item on the bar itself. Each
// drop-down is made, filled, then appended. Items that open pages do nothing until their page
// function is put in.
void MenuCreate(const MenuRef& oMenuBar)
{
    // One action is shared by the File menu's Quit and the bar's Quit.
    const Value quit = Action([] { AppQuit(); });

    auto file = DropDown(oMenuBar, "~File", 1);
    file->addItem("~Open a File", Action(OpenAFile));
    file->addItem("~Window Titles", Action([] { kv::AllWindows(); }));
    file->addItem("~e-Mail",
                  Action([] { kv::KvMail(kMailTestRecipient, "Test Subject", "This is the body of the message"); }));
    file->addItem("~Print a File", Action(ListingAction), XbpMenu::StyleText, 65536);
    Separator(file);
    file->addItem("~Set Debug Level", Action(kv::KvDebug));
    Separator(file);
    file->addItem("~Quit", quit);
    oMenuBar->addItem(Value(file), Value());

    auto dialogs = DropDown(oMenuBar, "~Windows Dialogs", 2);
    // The two name pickers show only the first name they get back, so the multiple-selection item
    // shows one name out of several.
    Nested(dialogs, "~File Dialogs",
           {{"~Open a File", Action(OpenAFile)},
            {"~Get a FileName",
             Action([] { ShowSelected(FirstOf(kv::KvGetFileNames({}, true, false, {{"Source Code (*.prg)", "*.prg"}}))); })},
            {"Get ~Multiple FileNames", Action([] { ShowSelected(FirstOf(kv::KvGetFileNames({}, true, true))); })},
            {"~Save FileName", Action([] { ShowSelected(kv::KvSaveFileName({}, true)); })}});
    // Both folder items parent their dialog on the main window's drawing area.
    dialogs->addItem("~Select a Folder", Action([] {
                         ShowSelected(kv::KvGetFolder(std::dynamic_pointer_cast<XbpDialog>(SetAppWindow())->drawingArea()));
                     }));
    dialogs->addItem("~Browse For a Folder", Action([] {
                         auto da = std::dynamic_pointer_cast<XbpDialog>(SetAppWindow())->drawingArea();
                         ShowSelected(kv::KvBrowseForFolder(da, "Select a Folder, then Press OK"));
                     }));
    Separator(dialogs);
    // The three colour items differ only in the two arguments they hand through ColorAction.
    Nested(dialogs, "~Color Dialogs",
           {{"~Blank Custom Colors - Full Dialog Opened", Action([] { ColorAction(1, 0); })},
            {"~Windows Custom Colors - Partial Dialog Opened", Action([] { ColorAction(0, 11); })},
            {"~Tarvix Colors - Custom Dialog Disabled", Action([] { ColorAction(-1, 12); })}});
    dialogs->addItem("~Font Dialog", Action(FontAction));
    dialogs->addItem("~Ascii Chart", Action([] { kv::KvFontAscii(); }));
    dialogs->addItem("~String Info", Action([] { kv::KvStringInfo(); }));
    Separator(dialogs);
    dialogs->addItem("~Get Date", Action(DateAction));
    Separator(dialogs);
    dialogs->addItem("~Tarvix MsgBox", Action([] { MsgBox("I ignore paint methods.\rMove me around.", "Tarvix MsgBox"); }));
    dialogs->addItem("Korvane Kv~MsgBox", Action([] {
                         kv::KvMsgBox("I'm a MultiLine MessageBox" + kBoxLines, "Korvane KvMsgBox()", "L",
                                      "Comic Sans MS", GRA_CLR_WHITE, GraMakeRGBColor(Value::list({128, 128, 128})));
                     }));
    dialogs->addItem("Korvane Kv~ConFirmBox", Action(ConfirmAction));
    oMenuBar->addItem(Value(dialogs), Value());

    auto graphics = DropDown(oMenuBar, "~Graphics", 3);
    graphics->addItem("~Icons", Page("IconST"));
    // SysIconST takes its kind as the page argument: 1 for Basic, 2 for Table.
    Nested(graphics, "~SysIcons", {{"~Basic", Page("SysIconST", 1)}, {"~Table", Page("SysIconST", 2)}});
    graphics->addItem("~Bitmaps", Page("BitmapST"));
    Separator(graphics);
    graphics->addItem("G~raphs", Page("KvDemoGR"));
    oMenuBar->addItem(Value(graphics), Value());

    auto statics = DropDown(oMenuBar, "~Statics", 4);
    statics->addItem("~Text", Page("TextST"));
    // DemoST takes the static type to show as its page argument; each item here and in the nested
    // menus below passes one XBPSTATIC_TYPE_ value.
    statics->addItem("~GroupBoxs", Page("DemoST", XBPSTATIC_TYPE_GROUPBOX));
    Nested(statics, "~Rectangles",
           {{"~Foreground", Page("DemoST", XBPSTATIC_TYPE_FGNDRECT)},
            {"~Background", Page("DemoST", XBPSTATIC_TYPE_BGNDRECT)},
            {"~HalfTone", Page("DemoST", XBPSTATIC_TYPE_HALFTONERECT)},
            {"~Raised", Page("DemoST", XBPSTATIC_TYPE_RAISEDRECT)},
            {"R~ecessed", Page("DemoST", XBPSTATIC_TYPE_RECESSEDRECT)}});
    Nested(statics, "~Frames",
           {{"~Foreground", Page("DemoST", XBPSTATIC_TYPE_FGNDFRAME)},
            {"~Background", Page("DemoST", XBPSTATIC_TYPE_BGNDFRAME)},
            {"~HalfTone", Page("DemoST", XBPSTATIC_TYPE_HALFTONEFRAME)}});
    Nested(statics, "~Boxes",
           {{"~Raised", Page("DemoST", XBPSTATIC_TYPE_RAISEDBOX)},
            {"R~ecessed", Page("DemoST", XBPSTATIC_TYPE_RECESSEDBOX)}});
    Separator(statics);
    statics->addItem("~Picture Frame", Page("FrameST"));
    oMenuBar->addItem(Value(statics), Value());

    auto buttons = DropDown(oMenuBar, "~Pushbuttons", 5);
    buttons->addItem("~Text", Page("TextPB"));
    buttons->addItem("~MultiLine Text", Page("MultiTextPB"));
    buttons->addItem("~Combination Bitmaps with Text", Page("BitmapPB"));
    oMenuBar->addItem(Value(buttons), Value());

    auto tools = DropDown(oMenuBar, "~Korvane Tools", 7);
    tools->addItem("~Functions", Page("KvTools"));
    tools->addItem("~More Details in Help File", Action(HelpFileAction));
    oMenuBar->addItem(Value(tools), Value());

    HelpMenu(oMenuBar);
    // Appended last, so Quit sits at the right end of the bar, after Help.
    oMenuBar->addItem("~Quit", quit);
}

}  // namespace kvdemo
