// A copy that replaces a file the user agreed to replace, stopped at each of
// its steps by a kill and then by a power cut: the file is always the old one
// or the new one, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "runtime/sys/SysTestSupport.h"
#include "runtime/win/ShellFileOpTestSupport.h"
#include "support/PowerCutDisk.h"
#include "sys/Drives.h"
#include "sys/NativeFiles.h"
#include "win/ShellFileOp.h"

using rt::detail::DurableStep;
using systest::readFile;
using systest::writeFile;

namespace {

// Makes what was written so far durable the way the system does now and
// then, whatever the copy did: the journal commits (an fsync of another file).
void CommitJournal(const std::string& folder)
{
    writeFile(folder + "/other.txt", "other");
    const int fd = ::open((folder + "/other.txt").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
}

void SyncWhole(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::syncfs(fd), 0);
    ::close(fd);
}

}  // namespace

TEST(DurableCopy, AReplacedFileIsOldOrNewWholeAfterAKillAndAPowerCutAtAnyStep)
{
    systest::TempDir tmp;
    kvtest::PowerCutDisk disk(tmp.path());
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    ::mkdir((tmp / "c").c_str(), 0755);
    systest::DriveTableScope drives({{'C', tmp / "c", rt::DriveKind::Fixed, "", ""},
                                     {'D', disk.path(), rt::DriveKind::Fixed, "", ""}});
    const std::string oldText(64 << 10, 'o'), newText(256 << 10, 'n');
    writeFile(tmp / "c/data.bin", newText);
    const std::string target = disk.path() + "/data.bin";

    const std::optional<DurableStep> stops[] = {std::nullopt, DurableStep::Written, DurableStep::Synced,
                                                DurableStep::Renamed, DurableStep::Done};
    for (const auto& stop : stops) {
        const std::string name = stop ? "killed at step " + std::to_string(int(*stop)) : "not stopped";
        writeFile(target, oldText);
        SyncWhole(disk.path());
        shelltest::ScriptedUser quiet;  // no box in the child, whatever happens
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (stop)
                rt::detail::SetDurableProbe([at = *stop](DurableStep s) {
                    if (s == at) ::raise(SIGKILL);
                });
            // The user agreed to replace it (no question, no new name).
            const int r = rt::SHFileOperation(
                {rt::FO_COPY, {"C:\\data.bin"}, {"D:\\data.bin"}, rt::FOF_NOCONFIRMATION | rt::FOF_SILENT});
            ::_exit(r == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const bool asIntended = stop ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL
                                     : WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(asIntended) << name << (stop ? ": the copy was not stopped" : ": the copy failed");
        EXPECT_TRUE(readFile(target) == (stop && *stop < DurableStep::Renamed ? oldText : newText)) << name;

        CommitJournal(disk.path());
        const std::string after = disk.cut();
        ASSERT_FALSE(after.empty()) << name << ": the cut disk cannot be mounted";
        const std::string left = readFile(after + "/data.bin");
        EXPECT_TRUE(left == oldText || left == newText)
            << name << ": after the power cut the file holds " << left.size() << " bytes";
        if (!stop || *stop == DurableStep::Done) {
            EXPECT_TRUE(left == newText) << name << ": a done copy was lost";
        }
    }
}
