#include "files/KvDirSelector.h"

#include "files/KvFileOp.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "Kv.h"
#include "KvResourceIds.h"
#include "dialogs/KvMsgBox.h"
#include "gra/Gra.h"
#include "gui/XbpStatic.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "sys/Drives.h"
#include "sys/Mask.h"
#include "sys/NativeFiles.h"
#include "sys/Paths.h"
#include "sys/Strings.h"
#include "sys/Text.h"

namespace kv {

using rt::TreeItemRef;
using rt::Value;

namespace {

// The second parameter of the End key that setMarked sends after its walk.
const char* const kWalkDone = "KvDirSelector: walk done";

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string> characters(const std::string& s)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > s.size()) n = 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool isNameLetter(const std::string& ch)
{
    std::string up = rt::Upper(ch);
    if (up.size() == 1) return up[0] >= 'A' && up[0] <= 'Z';
    for (const char* l : {"Ä", "Å", "É", "Æ", "Ö", "Ü", "Ñ"})
        if (up == l) return true;
    return false;
}

// Does an escape "|HH" (sys/Paths.h) begin at character i?
bool escapeAt(const std::vector<std::string>& chars, std::size_t i)
{
    if (chars[i] != "|" || i + 2 >= chars.size()) return false;
    return rt::EscapedByte(chars[i] + chars[i + 1] + chars[i + 2], 0) >= 0;
}

std::string trim(const std::string& s) { return rt::AllTrim(s); }
std::string upper(const std::string& s) { return rt::Upper(s); }

// A subfolder's name, and whether a case twin ("Proj" beside "proj") lies beside it.
struct Subfolder {
    std::string name;
    bool twin = false;
};

// The subfolders of a folder, sorted by their upper-cased names.
std::vector<Subfolder> subfolders(const std::string& dir, std::string_view mask = "*.")
{
    std::vector<std::pair<std::string, Subfolder>> keyed;  // upper-cased once, not at every comparison
    std::map<std::string, int> keys;                       // names per case key
    for (auto& name : rt::FolderNames(dir + "\\" + std::string(mask))) {
        ++keys[rt::CaseKey(name)];
        keyed.emplace_back(upper(name), Subfolder{std::move(name)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Subfolder> names;
    names.reserve(keyed.size());
    for (auto& k : keyed) {
        k.second.twin = keys[rt::CaseKey(k.second.name)] > 1;
        names.push_back(std::move(k.second));
    }
    return names;
}

// Twins are shown as they are spelled, so that the user can tell them apart.
std::string captionFor(const Subfolder& sub) { return sub.twin ? sub.name : ProperString(sub.name); }

// `position` -1 appends.
TreeItemRef addFolder(const TreeItemRef& parent, const std::string& dir, const Subfolder& sub, int position = -1)
{
    return parent->insItem(position, captionFor(sub), ICON_FOLDER, ICON_FOLDER_MARKED, ICON_FOLDER_OPEN, {},
                           dir + "\\" + sub.name);
}

bool hasTwin(const std::string& dir, const std::string& name)
{
    for (const auto& sub : subfolders(dir, "*.*"))
        if (sub.name == name) return sub.twin;
    return false;
}

bool isDriveData(const std::string& d)
{
    std::string t = trim(d);
    return t.size() == 2 && t[1] == ':';
}

}  // namespace

int DriveType(const std::string& cDrive) { return rt::QueryDriveType(cDrive + "\\"); }

std::string ItemCaption(const TreeItemRef& item)
{
    return item && item->caption().isText() ? item->caption().text() : std::string();
}

std::string ItemData(const TreeItemRef& item)
{
    return item && item->getData().isText() ? item->getData().text() : std::string();
}

std::string ProperPath(const std::string& cString)
{
    std::string s = trim(cString);
    auto chars = characters(s);
    if (chars.size() <= 2) return upper(s);
    std::string out;
    for (std::size_t i = 0; i < 3; ++i) out += upper(chars[i]);
    bool cap = true;
    for (std::size_t i = 3; i < chars.size(); ++i) {
        if (escapeAt(chars, i)) {  // a byte a path writes "|HH": shown as written
            out += chars[i] + chars[i + 1] + chars[i + 2];
            i += 2;
            cap = false;
            continue;
        }
        out += cap ? upper(chars[i]) : rt::Lower(chars[i]);
        cap = chars[i].size() == 1 && std::string_view("\\_- ").find(chars[i][0]) != std::string_view::npos;
    }
    if (out.find(':') == std::string::npos) out = upper(out);
    return out;
}

std::string ProperString(const std::string& cStr)
{
    std::string out;
    bool cap = true;
    const auto chars = characters(cStr);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const std::string& ch = chars[i];
        if (escapeAt(chars, i)) {  // as written; the flag as its last digit leaves it
            out += ch + chars[i + 1] + chars[i + 2];
            i += 2;
            cap = !isNameLetter(chars[i]);
        } else if (!isNameLetter(ch)) {
            out += ch;
            cap = true;
        } else if (cap) {
            out += upper(ch);
            cap = false;
        } else {
            out += rt::Lower(ch);
        }
    }
    return out;
}

void DriveError(const rt::RuntimeError& oError, std::vector<std::string>& aDrives, const std::string& cDrive)
{
    if (oError.osCode() == 21 && !cDrive.empty()) {
        const std::string letter = cDrive.substr(0, 1);
        aDrives.push_back(letter + (DriveType(letter + ":") == 5 ? ": CD-Rom Drive" : ":"));
    }
    throw DriveStepBreak{};
}

int DeleteFolder(const std::string& cPath, const std::vector<rt::DirEntry>& aDir, std::string* cWhy)
{
    auto native = rt::ToNative(cPath);
    std::string top = native ? rt::NormalizeNative(*native) : std::string(), failed = top;
    std::set<std::string> listed;
    for (const auto& e : aDir)
        if (e.name != "." && e.name != "..") listed.insert(rt::NameFromVirtual(e.name));  // as the walk sees it
    // The walk of every delete (no link followed, no other mount entered),
    // taking what the listing held and, below it, what a listing shows: hidden
    // and system files, and what appeared after the listing, stop it.
    const char* refusal = nullptr;
    auto check = [&](const std::string& n, const struct stat& st) {
        if (n == top) return 0;
        auto slash = n.rfind('/');
        std::string name = n.substr(slash + 1);
        if (slash == top.size() && listed.count(name)) return 0;
        bool hidden = name[0] == '.' || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
        if (!hidden && slash != top.size()) return 0;
        refusal = hidden ? "Hidden and system files are not deleted." : "It appeared after the folder was listed.";
        return ENOTEMPTY;
    };
    int err = !native ? ENOENT : rt::ProtectedFromDelete(top) ? EACCES : rt::RemoveTree(top, check, &failed);
    if (err && cWhy) {
        std::string shown = rt::ToVirtual(failed);
        *cWhy = "Deleting stopped at\n" + rt::ShortPath(shown.empty() ? cPath : shown) + "\n" +
                (refusal ? std::string(refusal) : rt::FileErrorText(err));
    }
    return err ? -1 : 0;
}

// ---- the class ----

void KvDirSelector::doInit(const rt::CreateArgs& args)
{
    XbpStatic::doInit(args);
    type = XBPSTATIC_TYPE_RAISEDRECT;
    tabstop = false;
    XbpSLE = std::make_shared<rt::XbpSLE>();
    XbpSLE->tabstop = true;
    // Paths run longer than 80 characters: cut, the field would name another folder.
    XbpSLE->bufferLength = PATH_MAX;
    XbpSLE->editable = true;
    XbpSLE->setFontCompoundName("9.Arial Bold");
    XbpTreeView = std::make_shared<rt::XbpTreeView>();
    XbpTreeView->tabstop = true;
    XbpTreeView->hasLines = true;
    XbpTreeView->hasButtons = true;
    XbpTreeView->alwaysShowSelection = true;
    std::string dir = rt::CurDir();
    startDir = rt::CurDrive() + ":\\" + dir;
}

std::weak_ptr<KvDirSelector> KvDirSelector::weakSelf()
{
    return std::static_pointer_cast<KvDirSelector>(self());
}

rt::PartRef KvDirSelector::doCreate(const rt::CreateArgs& args)
{
    XbpStatic::doCreate(args);
    const int W = currentSize().w, H = currentSize().h;
    auto me = weakSelf();

    auto heading = std::make_shared<rt::XbpStatic>();
    std::string cap = caption.isText() ? trim(caption.text()) : "";
    heading->caption = cap.empty() ? std::string(" Select a Folder:") : " " + caption.text();
    heading->setColorBG(GRA_CLR_DARKGRAY);
    heading->setColorFG(GRA_CLR_WHITE);
    heading->clipSiblings = false;
    heading->setFontCompoundName("10.Arial Bold Cyrillic");
    heading->create(self(), {}, rt::Point{4, H - 21}, rt::Size{W - 9, 17});

    XbpSLE->create(self(), {}, rt::Point{4, H - 44}, rt::Size{W - 8, 20});
    XbpSLE->keyboard = [me](const Value& key, const Value& mp2, rt::XbpWindow*) {
        if (auto s = me.lock()) s->fieldKey(key, mp2);
    };

    availDrives();
    labelDrives();

    XbpTreeView->create(self(), {}, rt::Point{4, 4}, rt::Size{W - 8, H - 50});
    XbpTreeView->itemMarked = [me](const Value& item, const Value&, rt::XbpWindow*) {
        auto s = me.lock();
        auto it = item.as<rt::XbpTreeViewItem>();
        // setMarked showed its own marks at once; the events its walk
        // queued come after keys typed meanwhile and would undo them.
        if (!s || !it) return;
        // A marked folder whose item a drive's reload replaced is marked
        // again, and the field already names it.
        if (it == s->m_remarked) {
            s->m_remarked = nullptr;
            return;
        }
        if (it == s->XbpTreeView->getData()) s->m_remarked = nullptr;
        if (s->m_walks > 0 || upper(trim(ItemData(it))) == "SYSTEM") return;
        s->showPath(it);
    };
    XbpTreeView->itemSelected = [me](const Value&, const Value&, rt::XbpWindow*) {
        if (auto s = me.lock()) s->invalidateRect();
    };
    XbpTreeView->itemExpanded = [me](const Value& item, const Value&, rt::XbpWindow*) {
        auto s = me.lock();
        if (auto it = item.as<rt::XbpTreeViewItem>(); s && it) {
            s->expandTree(it);
            s->invalidateRect();
            s->tellTooDeep(it);
        }
    };

    XbpTreeView->rootItem()->setData(startDir);
    fillTree(XbpTreeView->rootItem(), aDrives);

    buildMenu();
    XbpTreeView->rbDown = [me](const Value& pos, const Value&, rt::XbpWindow*) {
        auto s = me.lock();
        rt::Point p;
        if (!s || !rt::PointFrom(pos, p)) return;
        if (auto item = s->XbpTreeView->itemFromPos(p)) s->XbpTreeView->setData(item);
        s->oPopMenu->popUp(s->XbpTreeView, p, 2, 2 + 4 + 64 + 128 + 512 + 16);
    };
    return self();
}

void KvDirSelector::fieldKey(const Value& key, const Value& mp2)
{
    if (mp2.isText() && mp2.text() == kWalkDone && m_walks > 0) --m_walks;
    const std::string text = XbpSLE->editBuffer();
    // Only a key that changed the text marks: so each key of the user's
    // marks at most once, and the caret keys just move the caret.
    const bool changed = text != m_shown;
    m_shown = text;
    if (!changed) return;
    std::string typed = trim(text);
    // "/" is read as "\" by every path, and so by the walk: "c:/data" marks C:\Data.
    std::replace(typed.begin(), typed.end(), '/', '\\');
    // The field shows the marked folder in its display form, which a case
    // twin may share: typed on, it stands for that folder as it is spelled.
    const std::size_t n = m_fieldText.size();
    if (n && typed.starts_with(m_fieldText) && (typed.size() == n || typed[n] == '\\'))
        typed = m_fieldData + typed.substr(n);
    // A path ending in a backslash waits for its next name: marking it
    // would type the backslash back.
    if (key.toInt() != KEY_END && typed.size() > 3 && !typed.ends_with('\\') && rt::File(typed, "D")) {
        const std::size_t last = text.find_last_not_of(' ');
        m_typedBlanks = last == std::string::npos ? std::string() : text.substr(last + 1);
        setMarked(XbpTreeView->getData(), typed);
        m_typedBlanks.clear();
    }
}

void KvDirSelector::labelDrives()
{
    for (auto& entry : aDrives) {
        std::string t = trim(entry);
        if (t.size() != 2) continue;
        int kind = DriveType(t.substr(0, 3));
        if (kind < 3)
            entry = t + " Floppy Drive";
        else if (kind < 5)
            entry = t + " Network Drive";
    }
}

void KvDirSelector::buildMenu()
{
    oPopMenu = std::make_shared<rt::XbpMenu>();
    oPopMenu->create(XbpTreeView);
    auto me = weakSelf();
    using Method = KvDirSelector& (KvDirSelector::*)(const TreeItemRef&);
    auto action = [me](Method m) {
        return Value(rt::Block([me, m](const rt::Array&) -> Value {
            if (auto s = me.lock()) ((*s).*m)(s->XbpTreeView->getData());
            return {};
        }));
    };
    oPopMenu->addItem("~Refresh", action(&KvDirSelector::resetTree));
    if (lAllowAdd || lAllowRename || lAllowDelete) oPopMenu->addItem(Value(), {}, rt::XbpMenu::StyleSeparator);
    // The folder commands are built in: KvFileOp is always part of the library.
    if (lAllowAdd) oPopMenu->addItem("~New Folder", action(&KvDirSelector::newItem));
    if (lAllowRename) oPopMenu->addItem("~Rename Folder", action(&KvDirSelector::rename));
    if (lAllowDelete) oPopMenu->addItem("~Delete Folder", action(&KvDirSelector::delItem));
}

std::string KvDirSelector::curDir() const { return ItemData(oItem); }

std::string KvDirSelector::getData() const { return ItemData(XbpTreeView->getData()); }

KvDirSelector& KvDirSelector::setData()
{
    XbpTreeView->setData();
    return *this;
}

int KvDirSelector::captionWidth(const std::string& text, int* height) const
{
    auto ps = XbpTreeView->lockPS();
    auto box = rt::GraQueryTextBox(ps, text);
    XbpTreeView->unlockPS();
    if (height) *height = int(box[0].y - box[1].y);
    return int(box[2].x - box[0].x);
}

std::array<int, 4> KvDirSelector::getItemRect(const TreeItemRef& item) const
{
    rt::Size sz = XbpTreeView->currentSize();
    int level = 1;
    for (TreeItemRef i = item; i && i != XbpTreeView->rootItem(); i = i->getParentItem()) ++level;
    if (!XbpTreeView->hasLines) --level;
    int x = level * rt::XbpTreeView::kIndent;
    int ax = x, ay = 0;
    // A whole line belongs to its item: a deep item's line is probed inside
    // the view, where its caption's start may lie beyond the right edge.
    const int probe = std::min(x, sz.w / 2);
    for (int y = 1; y <= sz.h; ++y) {
        if (XbpTreeView->itemFromPos({probe, y}) == item) {
            ay = y;
            break;
        }
    }
    int h = 0;
    int w = captionWidth(item && item->caption().isText() ? item->caption().text() : "", &h);
    return {ax, ay - 5, ax + w + 8, ay - 5 + h + 3};
}

bool KvDirSelector::is_hScroll(const TreeItemRef& item, int nLevel) const
{
    int avail = XbpTreeView->currentSize().w;
    bool result = false;
    for (const auto& child : item->getChildItems()) {
        int w = captionWidth(child->caption().isText() ? child->caption().text() : "");
        if (nLevel * rt::XbpTreeView::kIndent + w > avail - 10) result = true;
        if (!result && child->isExpanded()) result = is_hScroll(child, nLevel + 1);
        if (result) break;
    }
    return result;
}

KvDirSelector& KvDirSelector::availDrives()
{
    if (!aDrives.empty()) return *this;
    rt::RescanDrives();  // a stick plugged in since the last look
    for (const auto& d : rt::DriveTable()) {
        std::string letter(1, d.letter);
        struct stat st;
        bool ready = ::stat(d.mountPoint.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (ready)
            aDrives.push_back(trim(letter + ": " + d.label));
        else
            aDrives.push_back(letter + (d.kind == rt::DriveKind::CdRom ? ": CD-Rom Drive" : ":"));
    }
    std::sort(aDrives.begin(), aDrives.end());
    return *this;
}

void KvDirSelector::addDrive(const TreeItemRef& root, const std::string& entry, TreeItemRef& parent)
{
    std::string drive = entry.substr(0, 2);
    if (drive.size() == 1) drive += ":";
    int kind = DriveType(drive);
    int icons[3];
    if (kind <= 2)
        icons[0] = ICON_FLOPPY, icons[1] = ICON_FLOPPY_MARKED, icons[2] = ICON_FLOPPY_OPEN;
    else if ((kind == 3 && entry.find("Network Drive") != std::string::npos) || kind == 4)
        icons[0] = ICON_NETDRIVE, icons[1] = ICON_NETDRIVE_MARKED, icons[2] = ICON_NETDRIVE_OPEN;
    else if (kind == 3)
        icons[0] = ICON_HARDDISK, icons[1] = ICON_HARDDISK_MARKED, icons[2] = ICON_HARDDISK_OPEN;
    else if (kind == 5)
        icons[0] = ICON_CDROM, icons[1] = ICON_CDROM_MARKED, icons[2] = ICON_CDROM_OPEN;
    else
        return;  // RAM disks and the like get no item
    parent = root->addItem(ProperString(entry), icons[0], icons[1], icons[2], {}, drive);
}

KvDirSelector& KvDirSelector::fillTree(const TreeItemRef& itemIn, const std::vector<std::string>&)
{
    TreeItemRef item = itemIn;
    auto invisible = XbpTreeView->rootItem();
    XbpTreeView->lockUpdate(true);
    for (const auto& c : invisible->getChildItems()) invisible->delItem(c);
    std::string start = trim(startDir);
    std::string startDrive = start.size() > 2 ? start.substr(0, 2) : rt::CurDrive() + ":";
    auto root = invisible->addItem("SYSTEM", ICON_COMPUTER, ICON_COMPUTER, ICON_COMPUTER, {}, "System");
    TreeItemRef parent, startItem, walked;
    bool startExact = false;  // of case twins ("Proj", "proj") the one spelled as the start folder is
    const std::string target = ItemData(item ? item : root);
    const std::string T = upper(target), startUp = upper(start);
    for (const auto& entry : aDrives) {
        TreeItemRef before = parent;
        addDrive(root, entry, parent);
        if (parent == before) continue;
        if (!item) item = root;
        oItem = item;
        std::string drive = ItemData(parent);
        if (upper(drive.substr(0, 1)) != upper(startDrive.substr(0, 1)) || DriveType(drive) <= 0) continue;
        // The walk to the target, one level at a time; the built path grows
        // towards the target and ends at it (any other target ends at once).
        std::string c = drive;
        TreeItemRef nextParent;
        while (upper(c) != T && T.size() > c.size() && T.starts_with(upper(c)) && T[c.size()] == '\\') {
            std::string rest = target.substr(c.size() + 1);
            std::string next = rest.substr(0, rest.find('\\'));
            const std::string way = upper(c + "\\" + next);
            bool wayExact = false;
            for (const auto& sub : subfolders(c)) {
                auto folder = addFolder(parent, c, sub);
                std::string d = ItemData(folder);
                if (d == c + "\\" + next || (!wayExact && upper(d) == way)) {
                    nextParent = folder;
                    wayExact = d == c + "\\" + next;
                }
                if (startUp.find(upper(d)) != std::string::npos && upper(d) != startUp)
                    expandTree(folder);
                else
                    subFillTree(folder, d);
                if (trim(d) == start || (!startExact && upper(trim(d)) == startUp)) {
                    startItem = folder;
                    startExact = trim(d) == start;
                }
            }
            parent->expand(true);
            c += "\\" + next;
            if (nextParent) parent = nextParent;
        }
        walked = parent;
    }
    if (upper(rt::CurDrive()) != upper(startDrive.substr(0, 1))) {
        try {
            rt::CurDrive(startDrive);
        } catch (...) {  // a drive that is not ready stays uncurrent
        }
    }
    // The start folder, else the deepest item of the way, else the last drive.
    if (TreeItemRef mark = startItem ? startItem : walked ? walked : parent) XbpTreeView->setData(mark);
    XbpTreeView->lockUpdate(false);
    return *this;
}

KvDirSelector& KvDirSelector::subFillTree(const TreeItemRef& item, const std::string& cDir)
{
    if (!item || !item->getChildItems().empty()) return *this;
    for (const auto& sub : subfolders(cDir)) addFolder(item, cDir, sub);
    return *this;
}

KvDirSelector& KvDirSelector::expandTree(const TreeItemRef& item)
{
    if (!item) return *this;
    std::string d = ItemData(item);
    std::string marked;  // the marked folder, when the drive's reload takes its item away
    if (isDriveData(d)) {
        if (DriveType(trim(d)) != 3) {
            const TreeItemRef m = XbpTreeView->getData();
            for (TreeItemRef p = m ? m->getParentItem() : nullptr; p; p = p->getParentItem())
                if (p == item) marked = ItemData(m);
            for (const auto& c : item->getChildItems()) item->delItem(c);
        }
        subFillTree(item, trim(d));
    }
    for (const auto& c : item->getChildItems()) subFillTree(c, ItemData(c));
    if (!marked.empty()) markAgain(item, marked);
    return *this;
}

void KvDirSelector::markAgain(const TreeItemRef& drive, const std::string& path)
{
    // Down the fresh items to the folder, or as far as it still is; each one
    // on the way is opened, so its children get their look-ahead.
    TreeItemRef cur = drive;
    while (ItemData(cur) != path) {
        TreeItemRef next;
        for (const auto& child : cur->getChildItems()) {
            const std::string c = ItemData(child);
            if (c == path || path.starts_with(c + "\\")) next = child;
        }
        if (!next) break;
        cur = next;
        if (ItemData(cur) != path) expandTree(cur);
    }
    // The field names the folder still: its marking event must not retype
    // it over what the user typed meanwhile. A folder gone shows its way.
    const bool same = ItemData(cur) == path;
    m_remarked = same ? cur : nullptr;
    XbpTreeView->setData(cur);
    // The view may have marked the drive itself already, quietly.
    if (!same) showPath(cur);
}

KvDirSelector& KvDirSelector::resetTree(const TreeItemRef& item)
{
    if (!item) return *this;
    const std::string path = ItemData(item);
    if (upper(trim(path)) == "SYSTEM") {
        resetDrives(item);
        return *this;
    }
    // The item's own path, not the field's display form of it: beside a
    // twin that differs only in case ("Proj", "proj") that names the twin.
    // Children whose paths are not what the disk gives now (renamed, made,
    // removed, or below a renamed folder) are read again.
    const std::vector<Subfolder> subs = subfolders(path);
    const auto children = item->getChildItems();
    bool same = subs.size() == children.size();
    for (std::size_t i = 0; same && i < subs.size(); ++i)
        same = ItemData(children[i]) == path + "\\" + subs[i].name && ItemCaption(children[i]) == captionFor(subs[i]);
    if (!same) {
        for (const auto& c : children) item->delItem(c);
        for (const auto& sub : subs) addFolder(item, path, sub);
        for (const auto& c : item->getChildItems()) subFillTree(c, ItemData(c));
        XbpTreeView->invalidateRect();
    }
    return *this;
}

void KvDirSelector::resetDrives(const TreeItemRef& root)
{
    // The drive items are never made from a folder listing: the drive list is read again.
    const std::vector<std::string> before = aDrives;
    aDrives.clear();
    availDrives();
    labelDrives();
    if (aDrives == before) return;
    XbpTreeView->lockUpdate(true);
    for (const auto& c : root->getChildItems()) root->delItem(c);
    TreeItemRef parent;
    for (const auto& entry : aDrives) addDrive(root, entry, parent);
    XbpTreeView->setData(root);
    XbpTreeView->lockUpdate(false);
}

TreeItemRef KvDirSelector::addMissing(const TreeItemRef& item, const std::string& name)
{
    const std::string dir = ItemData(item);
    if (name.empty() || name == "." || name == ".." || rt::HasWildcards(name) || trim(dir).size() < 2 ||
        dir[1] != ':')
        return nullptr;
    // One name looked up: the spelling typed, else the one that differs only in case.
    for (const auto& e : rt::ListDirectory(dir + "\\" + name, "DH")) {
        if (e.attributes.find('D') == std::string::npos) continue;
        // A name read as another ("Beta." as Beta) may be one the tree holds.
        const auto children = item->getChildItems();
        for (const auto& c : children)
            if (ItemData(c) == dir + "\\" + e.name) return c;
        // In its place among the others, as a listing would sort it.
        const std::string key = upper(e.name);
        auto after = std::find_if(children.begin(), children.end(), [&](const TreeItemRef& c) {
            const std::string d = ItemData(c);
            return upper(d.substr(std::min(d.size(), dir.size() + 1))) > key;
        });
        auto child = addFolder(item, dir, {e.name, hasTwin(dir, e.name)}, int(after - children.begin()));
        subFillTree(child, ItemData(child));
        return child;
    }
    return nullptr;
}

KvDirSelector& KvDirSelector::setMarked(const TreeItemRef& start, const std::string& cString)
{
    XbpTreeView->lockUpdate(true);
    ++m_walks;
    const std::string typed = trim(cString.empty() ? std::string("SYSTEM") : cString);
    TreeItemRef cur = start;
    while (cur && upper(trim(ItemData(cur))) != "SYSTEM") cur = cur->getParentItem();
    if (!cur) {
        auto firsts = XbpTreeView->rootItem()->getChildItems();
        cur = firsts.empty() ? XbpTreeView->rootItem() : firsts.front();
    }
    const TreeItemRef root = cur;
    cur->expand(false);
    // Name by name in the spelling typed: the child of exactly that name,
    // else the one child whose name differs only in letter case; of case
    // twins ("Proj", "proj") never one the spelling does not name.
    std::size_t pos = 0;  // the end of what the current item covers of the typed path
    std::string dropped;  // trailing dots and blanks of the last name, which paths drop ("Beta." is Beta)
    while (upper(typed) != "SYSTEM" && (pos == 0 || (pos < typed.size() && typed[pos] == '\\'))) {
        const std::size_t from = pos == 0 ? 0 : pos + 1;
        const std::size_t end = std::min(typed.find('\\', from), typed.size());
        const std::string name = typed.substr(from, end - from);
        if (name.empty()) break;
        expandTree(cur);  // what opening it would load, before its children are searched
        const std::string here = ItemData(cur);
        auto nameOf = [&](const TreeItemRef& child) {
            const std::string d = ItemData(child);
            return cur == root ? trim(d) : d.size() > here.size() ? d.substr(here.size() + 1) : std::string();
        };
        TreeItemRef found;
        int alike = 0;
        for (const auto& child : cur->getChildItems())
            if (nameOf(child) == name) {
                found = child;
                break;
            }
        if (!found)
            for (const auto& child : cur->getChildItems())
                if (rt::CaseKey(nameOf(child)) == rt::CaseKey(name) && ++alike == 1) found = child;
        if (alike > 1) break;
        // A twin spelled as typed, made since this level was loaded, is the
        // folder meant, not the one the tree holds in another case.
        if (found && nameOf(found) != name && cur != root) {
            const auto native = rt::ToNative(here);
            const std::string spelled = rt::NameFromVirtual(name), held = rt::NameFromVirtual(nameOf(found));
            if (native && rt::FindNativeName(*native, spelled).name == spelled &&
                rt::FindNativeName(*native, held).name == held)
                if (auto twin = addMissing(cur, name)) {
                    found->setCaption(folderCaption(here, nameOf(found)));
                    found = twin;
                }
        }
        // A folder the tree lacks (made since, hidden, or a name with a dot
        // that the tree's listing leaves out) joins it.
        if (!found && cur != root) found = addMissing(cur, name);
        if (!found) break;
        const std::string held = nameOf(found);
        dropped = held.size() < name.size() && rt::CaseKey(name.substr(0, held.size())) == rt::CaseKey(held)
                      ? name.substr(held.size())
                      : std::string();
        cur = found;
        pos = end;
        XbpTreeView->setData(cur);
    }
    oItem = cur;
    cur->expand(false);
    XbpTreeView->invalidateRect();
    XbpTreeView->setData(cur);
    XbpTreeView->lockUpdate(false);
    // The found folder goes into the field at once, with what the tree does
    // not hold of the typed path after it in upper case (unless the walk
    // never left the root, say for a network path no drive holds: the field
    // keeps what was typed then). Keys typed ahead reach the field only
    // after this and go on from it; the marking events that the walk queued
    // before them are stale up to the End key.
    // What the found folder's name dropped stays too, and the blanks typed
    // after the path, so that typing goes on from them ("Beta." on to
    // "Beta.old", "Beta " on to "Beta two").
    if (cur != root)
        showPath(cur, dropped + (pos < typed.size() ? upper(typed.substr(pos)) : std::string()) + m_typedBlanks);
    rt::PostAppEvent(EVENT_KEYBOARD, KEY_END, kWalkDone, XbpSLE);
    return *this;
}

std::string KvDirSelector::shownPath(const TreeItemRef& item) const
{
    // The drive, then each folder's name in ProperPath's form, or as it is
    // spelled where its item shows it so (a case twin).
    std::vector<TreeItemRef> way;
    TreeItemRef drive = item;
    for (; drive && !isDriveData(ItemData(drive)); drive = drive->getParentItem()) way.push_back(drive);
    if (!drive) return ProperPath(ItemData(item));
    std::string out = ProperPath(trim(ItemData(drive)));
    std::string parent = ItemData(drive);
    for (auto it = way.rbegin(); it != way.rend(); ++it) {
        const std::string d = ItemData(*it);
        if (d.size() <= parent.size() || !d.starts_with(parent)) return ProperPath(ItemData(item));
        const std::string name = d.substr(parent.size() + 1);
        out += "\\" + (ItemCaption(*it) == ProperString(name) ? ProperPath("C:\\" + name).substr(3) : name);
        parent = d;
    }
    return out;
}

void KvDirSelector::showPath(const TreeItemRef& item, const std::string& tail)
{
    m_fieldText = shownPath(item);
    m_fieldData = ItemData(item);
    XbpSLE->setData(m_fieldText + tail);
    // The caret at the end, as after a typed path: what the user types next
    // goes on from it, even before the field had the focus.
    const int end = rt::Len(m_fieldText + tail) + 1;
    XbpSLE->setMarked(end, end);
    m_shown = XbpSLE->editBuffer();
}

void KvDirSelector::tellTooDeep(const TreeItemRef& item)
{
    // A folder whose path is as long as a path may be lists nothing: without a word the tree would just end there.
    for (const auto& child : item->getChildItems()) {
        const auto native = rt::ToNative(ItemData(child));
        if (!native || native->size() < PATH_MAX) continue;
        if (m_toldTooDeep.insert(ItemData(item)).second)
            KvMsgBox("The folders in\n" + rt::ShownAsIs(rt::ShortPath(shownPath(item))) +
                         "\nlie too deep to be shown: their paths are longer than " + std::to_string(PATH_MAX) +
                         " bytes.",
                     "", "C");
        return;
    }
}

std::string KvDirSelector::folderCaption(const std::string& dir, const std::string& name)
{
    return captionFor({name, hasTwin(dir, name)});
}

}  // namespace kv
