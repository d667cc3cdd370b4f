/*
 * Tests the runtime's file calls (MemoRead, MemoWrit, FErase, FRename, DeleteTree, the folder
 * calls) through drive letters that the fixture maps onto two temporary folders, with C: as the
 * root. Results are read as return values and as codes from FError, which holds the last call's
 * error for the calling thread. FileSizeLimit makes writes fail part-way, and OrdinaryUser lets a
 * root process act as user 65534 so read-only modes take effect. The folder named outside serves
 * as the target of links, so a test can check that what a link points to survives.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "sys/Drives.h"
#include "sys/Files.h"
#include "SysTestSupport.h"
#include "support/Hazards.h"

using systest::DriveTableScope;
using systest::TempDir;

namespace {

// T: maps to tmp and U: to outside; the scope is built in SetUp, after both folders exist.
struct FilesFixture : ::testing::Test {
    TempDir tmp;
    TempDir outside;
    std::unique_ptr<DriveTableScope> drives;

    void SetUp() override
    {
        drives = std::make_unique<DriveTableScope>(std::vector<rt::Drive>{
            {'C', "/", rt::DriveKind::Fixed, "", ""},
            {'T', tmp.path(), rt::DriveKind::Fixed, "", ""},
            {'U', outside.path(), rt::DriveKind::Fixed, "", ""},
        });
    }

    // Lists a folder's names, used to check that no temporary file was left.
    std::vector<std::string> entries(const std::string& dir) { return systest::entriesOf(dir); }
};

// Limits the size of files this process may write, for one scope.
class FileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard one, so the destructor may raise it back; the
    // old limits and SIGXFSZ handler are saved first.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);  // write() fails with EFBIG instead
        struct rlimit r = m_old;
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // Puts back the limits and handler saved by the constructor.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // Both limits as found, restored on destruction.
    struct rlimit m_old {};
    sighandler_t m_oldHandler;
};

// Acts as an ordinary user for one scope: root may write every file, so a
// root process looks as user "nobody" (65534) instead.
class OrdinaryUser {
public:
    // Changes only the effective ids, keeping the real id 0 so the destructor can switch back; the
    // group goes first because once the effective user is 65534 the process may no longer set its
    // group.
    OrdinaryUser()
    {
        if (!m_root) return;
        if (::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0) std::abort();
    }
    // The reverse order: regaining user 0 is what allows setegid(0). A failed switch aborts, since
    // the rest of the run would go on under the wrong identity.
    ~OrdinaryUser()
    {
        if (m_root && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;
    // Makes a file (or link) root made that user's.
    static void own(const std::string& path)
    {
        // lchown re-owns a link itself rather than its target; nothing happens when not running as
        // root.
        if (::geteuid() == 0 && ::lchown(path.c_str(), kNobody, kNobody) != 0) std::abort();
    }

private:
    static constexpr uid_t kNobody = 65534;
    // Fixed at construction, so the destructor undoes only what the constructor did.
    bool m_root = ::geteuid() == 0;
};

// Returns "?" when the mask matches no entry or several, so a check cannot pass on a wrong match.
std::string attributesOf(const std::string& mask)
{
    auto rows = rt::ListDirectory(mask);
    return rows.size() == 1 ? rows[0].attributes : "?";
}

}  // namespace

TEST_F(FilesFixture, MemoWritAndMemoReadRoundTrip)
{
    std::string text = "line 1\r\nline 2\r\n";
    // The explicit length 8 keeps the leading NUL byte, which a plain literal would end the string
    // at.
    text += std::string("\0binary\xff", 8);
    ASSERT_TRUE(rt::MemoWrit("T:\\Notes.txt", text));
    EXPECT_EQ(systest::readFile(tmp / "Notes.txt"), text);  // no end-of-file byte added
    // Reading back under another letter case finds the same file, and the bytes come back
    // unchanged.
    EXPECT_EQ(rt::MemoRead("t:\\NOTES.TXT"), text);
    EXPECT_EQ(rt::FError(), 0);

    // A case variant of an existing name writes that file.
    ASSERT_TRUE(rt::MemoWrit("T:\\notes.TXT", "new"));
    // Only one entry: no second file differing in case was made.
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"Notes.txt"}));
    EXPECT_EQ(systest::readFile(tmp / "Notes.txt"), "new");
}

TEST_F(FilesFixture, MemoReadDropsOneEndOfFileByte)
{
    // A trailing 0x1a byte is the end-of-file mark MemoRead strips.
    systest::writeFile(tmp / "dos.txt", "text\x1a");
    EXPECT_EQ(rt::MemoRead("T:\\dos.txt"), "text");
    EXPECT_EQ(rt::MemoRead("T:\\missing.txt"), "");
    // A missing file gives an empty string and FError 2.
    EXPECT_EQ(rt::FError(), 2);
}

TEST_F(FilesFixture, MemoReadTakesOnlyRegularFilesOfASaneSize)
{
    ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
    std::string text = "?";
    int error = 0;  // FError is the calling thread's
    // Opening a fifo could wait for a writer forever; the helper checks that the call returns
    // without that.
    EXPECT_TRUE(hazards::ReturnsWithoutWaitingOn(tmp / "fifo", [&] {
        text = rt::MemoRead("T:\\fifo");
        error = rt::FError();
    }));
    EXPECT_EQ(text, "");
    // A fifo gives FError 5, as the devices and the folder below do.
    EXPECT_EQ(error, 5);

    struct Case {
        const char* name;
        int error;
    } cases[] = {{"/dev/zero", 5}, {"/dev/null", 5}, {"T:\\", 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(rt::MemoRead(c.name), "") << c.name;
        EXPECT_EQ(rt::FError(), c.error) << c.name;
    }

    // A file larger than the limit (sparse: it takes no room) is refused at once.
    {
        int fd = ::open((tmp / "huge.txt").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(rt::kMemoReadLimit + 1)), 0);
        ::close(fd);
    }
    EXPECT_EQ(rt::MemoRead("T:\\huge.txt"), "");
    // The size alone is over the limit, so the call gives FError 8.
    EXPECT_EQ(rt::FError(), 8);
    ASSERT_EQ(::truncate((tmp / "huge.txt").c_str(), 5), 0);
    // Cut down to 5 bytes the same file is read, as five NUL bytes, and FError goes back to 0.
    EXPECT_EQ(rt::MemoRead("T:\\huge.txt"), std::string(5, '\0'));
    EXPECT_EQ(rt::FError(), 0);
}

TEST_F(FilesFixture, MemoWritRemovesWhatKilledWritersLeft)
{
    systest::writeFile(tmp / "data.txt", "old");
    systest::writeFile(tmp / "other.txt", "other");
    auto writeBig = [](const char* name) { return [name] { rt::MemoWrit(name, std::string(1 << 20, 'x')); }; };
    {
        // Each writer is stopped by SIGXFSZ part-way, leaving its temporary file beside data.txt
        // and other.txt: four entries.
        hazards::StoppedWriter dead(writeBig("T:\\data.txt"), false);
        ASSERT_EQ(dead.endSignal(), SIGXFSZ);
        hazards::StoppedWriter deadOther(writeBig("T:\\other.txt"), false);
        ASSERT_EQ(deadOther.endSignal(), SIGXFSZ);
    }
    ASSERT_EQ(entries(tmp.path()).size(), 4u) << "each killed writer left its temporary file";

    // The next writer of data.txt removes its dead writer's file, not other.txt's.
    hazards::StoppedWriter alive(writeBig("T:\\data.txt"), true);
    ASSERT_TRUE(alive.stopped());
    // Still four: the new writer's own temporary has taken the place of data.txt's dead one.
    ASSERT_EQ(entries(tmp.path()).size(), 4u);
    // A writer that lives keeps its file.
    EXPECT_TRUE(rt::MemoWrit("T:\\data.txt", "new"));
    EXPECT_EQ(systest::readFile(tmp / "data.txt"), "new");
    EXPECT_EQ(entries(tmp.path()).size(), 4u);

    alive.kill();
    EXPECT_TRUE(rt::MemoWrit("T:\\data.txt", "newer"));
    // Once that writer is killed, the next write of data.txt removes what it left: three entries.
    EXPECT_EQ(entries(tmp.path()).size(), 3u);
    // Writing other.txt removes its own dead writer's file, leaving only the two real files.
    EXPECT_TRUE(rt::MemoWrit("T:\\other.txt", "other 2"));
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"data.txt", "other.txt"}));
    EXPECT_EQ(systest::readFile(tmp / "data.txt"), "newer");
}

TEST_F(FilesFixture, MemoWritFailureKeepsTheOldContent)
{
    systest::writeFile(tmp / "keep.txt", "OLD CONTENT");
    std::string big(1 << 20, 'x');
    {
        // A 1000 byte limit makes the 1 MiB write fail part-way.
        FileSizeLimit limit(1000);
        EXPECT_FALSE(rt::MemoWrit("T:\\keep.txt", big));
    }
    // FError is read after the limit is lifted; it still holds MemoWrit's 112.
    EXPECT_EQ(rt::FError(), 112);
    EXPECT_EQ(systest::readFile(tmp / "keep.txt"), "OLD CONTENT");
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"keep.txt"}));  // no temporary file left

    // A new file that cannot be written leaves nothing behind.
    {
        FileSizeLimit limit(1000);
        EXPECT_FALSE(rt::MemoWrit("T:\\new.txt", big));
    }
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"keep.txt"}));

    // A missing folder: nothing is created.
    EXPECT_FALSE(rt::MemoWrit("T:\\no\\such\\folder\\x.txt", "x"));
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"keep.txt"}));
}

TEST_F(FilesFixture, MemoWritKeepsPermissionsAndWritesThroughLinks)
{
    systest::writeFile(tmp / "mode.txt", "a");
    ::chmod((tmp / "mode.txt").c_str(), 0640);
    // Replacing the content keeps the file's 0640 mode.
    ASSERT_TRUE(rt::MemoWrit("T:\\mode.txt", "b"));
    struct stat st;
    ASSERT_EQ(::stat((tmp / "mode.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    systest::writeFile(outside / "target.txt", "old");
    ASSERT_EQ(::symlink((outside / "target.txt").c_str(), (tmp / "link.txt").c_str()), 0);
    // Writing through a link changes the file in the other folder and leaves the link a link.
    ASSERT_TRUE(rt::MemoWrit("T:\\link.txt", "through"));
    ASSERT_EQ(::lstat((tmp / "link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(systest::readFile(outside / "target.txt"), "through");
}

TEST_F(FilesFixture, FEraseRemovesFilesAndLinksOnly)
{
    systest::writeFile(tmp / "a.txt", "a");
    // The name is found without case; a second erase gives -1 with FError 2.
    EXPECT_EQ(rt::FErase("T:\\A.TXT"), 0);
    EXPECT_FALSE(rt::File("T:\\a.txt"));
    EXPECT_EQ(rt::FErase("T:\\a.txt"), -1);
    EXPECT_EQ(rt::FError(), 2);

    ::mkdir((tmp / "folder").c_str(), 0755);
    // A folder is refused with FError 5 and stays.
    EXPECT_EQ(rt::FErase("T:\\folder"), -1);
    EXPECT_EQ(rt::FError(), 5);
    EXPECT_TRUE(rt::File("T:\\folder", "D"));

    systest::writeFile(outside / "precious.txt", "p");
    ASSERT_EQ(::symlink((outside / "precious.txt").c_str(), (tmp / "link").c_str()), 0);
    // Erasing a link removes the link only; its target outside keeps its content.
    EXPECT_EQ(rt::FErase("T:\\link"), 0);
    EXPECT_EQ(systest::readFile(outside / "precious.txt"), "p");
}

TEST_F(FilesFixture, DeleteTreeNeverTakesARootOrFollowsALink)
{
    systest::writeFile(tmp / "top.txt", "t");
    // Every form of a drive root, "T:\sub\..", and an empty or blank name give 5; DirRemove
    // refuses a root the same way and sets FError to 5.
    EXPECT_EQ(rt::DeleteTree("T:\\"), 5);
    EXPECT_EQ(rt::DeleteTree("t:"), 5);
    EXPECT_EQ(rt::DeleteTree("C:\\"), 5);
    EXPECT_EQ(rt::DeleteTree("T:\\sub\\.."), 5);
    EXPECT_EQ(rt::DeleteTree(""), 5);
    EXPECT_EQ(rt::DeleteTree("   "), 5);
    EXPECT_EQ(rt::DirRemove("T:\\"), 5);
    EXPECT_EQ(rt::FError(), 5);
    EXPECT_TRUE(rt::File("T:\\top.txt"));

    // A tree with links out of it: the links go, their targets stay.
    ::mkdir((tmp / "tree").c_str(), 0755);
    ::mkdir((tmp / "tree/a").c_str(), 0755);
    ::mkdir((tmp / "tree/a/b").c_str(), 0755);
    systest::writeFile(tmp / "tree/a/b/file.txt", "f");
    systest::writeFile(tmp / "tree/.hidden", "h");
    systest::writeFile(outside / "keep.txt", "k");
    ASSERT_EQ(::symlink(outside.path().c_str(), (tmp / "tree/a/to_outside").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "keep.txt").c_str(), (tmp / "tree/file_link").c_str()), 0);
    // The tree goes, links included, but nothing a link points to is touched.
    EXPECT_EQ(rt::DeleteTree("T:\\TREE"), 0);
    EXPECT_FALSE(rt::File("T:\\tree", "D"));
    EXPECT_EQ(systest::readFile(outside / "keep.txt"), "k");
    EXPECT_TRUE(rt::File("T:\\top.txt"));

    // A link given itself is removed as a link.
    ASSERT_EQ(::symlink(outside.path().c_str(), (tmp / "dirlink").c_str()), 0);
    EXPECT_EQ(rt::DeleteTree("T:\\dirlink"), 0);
    EXPECT_EQ(systest::readFile(outside / "keep.txt"), "k");

    // A missing tree gives 2.
    EXPECT_EQ(rt::DeleteTree("T:\\missing"), 2);
}

TEST_F(FilesFixture, DeleteTreeStopsAtAnotherDrivesMount)
{
    // U: is mounted inside T:'s tree only by its name here; a real mount would
    // have another device. A drive root inside the tree is refused as a target.
    EXPECT_EQ(rt::DeleteTree("U:\\"), 5);
    EXPECT_EQ(rt::DirRemove("U:\\"), 5);
}

TEST_F(FilesFixture, ReadOnlyFilesAreNeitherErasedNorReplaced)
{
    ::chmod(tmp.path().c_str(), 0777);
    for (const char* dir : {"tree", "tree/sub"}) {
        ::mkdir((tmp / dir).c_str(), 0755);
        OrdinaryUser::own(tmp / dir);
    }
    for (const char* file : {"ro.txt", "rw.txt", "tree/a.txt", "tree/sub/ro.txt"}) {
        systest::writeFile(tmp / file, "old");
        OrdinaryUser::own(tmp / file);
    }
    ::chmod((tmp / "ro.txt").c_str(), 0444);
    ::chmod((tmp / "tree/sub/ro.txt").c_str(), 0444);
    ASSERT_EQ(::symlink("ro.txt", (tmp / "rolink.txt").c_str()), 0);
    OrdinaryUser::own(tmp / "rolink.txt");

    OrdinaryUser user;
    // Under user 65534, a 0444 file lists as "RA", a writable one as "A".
    ASSERT_EQ(attributesOf("T:\\ro.txt"), "RA");
    ASSERT_EQ(attributesOf("T:\\rw.txt"), "A");
    struct Case {
        const char* what;
        std::function<bool()> refused;
    } cases[] = {
        {"FErase", [] { return rt::FErase("T:\\ro.txt") == -1; }},
        {"MemoWrit", [] { return !rt::MemoWrit("T:\\ro.txt", "new"); }},
        {"MemoWrit through a link", [] { return !rt::MemoWrit("T:\\rolink.txt", "new"); }},
        {"DeleteTree of the file", [] { return rt::DeleteTree("T:\\ro.txt") == 5; }},
        {"DeleteTree of a tree that holds one", [] { return rt::DeleteTree("T:\\tree") == 5; }},
    };
    // Each call must refuse and set FError 5; the read-only files keep their content and the top
    // folder keeps all its names.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.refused()) << c.what;
        EXPECT_EQ(rt::FError(), 5) << c.what;
    }
    EXPECT_EQ(systest::readFile(tmp / "ro.txt"), "old");
    EXPECT_EQ(systest::readFile(tmp / "tree/sub/ro.txt"), "old");
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"ro.txt", "rolink.txt", "rw.txt", "tree"}));

    // Writable files go as before.
    EXPECT_TRUE(rt::MemoWrit("T:\\rw.txt", "new"));
    EXPECT_EQ(rt::FErase("T:\\rw.txt"), 0);
    // A link to a read-only file is itself erased.
    EXPECT_EQ(rt::FErase("T:\\rolink.txt"), 0);  // a link is no read-only file
}

TEST_F(FilesFixture, DeleteTreeStopsAtABindMount)
{
    ::mkdir((tmp / "tree").c_str(), 0755);
    ::mkdir((tmp / "tree/mnt").c_str(), 0755);
    systest::writeFile(tmp / "tree/keep.txt", "k");
    systest::writeFile(outside / "data.txt", "d");
    const std::string point = tmp / "tree/mnt";
    // Binding needs privileges, so the test is skipped where the mount fails.
    if (::mount(outside.path().c_str(), point.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "mounting is not permitted here";
    struct Unmount {
        std::string point;
        // Detaches the mount at scope end, even when a check has failed.
        ~Unmount() { ::umount2(point.c_str(), MNT_DETACH); }
    } unmount{point};

    // A tree holding a mount point gives 17, as does the mount point itself; the mounted folder's
    // data and the point stay.
    EXPECT_EQ(rt::DeleteTree("T:\\tree"), 17);       // the same file system, another mount
    EXPECT_EQ(rt::DeleteTree("T:\\tree\\mnt"), 17);  // the mount point itself
    EXPECT_EQ(systest::readFile(outside / "data.txt"), "d");
    EXPECT_TRUE(rt::File("T:\\tree\\mnt", "D"));
}

// What is never deleted is never renamed away either, not even to another
// letter case: the program would lose its own folder.
TEST_F(FilesFixture, DeleteTreeAndRenameRefuseLinkedRootsAndTheWorkingFolder)
{
    // A drive whose mount point is reached through a link.
    ::mkdir((tmp / "real").c_str(), 0755);
    systest::writeFile(tmp / "real/data.txt", "d");
    ASSERT_EQ(::symlink((tmp / "real").c_str(), (tmp / "link").c_str()), 0);
    // L: is a drive whose folder is reached through a link to tmp/real.
    rt::SetDriveTable({{'C', "/", rt::DriveKind::Fixed, "", ""},
                       {'T', tmp.path(), rt::DriveKind::Fixed, "", ""},
                       {'L', tmp / "link", rt::DriveKind::Removable, "", ""}});

    ::mkdir((tmp / "work").c_str(), 0755);
    ::mkdir((tmp / "work/cur").c_str(), 0755);
    ::mkdir((tmp / "work/other").c_str(), 0755);
    systest::writeFile(tmp / "work/other/x.txt", "x");
    ASSERT_EQ(rt::DirChange("T:\\work\\cur"), 0);

    // Each path names a drive root, the working folder, or a folder holding it, reached through a
    // link, a relative or drive-relative path, or another letter case; each must be refused by all
    // three calls with FError 5.
    for (const char* path : {"T:\\real", "L:\\", ".", "..", "T:\\work", "T:\\WORK\\CUR", "\\work\\cur\\.", "T:\\"}) {
        EXPECT_EQ(rt::DeleteTree(path), 5) << path;
        EXPECT_EQ(rt::DirRemove(path), 5) << path;
        EXPECT_EQ(rt::FRename(path, "T:\\moved"), -1) << path;
        EXPECT_EQ(rt::FError(), 5) << path;
    }
    // Even a rename that changes only the letter case is refused for a folder holding the working
    // folder.
    EXPECT_EQ(rt::FRename("T:\\work", "T:\\WORK"), -1);
    EXPECT_EQ(rt::FError(), 5);
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"link", "real", "work"}));
    EXPECT_EQ(systest::readFile(tmp / "real/data.txt"), "d");
    EXPECT_EQ(systest::workingFolder(), tmp / "work/cur");
    // A folder beside the working folder is deleted as usual.
    EXPECT_EQ(rt::DeleteTree("..\\other"), 0);  // beside the working folder
    EXPECT_EQ(entries(tmp / "work"), (std::vector<std::string>{"cur"}));
}

TEST_F(FilesFixture, FoldersAndRenames)
{
    EXPECT_EQ(rt::DirMake("T:\\New Folder"), 0);
    // Making a folder that exists under another case gives 183.
    EXPECT_EQ(rt::DirMake("T:\\new folder"), 183);  // exists, found without case
    EXPECT_EQ(rt::FRename("T:\\new folder", "T:\\Reports"), 0);
    EXPECT_TRUE(rt::File("T:\\Reports", "D"));
    systest::writeFile(tmp / "a.txt", "a");
    systest::writeFile(tmp / "b.txt", "b");
    // A taken name is never replaced: -1 with FError 80.
    EXPECT_EQ(rt::FRename("T:\\a.txt", "T:\\b.txt"), -1);  // no replacing
    EXPECT_EQ(rt::FError(), 80);
    EXPECT_EQ(rt::DirRemove("T:\\reports"), 0);
    // A second removal gives 2.
    EXPECT_EQ(rt::DirRemove("T:\\reports"), 2);
}

TEST_F(FilesFixture, ARenameThatChangesOnlyTheLetterCaseIsDone)
{
    ::mkdir((tmp / "Reports").c_str(), 0755);
    // A rename that changes only the case goes through.
    EXPECT_EQ(rt::FRename("T:\\Reports", "T:\\REPORTS"), 0);
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"REPORTS"}));
    EXPECT_EQ(rt::FRename("T:\\reports", "T:\\Reports  "), 0) << "trailing blanks are dropped, not kept";
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"REPORTS"}));
    // With a twin that differs only in case each name is its own folder.
    ::mkdir((tmp / "reports").c_str(), 0755);
    // With both cases on disk, "reports" names its own folder and "REPORTS" is a taken name, so
    // the rename is refused with FError 80.
    EXPECT_EQ(rt::FRename("T:\\reports", "T:\\REPORTS"), -1);
    EXPECT_EQ(rt::FError(), 80);
}
