// The runtime's file dialog on the names Linux allows: a name that is no
// UTF-8 or holds a backslash is listed, entered and chosen as it is on the
// disk; typed names are found by the one name rule; the list follows its
// folder and says when it cannot read it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "runtime/sys/SysTestSupport.h"
#include "support/FileDialogParts.h"
#include "support/TestMount.h"
#include "support/GuiTest.h"
#include "sys/Files.h"
#include "sys/NativeFiles.h"
#include "sys/Paths.h"
#include "win/CommonDialogs.h"

namespace fs = std::filesystem;
using kvtest::FileDialogParts;
using Names = std::vector<std::string>;

namespace {

// What the user did in a dialog and what came back.
struct Outcome {
    bool chosen = false;
    std::string buffer;           // the name buffer before its trailing NULs
    std::string folder;           // where the dialog was when the user was done, if it stayed open
    std::vector<std::string> boxes;  // the texts of the message boxes that came up, each answered OK
};

// Shows the open dialog in a native folder; `user` acts in it (and the
// dialog is cancelled after, unless it closed, once `boxes` message boxes
// came). Message boxes are answered.
Outcome Open(const std::string& folder, rt::DWORD flags, const std::function<void(const FileDialogParts&)>& user,
             std::size_t boxes = 0, bool save = false)
{
    Outcome out;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            out.boxes.push_back(box->text().toStdString());
            box->accept();
        }
    });
    answer.start(10);
    QTimer::singleShot(0, [&] {
        const FileDialogParts d = FileDialogParts::Find();
        if (!d.ok()) return;
        user(d);
        kvtest::RunUntil([&] { return out.boxes.size() >= boxes; });
        if (d.dlg->isVisible()) {
            out.folder = d.dlg->folder();
            d.dlg->reject();
        }
    });
    std::string buffer(260, '\0');
    const std::string start = rt::ToVirtual(folder);
    rt::OPENFILENAMEA ofn;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = rt::DWORD(buffer.size());
    ofn.lpstrInitialDir = start.c_str();
    ofn.Flags = rt::OFN_EXPLORER | flags;
    out.chosen = (save ? rt::GetSaveFileNameA(&ofn) : rt::GetOpenFileNameA(&ofn)) != 0;
    out.buffer = buffer.substr(0, buffer.find_last_not_of('\0') + 1);
    return out;
}

void PressReturn(QWidget* w)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &enter);
}

// Types a name in the name field and presses Return there.
void TypeName(const FileDialogParts& d, const std::string& text)
{
    d.name->setText(QString::fromStdString(text));
    PressReturn(d.name);
}

// A folder with names a virtual path must escape.
struct OddNames {
    systest::TempDir tmp;
    const std::string badFile = tmp / "bad\xff.txt";
    const std::string badFolder = tmp / "sub\xfe";
    const std::string inner = tmp / "sub\xfe/in\xff.txt";
    const std::string backslash = tmp / "back\\slash.txt";
    OddNames()
    {
        ::mkdir(badFolder.c_str(), 0755);
        for (const std::string& f : {badFile, inner, backslash, tmp / "plain.txt"}) systest::writeFile(f, f);
    }
};

}  // namespace

TEST(FileDialog, NamesThatAreNoUtf8AreListedEnteredAndChosen)
{
    OddNames odd;
    Names listed;
    const Outcome first = Open(odd.tmp.path(), rt::OFN_FILEMUSTEXIST, [&](const FileDialogParts& d) {
        listed = d.names();
        d.shown()->setCurrentIndex(d.index("bad|FF.txt"));
        PressReturn(d.name);
    });
    EXPECT_EQ(listed, (Names{"sub|FE", "back|5Cslash.txt", "bad|FF.txt", "plain.txt"}));
    ASSERT_TRUE(first.chosen);
    EXPECT_EQ(rt::ToNative(first.buffer), odd.badFile) << first.buffer;

    // The folder so named is entered (Return in the list, as a double-click), and its file chosen.
    std::string entered;
    QString lookIn;
    bool cameBack = false;
    const Outcome inner = Open(odd.tmp.path(), rt::OFN_FILEMUSTEXIST, [&](const FileDialogParts& d) {
        QAbstractItemView* view = d.shown();
        view->setFocus();
        view->setCurrentIndex(d.index("sub|FE"));
        PressReturn(view);
        entered = d.dlg->folder();
        lookIn = d.lookIn->currentText();
        listed = d.names();
        // Backspace goes up, to the folder come from, marked; and in again.
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &back);
        cameBack = d.dlg->folder() == odd.tmp.path() && view->currentIndex().row() == d.index("sub|FE").row();
        PressReturn(view);
        view->setCurrentIndex(d.index("in|FF.txt"));
        PressReturn(view);
    });
    EXPECT_EQ(entered, odd.badFolder);
    EXPECT_EQ(lookIn.toStdString(), odd.tmp.path() + "/sub|FE");
    EXPECT_EQ(listed, Names{"in|FF.txt"});
    EXPECT_TRUE(cameBack);
    ASSERT_TRUE(inner.chosen);
    EXPECT_EQ(rt::ToNative(inner.buffer), odd.inner);
    EXPECT_EQ(rt::MemoRead(inner.buffer), odd.inner) << "opening the path reaches the file";

    // Asked directly, the dialog answers the native bytes; a backslash is a name's own.
    for (const std::string& want : {odd.badFile, odd.backslash}) {
        QTimer::singleShot(0, [&] {
            const FileDialogParts d = FileDialogParts::Find();
            if (!d.ok()) return;
            d.list->setCurrentIndex(d.index(rt::VirtualName(rt::NativeName(want))));
            PressReturn(d.name);
        });
        rt::DialogRequest r;
        r.folder = odd.tmp.path();
        const rt::DialogAnswer a = rt::ShowSystemDialog(r);
        EXPECT_TRUE(a.accepted);
        EXPECT_EQ(a.paths, Names{want});
    }
}

TEST(FileDialog, SeveralFilesAreChosenTogether)
{
    OddNames odd;
    QString field;
    const Outcome out = Open(odd.tmp.path(), rt::OFN_ALLOWMULTISELECT | rt::OFN_FILEMUSTEXIST, [&](const FileDialogParts& d) {
        auto* selection = d.list->selectionModel();
        for (const char* name : {"bad|FF.txt", "plain.txt"})
            selection->select(d.index(name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        field = d.name->text();
        PressReturn(d.name);
    });
    EXPECT_EQ(field.toStdString(), "\"bad|FF.txt\" \"plain.txt\"");
    ASSERT_TRUE(out.chosen);
    EXPECT_EQ(out.buffer, rt::ToVirtual(odd.tmp.path()) + std::string("\0bad|FF.txt\0plain.txt", 21));
}

// Several names typed: each in quotes, and what is typed between or after
// them without quotes names a file too; none is left out unsaid.
TEST(FileDialog, EveryNameTypedForSeveralFilesIsTaken)
{
    OddNames odd;
    const std::string folder = rt::ToVirtual(odd.tmp.path());
    const std::string both = folder + std::string("\0bad|FF.txt\0plain.txt", 21);
    const struct Case {
        std::string typed;
        std::string buffer;  // "" when nothing is chosen
        Names boxes;
    } cases[] = {
        {"\"bad|ff.txt\" \"plain.txt\"", both, {}},
        {"\"bad|ff.txt\" plain.txt", both, {}},
        {"\"bad|ff.txt\"plain.txt ", both, {}},
        {"\"bad|ff.txt\" \"plain.txt", both, {}},
        {"\"bad|ff.txt\" nosuch.txt", "", {"nosuch.txt\nFile not found.\nPlease verify the correct file name was given."}},
    };
    for (const Case& c : cases) {
        const Outcome out = Open(
            odd.tmp.path(), rt::OFN_ALLOWMULTISELECT | rt::OFN_FILEMUSTEXIST,
            [&](const FileDialogParts& d) { TypeName(d, c.typed); }, c.boxes.size());
        EXPECT_EQ(out.chosen, !c.buffer.empty()) << c.typed;
        EXPECT_EQ(out.buffer, c.buffer) << c.typed;
        EXPECT_EQ(out.boxes, c.boxes) << c.typed;
    }
}

// What the caller's name buffer cannot take is refused in the dialog, which
// stays open with the choice in its field: files from several folders (the
// buffer has one folder for all), a file on no drive, one name too long,
// several too long together.
TEST(FileDialog, AChoiceTheBufferCannotTakeIsRefusedInTheDialog)
{
    systest::TempDir tmp;
    ::mkdir((tmp / "kvdir").c_str(), 0755);
    const std::string longName = std::string(250, 'n') + ".txt";
    std::vector<std::string> middling;
    for (char c : {'a', 'b', 'c'}) middling.push_back(std::string(90, c) + ".txt");
    for (const std::string& f : middling) systest::writeFile(tmp / f, f);
    for (const std::string& f : {std::string("kvfile.txt"), std::string("kvdir/inside.txt"), longName})
        systest::writeFile(tmp / f, f);
    const std::string oneFolder = "The chosen files must lie in one folder.";
    const std::string tooLong =
        "The name is too long: with its folder it takes more than 260 bytes.\nChoose a shorter name or folder.";
    const std::string tooMany =
        "The selection is too long: the names of the chosen files take more than 260 bytes.\nChoose fewer files.";
    const rt::DWORD multi = rt::OFN_ALLOWMULTISELECT | rt::OFN_FILEMUSTEXIST;
    const struct Case {
        const char* what;
        rt::DWORD flags;
        bool save;
        std::string typed;
        std::string box;  // the refusal; "" when the choice is taken
    } cases[] = {
        {"two folders", multi, false, "\"kvfile.txt\" \"kvdir/inside.txt\"", oneFolder},
        {"one folder, one name a path to it", multi, false,
         "\"kvfile.txt\" \"../" + rt::NativeName(tmp.path()) + "/" + middling[0] + "\"", ""},
        {"one name too long", multi, false, longName, tooLong},
        {"one name too long, one file", rt::OFN_FILEMUSTEXIST, false, longName, tooLong},
        {"a name to save under too long", 0, true, std::string(250, 's') + ".txt", tooLong},
        {"several names too long together", multi, false,
         "\"" + middling[0] + "\" \"" + middling[1] + "\" \"" + middling[2] + "\"", tooMany},
        {"two names that fit", multi, false, "\"" + middling[0] + "\" \"kvfile.txt\"", ""},
    };
    for (const Case& c : cases) {
        QString field;
        const Outcome out = Open(
            tmp.path(), c.flags,
            [&](const FileDialogParts& d) {
                TypeName(d, c.typed);
                field = d.name->text();
            },
            c.box.empty() ? 0 : 1, c.save);
        EXPECT_EQ(out.chosen, c.box.empty()) << c.what;
        EXPECT_EQ(out.boxes, c.box.empty() ? Names{} : Names{c.box}) << c.what;
        if (!c.box.empty()) {
            EXPECT_EQ(out.folder, tmp.path()) << c.what << ": the dialog stays";
            EXPECT_EQ(field.toStdString(), c.typed) << c.what << ": with the choice";
        }
    }

    // A file on no drive has no name the buffer could carry.
    ::mkdir((tmp / "c").c_str(), 0755);
    systest::DriveTableScope drives({{'C', tmp / "c", rt::DriveKind::Fixed, "", ""}});
    const Outcome off = Open(
        tmp / "c", rt::OFN_FILEMUSTEXIST,
        [&](const FileDialogParts& d) {
            d.dlg->enter(tmp.path());
            TypeName(d, "kvfile.txt");
        },
        1);
    EXPECT_FALSE(off.chosen);
    EXPECT_EQ(off.boxes, Names{"The chosen file lies on no drive."});
    EXPECT_EQ(off.folder, tmp.path());
}

// A typed name is a virtual name: escapes are its bytes, letter case is
// found by the one rule, a folder is entered, a path is walked.
TEST(FileDialog, TypedNamesAreFoundAsEveryNameIs)
{
    OddNames odd;
    systest::writeFile(odd.tmp / "Report.txt", "r");
    for (const char* dir : {"Proj", "proj"}) ::mkdir((odd.tmp / dir).c_str(), 0755);
    // Links count by what they lead to.
    fs::create_symlink("Report.txt", odd.tmp / "link.txt");
    fs::create_symlink("nowhere.txt", odd.tmp / "dangling.txt");
    fs::create_symlink("loop.txt", odd.tmp / "loop.txt");
    auto notFound = [](const std::string& name) {
        return name + "\nFile not found.\nPlease verify the correct file name was given.";
    };
    const std::string twins = "\"PROJ/x.txt\" fits several names here that differ only in letter case.";
    const struct Case {
        std::string typed;
        std::string chosen;  // the native path answered; "" for none
        std::string folder;  // where the dialog stays when nothing is answered
        Names boxes;
    } cases[] = {
        {"bad|ff.txt", odd.badFile, "", {}},
        {"REPORT.TXT", odd.tmp / "Report.txt", "", {}},
        {"SUB|fe", "", odd.badFolder, {}},
        {"sub|FE/in|FF.txt", odd.inner, "", {}},
        {odd.tmp.path() + "/sub|FE/in|FF.txt", odd.inner, "", {}},
        {rt::ToVirtual(odd.tmp.path()) + "\\sub|FE\\in|FF.txt", odd.inner, "", {}},
        {"PROJ/x.txt", "", odd.tmp.path(), {twins}},
        {"nosuch.txt", "", odd.tmp.path(), {"nosuch.txt\nFile not found.\nPlease verify the correct file name was given."}},
        {"link.txt", odd.tmp / "link.txt", "", {}},
        {"dangling.txt", "", odd.tmp.path(), {notFound("dangling.txt")}},
        {"loop.txt", "", odd.tmp.path(), {notFound("loop.txt")}},
    };
    for (const Case& c : cases) {
        const Outcome out = Open(
            odd.tmp.path(), rt::OFN_FILEMUSTEXIST, [&](const FileDialogParts& d) { TypeName(d, c.typed); },
            c.boxes.size());
        EXPECT_EQ(out.chosen, !c.chosen.empty()) << c.typed;
        if (!c.chosen.empty()) {
            EXPECT_EQ(rt::ToNative(out.buffer), c.chosen) << c.typed;
        }
        EXPECT_EQ(out.folder, c.folder) << c.typed;
        EXPECT_EQ(out.boxes, c.boxes) << c.typed;
    }
}

// A name typed (or pasted) in quotes is the name inside them, in every
// dialog: a name holds no quote of its own, so a save never makes one.
TEST(FileDialog, ANameInQuotesIsTheNameInside)
{
    systest::TempDir tmp;
    systest::writeFile(tmp / "My Report.txt", "r");
    const std::string quotedPath = "\"" + rt::ToVirtual(tmp / "My Report.txt") + "\"";
    const struct Case {
        std::string typed;
        bool save;
        std::string chosen;  // the native path answered
    } cases[] = {
        {"\"my report.txt\"", false, tmp / "My Report.txt"},
        {quotedPath, false, tmp / "My Report.txt"},
        {"\"New File.txt\"", true, tmp / "New File.txt"},
        {quotedPath, true, tmp / "My Report.txt"},
    };
    for (const Case& c : cases) {
        const rt::DWORD flags = c.save ? rt::OFN_PATHMUSTEXIST : rt::OFN_FILEMUSTEXIST;
        const Outcome out = Open(tmp.path(), flags, [&](const FileDialogParts& d) { TypeName(d, c.typed); }, 0, c.save);
        EXPECT_TRUE(out.chosen) << c.typed << (out.boxes.empty() ? "" : ": " + out.boxes.front());
        EXPECT_EQ(rt::ToNative(out.buffer), c.chosen) << c.typed;
    }
}

// Quotes left over in a typed name (two names pasted into a dialog for one,
// a quote not closed, one typed inside) make no name: the dialog says so and
// stays. A quote the user means is written "|22".
TEST(FileDialog, AStrayQuoteMakesNoName)
{
    systest::TempDir tmp;
    systest::writeFile(tmp / "a.txt", "a");
    auto invalid = [](const std::string& name) {
        return name + "\nThe file name is not valid: a name cannot hold a quote.";
    };
    const struct Case {
        std::string typed;
        bool save;
        rt::DWORD flags;
        std::string chosen;  // the native path answered; "" for none
    } cases[] = {
        {"\"a.txt\" \"b.txt\"", true, rt::OFN_PATHMUSTEXIST, ""},
        {"\"new.txt", true, rt::OFN_PATHMUSTEXIST, ""},
        {"new.txt\"", true, rt::OFN_PATHMUSTEXIST, ""},
        {"my\"file.txt", true, rt::OFN_PATHMUSTEXIST, ""},
        {"\"new.txt", false, rt::OFN_PATHMUSTEXIST, ""},
        {"\"a.txt\" \"b.txt\"", false, rt::OFN_FILEMUSTEXIST, ""},
        {"my|22file.txt", true, rt::OFN_PATHMUSTEXIST, tmp / "my\"file.txt"},
    };
    for (const Case& c : cases) {
        const bool refused = c.chosen.empty();
        const Outcome out = Open(
            tmp.path(), c.flags, [&](const FileDialogParts& d) { TypeName(d, c.typed); }, refused ? 1 : 0, c.save);
        EXPECT_EQ(out.chosen, !refused) << c.typed;
        if (refused) {
            EXPECT_EQ(out.boxes, Names{invalid(c.typed)}) << c.typed;
            EXPECT_EQ(out.folder, tmp.path()) << c.typed;
        } else {
            EXPECT_EQ(rt::ToNative(out.buffer), c.chosen) << c.typed;
        }
    }
}

// A typed name that ends in a separator names a folder: it is entered when
// it is one, and never taken for a file of that name.
TEST(FileDialog, ANameEndingInASeparatorIsAFolder)
{
    systest::TempDir tmp;
    systest::writeFile(tmp / "Report.txt", "r");
    ::mkdir((tmp / "Sub").c_str(), 0755);
    auto notFound = [](const std::string& name) {
        return name + "\nFolder not found.\nPlease verify the correct folder name was given.";
    };
    const struct Case {
        std::string typed;
        bool save;
        std::string folder;  // where the dialog stays
        Names boxes;
    } cases[] = {
        {"report.txt\\", false, tmp.path(), {notFound("report.txt\\")}},
        {"newdir\\", true, tmp.path(), {notFound("newdir\\")}},
        {"newdir/", true, tmp.path(), {notFound("newdir/")}},
        {"sub\\", true, tmp / "Sub", {}},
    };
    for (const Case& c : cases) {
        const rt::DWORD flags = c.save ? rt::OFN_PATHMUSTEXIST : rt::OFN_FILEMUSTEXIST;
        const Outcome out = Open(
            tmp.path(), flags, [&](const FileDialogParts& d) { TypeName(d, c.typed); }, c.boxes.size(), c.save);
        EXPECT_FALSE(out.chosen) << c.typed << ": " << out.buffer;
        EXPECT_EQ(out.folder, c.folder) << c.typed;
        EXPECT_EQ(out.boxes, c.boxes) << c.typed;
    }
}

// A name to save under must take the file: in a folder that refuses every
// write (a read-only mount) the save dialog says so and stays open, for a
// new name and for one that is there; elsewhere it answers the name.
TEST(FileDialog, TheSaveDialogRefusesANameThatCannotBeWritten)
{
    systest::TempDir tmp;
    ::mkdir((tmp / "src").c_str(), 0755);
    ::mkdir((tmp / "ro").c_str(), 0755);
    systest::writeFile(tmp / "src/old.txt", "o");
    auto mount = kvtest::TestMount::BindReadOnly(tmp / "src", tmp / "ro");
    if (!mount.ok()) GTEST_SKIP() << mount.skipReason();
    const std::string refused = "\nThe file cannot be saved here: The media is write protected.";
    const struct Case {
        std::string folder;
        std::string typed;
        Names boxes;
    } cases[] = {
        {tmp / "ro", "old.txt", {"old.txt" + refused}},
        {tmp / "ro", "new.txt", {"new.txt" + refused}},
        {tmp / "src", "old.txt", {}},
        {tmp / "src", "new.txt", {}},
    };
    for (const Case& c : cases) {
        const Outcome out = Open(
            c.folder, rt::OFN_PATHMUSTEXIST, [&](const FileDialogParts& d) { TypeName(d, c.typed); },
            c.boxes.size(), true);
        EXPECT_EQ(out.chosen, c.boxes.empty()) << c.folder << " " << c.typed;
        EXPECT_EQ(out.boxes, c.boxes) << c.folder << " " << c.typed;
        if (out.chosen) {
            EXPECT_EQ(rt::ToNative(out.buffer), c.folder + "/" + c.typed);
        }
    }
}

// The folder browser lists folders only and answers the folder chosen in
// the list, typed, or shown.
TEST(FileDialog, TheFolderBrowserAnswersTheFolderChosen)
{
    OddNames odd;
    const struct Case {
        const char* what;
        std::function<void(const FileDialogParts&)> user;
        std::string answer;  // "" for none
        std::size_t boxes;
    } cases[] = {
        {"shown", [](const FileDialogParts& d) { PressReturn(d.name); }, odd.tmp.path(), 0},
        {"marked",
         [](const FileDialogParts& d) {
             d.list->setCurrentIndex(d.index("sub|FE"));
             PressReturn(d.name);
         },
         odd.badFolder, 0},
        {"typed", [](const FileDialogParts& d) { TypeName(d, "SUB|fe"); }, odd.badFolder, 0},
        {"not there", [](const FileDialogParts& d) { TypeName(d, "nosuch"); }, "", 1},
    };
    for (const Case& c : cases) {
        Names listed;
        std::size_t boxes = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++boxes;
                box->accept();
            }
        });
        answer.start(10);
        QTimer::singleShot(0, [&] {
            const FileDialogParts d = FileDialogParts::Find();
            if (!d.ok()) return;
            d.dlg->enter(odd.tmp.path());
            listed = d.names();
            c.user(d);
            kvtest::RunUntil([&] { return boxes >= c.boxes; });
            if (d.dlg->isVisible()) d.dlg->reject();
        });
        std::string name(rt::MAX_PATH, '\0');
        rt::BROWSEINFOA bi;
        bi.hwndOwner = 0;
        bi.pszDisplayName = name.data();
        bi.lpszTitle = "Select a Folder, then Press OK";
        bi.ulFlags = rt::BIF_EDITBOX;
        const rt::PIDLIST item = rt::SHBrowseForFolder(&bi);
        EXPECT_EQ(listed, Names{"sub|FE"}) << c.what;
        EXPECT_EQ(boxes, c.boxes) << c.what;
        if (c.answer.empty()) {
            EXPECT_EQ(item, 0) << c.what;
            continue;
        }
        ASSERT_GT(item, 0) << c.what;
        ASSERT_NE(rt::SHGetPathFromIDList(item, name.data()), 0) << c.what;
        EXPECT_EQ(rt::ToNative(name.c_str()), c.answer) << c.what;
        rt::CoTaskMemFree(item);
    }
}

// Files that come and go while the dialog is open come and go in its list;
// the item marked stays marked.
TEST(FileDialog, TheListFollowsItsFolder)
{
    systest::TempDir tmp;
    for (const char* f : {"a.txt", "keep.txt"}) systest::writeFile(tmp / f, f);
    bool came = false, went = false, kept = false;
    Open(tmp.path(), 0, [&](const FileDialogParts& d) {
        d.list->setCurrentIndex(d.index("keep.txt"));
        systest::writeFile(tmp / "new\xff.txt", "n");
        came = kvtest::RunUntil([&] { return d.index("new|FF.txt").isValid(); }, 5000);
        fs::remove(tmp / "a.txt");
        went = kvtest::RunUntil([&] { return !d.index("a.txt").isValid(); }, 5000);
        kept = d.list->selectionModel()->isSelected(d.index("keep.txt")) && d.name->text() == QStringLiteral("keep.txt");
    });
    EXPECT_TRUE(came);
    EXPECT_TRUE(went);
    EXPECT_TRUE(kept);
}

// A folder that cannot be read is not shown as an empty one.
TEST(FileDialog, AFolderThatCannotBeReadSaysSo)
{
    systest::TempDir tmp;
    const std::string locked = tmp / "locked", gone = tmp / "gone";
    for (const std::string& dir : {locked, gone}) ::mkdir(dir.c_str(), 0755);
    systest::writeFile(locked + "/a.txt", "a");
    ::chmod(locked.c_str(), 0);
    const bool lockedOut = ::access(locked.c_str(), R_OK) != 0;  // root reads it all the same
    QString lockedText, goneText;
    bool goneTold = false;
    Open(gone, 0, [&](const FileDialogParts& d) {
        auto* error = d.dlg->findChild<QLabel*>(QStringLiteral("folderError"));
        ::rmdir(gone.c_str());
        goneTold = kvtest::RunUntil([&] { return error->isVisible(); }, 5000);
        goneText = error->text();
        d.dlg->enter(locked);
        lockedText = error->isVisible() ? error->text() : QString();
    });
    ::chmod(locked.c_str(), 0755);
    EXPECT_TRUE(goneTold) << "a folder removed while shown";
    EXPECT_EQ(goneText.toStdString(), "This folder cannot be read: The system cannot find the file specified.");
    if (lockedOut) {
        EXPECT_EQ(lockedText.toStdString(), "This folder cannot be read: Access is denied.");
    } else {
        EXPECT_TRUE(lockedText.isEmpty()) << "read by root";
    }
}

// The detail view sorts by the column clicked, folders first.
TEST(FileDialog, TheDetailViewSortsByTheColumnClicked)
{
    systest::TempDir tmp;
    ::mkdir((tmp / "zz").c_str(), 0755);
    systest::writeFile(tmp / "file-10.txt", "ccc");
    systest::writeFile(tmp / "file-2.txt", "a");
    systest::writeFile(tmp / "b.md", "bb");
    const struct {
        int column;
        Qt::SortOrder order;
        Names names;
    } cases[] = {
        {0, Qt::AscendingOrder, {"zz", "b.md", "file-2.txt", "file-10.txt"}},
        {0, Qt::DescendingOrder, {"zz", "file-10.txt", "file-2.txt", "b.md"}},
        {1, Qt::AscendingOrder, {"zz", "file-2.txt", "b.md", "file-10.txt"}},
        {2, Qt::AscendingOrder, {"zz", "b.md", "file-2.txt", "file-10.txt"}},
    };
    for (const auto& c : cases) {
        Names listed;
        Open(tmp.path(), 0, [&](const FileDialogParts& d) {
            d.tree->header()->setSortIndicator(c.column, c.order);
            listed = d.names();
        });
        EXPECT_EQ(listed, c.names) << c.column;
    }
}

// The list shows every name whole, a long one too, and keeps the item marked
// when the view changes.
TEST(FileDialog, TheListShowsEveryNameWhole)
{
    systest::TempDir tmp;
    ::mkdir((tmp / "a").c_str(), 0755);
    const std::string longName = "a rather long name of a file, longer than most, \xff.txt";
    for (const std::string& f : {tmp / "b.txt", tmp / longName}) systest::writeFile(f, "x");
    std::vector<int> cut;
    bool kept = false;
    Open(tmp.path(), 0, [&](const FileDialogParts& d) {
        d.tree->setCurrentIndex(d.index("b.txt"));
        d.dlg->findChild<QAbstractButton*>(QStringLiteral("listModeButton"))->click();
        kvtest::RunUntil([&] { return d.list->isVisible(); });
        kept = d.list->selectionModel()->isSelected(d.index("b.txt"));
        for (int row = 0; row < d.model->rowCount(); ++row) {
            const QModelIndex i = d.model->index(row, 0);
            const int need = d.list->fontMetrics().horizontalAdvance(i.data().toString());
            if (d.list->visualRect(i).width() < need) cut.push_back(row);
        }
    });
    EXPECT_TRUE(cut.empty()) << "names cut: " << cut.size();
    EXPECT_TRUE(kept);
}

// Names beginning with a dot are listed only when the user asks for them.
TEST(FileDialog, HiddenFilesShowWhenAsked)
{
    systest::TempDir tmp;
    systest::writeFile(tmp / ".secret", "s");
    systest::writeFile(tmp / "open.txt", "o");
    Names before, shown, after;
    Open(tmp.path(), 0, [&](const FileDialogParts& d) {
        before = d.names();
        QAction* hidden = d.action("showHiddenAction");
        hidden->toggle();
        shown = d.names();
        hidden->toggle();
        after = d.names();
    });
    EXPECT_EQ(before, Names{"open.txt"});
    EXPECT_EQ(shown, (Names{".secret", "open.txt"}));
    EXPECT_EQ(after, Names{"open.txt"});
}

// A new name is a virtual name: its escapes are its bytes; a separator,
// "." or "..", or another item's name is refused with a reason.
TEST(FileDialog, RenamesTakeVirtualNames)
{
    const struct Case {
        const char* typed;
        std::string after;  // the file's native name afterwards
        const char* box;    // the refusal, or none
    } cases[] = {
        {"re|FFnamed.txt", "re\xffnamed.txt", nullptr},
        {"BAD|ff.TXT", "BAD\xff.TXT", nullptr},  // another case: the item itself takes it
        {"bad|ff.txt", "bad\xff.txt", nullptr},  // the same bytes: nothing to do
        {"a\\b", "bad\xff.txt", "\"a\\b\" is no name for a file or folder."},
        {"a/b", "bad\xff.txt", "\"a/b\" is no name for a file or folder."},
        {"..", "bad\xff.txt", "\"..\" is no name for a file or folder."},
        {"OTHER.txt", "bad\xff.txt", "\"OTHER.txt\" is the name of another item here."},
        // Blanks typed at the ends go; written as escapes they are the name's.
        {"  spaced. txt  ", "spaced. txt", nullptr},
        {"bad|ff.txt ", "bad\xff.txt", nullptr},
        {"   ", "bad\xff.txt", nullptr},
        {"|20kept|20", " kept ", nullptr},
    };
    for (const Case& c : cases) {
        systest::TempDir tmp;
        systest::writeFile(tmp / "bad\xff.txt", "b");
        systest::writeFile(tmp / "other.txt", "o");
        bool took = false;
        Names listed;
        const Outcome out = Open(
            tmp.path(), 0,
            [&](const FileDialogParts& d) {
                took = d.model->setData(d.index("bad|FF.txt"), QString::fromUtf8(c.typed), Qt::EditRole);
                kvtest::RunUntil([&] { return d.index(rt::VirtualName(c.after)).isValid(); });
                listed = d.names();
            },
            c.box ? 1 : 0);
        EXPECT_EQ(took, c.box == nullptr && c.after != "bad\xff.txt") << c.typed;
        EXPECT_TRUE(fs::exists(tmp / c.after)) << c.typed;
        EXPECT_EQ(out.boxes, c.box ? Names{c.box} : Names{}) << c.typed;
        EXPECT_NE(std::find(listed.begin(), listed.end(), rt::VirtualName(c.after)), listed.end()) << c.typed;
    }
}

// Asked without filters, the dialog lists every file and its list of types is empty.
TEST(FileDialog, WithoutFiltersEveryFileShows)
{
    systest::TempDir tmp;
    for (const char* f : {"a.txt", "Notes", "b.prg"}) systest::writeFile(tmp / f, f);
    Names listed;
    int types = -1;
    bool typesEnabled = true;
    QTimer::singleShot(0, [&] {
        const FileDialogParts d = FileDialogParts::Find();
        if (!d.ok()) return;
        listed = d.names();
        types = d.types->count();
        typesEnabled = d.types->isEnabled();
        d.dlg->reject();
    });
    rt::DialogRequest r;
    r.kind = rt::DialogKind::FileSave;
    r.folder = tmp.path();
    EXPECT_FALSE(rt::ShowSystemDialog(r).accepted);
    EXPECT_EQ(listed, (Names{"a.txt", "b.prg", "Notes"}));
    EXPECT_EQ(types, 0);
    EXPECT_FALSE(typesEnabled);
}
