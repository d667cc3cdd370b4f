// The one durable write and the one rename that never replaces.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <filesystem>
#include <functional>
#include <thread>

#include "SysTestSupport.h"
#include "support/TestMount.h"
#include "sys/Drives.h"
#include "sys/Files.h"
#include "sys/NativeFiles.h"

namespace fs = std::filesystem;
using systest::readFile;
using systest::TempDir;
using systest::writeFile;
using Clock = std::chrono::steady_clock;

namespace {

// Wraps a fixed string as DurableContent, a writer that gets the new file's descriptor and returns
// 0 or an errno value, here whatever rt::WriteAll gives for the whole text. The text is captured
// by value, so the writer outlives the argument it was built from, as the case table needs.
rt::DurableContent Text(const std::string& text)
{
    return [text](int fd) { return rt::WriteAll(fd, text); };
}

// The ways to rename without replacing: the one the program uses, the one
// for file systems without the flag, and the runtime's FRename over them.
struct Renamer {
    // Printed in failure messages; the value "FRename" also makes a test pass drive-letter paths
    // instead of native ones.
    const char* name;
    // Returns 0 when the entry moved and EEXIST when the new name was taken; any other value is a
    // failure.
    std::function<int(const std::string& from, const std::string& to)> rename;
};

const Renamer kRenamers[] = {
    {"RenameNoReplace", rt::RenameNoReplace},
    {"by link", rt::detail::RenameNoReplaceByLink},
    {"FRename",
     [](const std::string& from, const std::string& to) {
         // FRename reports through FError, so its result is mapped onto the errno convention: 0 on
         // success, EEXIST when FError is 80 (the code FoldersAndRenames expects for a taken
         // name), and -1 for every other failure.
         return rt::FRename(from, to) == 0 ? 0 : rt::FError() == 80 ? EEXIST : -1;
     }},
};

}  // namespace

// Each case starts with data.txt holding "old"; the file must hold "new" exactly when the call
// returns 0, and afterwards the folder must hold only data.txt.
TEST(DurableWrite, ReplacesWholeOrLeavesTheOldFileAndNoTemporary)
{
    TempDir tmp;
    const std::string target = tmp / "data.txt";
    struct Case {
        const char* what;
        rt::DurableContent content;
        // False means an existing target must be left alone and the call must give EEXIST.
        bool replace;
        int err;
    } cases[] = {
        {"written", Text("new"), true, 0},
        {"the writer fails", [](int) { return EIO; }, true, EIO},
        {"the writer fails half-way",
         [](int fd) {
             // Part of the content is written before the failure, so a half-filled new file must
             // be thrown away rather than put in place.
             rt::WriteAll(fd, "ne");
             return ENOSPC;
         },
         true, ENOSPC},
        {"the name is taken and must not be replaced", Text("new"), false, EEXIST},
    };
    for (const Case& c : cases) {
        // Rewritten before every case because a case that succeeds replaces it.
        writeFile(target, "old");
        EXPECT_EQ(rt::DurableWrite(target, c.content, c.replace), c.err) << c.what;
        EXPECT_EQ(readFile(target), c.err ? "old" : "new") << c.what;
        EXPECT_EQ(systest::entriesOf(tmp.path()), std::vector<std::string>{"data.txt"}) << c.what << ": no temporary file left";
    }
    // The writer sets the new file's mode on its descriptor; a new name is made.
    EXPECT_EQ(rt::DurableWrite(
                  tmp / "fresh.txt",
                  [](int fd) { return ::fchmod(fd, 0640) == 0 ? rt::WriteAll(fd, "fresh") : errno; }, false),
              0);
    // The 0640 mode set through the writer's descriptor is still there under the final name.
    EXPECT_EQ(readFile(tmp / "fresh.txt"), "fresh");
    struct stat st;
    ASSERT_EQ(::stat((tmp / "fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A target inside a folder that does not exist gives ENOENT.
    EXPECT_EQ(rt::DurableWrite(tmp / "no/such/folder.txt", Text("x")), ENOENT);
}

TEST(DurableWrite, AFullDiskLeavesTheOldFileWhole)
{
    TempDir tmp;
    const std::string point = tmp / "small";
    ::mkdir(point.c_str(), 0755);
    // A 64 KiB (65536 byte) tmpfs holds the 16 KiB old file but not the 1 MiB new content, so the
    // writer runs out of room; the test is skipped where mounting fails.
    kvtest::TestMount disk = kvtest::TestMount::Tmpfs(point, 64 << 10);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    const std::string old(16 << 10, 'o');
    writeFile(point + "/data.bin", old);
    EXPECT_EQ(rt::DurableWrite(point + "/data.bin", Text(std::string(1 << 20, 'n'))), ENOSPC);
    // Compared with == inside EXPECT_TRUE so a failure does not print two 16 KiB strings.
    EXPECT_TRUE(readFile(point + "/data.bin") == old);
    EXPECT_EQ(systest::entriesOf(point), std::vector<std::string>{"data.bin"}) << "no temporary file left";
}

// Runs 3 renamers × 3 kinds of source × 3 target states, 27 cases, each on an emptied folder.
TEST(RenameNoReplace, MovesEveryKindOfEntryAndNeverReplacesOne)
{
    TempDir tmp;
    const systest::DriveTableScope drives({{'T', tmp.path(), rt::DriveKind::Fixed, "", ""}});
    // An empty kind makes nothing, so the "" target state leaves "to" absent; a folder gets an
    // "inside" file holding its name so its identity can be checked after the move.
    auto make = [&](const std::string& kind, const std::string& rel) {
        const std::string path = tmp / rel;
        if (kind == "file") writeFile(path, rel);
        if (kind == "folder") {
            ::mkdir(path.c_str(), 0755);
            writeFile(path + "/inside", rel);
        }
        if (kind == "link") {
            ASSERT_EQ(::symlink("nowhere", path.c_str()), 0);
        }
    };
    // Describes an entry without following links (lstat), so a moved dangling link reads "link
    // nowhere" and an absent name reads "none".
    auto what = [&](const std::string& rel) {
        const std::string path = tmp / rel;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) return std::string("none");
        if (S_ISLNK(st.st_mode)) return "link " + fs::read_symlink(path).string();
        if (S_ISDIR(st.st_mode)) return "folder " + readFile(path + "/inside");
        return "file " + readFile(path);
    };
    for (const Renamer& r : kRenamers) {
        for (const std::string kind : {"file", "folder", "link"}) {
            for (const std::string taken : {"", "file", "folder"}) {
                const std::string label = std::string(r.name) + ", a " + kind + (taken.empty() ? "" : " onto a " + taken);
                for (const auto& e : systest::entriesOf(tmp.path())) fs::remove_all(tmp / e);
                make(kind, "from");
                make(taken, "to");
                // Taken before the rename so the checks compare against the state before it.
                const std::string from = what("from"), to = what("to");
                const bool virtualPaths = std::string(r.name) == "FRename";
                const int result = r.rename(virtualPaths ? "T:\\from" : tmp / "from", virtualPaths ? "T:\\to" : tmp / "to");
                if (taken.empty()) {
                    EXPECT_EQ(result, 0) << label;
                    EXPECT_EQ(what("from"), "none") << label;
                    EXPECT_EQ(what("to"), from) << label;
                } else {
                    EXPECT_EQ(result, EEXIST) << label;
                    EXPECT_EQ(what("from"), from) << label;
                    EXPECT_EQ(what("to"), to) << label;
                }
                // Only "from" and "to" may exist: a rename must leave no helper entry behind.
                EXPECT_LE(systest::entriesOf(tmp.path()).size(), 2u) << label << ": nothing else made";
            }
        }
    }
}

// Another process makes the new name while the rename runs: whichever comes
// first has it, and what the other one made is never lost.
TEST(RenameNoReplace, ANameTakenMeanwhileIsNeverReplaced)
{
    TempDir tmp;
    const systest::DriveTableScope drives({{'T', tmp.path(), rt::DriveKind::Fixed, "", ""}});
    const std::string from = tmp / "from", to = tmp / "to";
    for (const Renamer& r : kRenamers) {
        // The other side makes the name at a moment spread over the time a
        // rename takes, from the start of each round.
        std::atomic<int> round{0}, finished{0};
        // The last measured rename time, 1000 ns before the first round; the other thread waits a
        // delay in [0, renameNs] so its create falls before, during or after the rename.
        std::atomic<long> renameNs{1000};
        std::atomic<bool> theirs{false};
        std::thread other([&] {
            // Fixed seed, so the sequence of delays repeats from run to run.
            std::minstd_rand spread(7);
            for (int seen = 0;; seen = round) {
                while (round == seen) std::this_thread::yield();
                // A round of -1 ends the thread.
                if (round < 0) return;
                const auto at = Clock::now() + std::chrono::nanoseconds(long(spread() % std::uint64_t(renameNs + 1)));
                // Busy waits because the delays are down to single nanoseconds.
                while (Clock::now() < at) {
                }
                // O_EXCL makes the other side never replace anything: it gets the name only if the
                // rename has not taken it yet.
                const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                theirs = fd >= 0 && rt::WriteAll(fd, "theirs") == 0;
                if (fd >= 0) ::close(fd);
                // Tells the main thread this round's create is done; it waits for this before
                // reading theirs.
                finished = round.load();
            }
        });
        const bool virtualPaths = std::string(r.name) == "FRename";
        for (int i = 1; i <= 500 && !HasFailure(); ++i) {
            writeFile(from, "ours");
            const auto start = Clock::now();
            // Releases the other thread; start was taken first so the measured time covers the
            // whole round.
            round = i;
            const int result = r.rename(virtualPaths ? "T:\\from" : from, virtualPaths ? "T:\\to" : to);
            renameNs = long(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
            while (finished != i) std::this_thread::yield();
            // If the other side made the file, the rename must have failed with EEXIST and left
            // both files as they were; otherwise the rename won and the other side's O_EXCL open
            // failed.
            if (theirs) {
                EXPECT_EQ(readFile(to), "theirs") << r.name << ": another process's file was replaced";
                EXPECT_EQ(result, EEXIST) << r.name;
                EXPECT_EQ(readFile(from), "ours") << r.name;
            } else {
                EXPECT_EQ(result, 0) << r.name;
                EXPECT_EQ(readFile(to), "ours") << r.name;
            }
            ::unlink(from.c_str());
            ::unlink(to.c_str());
        }
        // Stops the thread before joining it; the atomics are made afresh for the next renamer.
        round = -1;
        other.join();
    }
}
