// SetPrinter with no printer, one and two; PrinterPS and SelectFont around it.
#include "ListingTestSupport.h"
#include "files/ListFile.h"
#include "files/SetPrinter.h"
#include "gui/XbpPrintDialog.h"
#include "support/ScriptedAnswers.h"

using namespace rt;
using kvtest::ScriptedDialogs;

namespace {

// Inherits from Listing the work folder, drive T: and the PDF printer scope holding Office; it
// adds nothing of its own.
class SetPrinterTest : public listtest::Listing {};

// Builds an accepted print answer for the given printer and pages from..to, passing 3 for the
// copies, with print to file ticked; the first test reads that 3 back from numCopies() and from
// the fourth cargo entry.
DialogAnswer Confirm(std::string printer, int from, int to)
{
    DialogAnswer a = kvtest::PrintPages(std::move(printer), from, to, 3);
    a.printToFile = true;
    return a;
}

TEST_F(SetPrinterTest, NoPrinterOnePrinterTwoPrinters)
{
    // With one printer the dialog appears only when lDisplay is true, while with two it appears
    // even when lDisplay is false, as the rows below show.
    struct Case {
        const char* what;
        std::vector<std::string> printers;
        Value lDisplay;
        bool dialog;  // whether the print dialog is shown
    } cases[] = {
        {"one, lDisplay absent", {"Office"}, {}, false},
        {"one, lDisplay false", {"Office"}, false, false},
        {"one, lDisplay true", {"Office"}, true, true},
        {"two, lDisplay absent", {"Office", "Lab"}, {}, true},
        {"two, lDisplay false", {"Office", "Lab"}, false, true},
    };
    for (const Case& c : cases) {
        // Replaces the installed printers for this case, so no case sees the list of the one
        // before.
        m_printers.use(c.printers);
        // One scripted answer picks the last printer in the list for pages 2 to 5; the rows that
        // expect no dialog leave it unused.
        ScriptedDialogs dialogs({Confirm(c.printers.back(), 2, 5)});
        PrinterRef p = kv::SetPrinter(c.lDisplay);
        ASSERT_TRUE(p) << c.what;
        EXPECT_TRUE(p->isCreated()) << c.what;
        EXPECT_EQ(dialogs.requests().size(), c.dialog ? 1u : 0u) << c.what;
        // Without a dialog the sole printer, Office, is taken as it is, and nothing is put into
        // cargo.
        if (!c.dialog) {
            EXPECT_EQ(p->devName(), "Office") << c.what;
            EXPECT_TRUE(p->cargo.isNil()) << c.what;
            continue;
        }
        const DialogRequest r = dialogs.requests()[0];
        EXPECT_EQ(r.printers, c.printers) << c.what;
        EXPECT_EQ(p->devName(), c.printers.back()) << c.what;
        EXPECT_EQ(p->numCopies(), 3);
        // After a dialog, cargo holds the user's choices in five entries; the last two carry the
        // three copies and the page range {2, 5} given by Confirm.
        ASSERT_EQ(p->cargo.size(), 5u) << c.what;
        EXPECT_EQ(p->cargo.at(0), Value(XBPPDLG_PRINT_PAGERANGE));
        EXPECT_EQ(p->cargo.at(1), Value(true));
        EXPECT_EQ(p->cargo.at(2), Value(false));
        EXPECT_EQ(p->cargo.at(3), Value(3));
        EXPECT_EQ(p->cargo.at(4).at(0), Value(2));
        EXPECT_EQ(p->cargo.at(4).at(1), Value(5));
    }

    // With no printer at all the call returns null after a message box, and no dialog is asked
    // for.
    m_printers.use({});
    ScriptedDialogs dialogs;
    std::string message;
    // Queued before the call, because the message box waits inside SetPrinter until Enter is sent
    // to it from within its own loop.
    answerMessage(message);
    EXPECT_EQ(kv::SetPrinter(true), nullptr);
    EXPECT_EQ(message, "There are no Printers available on this System");
    EXPECT_TRUE(dialogs.requests().empty());
}

// The one printer is removed between the listing and the opening: the caller
// gets nothing, as after a Cancel, but the user who asked to print is told.
TEST_F(SetPrinterTest, TheOnePrinterGoneBeforeItIsOpenedIsTold)
{
    // Swaps in a printer source that lists Office only once, so it is missing when SetPrinter goes
    // to open it; the previous source is put back afterwards so that later tests see the PDF
    // printers again.
    auto before = SetPrinterSource(std::make_shared<kvtest::OfficeListedOnce>());
    ScriptedDialogs dialogs;
    std::string message;
    answerMessage(message);
    EXPECT_EQ(kv::SetPrinter(), nullptr);
    SetPrinterSource(before);
    EXPECT_EQ(message, "Nothing was printed: the printer Office is not installed.");
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(SetPrinterTest, TheDialogTakesTheArgumentsAndCancelGivesNothing)
{
    // Two printers, so that the dialog is shown in every case and its request can be checked.
    m_printers.use({"Office", "Lab"});
    // Expected values: nMode absent, 0 or 3 each give mode 1, and only 2 passes through;
    // nPrintRange absent gives 2, while 0 and 3 pass through; aRange {4, 9} fills the from and to
    // pages, otherwise both are 0.
    struct Case {
        Value nMode, nPrintRange, lPrintToFile, lMark, lCollate, nCopies, aRange;
        int mode, range;
        bool toFile, mark, collate;
        int from, to;
    } cases[] = {
        {{}, {}, {}, {}, {}, {}, {}, 1, 2, false, false, false, 0, 0},
        {0, {}, {}, {}, {}, {}, {}, 1, 2, false, false, false, 0, 0},
        {3, 0, false, false, false, 0, {}, 1, 0, false, false, false, 0, 0},
        {2, 3, true, true, true, 7, Value::list({4, 9}), 2, 3, true, true, true, 4, 9},
    };
    for (const Case& c : cases) {
        // Each case cancels, so SetPrinter returns null and only the request it made is examined.
        ScriptedDialogs dialogs({DialogAnswer::cancel()});
        EXPECT_EQ(kv::SetPrinter({}, c.nMode, c.nPrintRange, c.lPrintToFile, c.lMark, c.lCollate, c.nCopies, c.aRange),
                  nullptr);
        ASSERT_EQ(dialogs.requests().size(), 1u);
        const DialogRequest r = dialogs.requests()[0];
        EXPECT_EQ(r.printMode, c.mode);
        EXPECT_EQ(r.printRange, c.range);
        EXPECT_EQ(r.enablePrintToFile, c.toFile);
        EXPECT_EQ(r.enableMark, c.mark);
        EXPECT_EQ(r.enableCollate, c.collate);
        EXPECT_TRUE(r.enableNumCopies);
        EXPECT_EQ(r.fromPage, c.from);
        EXPECT_EQ(r.toPage, c.to);
    }
}

TEST_F(SetPrinterTest, PrinterPSAndSelectFont)
{
    // The first answer confirms Office for the first PrinterPS call, and the second cancels the
    // next one, which must then give null.
    ScriptedDialogs dialogs({Confirm("Office", 0, 0), DialogAnswer::cancel()});
    PresSpaceRef ps = kv::PrinterPS();
    ASSERT_TRUE(ps);
    // 2100 by 2970 in lometric units, that is A4's 210 by 297 mm in tenths of a millimetre.
    EXPECT_EQ(ps->pageSize(), (GraSize{2100, 2970}));
    EXPECT_EQ(ps->pageUnit(), GRA_PU_LOMETRIC);
    EXPECT_TRUE(dialogs.requests()[0].enablePrintToFile) << "always shown, print to file offered";
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
    EXPECT_EQ(kv::PrinterPS(), nullptr);

    DialogAnswer font;
    font.accepted = true;
    // The size comes before the dot and the family after it, read back as 11 points and Courier
    // New.
    font.font = "11.Courier New";
    PartRef seenWindow;
    // Notes the application window while the font dialog is open; it is a terminal window then,
    // and m_app again once SelectFont returns.
    dialogs.onShow([&](const DialogRequest&) { seenWindow = SetAppWindow(); });
    dialogs.answer(font);
    FontRef f = kv::SelectFont(ps);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->compoundName, "Courier New");
    EXPECT_EQ(f->nominalPointSize, 11);
    // The last request is the font dialog's, since the two print dialogs came before it.
    auto r = dialogs.requests().back();
    EXPECT_EQ(r.kind, DialogKind::Font);
    EXPECT_EQ(r.title, "View Fonts");
    EXPECT_EQ(r.familyName, "Arial");
    ASSERT_TRUE(seenWindow);
    EXPECT_EQ(seenWindow->className(), "XbpCRT") << "a terminal window is the application window meanwhile";
    EXPECT_EQ(SetAppWindow(), PartRef(m_app));
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

// A printer that goes while the print dialog is open: the user who pressed
// Print is told rather than left with nothing, and an answer to print to a
// file, which needs no printer, is printed all the same.
TEST_F(SetPrinterTest, APrinterThatGoesWhileTheDialogIsOpen)
{
    const std::string file = m_tmp / "kept.pdf";
    struct Case {
        DialogAnswer answer;
        bool printer;         // whether one is made
        std::string message;  // what the user reads, "" for nothing
    } cases[] = {
        {kvtest::PrintOk("Lab"), false, "Nothing was printed: the printer Lab is not installed."},
        {kvtest::PrintOk(), false, "Nothing was printed: the printer Lab is not installed."},
        {kvtest::PrintToFile(file), true, ""},
    };
    for (const Case& c : cases) {
        m_printers.use({"Lab", "Office"});
        ScriptedDialogs dialogs({c.answer});
        // Lab is removed only once the dialog is showing, so it is still offered first but is gone
        // by the time the answer comes back.
        dialogs.onShow([&](const DialogRequest&) { m_printers.use({"Office"}); });
        std::string message;
        // Only the cases that end with no printer expect a message box, so only they queue an
        // answer for it.
        if (!c.printer) answerMessage(message);
        PrinterRef p = kv::SetPrinter(true);
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].printer, "Lab") << "offered first";
        EXPECT_EQ(message, c.message);
        ASSERT_EQ(p != nullptr, c.printer) << c.message;
        if (!p) continue;
        EXPECT_EQ(p->devName(), "Lab");
        auto ps = std::make_shared<XbpPresSpace>();
        // An A4 space in lometric units on the to-file printer; ListFile writes through it, and
        // the PDF at file must hold the listed text.
        ps->create(p, {2100, 2970}, GRA_PU_LOMETRIC);
        ASSERT_TRUE(kv::ListFile(write("kept.prg", "FUNCTION kept\n"), ps));
        EXPECT_NE(kvtest::ReadPdf(file).text().find("FUNCTION kept"), std::string::npos);
        // Without the file there is nowhere for a job to go.
        p->setPrintFile("");
        EXPECT_FALSE(p->startDoc());
        EXPECT_EQ(p->message(), "the printer Lab is not installed");
        ps->destroy();
    }
    // The to-file job went only to kept.pdf, never to the printer folder as a job of Lab.
    EXPECT_FALSE(std::filesystem::exists(m_printers / "Lab-1.pdf"));
}

}  // namespace
