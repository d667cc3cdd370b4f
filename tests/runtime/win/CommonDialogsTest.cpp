// The open, save and folder dialogs of the Windows-call layer: what they ask
// the system dialog for, and how the answer comes back in the buffers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileIconProvider>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/FileDialogParts.h"
#include "support/GuiTest.h"
#include "support/ScriptedAnswers.h"
#include "sys/Paths.h"
#include "win/CommonDialogs.h"

using namespace rt;
using kvtest::FileDialogParts;
using kvtest::ScriptedDialogs;
using systest::TempDir;

namespace {

// The length of 45 is given because the literal holds NULs, which would end a C-string read early.
// The bytes are three description/mask pairs, each part NUL-ended, and a final extra NUL closes
// the list. This is why the dialog sees exactly three filters.
const std::string kFilters = std::string("Text\0*.txt\0Sources\0*.prg;*.ch\0All Files\0*.*\0\0", 45);

// Gives an OPENFILENAMEA whose lpstrFile points into a 260-byte zeroed `bytes`, so a test can
// compare every byte afterwards. `bytes` is initialised before the constructor body runs, so
// data() is valid there. A copy of a Buffer would still point at the original's bytes, so each
// test uses it in place.
struct Buffer {
    std::string bytes = std::string(260, '\0');
    OPENFILENAMEA ofn;
    Buffer(DWORD flags, const char* title = "Pick", const char* filter = kFilters.c_str(), const char* dir = "")
    {
        ofn.lStructSize = 76;
        ofn.lpstrFilter = filter;
        // The index counts from one, so 2 picks the second pair, "Sources", which the tests expect
        // as the current filter.
        ofn.nFilterIndex = 2;
        ofn.lpstrFile = bytes.data();
        ofn.nMaxFile = DWORD(bytes.size());
        ofn.lpstrInitialDir = dir;
        ofn.lpstrTitle = title;
        ofn.Flags = flags;
    }
};

// The folder browser as the demonstration asks for it.
struct Browse {
    // Receives the chosen item's display name and has room for MAX_PATH bytes. SHGetPathFromIDList
    // later writes into the same storage.
    std::string name = std::string(MAX_PATH, '\0');
    BROWSEINFOA bi;
    explicit Browse(decltype(bi.ulFlags) flags, decltype(bi.hwndOwner) owner = 0)
    {
        bi.hwndOwner = owner;
        bi.pszDisplayName = name.data();
        bi.lpszTitle = "Select a Folder, then Press OK";
        bi.ulFlags = flags;
    }
};

// Enter in the real browser's name field: a box it raises is answered and
// its text kept in `told`. Answers whether the browser stays open.
bool PressOk(const FileDialogParts& d, QString& told)
{
    // The timer is queued before Enter is sent. If handling Enter raises a modal box, the box's
    // own event loop runs the timer, and it records and accepts the box. If no box comes up,
    // `told` is left unchanged.
    QTimer::singleShot(0, [&told] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            box->accept();
        }
    });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(d.name, &enter);
    // This is read after sendEvent returns, so it shows whether the Enter was refused (dialog
    // still shown) or accepted.
    return d.dlg->isVisible();
}

}  // namespace

TEST(CommonDialogs, FlagsFiltersTitleAndFolderReachTheDialog)
{
    TempDir tmp;
    const std::string start = ToVirtual(tmp.path());
    struct Case {
        const char* what;
        bool open;
        DWORD flags;
        bool multi, fileMust, pathMust;
    } cases[] = {
        {"open, several", true, OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, true, true, true},
        {"open, one, path only", true, OFN_EXPLORER | OFN_PATHMUSTEXIST, false, false, true},
        {"save never several", false, OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, false, false, false},
    };
    // No answers are scripted here, so each call comes back as a cancel, returns 0, and records
    // exactly one request. OFN_FILEMUSTEXIST alone gives pathMustExist too, as the first case
    // shows. A save request never allows several files, even when the flag asks for it.
    for (const Case& c : cases) {
        ScriptedDialogs script;
        Buffer b(c.flags, "Pick", kFilters.c_str(), start.c_str());
        EXPECT_EQ(c.open ? GetOpenFileNameA(&b.ofn) : GetSaveFileNameA(&b.ofn), 0) << c.what;
        ASSERT_EQ(script.requests().size(), 1u) << c.what;
        const DialogRequest r = script.requests().front();
        EXPECT_EQ(r.kind, c.open ? DialogKind::FileOpen : DialogKind::FileSave) << c.what;
        EXPECT_EQ(r.title, "Pick");
        // The start folder is given as a virtual path and reaches the request as the native path
        // again.
        EXPECT_EQ(r.folder, tmp.path());
        EXPECT_EQ(r.multiSelect, c.multi) << c.what;
        EXPECT_EQ(r.fileMustExist, c.fileMust) << c.what;
        EXPECT_EQ(r.pathMustExist, c.pathMust) << c.what;
        ASSERT_EQ(r.filters.size(), 3u);
        EXPECT_EQ(r.filters[1].description, "Sources");
        EXPECT_EQ(r.filters[1].mask, "*.prg;*.ch");
        EXPECT_EQ(r.filterIndex, 2);
        EXPECT_EQ(b.bytes, std::string(260, '\0')) << "a cancel leaves the buffer";
    }
    // A null filter and empty title and folder give empty fields in the request, not defaults.
    ScriptedDialogs script;
    Buffer none(OFN_EXPLORER, "", nullptr, "");
    GetOpenFileNameA(&none.ofn);
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_TRUE(script.requests().front().filters.empty());
    EXPECT_EQ(script.requests().front().folder, "");
    EXPECT_EQ(script.requests().front().title, "");
}

TEST(CommonDialogs, AnswersComeBackInTheWindowsBufferWithVirtualPaths)
{
    TempDir tmp;
    const std::string folder = ToVirtual(tmp.path());
    const std::string root = ToVirtual("/");
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        DWORD flags;
        V answer;
        std::string text;  // before the trailing NULs
    } cases[] = {
        {"one file", OFN_EXPLORER, {tmp / "a.txt"}, folder + "\\a.txt"},
        {"one of a multi-select", OFN_EXPLORER | OFN_ALLOWMULTISELECT, {tmp / "a.txt"}, folder + "\\a.txt"},
        {"three files",
         OFN_EXPLORER | OFN_ALLOWMULTISELECT,
         {tmp / "a.txt", tmp / "b c.txt", tmp / "d"},
         folder + std::string("\0a.txt\0b c.txt\0d", 16)},
        {"two in the root", OFN_EXPLORER | OFN_ALLOWMULTISELECT, {"/x.txt", "/y.txt"},
         root + std::string("\0x.txt\0y.txt", 12)},
    };
    // With one file, the buffer holds its full virtual path, even when multi-select is allowed.
    // With several files, it holds the folder, then each name after a NUL. In the root, the names
    // follow the root text directly, without a separator being added. For example, "\0a.txt\0b
    // c.txt\0d" is 16 bytes.
    for (const Case& c : cases) {
        ScriptedDialogs script({DialogAnswer::choose(c.answer)});
        Buffer b(c.flags);
        EXPECT_NE(GetOpenFileNameA(&b.ofn), 0) << c.what;
        // Everything after the text must stay NUL, which also ends the list with the double NUL.
        EXPECT_EQ(b.bytes, c.text + std::string(260 - c.text.size(), '\0')) << c.what;
    }
}

TEST(CommonDialogs, ASelectionLongerThanTheBufferIsRefusedNotCut)
{
    TempDir tmp;
    std::vector<std::string> many;
    // Thirty names of about 24 characters, plus the folder, far exceed the 260-byte buffer. The
    // second answer is a single name of 300 characters, which alone is too long.
    for (int i = 0; i < 30; ++i) many.push_back(tmp / ("a-rather-long-name-" + std::to_string(i) + ".txt"));
    ScriptedDialogs script({DialogAnswer::choose(many), DialogAnswer::choose({tmp / std::string(300, 'n')})});
    Buffer multi(OFN_EXPLORER | OFN_ALLOWMULTISELECT);
    // The call fails rather than writing a cut list, so the buffer stays all NUL.
    EXPECT_EQ(GetOpenFileNameA(&multi.ofn), 0);
    EXPECT_EQ(multi.bytes, std::string(260, '\0'));
    Buffer single(OFN_EXPLORER);
    EXPECT_EQ(GetSaveFileNameA(&single.ofn), 0);
    EXPECT_EQ(single.bytes, std::string(260, '\0'));
}

TEST(CommonDialogs, FolderBrowserAnswersAnItemListWithNameAndPath)
{
    TempDir tmp;
    std::filesystem::create_directory(tmp / "Äpfel und Birnen");
    systest::writeFile(tmp / "file.txt", "x");
    auto app = std::make_shared<XbpDialog>();
    app->create(AppDesktop(), {}, Point{10, 10}, Size{300, 200}, {}, false);

    // The four answers are used in order by the four calls below: a folder, a file, a path that
    // does not exist, and a cancel.
    ScriptedDialogs script({DialogAnswer::choose({tmp / "Äpfel und Birnen"}), DialogAnswer::choose({tmp / "file.txt"}),
                            DialogAnswer::choose({tmp / "gone"}), DialogAnswer::cancel()});
    Browse b(BIF_EDITBOX | BIF_VALIDATE, app->getHWND());
    std::string& name = b.name;
    BROWSEINFOA& bi = b.bi;

    // A nonzero item list stands for the choice, and the display name buffer gets only the last
    // part of the path.
    const PIDLIST folder = SHBrowseForFolder(&bi);
    ASSERT_GT(folder, 0);
    EXPECT_STREQ(name.c_str(), "Äpfel und Birnen");
    ASSERT_NE(SHGetPathFromIDList(folder, name.data()), 0);
    EXPECT_STREQ(name.c_str(), (ToVirtual(tmp.path()) + "\\Äpfel und Birnen").c_str());
    CoTaskMemFree(folder);
    // After CoTaskMemFree, the same item list no longer resolves, so the lookup fails.
    EXPECT_EQ(SHGetPathFromIDList(folder, name.data()), 0) << "a released item list";

    const PIDLIST file = SHBrowseForFolder(&bi);
    EXPECT_NE(SHGetPathFromIDList(file, name.data()), 0) << "a file is a file-system item";
    const PIDLIST gone = SHBrowseForFolder(&bi);
    ASSERT_GT(gone, 0);
    // The browser still returns an item for the missing path, but that item has no file-system
    // path.
    EXPECT_EQ(SHGetPathFromIDList(gone, name.data()), 0) << "no file-system item";
    EXPECT_EQ(SHBrowseForFolder(&bi), 0) << "cancel";

    const auto requests = script.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].kind, DialogKind::Folder);
    EXPECT_EQ(requests[0].prompt, "Select a Folder, then Press OK");
    EXPECT_TRUE(requests[0].editBox);
    EXPECT_EQ(requests[0].owner, PartRef(app));
    // This fifth call has no scripted answer left. Only the request it records is checked: with
    // the flags cleared there is no edit box, and with a zero hwndOwner the owner is null.
    bi.ulFlags = 0;
    bi.hwndOwner = 0;
    SHBrowseForFolder(&bi);
    EXPECT_FALSE(script.requests().back().editBox);
    EXPECT_EQ(script.requests().back().owner, nullptr);
    app->destroy();
}

// The real folder browser: its prompt asks the user to press OK, and its
// button says so; without the edit box it has no name field.
TEST(CommonDialogs, TheRealFolderBrowsersButtonIsTheOKItsPromptNames)
{
    TempDir tmp;
    // No answers are scripted, so the real dialog opens. The zero-delay timer runs inside its
    // modal loop and finds it there.
    for (const bool editBox : {true, false}) {
        QString prompt, button;
        // This starts as the opposite of the expected value, so the check below fails if the
        // dialog is never found.
        bool nameField = !editBox;
        QTimer::singleShot(0, [&] {
            const FileDialogParts d = FileDialogParts::Find();
            if (!d.ok()) return;
            prompt = d.dlg->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
            button = d.dlg->findChild<QPushButton*>(QStringLiteral("acceptButton"))->text();
            nameField = d.name->isVisible();
            // Rejecting the dialog ends the modal loop, so SHBrowseForFolder returns 0 as on a
            // cancel.
            d.dlg->reject();
        });
        Browse b(editBox ? BIF_EDITBOX : 0);
        EXPECT_EQ(SHBrowseForFolder(&b.bi), 0);
        EXPECT_EQ(prompt.toStdString(), "Select a Folder, then Press OK");
        EXPECT_EQ(button.toStdString(), "OK");
        EXPECT_EQ(nameField, editBox);
    }
}

// The real folder browser keeps a folder open whose path the caller's buffer
// cannot take, and tells why, rather than answering nothing as on a Cancel.
TEST(CommonDialogs, TheRealFolderBrowserRefusesAFolderItsBufferCannotTake)
{
    TempDir tmp;
    // A 250-character name below the temporary folder gives a virtual path longer than the
    // MAX_PATH name buffer can hold.
    const std::string deep = tmp / std::string(250, 'd');
    ASSERT_TRUE(std::filesystem::create_directory(deep));
    std::filesystem::create_directory(tmp / "short");
    struct Case {
        std::string folder;
        bool refused;
    } cases[] = {{deep, true}, {tmp / "short", false}};
    for (const Case& c : cases) {
        QString told;
        bool stillOpen = false;
        QTimer::singleShot(0, [&] {
            const FileDialogParts d = FileDialogParts::Find();
            if (!d.ok()) return;
            d.dlg->enter(c.folder);
            stillOpen = PressOk(d, told);
            // A refused OK leaves the browser open, so it must be rejected here or
            // SHBrowseForFolder would never return.
            if (stillOpen) d.dlg->reject();
        });
        Browse b(BIF_EDITBOX);
        std::string& name = b.name;
        const PIDLIST item = SHBrowseForFolder(&b.bi);
        EXPECT_EQ(stillOpen, c.refused) << c.folder;
        if (c.refused) {
            EXPECT_EQ(item, 0);
            // Only the start of the message is checked, so the text after it may change.
            EXPECT_TRUE(told.startsWith(QStringLiteral("The folder's path is too long"))) << told.toStdString();
        } else {
            ASSERT_GT(item, 0);
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
            ASSERT_NE(SHGetPathFromIDList(item, name.data()), 0);
            EXPECT_STREQ(name.c_str(), (ToVirtual(tmp.path()) + "\\short").c_str());
            CoTaskMemFree(item);
        }
    }
}

// The real folder browser on a folder that another program removes says so
// on OK and stays open, rather than answering nothing as on a Cancel; the
// folder above can then be chosen.
TEST(CommonDialogs, TheRealFolderBrowserTellsOfAFolderRemovedWhileShown)
{
    TempDir tmp;
    const std::string gone = tmp / "gone";
    ASSERT_TRUE(std::filesystem::create_directory(gone));
    QString told;
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        const FileDialogParts d = FileDialogParts::Find();
        if (!d.ok()) return;
        // The folder is entered while it exists and is removed before OK, so only the check made
        // on OK can catch it.
        d.dlg->enter(gone);
        std::filesystem::remove(gone);
        stillOpen = PressOk(d, told);
        if (!stillOpen) return;
        d.dlg->enter(tmp.path());
        // `told` keeps the first box's text unless this OK raises another box, so the check on "no
        // longer exists" below still applies.
        PressOk(d, told);
    });
    Browse b(BIF_EDITBOX);
    std::string& name = b.name;
    const PIDLIST item = SHBrowseForFolder(&b.bi);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(told.contains(QStringLiteral("no longer exists"))) << told.toStdString();
    ASSERT_GT(item, 0);
    ASSERT_NE(SHGetPathFromIDList(item, name.data()), 0);
    // The item chosen is the parent, the temporary folder itself.
    EXPECT_STREQ(name.c_str(), ToVirtual(tmp.path()).c_str());
    CoTaskMemFree(item);
}

// The real file dialog's list shows each file's size and date whole: every
// column is as wide as what it holds needs.
TEST(CommonDialogs, TheRealDialogShowsSizesAndDatesWhole)
{
    TempDir tmp;
    systest::writeFile(tmp / "small.txt", "x");
    systest::writeFile(tmp / "middle.txt", std::string(65000, 'x'));
    systest::writeFile(tmp / "large.bin", "");
    // 1536 << 20 is 1,610,612,736 bytes, set as a sparse size, so the size column gets a long
    // value without writing that data. Together with the 1-byte and 65,000-byte files, the sizes
    // span several magnitudes.
    std::filesystem::resize_file(std::filesystem::path(tmp / "large.bin"), std::uintmax_t(1536) << 20);  // sparse
    // All three files get the same time, 200 days in the past.
    const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 200);
    for (const char* n : {"small.txt", "middle.txt", "large.bin"})
        std::filesystem::last_write_time(std::filesystem::path(tmp / n), earlier);
    struct Column {
        int width = 0, need = 0;
    };
    Column size, date;
    int rows = 0;
    QTimer::singleShot(0, [&] {
        const FileDialogParts d = FileDialogParts::Find();
        if (!d.ok()) return;
        // Only the detail view shows the size and date columns.
        d.dlg->findChild<QAbstractButton*>(QStringLiteral("detailModeButton"))->click();
        QTreeView* view = d.tree;
        // The listing loads asynchronously, so this waits for all three rows before measuring.
        kvtest::RunUntil([&] { return view->isVisible() && d.model->rowCount() >= 3; });
        rows = d.model->rowCount();
        // What the list's delegate asks for each cell of a column.
        auto column = [&](int c) {
            QStyleOptionViewItem option;
            option.initFrom(view);
            // The column's width is compared with the widest size hint the delegate gives for any
            // row. Column 1 is the size and column 3 is the date.
            Column col{view->columnWidth(c), 0};
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = view->model()->index(row, c, view->rootIndex());
                col.need = std::max(col.need, view->itemDelegateForIndex(index)->sizeHint(option, index).width());
            }
            return col;
        };
        size = column(1);
        date = column(3);
        d.dlg->reject();
    });
    const std::string start = ToVirtual(tmp.path());
    Buffer b(OFN_EXPLORER, "Pick", nullptr, start.c_str());
    EXPECT_EQ(GetOpenFileNameA(&b.ofn), 0);
    // This requires all three rows, so an empty listing cannot pass the width checks with no rows
    // measured.
    ASSERT_EQ(rows, 3) << "the folder was not listed";
    EXPECT_GE(size.width, size.need) << "sizes cut";
    EXPECT_GE(date.width, date.need) << "dates cut";
}

// The real dialog, answered by the user: the runtime's file dialog, modal,
// with the title, filters and start folder asked for.
TEST(CommonDialogs, TheRealDialogShowsWhatWasAskedAndTakesTheUsersChoice)
{
    TempDir tmp;
    systest::writeFile(tmp / "a.txt", "a");
    systest::writeFile(tmp / "b.prg", "b");
    systest::writeFile(tmp / "Notes", "n");
    std::filesystem::create_directory(tmp / "sub");
    const std::string start = ToVirtual(tmp.path());
    QString title, filter;
    std::string directory;
    QStringList filters;
    std::vector<std::string> sources, all;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        const FileDialogParts d = FileDialogParts::Find();
        if (!d.ok()) return;
        modal = d.dlg->isModal();
        title = d.dlg->windowTitle();
        directory = d.dlg->folder();
        for (int i = 0; i < d.types->count(); ++i) filters << d.types->itemText(i);
        filter = d.types->currentText();
        sources = d.names();
        // The test switches to "All Files" to list every name, then back to "Sources" before
        // typing, so the Return is made under the filter that was asked for.
        d.types->setCurrentIndex(2);
        all = d.names();
        d.types->setCurrentIndex(1);
        d.name->setText(QStringLiteral("b.prg"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(d.name, &enter);
    });
    Buffer b(OFN_EXPLORER | OFN_FILEMUSTEXIST, "Choose a Source", kFilters.c_str(), start.c_str());
    EXPECT_NE(GetOpenFileNameA(&b.ofn), 0);
    EXPECT_TRUE(modal);
    EXPECT_EQ(title.toStdString(), "Choose a Source");
    EXPECT_EQ(directory, tmp.path());
    EXPECT_EQ(filters, QStringList({"Text", "Sources", "All Files"})) << "the list shows the descriptions as given";
    EXPECT_EQ(filter.toStdString(), "Sources") << "the filter asked for";
    using Names = std::vector<std::string>;
    EXPECT_EQ(sources, (Names{"sub", "b.prg"})) << "folders first, then what the filter fits";
    // "*.*" is every name, with a dot or without.
    EXPECT_EQ(all, (Names{"sub", "a.txt", "b.prg", "Notes"}));
    // One file chosen is answered as the virtual start folder, a backslash and the name.
    EXPECT_STREQ(b.bytes.c_str(), (start + "\\b.prg").c_str());

    // A name in a folder that does not exist is refused while the path must exist; then the user cancels.
    bool warned = false, stillOpen = false;
    QTimer::singleShot(0, [&] {
        const FileDialogParts d = FileDialogParts::Find();
        if (!d.ok()) return;
        d.name->setText(QStringLiteral("nosuch/x.txt"));
        // This inner timer is queued before Enter, so it runs in the warning box's own loop and
        // answers it.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warned = box->text().startsWith(QStringLiteral("The folder does not exist:\n"));
                box->accept();
            }
        });
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(d.name, &enter);
        // This is read after Enter is handled. It is true when the missing folder was refused and
        // the dialog stayed open.
        stillOpen = d.dlg->isVisible();
        d.dlg->reject();
    });
    Buffer cancelled(OFN_EXPLORER | OFN_PATHMUSTEXIST, "Save", nullptr, start.c_str());
    EXPECT_EQ(GetSaveFileNameA(&cancelled.ofn), 0);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(cancelled.bytes, std::string(260, '\0'));
}

// The real dialog's type column names a file by its extension, as the
// folder's listing gives it, without asking what the file holds; the icons
// are the ones Qt's own provider gives.
TEST(CommonDialogs, TheRealDialogNamesAFilesTypeByItsExtension)
{
    TempDir tmp;
    systest::writeFile(tmp / "a.txt", "a");
    systest::writeFile(tmp / "Notes", "b");
    systest::writeFile(tmp / "pack.tar.gz", "not really packed");
    // The HTML name holds PDF-like contents, so a type taken from the contents would differ from
    // "HTML File".
    systest::writeFile(tmp / "page.html", "%PDF-1.4");  // contents that say otherwise
    std::filesystem::create_directory(tmp / "sub.d");
    const struct {
        const char* name;
        QString type;
    } cases[] = {
        {"a.txt", "TXT File"}, {"Notes", "File"}, {"pack.tar.gz", "GZ File"}, {"page.html", "HTML File"},
    };
    std::vector<QString> types;
    std::vector<bool> sameIcons;
    QString folderType;
    QTimer::singleShot(0, [&] {
        const FileDialogParts d = FileDialogParts::Find();
        if (!d.ok()) return;
        const QFileIconProvider qts;
        auto image = [](const QIcon& icon) { return icon.pixmap(16).toImage(); };
        for (const auto& c : cases) {
            const QFileInfo info(QString::fromStdString(tmp / c.name));
            // Column 2 of the list is the type column.
            types.push_back(d.index(c.name, 2).data().toString());
            // Asked twice: the second answer comes from what the first looked up.
            for (int i = 0; i < 2; ++i) {
                const QIcon icon = d.index(c.name).data(Qt::DecorationRole).value<QIcon>();
                // Icons are compared as 16-pixel images with those of Qt's own QFileIconProvider.
                // Two checks per file give eight entries in all.
                sameIcons.push_back(!icon.isNull() && image(icon) == image(qts.icon(info)));
            }
        }
        folderType = d.index("sub.d", 2).data().toString();
        d.dlg->reject();
    });
    const std::string start = ToVirtual(tmp.path());
    Buffer b(OFN_EXPLORER, "Pick", nullptr, start.c_str());
    EXPECT_EQ(GetOpenFileNameA(&b.ofn), 0);
    ASSERT_EQ(types.size(), std::size(cases));
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], cases[i].type) << cases[i].name;
    EXPECT_EQ(sameIcons, std::vector<bool>(2 * std::size(cases), true));
    EXPECT_FALSE(folderType.isEmpty());
    // "sub.d" has a dot, yet as a folder it is not named as an extension type.
    EXPECT_FALSE(folderType.endsWith(QStringLiteral(" File"))) << folderType.toStdString();
}
