// The folder tree selector on drive C: over a temporary tree: display forms,
// the drive list, layout, filling, marking a typed path, the pop-up menu,
// folder editing with its refusals, and the folder picker.
#include "files/KvDirSelector.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <optional>

#include "FilesTestSupport.h"
#include "KvResourceIds.h"
#include "controls/KvStatic.h"
#include "dialogs/KvMsgBox.h"
#include "support/PicturesHere.h"
#include "support/TestMount.h"
#include "support/Undeletable.h"
#include "sys/Drives.h"
#include "sys/NativeFiles.h"

using rt::TreeItemRef;
using rt::Value;

namespace {

std::string DataOf(const TreeItemRef& i) { return i && i->getData().isText() ? i->getData().text() : ""; }
std::string CaptionOf(const TreeItemRef& i) { return i && i->caption().isText() ? i->caption().text() : ""; }

std::vector<std::string> Captions(const TreeItemRef& item)
{
    std::vector<std::string> v;
    for (const auto& c : item->getChildItems()) v.push_back(CaptionOf(c));
    return v;
}

TreeItemRef Child(const TreeItemRef& item, const std::string& caption)
{
    for (const auto& c : item->getChildItems())
        if (CaptionOf(c) == caption) return c;
    return nullptr;
}

class DirSelector : public filestest::DriveTest {
protected:
    // C:\beta, C:\Alpha, C:\GAMMA, C:\Data\Letters, C:\Data\Bills\2024, C:\Data\note.txt
    void tree()
    {
        folders({"beta", "Alpha", "GAMMA", "Data/Letters", "Data/Bills/2024"});
        systest::writeFile(at("Data/note.txt"), "n");
    }
    kv::KvDirSelectorRef make(const std::string& start, std::function<void(kv::KvDirSelector&)> set = {})
    {
        auto s = rt::New<kv::KvDirSelector>();
        s->startDir = start;
        if (set) set(*s);
        s->create(m_app->drawingArea(), {}, rt::Point{20, 60}, rt::Size{250, 400});
        kvtest::DispatchFor(20);
        return s;
    }
    // Runs the steps one after another, each in the loop that takes the
    // event posted when the one before has run (its input queued before it).
    void Steps(std::vector<std::function<void()>> steps)
    {
        m_steps.assign(steps.begin(), steps.end());
        m_driver->lbClick = [this](const Value&, const Value&, rt::XbpWindow*) {
            if (m_steps.empty()) return;
            auto step = m_steps.front();
            m_steps.pop_front();
            step();
            if (!m_steps.empty()) rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver);
        };
        rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver);
    }
    std::deque<std::function<void()>> m_steps;
    // Answers the next `count` boxes with Enter, each message recorded; stops
    // when the loop that takes its turn shows no box (none came).
    // `meanwhile` runs while the first box is up, before it is answered.
    void answerBoxes(std::vector<std::string>* messages, int count, std::function<void()> meanwhile = {})
    {
        auto answered = std::make_shared<std::weak_ptr<rt::XbpDialog>>();
        m_driver->lbClick = [this, messages, count, answered, meanwhile](const Value&, const Value&, rt::XbpWindow*) {
            boxtest::BoxView v = boxtest::Look();
            bool box = v.dlg && v.dlg != m_app, fresh = box && v.dlg != answered->lock();
            if (fresh) {
                messages->push_back(v.text ? v.text->caption.text() : "?");
                if (messages->size() == 1 && meanwhile) meanwhile();
                *answered = v.dlg;
                boxtest::Key(v, KEY_ENTER);
            }
            if (box && int(messages->size()) < count)
                rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver);
        };
        rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver);
    }
    TreeItemRef systemItem(const kv::KvDirSelector& s) { return s.XbpTreeView->rootItem()->getChildItems().at(0); }
    TreeItemRef driveC(const kv::KvDirSelector& s) { return Child(systemItem(s), "C: Data"); }
    // A step of Steps: the message of the box that is up then, and Enter on it.
    static std::function<void()> answerStep(std::string* message)
    {
        return [message] {
            boxtest::BoxView v = boxtest::Look();
            *message = v.text ? v.text->caption.text() : "?";
            boxtest::Key(v, KEY_ENTER);
        };
    }
    // The message of the box that is up now, then Enter on it.
    void answerBox(std::string* message, int key = KEY_ENTER)
    {
        Inside([message, key](const boxtest::BoxView& v) { *message = v.text ? v.text->caption.text() : "?"; },
               [key](const boxtest::BoxView& v) { boxtest::Key(v, key); });
    }
};

}  // namespace

TEST(DirSelectorForms, ProperPathAndProperString)
{
    struct Case {
        const char* in;
        const char* path;
        const char* name;
    } cases[] = {
        {"c:\\program files\\my-dir_x", "C:\\Program Files\\My-Dir_X", "C:\\Program Files\\My-Dir_X"},
        {"d:", "D:", "D:"},
        {"c:\\", "C:\\", "C:\\"},
        {"\\\\server\\share", "\\\\SERVER\\SHARE", "\\\\Server\\Share"},
        {"   c:\\data  ", "C:\\Data", "   C:\\Data  "},
        {"C: DATA DISK", "C: Data Disk", "C: Data Disk"},
        {"NEW FOLDER", "NEW FOLDER", "New Folder"},
        {"my_docs", "MY_DOCS", "My_Docs"},
        {"2nd", "2ND", "2Nd"},
        {"E: CD-Rom Drive", "E: Cd-Rom Drive", "E: Cd-Rom Drive"},
        {"ÄRGER öl", "ÄRGER ÖL", "Ärger Öl"},
        {"c:\\übung\\ärger", "C:\\Übung\\Ärger", "C:\\Übung\\Ärger"},
        // Escapes as a path writes them, whatever the case around them.
        {"c:\\bad|FF|FE", "C:\\Bad|FF|FE", "C:\\Bad|FF|FE"},
        {"c:\\work\\victim|5Csub", "C:\\Work\\Victim|5Csub", "C:\\Work\\Victim|5Csub"},
        {"c:\\a|7cb|20x", "C:\\A|7cb|20x", "C:\\A|7cb|20X"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::ProperPath(c.in), c.path) << c.in;
        EXPECT_EQ(kv::ProperString(c.in), c.name) << c.in;
    }
}

TEST_F(DirSelector, DrivesComeFromTheDriveTableWithLabelsAndKinds)
{
    struct Case {
        std::vector<rt::Drive> drives;
        std::vector<std::string> listed;   // availDrives
        std::vector<std::string> created;  // after create
        std::vector<int> icons;
    } cases[] = {
        {{{'C', root(), rt::DriveKind::Fixed, "DATA", ""},
          {'A', m_tmp / "fd", rt::DriveKind::Removable, "", ""},
          {'E', m_tmp / "cd", rt::DriveKind::CdRom, "", ""}},
         {"A:", "C: DATA", "E: CD-Rom Drive"},
         {"A: Floppy Drive", "C: DATA", "E: CD-Rom Drive"},
         {ICON_FLOPPY, ICON_HARDDISK, ICON_CDROM}},
        {{{'C', root(), rt::DriveKind::Fixed, "", ""},
          {'F', root(), rt::DriveKind::Remote, "", ""},
          {'R', root(), rt::DriveKind::RamDisk, "", ""}},
         {"C:", "F:", "R:"},
         {"C: Network Drive", "F: Network Drive", "R:"},  // a fixed disk without a label shows as a network drive
         {ICON_NETDRIVE, ICON_NETDRIVE}},
    };
    for (const auto& c : cases) {
        rt::SetDriveTable(c.drives);
        ASSERT_EQ(::chdir(root().c_str()), 0);
        auto probe = rt::New<kv::KvDirSelector>();
        probe->availDrives();
        EXPECT_EQ(probe->aDrives, c.listed);
        probe->aDrives = {"Z: KEPT"};
        probe->availDrives();
        EXPECT_EQ(probe->aDrives, std::vector<std::string>{"Z: KEPT"}) << "a filled list is kept";

        auto s = make("C:\\");
        EXPECT_EQ(s->aDrives, c.created);
        std::vector<int> icons;
        for (const auto& d : systemItem(*s)->getChildItems()) icons.push_back(d->image);
        EXPECT_EQ(icons, c.icons);
        EXPECT_EQ(rt::CurDrive(), "C");
        s->destroy();
    }
}

TEST_F(DirSelector, LayoutAndHeading)
{
    for (const char* caption : {"", "  ", "Folders"}) {
        auto s = make("C:\\", [caption](kv::KvDirSelector& x) { x.caption = caption; });
        EXPECT_EQ(s->type, XBPSTATIC_TYPE_RAISEDRECT);
        std::shared_ptr<rt::XbpStatic> heading;
        for (const auto& c : s->childList())
            if (auto st = std::dynamic_pointer_cast<rt::XbpStatic>(c)) heading = st;
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->caption.text(), std::string(caption) == "Folders" ? " Folders" : " Select a Folder:");
        EXPECT_EQ(heading->currentPos(), (rt::Point{4, 379}));
        EXPECT_EQ(heading->currentSize(), (rt::Size{241, 17}));
        EXPECT_EQ(s->XbpSLE->currentPos(), (rt::Point{4, 356}));
        EXPECT_EQ(s->XbpSLE->currentSize(), (rt::Size{242, 20}));
        EXPECT_EQ(s->XbpTreeView->currentPos(), (rt::Point{4, 4}));
        EXPECT_EQ(s->XbpTreeView->currentSize(), (rt::Size{242, 350}));
        s->destroy();
    }
}

TEST_F(DirSelector, FillsTheWayToTheStartFolderAndMarksIt)
{
    tree();
    struct Case {
        const char* start;
        const char* marked;
        const char* field;
    } cases[] = {
        {"C:\\Data\\Letters", "C:\\Data\\Letters", "C:\\Data\\Letters"},
        {"c:\\data\\letters", "C:\\data\\Letters", "C:\\Data\\Letters"},  // the data as the way was typed
        {"C:\\Missing", "C:", "C:"},
        {"C:\\", "C:", "C:"},
        {"C:\\Data\\", "C:\\Data", "C:\\Data"},
        {"Q:\\Elsewhere", "E:", "E:"},  // no such drive: the last drive item
        {"C:Data", "C:", "C:"},         // no walk for a path of another form
    };
    for (const auto& c : cases) {
        auto s = make(c.start);
        auto sys = systemItem(*s);
        EXPECT_EQ(CaptionOf(sys), "SYSTEM");
        EXPECT_EQ(DataOf(sys), "System");
        EXPECT_EQ(Captions(sys), (std::vector<std::string>{"A: Floppy Drive", "C: Data", "E: Cd-Rom Drive"}));
        EXPECT_EQ(s->getData(), c.marked) << c.start;
        EXPECT_EQ(s->XbpSLE->editBuffer(), c.field) << c.start;
        auto cdrive = driveC(*s);
        if (std::string(c.start).starts_with("C:\\")) {
            EXPECT_EQ(Captions(cdrive), (std::vector<std::string>{"Alpha", "Beta", "Data", "Gamma"})) << c.start;
            EXPECT_TRUE(cdrive->isExpanded());
            EXPECT_EQ(Captions(Child(cdrive, "Alpha")), std::vector<std::string>{}) << c.start;
            EXPECT_FALSE(Child(cdrive, "Data")->getChildItems().empty()) << "one level of look-ahead";
        }
        EXPECT_TRUE(Child(sys, "A: Floppy Drive")->getChildItems().empty()) << "other drives are not read";
        s->destroy();
    }
    auto s = make("C:\\Data\\Letters");
    auto data = Child(driveC(*s), "Data");
    EXPECT_TRUE(data->isExpanded());
    EXPECT_EQ(Captions(data), (std::vector<std::string>{"Bills", "Letters"})) << "files are no folders";
    EXPECT_FALSE(Child(data, "Letters")->isExpanded());
    // Folders beside the way hold their subfolders already.
    EXPECT_EQ(Captions(Child(data, "Bills")), std::vector<std::string>{"2024"});
    EXPECT_EQ(s->curDir(), "C:\\Data\\Letters");
    s->destroy();
}

TEST_F(DirSelector, ATypedPathMarksItsDeepestFolderAndTheRestIsTypedBack)
{
    tree();
    auto s = make("C:\\");
    struct Case {
        const char* typed;
        const char* marked;
        const char* field;
    } cases[] = {
        {"C:\\DATA\\BILLS", "C:\\Data\\Bills", "C:\\Data\\Bills"},
        {"c:\\data\\letters\\NEWDIR", "C:\\Data\\Letters", "C:\\Data\\Letters\\NEWDIR"},
        {"C:\\Data\\Bills\\2024", "C:\\Data\\Bills\\2024", "C:\\Data\\Bills\\2024"},
        {"", "System", "C:\\Data\\Bills\\2024"},  // the root: the field stays as it was
    };
    for (const auto& c : cases) {
        rt::SetAppFocus(s->XbpSLE);
        s->XbpSLE->setData("");
        s->setMarked(s->XbpTreeView->getData(), c.typed);
        kvtest::DispatchFor(30);
        EXPECT_EQ(s->getData(), c.marked) << c.typed;
        EXPECT_EQ(s->curDir(), c.marked) << c.typed;
        if (*c.typed) {
            EXPECT_EQ(s->XbpSLE->editBuffer(), c.field) << c.typed;
        }
    }
    // Typing into the field marks as soon as the text names a folder. Every
    // key is queued before the first is handled, as when typing outruns the
    // tree: none is lost, each folder found shows in its display form, and
    // a path longer than a line of a screen shows whole.
    const std::string a40(40, 'a'), b40(40, 'b');
    std::filesystem::create_directories(at("Data/" + a40 + "/" + b40));
    const std::string longTyped = "c:\\data\\" + a40 + "\\" + b40 + "\\x";
    const std::string longMarked = "C:\\Data\\" + a40 + "\\" + b40;
    const std::string longField = "C:\\Data\\A" + a40.substr(1) + "\\B" + b40.substr(1) + "\\x";
    const Case typedAhead[] = {
        {longTyped.c_str(), longMarked.c_str(), longField.c_str()},
        {"C:\\alpha", "C:\\Alpha", "C:\\Alpha"},
        {"c:\\data\\", "C:\\Data", "C:\\Data\\"},
        {"c:\\data\\bills\\20", "C:\\Data\\Bills", "C:\\Data\\Bills\\20"},
        {"c:\\data\\bills\\2024", "C:\\Data\\Bills\\2024", "C:\\Data\\Bills\\2024"},
        {"c:\\alpha\\x", "C:\\Alpha", "C:\\Alpha\\x"},
        {"c:/data/bills/", "C:\\Data\\Bills", "C:\\Data\\Bills/"},  // "/" is a backslash, as in every path
    };
    for (const auto& c : typedAhead) {
        SCOPED_TRACE(c.typed);
        s->XbpSLE->setData("");
        rt::SetAppFocus(s->XbpSLE);
        kvtest::DispatchFor(10);
        kvtest::SendText(c.typed);
        kvtest::DispatchFor(100);
        EXPECT_EQ(s->getData(), c.marked);
        EXPECT_EQ(s->XbpSLE->editBuffer(), c.field);
    }
    // Marking another folder afterwards still shows that folder.
    s->XbpTreeView->setData(Child(driveC(*s), "Data"));
    kvtest::DispatchFor(30);
    EXPECT_EQ(s->XbpSLE->editBuffer(), "C:\\Data");
    s->destroy();
}

TEST_F(DirSelector, ThePopUpMenuOffersWhatTheFlagsAllow)
{
    tree();
    struct Case {
        bool add, rename, del;
        std::vector<std::string> items;  // "-" a separator
    } cases[] = {
        {true, true, true, {"~Refresh", "-", "~New Folder", "~Rename Folder", "~Delete Folder"}},
        {true, false, true, {"~Refresh", "-", "~New Folder", "~Delete Folder"}},
        {false, false, false, {"~Refresh"}},
    };
    for (const auto& c : cases) {
        auto s = make("C:\\Data", [&c](kv::KvDirSelector& x) {
            x.lAllowAdd = c.add, x.lAllowRename = c.rename, x.lAllowDelete = c.del;
        });
        std::vector<std::string> items;
        for (int i = 1; i <= s->oPopMenu->numItems(); ++i) {
            const auto& item = s->oPopMenu->getItem(i);
            items.push_back(item.style == rt::XbpMenu::StyleSeparator ? "-" : item.caption.text());
        }
        EXPECT_EQ(items, c.items);
        s->destroy();
    }
    // A right click marks the item under the pointer and pops the menu up.
    auto s = make("C:\\Data");
    auto alpha = Child(driveC(*s), "Alpha");
    auto r = s->getItemRect(alpha);
    ASSERT_GT(r[1] + 5, 0) << "the item is shown";
    kvtest::Press(s->XbpTreeView, {r[0] + 5, r[1] + 8}, true);
    kvtest::DispatchFor(30);
    EXPECT_EQ(s->getData(), "C:\\Alpha");
    EXPECT_EQ(s->oPopMenu->defaultItem(), 2);
    EXPECT_EQ(s->oPopMenu->popUpFlags(), 726);
    kvtest::SendKey(KEY_ESC);
    kvtest::Release(s->XbpTreeView, {r[0] + 5, r[1] + 8}, true);
    kvtest::DispatchFor(20);
    s->destroy();
}

TEST_F(DirSelector, DeletingFollowsTheFlagsAndTheAnswer)
{
    struct Case {
        bool tree, files;
        const char* holds;  // "" nothing, "dir", "file"
        const char* message;
        int key;  // answer
        bool gone;
    } cases[] = {
        {true, false, "", "This will Delete the Folder\nC:\\Work\\X\nand All SubDirectories", KEY_ENTER, true},
        {true, false, "dir", "SubDirectory contains other files\nDeletion not Allowed", KEY_ENTER, false},
        {true, false, "file", "Directory contains other files\nDeletion not Allowed", KEY_ENTER, false},
        {true, true, "dir", "This will Delete the Folder\nC:\\Work\\X\nand All SubDirectories and Files", KEY_ENTER,
         true},
        {false, true, "dir", "Directory contains SubDirectories\nDeletion not Allowed", KEY_ENTER, false},
        {false, true, "file", "This will Delete the Folder\nC:\\Work\\X\nand All Files in it", KEY_ENTER, true},
        {false, false, "", "This will Delete the Folder\nC:\\Work\\X", KEY_ENTER, true},
        {true, true, "file", "This will Delete the Folder\nC:\\Work\\X\nand All SubDirectories and Files", KEY_ESC,
         false},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(at("Work"));
        folders({"Work/X"});
        if (std::string(c.holds) == "dir") folders({"Work/X/sub/deeper"});
        if (std::string(c.holds) == "file") systest::writeFile(at("Work/X/f.txt"), "f");
        auto s = make("C:\\Work\\X", [&c](kv::KvDirSelector& x) {
            x.lAllowDeleteTree = c.tree, x.lAllowDeleteFiles = c.files;
        });
        std::string shown;
        answerBox(&shown, c.key);
        s->delItem(s->XbpTreeView->getData());
        EXPECT_EQ(shown, c.message);
        EXPECT_EQ(exists("Work/X"), !c.gone) << c.message;
        EXPECT_EQ(s->getData(), c.gone ? "C:\\Work" : "C:\\Work\\X");
        kvtest::DispatchFor(20);
        EXPECT_EQ(s->XbpSLE->editBuffer(), c.gone ? "C:\\Work" : "C:\\Work\\X") << "the field shows the marked folder";
        s->destroy();
    }
}

// The user agrees to delete what the folder held when asked: what another
// program puts there meanwhile stays, and the user is told.
TEST_F(DirSelector, WhatAppearsWhileTheDeleteIsAskedStays)
{
    struct Case {
        bool files;  // lAllowDeleteFiles
        const char* appears;
        const char* stopsAt;
    } cases[] = {
        {false, "Work/X/important.txt", "C:\\Work\\X\\important.txt"},
        {false, "Work/X/new/f.txt", "C:\\Work\\X\\new"},
        {true, "Work/X/new/f.txt", "C:\\Work\\X\\new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appears);
        std::filesystem::remove_all(at("Work"));
        folders({"Work/X/listed"});
        if (!c.files) std::filesystem::remove(at("Work/X/listed"));
        auto s = make("C:\\Work\\X", [&c](kv::KvDirSelector& x) { x.lAllowDeleteFiles = c.files; });
        std::vector<std::string> shown;
        answerBoxes(&shown, 2, [&] {
            std::filesystem::create_directories(std::filesystem::path(at(c.appears)).parent_path());
            systest::writeFile(at(c.appears), "keep");
        });
        s->delItem(s->XbpTreeView->getData());
        kvtest::DispatchFor(20);
        ASSERT_EQ(shown.size(), 2u) << "the confirmation, then why it stopped";
        EXPECT_EQ(shown[1], std::string("Deleting stopped at\n") + c.stopsAt + "\nIt appeared after the folder was listed.");
        EXPECT_EQ(systest::readFile(at(c.appears)), "keep");
        EXPECT_EQ(s->getData(), "C:\\Work\\X") << "the tree keeps the item";
        s->destroy();
    }
}

TEST_F(DirSelector, ADeleteThatStopsSaysWhyAndNeverEntersAnotherMount)
{
    const std::string outside = m_tmp / "outside";
    std::filesystem::create_directories(outside);
    systest::writeFile(outside + "/data.txt", "D");
    std::optional<kvtest::TestMount> mount;
    std::optional<kvtest::Undeletable> stuck;
    const char* const mounted = "Deleting stopped at\nC:\\Work\\X\\mnt\nA drive or folder is mounted there.";
    struct Case {
        const char* what;
        std::function<bool()> prepare;  // false: cannot be made here
        const char* message;
    } cases[] = {
        {"a bind mount",
         [&] { return mount.emplace(kvtest::TestMount::Bind(outside, at("Work/X/mnt"))).ok(); }, mounted},
        {"another file system",
         [&] {
             if (!mount.emplace(kvtest::TestMount::Tmpfs(at("Work/X/mnt"), 1 << 20)).ok()) return false;
             systest::writeFile(at("Work/X/mnt/data.txt"), "D");
             return true;
         },
         mounted},
        {"a hidden file", [&] { return systest::writeFile(at("Work/X/sub/.hidden"), "h"), true; },
         "Deleting stopped at\nC:\\Work\\X\\sub\\.hidden\nHidden and system files are not deleted."},
        {"a file that cannot be erased",
         [&] {
             systest::writeFile(at("Work/X/sub/ro.txt"), "r");
             return stuck.emplace(at("Work/X/sub/ro.txt")).ok();
         },
         "Deleting stopped at\nC:\\Work\\X\\sub\\ro.txt\nAccess is denied."},
    };
    for (const Case& c : cases) {
        stuck.reset();
        mount.reset();
        std::filesystem::remove_all(at("Work"));
        folders({"Work/X/sub/deeper", "Work/X/mnt"});
        systest::writeFile(at("Work/X/sub/f.txt"), "f");
        if (!c.prepare()) {
            std::cout << "[ SKIPPED  ] " << c.what << ": mounting or an undeletable file is not permitted here\n";
            continue;
        }
        auto s = make("C:\\Work\\X", [](kv::KvDirSelector& x) { x.lAllowDeleteFiles = true; });
        std::vector<std::string> shown;
        answerBoxes(&shown, 2);
        s->delItem(s->XbpTreeView->getData());
        kvtest::DispatchFor(20);
        ASSERT_EQ(shown.size(), 2u) << c.what << ": the confirmation, then why it stopped";
        EXPECT_EQ(shown[1], c.message) << c.what;
        EXPECT_EQ(s->getData(), "C:\\Work\\X") << c.what << ": the tree keeps the item";
        EXPECT_TRUE(exists("Work/X")) << c.what;
        EXPECT_EQ(systest::readFile(outside + "/data.txt"), "D") << c.what;
        if (mount) {
            EXPECT_EQ(systest::readFile(at("Work/X/mnt/data.txt")), "D") << c.what << ": the mount is untouched";
        }
        s->destroy();
    }
    stuck.reset();
    mount.reset();
}

TEST_F(DirSelector, ADeleteOfAFolderGoneMeanwhileDropsItsItem)
{
    struct Case {
        const char* what;
        std::function<void()> meanwhile;  // after the tree showed Work\X
        std::vector<std::string> after;   // the captions under Work afterwards
    } cases[] = {
        {"removed", [this] { std::filesystem::remove_all(at("Work/X")); }, {"Y"}},
        {"renamed", [this] { std::filesystem::rename(at("Work/X"), at("Work/Z")); }, {"Y", "Z"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(at("Work"));
        folders({"Work/X", "Work/Y"});
        auto s = make("C:\\Work\\X");
        c.meanwhile();
        std::vector<std::string> shown;
        answerBoxes(&shown, 2);
        s->delItem(s->XbpTreeView->getData());
        kvtest::DispatchFor(20);
        ASSERT_EQ(shown.size(), 2u) << c.what << ": the confirmation, then why it stopped";
        EXPECT_EQ(shown[1], "Deleting stopped at\nC:\\Work\\X\nThe system cannot find the file specified.") << c.what;
        auto work = s->XbpTreeView->getData();
        EXPECT_EQ(DataOf(work), "C:\\Work") << c.what << ": the parent is marked";
        EXPECT_EQ(Captions(work), c.after) << c.what;
        EXPECT_EQ(s->XbpSLE->editBuffer(), "C:\\Work") << c.what << ": the field shows the marked folder";
        s->destroy();
    }
}

TEST_F(DirSelector, ANewFolderInAFolderGoneMeanwhileDropsItsItem)
{
    folders({"Work/X", "Work/Y"});
    auto s = make("C:\\Work\\X");
    std::filesystem::remove_all(at("Work/X"));  // by another program
    std::string shown;
    Steps({answerStep(&shown)});
    s->newItem(s->XbpTreeView->getData());
    kvtest::DispatchFor(20);
    EXPECT_EQ(shown, "\"New Folder\" wasn't Found");
    EXPECT_FALSE(exists("Work/X"));
    auto work = s->XbpTreeView->getData();
    EXPECT_EQ(DataOf(work), "C:\\Work") << "the parent is marked";
    EXPECT_EQ(Captions(work), std::vector<std::string>{"Y"});
    EXPECT_EQ(s->XbpSLE->editBuffer(), "C:\\Work") << "the field shows the marked folder";
    s->destroy();
}

TEST_F(DirSelector, TheRootAndTheDrivesAreNoFoldersToEdit)
{
    tree();
    auto s = make("C:\\", [](kv::KvDirSelector& x) { x.lAllowDeleteFiles = true; });
    using Method = kv::KvDirSelector& (kv::KvDirSelector::*)(const TreeItemRef&);
    for (Method m : {&kv::KvDirSelector::delItem, &kv::KvDirSelector::rename, &kv::KvDirSelector::newItem}) {
        for (const auto& item : {systemItem(*s), driveC(*s)}) {
            std::string shown;
            answerBox(&shown);
            ((*s).*m)(item);
            EXPECT_EQ(shown, "Drives and the System item are no folders\nNot Allowed") << DataOf(item);
        }
    }
    EXPECT_TRUE(exists("Data/note.txt"));
    EXPECT_FALSE(exists("New Folder"));
    s->destroy();
}

TEST_F(DirSelector, DeleteFolderRemovesLinksNotWhatTheyPointTo)
{
    const std::string farm = m_tmp / "farm";
    std::filesystem::create_directories(farm + "/deep");
    systest::writeFile(farm + "/deep/keep.txt", "K");
    folders({"Work/T/sub"});
    systest::writeFile(at("Work/T/sub/f.txt"), "f");
    ASSERT_EQ(::symlink(farm.c_str(), at("Work/T/dirlink").c_str()), 0);
    ASSERT_EQ(::symlink(farm.c_str(), at("Work/T/sub/dirlink2").c_str()), 0);
    ASSERT_EQ(::symlink((farm + "/deep/keep.txt").c_str(), at("Work/T/filelink").c_str()), 0);
    EXPECT_EQ(kv::DeleteFolder("C:\\Work\\T", rt::ListDirectory("C:\\Work\\T\\*.*", "D")), 0);
    EXPECT_FALSE(exists("Work/T"));
    EXPECT_EQ(systest::readFile(farm + "/deep/keep.txt"), "K");
}

// What the listing holds is taken by name, also where a name is written with escapes.
TEST_F(DirSelector, DeleteFolderTakesListedNamesThatNeedEscapes)
{
    folders({"Work/T/a\\b", "Work/T/ lead"});
    systest::writeFile(at("Work/T/x:y.txt"), "x");
    std::string why;
    EXPECT_EQ(kv::DeleteFolder("C:\\Work\\T", rt::ListDirectory("C:\\Work\\T\\*.*", "D"), &why), 0) << why;
    EXPECT_FALSE(exists("Work/T"));
}

TEST_F(DirSelector, NewFolderIsMadeAndRenamedInPlace)
{
    tree();
    struct Case {
        const char* typed;
        const char* folder;   // on disk afterwards
        const char* message;  // shown after the edit, "" none
    } cases[] = {
        {"Reports", "Data/Reports", ""},
        {"Letters", "Data/Letters (2)", ""},  // the name is taken: the tree shows the name given on disk
        {"a\\b", "Data/New Folder", "\"a\\b\" is no folder name\nRename not Allowed"},
        {"..", "Data/New Folder", "\"..\" is no folder name\nRename not Allowed"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(at("Data/New Folder"));
        auto s = make("C:\\Data");
        rt::SetAppFocus(s->XbpTreeView);  // the window active again after the last case's box
        kvtest::DispatchFor(20);
        std::string shown;
        const bool expectBox = *c.message != 0;
        std::string typed = c.typed;
        // Inside the edit's loop: the whole name is marked, typing replaces it;
        // once the keys are in, the focus goes elsewhere and the edit ends.
        std::vector<std::function<void()>> steps = {
            [typed] { kvtest::SendText(typed, rt::SetAppFocus()); },
            [this] { rt::SetAppFocus(m_mainButton); },
        };
        if (expectBox)
            steps.push_back(answerStep(&shown));
        Steps(steps);
        s->newItem(s->XbpTreeView->getData());
        kvtest::DispatchFor(20);
        EXPECT_TRUE(exists(c.folder)) << c.typed;
        EXPECT_EQ(shown, c.message);
        auto item = s->XbpTreeView->getData();
        if (!expectBox) {
            std::string name = std::filesystem::path(c.folder).filename().string();
            EXPECT_EQ(DataOf(item), "C:\\Data\\" + name);
            EXPECT_EQ(CaptionOf(item), name);
            EXPECT_EQ(s->XbpSLE->editBuffer(), "C:\\Data\\" + name);
            std::filesystem::remove_all(at(c.folder));
        }
        EXPECT_TRUE(s->XbpTreeView->isEnabled());
        s->destroy();
    }
}

TEST_F(DirSelector, TheFolderPickerAnswersTheMarkedFolderOnDoneOrEnter)
{
    tree();
    ASSERT_EQ(rt::DirChange("C:\\Data"), 0);
    struct Case {
        int key;  // 0: the DONE button
        const char* result;
    } cases[] = {{KEY_ENTER, "C:\\Data"}, {0, "C:\\Data"}, {KEY_ESC, ""}};
    for (const auto& c : cases) {
        Inside([key = c.key] {
            auto field = rt::SetAppFocus();
            auto dlg = std::dynamic_pointer_cast<rt::XbpDialog>(field->setParent()->setParent()->setParent());
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->title, "") << "the runtime's default title";
            EXPECT_FALSE(dlg->taskList);
            if (key) {
                kvtest::SendKey(key, field);
                return;
            }
            auto da = field->setParent()->setParent();
            for (const auto& child : da->childList())
                if (auto b = std::dynamic_pointer_cast<kv::KvPushButton>(child)) boxtest::ClickButton(b);
        });
        EXPECT_EQ(kv::KvGetFolder(), c.result);
        EXPECT_EQ(rt::SetAppFocus(), rt::PartRef(m_mainButton));
    }
}

TEST_F(DirSelector, AnEnterThatEndsARenameInThePickerChoosesNothing)
{
    // Enter typed into the rename box reaches the picker (as under X), whose
    // close it posts ends the rename instead; the picker stays up, and only the key
    // that really closes it says whether a folder was chosen.
    tree();
    struct Case {
        int key;  // closes the picker after the rename; 0: the DONE button
        const char* result;
    } cases[] = {{KEY_ESC, ""}, {KEY_ENTER, "C:\\Data\\Notes"}, {0, "C:\\Data\\Notes"}};
    for (const auto& c : cases) {
        std::filesystem::remove_all(at("Data/Notes"));
        std::filesystem::create_directories(at("Data/Letters"));
        ASSERT_EQ(rt::DirChange("C:\\Data"), 0);
        auto phase = std::make_shared<int>(0);
        auto selector = std::make_shared<kv::KvDirSelectorRef>();
        bool stillUp = false;
        m_driver->lbClick = [this, phase, selector, &stillUp, key = c.key](const Value&, const Value&, rt::XbpWindow*) {
            const Value at0 = Value::list({0, 0});
            switch ((*phase)++) {
            case 0: {  // the picker's loop: a rename of Letters
                *selector = std::dynamic_pointer_cast<kv::KvDirSelector>(rt::SetAppFocus()->setParent());
                ASSERT_TRUE(*selector);
                auto letters = Child((*selector)->XbpTreeView->getData(), "Letters");
                ASSERT_TRUE(letters);
                (*selector)->XbpTreeView->setData(letters);
                rt::PostAppEvent(EVENT_LBCLICK, at0, {}, m_driver);
                (*selector)->rename(letters);
                rt::PostAppEvent(EVENT_LBCLICK, at0, {}, m_driver);
                break;
            }
            case 1:  // the rename's loop: a new name, then Enter, which the field hands on to the dialog
                kvtest::SendText("Notes", rt::SetAppFocus());
                rt::PostAppEvent(EVENT_KEYBOARD, KEY_ENTER, {}, (*selector)->setParent()->setParent());
                break;
            case 2: {  // the picker's loop again
                auto field = (*selector)->XbpSLE;
                stillUp = field->isVisible();
                if (key) {
                    kvtest::SendKey(key, field);
                    break;
                }
                for (const auto& child : (*selector)->setParent()->childList())
                    if (auto b = std::dynamic_pointer_cast<kv::KvPushButton>(child)) boxtest::ClickButton(b);
                break;
            }
            }
        };
        rt::PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver);
        EXPECT_EQ(kv::KvGetFolder(), c.result) << c.key;
        EXPECT_EQ(*phase, 3);
        EXPECT_TRUE(stillUp);
        EXPECT_TRUE(exists("Data/Notes"));
        EXPECT_FALSE(exists("Data/Letters"));
    }
}

TEST_F(DirSelector, WideBranchesAskForAHorizontalScrollBar)
{
    folders({"A Folder With A Rather Long Name Indeed/Deeper Still With Another Much Much Longer Name Than The One Above", "Short"});
    struct Case {
        int width;
        bool expandLong;
        bool wide;
    } cases[] = {
        {600, true, false},  // everything fits
        {150, true, true},   // the long name does not
        {150, false, true},  // the long name is on the drive's level, open or not
    };
    for (const auto& c : cases) {
        auto s = rt::New<kv::KvDirSelector>();
        s->startDir = "C:\\Short";
        s->create(m_app->drawingArea(), {}, rt::Point{10, 10}, rt::Size{c.width, 300});
        auto cdrive = driveC(*s);
        Child(cdrive, "A Folder With A Rather Long Name Indeed")->expand(c.expandLong);
        EXPECT_EQ(s->is_hScroll(cdrive, 4), c.wide) << c.width;
        s->destroy();
    }
    // Collapsed children are not looked into.
    auto s = rt::New<kv::KvDirSelector>();
    s->startDir = "C:\\Short";
    s->create(m_app->drawingArea(), {}, rt::Point{10, 10}, rt::Size{330, 300});
    auto longOne = Child(driveC(*s), "A Folder With A Rather Long Name Indeed");
    longOne->expand(false);
    const bool closed = s->is_hScroll(driveC(*s), 1);
    longOne->expand(true);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(s->is_hScroll(driveC(*s), 1)) << "its child is wider still, one level further in";
    s->destroy();
}

// A name may hold a backslash: its item leads to that folder and no other,
// and Delete Folder on it removes that folder, not the one its name spells.
TEST_F(DirSelector, AFolderWithABackslashInItsNameIsThatFolder)
{
    folders({"Work/victim\\sub", "Work/victim/sub"});
    auto s = make("C:\\Work");
    auto work = s->XbpTreeView->getData();
    ASSERT_EQ(DataOf(work), "C:\\Work");
    ASSERT_EQ(work->getChildItems().size(), 2u);
    auto odd = work->getChildItems().at(CaptionOf(work->getChildItems().at(0)) == "Victim" ? 1 : 0);
    EXPECT_EQ(CaptionOf(odd), "Victim|5Csub") << "the tree shows the name as a path writes it";
    EXPECT_EQ(DataOf(odd), "C:\\Work\\victim|5Csub");
    s->XbpTreeView->setData(odd);
    kvtest::DispatchFor(20);
    EXPECT_EQ(s->getData(), "C:\\Work\\victim|5Csub");
    std::string shown;
    answerBox(&shown);
    s->delItem(odd);
    EXPECT_EQ(shown, "This will Delete the Folder\nC:\\Work\\victim|5Csub\nand All SubDirectories");
    EXPECT_FALSE(exists("Work/victim\\sub"));
    EXPECT_TRUE(exists("Work/victim/sub")) << "the folder its name spells is another";
    EXPECT_EQ(s->getData(), "C:\\Work");
    s->destroy();
}

// Typing the path of a folder the tree does not hold (made since, hidden, or
// with a dot the tree's listing leaves out) adds it and marks it; the field
// is typed back at most once a key, and then nothing more happens.
TEST_F(DirSelector, ATypedFolderTheTreeLacksJoinsItWithoutLooping)
{
    tree();
    folders({"Data/.hidden", "Data/py3.11"});
    auto s = make("C:\\Data");
    folders({"Data/Fresh"});  // after its parent was filled
    // A watchdog on the field's keys: typed back again and again they never
    // stop coming, and past the limit it stops passing them on.
    constexpr int kLimit = 300;
    int keys = 0;
    auto original = s->XbpSLE->keyboard;
    s->XbpSLE->keyboard = [&keys, original](const Value& a, const Value& b, rt::XbpWindow* w) {
        if (++keys <= kLimit) original(a, b, w);
    };
    struct Case {
        const char* typed;
        const char* marked;
        const char* field;
    } cases[] = {
        {"C:\\Data\\py3.11", "C:\\Data\\py3.11", "C:\\Data\\Py3.11"},
        {"C:\\Data\\.hidden", "C:\\Data\\.hidden", "C:\\Data\\.hidden"},
        {"c:\\data\\fresh", "C:\\Data\\Fresh", "C:\\Data\\Fresh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        s->XbpSLE->setData("");
        rt::SetAppFocus(s->XbpSLE);
        keys = 0;
        kvtest::SendText(c.typed);
        kvtest::DispatchFor(200);
        const int settled = keys;
        kvtest::DispatchFor(200);
        EXPECT_EQ(keys, settled) << "the field is quiet once the typing is done";
        EXPECT_LE(keys, 2 * int(std::string(c.typed).size()) + 2);
        EXPECT_EQ(s->getData(), c.marked);
        EXPECT_EQ(s->XbpSLE->editBuffer(), c.field);
    }
    EXPECT_EQ(Captions(Child(driveC(*s), "Data")),
              (std::vector<std::string>{".Hidden", "Bills", "Fresh", "Letters", "Py3.11"}))
        << "each joins in its place, as a listing sorts them";

    // What is typed back marks nothing, even where it names a folder again
    // (no folder of the tree is ".."): the field ends as typed.
    s->XbpSLE->setData("C:\\Data\\Bills\\..\\Letters");
    rt::SetAppFocus(s->XbpSLE);
    keys = 0;
    s->setMarked(s->XbpTreeView->getData(), "C:\\Data\\Bills\\..\\Letters");
    kvtest::DispatchFor(200);
    EXPECT_EQ(s->getData(), "C:\\Data\\Bills");
    EXPECT_EQ(s->XbpSLE->editBuffer(), "C:\\Data\\Bills\\..\\LETTERS");
    EXPECT_EQ(keys, 1) << "the End key: the rest went into the field with the folder";
    s->destroy();
}

// Case twins: a refresh, a new folder and the reload after a rename take the
// item's own path, not the field's display form that names the twin; a rename
// that changes only the letter case is done.
TEST_F(DirSelector, CaseTwinsStayApart)
{
    folders({"Proj/alpha", "proj/beta"});
    auto s = make("C:\\proj");
    auto proj = s->XbpTreeView->getData();
    ASSERT_EQ(DataOf(proj), "C:\\proj");
    ASSERT_EQ(s->XbpSLE->editBuffer(), "C:\\proj") << "a twin shows as it is spelled";
    EXPECT_EQ(Captions(proj), std::vector<std::string>{"Beta"});

    folders({"proj/gamma"});
    s->resetTree(proj);
    ASSERT_EQ(Captions(proj), (std::vector<std::string>{"Beta", "Gamma"})) << "refresh";

    // A caret key in the field marks nothing: the text did not change.
    rt::SetAppFocus(s->XbpSLE);
    kvtest::SendKey(KEY_LEFT, s->XbpSLE);
    kvtest::DispatchFor(30);
    EXPECT_EQ(s->getData(), "C:\\proj");

    std::string shown;
    Steps({[] { kvtest::SendText("Reports", rt::SetAppFocus()); }, [this] { rt::SetAppFocus(m_mainButton); }});
    s->newItem(proj);
    kvtest::DispatchFor(20);
    EXPECT_TRUE(exists("proj/Reports"));
    EXPECT_FALSE(exists("Proj/New Folder") || exists("Proj/Reports"));
    auto reports = s->XbpTreeView->getData();
    EXPECT_EQ(DataOf(reports), "C:\\proj\\Reports");

    Steps({[] { kvtest::SendText("REPORTS", rt::SetAppFocus()); }, [this] { rt::SetAppFocus(m_mainButton); }});
    s->rename(reports);
    kvtest::DispatchFor(20);
    EXPECT_TRUE(std::filesystem::exists(at("proj/REPORTS")));
    EXPECT_FALSE(std::filesystem::exists(at("proj/Reports")));
    EXPECT_EQ(DataOf(reports), "C:\\proj\\REPORTS");

    // A name left as shown renames nothing: the caption is only its display form.
    Steps({[this] { rt::SetAppFocus(m_mainButton); }});
    s->rename(reports);
    kvtest::DispatchFor(20);
    EXPECT_TRUE(std::filesystem::exists(at("proj/REPORTS")));
    s->destroy();
}

// The folder a selector starts in is the twin spelled so, whichever of the
// two the listing gives first; below it the walk goes on in that twin.
TEST_F(DirSelector, TheStartFolderIsTheCaseTwinSpelledSo)
{
    folders({"Proj/alpha/deep", "proj/alpha/deep"});
    for (const char* start : {"C:\\Proj", "C:\\proj", "C:\\Proj\\alpha", "C:\\proj\\alpha", "C:\\proj\\alpha\\deep"}) {
        auto s = make(start);
        EXPECT_EQ(s->getData(), start);
        EXPECT_EQ(s->curDir(), start);
        // Each folder on the way is the one spelled so, not its twin.
        for (auto i = s->XbpTreeView->getData(); i && DataOf(i).size() > 2; i = i->getParentItem())
            EXPECT_TRUE(std::string(start).starts_with(DataOf(i))) << start << ": " << DataOf(i);
        s->destroy();
    }
}

// Typed into the field, a path reaches the twin spelled as typed, also where
// the field shows the folders above in their display form; a spelling that
// fits both twins marks neither. Twins show as they are spelled.
TEST_F(DirSelector, ATypedPathMarksTheCaseTwinSpelledAsTyped)
{
    folders({"t/names/Proj", "t/names/proj", "t/names/zeta"});
    systest::writeFile(at("t/names/Proj/keep.txt"), "k");
    auto s = make("C:\\");
    auto type = [&](const std::string& text) {
        s->XbpSLE->setData("");
        rt::SetAppFocus(s->XbpSLE);
        kvtest::SendText(text);
        kvtest::DispatchFor(100);
    };
    type("C:\\t\\names\\proj");
    EXPECT_EQ(s->getData(), "C:\\t\\names\\proj");
    EXPECT_EQ(s->XbpSLE->editBuffer(), "C:\\T\\Names\\proj");
    auto names = s->XbpTreeView->getData()->getParentItem();
    EXPECT_EQ(Captions(names), (std::vector<std::string>{"Proj", "proj", "Zeta"}));

    type("C:\\T\\NAMES\\PROJ");
    EXPECT_EQ(s->getData(), "C:\\t\\names") << "the spelling fits both twins: neither is marked";

    type("C:\\t\\names\\Proj");
    EXPECT_EQ(s->getData(), "C:\\t\\names\\Proj");
    type("C:\\t\\names\\proj");
    ASSERT_EQ(s->getData(), "C:\\t\\names\\proj");
    std::string shown;
    answerBox(&shown);
    s->delItem(s->XbpTreeView->getData());
    EXPECT_EQ(shown, "This will Delete the Folder\nC:\\t\\names\\proj\nand All SubDirectories");
    EXPECT_FALSE(exists("t/names/proj"));
    EXPECT_TRUE(exists("t/names/Proj/keep.txt")) << "the other twin is untouched";
    s->destroy();
}

// A twin made by another program after its level was loaded is the folder
// a path spelled so reaches, not the one the tree holds in another case.
TEST_F(DirSelector, ATypedPathReachesATwinMadeSinceItsLevelWasLoaded)
{
    folders({"t/cs/abc/low", "t/cs/zeta"});
    auto s = make("C:\\t\\cs\\zeta");
    auto cs = s->XbpTreeView->getData()->getParentItem();
    ASSERT_EQ(Captions(cs), (std::vector<std::string>{"Abc", "Zeta"}));
    folders({"t/cs/ABC/up"});
    auto type = [&](const std::string& text) {
        s->XbpSLE->setData("");
        rt::SetAppFocus(s->XbpSLE);
        kvtest::SendText(text);
        kvtest::DispatchFor(100);
    };
    type("C:\\t\\cs\\ABC\\up");
    EXPECT_EQ(s->getData(), "C:\\t\\cs\\ABC\\up");
    EXPECT_EQ(s->XbpSLE->editBuffer(), "C:\\T\\Cs\\ABC\\Up");
    EXPECT_EQ(Captions(cs), (std::vector<std::string>{"abc", "ABC", "Zeta"})) << "twins show as they are spelled";
    type("C:\\t\\cs\\abc\\low");
    EXPECT_EQ(s->getData(), "C:\\t\\cs\\abc\\low");
    EXPECT_EQ(Captions(cs).size(), 3u);

    // Renamed only in letter case, a folder is no twin: its item still leads there.
    std::filesystem::rename(at("t/cs/zeta"), at("t/cs/ZETA"));
    type("C:\\t\\cs\\ZETA");
    EXPECT_EQ(s->getData(), "C:\\t\\cs\\zeta");
    EXPECT_EQ(Captions(cs), (std::vector<std::string>{"abc", "ABC", "Zeta"}));
    s->destroy();
}

// A name typed with trailing dots or blanks reaches the folder without them,
// as every path does: the tree gets no second item for it, and the field
// keeps what was typed, so that typing goes on from it to a longer name.
TEST_F(DirSelector, ATypedNameWithTrailingDotsOrBlanksMarksTheFolderOnce)
{
    folders({"t/Beta/in", "t/Beta.old", "t/Beta two", "t/Gamma"});
    auto s = make("C:\\t\\Gamma");
    auto t = s->XbpTreeView->getData()->getParentItem();
    struct Case {
        const char* typed;
        const char* marked;
        const char* field;
    } cases[] = {
        {"C:\\t\\Beta.", "C:\\t\\Beta", "C:\\T\\Beta."},
        {"C:\\t\\Beta...", "C:\\t\\Beta", "C:\\T\\Beta..."},
        {"C:\\t\\Beta. \\in", "C:\\t\\Beta\\in", "C:\\T\\Beta\\In"},
        {"C:\\t\\Beta.old", "C:\\t\\Beta.old", "C:\\T\\Beta.old"},
        {"C:\\t\\Beta two", "C:\\t\\Beta two", "C:\\T\\Beta Two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        s->XbpSLE->setData("");
        rt::SetAppFocus(s->XbpSLE);
        kvtest::SendText(c.typed);
        kvtest::DispatchFor(100);
        EXPECT_EQ(s->getData(), c.marked);
        EXPECT_EQ(s->XbpSLE->editBuffer(), c.field);
        const auto captions = Captions(t);
        EXPECT_EQ(std::count(captions.begin(), captions.end(), "Beta"), 1);
    }
    // Blanks typed in the field stay with the typing: the program marking a
    // folder of its own does not take them on.
    s->XbpSLE->setData("");
    kvtest::SendText("C:\\t\\Beta ");
    kvtest::DispatchFor(100);
    ASSERT_EQ(s->XbpSLE->editBuffer(), "C:\\T\\Beta ");
    s->setMarked(s->XbpTreeView->getData(), "C:\\t\\Gamma");
    kvtest::DispatchFor(100);
    EXPECT_EQ(s->getData(), "C:\\t\\Gamma");
    EXPECT_EQ(s->XbpSLE->editBuffer(), "C:\\T\\Gamma");
    s->destroy();
}

// A rename takes no name that fits case twins (it would name neither, or
// make a third), and a name may hold dots.
TEST_F(DirSelector, RenamesNearCaseTwinsSayWhyAndDotsMayBeInNames)
{
    folders({"Work/Proj", "Work/proj", "Work/lead", "Work/run"});
    struct Case {
        const char* item;
        const char* typed;
        const char* renamed;  // on disk afterwards; "" when the item keeps its name
        const char* message;
    } cases[] = {
        {"lead", "PROJ", "", "\"PROJ\" fits several folders here that differ only in letter case\nRename not Allowed"},
        {"proj", "PROJ", "", "\"PROJ\" fits several folders here that differ only in letter case\nRename not Allowed"},
        {"run", "run..old", "run..old", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto s = make("C:\\Work\\" + std::string(c.item));
        rt::SetAppFocus(s->XbpTreeView);
        kvtest::DispatchFor(20);
        std::string shown;
        std::string typed = c.typed;
        std::vector<std::function<void()>> steps = {
            [typed] { kvtest::SendText(typed, rt::SetAppFocus()); },
            [this] { rt::SetAppFocus(m_mainButton); },
        };
        if (*c.message)
            steps.push_back(answerStep(&shown));
        Steps(steps);
        s->rename(s->XbpTreeView->getData());
        kvtest::DispatchFor(20);
        EXPECT_EQ(shown, c.message);
        EXPECT_TRUE(exists(std::string("Work/") + (*c.renamed ? c.renamed : c.item)));
        EXPECT_FALSE(exists("Work/Proj (2)") || exists("Work/proj (2)") || exists("Work/PROJ"));
        if (*c.renamed) {
            EXPECT_EQ(s->getData(), std::string("C:\\Work\\") + c.renamed);
        }
        s->destroy();
    }
}

// A name longer than a new name may be is edited whole: left as it is, the
// folder keeps it; typed over, it takes the new one.
TEST_F(DirSelector, ALongNameIsEditedWhole)
{
    std::string umlauts;
    for (int i = 0; i < 70; ++i) umlauts += "ü";
    struct Case {
        std::string name;
        std::string typed;  // "" no key: the focus just goes elsewhere
    } cases[] = {
        {"Report" + std::string(94, 'x'), ""},
        {"Report" + std::string(194, 'x'), ""},  // beyond what the widget would take by itself
        {"Über" + umlauts, ""},
        {"Report" + std::string(94, 'x'), "Short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        std::filesystem::remove_all(at("Work"));
        std::filesystem::create_directories(at("Work/" + c.name));
        auto s = make("C:\\Work\\" + c.name);
        rt::SetAppFocus(s->XbpTreeView);
        kvtest::DispatchFor(20);
        std::vector<std::function<void()>> steps;
        if (!c.typed.empty()) steps.push_back([typed = c.typed] { kvtest::SendText(typed, rt::SetAppFocus()); });
        steps.push_back([this] { rt::SetAppFocus(m_mainButton); });
        Steps(steps);
        s->rename(s->XbpTreeView->getData());
        kvtest::DispatchFor(20);
        const std::string kept = c.typed.empty() ? c.name : c.typed;
        EXPECT_TRUE(exists("Work/" + kept));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(at("Work")), {}), 1);
        EXPECT_EQ(s->getData(), "C:\\Work\\" + kept);
        EXPECT_EQ(CaptionOf(s->XbpTreeView->getData()), kept);
        s->destroy();
    }
}

// A rename that fails is told once: by the shell when it tried, else by the
// selector.
TEST_F(DirSelector, ARenameThatFailsIsToldOnce)
{
    struct Case {
        const char* typed;
        const char* shellSays;  // the start of the shell's message, "" for none
        const char* selectorSays;
    } cases[] = {
        {"zzz", "Cannot rename ", ""},
        {"GONE", "", "The folder \"gone\" could not be renamed to \"GONE\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::filesystem::remove_all(at("Work"));
        folders({"Work/gone", "Work/stay"});
        auto s = make("C:\\Work\\gone");
        std::filesystem::remove(at("Work/gone"));  // by another program
        rt::SetAppFocus(s->XbpTreeView);
        kvtest::DispatchFor(20);
        std::vector<std::string> shell;  // a message a box
        std::vector<std::string> own;
        // Answers each box once, and takes another turn while one is up.
        std::weak_ptr<rt::XbpWindow> answered;
        std::function<void()> answerAny = [&] {
            std::vector<std::string> texts;
            rt::PartRef up = kvtest::ShownBox("Error Renaming File or Folder", &texts);
            const bool fromShell = up != nullptr;
            boxtest::BoxView v = boxtest::Look();
            if (!up && v.dlg && v.dlg != m_app) up = v.dlg;
            if (!up) return;
            if (up != answered.lock()) {
                answered = up;
                if (fromShell) {
                    shell.push_back(texts.empty() ? "?" : texts.back());
                    kvtest::SendKey(KEY_ENTER, rt::SetAppFocus());
                } else {
                    own.push_back(v.text ? v.text->caption.text() : "?");
                    boxtest::Key(v, KEY_ENTER);
                }
            }
            m_steps.push_front(answerAny);
        };
        std::string typed = c.typed;
        Steps({[typed] { kvtest::SendText(typed, rt::SetAppFocus()); }, [this] { rt::SetAppFocus(m_mainButton); },
               answerAny});
        s->rename(s->XbpTreeView->getData());
        kvtest::DispatchFor(50);
        ASSERT_EQ(shell.size() + own.size(), 1u) << "told " << shell.size() + own.size() << " times";
        if (*c.shellSays) {
            ASSERT_EQ(shell.size(), 1u);
            EXPECT_TRUE(shell[0].starts_with(c.shellSays)) << shell[0];
        } else {
            ASSERT_EQ(own.size(), 1u);
            EXPECT_EQ(own[0], c.selectorSays);
        }
        EXPECT_TRUE(exists("Work/stay"));
        auto work = s->XbpTreeView->getData();
        EXPECT_EQ(DataOf(work), "C:\\Work") << "the gone folder's item leaves, its parent marked";
        EXPECT_EQ(Captions(work), std::vector<std::string>{"Stay"});
        EXPECT_EQ(s->XbpSLE->editBuffer(), "C:\\Work") << "the field shows the marked folder";
        s->destroy();
    }
}

// Folders whose paths are longer than any path may be cannot be listed: the
// user is told so, once, where the tree would otherwise just end.
TEST_F(DirSelector, FoldersBeyondTheLongestPathAreToldNotLeftOutSilently)
{
    // Levels of 200-byte names: those down to `fit` have paths shorter than
    // 4,096 bytes (wherever the temporary folder lies), the next ones not.
    const std::string name(200, 'n');
    const int fit = int(4095 - root().size()) / 201;
    ASSERT_GE(fit, 2);
    int fd = ::open(root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string way = "C:";
    for (int level = 1; level <= fit + 2 && fd >= 0; ++level) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0) << level;
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        if (level < fit) way += "\\" + name;
    }
    ::close(fd);
    struct Cleanup {  // the temporary folder's own removal goes by paths, which cannot reach so deep
        std::string top;
        ~Cleanup() { rt::RemoveTree(top); }
    } cleanup{at(name)};
    auto s = make(way);
    auto start = s->XbpTreeView->getData();
    ASSERT_EQ(DataOf(start), way);
    ASSERT_EQ(start->getChildItems().size(), 1u);
    auto last = start->getChildItems().front();  // the deepest level that can be listed
    // The user opens an item: what the tree view's callback does.
    auto open = [&](const TreeItemRef& item) {
        std::vector<std::string> shown;
        answerBoxes(&shown, 1);
        s->XbpTreeView->itemExpanded(Value(item), {}, s->XbpTreeView.get());
        kvtest::DispatchFor(50);
        return shown;
    };
    EXPECT_TRUE(open(start).empty()) << "nothing too deep yet";
    ASSERT_EQ(last->getChildItems().size(), 1u);
    std::vector<std::string> shown = open(last);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].starts_with("The folders in\nC:\\N")) << shown[0];
    EXPECT_NE(shown[0].find("\nlie too deep to be shown: their paths are longer than 4096 bytes."), std::string::npos)
        << shown[0];
    EXPECT_LE(shown[0].size(), 250u) << "the path is cut for the box";
    EXPECT_TRUE(open(last).empty()) << "told once";
    s->destroy();
}

// Refresh on the root item reads the drive list again; it never puts folders under it.
TEST_F(DirSelector, RefreshOnTheRootReadsTheDrives)
{
    tree();
    auto s = make("C:\\Data");
    auto sys = systemItem(*s);
    const auto drives = Captions(sys);
    s->XbpTreeView->setData(sys);
    kvtest::DispatchFor(20);
    s->resetTree(sys);
    EXPECT_EQ(Captions(sys), drives);
    ASSERT_TRUE(Child(sys, "C: Data"));
    EXPECT_EQ(DataOf(Child(sys, "C: Data")), "C:");
    EXPECT_TRUE(Child(Child(sys, "C: Data"), "Data")) << "the drives keep what they hold";

    auto table = rt::DriveTable();
    ::mkdir((m_tmp / "usb").c_str(), 0755);
    table.push_back({'F', m_tmp / "usb", rt::DriveKind::Removable, "STICK", ""});
    rt::SetDriveTable(table);
    s->resetTree(sys);
    EXPECT_EQ(Captions(sys), (std::vector<std::string>{"A: Floppy Drive", "C: Data", "E: Cd-Rom Drive", "F: Stick"}));
    EXPECT_EQ(s->getData(), "System");
    s->destroy();
}

// A removable drive's folders are read again whenever it is opened: the
// folder marked in it stays marked, or the nearest one left of its way, and
// the field names what is marked (before, nothing was marked and the picker
// answered "" for the folder the field showed).
TEST_F(DirSelector, AFolderMarkedOnADriveReadAgainStaysMarked)
{
    const std::filesystem::path floppy = m_tmp / "floppy";
    std::filesystem::create_directories(floppy / "Foo/Bar/Deep");
    std::filesystem::create_directories(floppy / "Zed");
    auto s = make("C:\\");
    auto floppyItem = [&] { return Child(systemItem(*s), "A: Floppy Drive"); };
    ASSERT_TRUE(floppyItem());
    ASSERT_FALSE(floppyItem()->isExpanded());

    // A whole path arrives at once, as pasted: the walk opens the drive, and
    // the reading again that the opening asks for comes after it.
    struct Typed {
        const char* text;
        const char* field;
    } typed[] = {{"a:\\foo\\bar", "A:\\Foo\\Bar"}, {"a:\\zed\\NEW", "A:\\Zed\\NEW"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.text);
        floppyItem()->expand(false);
        s->XbpTreeView->setData(driveC(*s));
        kvtest::DispatchFor(20);
        rt::SetAppFocus(s->XbpSLE);
        s->XbpSLE->setData("");
        kvtest::DispatchFor(10);
        kvtest::SendText(t.text);
        kvtest::DispatchFor(100);
        const std::string want = std::string(t.field).substr(0, std::string(t.field).rfind("\\NEW"));
        EXPECT_EQ(s->getData(), want);
        EXPECT_EQ(s->XbpSLE->editBuffer(), t.field) << "the rest typed stays";
    }

    // Closed and opened again by its button, the medium changed meanwhile.
    auto button = [&] {
        const int h = s->XbpTreeView->currentSize().h;
        for (int y = 1; y <= h; ++y)
            if (s->XbpTreeView->itemFromPos({60, y}) == floppyItem()) return rt::Point{28, y + 8};
        return rt::Point{0, 0};
    };
    struct Case {
        const char* marked;
        std::function<void()> meanwhile;
        const char* after;
    } cases[] = {
        {"A:\\Foo\\Bar\\Deep", [&] { std::filesystem::create_directories(floppy / "New"); }, "A:\\Foo\\Bar\\Deep"},
        {"A:\\Foo\\Bar", [&] { std::filesystem::remove_all(floppy / "Foo/Bar"); }, "A:\\Foo"},
        {"A:\\Zed", [&] { std::filesystem::remove_all(floppy / "Zed"); }, "A:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        s->setMarked(s->XbpTreeView->getData(), c.marked);
        kvtest::DispatchFor(50);
        ASSERT_EQ(s->getData(), c.marked);
        ASSERT_TRUE(floppyItem()->isExpanded());
        kvtest::Click(s->XbpTreeView, button());
        ASSERT_TRUE(kvtest::RunUntil([&] { return !floppyItem()->isExpanded(); }));
        c.meanwhile();
        kvtest::Click(s->XbpTreeView, button());
        ASSERT_TRUE(kvtest::RunUntil([&] { return s->getData() == c.after; }))
            << "marked: " << s->getData();
        kvtest::DispatchFor(30);
        EXPECT_EQ(s->XbpSLE->editBuffer(), c.after);
        if (c.after == std::string("A:\\Foo\\Bar\\Deep")) {
            EXPECT_EQ(Captions(floppyItem()), (std::vector<std::string>{"Foo", "New", "Zed"})) << "read again";
        }
    }
    s->destroy();
}

// The rename box of a deep item near the right edge has room for its name.
TEST_F(DirSelector, TheRenameBoxOfADeepItemHasRoomForItsName)
{
    // Its caption starts beyond the tree's right edge.
    folders({"Deep/one/two/three/four/five/six/seven/eight/nine"});
    auto s = make("C:\\Deep\\one\\two\\three\\four\\five\\six\\seven\\eight\\nine");
    auto item = s->XbpTreeView->getData();
    ASSERT_EQ(CaptionOf(item), "Nine");
    const int treeW = s->XbpTreeView->currentSize().w;
    ASSERT_GT(s->getItemRect(item)[0] + 100, treeW - 16) << "the item lies near the right edge";
    std::shared_ptr<kv::KvStatic> box;
    Steps({[&] {
               for (const auto& c : s->childList())
                   if (auto k = std::dynamic_pointer_cast<kv::KvStatic>(c); k && k->type == XBPSTATIC_TYPE_FGNDFRAME)
                       box = k;
           },
           [this] { rt::SetAppFocus(m_mainButton); }});
    s->rename(item);
    ASSERT_TRUE(box);
    const rt::Point at = box->currentPos();
    const rt::Size size = box->currentSize();
    EXPECT_GE(size.w, 100) << "room to read and type the name";
    EXPECT_LE(at.x + size.w, 4 + treeW - 16) << "it ends 16 pixels before the tree's right edge";
    EXPECT_GE(at.x, 4);
    EXPECT_GE(at.y, 4);
    EXPECT_LE(at.y + size.h, 4 + s->XbpTreeView->currentSize().h) << "in view";
    EXPECT_EQ(s->XbpTreeView->itemFromPos({10, at.y - 4 + size.h / 2}), item) << "on the item's line, not half below it";
    EXPECT_EQ(s->XbpTreeView->itemFromPos({10, at.y - 4 + 2}), item);
    EXPECT_TRUE(exists("Deep/one/two/three/four/five/six/seven/eight/nine")) << "an unchanged name renames nothing";
    s->destroy();
}

// The error handler of a drive scan that makes each letter current in turn.
TEST_F(DirSelector, DriveErrorListsDrivesThatAreNotReadyAndEndsTheStep)
{
    const std::string before = rt::CurDrive();
    std::vector<std::string> found;
    int ended = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string drive(1, letter);
        try {
            try {
                rt::CurDrive(drive);
                const auto v = rt::ListDirectory("", "V");
                found.push_back(rt::CurDrive() + ": " + (v.empty() ? "" : v[0].name));
            } catch (const rt::RuntimeError& e) {
                kv::DriveError(e, found, drive);
            }
        } catch (const kv::DriveStepBreak&) {
            ++ended;
        }
    }
    rt::CurDrive(before);
    EXPECT_EQ(found, (std::vector<std::string>{"A:", "C: DATA", "E: CD-Rom Drive"}));
    EXPECT_EQ(ended, 25) << "every failed letter's step ends, listed or not";
}

// The folder being picked from may hold a picture named like the button (in
// another letter case): the button keeps its word and its size.
TEST_F(DirSelector, APictureNamedLikeDoneLeavesThePickersButtonItsWord)
{
    tree();
    ASSERT_EQ(rt::DirChange("C:\\Data"), 0);
    struct Case {
        const char* file;
    } cases[] = {{"done"}, {"Done"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = at(std::string("Data/") + c.file);
        kvtest::WritePicture(path);
        std::string shown;
        rt::Size size;
        Inside([&] {
            auto da = rt::SetAppFocus()->setParent()->setParent();
            kv::KvPushButtonRef done;
            for (const auto& child : da->childList())
                if (auto b = std::dynamic_pointer_cast<kv::KvPushButton>(child)) done = b;
            ASSERT_TRUE(done);
            size = done->currentSize();
            shown = kvtest::ShownWord(*done);
            kvtest::SendKey(KEY_ESC, rt::SetAppFocus());
        });
        EXPECT_EQ(kv::KvGetFolder(), "");
        EXPECT_EQ(shown, "DONE");
        EXPECT_EQ(size, (rt::Size{100, 24})) << "the button grew to hold a picture";
        std::filesystem::remove(path);
    }
}
