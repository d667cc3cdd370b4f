// The file dialog's own commands (Delete, Rename, New Folder) are the
// program's: a delete goes to the Trash with the program's question, a
// rename takes no name that fits case twins or another item, New Folder
// makes no case twin of a "New Folder" that is there.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>

#include "gui/App.h"
#include "gui/SystemDialogs.h"
#include "gui/XbpDialog.h"
#include "runtime/sys/SysTestSupport.h"
#include "runtime/win/ShellFileOpTestSupport.h"
#include "support/FileDialogParts.h"
#include "support/GuiTest.h"
#include "win/CommonDialogs.h"

namespace fs = std::filesystem;

namespace {

using kvtest::FileDialogParts;

// Answers, with `button`, every message box that comes up while `step` runs,
// and after it until `expected` came (or a while passed); answers their texts.
std::vector<std::string> AnsweringBoxes(QMessageBox::StandardButton button, const std::function<void()>& step,
                                        std::size_t expected = 0)
{
    std::vector<std::string> texts;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts.push_back(box->text().toStdString());
            box->done(button);
        }
    });
    watch.start(10);
    step();
    QElapsedTimer waited;
    waited.start();
    while (texts.size() < expected && waited.elapsed() < 3000 * kvtest::WaitScale())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return texts;
}

// The open dialog as the program shows it, starting in a folder; the user's
// answer, and in `chosen` the name buffer before its trailing NULs.
bool OpenDialog(const std::string& folder, rt::HWND owner = {}, rt::DWORD flags = 0, std::string* chosen = nullptr)
{
    std::string buffer(260, '\0');
    rt::OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = rt::DWORD(buffer.size());
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = rt::OFN_EXPLORER | flags;
    const bool answered = rt::GetOpenFileNameA(&ofn) != 0;
    if (chosen) *chosen = buffer.substr(0, buffer.find_last_not_of('\0') + 1);
    return answered;
}

}  // namespace

TEST(FileDialogCommands, DeleteRenameAndNewFolderAreTheProgramsOwn)
{
    shelltest::TempDriveC c;
    for (const char* dir : {"work", "work/Proj", "work/proj", "work/lead", "work/new folder", "work/tree"})
        ::mkdir(c.at(dir).c_str(), 0755);
    systest::writeFile(c.at("work/tree/a.txt"), "A");
    shelltest::ScriptedUser user;
    user.answers = {true};
    const std::string trash = c.m_tmp / "data/Trash";
    std::vector<std::string> renameBoxes, newFolderBoxes, deleteBoxes;
    bool renamedTwin = true, renamedFree = false, editsOld = false;
    std::vector<std::string> listedAfter;
    QTimer::singleShot(0, [&] {
        const FileDialogParts d = FileDialogParts::Find();
        ASSERT_TRUE(d.ok());
        // A name that fits case twins is taken for neither, nor made a third.
        renameBoxes = AnsweringBoxes(
            QMessageBox::Ok,
            [&] { renamedTwin = d.model->setData(d.index("lead"), QStringLiteral("PROJ"), Qt::EditRole); },
            1);
        renamedFree = d.model->setData(d.index("lead"), QStringLiteral("lead..old"), Qt::EditRole);
        kvtest::RunUntil([&] { return d.index("lead..old").isValid(); });
        // "New Folder" is there in another case: that one is offered for renaming.
        newFolderBoxes = AnsweringBoxes(QMessageBox::Ok, [&] { d.trigger("newFolderAction"); });
        auto* editor = d.shown()->viewport()->findChild<QLineEdit*>();
        editsOld = editor && editor->isVisible() && editor->text() == QStringLiteral("new folder") &&
                   d.shown()->currentIndex() == d.index("new folder");
        if (editor) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(editor, &escape);
        }
        d.list->selectionModel()->select(d.index("tree"), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // A user who says yes to deleting.
        deleteBoxes = AnsweringBoxes(QMessageBox::Yes, [&] { d.trigger("deleteAction"); });
        listedAfter = d.names();
        d.dlg->reject();
    });
    EXPECT_FALSE(OpenDialog("C:\\work"));

    EXPECT_FALSE(renamedTwin);
    EXPECT_EQ(renameBoxes, std::vector<std::string>{"\"PROJ\" fits several names here that differ only in letter case."});
    EXPECT_TRUE(renamedFree) << "a name with dots";
    EXPECT_TRUE(fs::exists(c.at("work/lead..old")));
    EXPECT_FALSE(fs::exists(c.at("work/PROJ")));
    EXPECT_TRUE(newFolderBoxes.empty());
    EXPECT_TRUE(editsOld);
    EXPECT_FALSE(fs::exists(c.at("work/New Folder")));

    EXPECT_TRUE(deleteBoxes.empty()) << "the program's question, not Qt's";
    EXPECT_EQ(user.questions, std::vector<std::string>{"Are you sure you want to move \"tree\" to the Trash?"});
    EXPECT_FALSE(fs::exists(c.at("work/tree")));
    EXPECT_EQ(systest::readFile(trash + "/files/tree/a.txt"), "A") << "in the Trash";
    EXPECT_EQ(listedAfter, (std::vector<std::string>{"lead..old", "new folder", "Proj", "proj"})) << "read again";
}

// A dialog asked for without a delete of the program's offers none.
TEST(FileDialogCommands, WithoutTheProgramsDeleteTheDialogOffersNone)
{
    systest::TempDir tmp;
    bool offered = true;
    QTimer::singleShot(0, [&] {
        const FileDialogParts d = FileDialogParts::Find();
        if (!d.ok()) return;
        offered = d.action("deleteAction")->isVisible();
        d.dlg->reject();
    });
    rt::DialogRequest r;
    r.folder = tmp.path();
    EXPECT_FALSE(rt::ShowSystemDialog(r).accepted);
    EXPECT_FALSE(offered);
}

// Return in the rename field of a dialog that belongs to a window of the
// program (whose keys the runtime hands on later) renames, or tells why not,
// and opens nothing: the dialog stays in its folder and goes on.
TEST(FileDialogCommands, ReturnInTheRenameFieldOnlyRenames)
{
    shelltest::TempDriveC c;
    for (const char* dir : {"work", "work/Proj", "work/proj", "work/lead"}) ::mkdir(c.at(dir).c_str(), 0755);
    auto owner = std::make_shared<rt::XbpDialog>();
    owner->create(rt::AppDesktop(), {}, rt::Point{20, 40}, rt::Size{600, 400});
    const struct {
        const char* name;
        const char* named;  // what the folder is called afterwards
        std::size_t boxes;
    } cases[] = {
        {"PROJ", "work/lead", 1},  // fits the case twins: refused
        {"lead2", "work/lead2", 0},
    };
    for (const auto& k : cases) {
        std::vector<std::string> boxes;
        std::string folder;
        bool edited = false;
        QTimer::singleShot(0, [&] {
            const FileDialogParts d = FileDialogParts::Find();
            if (!d.ok()) return;
            QAbstractItemView* view = d.shown();
            const QModelIndex item = d.index("lead");
            view->setCurrentIndex(item);
            view->edit(item);
            auto* editor = view->viewport()->findChild<QLineEdit*>();
            if (!editor) return;
            editor->setText(QString::fromLatin1(k.name));
            QPointer<QLineEdit> open(editor);
            edited = true;
            boxes = AnsweringBoxes(
                QMessageBox::Ok,
                [&] {
                    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                                      QStringLiteral("\r")));
                    kvtest::RunUntil([&] { return !open || !open->isVisible(); });
                },
                k.boxes);
            kvtest::DispatchFor();
            folder = d.dlg->folder();
            d.dlg->reject();
        });
        EXPECT_FALSE(OpenDialog("C:\\work", owner->getHWND())) << k.name;
        ASSERT_TRUE(edited) << k.name;
        EXPECT_EQ(boxes.size(), k.boxes) << k.name;
        EXPECT_TRUE(fs::exists(c.at(k.named))) << k.name;
        EXPECT_EQ(folder, c.at("work")) << k.name << ": nothing opened";
    }
    owner->destroy();
}

// New Folder offers a "New Folder" that is there only when it is a folder
// (through a link too): a file or a dangling link of that name is never
// offered for renaming, a free "New Folder (n)" is made instead, in every
// kind of dialog (the folder browser lists no files, so the file could not
// even be shown there).
TEST(FileDialogCommands, NewFolderOffersOnlyAFolderAndElseMakesAFreeName)
{
    const struct Case {
        const char* what;
        rt::DialogKind kind;
        std::vector<std::string> files, folders;
        std::vector<std::pair<std::string, std::string>> links;  // name, target
        std::string offered;  // the name being edited
    } cases[] = {
        {"nothing there", rt::DialogKind::FileOpen, {}, {}, {}, "New Folder"},
        {"a file", rt::DialogKind::FileOpen, {"New Folder"}, {}, {}, "New Folder (2)"},
        {"a file, in the folder browser", rt::DialogKind::Folder, {"New Folder"}, {}, {}, "New Folder (2)"},
        {"a file and the next name in another case", rt::DialogKind::FileOpen, {"New Folder", "new folder (2)"}, {}, {},
         "New Folder (3)"},
        {"a file and a folder of the next name", rt::DialogKind::FileSave, {"New Folder"}, {"New Folder (2)"}, {},
         "New Folder (3)"},
        {"a dangling link", rt::DialogKind::FileOpen, {}, {}, {{"New Folder", "nowhere"}}, "New Folder (2)"},
        {"a link to a folder", rt::DialogKind::FileOpen, {}, {"real"}, {{"New Folder", "real"}}, "New Folder"},
        {"a folder in another case", rt::DialogKind::Folder, {}, {"NEW FOLDER"}, {}, "NEW FOLDER"},
    };
    for (const Case& c : cases) {
        systest::TempDir tmp;
        for (const std::string& f : c.files) systest::writeFile(tmp / f, "notes " + f);
        for (const std::string& f : c.folders) ::mkdir((tmp / f).c_str(), 0755);
        for (const auto& [name, target] : c.links) ASSERT_EQ(::symlink(target.c_str(), (tmp / name).c_str()), 0);
        QString edited, field;
        std::vector<std::string> boxes;
        bool renamed = false;
        QTimer::singleShot(0, [&] {
            const FileDialogParts d = FileDialogParts::Find();
            if (!d.ok()) return;
            boxes = AnsweringBoxes(QMessageBox::Ok, [&] { d.trigger("newFolderAction"); });
            auto* editor = d.shown()->viewport()->findChild<QLineEdit*>();
            if (editor && editor->isVisible()) {
                edited = editor->text();
                // The user names it, as the tester did.
                editor->setText(QStringLiteral("Reports"));
                QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                                  QStringLiteral("\r")));
                renamed = kvtest::RunUntil([&] { return d.index("Reports").isValid(); });
            }
            field = d.name->text();
            d.dlg->reject();
        });
        rt::DialogRequest r;
        r.kind = c.kind;
        r.folder = tmp.path();
        EXPECT_FALSE(rt::ShowSystemDialog(r).accepted) << c.what;
        EXPECT_TRUE(boxes.empty()) << c.what;
        EXPECT_EQ(edited.toStdString(), c.offered) << c.what;
        EXPECT_TRUE(renamed) << c.what;
        EXPECT_TRUE(fs::is_directory(tmp / "Reports")) << c.what;
        // The folder browser's field names the folder marked, by its new name.
        EXPECT_EQ(field.toStdString(), c.kind == rt::DialogKind::Folder ? "Reports" : "") << c.what;
        for (const std::string& f : c.files) EXPECT_EQ(systest::readFile(tmp / f), "notes " + f) << c.what << ": untouched";
        for (const auto& [name, target] : c.links) {
            EXPECT_TRUE(name == c.offered || fs::is_symlink(tmp / name)) << c.what << ": untouched";
        }
    }
}

// The name field holds no name that is gone: a renamed item's takes the new
// name, a deleted one's leaves it, so Open takes what the list shows rather
// than saying "File not found" of the old name. What stays keeps its place.
TEST(FileDialogCommands, TheNameFieldFollowsRenamesAndDeletes)
{
    using Act = std::function<void(const FileDialogParts&)>;
    const Act renameA = [](const FileDialogParts& d) {
        d.model->setData(d.index("a.txt"), QStringLiteral("b.txt"), Qt::EditRole);
    };
    const Act renameToC = [](const FileDialogParts& d) {
        d.model->setData(d.index("a.txt"), QStringLiteral("c.txt"), Qt::EditRole);
    };
    const Act renameC = [](const FileDialogParts& d) {
        d.model->setData(d.index("c.txt"), QStringLiteral("d.txt"), Qt::EditRole);
    };
    const Act remove = [](const FileDialogParts& d) { d.trigger("deleteAction"); };
    const struct Case {
        const char* what;
        bool multi;
        std::vector<const char*> marked;
        Act act;
        std::deque<bool> answers;  // to the delete's questions
        std::size_t boxes;
        std::string field;   // afterwards
        std::string chosen;  // the buffer after Return in the field; "" for none
    } cases[] = {
        {"renamed", false, {"a.txt"}, renameA, {}, 0, "b.txt", "C:\\work\\b.txt"},
        {"renamed, one of several", true, {"a.txt", "c.txt"}, renameA, {}, 0, "\"b.txt\" \"c.txt\"",
         std::string("C:\\work\0b.txt\0c.txt", 19)},
        {"another renamed", false, {"a.txt"}, renameC, {}, 0, "a.txt", "C:\\work\\a.txt"},
        {"rename refused", false, {"a.txt"}, renameToC, {}, 1, "a.txt", "C:\\work\\a.txt"},
        {"deleted", false, {"a.txt"}, remove, {true}, 0, "", ""},
        {"deleted, several", true, {"a.txt", "c.txt"}, remove, {true}, 0, "", ""},
        {"delete declined", false, {"a.txt"}, remove, {false}, 0, "a.txt", "C:\\work\\a.txt"},
    };
    for (const Case& c : cases) {
        shelltest::TempDriveC drive;
        ::mkdir(drive.at("work").c_str(), 0755);
        for (const char* f : {"a.txt", "c.txt"}) systest::writeFile(drive.at(std::string("work/") + f), f);
        shelltest::ScriptedUser user;
        user.answers = c.answers;
        // Every box is answered, also one that comes after the user's Return.
        std::vector<std::string> boxes;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back(box->text().toStdString());
                box->accept();
            }
        });
        watch.start(10);
        QString field;
        QTimer::singleShot(0, [&] {
            const FileDialogParts d = FileDialogParts::Find();
            if (!d.ok()) return;
            for (const char* name : c.marked)
                d.list->selectionModel()->select(d.index(name), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            c.act(d);
            // Once the list shows what the disk has, and the boxes expected came.
            kvtest::RunUntil([&] {
                return d.index("a.txt").isValid() == fs::exists(drive.at("work/a.txt")) &&
                       d.index("c.txt").isValid() == fs::exists(drive.at("work/c.txt")) && boxes.size() >= c.boxes;
            });
            field = d.name->text();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(d.name, &enter);
            if (d.dlg->isVisible()) d.dlg->reject();
        });
        std::string chosen;
        const rt::DWORD flags = rt::OFN_FILEMUSTEXIST | (c.multi ? rt::OFN_ALLOWMULTISELECT : 0);
        EXPECT_EQ(OpenDialog("C:\\work", {}, flags, &chosen), !c.chosen.empty()) << c.what;
        EXPECT_EQ(field.toStdString(), c.field) << c.what;
        EXPECT_EQ(chosen, c.chosen) << c.what;
        EXPECT_EQ(boxes.size(), c.boxes) << c.what << (boxes.empty() ? "" : ": " + boxes.back());
    }
}

// The folder the program works in, and every folder that holds it, keep their
// names: a rename in the dialog would take the program's own folder away from
// it, as a delete would. Any other folder is renamed.
TEST(FileDialogCommands, TheWorkingFolderAndItsParentsAreNotRenamed)
{
    const struct Case {
        const char* what;
        const char* workIn;  // the working folder, below C:\work
        const char* renamed;  // the folder renamed in C:\work
        bool done;
    } cases[] = {
        {"the working folder", "work/here", "here", false},
        {"a folder holding it", "work/outer/deep", "outer", false},
        {"a folder beside it", "work/here", "other", true},
    };
    for (const Case& k : cases) {
        shelltest::TempDriveC c;
        for (const char* dir : {"work", "work/here", "work/outer", "work/outer/deep", "work/other"})
            ::mkdir(c.at(dir).c_str(), 0755);
        ASSERT_EQ(::chdir(c.at(k.workIn).c_str()), 0);
        bool renamed = !k.done;
        std::vector<std::string> boxes;
        QTimer::singleShot(0, [&] {
            const FileDialogParts d = FileDialogParts::Find();
            if (!d.ok()) return;
            boxes = AnsweringBoxes(
                QMessageBox::Ok,
                [&] { renamed = d.model->setData(d.index(k.renamed), QStringLiteral("moved"), Qt::EditRole); },
                k.done ? 0 : 1);
            d.dlg->reject();
        });
        EXPECT_FALSE(OpenDialog("C:\\work")) << k.what;
        EXPECT_EQ(renamed, k.done) << k.what;
        EXPECT_EQ(c.exists(std::string("work/") + k.renamed), !k.done) << k.what;
        EXPECT_EQ(c.exists("work/moved"), k.done) << k.what;
        EXPECT_EQ(boxes, k.done ? std::vector<std::string>{}
                                : std::vector<std::string>{"Cannot rename \"" + std::string(k.renamed) +
                                                           "\": it is a drive or holds the folder the program works in."})
            << k.what;
    }
}
