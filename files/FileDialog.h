// The file dialogs: the open and save dialogs of the system with the
// library's options, answered as arrays of full names.
//
// The ready-made functions put a hidden FileDialog window on the desktop at
// aPos (or centred) and let the system dialog belong to it, so the hidden
// window decides where the dialog stands. Their dialogs are titled
// "File Dialog" and start in the current folder.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/XbpDialog.h"
#include "win/CommonDialogs.h"

namespace kv {

using rt::GetOpenFileNameA;
using rt::GetSaveFileNameA;

// Pairs {description, mask}, such as {"Source Code (*.prg)", "*.prg"}; the
// first is preselected.
using KvFilters = std::vector<std::pair<std::string, std::string>>;

// Shows the open (lOpen) or save dialog owned by oWin (null: the
// application window, else the desktop) with the flags as given, and answers
// the name buffer as the dialog left it, all 260 bytes with their NULs, or ""
// when nothing was chosen; a choice too long for the buffer is told to the
// user in a message box.
std::string OpenFile(const rt::PartRef& oWin, const std::string& cTitle, bool lOpen, const KvFilters& aFilter,
                     const std::string& cPath, unsigned nFlags);

// The chosen files as full names, {} on cancel. Defaults: title
// "File Dialog", an open dialog, no filters, the dialog's start folder, the
// read-only box hidden, the path must exist, the file need not. An open
// dialog allows several files unless told otherwise; a save dialog never
// does. A file that must exist needs its path to exist too.
std::vector<std::string> KvFileDialog(const rt::PartRef& oWin = {}, const std::string& cTitle = "File Dialog",
                                      bool lOpen = true, const KvFilters& aFilter = {}, const std::string& cPath = "",
                                      bool lShowReadonly = false, std::optional<bool> lAllowMultiSelect = {},
                                      bool lPathMustExist = true, bool lFileMustExist = false);

// A hidden 434 by 300 window that owns the system dialog: set the members,
// then create(oParent, oOwner, aPos) shows the dialog and fills aFileNames.
class FileDialog : public rt::XbpDialog {
    RT_CLASS(FileDialog, XbpDialog)
public:
    static constexpr rt::Size kSize = {434, 300};

    FileDialog();

    rt::PartRef oWin;  // not used
    std::vector<std::string> aFileNames;
    std::string title = "File Dialog";
    bool lOpen = true;
    KvFilters filter = {{"All Files", "*.*"}};
    std::string startPath;
    bool showReadOnlyBox = false;
    bool allowMultiSelect = false;
    bool pathMustExist = true;
    bool fileMustExist = false;
    bool center = false;  // centre on the owner instead of standing at aPos

protected:
    // Parent and owner default to the desktop, aPos to {1, owner height - 300};
    // the size and visibility asked for are not used.
    rt::PartRef doCreate(const rt::CreateArgs& args) override;
};

// aPos defaults to {1, height of the application window's drawing area - 300}
// on the desktop; lCenter centres the hidden owner on the desktop instead.
// The focus goes back to the part that had it.

// Lets the user pick one existing file and opens it: a name ending in "exe"
// starts as a program, anything else (an executable file too) opens with the
// desktop's opener. What cannot be started or opened is told to the user.
void KvFileOpen(std::optional<rt::Point> aPos = {}, bool lCenter = false, const KvFilters& aFilter = {});
std::vector<std::string> KvGetFileNames(std::optional<rt::Point> aPos = {}, bool lCenter = false,
                                        bool lMultiple = true, const KvFilters& aFilter = {});
// The name to save under, "" on cancel. No overwrite question, no extension added.
std::string KvSaveFileName(std::optional<rt::Point> aPos = {}, bool lCenter = false, const KvFilters& aFilter = {});

}  // namespace kv
