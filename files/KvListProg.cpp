/*
 * Builds and runs the listing dialog as a strip near the top of the application window: a file
 * field, a "Modified Since" drop-down of the last 365 days, an update check box, and Browse and
 * Print buttons. The buttons only queue requests. The modal loop's beforeTake hook (answer) works
 * them off and then calls haveFiles, which opens a multi-select file dialog whenever the selection
 * is empty. Printing expands a folder or a wildcard mask into names filtered by modification date
 * and passes them, with the update flag, to PrintListings. The loop ends on Esc, the close box, or
 * a cancelled file dialog.
 */
#include "files/KvListProg.h"

#include <string>
#include <utility>
#include <vector>

#include "Kv.h"
#include "buttons/ToolHelpLabel.h"
#include "files/FileDialog.h"
#include "files/ListFile.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"
#include "gui/XbpCheckBox.h"
#include "gui/XbpComboBox.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpSLE.h"
#include "gui/XbpStatic.h"
#include "sys/Dates.h"
#include "sys/Drives.h"
#include "sys/Files.h"
#include "sys/Paths.h"
#include "sys/Strings.h"

using namespace rt;

namespace kv {

namespace {

// The part of a name up to and including its last backslash.
std::string FolderOf(const std::string& name) { return Left(name, RAt("\\", name)); }

// Does `shown` (the folder in capitals) reach the folder `listed` names? Not
// where a case twin has that spelling, or fits it as well.
bool NamesTheFolder(const std::string& shown, const std::string& listed)
{
    // Either name that ToNative cannot turn into a native form answers false, so the caller keeps
    // the folder as typed.
    const auto a = ToNative(shown), b = ToNative(listed);
    return a && b && *a == *b;
}

// The first name in full, the others without the first one's folder.
std::string Joined(const std::vector<std::string>& names)
{
    std::string out;
    // The cut is the place of the first name's last backslash, and it is applied to every later
    // name. Example: {"C:\SRC\A.PRG", "C:\SRC\B.PRG"} gives cut 7 and the result
    // "C:\SRC\A.PRG,B.PRG".
    const int cut = names.empty() ? 0 : RAt("\\", names.front());
    for (std::size_t i = 0; i < names.size(); ++i)
        out += i == 0 ? names[i] : "," + SubStr(names[i], cut + 1);
    return out;
}

template <class T>
std::shared_ptr<T> Make(const PartRef& parent, Point pos, Size size, const PresParams& pp = {})
{
    auto part = std::make_shared<T>();
    part->create(parent, {}, pos, size, pp);
    return part;
}

}  // namespace

void KvListProg(bool lFromMain)
{
    // With no argument this answers the current focus, which is handed to ModalDialog below.
    const PartRef savedFocus = SetAppFocus();
    bool lExit = false;
    bool lUpdate = false;
    std::vector<std::string> aFileNames;
    std::string cFile, cOldfile;
    // Example: drive "D" and folder "WORK" give "D:\WORK", and the next line adds the backslash. A
    // root folder already ends in "\" and is left as it is.
    std::string cDir = lFromMain ? CurDrive() + ":\\" + CurDir() : "C:\\";
    if (lFromMain && !cDir.ends_with("\\")) cDir += "\\";

    std::vector<std::string> aDates;
    const Date today = Today();
    // Holds 365 dates, oldest first, ending with today.
    for (int back = 364; back >= 0; --back) aDates.push_back(DtoC(Date{today.julian - back}));
    Value nDate = 364;

    const PartRef app = SetAppWindow();
    const Point a = app->currentPos();
    const Size s = app->currentSize();
    auto owner = std::dynamic_pointer_cast<XbpDialog>(app);

    auto dlg = std::make_shared<XbpDialog>();
    dlg->title = "Print Text Files with Line Numbers - If WildCards are in [File Name], [Modified Since] will be "
                 "used to Validate";
    dlg->taskList = false;
    dlg->border = 10;
    // Only sets the flag; the loop's until test sees it and ends the dialog.
    dlg->close = [&lExit](const Value&, const Value&, XbpWindow*) { lExit = true; };
    // The strip is 5 pixels in from the left edge, 10 narrower than the application window, and
    // 170 below its top. Its owner is the drawing area when the application window is a dialog.
    dlg->create(AppDesktop(), owner ? PartRef(owner->drawingArea()) : app, Point{a.x + 5, a.y + s.h - 170},
                Size{s.w - 10, 130}, {{XBP_PP_COMPOUNDNAME, "9.Arial Bold"}});
    SetAppFocus(dlg);
    ModalDialog modal(dlg, savedFocus);
    const PartRef da = dlg->drawingArea();

    auto label1 = std::make_shared<XbpStatic>();
    label1->caption = "Print File(s):";
    label1->options = XBPSTATIC_TEXT_VCENTER;
    label1->create(da, {}, Point{10, 70}, Size{95, 20});

    auto sle = std::make_shared<XbpSLE>();
    sle->bufferLength = 250;
    sle->border = true;
    sle->tabstop = false;
    sle->editable = true;
    sle->clipSiblings = true;
    sle->setName(1);
    sle->cargo = "KVLISTPROG1";
    sle->helpLink = ToolHelpLabel::New();
    sle->create(da, {}, Point{105, 70}, Size{s.w - 135, 20});
    sle->setData("");

    auto label2 = std::make_shared<XbpStatic>();
    label2->caption = "Modified Since:";
    label2->options = XBPSTATIC_TEXT_VCENTER;
    label2->create(da, {}, Point{10, 40}, Size{95, 20});

    auto dates = std::make_shared<XbpComboBox>();
    dates->type = XBPCOMBO_DROPDOWNLIST;
    dates->markMode = XBPLISTBOX_MM_SINGLE;
    dates->clipSiblings = false;
    dates->setName(2);
    dates->cargo = "KVLISTPROG2";
    dates->helpLink = ToolHelpLabel::New();
    // Called with a non-NIL first argument, it stores that value as the selection. It always
    // answers nDate, so setData() with no argument below reads the start value from it.
    dates->dataLink = Value([&nDate](const Array& args) {
        if (!args.empty() && !args[0].isNil()) nDate = args[0];
        return nDate;
    });
    // With y at -340 and a height of 400, the closed box's top edge sits at 60, level with the
    // labels; the dropped list takes the room below.
    dates->create(da, {}, Point{105, -340}, Size{80, 400}, {{XBP_PP_COMPOUNDNAME, "8.Arial Bold"}});
    for (const std::string& d : aDates) dates->addItem(d);
    dates->setData();

    auto update = std::make_shared<XbpCheckBox>();
    update->caption = "Update File";
    update->setName(1);
    // mp1 carries the box's new checked state.
    update->selected = [&lUpdate](const Value& mp1, const Value&, XbpWindow*) { lUpdate = mp1.logical(); };
    update->create(da, {}, Point{250, 40}, Size{100, 20});

    const PresParams terminal = {{XBP_PP_COMPOUNDNAME, "10.Terminal"}};
    auto browse = std::make_shared<XbpPushButton>();
    browse->caption = "Browse";
    browse->clipSiblings = true;
    browse->create(da, {}, Point{s.w - 200, 10}, Size{80, 24}, terminal);
    auto print = std::make_shared<XbpPushButton>();
    print->caption = "Print";
    print->clipSiblings = true;
    print->create(da, {}, Point{s.w - 110, 10}, Size{80, 24}, terminal);
    SetAppFocus(print);
    dlg->show();

    // Before every take: with no files chosen, ask for some; none chosen ends the dialog.
    const auto haveFiles = [&] {
        if (aFileNames.empty()) {
            // The strip stays disabled while the file dialog is up. It is enabled again and focus
            // goes back to Print afterwards.
            dlg->disable();
            auto files = std::make_shared<FileDialog>();
            files->fileMustExist = true;
            files->center = false;
            files->title = "Select a File";
            files->filter = {{"Program Files (*.PRG)", "*.PRG"},
                             {"Project Files (*.XPJ)", "*.XPJ"},
                             {"Text Files (*.TXT)", "*.TXT"},
                             {"All Files (*.*)", "*.*"}};
            files->startPath = cDir;
            files->allowMultiSelect = true;
            files->create({}, {}, Point{a.x + 110, a.y + s.h - 430});
            // Copied before destroy, which ends the file dialog.
            aFileNames = files->aFileNames;
            files->destroy();
            SetAppFocus(dlg);
            dlg->enable();
            SetAppFocus(print);
        }
        if (aFileNames.empty()) {
            lExit = true;
            return false;
        }
        cFile = Joined(aFileNames);
        // The field is rewritten only when the joined names differ from those last shown.
        if (cFile != cOldfile) sle->setData(cFile);
        cOldfile = cFile;
        return true;
    };
    // The buttons ask; this loop does the work, before its next take, never a
    // loop nested in it (a message box while printing). A print or a browse
    // drops the selection: the next pass asks for files again.
    enum class Ask { Print, Browse };
    std::vector<Ask> asked;
    print->activate = [&](const Value&, const Value&, XbpWindow*) { asked.push_back(Ask::Print); };
    browse->activate = [&](const Value&, const Value&, XbpWindow*) { asked.push_back(Ask::Browse); };
    const auto printFiles = [&] {
        // Example: "C:\SRC\MAIN", which does not exist and has no dot, becomes "C:\SRC\MAIN.prg".
        // A dot anywhere in the text, even in a folder name, stops the extension from being added.
        std::string t = AllTrim(sle->editBuffer());
        if (!t.ends_with("\\") && !File(t) && At(".", t) == 0) t += ".prg";
        const bool folder = t.ends_with("\\");
        // A folder or a mask is listed on disk, and the matches dated on or after the chosen day
        // are appended to the current selection.
        if (folder || At("*", t) > 0 || At("?", t) > 0) {
            const std::string dir = folder ? t : FolderOf(t);
            const Date since = CtoD(dates->editBuffer());
            // The folder is written in capitals only when that spelling reaches the same folder
            // natively.
            const std::string named = NamesTheFolder(Upper(dir), dir) ? Upper(dir) : dir;
            // A folder is listed with the mask "*.prg"; for example "C:\SRC\" lists
            // "C:\SRC\*.prg".
            for (const DirEntry& e : ListDirectory(folder ? t + "*.prg" : t))
                if (e.date >= since) aFileNames.push_back(named + AllTrim(e.name));
            sle->setData(dir);
            // The field shows just the folder, with the cursor after its last character, ready for
            // a new mask.
            sle->setMarked(Len(dir) + 1, Len(dir) + 1);
            SetAppFocus(sle);
        }
        if (!aFileNames.empty()) PrintListings(aFileNames, lUpdate);
    };
    const auto answer = [&] {
        // Taking the queue leaves it empty, so requests made while printing go to the next pass.
        for (const Ask ask : std::exchange(asked, {})) {
            if (aFileNames.empty()) break;  // dropped by the one before
            if (ask == Ask::Print) printFiles();
            // The next file dialog starts in the first chosen file's folder.
            cDir = FolderOf(aFileNames.front());
            cFile.clear();
            aFileNames.clear();
        }
        // Runs after every pass, so an empty selection always brings up the file dialog again.
        return haveFiles();
    };
    // Esc ends the dialog once its target has had it.
    modal.exec({.until = [&](const LoopEvent& ev) { return lExit || ev.isKey(KEY_ESC); }, .beforeTake = answer});
}

}  // namespace kv
