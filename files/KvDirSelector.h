// KvDirSelector: the folder tree selector. One static holding a heading, a
// path entry field and a tree of the drives and folders; the user marks a
// folder in the tree or types its path, the caller reads it with getData().
// A right click on the tree opens a menu that refreshes a branch and
// creates, renames and deletes folders (through KvFileOp).
//
// The tree is filled lazily: at create only the levels on the way to the
// start folder, each folder beside the way one level deep; other branches
// when they are opened. Item data: the root "System", a drive "C:", a folder
// its full virtual path "C:\Data\Letters" (a name with a backslash and the
// like escaped, sys/Paths.h), which every reload and folder command uses:
// never the entry field's display form, which can name a case twin. A typed
// path marks its folder, adding it when the tree lacks it; only keys the
// user typed mark, so the field never types to itself for ever.
//
// The folder commands never act on the root item or a drive item (a drive's
// contents are never emptied from here), never follow a symbolic link while
// deleting, and check a typed name before renaming; the tree shows what is
// on disk after a rename, and a failed one is told to the user.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/Value.h"
#include "gui/XbpMenu.h"
#include "gui/XbpSLE.h"
#include "gui/XbpStatic.h"
#include "gui/XbpTreeView.h"
#include "sys/Files.h"

namespace kv {

class KvDirSelector : public rt::XbpStatic {
    RT_CLASS(KvDirSelector, rt::XbpStatic)
public:
    std::vector<std::string> aDrives;  // "C: DATA", "A:", ... (availDrives)
    std::shared_ptr<rt::XbpSLE> XbpSLE;
    std::shared_ptr<rt::XbpTreeView> XbpTreeView;
    std::string startDir;  // the current folder when init ran
    std::shared_ptr<rt::XbpMenu> oPopMenu;
    bool lAllowAdd = true;
    bool lAllowRename = true;
    bool lAllowDelete = true;
    bool lAllowDeleteTree = true;
    bool lAllowDeleteFiles = false;
    bool lAllowBrowse = false;  // kept for callers; nothing depends on it

    // Tree filling.
    KvDirSelector& fillTree(const rt::TreeItemRef& item, const std::vector<std::string>& drives = {});
    KvDirSelector& subFillTree(const rt::TreeItemRef& item, const std::string& cDir);
    KvDirSelector& expandTree(const rt::TreeItemRef& item);
    KvDirSelector& resetTree(const rt::TreeItemRef& item);

    std::string curDir() const;
    // The marked item's data; "" when nothing is marked.
    std::string getData() const;
    KvDirSelector& setData();
    // {x1, y1, x2, y2} of the item's caption in the tree view's coordinates.
    std::array<int, 4> getItemRect(const rt::TreeItemRef& item) const;

    // Folder editing.
    KvDirSelector& rename(const rt::TreeItemRef& item);
    KvDirSelector& newItem(const rt::TreeItemRef& item);
    KvDirSelector& delItem(const rt::TreeItemRef& item);

    // Opens a typed path level by level and marks its deepest folder in the tree.
    KvDirSelector& setMarked(const rt::TreeItemRef& item, const std::string& cString);

    KvDirSelector& availDrives();
    bool is_hScroll(const rt::TreeItemRef& item, int nLevel) const;

protected:
    rt::TreeItemRef oItem;

    // init: the defaults, the entry field and the tree view (made, not created).
    void doInit(const rt::CreateArgs& args) override;
    // create: heading, entry field, drive list, tree filled to the start folder, pop-up menu.
    rt::PartRef doCreate(const rt::CreateArgs& args) override;

private:
    std::weak_ptr<KvDirSelector> weakSelf();
    // The entry field's keyboard callback: marks a typed folder.
    void fieldKey(const rt::Value& key, const rt::Value& mp2);
    // Drive list entries without a label get " Floppy Drive" or " Network Drive".
    void labelDrives();
    // Refresh of the root item: the drive list read again.
    void resetDrives(const rt::TreeItemRef& root);
    // A folder on disk below the item that the tree lacks, as a new child; null when there is none.
    rt::TreeItemRef addMissing(const rt::TreeItemRef& item, const std::string& name);
    void addDrive(const rt::TreeItemRef& root, const std::string& entry, rt::TreeItemRef& parent);
    int captionWidth(const std::string& text, int* height = nullptr) const;
    bool refused(const rt::TreeItemRef& item) const;
    void buildMenu();
    // The name typed into the in-place editor; nothing when the edit gave none.
    std::optional<std::string> editName(const rt::TreeItemRef& item, bool fresh);
    void renameItem(const rt::TreeItemRef& item, bool fresh);
    // The root item and the drives are no folders to edit: a message says so.
    static constexpr const char* kNotAFolder = "Drives and the System item are no folders\nNot Allowed";

    // The field's display form of a marked item: ProperPath's, but a case twin as it is spelled.
    std::string shownPath(const rt::TreeItemRef& item) const;
    // Puts an item's display form into the field, then `tail`, noting which folder it stands for.
    void showPath(const rt::TreeItemRef& item, const std::string& tail = {});
    // Marks the folder `path` below a drive again after the drive's items were read anew.
    void markAgain(const rt::TreeItemRef& drive, const std::string& path);
    // Tells the user, once a folder, that the folders in an opened item lie too deep to be listed.
    void tellTooDeep(const rt::TreeItemRef& item);
    // A folder's caption in the tree: its display form, or as spelled when a case twin lies beside it.
    static std::string folderCaption(const std::string& dir, const std::string& name);

    std::string m_shown;      // the field's text when the selector last looked at it
    std::string m_fieldText;  // the display form the selector last put into the field...
    std::string m_fieldData;  // ...and the item data it stands for
    rt::TreeItemRef m_remarked;  // marked again by markAgain; its marking event changes nothing
    int m_walks = 0;          // setMarked walks whose marking events are still queued
    std::string m_typedBlanks;  // blanks the user typed after the path being marked
    std::set<std::string> m_toldTooDeep;
};

using KvDirSelectorRef = std::shared_ptr<KvDirSelector>;

// GetDriveTypeA of a drive "C:": 0 unknown, 1 no such drive, 2 removable,
// 3 fixed, 4 network, 5 CD, 6 RAM disk.
int DriveType(const std::string& cDrive);
// Ends one guarded step of a drive scan, as the runtime's BREAK does:
// DriveError throws it, the step catches it.
struct DriveStepBreak {};
// The error handler of a drive scan that makes each drive current in turn:
// a drive that is not ready (osCode 21) joins aDrives as "X:", or
// "X: CD-Rom Drive" when it is a CD drive; then, whatever the error, the
// step ends (DriveStepBreak). cDrive is the drive the failed CurDrive asked
// for (the runtime's errors carry no arguments).
[[noreturn]] void DriveError(const rt::RuntimeError& oError, std::vector<std::string>& aDrives,
                             const std::string& cDrive);
// Display forms: "c:\program files\my-dir_x" -> "C:\Program Files\My-Dir_X";
// "NEW FOLDER" -> "New Folder".
std::string ProperPath(const std::string& cString);
std::string ProperString(const std::string& cStr);
// Deletes what aDir (the listing of cPath) holds, then cPath itself. A
// symbolic link is removed, never followed; no other mount (a bind mount
// included) is entered. 0, or -1 at the first failure; cWhy then gets the
// message for the user: where it stopped and why.
int DeleteFolder(const std::string& cPath, const std::vector<rt::DirEntry>& aDir, std::string* cWhy = nullptr);

// A tree item's caption and data (its folder) as text; "" for none.
std::string ItemCaption(const rt::TreeItemRef& item);
std::string ItemData(const rt::TreeItemRef& item);

// The folder picker: a modal dialog with a selector and a "DONE" button.
// The marked item's data after Enter or DONE, else "".
std::string KvGetFolder(const rt::PartRef& oDa = {});

}  // namespace kv
