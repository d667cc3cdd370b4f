// The shell file operation where data is at stake, on real mounts: copies keep
// times and permissions; a full disk, Cancel or a crash leaves no part of a
// file under its name; deletes and moves never enter another mount; an item
// the Trash cannot take is deleted for good only on the user's word; a move
// across file systems removes only what it copied, while another process
// writes into its source; one progress bar over the whole move.
#include "win/ShellFileOp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>

#include "gui/Events.h"
#include "runtime/sys/SysTestSupport.h"
#include "runtime/win/ShellFileOpTestSupport.h"
#include "support/TestMount.h"
#include "sys/Drives.h"

namespace fs = std::filesystem;
using shelltest::ScriptedUser;
using systest::readFile;
using systest::writeFile;

using shelltest::kQuiet;

namespace {

// Test fixture that adds drive D: on a tmpfs of its own beside the C: drive of TempDriveC. With D:
// on a separate file system, a copy or move from C: must copy the bytes across instead of
// renaming, and a size limit can make the disk run full.
class ShellSafety : public ::testing::Test, protected shelltest::TempDriveC {
protected:
    // Drive D: over a tmpfs of `bytes`, a file system of its own.
    bool mountD(std::size_t bytes)
    {
        ::mkdir(d("").c_str(), 0755);
        // The mount is held in m_d for the rest of the test. Each test checks ok() itself and
        // skips with skipReason() when the mount could not be made.
        m_d.emplace(kvtest::TestMount::Tmpfs(d(""), bytes));
        if (!m_d->ok()) return false;
        // The drive table then names only C: and D:, so drive letters in the operations map to
        // root() and to the mount.
        rt::SetDriveTable({{'C', root(), rt::DriveKind::Fixed, "", ""}, {'D', d(""), rt::DriveKind::Fixed, "", ""}});
        return true;
    }
    // Maps a path below D: to its native form under m_tmp/d. d("") ends in a slash and is the
    // mount point itself.
    std::string d(const std::string& rel) const { return m_tmp / ("d/" + rel); }
    void clearD()
    {
        // Removes each entry below D: but not the folder, so the tmpfs stays mounted between the
        // cases of a test.
        for (const auto& e : fs::directory_iterator(d(""))) fs::remove_all(e.path());
    }
    // Every name under a folder, "sub/name" below it.
    static std::vector<std::string> namesUnder(const std::string& dir)
    {
        // Names are relative to dir, so "src/a.txt" stands for dir/src/a.txt. A folder that is
        // missing, or an error while walking, gives an empty or cut-short list instead of an
        // exception.
        std::vector<std::string> names;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            names.push_back(fs::relative(it->path(), dir).string());
        // Sorting makes the result comparable with a fixed vector whatever order the directory
        // returns.
        std::sort(names.begin(), names.end());
        return names;
    }
    // True when anything below dir has ".kvtmp-" in its name. The tests treat that marker as a
    // temporary left by an unfinished copy.
    static bool anyTemporary(const std::string& dir)
    {
        for (const auto& n : namesUnder(dir))
            if (n.find(".kvtmp-") != std::string::npos) return true;
        return false;
    }
    // Empty until mountD is called, so tests that need no second file system make no mount.
    std::optional<kvtest::TestMount> m_d;
};

// The progress answers of one test, set on top of the scripted user's.
struct ProgressScope {
    // The file-op user in place before this scope. The destructor puts it back, so the scripted
    // user made before this scope keeps its other answers.
    rt::FileOpUser previous;
    explicit ProgressScope(std::function<bool(long long, long long, const std::string&)> progress)
    {
        // Setting an empty user returns the current one, which is put back at once. This reads the
        // current callbacks so that only progress is replaced on top of them.
        rt::FileOpUser u = rt::SetFileOpUser({});
        rt::SetFileOpUser(u);
        u.progress = std::move(progress);
        previous = rt::SetFileOpUser(u);
        // The old time scale is kept so the destructor can restore it. A tiny scale makes the
        // progress callback run even for work that takes no time.
        m_scale = rt::TimeScale();
        rt::SetTimeScale(1e-6);  // progress from the first item on
    }
    ~ProgressScope()
    {
        rt::SetFileOpUser(previous);
        rt::SetTimeScale(m_scale);
    }
    double m_scale = 1;
};

}  // namespace

// Three cases: a copy within C:, a copy to D:, and a move to D:. In each, every entry of a small
// tree keeps its modification time to the nanosecond and its permission bits. Only a move to
// another file system also keeps ownership and set-id bits.
TEST_F(ShellSafety, CopiesAndMovesKeepModificationTimesAndPermissions)
{
    if (!mountD(16 << 20)) GTEST_SKIP() << m_d->skipReason();
    // Giving run.sh another owner needs root, so the set-id part of the test runs only then.
    const bool root = ::geteuid() == 0;
    // src/sub and src come last in the table. Their times are set after every file inside them has
    // been made, since creating a file would change a folder's modification time.
    struct Entry {
        const char* rel;
        mode_t mode;  // 0: a link
        time_t sec;
        long nsec;
    } entries[] = {
        {"src/sub/g.txt", 0600, 1000000000, 123456789}, {"src/f.txt", 0640, 981173106, 5},
        {"src/run.sh", 0755, 1234567890, 0},             {"src/link", 0, 1111111111, 222},
        {"src/sub", 0750, 1300000000, 7},                {"src", 0711, 1400000000, 999999999},
    };
    // Rebuilds the source before each case, because the move case removes it.
    auto build = [&] {
        fs::remove_all(at("src"));
        fs::create_directories(at("src/sub"));
        // An entry whose mode is 0 becomes a symbolic link to f.txt. Other entries become a file
        // holding its own relative path, unless they are a folder that already exists.
        for (const Entry& e : entries) {
            if (e.mode == 0)
                ASSERT_EQ(::symlink("f.txt", at(e.rel).c_str()), 0);
            else if (!fs::is_directory(at(e.rel)))
                writeFile(at(e.rel), e.rel);
            if (e.mode) ::chmod(at(e.rel).c_str(), e.mode);
            const timespec t[2] = {{e.sec, e.nsec}, {e.sec, e.nsec}};
            // AT_SYMLINK_NOFOLLOW sets the link's own times rather than those of f.txt, so the
            // link's time can be compared through lstat.
            ASSERT_EQ(::utimensat(AT_FDCWD, at(e.rel).c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << e.rel;
        }
        if (root) {  // another user's set-id program: its copy is no longer set-id, a move keeps both
            ASSERT_EQ(::lchown(at("src/run.sh").c_str(), 4321, 4321), 0);
            ::chmod(at("src/run.sh").c_str(), 04755);
            // Sets run.sh to its time from the table again, so the time check below compares the
            // same value as for the other entries.
            const timespec t[2] = {{1234567890, 0}, {1234567890, 0}};
            ::utimensat(AT_FDCWD, at("src/run.sh").c_str(), t, 0);
        }
    };
    // `to` is the destination in drive form, and `result` is the native path where the copied or
    // moved src must then be found.
    struct Case {
        const char* what;
        int func;
        const char* to;
        std::string result;  // where src is afterwards
    } cases[] = {
        {"copy on one file system", rt::FO_COPY, "C:\\dst", at("dst/src")},
        {"copy to another file system", rt::FO_COPY, "D:\\", d("src")},
        {"move to another file system", rt::FO_MOVE, "D:\\", d("src")},
    };
    // Each case starts from a fresh source, an empty C:\dst and an empty D:.
    for (const Case& c : cases) {
        build();
        fs::remove_all(at("dst"));
        ::mkdir(at("dst").c_str(), 0755);
        clearD();
        ScriptedUser user;
        ASSERT_EQ(rt::SHFileOperation({c.func, {"C:\\src"}, {c.to}, kQuiet}), 0) << c.what;
        EXPECT_TRUE(user.errors.empty()) << c.what;
        // Only a move removes the source.
        EXPECT_EQ(c.func == rt::FO_MOVE, !exists("src")) << c.what;
        for (const Entry& e : entries) {
            // Dropping the leading "src" gives the path inside the copy. For example,
            // "src/sub/g.txt" becomes "/sub/g.txt", which is checked at at("dst/src")/sub/g.txt in
            // the first case, and "src" itself becomes "", the copied folder.
            std::string copy = c.result + std::string(e.rel).substr(3);
            struct stat st;
            ASSERT_EQ(::lstat(copy.c_str(), &st), 0) << c.what << ": " << copy;
            EXPECT_EQ(st.st_mtim.tv_sec, e.sec) << c.what << ": " << e.rel;
            EXPECT_EQ(st.st_mtim.tv_nsec, e.nsec) << c.what << ": " << e.rel;
            mode_t mode = e.mode;
            if (root && std::string(e.rel) == "src/run.sh") {
                // As root, a copy of run.sh drops the set-id bits and belongs to the copier (uid
                // 0). A move keeps 04755 and owner 4321.
                mode = c.func == rt::FO_MOVE ? 04755 : 0755;
                EXPECT_EQ(st.st_uid, c.func == rt::FO_MOVE ? 4321u : 0u) << c.what;
            }
            // A link's permission bits are not compared: only its times are.
            if (e.mode) {
                EXPECT_EQ(st.st_mode & 07777, mode) << c.what << ": " << e.rel;
            }
        }
    }
}

// D: holds 1 MiB and the file is 3 MiB, so each case fails with the disk-full message and the
// result 112.
TEST_F(ShellSafety, AFullDiskIsToldAsSuchAndLeavesNoPartUnderTheRealName)
{
    if (!mountD(1 << 20)) GTEST_SKIP() << m_d->skipReason();
    // The same 3 MiB content serves as the loose file and as the file in the folder, so both can
    // be compared against one string.
    const std::string big(3 << 20, 'b');
    writeFile(at("big.bin"), big);
    ::mkdir(at("src").c_str(), 0755);
    writeFile(at("src/a.txt"), "A");
    writeFile(at("src/big.bin"), big);
    const int replace = rt::FOF_NOCONFIRMATION | rt::FOF_SILENT;  // no new name on a collision
    struct Case {
        const char* what;
        rt::FileOperation op;
        const char* error;
        std::vector<std::string> after;  // on D:
    } cases[] = {
        {"copy a file", {rt::FO_COPY, {"C:\\big.bin"}, {"D:\\"}, kQuiet}, "Cannot copy big.bin", {"keep.bin"}},
        {"replace a file", {rt::FO_COPY, {"C:\\big.bin"}, {"D:\\keep.bin"}, replace}, "Cannot copy big.bin", {"keep.bin"}},
        {"move a folder", {rt::FO_MOVE, {"C:\\src"}, {"D:\\"}, kQuiet}, "Cannot move src\\big.bin", {}},
    };
    // keep.bin on D: is rewritten before each case. In the second case it is the file being
    // replaced, and its old content must survive the failed copy.
    for (const Case& c : cases) {
        clearD();
        writeFile(d("keep.bin"), "old");
        ScriptedUser user;
        // Exactly one error is reported for the whole operation, not one per file.
        EXPECT_EQ(rt::SHFileOperation(c.op), 112) << c.what;
        ASSERT_EQ(user.errors.size(), 1u) << c.what;
        EXPECT_EQ(user.errors[0], std::string(c.error) + ": There is not enough space on the disk.");
        EXPECT_EQ(readFile(d("keep.bin")), "old") << c.what << ": the file to be replaced stays whole";
        // A folder move may leave behind what fit before big.bin: the folder src and src/a.txt.
        // Any other name, such as a temporary, fails the test.
        for (const auto& n : namesUnder(d("")))
            EXPECT_TRUE(n == "keep.bin" || n == "src" || n == "src/a.txt") << c.what << ": " << n << " on D:";
        // EXPECT_TRUE rather than EXPECT_EQ keeps a failure message from holding two 3 MiB
        // strings.
        EXPECT_TRUE(readFile(at("big.bin")) == big) << "whole";
        EXPECT_TRUE(readFile(at("src/big.bin")) == big) << c.what << ": the source stays whole";
    }
}

// What is replaced by an item of another kind, or a folder by a folder, goes
// only once its replacement is whole: a copy cut short leaves it as it was.
TEST_F(ShellSafety, AFolderReplacedStaysWholeUntilItsReplacementIs)
{
    // D: holds 1 MiB. full/old and file/old carry 3 MiB and cannot fit, while small/old and
    // note/old can.
    if (!mountD(1 << 20)) GTEST_SKIP() << m_d->skipReason();
    const std::string big(3 << 20, 'b');
    // Each source is named "old", as the folder on D: it replaces.
    for (const char* folder : {"full/old", "small/old", "file", "note"}) fs::create_directories(at(folder));
    // Each source holds "new A" or "new note", so the result shows which version ended up on D:.
    writeFile(at("full/old/a.txt"), "new A");
    writeFile(at("full/old/big.bin"), big);
    writeFile(at("small/old/a.txt"), "new A");
    writeFile(at("file/old"), big);
    writeFile(at("note/old"), "new note");
    const int replace = rt::FOF_NOCONFIRMATION | rt::FOF_SILENT;
    struct Case {
        const char* what;
        rt::FileOperation op;
        int result;
        std::vector<std::string> after;  // under D:\old
        const char* aTxt;                // D:\old\a.txt; "" where a file has the name
    } cases[] = {
        {"a folder that does not fit", {rt::FO_COPY, {"C:\\full\\old"}, {"D:\\"}, replace}, 112,
         {"a.txt", "keep.txt"}, "old A"},
        {"a file that does not fit", {rt::FO_COPY, {"C:\\file\\old"}, {"D:\\"}, replace}, 112,
         {"a.txt", "keep.txt"}, "old A"},
        {"a folder that fits", {rt::FO_COPY, {"C:\\small\\old"}, {"D:\\"}, replace}, 0, {"a.txt"}, "new A"},
        {"a file that fits", {rt::FO_COPY, {"C:\\note\\old"}, {"D:\\"}, replace}, 0, {}, ""},
        {"a folder moved within D:", {rt::FO_MOVE, {"D:\\moved\\old"}, {"D:\\"}, replace}, 0, {"a.txt"},
         "moved A"},
        {"a folder moved from C:", {rt::FO_MOVE, {"C:\\small\\old"}, {"D:\\"}, replace}, 0, {"a.txt"}, "new A"},
    };
    // Before each case, D: gets the folder old, holding a.txt ("old A") and keep.txt, plus
    // moved/old for the move within D:.
    for (const Case& c : cases) {
        clearD();
        fs::create_directories(d("old"));
        writeFile(d("old/a.txt"), "old A");
        writeFile(d("old/keep.txt"), "kept");
        fs::create_directories(d("moved/old"));
        writeFile(d("moved/old/a.txt"), "moved A");
        ScriptedUser user;
        EXPECT_EQ(rt::SHFileOperation(c.op), c.result) << c.what;
        // Only the cases that do not fit report an error, and it is the disk-full message.
        if (c.result == 112) {
            ASSERT_EQ(user.errors.size(), 1u) << c.what;
            EXPECT_NE(user.errors[0].find("There is not enough space on the disk."), std::string::npos) << c.what;
        }
        // An empty aTxt marks the case where a file replaces the folder. In that case D:\old is
        // read as a file.
        if (*c.aTxt) {
            EXPECT_EQ(namesUnder(d("old")), c.after) << c.what;
            EXPECT_EQ(readFile(d("old/a.txt")), c.aTxt) << c.what;
        } else {
            EXPECT_EQ(readFile(d("old")), "new note") << c.what;
        }
        // No name containing ".kv" may remain, so neither a temporary nor a replaced item set
        // aside survives the operation.
        for (const auto& n : namesUnder(d("")))
            EXPECT_EQ(n.find(".kv"), std::string::npos) << c.what << ": " << n << " left on D:";
    }
    // The last case moved small/old, which the earlier copy case had left in place.
    EXPECT_FALSE(fs::exists(at("small/old"))) << "moved";
}

TEST_F(ShellSafety, CancelInTheMiddleOfAFileLeavesNoPartOfIt)
{
    // A 24 MiB file on a 64 MiB D: fits, so only Cancel stops the move.
    if (!mountD(64 << 20)) GTEST_SKIP() << m_d->skipReason();
    const std::string big(24 << 20, 'x');
    ::mkdir(at("src").c_str(), 0755);
    writeFile(at("src/big.bin"), big);
    int looks = 0;  // at the big file: once when it starts, then every few megabytes
    bool aborted = false;
    int result = 0;
    {
        ScriptedUser user;
        // The progress callback counts the calls that name big.bin. The second such call falls
        // inside the file and answers false, which stands for Cancel.
        ProgressScope progress([&](long long, long long, const std::string& item) {
            looks += item.ends_with("big.bin");
            return looks < 2;  // Cancel at the first look in the middle of it
        });
        // FOF_NOCONFIRMATION without FOF_SILENT leaves the progress dialog, and so the callback,
        // in use.
        result = rt::SHFileOperation({rt::FO_MOVE, {"C:\\src"}, {"D:\\"}, rt::FOF_ALLOWUNDO | rt::FOF_NOCONFIRMATION},
                                     &aborted);
        EXPECT_TRUE(user.errors.empty());
    }
    EXPECT_EQ(looks, 2) << "Cancel was looked at in the middle of the file";
    // A cancelled operation returns 1223 and sets aborted.
    EXPECT_EQ(result, 1223);
    EXPECT_TRUE(aborted);
    // Only the folder src was made on D:, and no part of big.bin remains there, not even a
    // temporary. The source is not removed, because the move did not finish.
    EXPECT_EQ(namesUnder(d("")), std::vector<std::string>{"src"}) << "nothing of the file on D:";
    EXPECT_TRUE(readFile(at("src/big.bin")) == big) << "whole";
}

TEST_F(ShellSafety, ACrashInTheMiddleOfAMoveLeavesNoPartUnderARealName)
{
    // The whole 8 MiB fits on D:. Only the child's file-size limit stops the mover.
    if (!mountD(64 << 20)) GTEST_SKIP() << m_d->skipReason();
    const std::string big(8 << 20, 'x');
    ::mkdir(at("src").c_str(), 0755);
    writeFile(at("src/a.txt"), "A");
    writeFile(at("src/big.bin"), big);
    // The mover dies when it has written 4 MB of the big file (SIGXFSZ).
    ScriptedUser quiet;  // no box in the child, whatever happens
    // The move runs in a child process, so it can be killed without ending the test.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Writing past 4 MiB raises SIGXFSZ. Its default action ends the process, and SIG_DFL
        // ensures the signal is not ignored.
        const rlimit limit{4 << 20, 4 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        // _exit(0) is reached only if the move returns. The parent then fails, because it expects
        // death by SIGXFSZ.
        rt::SHFileOperation({rt::FO_MOVE, {"C:\\src"}, {"D:\\"}, kQuiet});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Checks that the child ended by SIGXFSZ rather than exiting normally, so the crash happened
    // in the middle of the file.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the mover died in the middle of the file";
    // Allowed leftovers on D: are the folder, the small file that was already copied, and a
    // temporary for big.bin whose name starts with ".big.bin.kvtmp-". Nothing may appear under the
    // name big.bin itself.
    for (const auto& n : namesUnder(d("")))
        EXPECT_TRUE(n == "src" || n == "src/a.txt" || n.starts_with("src/.big.bin.kvtmp-")) << n << " on D:";
    EXPECT_TRUE(readFile(at("src/big.bin")) == big) << "whole";
    EXPECT_EQ(readFile(at("src/a.txt")), "A");

    // The next copy of that file clears what the killed one left.
    EXPECT_EQ(rt::SHFileOperation({rt::FO_COPY, {"C:\\src\\big.bin"}, {"D:\\src"}, kQuiet}), 0);
    // The copy leaves no ".kvtmp-" name anywhere on D:, including the one the killed mover left.
    EXPECT_FALSE(anyTemporary(d("")));
    EXPECT_TRUE(readFile(d("src/big.bin")) == big) << "whole";
}

TEST_F(ShellSafety, DeletesAndMovesNeverEnterABindMount)
{
    if (!mountD(16 << 20)) GTEST_SKIP() << m_d->skipReason();
    // outside is a folder on C:'s file system that gets bind-mounted inside tree. Its data.txt
    // must never be touched.
    const std::string outside = m_tmp / "outside";
    ::mkdir(outside.c_str(), 0755);
    writeFile(outside + "/data.txt", "D");
    // Delete for good: no question and no Trash.
    const int forGood = rt::FOF_NOCONFIRMATION | rt::FOF_SILENT;
    struct Case {
        const char* what;
        rt::FileOperation op;
        const char* error;
    } cases[] = {
        {"delete for good", {rt::FO_DELETE, {"C:\\tree"}, {}, forGood},
         "Cannot delete tree\\mnt: A drive or folder is mounted there."},
        {"delete the mount point", {rt::FO_DELETE, {"C:\\tree\\mnt"}, {}, forGood},
         "Cannot delete mnt: A drive or folder is mounted there."},
        {"move to another file system", {rt::FO_MOVE, {"C:\\tree"}, {"D:\\"}, kQuiet},
         "Cannot move tree\\mnt: A drive or folder is mounted there."},
        {"move the mount point", {rt::FO_MOVE, {"C:\\tree\\mnt"}, {"D:\\"}, kQuiet},
         "Cannot move mnt: A drive or folder is mounted there."},
    };
    for (const Case& c : cases) {
        clearD();
        fs::create_directories(at("tree/mnt"));
        writeFile(at("tree/a.txt"), "A");
        // Each case mounts again, over a freshly created tree/mnt.
        auto bind = kvtest::TestMount::Bind(outside, at("tree/mnt"));
        if (!bind.ok()) GTEST_SKIP() << bind.skipReason();
        ScriptedUser user;
        // Each refusal returns 17 and reports exactly one error naming the mount point relative to
        // the item given.
        EXPECT_EQ(rt::SHFileOperation(c.op), 17) << c.what;
        EXPECT_EQ(user.errors, std::vector<std::string>{c.error}) << c.what;
        EXPECT_EQ(readFile(outside + "/data.txt"), "D") << c.what << ": the mounted folder is untouched";
        EXPECT_TRUE(exists("tree/mnt")) << c.what;
        // When the mount point itself is the item, nothing reaches D:. When tree is moved, what
        // came before mnt may already have been copied, so D: is not checked.
        if (c.op.from[0].ends_with("mnt")) {
            EXPECT_EQ(namesUnder(d("")), std::vector<std::string>{}) << c.what << ": refused before copying";
        }
    }
}

TEST_F(ShellSafety, WhereNoTrashCanTakeAnItemTheUserIsAskedBeforeItIsDeletedForGood)
{
    if (!mountD(1 << 20)) GTEST_SKIP() << m_d->skipReason();
    // The per-user Trash folder at the top of D:, which each case spoils in its own way.
    const std::string trashD = d(".Trash-" + std::to_string(::getuid()));
    const std::string linked = m_tmp / "linked", elsewhere = m_tmp / "elsewhere";
    ::mkdir(linked.c_str(), 0755);
    // Kept outside the case table so the bind mount made in a prepare lambda outlives that call.
    // It is reset before each run.
    std::optional<kvtest::TestMount> bind;
    struct Case {
        const char* what;
        std::function<bool()> prepare;  // false: cannot be made here
        const char* item;
        std::string native;
        std::string why;
    } cases[] = {
        {"the Trash folder a link", [&] { return ::symlink(linked.c_str(), trashD.c_str()) == 0; }, "D:\\x.txt",
         d("x.txt"), "Its Trash folder D:\\.Trash-" + std::to_string(::getuid()) + " is not a folder of yours."},
        {"the Trash folder a file", [&] { return writeFile(trashD, "f"), true; }, "D:\\x.txt", d("x.txt"),
         "is not a folder of yours"},
        {"another user's Trash folder",
         [&] { return ::mkdir(trashD.c_str(), 0700) == 0 && ::chown(trashD.c_str(), ::getuid() + 1, ::getgid()) == 0; },
         "D:\\x.txt", d("x.txt"), "is not a folder of yours"},
        {"a full file system",
         [&] {
             // Fills D: so that no Trash folder or record can be written there.
             int fd = ::open(d("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
             // Writes in 64 KiB blocks until one fails, then single bytes until the last free byte
             // is used.
             std::string block(64 << 10, 'f');
             while (::write(fd, block.data(), block.size()) > 0) {
             }
             while (::write(fd, block.data(), 1) > 0) {
             }
             return ::close(fd) == 0;
         },
         "D:\\x.txt", d("x.txt"), "There is not enough space on the disk."},
        {"a bind mount of the home file system",
         [&] {
             ::mkdir(at("bound").c_str(), 0755);
             bind.emplace(kvtest::TestMount::Bind(elsewhere, at("bound")));
             return bind->ok();
         },
         "C:\\bound\\x.txt", elsewhere + "/x.txt", "It lies on another mount than its Trash."},
        // Last: the drive table changes. The file system's top lies above drive E:, on no drive.
        {"a Trash folder on no drive",
         [&] {
             // E: maps to d("e"), a folder below the top of D:'s file system. The Trash folder at
             // that top then lies on no drive and is reported by its native path.
             rt::SetDriveTable({{'C', root(), rt::DriveKind::Fixed, "", ""}, {'E', d("e"), rt::DriveKind::Fixed, "", ""}});
             ::mkdir(d("e").c_str(), 0755);
             writeFile(d("e/x.txt"), "X");
             return writeFile(trashD, "f"), true;
         },
         "E:\\x.txt", d("e/x.txt"), "Its Trash folder " + trashD + " is not a folder of yours."},
    };
    for (const Case& c : cases) {
        // Each case runs twice: the question answered No, then Yes.
        for (bool answer : {false, true}) {
            clearD();
            // Drops any bind mount from the previous run before elsewhere is recreated.
            bind.reset();
            fs::remove_all(elsewhere);
            ::mkdir(elsewhere.c_str(), 0755);
            writeFile(d("x.txt"), "X");
            writeFile(elsewhere + "/x.txt", "X");
            // A case that cannot be set up counts as a failure instead of passing without checking
            // anything.
            if (!c.prepare()) {
                ADD_FAILURE() << c.what << ": cannot be made here";  // reported, not silently passed
                continue;
            }
            ScriptedUser user;
            user.answers = {answer};
            bool aborted = false;
            // kQuiet still brings this question. Yes deletes the file (result 0), and No keeps it
            // (result 1223, aborted set).
            EXPECT_EQ(rt::SHFileOperation({rt::FO_DELETE, {c.item}, {}, kQuiet}, &aborted), answer ? 0 : 1223)
                << c.what;
            EXPECT_EQ(aborted, !answer) << c.what;
            // Exactly one question is asked, in three parts: the item that cannot go to the Trash,
            // the reason given by c.why, and the question of deleting it permanently.
            ASSERT_EQ(user.questions.size(), 1u) << c.what << ": asked even without confirmations";
            EXPECT_TRUE(user.questions[0].starts_with("\"x.txt\" cannot be moved to the Trash.\n")) << user.questions[0];
            EXPECT_NE(user.questions[0].find(c.why), std::string::npos) << user.questions[0];
            EXPECT_TRUE(user.questions[0].ends_with("\nDo you want to delete it permanently?")) << user.questions[0];
            // The item is gone after Yes and still there after No.
            EXPECT_EQ(fs::exists(c.native), !answer) << c.what << (answer ? ": deleted on yes" : ": kept on no");
            EXPECT_TRUE(user.errors.empty()) << c.what;
        }
    }
    // Unmounts the last bind mount before the final check.
    bind.reset();
    // The Trash symlink pointed into linked, and nothing may have been created through it.
    EXPECT_EQ(namesUnder(linked), std::vector<std::string>{}) << "nothing went through the link";
}

// The Trash takes no mount: a mount point is refused with its reason before
// any Trash folder is made, and a tree with a mount inside is not moved there
// (emptying the Trash would delete the mounted files): the user is asked as
// for any item the Trash cannot take.
TEST_F(ShellSafety, TheTrashTakesNoMountNorATreeWithAMountInside)
{
    // trash is the Trash whose files folder must stay empty in every case.
    const std::string outside = m_tmp / "outside", trash = m_tmp / "data/Trash";
    ::mkdir(outside.c_str(), 0755);
    const std::string uidTrash = ".Trash-" + std::to_string(::getuid());
    struct Case {
        const char* what;
        bool tmpfs;  // the mount: a tmpfs, else a bind mount of `outside`
        const char* item;
        std::optional<bool> answer;  // the question and its answer; none asked
        std::string error;
    } cases[] = {
        {"a bind mount point", false, "C:\\tree\\mnt", {}, "Cannot delete mnt: A drive or folder is mounted there."},
        {"a tmpfs mount point", true, "C:\\tree\\mnt", {}, "Cannot delete mnt: A drive or folder is mounted there."},
        {"a tree holding a bind mount, kept", false, "C:\\tree", false, ""},
        {"a tree holding a tmpfs, kept", true, "C:\\tree", false, ""},
        {"a tree holding a bind mount, deleted for good", false, "C:\\tree", true,
         "Cannot delete tree\\mnt: A drive or folder is mounted there."},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty Trash and a fresh tree with mnt inside, mounted again
        // below.
        fs::remove_all(trash);
        fs::create_directories(at("tree/mnt"));
        writeFile(at("tree/a.txt"), "A");
        writeFile(outside + "/data.txt", "D");
        // For the tmpfs cases, the mount's own data.txt is written after mounting, so "the mounted
        // files" exist in both kinds of case.
        auto mount = c.tmpfs ? kvtest::TestMount::Tmpfs(at("tree/mnt"), 1 << 20)
                             : kvtest::TestMount::Bind(outside, at("tree/mnt"));
        if (!mount.ok()) GTEST_SKIP() << mount.skipReason();
        // A tmpfs starts empty, so data.txt has to be written into it.
        if (c.tmpfs) writeFile(at("tree/mnt/data.txt"), "D");
        ScriptedUser user;
        if (c.answer) user.answers = {*c.answer};
        const int result = rt::SHFileOperation({rt::FO_DELETE, {c.item}, {}, kQuiet});
        // An error means result 17. Otherwise the user declined deleting for good, giving 1223.
        EXPECT_EQ(result, !c.error.empty() ? 17 : 1223) << c.what;
        EXPECT_EQ(user.errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error})
            << c.what;
        if (c.answer) {
            ASSERT_EQ(user.questions.size(), 1u) << c.what;
            EXPECT_NE(user.questions[0].find("cannot be moved to the Trash.\nA drive or folder is mounted inside it, at "
                                             "C:\\tree\\mnt."),
                      std::string::npos)
                << user.questions[0];
        } else {
            EXPECT_TRUE(user.questions.empty()) << c.what;
        }
        EXPECT_EQ(readFile(at("tree/mnt/data.txt")), "D") << c.what << ": the mounted files are untouched";
        // Only when the user said Yes may tree/a.txt be gone. In every other case it stays.
        if (!c.answer.value_or(false)) {
            EXPECT_TRUE(exists("tree/a.txt")) << c.what;
        }
        // No case puts anything into the Trash: a mount point is refused, and a tree holding a
        // mount only brings the question.
        EXPECT_EQ(namesUnder(trash + "/files"), std::vector<std::string>{}) << c.what << ": nothing in the Trash";
        EXPECT_FALSE(exists("tree/" + uidTrash) || exists(uidTrash)) << c.what << ": no Trash folder made beside it";
    }
}

// An administrator's Trash of a file system ($topdir/.Trash, sticky) holds a
// folder per user: it is taken when it passes its checks, else the user's own
// $topdir/.Trash-$uid; the record names the item below the file system's top.
TEST_F(ShellSafety, AnAdministratorsTrashIsUsedWhenItPassesItsChecks)
{
    // D: is a fresh tmpfs, so its top is the file system's top where .Trash and .Trash-$uid are
    // looked for.
    if (!mountD(1 << 20)) GTEST_SKIP() << m_d->skipReason();
    // shared is the administrator's Trash. linked is a sticky folder outside D: that one case
    // reaches through a symlink.
    const std::string uid = std::to_string(::getuid()), shared = d(".Trash"), linked = m_tmp / "linked";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string trash;  // where the item goes
    } cases[] = {
        {"sticky and open to all", [&] { ::mkdir(shared.c_str(), 0700), ::chmod(shared.c_str(), 01777); },
         shared + "/" + uid},
        {"not sticky", [&] { ::mkdir(shared.c_str(), 0700), ::chmod(shared.c_str(), 0777); }, d(".Trash-" + uid)},
        {"a link to a sticky folder",
         [&] {
             ::mkdir(linked.c_str(), 0700), ::chmod(linked.c_str(), 01777);
             ::symlink(linked.c_str(), shared.c_str());
         },
         d(".Trash-" + uid)},
        {"none", [] {}, d(".Trash-" + uid)},
    };
    for (const Case& c : cases) {
        clearD();
        fs::remove_all(linked);
        ::mkdir(d("sub").c_str(), 0755);
        writeFile(d("sub/x.txt"), "X");
        // Sets up the administrator's Trash, or leaves it absent, after D: was cleared and
        // sub/x.txt made.
        c.prepare();
        ScriptedUser user;
        ASSERT_EQ(rt::SHFileOperation({rt::FO_DELETE, {"D:\\sub\\x.txt"}, {}, kQuiet}), 0) << c.what;
        EXPECT_TRUE(user.questions.empty() && user.errors.empty()) << c.what;
        EXPECT_EQ(readFile(c.trash + "/files/x.txt"), "X") << c.what;
        // The record names the item relative to the top of D:, as "sub/x.txt", not by its drive
        // path.
        EXPECT_NE(readFile(c.trash + "/info/x.txt.trashinfo").find("\nPath=sub/x.txt\n"), std::string::npos) << c.what;
        // Only the Trash chosen may have been created: the other candidate must not exist.
        for (const std::string& other : {shared + "/" + uid, d(".Trash-" + uid)})
            if (other != c.trash) {
                EXPECT_FALSE(fs::exists(other)) << c.what << ": " << other;
            }
        // The per-user folder must not appear inside the sticky folder reached through the
        // symlink.
        EXPECT_FALSE(fs::exists(linked + "/" + uid)) << c.what << ": nothing made through a link";
    }
}

// Deleting for good is the answer that loses data: the question leaves the focus, and so Enter, on No.
TEST_F(ShellSafety, EnterAnswersNoToDeletingForGood)
{
    // D: is a 1 MiB tmpfs whose top holds the per-user Trash name.
    if (!mountD(1 << 20)) GTEST_SKIP() << m_d->skipReason();
    // A file in place of the Trash folder means the item cannot go to the Trash, so the
    // delete-permanently question comes up.
    writeFile(d(".Trash-" + std::to_string(::getuid())), "no Trash folder can be made");
    writeFile(d("x.txt"), "X");
    std::string focused;
    QTimer enter;  // Enter on the question's focused button, once it is up
    // The timer fires every 10 ms. It acts only once, and only when the focus is in the "Delete
    // Permanently" window.
    QObject::connect(&enter, &QTimer::timeout, [&] {
        QWidget* button = QApplication::focusWidget();
        // Other windows, or no focus yet, leave the timer waiting. A non-empty focused means Enter
        // has already been sent.
        if (!button || button->window()->windowTitle() != QStringLiteral("Delete Permanently") || !focused.empty())
            return;
        focused = button->property("text").toString().toStdString();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(button, &press);
        QCoreApplication::sendEvent(button, &release);
    });
    enter.start(10);
    // Enter on the default button answers No, so the delete is aborted with 1223.
    EXPECT_EQ(rt::SHFileOperation({rt::FO_DELETE, {"D:\\x.txt"}, {}, kQuiet}), 1223);
    // The ampersand in "&No" marks the button's keyboard mnemonic.
    EXPECT_EQ(focused, "&No");
    EXPECT_EQ(readFile(d("x.txt")), "X") << "kept";
}

TEST_F(ShellSafety, AMoveAcrossFileSystemsRemovesOnlyWhatItCopied)
{
    if (!mountD(16 << 20)) GTEST_SKIP() << m_d->skipReason();
    // Eleven originals: src/a.txt plus f0 to f4 in each of src/one and src/two. Each holds its own
    // path, so its copy can be checked.
    std::vector<std::string> originals = {"src/a.txt"};
    for (const char* sub : {"src/one", "src/two"}) {
        fs::create_directories(at(sub));
        for (int i = 0; i < 5; ++i) originals.push_back(std::string(sub) + "/f" + std::to_string(i) + ".txt");
    }
    for (const auto& o : originals) writeFile(at(o), o);
    // What the other process makes in the source, one at a time: files in
    // folders before and after they are copied, and a new folder ("/" last).
    std::vector<std::string> made;
    // made lists 41 items in the order the other process creates them.
    for (int i = 0; i < 40; ++i) {
        const char* in[] = {"src", "src/one", "src/two", "src/new"};
        // The folder src/new is inserted just before n5, so items from i = 6 on can go into it.
        if (i == 5) made.push_back("src/new/");
        // Up to i = 5, i % 3 cycles over src, src/one and src/two. After that, i % 4 includes
        // src/new. For example, i = 5 gives "src/two/n5.txt" and i = 7 gives "src/new/n7.txt".
        made.push_back(std::string(in[i < 6 ? i % 3 : i % 4]) + "/n" + std::to_string(i) + ".txt");
    }
    std::vector<std::string> paths;
    for (const auto& m : made) paths.push_back(at(m));

    // ask carries requests from the test to the other process, and told carries back whether the
    // item was made.
    int ask[2], told[2];
    ASSERT_EQ(::pipe(ask), 0);
    ASSERT_EQ(::pipe(told), 0);
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {  // the other process: one item per request
        ::close(ask[1]);
        ::close(told[0]);
        char c;
        std::size_t next = 0;
        // One byte per request. read returns 0 once the test closes ask[1], which ends the loop.
        while (::read(ask[0], &c, 1) == 1) {
            c = '0';  // answers whether it was made: its folder may be gone already
            if (next < paths.size()) {
                const std::string& p = paths[next++];
                // A trailing slash marks a folder to create.
                if (p.ends_with("/")) {
                    c = ::mkdir(p.c_str(), 0755) == 0 ? '1' : '0';
                } else {
                    // O_EXCL creates the file anew, and a single byte "N" marks it as made by the
                    // other process.
                    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                    c = fd >= 0 && ::write(fd, "N", 1) == 1 ? '1' : '0';
                    if (fd >= 0) ::close(fd);
                }
            }
            // A failed write means the test has stopped reading, so the loop ends.
            if (::write(told[1], &c, 1) != 1) break;
        }
        ::_exit(0);
    }
    ::close(ask[0]);
    ::close(told[1]);
    int result = 0;
    std::vector<std::string> errors;
    std::vector<bool> created;
    {
        ScriptedUser user;
        // At every step of the move the other process makes its next item.
        ProgressScope progress([&](long long, long long, const std::string&) {
            // Each progress step waits until the other process has made its next item, so new
            // items appear in step with the move.
            char c = 'x';
            // A pipe failure returns false, which stops the move as Cancel would.
            bool ok = ::write(ask[1], &c, 1) == 1 && ::read(told[0], &c, 1) == 1;
            // created[i] matches made[i], because every request uses the next path in order.
            created.push_back(c == '1');
            return ok;
        });
        // With FOF_ALLOWUNDO and FOF_NOCONFIRMATION the progress dialog, and so the callback,
        // stays in use.
        result = rt::SHFileOperation({rt::FO_MOVE, {"C:\\src"}, {"D:\\"}, rt::FOF_ALLOWUNDO | rt::FOF_NOCONFIRMATION});
        errors = user.errors;
    }
    ::close(ask[1]);
    ::close(told[0]);
    // The child ends once it sees end of input on ask, so waiting for it cannot block.
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_EQ(result, 0);

    for (const auto& o : originals) {
        EXPECT_EQ(readFile(d(o)), o) << o << " moved";
        EXPECT_FALSE(exists(o)) << o << " removed from the source";
    }
    int left = 0;
    // Only items that a request actually got to are checked.
    for (std::size_t i = 0; i < made.size() && i < created.size(); ++i) {
        const std::string& m = made[i];
        // The folder entry, and files the other process could not create (for example because
        // their folder had already been moved away), are skipped.
        if (m.ends_with("/") || !created[i]) continue;
        bool inSource = exists(m), moved = fs::exists(d(m));
        // Each new file must be in exactly one place: left in the source, or moved to D:.
        EXPECT_TRUE(inSource != moved) << m << ": in the source or moved, never lost nor twice";
        left += inSource;
    }
    // At least one file arrived after its folder was copied and stayed in the source.
    ASSERT_GT(left, 0) << "items came after their folders were copied";
    // The move still returns 0, but it reports one error naming what appeared in the source and
    // where it was left: under C:\src\.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(" appeared or changed in the source during the move and "), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(" there:\nC:\\src\\"), std::string::npos) << errors[0];
}

TEST_F(ShellSafety, ACrossFileSystemMoveShowsOneBarOverTheWholeWork)
{
    // Thirty files plus the folder src make 31 entries. Each is copied and then removed, which
    // gives the 62 steps checked below.
    if (!mountD(16 << 20)) GTEST_SKIP() << m_d->skipReason();
    ::mkdir(at("src").c_str(), 0755);
    // Each file holds one byte, so the bar counts entries, not bytes.
    for (int i = 0; i < 30; ++i) writeFile(at("src/f" + std::to_string(i) + ".txt"), "f");
    std::vector<std::pair<int, int>> seen;  // value, maximum of the dialog, whenever events are taken
    QTimer look;
    // Interval 0 runs the lambda on every pass of the event loop that the operation makes while it
    // works.
    look.setInterval(0);
    // Records the value and maximum of every visible progress dialog.
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<QProgressDialog*>(top); dlg && dlg->isVisible())
                seen.emplace_back(dlg->value(), dlg->maximum());
    });
    // The old time scale is kept and restored after the move.
    const double scale = rt::TimeScale();
    rt::SetTimeScale(1e-6);
    look.start();
    {
        ScriptedUser user;
        EXPECT_EQ(rt::SHFileOperation({rt::FO_MOVE, {"C:\\src"}, {"D:\\"}, rt::FOF_ALLOWUNDO | rt::FOF_NOCONFIRMATION}),
                  0);
        EXPECT_TRUE(user.errors.empty());
    }
    look.stop();
    rt::SetTimeScale(scale);
    EXPECT_FALSE(exists("src"));
    // More than 30 samples show that the dialog was seen throughout the work, not just once.
    ASSERT_GT(seen.size(), 30u);
    // Every sample has the same maximum, and the value never decreases, so copying and removing
    // share one bar.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].second, 62) << "31 entries copied, then removed: one bar";
        EXPECT_GE(seen[i].first, i ? seen[i - 1].first : 0) << "the bar never goes back or empties";
        EXPECT_LE(seen[i].first, seen[i].second);
    }
    // The last sample shows the bar full.
    EXPECT_EQ(seen.back().first, 62) << "full at the end";
}

TEST_F(ShellSafety, AQuestionOrAnErrorInTheMiddleOfTheWorkIsNotUnderTheProgressDialog)
{
    ::mkdir(at("many").c_str(), 0755);
    ::mkdir(at("into").c_str(), 0755);
    // Thirty items, f100 to f129, all in from. f120 is not a regular file: it becomes a fifo
    // below.
    std::vector<std::string> from;
    for (int i = 0; i < 30; ++i) {
        std::string name = "f" + std::to_string(100 + i);
        // i == 20 is f120, which the fifo takes instead.
        if (i != 20) writeFile(at("many/" + name), name);
        from.push_back("C:\\many\\" + name);
    }
    writeFile(at("into/f110"), "old");                         // a question at the 11th file
    ASSERT_EQ(::mkfifo(at("many/f120").c_str(), 0644), 0);  // an error at the 21st: fifos are not copied
    // True while any progress dialog is visible among the top-level widgets.
    auto progressShows = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(top) && top->isVisible()) return true;
        return false;
    };
    std::vector<bool> shownWithBox;  // a modal progress dialog would take the box's input
    bool shownBefore = false;
    rt::FileOpUser u;
    // The comma operator records whether the progress dialog was visible when the question came,
    // then answers false, so f110 is not replaced.
    u.confirm = [&](const std::string&, const std::string&) { return shownWithBox.push_back(progressShows()), false; };
    u.error = [&](const std::string&, const std::string&) { shownWithBox.push_back(progressShows()); };
    // This user replaces the previous one, which is restored after the copy.
    rt::FileOpUser previous = rt::SetFileOpUser(u);
    const double scale = rt::TimeScale();
    rt::SetTimeScale(1e-6);
    QTimer look;
    look.setInterval(0);
    // Notes whether the progress dialog was ever visible during the copy, so the false values
    // below are not simply because it never appeared.
    QObject::connect(&look, &QTimer::timeout, [&] { shownBefore = shownBefore || progressShows(); });
    look.start();
    // The copy goes on after the question and the error. The call then returns 5.
    EXPECT_EQ(rt::SHFileOperation({rt::FO_COPY, from, {"C:\\into"}, rt::FOF_ALLOWUNDO}), 5);
    look.stop();
    rt::SetTimeScale(scale);
    rt::SetFileOpUser(previous);
    EXPECT_TRUE(shownBefore) << "the progress dialog showed during the copy";
    // Exactly two calls came: the replace question for f110, then the error for f120. The progress
    // dialog was hidden at each.
    EXPECT_EQ(shownWithBox, (std::vector<bool>{false, false})) << "the replace question, then the error, each alone";
    // The question was answered No, so the old f110 stays.
    EXPECT_EQ(readFile(at("into/f110")), "old");
    // A file after the question was still copied.
    EXPECT_EQ(readFile(at("into/f119")), "f119");
}

// On a read-only medium no delete can succeed: the user is told so, not
// asked whether to delete for good what cannot be deleted at all.
TEST_F(ShellSafety, OnAReadOnlyMediumADeleteIsToldNotAskedAbout)
{
    // rosrc is a writable folder, which is then bind-mounted read-only as C:\ro.
    const std::string source = m_tmp / "rosrc";
    ::mkdir(source.c_str(), 0755);
    ::mkdir((source + "/rodir").c_str(), 0755);
    writeFile(source + "/rofile.txt", "R");
    writeFile(source + "/rodir/in.txt", "I");
    ::mkdir(at("ro").c_str(), 0755);
    // Changes through the read-only mount fail, while source still shows what they would have
    // removed.
    auto mount = kvtest::TestMount::BindReadOnly(source, at("ro"));
    if (!mount.ok()) GTEST_SKIP() << mount.skipReason();
    const struct Case {
        const char* item;
        const char* name;
        int flags;
    } cases[] = {
        {"C:\\ro\\rofile.txt", "rofile.txt", kQuiet},
        {"C:\\ro\\rodir", "rodir", kQuiet},
        {"C:\\ro\\rofile.txt", "rofile.txt", rt::FOF_NOCONFIRMATION | rt::FOF_SILENT},  // for good
        {"C:\\ro\\rodir", "rodir", rt::FOF_ALLOWUNDO | rt::FOF_RENAMEONCOLLISION},     // with confirmations
    };
    for (const Case& c : cases) {
        ScriptedUser user;
        // Yes to any question. Even with both answers granted, nothing may be deleted.
        user.answers = {true, true};
        // Each delete ends with 19 and the write-protected error.
        EXPECT_EQ(rt::SHFileOperation({rt::FO_DELETE, {c.item}, {}, c.flags}), 19) << c.item;
        // A question is expected only when the flags lack FOF_NOCONFIRMATION, and it is the
        // ordinary Trash question, not one about deleting permanently.
        const std::vector<std::string> asked =
            c.flags & rt::FOF_NOCONFIRMATION
                ? std::vector<std::string>{}
                : std::vector<std::string>{"Are you sure you want to move \"rodir\" to the Trash?"};
        EXPECT_EQ(user.questions, asked) << c.item;
        EXPECT_EQ(user.errors,
                  std::vector<std::string>{"Cannot delete " + std::string(c.name) + ": The media is write protected."})
            << c.item;
        // The item still exists in the source seen outside the mount.
        EXPECT_TRUE(fs::exists(source + "/" + c.name)) << c.item;
    }
    // The folder's content also survives the attempts to delete rodir.
    EXPECT_EQ(readFile(source + "/rodir/in.txt"), "I");
}
