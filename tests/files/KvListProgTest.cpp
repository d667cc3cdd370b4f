// The listing dialog, driven from inside its loop: files chosen in the
// scripted file dialog, typed folders and masks, Print, Update File, Esc.
#include "ListingTestSupport.h"
#include "buttons/ToolHelpLabel.h"
#include "files/KvListProg.h"
#include "gui/XbpCheckBox.h"
#include "gui/XbpComboBox.h"
#include "gui/XbpSLE.h"
#include "support/ScriptedAnswers.h"
#include "sys/Dates.h"
#include "sys/Strings.h"

using namespace rt;
using kvtest::ScriptedDialogs;

namespace {

// The listing dialog's parts as Look finds them; any part not found stays null, and a View built
// without focus has every member null.
struct View {
    std::shared_ptr<XbpDialog> dlg;
    std::shared_ptr<XbpSLE> sle;
    std::shared_ptr<XbpComboBox> dates;
    std::shared_ptr<XbpCheckBox> update;
    // print is the push button captioned Print; browse is any other push button, the last one met
    // in child order if there are several.
    PartRef browse, print;
};

// Walks up from the focused part: its parent is taken as the drawing area that holds the entry
// field, combo box, check box and buttons, and that area's parent as the dialog. Where several
// children share a kind, the last in childList wins.
View Look()
{
    View v;
    PartRef focus = SetAppFocus();
    // With no focus, or focus on a part without a parent, there is no dialog to inspect, so the
    // empty View is returned.
    if (!focus || !focus->setParent()) return v;
    PartRef da = focus->setParent();
    v.dlg = std::dynamic_pointer_cast<XbpDialog>(da->setParent());
    for (const PartRef& c : da->childList()) {
        if (auto s = std::dynamic_pointer_cast<XbpSLE>(c)) v.sle = s;
        if (auto d = std::dynamic_pointer_cast<XbpComboBox>(c)) v.dates = d;
        if (auto b = std::dynamic_pointer_cast<XbpCheckBox>(c)) v.update = b;
        if (auto b = std::dynamic_pointer_cast<XbpPushButton>(c))
            (b->caption == Value("Print") ? v.print : v.browse) = b;
    }
    return v;
}

// kv::KvListProg blocks in its own event loops, so steps hooks the driver's left-click handler to
// run test code inside them.
class ListProg : public listtest::Listing {
protected:
    // Runs each step in the dialog's loop: the first once it waits after the
    // first file dialog, each further one after the next file dialog.
    void steps(ScriptedDialogs& dialogs, std::vector<std::function<void(const View&)>> list)
    {
        m_steps = std::move(list);
        // Each click takes a fresh View because the parts may have changed since the last step.
        // Clicks after the last step do nothing.
        m_driver->lbClick = [this](const Value&, const Value&, XbpWindow*) {
            View v = Look();
            m_sle = v.sle;
            if (m_next < m_steps.size()) m_steps[m_next++](v);
        };
        // Only file dialogs trigger a step; print dialogs are answered by the script alone.
        dialogs.onShow([this](const DialogRequest& r) {
            if (r.kind != DialogKind::FileOpen) return;
            // At the first file dialog no step has run yet and m_sle is null, so m_entries holds
            // only the later dialogs' texts.
            if (m_sle) m_entries.push_back(m_sle->editBuffer());
            // The click is posted rather than called, so the loop that runs after the file dialog
            // closes reads it. That loop is the listing dialog's, and the step sees that dialog
            // holding focus.
            PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver);
        });
    }
    std::string text(int jobNo) const { return kvtest::ReadPdf(job(jobNo)).text(); }

    std::vector<std::function<void(const View&)>> m_steps;
    // steps does not reset this; a test that calls steps again must set it back to 0 itself.
    std::size_t m_next = 0;
    std::shared_ptr<XbpSLE> m_sle;
    std::vector<std::string> m_entries;  // the entry field's text at each later file dialog
};

TEST_F(ListProg, CancellingTheFirstFileDialogEndsIt)
{
    // No answers are scripted, so the first file dialog ends the program before its own dialog
    // opens.
    ScriptedDialogs dialogs;
    kv::KvListProg();
    auto r = dialogs.requests();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, DialogKind::FileOpen);
    EXPECT_EQ(r[0].title, "Select a File");
    EXPECT_TRUE(r[0].multiSelect);
    EXPECT_TRUE(r[0].fileMustExist);
    EXPECT_EQ(r[0].folder, "/");
    ASSERT_EQ(r[0].filters.size(), 4u);
    EXPECT_EQ(r[0].filters[0].description, "Program Files (*.PRG)");
    EXPECT_EQ(r[0].filters[3].mask, "*.*");
    EXPECT_FALSE(std::filesystem::exists(job()));
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

TEST_F(ListProg, TwoChosenFilesPrintInOrderAndATypedNameIsNot)
{
    const std::string a = write("a.prg", "FUNCTION a\n"), b = write("b.prg", "FUNCTION b\n");
    write("zzz.prg", "FUNCTION z\n");
    // The third answer repeats the first choice, so the entry field's text after Print can be
    // checked.
    ScriptedDialogs dialogs({DialogAnswer::choose({m_tmp / "a.prg", m_tmp / "b.prg"}), kvtest::PrintOk(),
                             DialogAnswer::choose({m_tmp / "a.prg", m_tmp / "b.prg"})});
    View first;
    std::string entryAfterPrint;
    steps(dialogs, {[&](const View& v) {
                        first = v;
                        ASSERT_TRUE(v.sle && v.dates && v.update && v.print && v.browse);
                        // The first file appears with its full path and the others by name only,
                        // comma-joined: a at <folder>/a.prg gives <folder>/a.prg,b.prg.
                        EXPECT_EQ(v.sle->editBuffer(), a + ",b.prg");
                        EXPECT_EQ(v.dates->numItems(), 365);
                        // Item 365 of 365 is today, while the selection starts a day earlier, at
                        // Julian day today − 1.
                        EXPECT_EQ(v.dates->getItem(365), DtoC(Today()));
                        EXPECT_EQ(v.dates->editBuffer(), DtoC(Date{Today().julian - 1}));
                        // Typing zzz does not add a listing; job 3's absence shows that Print used
                        // the dialog's choice.
                        v.sle->setData("zzz");
                        kvtest::Click(v.print, {5, 5});
                    },
                    [&](const View& v) {
                        // Runs at the third file dialog, after Print has printed a and b.
                        entryAfterPrint = v.sle->editBuffer();
                        kvtest::SendKey(KEY_ESC, v.print);
                    }});
    kv::KvListProg();

    ASSERT_TRUE(first.dlg);
    EXPECT_EQ(first.dlg->title.substr(0, 36), "Print Text Files with Line Numbers -");
    EXPECT_EQ(first.sle->getName(), 1);
    EXPECT_EQ(first.dates->getName(), 2);
    EXPECT_EQ(first.update->getName(), 1);
    EXPECT_EQ(first.sle->cargo, Value("KVLISTPROG1"));
    EXPECT_EQ(first.dates->cargo, Value("KVLISTPROG2"));
    EXPECT_TRUE(first.sle->helpLink.object()->isDerivedFrom("ToolHelpLabel"));
    EXPECT_EQ(first.dlg->status(), XBP_STAT_INIT) << "destroyed at the end";

    EXPECT_NE(text(1).find("FUNCTION a"), std::string::npos);
    EXPECT_NE(text(2).find("FUNCTION b"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(job(3))) << "the typed name is not printed";
    auto r = dialogs.requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].kind, DialogKind::Print);
    EXPECT_TRUE(r[1].enablePrintToFile);
    EXPECT_EQ(r[2].folder, m_tmp.path()) << "the next file dialog opens in the printed files' folder";
    EXPECT_EQ(entryAfterPrint, "zzz") << "the same choice again leaves the entry field alone";
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

TEST_F(ListProg, ATypedFolderAddsItsRecentProgramsAndUpdateRewrites)
{
    write("a.prg", "   LOCAL a\n");
    std::filesystem::create_directory(m_tmp / "sub");
    write("sub/x.prg", "   LOCAL x\n");
    write("sub/y.txt", "not a program\n");
    write("sub/z.prg", "   LOCAL z\n");
    // The folder in the virtual spelling with a trailing backslash, the same text the entry field
    // shows at the next file dialog.
    const std::string sub = ToVirtual(m_tmp / "sub") + "\\";
    // The file dialog after Print gets no answer, which ends the program; m_entries records that
    // dialog's entry text.
    ScriptedDialogs dialogs({DialogAnswer::choose({m_tmp / "a.prg"}), kvtest::PrintOk()});
    steps(dialogs, {[&](const View& v) {
        v.sle->setData(sub);
        // Update File is checked before Print, so each printed .prg is rewritten with leading
        // blanks turned to tabs and CRLF endings.
        kvtest::Click(v.update, {5, 5});
        kvtest::Click(v.print, {5, 5});
    }});
    kv::KvListProg();

    EXPECT_NE(text(1).find("LOCAL a"), std::string::npos);
    // Job 1 is a.prg, and jobs 2 and 3 are the folder's x.prg and z.prg; y.txt is skipped, so
    // there is no job 4.
    EXPECT_TRUE(listtest::HeadNames(kvtest::ReadPdf(job(2)), sub + "x.prg"));
    EXPECT_TRUE(listtest::HeadNames(kvtest::ReadPdf(job(3)), sub + "z.prg"));
    EXPECT_FALSE(std::filesystem::exists(job(4)));
    EXPECT_EQ(systest::readFile(m_tmp / "a.prg"), "\tLOCAL a\r\n");
    EXPECT_EQ(systest::readFile(m_tmp / "sub/z.prg"), "\tLOCAL z\r\n");
    EXPECT_EQ(systest::readFile(m_tmp / "sub/y.txt"), "not a program\n");
    EXPECT_EQ(m_entries, std::vector<std::string>{sub}) << "the entry field shows the folder";
}

// The typed folder's files are printed and rewritten, and no other's: the
// folder in capitals names them only where that spelling reaches the same
// folder (beyond ASCII too), else they keep the spelling typed.
TEST_F(ListProg, UpdateFileRewritesTheTypedFoldersFilesBesideCaseTwins)
{
    struct Case {
        const char* typed;  // the folder, below the work folder
        const char* twin;   // a folder beside it that differs only in case; "" for none
    } cases[] = {
        {"proj", "PROJ"},  // the capitals spell the twin
        {"proj", "Proj"},  // the capitals fit both twins
        {"müll", ""},      // one folder: found without case, beyond ASCII
    };
    // a.prg is the choice every run needs to reach the dialog. It prints first, so each run adds
    // two jobs.
    write("a.prg", "FUNCTION a\n");
    int jobs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" beside ") + c.twin);
        const std::string folder = m_tmp / c.typed;
        std::filesystem::create_directory(folder);
        write(std::string(c.typed) + "/x.prg", "   LOCAL x\n");
        if (*c.twin) {
            std::filesystem::create_directory(m_tmp / c.twin);
            write(std::string(c.twin) + "/x.prg", "   LOCAL twin\n");
        }
        const std::string typed = ToVirtual(folder) + "\\";
        ScriptedDialogs dialogs({DialogAnswer::choose({m_tmp / "a.prg"}), kvtest::PrintOk()});
        steps(dialogs, {[&](const View& v) {
            v.sle->setData(typed);
            kvtest::Click(v.update, {5, 5});
            kvtest::Click(v.print, {5, 5});
        }});
        // steps does not reset the counter, and each case reruns the program with one new step.
        m_next = 0;
        kv::KvListProg();
        jobs += 2;
        // Job numbers run on across cases: the folder's listing is job 2, then 4, then 6.
        const std::string listing = text(jobs);
        EXPECT_NE(listing.find("LOCAL x"), std::string::npos) << listing;
        EXPECT_EQ(listing.find("LOCAL twin"), std::string::npos) << listing;
        EXPECT_EQ(systest::readFile(folder + "/x.prg"), "\tLOCAL x\r\n") << "rewritten";
        if (*c.twin) {
            EXPECT_EQ(systest::readFile(m_tmp / (std::string(c.twin) + "/x.prg")), "   LOCAL twin\n");
        }
        // Removed so the next case can create the same folder name beside a different twin.
        std::filesystem::remove_all(folder);
        if (*c.twin) std::filesystem::remove_all(m_tmp / c.twin);
    }
}

TEST_F(ListProg, BrowseDropsTheChoiceAndAsksAgainInItsFolder)
{
    write("a.prg", "FUNCTION a\n");
    // The second file dialog, opened by Browse, has no answer, so the program ends without
    // printing.
    ScriptedDialogs dialogs({DialogAnswer::choose({m_tmp / "a.prg"})});
    steps(dialogs, {[&](const View& v) { kvtest::Click(v.browse, {5, 5}); }});
    kv::KvListProg();
    auto r = dialogs.requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].kind, DialogKind::FileOpen);
    EXPECT_EQ(r[1].folder, m_tmp.path());
    EXPECT_FALSE(std::filesystem::exists(job()));
}

}  // namespace
