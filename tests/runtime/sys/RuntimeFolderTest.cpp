#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "SysTestSupport.h"
#include "support/Environment.h"
#include "support/TestMount.h"
#include "sys/RuntimeFolder.h"

namespace fs = std::filesystem;
using systest::TempDir;

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace

// Another local user who makes the folder first (open to all, a link of that
// user's choosing, or simply that user's own) never gets the program's files:
// every copy of the program takes the same private folder of its own instead.
TEST(RuntimeFolder, AFolderThatIsNotPrivatelyOursIsNeverUsed)
{
    const kvtest::EnvScope noRun("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    const bool root = ::geteuid() == 0;
    TempDir tmp, elsewhere;
    const std::string own = tmp / ("kvrt-" + std::to_string(::geteuid()));
    struct Case {
        const char* what;
        std::function<void()> make;
        bool taken;
        bool needsRoot = false;  // to give a folder away
    } cases[] = {
        {"none yet", [] {}, true},
        {"ours, closed to others", [&] { ::mkdir(own.c_str(), 0700); }, true},
        {"ours, open to all", [&] { ::mkdir(own.c_str(), 0700); ::chmod(own.c_str(), 0777); }, false},
        {"ours, others may enter", [&] { ::mkdir(own.c_str(), 0700); ::chmod(own.c_str(), 0711); }, false},
        {"another user's, closed",
         [&] {
             ::mkdir(own.c_str(), 0700);
             ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
         },
         false, true},
        {"a link to a private folder of ours",
         [&] { ASSERT_EQ(::symlink(elsewhere.path().c_str(), own.c_str()), 0); }, false},
        {"a file", [&] { systest::writeFile(own, "x"); }, false},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && !root) continue;
        for (const auto& e : fs::directory_iterator(tmp.path())) fs::remove_all(e.path());
        c.make();
        const mode_t before = ModeOf(own);
        const std::string got = rt::detail::RuntimeFolderIn(tmp.path());
        ASSERT_FALSE(got.empty()) << c.what;
        EXPECT_TRUE(rt::IsPrivateFolder(got)) << c.what << ": " << got;
        EXPECT_EQ(ModeOf(got) & 07777, 0700u) << c.what;
        if (c.taken) {
            EXPECT_EQ(got, own) << c.what;
            continue;
        }
        EXPECT_NE(got, own) << c.what;
        EXPECT_EQ(fs::path(got).parent_path(), tmp.path()) << c.what;
        EXPECT_TRUE(fs::path(got).filename().string().starts_with(fs::path(own).filename().string() + "-")) << c.what;
        EXPECT_EQ(ModeOf(own), before) << c.what << ": what was there is left as it was";
        EXPECT_EQ(rt::detail::RuntimeFolderIn(tmp.path()), got) << c.what << ": the next copy takes the same";
    }
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing was made through the link";
}

TEST(RuntimeFolder, XdgRuntimeDirIsTakenOnlyWhenItIsPrivate)
{
    const kvtest::EnvScope keepRun("XDG_RUNTIME_DIR");
    TempDir tmp, run;
    const std::string fallback = tmp / ("kvrt-" + std::to_string(::geteuid()));
    ::chmod(run.path().c_str(), 0700);
    struct Case {
        mode_t mode;
        std::string value;
        std::string expected;
    } cases[] = {
        {0700, run.path(), run.path()},
        {0755, run.path(), fallback},
        {0770, run.path(), fallback},
        {0700, "relative/run", fallback},
        {0700, "", fallback},
    };
    for (const Case& c : cases) {
        ::chmod(run.path().c_str(), c.mode);
        ::setenv("XDG_RUNTIME_DIR", c.value.c_str(), 1);
        EXPECT_EQ(rt::detail::RuntimeFolderIn(tmp.path()), c.expected) << "'" << c.value << "' mode " << std::oct << c.mode;
    }
}

// A folder mounted read-only (a runtime folder or a /tmp one) can hold no
// lock: taken, it let every copy of the program run as the only one. The
// next folder is taken instead, the same one for every copy.
TEST(RuntimeFolder, AFolderMountedReadOnlyIsNotTaken)
{
    const kvtest::EnvScope keepRun("XDG_RUNTIME_DIR");
    TempDir tmp, run, source;
    ::chmod(run.path().c_str(), 0700);
    ::chmod(source.path().c_str(), 0700);
    const std::string own = tmp / ("kvrt-" + std::to_string(::geteuid()));
    const kvtest::TestMount readOnlyRun = kvtest::TestMount::BindReadOnly(source.path(), run.path());
    if (!readOnlyRun.ok()) GTEST_SKIP() << readOnlyRun.skipReason();
    ASSERT_TRUE(rt::IsPrivateFolder(source.path())) << "the same folder, writable";
    ::setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
    EXPECT_EQ(rt::detail::RuntimeFolderIn(tmp.path()), own) << "a read-only XDG_RUNTIME_DIR";

    // Now the one in /tmp is read-only as well.
    ASSERT_TRUE(rt::IsPrivateFolder(own)) << "made by the call above";
    const kvtest::TestMount readOnlyOwn = kvtest::TestMount::BindReadOnly(source.path(), own);
    ASSERT_TRUE(readOnlyOwn.ok()) << readOnlyOwn.skipReason();
    const std::string got = rt::detail::RuntimeFolderIn(tmp.path());
    EXPECT_NE(got, own) << "a read-only folder in /tmp";
    EXPECT_TRUE(fs::path(got).filename().string().starts_with(fs::path(own).filename().string() + "-")) << got;
    EXPECT_TRUE(rt::IsPrivateFolder(got)) << got;
    EXPECT_EQ(rt::detail::RuntimeFolderIn(tmp.path()), got) << "the next copy takes the same";
}
