// Window handles and calls on the program's own windows, the named mutex and
// the channel on which a later copy asks the first one to come forward.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Kv.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/Environment.h"
#include "support/GuiTest.h"
#include "win/WinUser.h"

using namespace rt;
using kvtest::RuntimeFolder;

namespace {

std::shared_ptr<XbpDialog> Window(const std::string& title, const PartRef& owner = {}, bool visible = false)
{
    auto d = std::make_shared<XbpDialog>();
    d->title = title;
    d->create(AppDesktop(), owner, Point{50, 50}, Size{200, 150}, {}, visible);
    return d;
}

BOOL Collect(HWND h, std::intptr_t list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
    return 1;
}

}  // namespace

TEST(WinUser, HandlesFindReadAndListTheProgramsWindows)
{
    auto main = Window("KORVANE Library Demo");
    auto other = Window("Other");
    const HWND h = main->getHWND();
    EXPECT_NE(h, 0);
    EXPECT_EQ(main->getHWND(), h) << "one handle for the part's life";
    EXPECT_NE(other->getHWND(), h);
    EXPECT_EQ(PartOfHandle(h), PartRef(main));

    EXPECT_EQ(FindWindowA("XbpDialog", "KORVANE Library Demo"), h);
    EXPECT_EQ(FindWindowA("xbpdialog", "KORVANE Library Demo"), h) << "class names without case";
    EXPECT_EQ(FindWindowA(nullptr, "Other"), other->getHWND());
    EXPECT_EQ(FindWindowA("XbpStatic", "Other"), 0);
    EXPECT_EQ(FindWindowA("XbpDialog", "korvane library demo"), 0) << "titles exactly";

    char title[100];
    EXPECT_EQ(GetWindowTextA(h, title, sizeof title), 20);
    EXPECT_STREQ(title, "KORVANE Library Demo");
    EXPECT_EQ(GetWindowTextA(h, title, 8), 7);
    EXPECT_STREQ(title, "KORVANE");
    EXPECT_EQ(GetWindowTextA(0, title, sizeof title), 0);

    std::vector<HWND> listed;
    EXPECT_NE(EnumWindows(Collect, reinterpret_cast<std::intptr_t>(&listed)), 0);
    EXPECT_NE(std::find(listed.begin(), listed.end(), h), listed.end()) << "hidden windows are listed";
    EXPECT_NE(std::find(listed.begin(), listed.end(), other->getHWND()), listed.end());

    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(h, &pid), 0u);
    EXPECT_EQ(pid, DWORD(getpid()));
    EXPECT_EQ(GetWindowThreadProcessId(0, &pid), 0u);
    EXPECT_EQ(pid, 0u);

    main->destroy();
    EXPECT_EQ(FindWindowA("XbpDialog", "KORVANE Library Demo"), 0);
    EXPECT_EQ(GetWindowTextA(h, title, sizeof title), 0) << "the window is gone";
    other->destroy();
}

TEST(WinUser, TheLastActivePopupIsTheModalDialogTheWindowOwns)
{
    auto main = Window("Main", {}, true);
    EXPECT_EQ(GetLastActivePopup(main->getHWND()), main->getHWND());
    auto box = Window("Box", main, true);
    box->setModalState(XBP_DISP_APPMODAL);
    EXPECT_EQ(GetLastActivePopup(main->getHWND()), box->getHWND());
    auto stranger = Window("Stranger", {}, true);
    EXPECT_EQ(GetLastActivePopup(stranger->getHWND()), stranger->getHWND()) << "not owned by it";
    box->setModalState(XBP_DISP_MODELESS);
    EXPECT_EQ(GetLastActivePopup(main->getHWND()), main->getHWND());
    box->destroy();
    stranger->destroy();
    main->destroy();
}

TEST(WinUser, ANamedMutexIsHeldOnceUntilItsHolderEnds)
{
    RuntimeFolder folder;
    EXPECT_NE(CreateMutexA(nullptr, 1, "KvOne"), 0);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_NE(CreateMutexA(nullptr, 1, "KvOne"), 0);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "again in the same process";

    // Another holder of the lock file, as another process would hold it.
    const int other = open((folder / "kv-KvTwo.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_NE(CreateMutexA(nullptr, 1, "KvTwo"), 0);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    close(other);  // the holder ends: the system drops its lock
    EXPECT_NE(CreateMutexA(nullptr, 1, "KvTwo"), 0);
    EXPECT_EQ(GetLastError(), 0u);

    CreateMutexA(nullptr, 1, "a/../b c");
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder / "kv-a%2F..%2Fb%20c.lock")) << "a name stays one file name";
    EXPECT_NE(CreateMutexA(nullptr, 1, nullptr), 0);
    EXPECT_EQ(GetLastError(), 0u);
}

TEST(WinUser, ALaterCopyKnocksAndTheFirstAnswersOnItsGuiThread)
{
    RuntimeFolder folder;
    EXPECT_FALSE(KnockOnFirstCopy("KvKnock", 50)) << "nobody listens";
    // A socket left by a copy that was killed does not stop the next one.
    systest::writeFile(folder / "kv-KvKnock.sock", "");
    std::atomic<int> knocks{0};
    const std::thread::id gui = std::this_thread::get_id();
    std::atomic<bool> onGui{false};
    ASSERT_TRUE(ListenForCopies("KvKnock", [&] {
        onGui = std::this_thread::get_id() == gui;
        ++knocks;
    }));
    std::atomic<int> answered{-1};
    std::thread later([&] { answered = KnockOnFirstCopy("KvKnock", 2000); });
    EXPECT_TRUE(kvtest::RunUntil([&] { return answered != -1; }, 3000));
    later.join();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(knocks, 1);
    EXPECT_TRUE(onGui);
}

// A first copy that hangs takes no knocks, and those of earlier copies fill
// its door: every later copy still gives up in its time and ends, rather than
// waiting for as long as the first copy hangs. The knocks come through when
// it takes its events again.
TEST(WinUser, AKnockOnAFirstCopyThatHangsGivesUpInItsTime)
{
    RuntimeFolder folder;
    std::atomic<int> knocks{0};
    ASSERT_TRUE(ListenForCopies("KvHung", [&] { ++knocks; }));
    constexpr int kCopies = 24;
    std::atomic<int> done{0}, answered{0};
    // This thread takes no events while the copies knock: it hangs.
    std::thread copies([&] {
        for (int i = 0; i < kCopies; ++i) {
            answered += KnockOnFirstCopy("KvHung", 100);
            ++done;
        }
    });
    const auto start = std::chrono::steady_clock::now();
    while (done < kCopies && std::chrono::steady_clock::now() - start < std::chrono::seconds(10 * kvtest::WaitScale()))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(done, kCopies) << "a copy waits at the door of the hung one";
    // Events again (a copy still waiting gets through now), and the join cannot hang.
    EXPECT_TRUE(kvtest::RunUntil([&] { return done == kCopies; }, 10000));
    copies.join();
    EXPECT_EQ(answered, 0) << "nobody answered while it hung";
    // The knocks that wait at its door come through once it takes its events again.
    EXPECT_TRUE(kvtest::RunUntil([&] { return knocks > 0; }, 3000));
}

// What another process put in the runtime folder decides nothing: the lock is
// never opened through a link nor taken when it is not this user's file, and
// a later copy knocks only on a socket of this user's, never through a link.
TEST(WinUser, TheLockAndTheSocketAreNeverUsedThroughALink)
{
    RuntimeFolder folder;
    systest::TempDir elsewhere;
    const std::string victim = elsewhere / "victim";
    ASSERT_EQ(symlink(victim.c_str(), (folder / "kv-KvLinked.lock").c_str()), 0);
    EXPECT_EQ(CreateMutexA(nullptr, 1, "KvLinked"), 0);
    EXPECT_EQ(GetLastError(), 5u);
    EXPECT_FALSE(std::filesystem::exists(victim)) << "a file was made through the link";
    ASSERT_EQ(mkfifo((folder / "kv-KvFifo.lock").c_str(), 0600), 0);
    EXPECT_EQ(CreateMutexA(nullptr, 1, "KvFifo"), 0) << "no lock but a file";
    EXPECT_EQ(GetLastError(), 5u);

    // A first copy listens elsewhere; the runtime folder holds a link to its socket.
    {
        kvtest::EnvScope other("XDG_RUNTIME_DIR", elsewhere.path());
        ASSERT_TRUE(ListenForCopies("KvKnockLink", [] { ADD_FAILURE() << "knocked through a link"; }));
    }
    ASSERT_EQ(symlink((elsewhere / "kv-KvKnockLink.sock").c_str(), (folder / "kv-KvKnockLink.sock").c_str()), 0);
    std::atomic<int> answered{-1};
    std::thread later([&] { answered = KnockOnFirstCopy("KvKnockLink", 300); });
    EXPECT_TRUE(kvtest::RunUntil([&] { return answered != -1; }, 3000));
    later.join();
    EXPECT_EQ(answered, 0);
}
