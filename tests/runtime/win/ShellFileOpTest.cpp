// The shell's file operation on a temporary drive C: copies, moves, renames,
// collisions, the Trash, confirmations and failures.
#include "win/ShellFileOp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <unistd.h>

#include <deque>
#include <map>
#include <filesystem>
#include <regex>

#include "runtime/sys/SysTestSupport.h"
#include "runtime/win/ShellFileOpTestSupport.h"
#include "gui/Events.h"
#include "support/Undeletable.h"
#include "sys/Drives.h"

namespace fs = std::filesystem;
using shelltest::kQuiet;
using shelltest::ScriptedUser;
using systest::readFile;
using systest::writeFile;

namespace {

class ShellFileOp : public ::testing::Test, protected shelltest::TempDriveC {
protected:
    // SetUp gives every test the same tree. The table-driven tests call fresh() again for each
    // case, because each case changes the tree.
    void SetUp() override { fresh(); }
    // C:\src\a.txt, C:\src\sub\b.txt, C:\dst\a.txt, an empty Trash, C:\ the working folder.
    void fresh()
    {
        ASSERT_EQ(::chdir(m_tmp.path().c_str()), 0);
        // Removing both the drive and the data folder empties the Trash, which TempDriveC places
        // under m_tmp/data.
        fs::remove_all(root());
        fs::remove_all(m_tmp / "data");
        ::mkdir(root().c_str(), 0755);
        ::mkdir((m_tmp / "data").c_str(), 0755);
        ASSERT_EQ(::chdir(root().c_str()), 0);
        ::mkdir(at("src").c_str(), 0755);
        ::mkdir(at("src/sub").c_str(), 0755);
        ::mkdir(at("dst").c_str(), 0755);
        writeFile(at("src/a.txt"), "A");
        writeFile(at("src/sub/b.txt"), "B");
        // dst/a.txt holds "old", not "A", so a check can tell a replaced file from a kept one.
        writeFile(at("dst/a.txt"), "old");
    }
};

}  // namespace

// Every case runs quietly, with kQuiet. A name that is taken is therefore never replaced: the new
// item gets " (2)" before its extension, for example "a.txt" becomes "a (2).txt".
TEST_F(ShellFileOp, CopyMoveAndRenameTakeWholeTreesAndNeverReplaceOnCollision)
{
    // One row per operation: the function, its source and target paths, its flags, and the
    // expected state of files and folders afterwards.
    struct Case {
        const char* what;
        int func;
        std::vector<std::string> from, to;
        int flags;
        // Paths in `after` are relative to the drive's root and are checked through at() or
        // exists().
        std::vector<std::pair<std::string, std::string>> after;  // file, content ("" a folder; "-" gone)
    } cases[] = {
        {"copy a folder into a folder", rt::FO_COPY, {"C:\\src"}, {"C:\\dst"}, kQuiet,
         {{"dst/src/a.txt", "A"}, {"dst/src/sub/b.txt", "B"}, {"src/a.txt", "A"}, {"dst/a.txt", "old"}}},
        {"copy onto a name that exists", rt::FO_COPY, {"C:\\src\\a.txt"}, {"C:\\dst\\a.txt"}, kQuiet,
         {{"dst/a.txt", "old"}, {"dst/a (2).txt", "A"}}},
        {"copy a file into its own folder", rt::FO_COPY, {"C:\\src\\a.txt"}, {"C:\\src"}, kQuiet,
         {{"src/a.txt", "A"}, {"src/a (2).txt", "A"}}},
        {"move a folder", rt::FO_MOVE, {"c:\\SRC"}, {"C:\\dst"}, kQuiet,
         {{"dst/src/sub/b.txt", "B"}, {"src", "-"}}},
        {"move onto a name that exists", rt::FO_MOVE, {"C:\\src\\a.txt"}, {"C:\\dst"}, kQuiet,
         {{"dst/a.txt", "old"}, {"dst/a (2).txt", "A"}, {"src/a.txt", "-"}}},
        {"rename a folder", rt::FO_RENAME, {"C:\\src"}, {"C:\\New Name"}, kQuiet,
         {{"New Name/sub/b.txt", "B"}, {"src", "-"}}},
        {"rename onto a name that exists", rt::FO_RENAME, {"C:\\src"}, {"C:\\dst"}, kQuiet,
         {{"dst (2)/a.txt", "A"}, {"dst/a.txt", "old"}, {"src", "-"}}},
        {"rename to the same name does nothing", rt::FO_RENAME, {"C:\\src"}, {"C:\\SRC"}, kQuiet,
         {{"src/a.txt", "A"}, {"src (2)", "-"}}},
        {"one target per source", rt::FO_COPY, {"C:\\src\\a.txt", "C:\\src\\sub\\b.txt"},
         {"C:\\x.txt", "C:\\y.txt"}, kQuiet | rt::FOF_MULTIDESTFILES, {{"x.txt", "A"}, {"y.txt", "B"}}},
        {"several sources into a new folder", rt::FO_COPY, {"C:\\src\\a.txt", "C:\\src\\sub"}, {"C:\\new"},
         kQuiet, {{"new/a.txt", "A"}, {"new/sub/b.txt", "B"}}},
        {"a folder into itself is refused", rt::FO_COPY, {"C:\\src"}, {"C:\\src\\sub"}, kQuiet,
         {{"src/sub/src", "-"}, {"src/a.txt", "A"}}},
    };
    // Each case starts from fresh(), so an earlier case's copies or moves cannot satisfy a later
    // case's checks.
    for (const auto& c : cases) {
        fresh();
        {
            // ScriptedUser records every question and error until the end of this block, then puts
            // back the user it replaced.
            ScriptedUser user;
            int r = rt::SHFileOperation({c.func, c.from, c.to, c.flags});
            // With kQuiet no case may ask anything, refused ones included.
            EXPECT_TRUE(user.questions.empty()) << c.what;
            // A case counts as refused only if its description contains "refused". It must then
            // fail with exactly one error that names "src".
            if (std::string(c.what).find("refused") != std::string::npos) {
                EXPECT_NE(r, 0) << c.what;
                ASSERT_EQ(user.errors.size(), 1u) << c.what;
                EXPECT_NE(user.errors[0].find("src"), std::string::npos) << user.errors[0];
            } else {
                EXPECT_EQ(r, 0) << c.what;
                EXPECT_TRUE(user.errors.empty()) << c.what;
            }
        }
        // Content "-" means the path must not exist at all. An empty content means a folder.
        // Anything else is the file's exact text.
        for (const auto& [file, content] : c.after) {
            if (content == "-")
                EXPECT_FALSE(exists(file)) << c.what << ": " << file;
            else if (content.empty())
                EXPECT_TRUE(fs::is_directory(at(file))) << c.what << ": " << file;
            else
                EXPECT_EQ(readFile(at(file)), content) << c.what << ": " << file;
        }
    }
}

// A move to another file system cannot be a rename, so the tree must be copied, links and all, and
// only then removed at its source.
TEST_F(ShellFileOp, MoveAcrossFileSystemsCopiesThenRemovesTheSource)
{
    struct stat a, b;
    // The test runs only when /dev/shm exists and lies on a different device (st_dev) from the
    // drive.
    if (::stat("/dev/shm", &b) != 0 || ::stat(root().c_str(), &a) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system here";
    std::string other = "/dev/shm/kvshell-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so `other` becomes the real folder name.
    ASSERT_TRUE(::mkdtemp(other.data()));
    // The drive table is replaced so that D: maps onto the second file system.
    rt::SetDriveTable({{'C', root(), rt::DriveKind::Fixed, "", ""}, {'D', other, rt::DriveKind::Fixed, "", ""}});
    // A link that points nowhere is added. It can only arrive intact if it is copied as a link,
    // never followed.
    ASSERT_EQ(::symlink("/nowhere", at("src/sub/link").c_str()), 0);
    ScriptedUser user;
    EXPECT_EQ(rt::SHFileOperation({rt::FO_MOVE, {"C:\\src"}, {"D:\\"}, kQuiet}), 0);
    EXPECT_EQ(readFile(other + "/src/sub/b.txt"), "B");
    EXPECT_EQ(fs::read_symlink(other + "/src/sub/link"), "/nowhere");
    EXPECT_FALSE(exists("src"));
    EXPECT_TRUE(user.errors.empty());
    // /dev/shm lies outside the temporary folder, so its copy is removed by hand.
    fs::remove_all(other);
}

TEST_F(ShellFileOp, UndoableDeletesGoToTheTrashWithRecordsTheDesktopReads)
{
    // The space and '%' in this name force percent-encoding in the record's Path= line.
    writeFile(at("dst/with space%.txt"), "S");
    ScriptedUser user;
    EXPECT_EQ(rt::SHFileOperation({rt::FO_DELETE, {"C:\\src", "C:\\dst\\with space%.txt"}, {}, kQuiet}), 0);
    // "again" is deleted twice with different contents. The second trashed copy may not overwrite
    // the first, so it is stored as "again.2".
    writeFile(at("again"), "1");
    EXPECT_EQ(rt::SHFileOperation({rt::FO_DELETE, {"C:\\again"}, {}, kQuiet}), 0);
    writeFile(at("again"), "2");
    EXPECT_EQ(rt::SHFileOperation({rt::FO_DELETE, {"C:\\again"}, {}, kQuiet}), 0);
    EXPECT_TRUE(user.errors.empty());
    EXPECT_FALSE(exists("src"));

    // Read the records back as a desktop does, and restore from them.
    const std::string trash = m_tmp / "data/Trash";
    // The key joins the original path and the trashed name with '|'. The two "again" records then
    // stay apart even though they share one original path.
    std::map<std::string, std::string> restored;  // original path -> content of the trashed file
    // The check is for a DeletionDate of the form YYYY-MM-DDTHH:MM:SS, without its value.
    std::regex date(R"(DeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)");
    for (const auto& info : fs::directory_iterator(trash + "/info")) {
        std::string text = readFile(info.path());
        ASSERT_TRUE(text.starts_with("[Trash Info]\n")) << text;
        EXPECT_TRUE(std::regex_search(text, date)) << text;
        auto p = text.find("Path=");
        ASSERT_NE(p, std::string::npos);
        // p + 5 skips "Path=". The value runs up to the end of that line.
        std::string enc = text.substr(p + 5, text.find('\n', p) - p - 5), path;
        // Each "%XX" is decoded as two hex digits. For example, "%20" gives a space and "%25"
        // gives '%'. Every other character is copied as it is.
        for (std::size_t i = 0; i < enc.size(); ++i) {
            if (enc[i] == '%') {
                path += char(std::stoi(enc.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                path += enc[i];
            }
        }
        std::string name = info.path().filename().string();
        // The info file's name minus ".trashinfo" is the item's name under files/.
        name.resize(name.size() - std::string(".trashinfo").size());
        std::string file = trash + "/files/" + name;
        ASSERT_TRUE(fs::exists(file)) << name;
        // The only trashed folder is src, so its content is read through sub/b.txt.
        restored[path + "|" + name] = fs::is_directory(file) ? readFile(file + "/sub/b.txt") : readFile(file);
    }
    std::map<std::string, std::string> expected = {
        {at("src") + "|src", "B"},
        {at("dst/with space%.txt") + "|with space%.txt", "S"},
        {at("again") + "|again", "1"},
        {at("again") + "|again.2", "2"},
    };
    EXPECT_EQ(restored, expected);
}

TEST_F(ShellFileOp, QuestionsComeWhenTheFlagsAskAndTheAnswerCounts)
{
    // `ask` lets a delete go to the Trash but asks first. `undo` lacks FOF_RENAMEONCOLLISION, so a
    // copy onto a taken name asks whether to replace it.
    const int undo = rt::FOF_ALLOWUNDO, ask = rt::FOF_ALLOWUNDO | rt::FOF_RENAMEONCOLLISION;
    struct Case {
        const char* what;
        rt::FileOperation op;
        bool answer;
        int result;
        const char* question;
        std::vector<std::pair<std::string, std::string>> after;
    } cases[] = {
        {"delete, no", {rt::FO_DELETE, {"C:\\src\\a.txt"}, {}, ask}, false, 1223,
         "Are you sure you want to move \"a.txt\" to the Trash?", {{"src/a.txt", "A"}}},
        {"delete, yes", {rt::FO_DELETE, {"C:\\src\\a.txt"}, {}, ask}, true, 0, "to the Trash", {{"src/a.txt", "-"}}},
        {"delete for good, yes", {rt::FO_DELETE, {"C:\\src", "C:\\dst"}, {}, 0}, true, 0,
         "permanently delete these 2 items", {{"src", "-"}, {"dst", "-"}}},
        {"replace, no", {rt::FO_COPY, {"C:\\src\\a.txt"}, {"C:\\dst"}, undo}, false, 0,
         "already contains an item named \"a.txt\"", {{"dst/a.txt", "old"}}},
        {"replace, yes", {rt::FO_COPY, {"C:\\src\\a.txt"}, {"C:\\dst"}, undo}, true, 0, "Do you want to replace it?",
         {{"dst/a.txt", "A"}}},
        {"replace without a question", {rt::FO_COPY, {"C:\\src\\a.txt"}, {"C:\\dst"}, undo | rt::FOF_NOCONFIRMATION},
         false, 0, nullptr, {{"dst/a.txt", "A"}}},
    };
    for (const auto& c : cases) {
        fresh();
        {
            ScriptedUser user;
            // Only one answer is scripted. A second question would get false, because ScriptedUser
            // answers no once its answers run out.
            user.answers = {c.answer};
            EXPECT_EQ(rt::SHFileOperation(c.op), c.result) << c.what;
            // A null question means none may be asked at all. A non-null one must appear in the
            // single question asked.
            if (c.question) {
                ASSERT_EQ(user.questions.size(), 1u) << c.what;
                EXPECT_NE(user.questions[0].find(c.question), std::string::npos) << user.questions[0];
            } else {
                EXPECT_TRUE(user.questions.empty()) << c.what;
            }
        }
        for (const auto& [file, content] : c.after) {
            if (content == "-")
                EXPECT_FALSE(exists(file)) << c.what << ": " << file;
            else
                EXPECT_EQ(readFile(at(file)), content) << c.what << ": " << file;
        }
    }
}

// A name that is no UTF-8 is named in questions and errors as a path writes
// it, never as bytes the box would show as other characters.
TEST_F(ShellFileOp, QuestionsAndErrorsNameItemsAsPathsWriteThem)
{
    ::mkdir(at("odd\xfe").c_str(), 0755);
    writeFile(at("odd\xfe/in\xff.txt"), "x");
    writeFile(at("dst/odd\xfe"), "taken");
    {
        ScriptedUser user;
        user.answers = {false};
        // FOF_ALLOWUNDO without FOF_NOCONFIRMATION asks first. The "no" answer gives 1223 and
        // names the folder as "odd|FE", the way the path is written.
        EXPECT_EQ(rt::SHFileOperation({rt::FO_DELETE, {"C:\\odd|FE"}, {}, rt::FOF_ALLOWUNDO}), 1223);
        EXPECT_EQ(user.questions, std::vector<std::string>{"Are you sure you want to move \"odd|FE\" to the Trash?"});
    }
    // A file inside the folder that cannot be deleted makes the delete fail partway. Where that
    // cannot be set up, the rest of the test is skipped.
    kvtest::Undeletable stuck(at("odd\xfe/in\xff.txt"));
    if (!stuck.ok()) GTEST_SKIP() << "no file here can be made undeletable";
    ScriptedUser user;
    // Without FOF_ALLOWUNDO the folder is deleted for good, with no question. The one error names
    // the stuck inner file by its backslashed path.
    EXPECT_NE(rt::SHFileOperation({rt::FO_DELETE, {"C:\\odd|FE"}, {}, rt::FOF_NOCONFIRMATION}), 0);
    ASSERT_EQ(user.errors.size(), 1u);
    EXPECT_EQ(user.errors[0], "Cannot delete odd|FE\\in|FF.txt: Access is denied.");
}

TEST_F(ShellFileOp, AFileThatCannotGoStopsTheDeleteAndLeavesTheRest)
{
    // The same expectations hold for the Trash (kQuiet) and for deleting for good.
    for (int flags : {kQuiet, rt::FOF_NOCONFIRMATION | rt::FOF_SILENT}) {
        writeFile(at("1.txt"), "1");
        writeFile(at("2.txt"), "2");
        writeFile(at("3.txt"), "3");
        // `stuck` lives for one pass only, so the second pass makes 2.txt undeletable anew. The
        // three files are rewritten first.
        kvtest::Undeletable stuck(at("2.txt"));
        if (!stuck.ok()) GTEST_SKIP() << "no file here can be made undeletable";
        ScriptedUser user;
        // The delete stops at 2.txt. 1.txt is already gone, and 3.txt is never reached, so it
        // stays.
        EXPECT_EQ(rt::SHFileOperation({rt::FO_DELETE, {"C:\\1.txt", "C:\\2.txt", "C:\\3.txt"}, {}, flags}), 5);
        EXPECT_FALSE(exists("1.txt")) << flags;
        EXPECT_TRUE(exists("2.txt")) << flags;
        EXPECT_TRUE(exists("3.txt")) << flags;
        ASSERT_EQ(user.errors.size(), 1u);
        EXPECT_EQ(user.errors[0], "Cannot delete 2.txt: Access is denied.");
    }
}

// Each case targets the source tree through a link. The operation must see through the link and
// refuse with one error that mentions "subfolder", leaving the tree as it was.
TEST_F(ShellFileOp, AFolderIsNotCopiedIntoItselfThroughALink)
{
    struct Case {
        const char* what;
        std::vector<std::string> to;
        int flags;
        const char* made;  // what a copy into itself would have made
    } cases[] = {
        {"into a link to it", {"C:\\srclink"}, kQuiet, "src/src"},
        {"into a folder inside, reached through a link to it", {"C:\\srclink\\sub"}, kQuiet, "src/sub/src"},
        {"into a relative link to a folder inside", {"C:\\dst\\deep"}, kQuiet, "src/sub/src"},
        {"to a new name below a link to a folder inside", {"C:\\dst\\deep\\copy", "C:\\x"},
         kQuiet | rt::FOF_MULTIDESTFILES, "src/sub/copy"},
    };
    for (const auto& c : cases) {
        fresh();
        // srclink is an absolute link to src.
        ASSERT_EQ(::symlink(at("src").c_str(), at("srclink").c_str()), 0);
        // dst/deep is relative and resolves from dst, so "../src/sub" reaches src/sub.
        ASSERT_EQ(::symlink("../src/sub", at("dst/deep").c_str()), 0);
        ScriptedUser user;
        // In the last case, FOF_MULTIDESTFILES pairs the one source with the first target,
        // C:\dst\deep\copy, which is src/sub/copy.
        EXPECT_NE(rt::SHFileOperation({rt::FO_COPY, {"C:\\src"}, c.to, c.flags}), 0) << c.what;
        ASSERT_EQ(user.errors.size(), 1u) << c.what;
        EXPECT_NE(user.errors[0].find("subfolder"), std::string::npos) << user.errors[0];
        EXPECT_FALSE(exists(c.made)) << c.what;
        EXPECT_EQ(readFile(at("src/sub/b.txt")), "B") << c.what;
    }
    // A folder inside copied through a link to its parent is no copy into itself.
    fresh();
    ASSERT_EQ(::symlink(at("src").c_str(), at("srclink").c_str()), 0);
    ScriptedUser user;
    EXPECT_EQ(rt::SHFileOperation({rt::FO_COPY, {"C:\\src\\sub"}, {"C:\\srclink"}, kQuiet}), 0);
    EXPECT_TRUE(user.errors.empty());
    EXPECT_EQ(readFile(at("src/sub (2)/b.txt")), "B");
}

TEST_F(ShellFileOp, RootsTheWorkingFolderAndLinksAreSafe)
{
    // A farm of links to a tree outside the drive: deleting the links leaves the tree.
    const std::string outside = m_tmp / "outside";
    ::mkdir(outside.c_str(), 0755);
    writeFile(outside + "/keep.txt", "K");
    // Links to a tree outside the drive are placed inside src. Deleting src for good must remove
    // the links and never touch what they point to.
    ASSERT_EQ(::symlink(outside.c_str(), at("src/sub/farm").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/keep.txt").c_str(), at("src/keep").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), at("linkdir").c_str()), 0);
    // dst becomes the working folder, so deleting C:\dst must be refused.
    ASSERT_EQ(::chdir(at("dst").c_str()), 0);
    struct Case {
        std::vector<std::string> from;
        int flags;
        int result;
    } cases[] = {
        {{"C:\\"}, kQuiet, 5},                                      // the drive's root
        {{"C:\\dst"}, kQuiet, 5},                                   // the working folder
        {{"C:\\dst"}, rt::FOF_NOCONFIRMATION | rt::FOF_SILENT, 5},  // for good: the same
        {{"C:\\linkdir"}, rt::FOF_NOCONFIRMATION | rt::FOF_SILENT, 0},
        {{"C:\\src"}, rt::FOF_NOCONFIRMATION | rt::FOF_SILENT, 0},
    };
    for (const auto& c : cases) {
        ScriptedUser user;
        // The cases run in order on one tree: the refusals come first, while src and linkdir still
        // exist.
        EXPECT_EQ(rt::SHFileOperation({rt::FO_DELETE, c.from, {}, c.flags}), c.result) << c.from[0];
        EXPECT_EQ(user.errors.size(), c.result ? 1u : 0u) << c.from[0];
    }
    EXPECT_TRUE(fs::is_directory(root()));
    EXPECT_TRUE(exists("dst/a.txt"));
    EXPECT_FALSE(exists("linkdir"));
    EXPECT_FALSE(exists("src"));
    EXPECT_EQ(readFile(outside + "/keep.txt"), "K");
}

TEST(ShellPathList, SplitsAtNulsAndEndsAtTheEmptyOne)
{
    using V = std::vector<std::string>;
    // A single path ended by its NUL gives one entry.
    EXPECT_EQ(rt::SplitPathList(std::string("C:\\a\0", 5)), V{"C:\\a"});
    // The 13 bytes hold two paths, and the double NUL ends the list. The space inside the second
    // path belongs to that path.
    EXPECT_EQ(rt::SplitPathList(std::string("C:\\a\0D:\\b c\0\0", 13)), (V{"C:\\a", "D:\\b c"}));
    // A list that starts with the empty entry is empty.
    EXPECT_EQ(rt::SplitPathList(std::string("\0", 1)), V{});
    // A string without a NUL is read as a single path.
    EXPECT_EQ(rt::SplitPathList("C:\\a"), V{"C:\\a"});
}

TEST_F(ShellFileOp, ALongCopyShowsProgressAndCancelKeepsWhatIsDone)
{
    const int n = 60;
    // Names run from f100.txt to f159.txt. All have three digits, so name order matches number
    // order.
    auto name = [](int i) { return "f" + std::to_string(100 + i) + ".txt"; };
    std::vector<std::string> from;
    ::mkdir(at("many").c_str(), 0755);
    ::mkdir(at("into").c_str(), 0755);
    for (int i = 0; i < n; ++i) {
        // Each file gets 4096 bytes plus its own name, so a partial or mixed-up copy shows in its
        // content.
        writeFile(at("many/" + name(i)), std::string(4096, 'x') + name(i));
        from.push_back("C:\\many\\" + name(i));
    }
    // Every entry in "into" is counted, whether finished or not.
    auto copied = [&] {
        int count = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(at("into"))) ++count;
        return count;
    };
    // The user, looking in whenever events are taken: once the dialog shows and
    // five files are across, clicks its Cancel button.
    QString title;
    bool clicked = false;
    // With interval 0, the timer fires whenever the operation lets the event loop run, for example
    // while its progress dialog is up.
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QProgressDialog*>(top);
            // `clicked` makes sure Cancel is pressed only once, and only after the dialog is
            // visible and at least five files are across.
            if (clicked || !dlg || !dlg->isVisible() || copied() < 5) continue;
            title = dlg->windowTitle();
            auto* cancel = dlg->findChild<QPushButton*>();
            ASSERT_TRUE(cancel);
            EXPECT_EQ(cancel->text(), "Cancel");
            // The click lands at the centre of the button, in the button's own coordinates. Press
            // and release are posted rather than sent, so the operation's own loop delivers them.
            const QPointF mid = QRectF(cancel->rect()).center();
            for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(cancel, new QMouseEvent(type, mid, cancel->mapToGlobal(mid), Qt::LeftButton,
                                                                    type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                                     : Qt::NoButton,
                                                                    Qt::NoModifier));
            clicked = true;
        }
    });
    const double scale = rt::TimeScale();
    // The old time scale is saved before this line and restored after the operation, so no other
    // test runs with the shrunken delay.
    rt::SetTimeScale(1e-6);  // no half-second wait before the dialog
    user.start();
    bool aborted = false;
    int result = 0;
    {
        ScriptedUser errors;
        // Flags 0 leave the operation free to show its progress dialog. `aborted` reports whether
        // the user cancelled.
        result = rt::SHFileOperation({rt::FO_COPY, from, {"C:\\into"}, 0}, &aborted);
        EXPECT_TRUE(errors.errors.empty());
    }
    user.stop();
    rt::SetTimeScale(scale);

    EXPECT_TRUE(clicked) << "the progress dialog showed";
    EXPECT_EQ(title, "Copying...");
    // Cancel gives 1223 and sets `aborted`.
    EXPECT_EQ(result, 1223);
    EXPECT_TRUE(aborted);
    // The files done before Cancel are whole; the rest were not started.
    int done = 0;
    // Only the leading, unbroken run of names is counted, and each file in it must be whole.
    // copied() equal to `done` then proves that no later file was started.
    while (done < n && exists("into/" + name(done))) {
        EXPECT_EQ(readFile(at("into/" + name(done))), std::string(4096, 'x') + name(done));
        ++done;
    }
    EXPECT_GE(done, 5);
    EXPECT_LT(done, n);
    EXPECT_EQ(copied(), done);
    // A copy never removes its sources, so all 60 must still be there.
    for (int i = 0; i < n; ++i) EXPECT_TRUE(exists("many/" + name(i)));
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QProgressDialog*>(top) && top->isVisible()) << "the dialog goes with the operation";
}

// The Trash's own edges: the Trash folder, a folder that holds it and what
// is in it already cannot go to the Trash (a rename into itself, or the item
// beside itself as "name.2", never gone). The user is told why and asked
// whether to delete it for good, as for any item the Trash cannot take.
TEST_F(ShellFileOp, TheTrashAFolderHoldingItAndWhatIsInItAreAskedToBeDeletedForGood)
{
    // The Trash is moved under C:\share so that it, and what is in it, can be named by a C: path.
    // The old value returns when the scope ends.
    kvtest::EnvScope home("XDG_DATA_HOME", at("share"));
    const struct Case {
        const char* item;
        const char* native;  // below C:
        const char* why;
    } cases[] = {
        {"C:\\share\\Trash", "share/Trash", "It is the Trash folder itself."},
        {"C:\\share", "share", "The Trash folder lies inside it."},
        {"C:\\share\\Trash\\files\\old.txt", "share/Trash/files/old.txt", "It is in the Trash already."},
        {"C:\\share\\Trash\\info", "share/Trash/info", "It is in the Trash already."},
    };
    for (const Case& c : cases) {
        for (bool answer : {false, true}) {
            // share is removed on every pass. The delete of old.txt below then makes the Trash
            // again, holding files/old.txt.
            fs::remove_all(at("share"));
            writeFile(at("old.txt"), "O");
            {
                ScriptedUser first;
                ASSERT_EQ(rt::SHFileOperation({rt::FO_DELETE, {"C:\\old.txt"}, {}, kQuiet}), 0);
                ASSERT_TRUE(exists("share/Trash/files/old.txt"));
            }
            ScriptedUser user;
            user.answers = {answer};
            bool aborted = false;
            // A "no" answer gives 1223 and sets `aborted`. A "yes" deletes the item for good and
            // returns 0.
            EXPECT_EQ(rt::SHFileOperation({rt::FO_DELETE, {c.item}, {}, kQuiet}, &aborted), answer ? 0 : 1223)
                << c.item;
            EXPECT_EQ(aborted, !answer) << c.item;
            const std::string name = fs::path(c.native).filename().string();
            // The question gives the item's name, the reason the Trash cannot take it, and the
            // offer to delete it for good.
            EXPECT_EQ(user.questions, std::vector<std::string>{"\"" + name + "\" cannot be moved to the Trash.\n" +
                                                               c.why + "\nDo you want to delete it permanently?"})
                << c.item;
            EXPECT_TRUE(user.errors.empty()) << c.item << ": " << (user.errors.empty() ? "" : user.errors[0]);
            EXPECT_EQ(exists(c.native), !answer) << c.item << (answer ? ": deleted on yes" : ": kept on no");
            if (!answer) {
                // On "no", nothing moved: old.txt did not land beside itself as old.txt.2, and it
                // keeps its content.
                EXPECT_FALSE(exists("share/Trash/files/old.txt.2")) << c.item << ": not beside itself";
                EXPECT_EQ(readFile(at("share/Trash/files/old.txt")), "O") << c.item;
            }
        }
    }
}
