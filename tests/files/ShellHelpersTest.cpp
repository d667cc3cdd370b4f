// The folder browser, mail, opening files, and short and long path names.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/KvBrowseForFolder.h"
#include "files/KvGoodies.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/ScriptedAnswers.h"
#include "sys/Paths.h"
#include "sys/Strings.h"

using namespace rt;
using kvtest::RecordedPrograms;
using kvtest::ScriptedDialogs;
using systest::TempDir;

// Returns the virtual name of a folder that exists, and an empty string for a file, a missing path
// or a Cancel.
TEST(KvBrowseForFolder, AnswersARealFolderOrNothing)
{
    TempDir tmp;
    // A name with non-ASCII letters and a space must come back unchanged after the virtual folder
    // and a backslash.
    std::filesystem::create_directory(tmp / "Grüne Äpfel");
    systest::writeFile(tmp / "file.txt", "x");
    auto app = std::make_shared<XbpDialog>();
    app->create(AppDesktop(), {}, Point{10, 10}, Size{300, 200});
    // Made the application window, so a call with no owner is expected to open the dialog over it.
    SetAppWindow(app);
    struct Case {
        const char* what;
        DialogAnswer answer;
        std::string result;
    } cases[] = {
        {"a folder", DialogAnswer::choose({tmp / "Grüne Äpfel"}), ToVirtual(tmp.path()) + "\\Grüne Äpfel"},
        {"the root", DialogAnswer::choose({"/"}), ToVirtual("/")},
        {"a file", DialogAnswer::choose({tmp / "file.txt"}), ""},
        {"nothing that exists", DialogAnswer::choose({tmp / "gone"}), ""},
        {"cancel", DialogAnswer::cancel(), ""},
    };
    for (const Case& c : cases) {
        ScriptedDialogs script({c.answer});
        EXPECT_EQ(kv::KvBrowseForFolder(), c.result) << c.what;
    }

    // No answers are scripted here; only the three requests are checked, not what the calls
    // return.
    ScriptedDialogs script;
    kv::KvBrowseForFolder();
    // All three flags true yields an edit box and all false none; the next call's check notes that
    // lFiles alone changes nothing.
    kv::KvBrowseForFolder(app->drawingArea(), "Select a Folder, then Press OK", true, true, true);
    kv::KvBrowseForFolder(app->drawingArea(), "Select a Folder, then Press OK", false, false, false);
    const auto r = script.requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].owner, PartRef(app)) << "the application window by default";
    EXPECT_EQ(r[0].prompt, "");
    EXPECT_EQ(r[0].title, "Browse For Folder") << "the system dialog's own title; the prompt is no title";
    EXPECT_FALSE(r[0].editBox);
    EXPECT_EQ(r[1].owner, PartRef(app->drawingArea()));
    EXPECT_EQ(r[1].prompt, "Select a Folder, then Press OK");
    EXPECT_TRUE(r[1].editBox);
    EXPECT_FALSE(r[2].editBox) << "lFiles changes nothing";
    app->destroy();
}

TEST(KvMail, HandsTheMailProgramOneEncodedAddress)
{
    struct Case {
        std::string to, subject, body, address;
    } cases[] = {
        {"r", "Hi there", "x y", "mailto:r?subject=Hi%20there&body=x%20y"},
        {"r", "", "", "mailto:r?subject=&body="},
        {"a@b.example,c+d@e.example", "Tom & Jerry?", "a=1&bcc=x\r\nÄ",
         "mailto:a@b.example,c+d@e.example?subject=Tom%20%26%20Jerry%3F&body=a%3D1%26bcc%3Dx%0D%0A%C3%84"},
    };
    for (const Case& c : cases) {
        RecordedPrograms programs;
        EXPECT_TRUE(kv::KvMail(c.to, c.subject, c.body));
        // Each call must start exactly one program, xdg-open given the whole mailto address as a
        // single argument.
        ASSERT_EQ(programs.started().size(), 1u);
        EXPECT_EQ(programs.started().front().argv, (std::vector<std::string>{"xdg-open", c.address}));
    }
}

TEST(ShellOpenFile, OpensTheFileWithTheDesktopsOpener)
{
    TempDir tmp;
    systest::writeFile(tmp / "Report 1.pdf", "x");
    RecordedPrograms programs;
    // The name differs from the file on disk only in case, yet the file as named on disk is
    // opened; the missing file starts nothing, so only one program is recorded.
    kv::ShellOpenFile(ToVirtual(tmp.path()) + "\\report 1.PDF");
    kv::ShellOpenFile(ToVirtual(tmp.path()) + "\\missing.pdf");
    ASSERT_EQ(programs.started().size(), 1u);
    EXPECT_EQ(programs.started().front().argv, (std::vector<std::string>{"xdg-open", tmp / "Report 1.pdf"}));
}

TEST(PathNames, ShortNamesAreThePathsAndLongNamesTakeTheCaseOnDisk)
{
    TempDir tmp;
    std::filesystem::create_directories(tmp / "Program Files");
    systest::writeFile(tmp / "Program Files/File One.txt", "x");
    const std::string v = ToVirtual(tmp.path());
    const std::string up = Upper(v), low = Lower(v);
    const std::string drive = v.substr(0, 2);

    // GetShortFileName answers an existing path as given, and an empty string for an empty or
    // missing one.
    EXPECT_EQ(kv::GetShortFileName(""), "");
    EXPECT_EQ(kv::GetShortFileName(v + "\\Program Files"), v + "\\Program Files");
    EXPECT_EQ(kv::GetShortFileName(v + "\\Nothing"), "");
    std::string deep = tmp.path();
    // Three folders of 90 letters each on top of the temporary folder make a path of over 270
    // bytes.
    for (int i = 0; i < 3; ++i) deep += "/" + std::string(90, char('a' + i));
    std::filesystem::create_directories(deep);
    EXPECT_EQ(kv::GetShortFileName(ToVirtual(deep)), "") << "longer than the 255-byte buffer";

    struct Case {
        std::string in;
        std::optional<bool> full;
        std::string out;
    } cases[] = {
        {up + "\\PROGRAM FILES\\FILE ONE.TXT", true, v + "\\Program Files\\File One.txt"},
        {low + "\\program files\\", true, v + "\\Program Files\\"},
        {up + "\\PROGRAM FILES\\FILE ONE.TXT", {}, "File One.txt"},
        {up + "\\PROGRAM FILES\\", false, "Program Files"},
        {"  " + Lower(drive) + "\\ ", {}, drive + "\\"},
        {Lower(drive), true, drive},
        // Separators doubled or written "/", "." and "..": the names on disk, each once.
        {v + "\\Program Files\\.\\file one.txt", true, v + "\\Program Files\\File One.txt"},
        {v + "\\program files\\..\\PROGRAM FILES\\file one.txt", true, v + "\\Program Files\\File One.txt"},
        {v + "\\\\program files\\\\file one.txt", true, v + "\\Program Files\\File One.txt"},
        {v + "/program files/file one.txt", true, v + "\\Program Files\\File One.txt"},
        {v + "\\Program Files\\..", true, v},
        {v + "\\Program Files\\..\\", true, v + "\\"},
        {v + "\\Program Files\\..", false, v.substr(v.rfind('\\') + 1)},
        {"x\\..", {}, std::filesystem::current_path().filename().string()},
        {".", {}, std::filesystem::current_path().filename().string()},
        {v + "\\NOPE.TXT", false, ""},
        {v + "\\NOPE\\", false, "\\"},
        // In full mode a name not found leaves no long form, not its folder with stray backslashes.
        {v + "\\NOPE.TXT", true, ""},
        {v + "\\NOPE\\", true, ""},
        {v + "\\NOPE\\file one.txt", true, ""},
        {v + "\\program files\\NOPE\\", true, ""},
        {"\\", true, "\\"},
        {"", false, ""},
    };
    // Each input is printed with its failure, since many rows share the same expected output.
    for (const Case& c : cases) EXPECT_EQ(kv::GetLongFileName(c.in, c.full), c.out) << c.in;
}
