// Folder editing of KvDirSelector: new folder, rename in place, delete.
#include <algorithm>
#include <set>

#include "Kv.h"
#include "controls/KvStatic.h"
#include "dialogs/KvMsgBox.h"
#include "files/KvDirSelector.h"
#include "files/KvFileOp.h"
#include "gui/XbpStatic.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"
#include "sys/Files.h"
#include "sys/Paths.h"
#include "sys/Strings.h"

namespace kv {

using rt::TreeItemRef;
using rt::Value;

namespace {

const char* const kNewFolder = "New Folder";
constexpr int kMinEdit = 100;  // pixels the rename box gives at least, to type in

// A folder removed or renamed behind the tree's back: its item would stay for
// every later command to fail on, so its parent is read again and marked.
bool droppedIfGone(KvDirSelector& selector, const TreeItemRef& item, const std::string& folder)
{
    const TreeItemRef parent = item->getParentItem();
    if (!parent || rt::File(folder, "D")) return false;
    // Marked before its children are read again: with the marked item taken
    // away first, the tree would move the mark itself and the field keep the
    // gone folder's path.
    selector.XbpTreeView->setData(parent);
    selector.resetTree(parent);
    return true;
}

// The subfolder names of a folder as on disk.
std::set<std::string> folderNames(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : rt::ListDirectory(dir + "\\*.*", "DH"))
        if (e.attributes.find('D') != std::string::npos && e.name != "." && e.name != "..") names.insert(e.name);
    return names;
}

// A name the rename accepts: not empty, no path of its own ("run..old" is a name).
bool acceptableName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("\\/:") == std::string::npos;
}

}  // namespace

bool KvDirSelector::refused(const TreeItemRef& item) const
{
    std::string d = rt::AllTrim(ItemData(item));
    bool folder = d.size() > 3 && d[1] == ':' && d[2] == '\\';
    if (!folder) KvMsgBox(kNotAFolder, "", "C");
    return !folder;
}

KvDirSelector& KvDirSelector::newItem(const TreeItemRef& item)
{
    if (!item || refused(item)) return *this;
    std::string d = rt::AllTrim(ItemData(item));
    auto op = rt::New<KvFileOp>();
    op->create();
    op->CreateDir(rt::AllTrim(d + "\\" + kNewFolder));
    op->destroy();
    resetTree(item);
    TreeItemRef fresh;
    for (const auto& c : item->getChildItems())
        if (ItemCaption(c) == kNewFolder) {
            fresh = c;
            break;
        }
    if (!fresh) {
        KvMsgBox(std::string("\"") + kNewFolder + "\" wasn't Found");
        droppedIfGone(*this, item, d);
        return *this;
    }
    XbpTreeView->setData(fresh);
    renameItem(fresh, true);
    return *this;
}

KvDirSelector& KvDirSelector::rename(const TreeItemRef& item)
{
    if (!item || refused(item)) return *this;
    renameItem(item, false);
    return *this;
}

void KvDirSelector::renameItem(const TreeItemRef& item, bool fresh)
{
    const std::string shown = rt::AllTrim(ItemCaption(item));
    // Read before the edit: a close during it may take the tree away.
    const std::string parent = ItemData(item->getParentItem()), from = ItemData(item);
    std::optional<std::string> typed = editName(item, fresh);
    // The window closed during the edit: the rename is still done, but no
    // part of the gone selector is touched. The edit's loop took the close
    // that the loop beneath waits for to end with its window: it gets one.
    const bool gone = status() != XBP_STAT_CREATE;
    const auto handOnClose = [] { rt::PostAppEvent(EVENT_CLOSE); };
    // The caption is a display form: a name left as shown renames nothing
    // (renaming to it would change the folder's letter case behind the user's back).
    if (typed && !typed->empty() && *typed != shown) {
        std::string name = *typed;
        const std::string target = parent + "\\" + name;
        if (!acceptableName(name)) {
            KvMsgBox("\"" + rt::ShownAsIs(name) + "\" is no folder name\nRename not Allowed", "", "C");
        } else if (auto found = rt::ResolveNative(target); found && found->ambiguous) {
            // Taken for neither twin, nor made a third beside them.
            KvMsgBox("\"" + rt::ShownAsIs(name) + "\" fits several folders here that differ only in letter case\nRename not Allowed",
                     "", "C");
        } else {
            std::set<std::string> before = folderNames(parent);
            std::string oldName = from.substr(parent.size() + 1);
            bool told = false;
            if (rt::Upper(name) == rt::Upper(oldName)) {
                // Only the letter case changes: the shell would take the new
                // name for the folder itself and do nothing; the runtime's
                // rename changes the case.
                rt::FRename(from, target);
            } else {
                auto op = rt::New<KvFileOp>();
                op->create();
                op->Rename(from, target);
                told = op->lastResult() != 0;
                op->destroy();
            }
            std::set<std::string> after = folderNames(parent);
            std::vector<std::string> added;
            std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
            if (added.size() == 1 && !after.count(oldName)) {
                if (gone) return handOnClose();
                // What is really on disk: the shell may have given another name.
                std::string path = parent + "\\" + added.front();
                item->setCaption(folderCaption(parent, added.front()));
                item->setData(path);
                showPath(item);
            } else if (!told) {
                KvMsgBox("The folder \"" + rt::ShownAsIs(oldName) + "\" could not be renamed to \"" + rt::ShownAsIs(name) + "\"", "",
                         "C");
            }
        }
    }
    if (gone) return handOnClose();
    if (!droppedIfGone(*this, item, ItemData(item))) resetTree(item);
}

std::optional<std::string> KvDirSelector::editName(const TreeItemRef& item, bool fresh)
{
    rt::PartRef focus = rt::SetAppFocus();
    auto name = std::make_shared<Value>(rt::AllTrim(ItemCaption(item)));
    XbpTreeView->setData(item);  // scrolls the item's line whole into view
    auto rect = getItemRect(item);
    // The box takes what the name needs, and some room to type, and ends 16
    // pixels before the tree's right edge. Near that edge (a deep item in a
    // narrow tree) the tree scrolls sideways to make room; where it cannot
    // scroll so far, the box reaches left over the indent rather than shrinking.
    const int room = XbpTreeView->currentSize().w - 16;
    int x = rect[0], w = std::max(rect[2] - rect[0], kMinEdit), h = rect[3] - rect[1];
    if (x + w > room) x -= XbpTreeView->scrollSideways(x + w - room);
    if (x + w > room) x = std::max(0, room - w);
    w = std::min(w, room - x);
    // On the item's line (the anchor is its lowest row), not half below it.
    const int bottom = rect[1] + 5;
    int top = bottom;
    while (top + 1 < XbpTreeView->currentSize().h && XbpTreeView->itemFromPos({4, top + 1}) == item) ++top;
    auto box = rt::New<KvStatic>();
    box->type = XBPSTATIC_TYPE_FGNDFRAME;
    box->create(self(), {}, rt::Point{x + 4, bottom + (top - bottom + 1 - h) / 2 + 4}, rt::Size{w, h});
    auto field = std::make_shared<rt::XbpSLE>();
    field->dataLink = Value(rt::Block([name](const rt::Array& args) -> Value {
        if (!args.empty() && !args[0].isNil()) *name = args[0];
        return *name;
    }));
    field->border = false;
    // A longer name than the field takes would come back cut, and the folder
    // be renamed to that though the user changed nothing.
    const int length = int(rt::Len(name->isText() ? name->text() : std::string()));
    field->bufferLength = std::max(64, length);
    bool done = false;
    field->killInputFocus = [&done](const Value&, const Value&, rt::XbpWindow*) { done = true; };
    field->create(box, {}, rt::Point{1, 1}, rt::Size{w - 2, h - 2});
    field->setData();
    rt::SetAppFocus(field);
    if (fresh)
        rt::PostAppEvent(EVENT_KEYBOARD, KEY_END, {}, field);
    else
        field->setMarked(1, length + 1);
    XbpTreeView->disable();
    // What is typed when a close comes: the close may destroy the window,
    // and the field with it, before the edit ends.
    std::optional<std::string> atClose;
    const auto alive = [](const auto& part) { return part && part->status() == XBP_STAT_CREATE; };
    // No key ends the edit by itself: the field losing the focus or a close does.
    rt::RunEventLoop({.until = [&done](const rt::LoopEvent& ev) { return done || ev.nEvent == EVENT_CLOSE; },
                      .intercept = [&](const rt::LoopEvent& ev) {
                          if (ev.nEvent == EVENT_CLOSE && alive(field)) atClose = field->editBuffer();
                          return false;
                      },
                      .after = [&](const rt::LoopEvent& ev) {
                          if (ev.isKey(KEY_END) && ev.target == rt::PartRef(field) && alive(field) &&
                              field->editBuffer() == kNewFolder)
                              field->setMarked(1, int(rt::Len(field->editBuffer())) + 1);
                      }});
    Value typed;
    if (alive(field)) typed = field->getData();
    else if (atClose) typed = *atClose;
    if (status() == XBP_STAT_CREATE) {
        XbpTreeView->enable();
        if (alive(focus)) rt::SetAppFocus(focus);
        box->destroy();
    }
    if (!typed.isText()) return std::nullopt;
    return rt::AllTrim(typed.text());
}

KvDirSelector& KvDirSelector::delItem(const TreeItemRef& item)
{
    if (!item || refused(item)) return *this;
    std::string path = ItemData(item);
    TreeItemRef parent = item->getParentItem();
    std::string text = "This will Delete the Folder\n" + path;
    if (lAllowDeleteTree)
        text += std::string("\nand All SubDirectories") + (lAllowDeleteFiles ? " and Files" : "");
    else if (lAllowDeleteFiles)
        text += "\nand All Files in it";
    std::string refusal;
    const std::vector<rt::DirEntry> listed = rt::ListDirectory(path + "\\*.*", "D");
    for (const auto& e : listed) {
        if (e.name == "." || e.name == "..") continue;
        bool folder = e.attributes.find('D') != std::string::npos;
        if (folder && !lAllowDeleteFiles)
            refusal = "SubDirectory contains other files";
        else if (folder && !lAllowDeleteTree)
            refusal = "Directory contains SubDirectories";
        else if (!folder && !lAllowDeleteFiles)
            refusal = "Directory contains other files";
        if (!refusal.empty()) break;
    }
    if (!refusal.empty()) {
        KvMsgBox(refusal + "\nDeletion not Allowed", "", "C");
        return *this;
    }
    if (KvConfirmBox(nullptr, text, "", KV_BTN_OKCANCEL, 48, 0, "C") != std::optional<int>(KV_IDOK)) return *this;
    // What the user agreed to is what was listed: whatever appeared while the
    // question was up stops the delete instead of going unseen.
    std::string why;
    if (DeleteFolder(path, listed, &why) == 0) {
        XbpTreeView->setData(parent);  // before its item goes, so that the field follows the mark
        parent->delItem(item);
    } else {
        KvMsgBox(rt::ShownAsIs(why), "", "C");
        droppedIfGone(*this, item, path);
    }
    return *this;
}

}  // namespace kv
