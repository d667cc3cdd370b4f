// The file dialogs: what each function asks the system dialog for, where its
// hidden owner stands, and the names it makes of the user's answer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "dialogs/KvMsgBoxTestSupport.h"
#include "files/FileDialog.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/ScriptedAnswers.h"
#include "sys/Paths.h"

using namespace rt;
using kvtest::RecordedPrograms;
using kvtest::ScriptedDialogs;
using systest::TempDir;
using Names = std::vector<std::string>;

namespace {

// The fixture gives each test a fresh temporary folder, m_tmp, and m_v, that folder's name as
// ToVirtual makes it. The expected names are built from m_v by adding a backslash and the file
// name.
class FileDialogs : public boxtest::BoxTest {
protected:
    TempDir m_tmp;
    // Members are initialized in declaration order, so m_tmp already exists when this reads its
    // path; declaring m_v first would read a TempDir not yet made.
    std::string m_v = ToVirtual(m_tmp.path());
};

}  // namespace

TEST_F(FileDialogs, EachFunctionAsksForItsKindOfDialog)
{
    // Passed to the third case, whose expected filters repeat these two pairs, so the request must
    // carry them unchanged and in the same order.
    const kv::KvFilters prg = {{"Source Code (*.prg)", "*.prg"}, {"Headers", "*.ch;*.h"}};
    struct Case {
        const char* what;
        std::function<void()> call;
        DialogKind kind;
        bool multi, fileMust, pathMust;
        std::vector<FileFilter> filters;
    } cases[] = {
        {"KvFileOpen", [] { kv::KvFileOpen(); }, DialogKind::FileOpen, false, true, true, {}},
        {"KvGetFileNames, several", [] { kv::KvGetFileNames(); }, DialogKind::FileOpen, true, true, true, {}},
        {"KvGetFileNames, one", [&] { kv::KvGetFileNames({}, true, false, prg); }, DialogKind::FileOpen, false,
         true, true, {{"Source Code (*.prg)", "*.prg"}, {"Headers", "*.ch;*.h"}}},
        {"KvSaveFileName", [] { kv::KvSaveFileName(); }, DialogKind::FileSave, false, false, true, {}},
        {"FileDialog as made",
         [] {
             // Only create and destroy are called here, yet the loop expects exactly one open
             // request, with a single All Files filter.
             auto d = std::make_shared<kv::FileDialog>();
             d->create();
             d->destroy();
         },
         DialogKind::FileOpen, false, false, true, {{"All Files", "*.*"}}},
        {"a save dialog is never for several files",
         [] { kv::KvFileDialog({}, "File Dialog", false, {}, "", false, true); }, DialogKind::FileSave, false, false,
         true, {}},
        {"a file that must exist needs its path",
         [] { kv::KvFileDialog({}, "File Dialog", true, {}, "", false, false, false, true); },
         DialogKind::FileOpen, false, true, true, {}},
        {"an open dialog allows several files unless told", [] { kv::KvFileDialog(); }, DialogKind::FileOpen, true,
         false, true, {}},
    };
    // A new ScriptedDialogs on each pass, so requests made in an earlier case are not counted in
    // this one.
    for (const Case& c : cases) {
        ScriptedDialogs script;
        c.call();
        // Requiring exactly one request catches a call that asks twice or not at all; ASSERT stops
        // the case before front() would read an empty list.
        ASSERT_EQ(script.requests().size(), 1u) << c.what;
        const DialogRequest r = script.requests().front();
        EXPECT_EQ(r.kind, c.kind) << c.what;
        // No case passes a title or folder other than the defaults, so every request should carry
        // "File Dialog" and an empty folder.
        EXPECT_EQ(r.title, "File Dialog") << c.what;
        EXPECT_EQ(r.folder, "") << c.what;
        EXPECT_EQ(r.multiSelect, c.multi) << c.what;
        EXPECT_EQ(r.fileMustExist, c.fileMust) << c.what;
        EXPECT_EQ(r.pathMustExist, c.pathMust) << c.what;
        // The size is asserted first because the loop below indexes both lists up to
        // c.filters.size().
        ASSERT_EQ(r.filters.size(), c.filters.size()) << c.what;
        for (std::size_t i = 0; i < c.filters.size(); ++i) {
            EXPECT_EQ(r.filters[i].description, c.filters[i].description) << c.what;
            EXPECT_EQ(r.filters[i].mask, c.filters[i].mask) << c.what;
        }
    }
}

TEST_F(FileDialogs, TheUsersAnswerBecomesFullNames)
{
    const std::string root = ToVirtual("/");
    struct Case {
        const char* what;
        DialogAnswer answer;
        Names names;
        std::string saveName;  // a save dialog takes one name
    } cases[] = {
        {"one file", DialogAnswer::choose({m_tmp / "a.txt"}), {m_v + "\\a.txt"}, m_v + "\\a.txt"},
        {"two files", DialogAnswer::choose({m_tmp / "a.txt", m_tmp / "b c.txt"}),
         {m_v + "\\a.txt", m_v + "\\b c.txt"}, m_v + "\\a.txt"},
        // The root comes back with its backslash, and the folder part adds one.
        {"two files in the root", DialogAnswer::choose({"/x.txt", "/y.txt"}), {root + "\\x.txt", root + "\\y.txt"},
         root + "x.txt"},
        {"cancel", DialogAnswer::cancel(), {}, ""},
        // Names a path cannot carry as they are come escaped, and lead back to the file chosen.
        {"a backslash in the name", DialogAnswer::choose({m_tmp / "a\\b.txt"}), {m_v + "\\a|5Cb.txt"},
         m_v + "\\a|5Cb.txt"},
        {"two such names", DialogAnswer::choose({m_tmp / "x:y.txt", m_tmp / "line\nfeed "}),
         {m_v + "\\x|3Ay.txt", m_v + "\\line|0Afeed|20"}, m_v + "\\x|3Ay.txt"},
    };
    // In the escaped cases a character becomes "|" and two hex digits: "x:y.txt" gives "x|3Ay.txt"
    // and "line\nfeed " gives "line|0Afeed|20", while the space inside "b c.txt" stays as it is.
    for (const Case& c : cases) {
        // Two answers, one for each call below: KvGetFileNames takes the first and KvSaveFileName
        // the second. With two files chosen, the save name is the first of them.
        ScriptedDialogs script({c.answer, c.answer});
        EXPECT_EQ(kv::KvGetFileNames(), c.names) << c.what;
        EXPECT_EQ(kv::KvSaveFileName(), c.saveName) << c.what;
    }
    // More than the buffer holds: refused, not cut, and the user is told (unlike a cancel) in the words of
    // the case: a dialog for one file has chosen one name.
    Names many;
    // Thirty names of over twenty characters each, all in one folder, for the several-files case.
    for (int i = 0; i < 30; ++i) many.push_back(m_tmp / ("a-rather-long-name-" + std::to_string(i) + ".txt"));
    // One name of 255 characters. The cases show it refused both when several names were allowed,
    // with the selection message, and when one name was asked for, with the name message.
    const Names one = {m_tmp / (std::string(255, 'n'))};
    const struct {
        const char* what;
        Names answer;
        std::function<Names()> call;
        const char* told;
    } tooLong[] = {
        {"several files", many, [] { return kv::KvGetFileNames(); }, "The selection is too long: "},
        {"one file of several", one, [] { return kv::KvGetFileNames(); }, "The selection is too long: "},
        {"one file", one, [] { return kv::KvGetFileNames({}, false, false); }, "The name is too long: "},
        {"a name to save under", one, [] { return Names{kv::KvSaveFileName()}; }, "The name is too long: "},
    };
    for (const auto& c : tooLong) {
        ScriptedDialogs script({DialogAnswer::choose(c.answer)});
        std::string told;
        // The first function reads the message box's text and the second closes it with Enter, so
        // the call below can return.
        Inside([&told](const boxtest::BoxView& v) { told = v.text ? v.text->caption.text() : ""; },
               [](const boxtest::BoxView& v) { boxtest::Key(v, KEY_ENTER); });
        const Names got = c.call();
        // Either form counts as refused: KvGetFileNames gives an empty list, and the save case
        // wraps KvSaveFileName's empty string in a one-element list.
        EXPECT_TRUE(got == Names{} || got == Names{""}) << c.what << ": refused, not cut";
        // Only the start of the message is fixed, so starts_with compares the prefix alone.
        EXPECT_TRUE(told.starts_with(c.told)) << c.what << ": " << told;
    }
}

TEST_F(FileDialogs, TheHiddenOwnerStandsAtThePositionOrInTheMiddleAndTheFocusComesBack)
{
    // Worked example of the centred case: on a 1024 by 768 desktop the 434 by 300 owner stands at
    // (295, 234).
    const Size desk = AppDesktop()->currentSize();
    // The default position is x 1 and y the drawing area's height less the owner's height of 300.
    // The centred case passes a point too and expects it to be ignored.
    const int areaH = m_app->drawingArea()->currentSize().h;
    struct Case {
        const char* what;
        std::function<void()> call;
        Point at;
    } cases[] = {
        {"default", [] { kv::KvFileOpen(); }, {1, areaH - 300}},
        {"given", [] { kv::KvSaveFileName(Point{7, 9}); }, {7, 9}},
        {"centred", [] { kv::KvGetFileNames(Point{7, 9}, true); }, {(desk.w - 434) / 2, (desk.h - 300) / 2}},
    };
    for (const Case& c : cases) {
        ScriptedDialogs script;
        PartRef owner;
        bool hidden = false;
        // The owner is read while the system dialog is up, the only time its hidden state can be
        // seen. The PartRef keeps it reachable after the call destroys it.
        script.onShow([&](const DialogRequest& r) {
            owner = r.owner;
            hidden = owner && !owner->isVisible();
        });
        c.call();
        ASSERT_TRUE(owner) << c.what;
        EXPECT_EQ(owner->className(), "FileDialog");
        EXPECT_EQ(owner->setParent(), AppDesktop()) << c.what;
        EXPECT_EQ(owner->currentPos(), c.at) << c.what;
        EXPECT_EQ(owner->currentSize(), (Size{434, 300})) << c.what;
        EXPECT_TRUE(hidden) << c.what;
        EXPECT_EQ(owner->status(), XBP_STAT_INIT) << c.what << ": destroyed afterwards";
        // After each dialog the focus must be back on m_mainButton.
        EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton)) << c.what;
    }
}

// Names ending in "exe", with or without a dot and in upper or lower case (as Setup.EXE and notexe
// show), start as programs with argv holding only the path. Every other file goes to xdg-open with
// the path as one separate argument, so the hostile name stays one untouched argument.
TEST_F(FileDialogs, KvFileOpenStartsProgramsAndOpensEverythingElseItself)
{
    const std::string hostile = "a %PATH% ^&\"q' b.txt";
    // a\b.txt is one file whose name holds a backslash. a/b.txt, with other content, sits beside
    // it, so a backslash taken as a folder separator would open the wrong file.
    for (const char* name : {"Notes.txt", "Setup.EXE", "notexe", "a\\b.txt"}) systest::writeFile(m_tmp / name, "x");
    systest::writeFile(m_tmp / hostile, "x");
    std::filesystem::create_directory(m_tmp / "a");
    systest::writeFile(m_tmp / "a/b.txt", "the other file");
    // A document that may be executed (as files on FAT and NTFS mounts are) is still a document.
    systest::writeFile(m_tmp / "readme.txt", "#!/bin/sh\ntouch ran\n");
    // Mode 0755 makes readme.txt executable; its case shows the choice goes by name, not by the
    // mode bits.
    ASSERT_EQ(::chmod((m_tmp / "readme.txt").c_str(), 0755), 0);
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> argv;
    } cases[] = {
        {"a program", "Setup.EXE", {m_tmp / "Setup.EXE"}},
        {"ends in exe without a dot", "notexe", {m_tmp / "notexe"}},
        {"a document", "Notes.txt", {"xdg-open", m_tmp / "Notes.txt"}},
        {"a name a command interpreter would read", hostile, {"xdg-open", m_tmp / hostile}},
        {"an executable document", "readme.txt", {"xdg-open", m_tmp / "readme.txt"}},
        {"a backslash in the name", "a\\b.txt", {"xdg-open", m_tmp / "a\\b.txt"}},
    };
    // One answer per case, while RecordedPrograms records what KvFileOpen starts so its argv can
    // be compared.
    for (const Case& c : cases) {
        ScriptedDialogs script({DialogAnswer::choose({m_tmp / c.file})});
        RecordedPrograms programs;
        kv::KvFileOpen();
        ASSERT_EQ(programs.started().size(), 1u) << c.what;
        EXPECT_EQ(programs.started().front().argv, c.argv) << c.what;
    }
    // A script with no answers, which the message below treats as a cancel.
    ScriptedDialogs script;
    RecordedPrograms programs;
    kv::KvFileOpen();
    EXPECT_TRUE(programs.started().empty()) << "cancel starts nothing";
}

TEST_F(FileDialogs, AProgramThatCannotStartIsTold)
{
    systest::writeFile(m_tmp / "Setup.EXE", "not a program here");
    ScriptedDialogs script({DialogAnswer::choose({m_tmp / "Setup.EXE"})});
    // A runner that always reports failure. The runner it replaces is kept and put back after the
    // call, so later tests use it again.
    const ProgramRunner before = SetProgramRunner([](const ProgramStart&) { return false; });
    std::string told;
    Inside([&told](const boxtest::BoxView& v) { told = v.text ? v.text->caption.text() : ""; },
           [](const boxtest::BoxView& v) { boxtest::Key(v, KEY_ENTER); });
    kv::KvFileOpen();
    SetProgramRunner(before);
    // The message quotes the chosen file under its virtual name.
    EXPECT_EQ(told, "\"" + m_v + "\\Setup.EXE\" could not be started as a program.");
}

TEST_F(FileDialogs, ADocumentGoneSinceItWasChosenIsTold)
{
    // Chosen, then removed by someone else before it is opened.
    ScriptedDialogs script({DialogAnswer::choose({m_tmp / "Gone.txt"})});
    // Gone.txt is never written, so the chosen file does not exist when KvFileOpen tries it.
    // Nothing may be started, and the user is told instead.
    RecordedPrograms programs;
    std::string told;
    Inside([&told](const boxtest::BoxView& v) { told = v.text ? v.text->caption.text() : ""; },
           [](const boxtest::BoxView& v) { boxtest::Key(v, KEY_ENTER); });
    kv::KvFileOpen();
    EXPECT_TRUE(programs.started().empty());
    EXPECT_EQ(told, "\"" + m_v + "\\Gone.txt\" could not be opened: it is no longer there.");
}
