#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <map>

#include "core/Date.h"
#include "sys/Drives.h"
#include "sys/Files.h"
#include "SysTestSupport.h"

using systest::DriveTableScope;
using systest::TempDir;

namespace {

// Sets a file's last-write time to a local date and time, without following links.
void touch(const std::string& path, int y, int mo, int d, int h, int mi, int s)
{
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::mktime(&tm);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

struct DirectoryFixture : ::testing::Test {
    TempDir tmp;
    std::unique_ptr<DriveTableScope> drives;

    // T:\ holds          size  kind
    //   Alpha.TXT          5   file (29 Feb 2024 13:45:30)
    //   beta.prg          10   file
    //   README             3   file without extension
    //   .hidden            1   hidden file
    //   Sub\                   folder (2 files inside)
    //   sub.dir\               folder with a dot
    //   fifo                   system entry
    //   link_to_sub            link to a folder
    //   dangling               link to nothing
    void SetUp() override
    {
        systest::writeFile(tmp / "Alpha.TXT", "alpha");
        systest::writeFile(tmp / "beta.prg", "0123456789");
        systest::writeFile(tmp / "README", "abc");
        systest::writeFile(tmp / ".hidden", "h");
        ::mkdir((tmp / "Sub").c_str(), 0755);
        systest::writeFile(tmp / "Sub/one.prg", "1");
        systest::writeFile(tmp / "Sub/Two.PRG", "22");
        ::mkdir((tmp / "sub.dir").c_str(), 0755);
        ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0644), 0);
        ASSERT_EQ(::symlink("Sub", (tmp / "link_to_sub").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere", (tmp / "dangling").c_str()), 0);
        touch(tmp / "Alpha.TXT", 2024, 2, 29, 13, 45, 30);
        touch(tmp / "beta.prg", 1999, 12, 31, 23, 59, 59);
        drives = std::make_unique<DriveTableScope>(std::vector<rt::Drive>{
            {'C', "/", rt::DriveKind::Fixed, "", ""},
            {'T', tmp.path(), rt::DriveKind::Fixed, "TESTVOL", ""},
        });
    }

    static std::vector<std::string> names(const std::vector<rt::DirEntry>& rows)
    {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r.name);
        return out;
    }
    static std::string attributesOf(const std::vector<rt::DirEntry>& rows, const std::string& name)
    {
        for (const auto& r : rows)
            if (r.name == name) return r.attributes;
        return "<none>";
    }
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(DirectoryFixture, MasksAndAttributesTable)
{
    struct Case {
        const char* mask;
        const char* attributes;
        Names expected;
    } cases[] = {
        // Ordinary files only, sorted without case; dangling link counts as a file.
        {"T:\\*.*", "", {"Alpha.TXT", "beta.prg", "dangling", "README"}},
        {"T:\\*", "", {"Alpha.TXT", "beta.prg", "dangling", "README"}},
        {"T:\\", "", {"Alpha.TXT", "beta.prg", "dangling", "README"}},  // a folder gets "*.*"
        {"t:/*.*", "", {"Alpha.TXT", "beta.prg", "dangling", "README"}},
        // "D" adds folders (and links to folders); a drive root has no "." and "..".
        {"T:\\*.*", "D", {"Alpha.TXT", "beta.prg", "dangling", "link_to_sub", "README", "Sub", "sub.dir"}},
        // "*." gives names without extension only: sub.dir and the files with a dot are out.
        {"T:\\*.", "D", {"dangling", "link_to_sub", "README", "Sub"}},
        {"T:\\*.", "", {"dangling", "README"}},
        // Hidden and system entries only when asked for.
        {"T:\\*.*", "H", {".hidden", "Alpha.TXT", "beta.prg", "dangling", "README"}},
        {"T:\\*.*", "S", {"Alpha.TXT", "beta.prg", "dangling", "fifo", "README"}},
        {"T:\\*.*", "dhs",
         {".hidden", "Alpha.TXT", "beta.prg", "dangling", "fifo", "link_to_sub", "README", "Sub", "sub.dir"}},
        // Extension masks without case.
        {"T:\\*.PRG", "", {"beta.prg"}},
        {"T:\\SUB\\*.prg", "", {"one.prg", "Two.PRG"}},
        {"T:\\sub\\?wo.*", "", {"Two.PRG"}},
        // "." and ".." in a folder below the root, first, when "D" is asked for.
        {"T:\\Sub\\*.*", "D", {".", "..", "one.prg", "Two.PRG"}},
        {"T:\\Sub\\*.", "D", {".", ".."}},
        // One name without wildcards: that entry, found without case, named as on disk.
        {"T:\\alpha.txt", "", {"Alpha.TXT"}},
        {"T:\\sub", "", {}},  // a folder needs "D"
        {"T:\\sub", "D", {"Sub"}},
        {"T:\\.HIDDEN", "", {}},
        {"T:\\.HIDDEN", "H", {".hidden"}},
        {"T:\\", "D", {"Alpha.TXT", "beta.prg", "dangling", "link_to_sub", "README", "Sub", "sub.dir"}},
        {"T:", "", {"Alpha.TXT", "beta.prg", "dangling", "README"}},
        // Nothing there.
        {"T:\\*.xyz", "DHS", {}},
        {"T:\\missing\\*.*", "D", {}},
        {"T:\\missing.txt", "", {}},
        {"Q:\\*.*", "D", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(rt::ListDirectory(c.mask, c.attributes)), c.expected)
            << "Directory(\"" << c.mask << "\", \"" << c.attributes << "\")";
}

// The folders a listing with "D" gives, without "." and "..", in its order:
// links to folders count, a dangling link, files and system entries do not.
TEST_F(DirectoryFixture, FolderNamesAreTheListingsFoldersInItsOrder)
{
    ::mkdir((tmp / "Tree").c_str(), 0755);
    for (const char* d : {"beta", "abc", "ABC", "Alpha", ".hidden_dir", "with.dot"})
        ::mkdir((tmp / (std::string("Tree/") + d)).c_str(), 0755);
    systest::writeFile(tmp / "Tree/file", "f");
    ASSERT_EQ(::symlink("beta", (tmp / "Tree/to_beta").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (tmp / "Tree/dangling").c_str()), 0);
    struct Case {
        const char* mask;
        bool hidden;
        Names expected;
    } cases[] = {
        {"T:\\Tree\\*.*", false, {"ABC", "abc", "Alpha", "beta", "to_beta", "with.dot"}},
        {"T:\\Tree\\*.", false, {"ABC", "abc", "Alpha", "beta", "to_beta"}},
        {"T:\\Tree\\*.*", true, {".hidden_dir", "ABC", "abc", "Alpha", "beta", "to_beta", "with.dot"}},
        {"T:\\Tree\\A*", false, {"ABC", "abc", "Alpha"}},
        {"T:\\*.*", false, {"link_to_sub", "Sub", "sub.dir", "Tree"}},
        // One name without wildcards: that folder as on disk, or nothing.
        {"T:\\tree\\BETA", false, {"beta"}},
        {"T:\\Tree\\file", false, {}},
        {"T:\\Tree\\.hidden_dir", false, {}},
        {"T:\\Tree\\.hidden_dir", true, {".hidden_dir"}},
        {"T:\\missing\\*.*", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        const Names got = rt::FolderNames(c.mask, c.hidden);
        EXPECT_EQ(got, c.expected);
        Names listed;
        for (const auto& r : rt::ListDirectory(c.mask, c.hidden ? "DH" : "D"))
            if (r.attributes.find('D') != std::string::npos && r.name != "." && r.name != "..")
                listed.push_back(r.name);
        EXPECT_EQ(got, listed) << "as the listing gives them";
    }
}

// A native folder read as bytes: every name, with its kind; a link is what it
// points to, a dangling one a file, a fifo a system entry.
TEST_F(DirectoryFixture, ReadNativeFolderGivesEveryNameWithItsKind)
{
    const std::string dir = tmp / "Native";
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((dir + "/sub\xfe").c_str(), 0755);
    ::mkdir((dir + "/.hidden").c_str(), 0755);
    systest::writeFile(dir + "/bad\xff.txt", "x");
    systest::writeFile(dir + "/back\\slash", "x");
    ASSERT_EQ(::symlink("sub\xfe", (dir + "/to_sub").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (dir + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    using Kinds = std::map<std::string, std::string>;  // name -> "D" folder, "F" file, "S" system
    for (const bool hidden : {false, true}) {
        std::vector<rt::NativeEntry> entries;
        ASSERT_EQ(rt::ReadNativeFolder(dir, hidden, entries), 0);
        Kinds got;
        for (const auto& e : entries) got[e.name] = e.folder ? "D" : e.system ? "S" : "F";
        Kinds want = {{"sub\xfe", "D"}, {"bad\xff.txt", "F"}, {"back\\slash", "F"},
                      {"to_sub", "D"},   {"dangling", "F"},    {"pipe", "S"}};
        if (hidden) want[".hidden"] = "D";
        EXPECT_EQ(got, want) << hidden;
    }
    std::vector<rt::NativeEntry> none{{"left", false, false}};
    EXPECT_EQ(rt::ReadNativeFolder(dir + "/missing", false, none), ENOENT);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(rt::ReadNativeFolder(dir + "/bad\xff.txt", false, none), ENOTDIR);
}

TEST_F(DirectoryFixture, RowsCarrySizeDateTimeAndAttributes)
{
    auto rows = rt::ListDirectory("T:\\*.*", "DHS");
    EXPECT_EQ(attributesOf(rows, "Alpha.TXT"), "A");
    EXPECT_EQ(attributesOf(rows, ".hidden"), "HA");
    EXPECT_EQ(attributesOf(rows, "fifo"), "S");
    EXPECT_EQ(attributesOf(rows, "Sub"), "D");
    EXPECT_EQ(attributesOf(rows, "link_to_sub"), "D");
    EXPECT_EQ(attributesOf(rows, "dangling"), "A");

    auto alpha = rt::ListDirectory("T:\\Alpha.TXT");
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0].size, 5u);
    EXPECT_EQ(alpha[0].date, rt::DateFromYMD(2024, 2, 29));
    EXPECT_EQ(alpha[0].time, "13:45:30");

    auto beta = rt::ListDirectory("T:\\beta.prg");
    ASSERT_EQ(beta.size(), 1u);
    EXPECT_EQ(beta[0].size, 10u);
    EXPECT_EQ(beta[0].date, rt::DateFromYMD(1999, 12, 31));
    EXPECT_EQ(beta[0].time, "23:59:59");

    auto sub = rt::ListDirectory("T:\\Sub", "D");
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].size, 0u);
}

TEST_F(DirectoryFixture, ReadOnlyFilesForOrdinaryUsers)
{
    ::chmod((tmp / "README").c_str(), 0444);
    if (::geteuid() != 0) {
        EXPECT_EQ(attributesOf(rt::ListDirectory("T:\\*.*"), "README"), "RA");
        return;
    }
    // Root may write every file: look as user "nobody" from a child process.
    ::chmod(tmp.path().c_str(), 0755);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        auto rows = rt::ListDirectory("T:\\*.*");
        bool readOnly = attributesOf(rows, "README") == "RA";
        bool othersToo = attributesOf(rows, "beta.prg") == "RA";  // 0644 of root: not writable for nobody
        ::_exit(readOnly && othersToo ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DirectoryFixture, ValueRowsHaveFiveColumns)
{
    rt::Value rows = rt::Directory("T:\\Alpha.TXT");
    ASSERT_EQ(rows.size(), 1u);
    rt::Value row = rows.at(0);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row.at(0).text(), "Alpha.TXT");
    EXPECT_EQ(row.at(1).number(), 5);
    EXPECT_EQ(row.at(2).date(), rt::DateFromYMD(2024, 2, 29));
    EXPECT_EQ(row.at(3).text(), "13:45:30");
    EXPECT_EQ(row.at(4).text(), "A");
    EXPECT_EQ(rt::Directory("T:\\none.*").size(), 0u);
    EXPECT_TRUE(rt::Directory("T:\\none.*").isArray());
}

TEST_F(DirectoryFixture, VolumeLabelOfADrive)
{
    auto v = rt::ListDirectory("T:\\", "V");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].name, "TESTVOL");
    EXPECT_EQ(v[0].attributes, "V");
    rt::CurDrive("T");
    auto current = rt::ListDirectory("", "V");  // the current drive
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0].name, "TESTVOL");
}

TEST_F(DirectoryFixture, CurrentFolderIsTheDefault)
{
    rt::CurDrive("T");
    ASSERT_EQ(rt::DirChange("sub"), 0);
    EXPECT_EQ(names(rt::ListDirectory()), (Names{"one.prg", "Two.PRG"}));
    EXPECT_EQ(names(rt::ListDirectory("*.prg")), (Names{"one.prg", "Two.PRG"}));
    EXPECT_EQ(names(rt::ListDirectory("..\\*.prg")), (Names{"beta.prg"}));
}

TEST_F(DirectoryFixture, FileFindsNamesAndMasks)
{
    EXPECT_TRUE(rt::File("T:\\alpha.txt"));
    EXPECT_TRUE(rt::File("T:\\ALPHA.TXT   "));  // an untrimmed name from a table field
    EXPECT_TRUE(rt::File("T:\\.hidden"));
    EXPECT_TRUE(rt::File("T:\\fifo"));
    EXPECT_FALSE(rt::File("T:\\Sub"));
    EXPECT_TRUE(rt::File("T:\\Sub", "D"));
    EXPECT_TRUE(rt::File("c:\\", "D"));
    EXPECT_TRUE(rt::File("T:\\*.prg"));
    EXPECT_TRUE(rt::File("T:\\sub\\t*.*"));
    EXPECT_FALSE(rt::File("T:\\*.xyz"));
    EXPECT_FALSE(rt::File("T:\\missing.txt"));
    EXPECT_FALSE(rt::File(""));
    EXPECT_FALSE(rt::File("Q:\\alpha.txt"));
}
