#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "core/Error.h"
#include "sys/Drives.h"
#include "sys/Files.h"
#include "sys/Paths.h"
#include "sys/Strings.h"
#include "SysTestSupport.h"

using systest::DriveTableScope;
using systest::TempDir;

namespace {

// C: = "/", T: = a prepared temporary folder, R: and E: drives without medium.
struct PathsFixture : ::testing::Test {
    TempDir tmp;
    std::unique_ptr<DriveTableScope> drives;

    void SetUp() override
    {
        ::mkdir((tmp / "Sub").c_str(), 0755);
        ::mkdir((tmp / "Sub/Deeper Folder").c_str(), 0755);
        ::mkdir((tmp / "net").c_str(), 0755);
        systest::writeFile(tmp / "Alpha.TXT", "alpha");
        systest::writeFile(tmp / "net/file.txt", "x");
        drives = std::make_unique<DriveTableScope>(std::vector<rt::Drive>{
            {'C', "/", rt::DriveKind::Fixed, "", ""},
            {'T', tmp.path(), rt::DriveKind::Fixed, "TESTVOL", ""},
            {'R', tmp / "no-medium", rt::DriveKind::Removable, "", ""},
            {'E', tmp / "no-disc", rt::DriveKind::CdRom, "", ""},
            {'N', tmp / "net", rt::DriveKind::Remote, "share", "//server/share"},
        });
    }
};

}  // namespace

TEST_F(PathsFixture, VirtualToNativeTable)
{
    const std::string t = tmp.path();
    struct Case {
        std::string in;
        std::optional<std::string> out;
    } cases[] = {
        {"T:\\Sub", t + "/Sub"},
        {"t:/sub", t + "/Sub"},                                // forward slashes, letter case
        {"T:\\SUB\\deeper folder", t + "/Sub/Deeper Folder"},  // each name found without case
        {"T:\\\\Sub\\\\", t + "/Sub"},                         // doubled and trailing separators
        {"T:\\Sub\\..\\alpha.txt", t + "/Alpha.TXT"},
        {"T:\\..\\..\\Alpha.txt", t + "/Alpha.TXT"},  // ".." never leaves the drive
        {"T:\\.\\Sub\\.", t + "/Sub"},
        {"T:\\Alpha.TXT   ", t + "/Alpha.TXT"},        // trailing blanks, as Windows drops them
        {"T:\\Sub\\NewFile.txt", t + "/Sub/NewFile.txt"},  // a new name is kept as typed
        {"T:\\NoDir\\SUB", t + "/NoDir/SUB"},              // below a missing name nothing is searched
        {"T:\\", t},
        {"T:", t},  // the drive's current folder (its root here)
        {"C:\\", "/"},
        {"Q:\\anything", std::nullopt},  // no such drive
        {"\\\\SERVER\\Share\\File.txt", t + "/net/file.txt"},
        {"\\\\other\\share\\file.txt", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::ToNative(c.in), c.out) << c.in;
}

TEST_F(PathsFixture, HomeFolderExample)
{
    // "C:\home\ann\docs" is /home/ann/docs whether or not it exists.
    EXPECT_EQ(rt::ToNative("C:\\home\\ann\\docs"), "/home/ann/docs");
    EXPECT_EQ(rt::ToVirtual("/home/ann/docs"), "C:\\home\\ann\\docs");
}

TEST_F(PathsFixture, NativeToVirtualTable)
{
    const std::string t = tmp.path();
    EXPECT_EQ(rt::ToVirtual("/"), "C:\\");
    EXPECT_EQ(rt::ToVirtual(t), "T:\\");  // the longest mount point wins over C:
    EXPECT_EQ(rt::ToVirtual(t + "/"), "T:\\");
    EXPECT_EQ(rt::ToVirtual(t + "/Sub/Deeper Folder"), "T:\\Sub\\Deeper Folder");
    EXPECT_EQ(rt::ToVirtual(t + "/Sub/../Alpha.TXT"), "T:\\Alpha.TXT");
    EXPECT_EQ(rt::ToVirtual(t + "/net/file.txt"), "N:\\file.txt");
    EXPECT_EQ(rt::ToVirtual("/usr/lib"), "C:\\usr\\lib");
}

// Every name the file system allows goes to a virtual path and back as it
// is, and the path reaches that file, never its neighbour: "a\b" is not the
// file b in the folder a.
TEST_F(PathsFixture, EveryNameGoesToAVirtualPathAndBack)
{
    const std::string dir = tmp / "names";
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((dir + "/victim").c_str(), 0755);
    systest::writeFile(dir + "/victim/sub", "the neighbour");
    systest::writeFile(dir + "/x", "the neighbour");
    struct Case {
        std::string name;     // on disk
        std::string written;  // in a virtual path
    } cases[] = {
        {"victim\\sub", "victim|5Csub"},
        {"a:b", "a|3Ab"},
        {" lead", "|20lead"},
        {"x ", "x|20"},
        {"  in  side  ", "|20|20in  side|20|20"},
        {"bad\xE9name\xFF", "bad|E9name|FF"},
        {"new\nline\ttab\x7F", "new|0Aline|09tab|7F"},
        {"star*?\"<>", "star|2A|3F|22|3C|3E"},
        {"pipe|7C", "pipe|7C7C"},
        {"x|41", "x|7C41"},
        {"ÄÖÜ € 1.txt", "ÄÖÜ € 1.txt"},  // valid UTF-8 stays as it is
        {"dots...", "dots..."},
        {"\xC3", "|C3"},  // a cut character
    };
    const std::string base = rt::ToVirtual(dir);
    ASSERT_EQ(base, "T:\\names");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        systest::writeFile(dir + "/" + c.name, "chosen");
        EXPECT_EQ(rt::VirtualName(c.name), c.written);
        EXPECT_EQ(rt::NameFromVirtual(c.written), c.name);
        const std::string v = rt::ToVirtual(dir + "/" + c.name);
        EXPECT_EQ(v, base + "\\" + c.written);
        EXPECT_EQ(rt::ToNative(v), dir + "/" + c.name);
        EXPECT_EQ(rt::ToNative(rt::Upper(v)), dir + "/" + c.name) << "found without case, escapes too";
        EXPECT_EQ(rt::MemoRead(v), "chosen");
        const auto rows = rt::ListDirectory(v);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].name, c.written);
        EXPECT_TRUE(rt::File(v));
        EXPECT_EQ(rt::FErase(v), 0);
        EXPECT_FALSE(std::filesystem::exists(dir + "/" + c.name));
    }
    EXPECT_EQ(systest::readFile(dir + "/victim/sub"), "the neighbour");
    EXPECT_EQ(systest::readFile(dir + "/x"), "the neighbour") << "\"x|20\" is not \"x\"";

    // A folder's listing gives the names as a path writes them.
    ::mkdir((dir + "/a\\b").c_str(), 0755);
    systest::writeFile(dir + "/a\\b/c*d", "");
    systest::writeFile(dir + "/a\\b/cxd", "");
    std::vector<std::string> names;
    for (const auto& e : rt::ListDirectory("T:\\names\\*.*", "D")) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a|5Cb", "victim", "x"}));
    names.clear();
    for (const auto& e : rt::ListDirectory("T:\\names\\a|5Cb\\c|2Ad")) names.push_back(e.name);
    EXPECT_EQ(names, std::vector<std::string>{"c|2Ad"}) << "an escaped star is no wildcard";
    names.clear();
    for (const auto& e : rt::ListDirectory("T:\\names\\a|5Cb\\c*")) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"c|2Ad", "cxd"}));
    EXPECT_TRUE(rt::File("T:\\names\\a|5cB", "D")) << "hex digits and names in any case";
    EXPECT_FALSE(rt::File("T:\\names\\a\\b", "D"));

    // The working folder in a virtual path.
    ASSERT_EQ(rt::DirChange("T:\\names\\a|5Cb"), 0);
    EXPECT_EQ(systest::workingFolder(), dir + "/a\\b");
    EXPECT_EQ(rt::CurDrive(), "T");
    EXPECT_EQ(rt::CurDir(), "names\\a|5Cb");
}

// Paths without escapes read as they always did: a "|" that starts no escape
// of a byte a name must escape is itself.
TEST_F(PathsFixture, ABarThatStartsNoEscapeIsItself)
{
    const std::string t = tmp.path();
    struct Case {
        std::string in, out;
    } cases[] = {
        {"T:\\a|b", t + "/a|b"},
        {"T:\\x|41", t + "/x|41"},  // "A" needs no escape
        {"T:\\x|2F", t + "/x|2F"},  // "/" can be in no name
        {"T:\\x|00", t + "/x|00"},
        {"T:\\x|", t + "/x|"},
        {"T:\\x|5", t + "/x|5"},
        {"T:\\x|5C|5c", t + "/x\\\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::ToNative(c.in), c.out) << c.in;
    // An escaped trailing blank is part of the name; a plain one is dropped as Windows does.
    EXPECT_EQ(rt::ToNative("T:\\Alpha.TXT|20"), t + "/Alpha.TXT ");
    EXPECT_EQ(rt::ToNative("T:\\Alpha.TXT "), t + "/Alpha.TXT");
}

TEST(Paths, NormalizeNativeTable)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    const std::string here = std::string(cwd) == "/" ? "" : cwd;
    const struct {
        std::string in, out;
    } cases[] = {
        {"/", "/"},
        {"/a/b", "/a/b"},  // normal already
        {"/a/.b/c..", "/a/.b/c.."},
        {"/a//b", "/a/b"},
        {"//a", "/a"},
        {"/a/b/", "/a/b"},
        {"/a/./b/.", "/a/b"},
        {"/a/b/..", "/a"},
        {"/a/../..", "/"},
        {"/..", "/"},
        {"x/y", here + "/x/y"},
        {"", here.empty() ? "/" : here},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::NormalizeNative(c.in), c.out) << c.in;
}

TEST_F(PathsFixture, RelativePathsFollowTheCurrentFolder)
{
    rt::CurDrive("T");
    ASSERT_EQ(rt::DirChange("Sub"), 0);
    EXPECT_EQ(rt::CurDir(), "Sub");
    EXPECT_EQ(rt::ToNative("x.txt"), tmp / "Sub/x.txt");
    EXPECT_EQ(rt::ToNative(".\\deeper folder"), tmp / "Sub/Deeper Folder");
    EXPECT_EQ(rt::ToNative("..\\Alpha.txt"), tmp / "Alpha.TXT");
    EXPECT_EQ(rt::ToNative("\\Alpha.txt"), tmp / "Alpha.TXT");  // the current drive's root
    EXPECT_EQ(rt::ToNative("T:deeper folder"), tmp / "Sub/Deeper Folder");  // drive-relative
    EXPECT_EQ(rt::ToNative(""), tmp / "Sub");
    EXPECT_EQ(rt::ToVirtual("x.txt"), "T:\\Sub\\x.txt");
}

TEST_F(PathsFixture, CurDriveSwitchesTheWorkingFolder)
{
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(rt::CurDrive(), "C");
    EXPECT_EQ(rt::CurDir(), "");
    EXPECT_EQ(rt::CurDrive("t"), "C");  // answers the previous drive
    EXPECT_EQ(rt::CurDrive(), "T");
    EXPECT_EQ(systest::workingFolder(), tmp.path());
    EXPECT_EQ(rt::CurDir(), "");

    // Each drive keeps its own current folder.
    ASSERT_EQ(rt::DirChange("T:\\sub\\DEEPER FOLDER"), 0);
    EXPECT_EQ(rt::CurDir(), "Sub\\Deeper Folder");  // as on disk, no outer backslashes
    EXPECT_EQ(rt::CurDrive("C"), "T");
    EXPECT_EQ(systest::workingFolder(), "/");
    EXPECT_EQ(rt::CurDir("T"), "Sub\\Deeper Folder");
    rt::CurDrive("T");
    EXPECT_EQ(systest::workingFolder(), tmp / "Sub/Deeper Folder");

    // cStartPath as Main builds it.
    EXPECT_EQ(rt::CurDrive() + ":\\" + rt::CurDir() + "\\", "T:\\Sub\\Deeper Folder\\");
}

TEST_F(PathsFixture, CurDriveWithoutMediumRaisesError21)
{
    ASSERT_EQ(::chdir("/"), 0);
    for (const char* letter : {"R", "E"}) {
        try {
            rt::CurDrive(letter);
            FAIL() << "no error for drive " << letter;
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.genCode(), 21);
            EXPECT_EQ(e.osCode(), 21);  // device not ready
            EXPECT_EQ(e.operation(), "CurDrive");
        }
        EXPECT_EQ(rt::CurDrive(), "C");  // unchanged
        EXPECT_EQ(systest::workingFolder(), "/");
    }
    try {
        rt::CurDrive("Q");
        FAIL() << "no error for a letter without drive";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.genCode(), 21);
        EXPECT_EQ(e.osCode(), 15);  // invalid drive
    }
}

TEST_F(PathsFixture, DriveScanAsTheSelectorDoesIt)
{
    // The folder selector's scan: every letter made current in turn; osCode 21 lists the
    // drive without label, other errors leave it out.
    drives.reset();
    TempDir root;
    DriveTableScope scope({{'A', root / "floppy", rt::DriveKind::Removable, "", ""},
                           {'C', root.path(), rt::DriveKind::Fixed, "DATA", ""},
                           {'E', root / "cdrom", rt::DriveKind::CdRom, "", ""}});
    std::string before = rt::CurDrive();
    std::vector<std::string> found;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        try {
            rt::CurDrive(std::string(1, letter));
            auto v = rt::ListDirectory("", "V");
            ASSERT_EQ(v.size(), 1u);
            found.push_back(std::string(1, rt::CurDrive()[0]) + ": " + v[0].name);
        } catch (const rt::RuntimeError& e) {
            if (e.osCode() == 21)
                found.push_back(std::string(1, letter) +
                                (rt::QueryDriveType(std::string(1, letter) + ":\\") == 5 ? ": CD-Rom Drive" : ":"));
        }
    }
    rt::CurDrive(before);
    EXPECT_EQ(found, (std::vector<std::string>{"A:", "C: DATA", "E: CD-Rom Drive"}));
}

TEST_F(PathsFixture, DriveTypesAsGetDriveTypeAnswers)
{
    EXPECT_EQ(rt::QueryDriveType("C:\\"), 3);
    EXPECT_EQ(rt::QueryDriveType("t:"), 3);
    EXPECT_EQ(rt::QueryDriveType("R:/"), 2);
    EXPECT_EQ(rt::QueryDriveType("E:\\"), 5);  // no disc, still a CD drive
    EXPECT_EQ(rt::QueryDriveType("N:\\"), 4);
    EXPECT_EQ(rt::QueryDriveType("\\\\server\\share\\"), 4);
    EXPECT_EQ(rt::QueryDriveType("Q:\\"), 1);
    EXPECT_EQ(rt::QueryDriveType("T:\\Sub"), 1);  // not a root
}

TEST_F(PathsFixture, DriveRootsAreKnown)
{
    EXPECT_TRUE(rt::IsDriveRoot("/"));
    EXPECT_TRUE(rt::IsDriveRoot(tmp.path()));
    EXPECT_TRUE(rt::IsDriveRoot(tmp.path() + "/"));
    EXPECT_TRUE(rt::IsDriveRoot(tmp / "Sub/.."));
    EXPECT_FALSE(rt::IsDriveRoot(tmp / "Sub"));
}

TEST(Drives, TableFromMounts)
{
    const char* mounts =
        "proc /proc proc rw 0 0\n"
        "/dev/vda / ext4 rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sr0 /media/ann/UBUNTU iso9660 ro 0 0\n"
        "//server/share /mnt/share cifs rw 0 0\n"
        "/dev/sdb1 /media/ann/USB\\040STICK vfat rw 0 0\n"
        "/dev/sdc1 /mnt/backup ext4 rw 0 0\n"
        "/dev/sdd1 /srv/data ext4 rw 0 0\n"
        "host:/export/home /net/home nfs4 rw 0 0\n";
    auto removable = [](const std::string& dev) { return dev == "/dev/sdb1"; };
    auto label = [](const std::string& dev) { return dev == "/dev/vda" ? std::string("ROOTFS") : std::string(); };
    auto drives = rt::DrivesFromMounts(mounts, removable, label);
    ASSERT_EQ(drives.size(), 6u);
    struct Want {
        char letter;
        const char* mount;
        rt::DriveKind kind;
        const char* label;
    } want[] = {
        {'C', "/", rt::DriveKind::Fixed, "ROOTFS"},
        {'D', "/media/ann/UBUNTU", rt::DriveKind::CdRom, "UBUNTU"},
        {'E', "/mnt/share", rt::DriveKind::Remote, "share"},
        {'F', "/media/ann/USB STICK", rt::DriveKind::Removable, "USB STICK"},
        {'G', "/mnt/backup", rt::DriveKind::Fixed, "backup"},
        {'H', "/net/home", rt::DriveKind::Remote, "home"},
    };
    for (std::size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].letter, want[i].letter);
        EXPECT_EQ(drives[i].mountPoint, want[i].mount);
        EXPECT_EQ(drives[i].kind, want[i].kind) << want[i].mount;
        EXPECT_EQ(drives[i].label, want[i].label);
    }
    EXPECT_EQ(drives[2].source, "//server/share");
}

TEST(Drives, ADriveKeepsItsLetterWhileOthersComeAndGo)
{
    const auto table = [](std::vector<std::pair<char, const char*>> drives) {
        std::vector<rt::Drive> out;
        for (auto [letter, mount] : drives) out.push_back({letter, mount, rt::DriveKind::Removable, "", ""});
        return out;
    };
    const auto letters = [](const std::vector<rt::Drive>& drives) {
        std::string out;
        for (const auto& d : drives) out += std::string(1, d.letter) + "=" + d.mountPoint + " ";
        return out;
    };
    struct Case {
        const char* what;
        std::vector<rt::Drive> before, now;  // now: as a fresh scan letters them
        std::string want;
    } cases[] = {
        {"one more", table({{'C', "/"}, {'D', "/media/a"}}), table({{'C', "/"}, {'D', "/media/a"}, {'E', "/media/b"}}),
         "C=/ D=/media/a E=/media/b "},
        {"the first goes", table({{'C', "/"}, {'D', "/media/a"}, {'E', "/media/b"}}),
         table({{'C', "/"}, {'D', "/media/b"}}), "C=/ E=/media/b "},
        {"a new one takes the letter freed", table({{'C', "/"}, {'D', "/media/a"}, {'E', "/media/b"}}),
         table({{'C', "/"}, {'D', "/media/b"}, {'E', "/media/c"}}), "C=/ D=/media/c E=/media/b "},
        {"a letter far on is kept", table({{'C', "/"}, {'Z', "/media/z"}}), table({{'C', "/"}, {'D', "/media/z"}}),
         "C=/ Z=/media/z "},
    };
    for (const Case& c : cases) EXPECT_EQ(letters(rt::KeepDriveLetters(c.before, c.now)), c.want) << c.what;

    // The system table follows what it is made from; a table a program set stays.
    const char* spec = "C=/:3:,D=/media/a:2:STICK";
    ASSERT_EQ(::setenv("KV_DRIVES", spec, 1), 0);
    rt::ResetDriveTable();
    ASSERT_EQ(::setenv("KV_DRIVES", "C=/:3:,D=/media/a:2:STICK,F=/media/f:5:", 1), 0);
    rt::RescanDrives();
    EXPECT_EQ(letters(rt::DriveTable()), "C=/ D=/media/a F=/media/f ");
    rt::SetDriveTable(table({{'C', "/"}}));
    rt::RescanDrives();
    EXPECT_EQ(letters(rt::DriveTable()), "C=/ ");
    ::unsetenv("KV_DRIVES");
    rt::ResetDriveTable();
}

TEST(Drives, TableFromSpec)
{
    auto drives = rt::DrivesFromSpec("A=/mnt/fd:2:,C=/:3:DATA,e=/media/cd:5:, bad, X=relative:3:");
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].letter, 'A');
    EXPECT_EQ(drives[0].kind, rt::DriveKind::Removable);
    EXPECT_EQ(drives[1].label, "DATA");
    EXPECT_EQ(drives[2].letter, 'E');
    EXPECT_EQ(drives[2].mountPoint, "/media/cd");
    EXPECT_EQ(drives[2].kind, rt::DriveKind::CdRom);
}

// The first look of a process makes the table; a later look made it anew
// only when its source changed, so what the first look missed stayed missing.
TEST(Drives, FirstLookOfAProcessHasEveryDrive)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no table read yet
    EXPECT_EXIT(
        {
            ::setenv("KV_DRIVES", "C=/:3:,D=/media/a:2:STICK,F=/media/f:5:", 1);
            std::string letters;
            for (const auto& d : rt::DriveTable()) letters += std::string(1, d.letter) + "=" + d.mountPoint + " ";
            rt::RescanDrives();
            for (const auto& d : rt::DriveTable()) letters += std::string(1, d.letter) + " ";
            std::fputs(letters.c_str(), stderr);
            std::exit(letters == "C=/ D=/media/a F=/media/f C D F " ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Drives, SystemTableHasRootAsC)
{
    rt::ResetDriveTable();
    auto c = rt::FindDrive('c');
    ASSERT_TRUE(c);
    EXPECT_EQ(c->mountPoint, "/");
    EXPECT_EQ(c->kind, rt::DriveKind::Fixed);
}

TEST(Drives, NetworkSources)
{
    EXPECT_TRUE(rt::MatchesNetworkSource("\\\\SERVER\\share\\a", "//server/share"));
    EXPECT_TRUE(rt::MatchesNetworkSource("\\\\host\\home", "host:/export/home"));
    EXPECT_TRUE(rt::MatchesNetworkSource("//host/home/x", "ann@host:/home"));
    EXPECT_FALSE(rt::MatchesNetworkSource("\\\\host\\other", "host:/export/home"));
    EXPECT_FALSE(rt::MatchesNetworkSource("\\\\host", "//host/share"));
}

// A name not there as written is looked for in its folder's names, which are
// kept between lookups: what changes in the folder shows at once.
TEST_F(PathsFixture, NamesFoundWithoutCaseFollowTheFolderAsItChanges)
{
    const std::string kept = tmp / "Kept";
    ::mkdir(kept.c_str(), 0755);
    for (const char* name : {"Alpha.txt", "delta.txt", "DELTA.txt"}) systest::writeFile(kept + "/" + name, "x");
    // Folder times two seconds old by the clock the lookup reads: its names are kept from now on.
    const auto aged = [&] {
        struct stat st{};
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return ::stat(kept.c_str(), &st) == 0 && now.tv_sec - std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec) >= 2;
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!aged() && std::chrono::steady_clock::now() < limit) ::usleep(20 * 1000);
    ASSERT_TRUE(aged()) << "the folder's times did not age in 10 s";
    const struct {
        const char* in;
        std::optional<std::string> out;
    } settled[] = {
        {"T:\\kept\\ALPHA.TXT", kept + "/Alpha.txt"},
        {"T:\\Kept\\Delta.Txt", std::nullopt},       // fits case twins: neither is taken
        {"T:\\Kept\\delta.txt", kept + "/delta.txt"},  // a twin spelled as it is
        {"T:\\Kept\\beta.txt", kept + "/beta.txt"},    // not there: as written
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& c : settled) EXPECT_EQ(rt::ToNative(c.in), c.out) << c.in << " round " << round;

    systest::writeFile(kept + "/Beta.txt", "x");
    EXPECT_EQ(rt::ToNative("T:\\Kept\\BETA.TXT"), kept + "/Beta.txt") << "a name added since";
    systest::writeFile(kept + "/beta.TXT", "x");
    EXPECT_EQ(rt::ToNative("T:\\Kept\\BETA.txt"), std::nullopt) << "a twin added since";
    ::unlink((kept + "/beta.TXT").c_str());
    EXPECT_TRUE(rt::File("T:\\Kept\\beta.txt"));
    ASSERT_EQ(::rename((kept + "/Alpha.txt").c_str(), (kept + "/Gamma.txt").c_str()), 0);
    EXPECT_FALSE(rt::File("T:\\Kept\\alpha.txt")) << "a name renamed since";
    EXPECT_TRUE(rt::File("T:\\Kept\\GAMMA.txt"));

    // Another folder in its place.
    ASSERT_EQ(::rename(kept.c_str(), (tmp / "Old").c_str()), 0);
    ::mkdir(kept.c_str(), 0755);
    systest::writeFile(kept + "/Other.txt", "x");
    EXPECT_FALSE(rt::File("T:\\Kept\\gamma.txt"));
    EXPECT_EQ(rt::ToNative("T:\\Kept\\other.TXT"), kept + "/Other.txt");
}

// Whether a path was found is told with it: File asks no more of a name
// the resolving did not find, and none of its answers changes by that.
TEST_F(PathsFixture, ResolvingTellsWhetherThePathIsThere)
{
    const std::string found = tmp / "Found";
    ::mkdir(found.c_str(), 0755);
    systest::writeFile(found + "/Data.txt", "x");
    ASSERT_EQ(::symlink((found + "/gone.txt").c_str(), (found + "/Dangling").c_str()), 0);
    const struct {
        const char* in;
        std::string path;
        bool there;
        bool file;
    } cases[] = {
        {"T:\\Found\\Data.txt", found + "/Data.txt", true, true},
        {"T:\\FOUND\\data.TXT", found + "/Data.txt", true, true},  // found without case
        {"T:\\Found\\Missing.txt", found + "/Missing.txt", false, false},
        {"T:\\Lost\\Data.txt", tmp / "Lost/Data.txt", false, false},  // a folder not there
        {"T:\\Found\\Dangling", found + "/Dangling", true, true},     // a link to nothing is a name there
        {"T:\\Found", found, true, false},                            // a folder: found, but no file
    };
    for (const auto& c : cases) {
        auto resolved = rt::ResolveNative(c.in);
        ASSERT_TRUE(resolved) << c.in;
        EXPECT_EQ(resolved->path, c.path) << c.in;
        EXPECT_EQ(resolved->found, c.there) << c.in;
        EXPECT_EQ(rt::File(c.in), c.file) << c.in;
    }
    EXPECT_FALSE(rt::ResolveNative("Q:\\Data.txt")) << "no such drive";
}

// Case twins ("Proj" and "proj") are told apart by their spelling only: a
// name that fits both case-blindly and neither exactly reaches no file, for
// reading, writing, erasing and renaming alike, and says why. Names beyond
// ASCII are found without case as ASCII ones are.
TEST_F(PathsFixture, ANameThatFitsCaseTwinsReachesNeither)
{
    const std::string twins = tmp / "Twins";
    for (const char* dir : {"Twins", "Twins/Proj", "Twins/proj", "Twins/Müll"}) ::mkdir((tmp / dir).c_str(), 0755);
    systest::writeFile(twins + "/Proj/a.txt", "upper");
    systest::writeFile(twins + "/proj/a.txt", "lower");
    systest::writeFile(twins + "/Müll/x.prg", "x");
    systest::writeFile(twins + "/Ωmega.txt", "w");
    const struct {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"T:\\Twins\\Proj\\a.txt", twins + "/Proj/a.txt"},
        {"T:\\Twins\\proj\\a.txt", twins + "/proj/a.txt"},
        {"T:\\twins\\proj\\A.TXT", twins + "/proj/a.txt"},  // the twin exactly, other names without case
        {"T:\\Twins\\PROJ", std::nullopt},
        {"T:\\Twins\\PROJ\\a.txt", std::nullopt},
        {"T:\\Twins\\pRoj\\new.txt", std::nullopt},  // not even a new file below it
        {"T:\\Twins\\MÜLL\\x.prg", twins + "/Müll/x.prg"},
        {"T:\\Twins\\müll", twins + "/Müll"},
        {"T:\\Twins\\ωMEGA.TXT", twins + "/Ωmega.txt"},
    };
    for (const auto& c : cases) {
        errno = 0;
        EXPECT_EQ(rt::ToNative(c.in), c.out) << c.in;
        if (!c.out) {
            EXPECT_EQ(errno, ENOTUNIQ) << c.in;
        }
    }
    auto resolved = rt::ResolveNative("T:\\Twins\\PROJ\\a.txt");
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->ambiguous);
    EXPECT_FALSE(resolved->found);
    EXPECT_EQ(rt::FindNativeName(twins, "PROJ").ambiguous, true);
    EXPECT_EQ(rt::FindNativeName(twins, "mÜll").name, "Müll");

    constexpr int kAmbiguous = 123;  // FError of a name that fits twins
    EXPECT_FALSE(rt::File("T:\\Twins\\PROJ", "D"));
    EXPECT_EQ(rt::MemoRead("T:\\Twins\\PROJ\\a.txt"), "");
    EXPECT_EQ(rt::FError(), kAmbiguous);
    EXPECT_FALSE(rt::MemoWrit("T:\\Twins\\PROJ\\a.txt", "written"));
    EXPECT_EQ(rt::FError(), kAmbiguous);
    EXPECT_EQ(rt::FErase("T:\\Twins\\PROJ\\a.txt"), -1);
    EXPECT_EQ(rt::FError(), kAmbiguous);
    EXPECT_EQ(rt::FRename("T:\\Twins\\PROJ\\a.txt", "T:\\Twins\\b.txt"), -1);
    EXPECT_EQ(rt::FError(), kAmbiguous);
    EXPECT_EQ(rt::FRename("T:\\Twins\\Ωmega.txt", "T:\\Twins\\PROJ"), -1) << "nor is a name taken that fits them";
    EXPECT_EQ(rt::FError(), kAmbiguous);
    EXPECT_EQ(systest::readFile(twins + "/Proj/a.txt"), "upper");
    EXPECT_EQ(systest::readFile(twins + "/proj/a.txt"), "lower");
    EXPECT_TRUE(std::filesystem::exists(twins + "/Ωmega.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(twins), std::filesystem::directory_iterator()), 4)
        << "no third twin made";

    EXPECT_TRUE(rt::MemoWrit("T:\\Twins\\proj\\a.txt", "written")) << "the twin spelled as it is";
    EXPECT_EQ(systest::readFile(twins + "/proj/a.txt"), "written");
    EXPECT_EQ(systest::readFile(twins + "/Proj/a.txt"), "upper");
}

// A path for a message box: cut in its middle, in whole characters, when long.
TEST(Paths, ShortPathCutsALongPathInItsMiddle)
{
    EXPECT_EQ(rt::ShortPath("C:\\Data\\Letters"), "C:\\Data\\Letters");
    std::string umlauts;
    for (int i = 0; i < 300; ++i) umlauts += "ü";
    const std::string deep = "C:\\" + std::string(300, 'a') + "\\" + umlauts + "\\end.txt";
    const std::string cut = rt::ShortPath(deep, 60);
    EXPECT_EQ(rt::Len(cut), 60);
    EXPECT_TRUE(cut.starts_with("C:\\aaa")) << cut;
    EXPECT_TRUE(cut.ends_with("üü\\end.txt")) << cut;
    EXPECT_NE(cut.find("..."), std::string::npos) << cut;
}
