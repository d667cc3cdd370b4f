// Opening documents, folders and addresses, and starting programs: always an
// argument vector, never a shell command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Kv.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/GuiTest.h"
#include "support/PathScope.h"
#include "support/ScriptedAnswers.h"
#include "sys/Paths.h"
#include "win/Shell.h"

using namespace rt;
using kvtest::PathScope;
using kvtest::RecordedPrograms;
using systest::TempDir;

namespace {

// Reads the "Open" boxes from inside their own loops and closes them: a
// click on a hidden part, taken by whatever loop runs next; `comeAgain`
// posts it again until a box was there.
class OpenBoxes {
public:
    explicit OpenBoxes(bool comeAgain = false)
    {
        m_driver->create(AppDesktop(), {}, Point{0, 0}, Size{1, 1}, {}, false);
        m_driver->lbClick = [this, comeAgain](const Value&, const Value&, XbpWindow*) {
            if (const PartRef box = kvtest::ShownBox("Open", &messages)) {
                PostAppEvent(EVENT_CLOSE, {}, {}, box);
                return;
            }
            if (comeAgain) look();
        };
    }
    ~OpenBoxes() { m_driver->destroy(); }
    void look() { PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver); }

    std::vector<std::string> messages;

private:
    std::shared_ptr<XbpStatic> m_driver = std::make_shared<XbpStatic>();
};

}  // namespace

TEST(Shell, OpenHandsDocumentsFoldersAndAddressesToTheOpener)
{
    TempDir tmp;
    const std::string hostile = "a %PATH% ^&\"q' b;$(x).txt";
    systest::writeFile(tmp / hostile, "x");
    systest::writeFile(tmp / "tool", "#!/bin/sh\n");
    chmod((tmp / "tool").c_str(), 0755);
    const std::string v = ToVirtual(tmp.path());
    struct Case {
        const char* what;
        const char* operation;
        std::string file;
        const char* parameters;
        std::intptr_t result;
        std::vector<std::string> argv;  // empty: nothing starts
    } cases[] = {
        {"document", "open", v + "\\" + hostile, nullptr, 42, {"xdg-open", tmp / hostile}},
        {"any case, no operation", nullptr, v + "\\A %path% ^&\"Q' B;$(X).TXT", nullptr, 42, {"xdg-open", tmp / hostile}},
        {"folder", "Open", v, nullptr, 42, {"xdg-open", tmp.path()}},
        {"address", "Open", "mailto:r@x.example?subject=a%20b", nullptr, 42,
         {"xdg-open", "mailto:r@x.example?subject=a%20b"}},
        {"executable file, parameters", "open", v + "\\tool", "-a  \"b c\"", 42, {"xdg-open", tmp / "tool"}},
        {"missing", "open", v + "\\nothing.txt", nullptr, SE_ERR_FNF, {}},
        {"another operation", "print", v + "\\tool", nullptr, SE_ERR_NOASSOC, {}},
    };
    for (const Case& c : cases) {
        RecordedPrograms programs;
        EXPECT_EQ(ShellExecuteA(0, c.operation, c.file.c_str(), c.parameters, v.c_str(), 1), c.result) << c.what;
        if (c.argv.empty()) {
            EXPECT_TRUE(programs.started().empty()) << c.what;
        } else {
            ASSERT_EQ(programs.started().size(), 1u) << c.what;
            EXPECT_EQ(programs.started().front(), (ProgramStart{c.argv, tmp.path()})) << c.what;
        }
    }
    RecordedPrograms programs;
    ShellExecuteA(0, "open", (v + "\\tool").c_str(), nullptr, "no\\such\\folder", 1);
    ASSERT_EQ(programs.started().size(), 1u);
    EXPECT_EQ(programs.started().front().folder, "") << "a folder that does not exist: the current one";
}

// A document is opened, never run, whatever its permissions say: a script
// named readme.txt with the executable bit (as files on FAT or NTFS mounts
// and from many archives carry) goes to the opener and does not run.
TEST(Shell, ADocumentWithTheExecutableBitIsOpenedNotRun)
{
    TempDir tmp;
    PathScope path;
    path.Stub("xdg-open");
    const std::string readme = tmp / "readme.txt";
    systest::writeFile(readme, "#!/bin/sh\ntouch '" + tmp / "ran" + "'\n");
    ASSERT_EQ(chmod(readme.c_str(), 0755), 0);
    EXPECT_EQ(ShellExecuteA(0, "open", (ToVirtual(tmp.path()) + "\\README.TXT").c_str(), nullptr, nullptr, 1), 42);
    EXPECT_EQ(path.Logged(), (std::vector<std::string>{"xdg-open", readme}));
    EXPECT_FALSE(std::filesystem::exists(tmp / "ran"));
}

// Without an opener the user is told so, and what to install.
TEST(Shell, WithoutAnOpenerTheUserIsTold)
{
    TempDir tmp;
    systest::writeFile(tmp / "Notes.txt", "x");
    PathScope path;  // no xdg-open on it
    OpenBoxes boxes;
    std::vector<std::string>& messages = boxes.messages;
    struct Case {
        std::string target;
        std::string named;
    } cases[] = {
        {ToVirtual(tmp.path()) + "\\Notes.txt", "\"Notes.txt\""},
        {"mailto:r@x.example?subject=secret", "\"mailto:r@x.example\""},
    };
    for (const Case& c : cases) {
        messages.clear();
        boxes.look();
        EXPECT_EQ(ShellExecuteA(0, "open", c.target.c_str(), nullptr, nullptr, 1), SE_ERR_NOASSOC);
        ASSERT_EQ(messages.size(), 1u) << c.target;
        EXPECT_TRUE(messages[0].starts_with(c.named)) << messages[0];
        EXPECT_NE(messages[0].find("xdg-utils"), std::string::npos) << "names what to install";
    }
}

// An opener that starts but finds nothing to open the target with ends with
// an error: the user is told so, with the opener's last word, once it ended.
TEST(Shell, AnOpenerThatEndsWithAnErrorIsToldToo)
{
    TempDir tmp;
    for (const char* name : {"good.txt", "bad.txt", "bad\xff.txt"}) systest::writeFile(tmp / name, "x");
    PathScope path;
    {
        std::ofstream(path.dir() / "xdg-open")
            << "#!/bin/sh\n"
            << "case \"$1\" in *bad*) echo 'x-www-browser: not found' >&2\n"
            << "  echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3;; esac\n"
            << "exit 0\n";
    }
    ::chmod((path.dir() / "xdg-open").c_str(), 0755);
    OpenBoxes boxes(true);  // shown later, by whatever loop runs then
    const std::string v = ToVirtual(tmp.path());
    EXPECT_EQ(ShellExecuteA(0, "open", (v + "\\good.txt").c_str(), nullptr, nullptr, 1), 42);
    EXPECT_EQ(ShellExecuteA(0, "open", (v + "\\bad.txt").c_str(), nullptr, nullptr, 1), 42) << "it started";
    boxes.look();
    ASSERT_TRUE(kvtest::RunUntil([&] { return !boxes.messages.empty(); }, 5000));
    EXPECT_EQ(boxes.messages, std::vector<std::string>{"\"bad.txt\" cannot be opened: the desktop's opener, xdg-open, ended "
                                                 "with an error: xdg-open: no method available for opening '" +
                                                 (tmp / "bad.txt") + "'"});
    // A name that is no UTF-8 is named as its path writes it.
    boxes.messages.clear();
    EXPECT_EQ(ShellExecuteA(0, "open", (v + "\\bad|FF.txt").c_str(), nullptr, nullptr, 1), 42);
    boxes.look();
    ASSERT_TRUE(kvtest::RunUntil([&] { return !boxes.messages.empty(); }, 5000));
    EXPECT_TRUE(boxes.messages[0].starts_with("\"bad|FF.txt\" cannot be opened: ")) << boxes.messages[0];
}

TEST(Shell, AProgramGetsEachArgumentAsGivenWithoutAShell)
{
    TempDir tmp;
    const std::string name = tmp / "a %PATH% ^&\"q' b;$(touch x).txt";
    ASSERT_TRUE(StartProgram({{"touch", name, "y z"}, tmp.path()}));
    bool made = false;
    for (int i = 0; i < 200 && !made; ++i) {
        made = std::filesystem::exists(name) && std::filesystem::exists(tmp / "y z");
        if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(made);
    EXPECT_FALSE(std::filesystem::exists(tmp / "x")) << "nothing in the name ran";
    EXPECT_FALSE(StartProgram({{tmp / "no-such-program"}, {}}));
}

TEST(Shell, ShortPathNamesAreThePathsThemselves)
{
    TempDir tmp;
    systest::writeFile(tmp / "Long File Name.text", "x");
    const std::string path = ToVirtual(tmp.path()) + "\\long file name.TEXT";
    char buffer[300];
    EXPECT_EQ(GetShortPathNameA(path.c_str(), buffer, sizeof buffer), path.size());
    EXPECT_EQ(std::string(buffer), path);
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(GetShortPathNameA(path.c_str(), buffer, DWORD(path.size())), path.size() + 1) << "the size needed";
    EXPECT_EQ(buffer[0], 'x') << "nothing written";
    EXPECT_EQ(GetShortPathNameA((path + "x").c_str(), buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetShortPathNameA("", buffer, sizeof buffer), 0u);
}
