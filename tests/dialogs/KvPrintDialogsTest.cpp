// KvSetPrinter, KvPrinterPS and KvFontDialog: what they ask of the print and
// font dialogs (answered from a script) and what they hand back.
#include "KvMsgBoxTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>

#include "dialogs/KvFontDialog.h"
#include "dialogs/KvSetPrinter.h"
#include "gui/XbpPrintDialog.h"
#include "support/PdfPrinters.h"
#include "support/ScriptedAnswers.h"

using namespace rt;

namespace {

// Builds on the box fixture, so a message box raised by a dialog function can be answered from
// inside its own loop; the printer scope installs Office and Lab, and the tests expect Office to
// be listed first and to serve as the default.
class PrintDialogs : public boxtest::BoxTest {
protected:
    // Answers the message box that comes up with Enter, noting its text.
    void answerMessage(std::string& seen)
    {
        // The step is posted before the caller raises the box, so it runs inside the box's loop;
        // `seen` is captured by reference and must outlive that later call.
        Inside([&seen] {
            boxtest::BoxView v = boxtest::Look();
            // When the focused part's parent holds no text static, `v.text` is null and `seen`
            // keeps its old value.
            if (v.text) seen = v.text->caption.text();
            if (v.focus) boxtest::Key(v, KEY_ENTER);
        });
    }
    // An accepted answer with two copies and collation forced on, so the cargo checks can expect
    // copies 2 and collate true.
    static DialogAnswer confirm(std::string printer = "", int from = 0, int to = 0)
    {
        DialogAnswer a = kvtest::PrintPages(std::move(printer), from, to, 2);
        a.collate = true;
        return a;
    }

    kvtest::PdfPrinterScope m_printers{{"Office", "Lab"}};
};

TEST_F(PrintDialogs, NoPrinterGivesTheMessageAndNothing)
{
    // With an empty printer list, both calls must stop at the message and open no print dialog at
    // all.
    m_printers.use({});
    kvtest::ScriptedDialogs dialogs;
    std::string message;
    answerMessage(message);
    EXPECT_EQ(kv::KvSetPrinter(true), nullptr);
    EXPECT_EQ(message, "There are no Printers available on this System");
    EXPECT_TRUE(dialogs.requests().empty());
    // Cleared so that the second check sees only the message raised by `KvPrinterPS`.
    message.clear();
    answerMessage(message);
    EXPECT_EQ(kv::KvPrinterPS(), nullptr);
    EXPECT_EQ(message, "There are no Printers available on this System");
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(PrintDialogs, WithoutDisplayTheDefaultPrinterComesBackWithoutCargo)
{
    kvtest::ScriptedDialogs dialogs;
    // Called with no arguments, so nothing is displayed: the default printer comes back with nil
    // cargo and no recorded request.
    PrinterRef p = kv::KvSetPrinter();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isCreated());
    EXPECT_EQ(p->devName(), "Office");
    EXPECT_TRUE(p->cargo.isNil());
    EXPECT_TRUE(dialogs.requests().empty());
}

// The default printer is removed between the listing and the opening: the
// caller gets nothing, and the user who asked to print is told why.
TEST_F(PrintDialogs, TheDefaultPrinterGoneBeforeItIsOpenedIsTold)
{
    // The source is put back right after the call, before any expectation, so the fixture's
    // printers are in place again whatever the checks find.
    auto before = SetPrinterSource(std::make_shared<kvtest::OfficeListedOnce>());
    kvtest::ScriptedDialogs dialogs;
    std::string message;
    answerMessage(message);
    EXPECT_EQ(kv::KvSetPrinter(), nullptr);
    SetPrinterSource(before);
    EXPECT_EQ(message, "Nothing was printed: the printer Office is not installed.");
    EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(PrintDialogs, TheDialogIsSetUpFromTheArguments)
{
    // The inputs are Values, where `{}` is nil, followed by the expected request. Row 2 shows that
    // nMode 3 still yields mode 1. Row 4 shows that nPrintRange 3 with aRange {2, 5} yields range
    // 3 and pages 2 to 5. Row 5 shows that nCopies 0 still enables copies.
    struct Case {
        Value lDisplay, nMode, nPrintRange, lPrintToFile, lMark, lCollate, nCopies, aRange;
        int mode, range;
        bool toFile, mark, collate;
        int from, to;
    } cases[] = {
        {true, {}, {}, {}, {}, {}, {}, {}, 1, 2, false, false, false, 0, 0},
        {true, 3, {}, {}, {}, {}, {}, {}, 1, 2, false, false, false, 0, 0},
        {true, 0, {}, {}, {}, {}, {}, {}, 1, 2, false, false, false, 0, 0},
        {true, 2, 3, true, true, true, 9, Value::list({2, 5}), 2, 3, true, true, true, 2, 5},
        {true, 2, 1, false, {}, true, 0, Value::list({1, 1}), 2, 1, false, false, true, 1, 1},
    };
    for (const Case& c : cases) {
        // A fresh script for each case answers with one cancel, so the call returns null and
        // exactly one request is recorded per pass.
        kvtest::ScriptedDialogs dialogs({DialogAnswer::cancel()});
        EXPECT_EQ(kv::KvSetPrinter(c.lDisplay, c.nMode, c.nPrintRange, c.lPrintToFile, c.lMark, c.lCollate,
                                   c.nCopies, c.aRange),
                  nullptr)
            << "cancelled";
        ASSERT_EQ(dialogs.requests().size(), 1u);
        const DialogRequest r = dialogs.requests()[0];
        EXPECT_EQ(r.kind, DialogKind::Print);
        EXPECT_EQ(r.printers, (std::vector<std::string>{"Office", "Lab"}));
        EXPECT_EQ(r.printer, "Office");
        EXPECT_EQ(r.printMode, c.mode);
        EXPECT_EQ(r.printRange, c.range);
        EXPECT_EQ(r.enablePrintToFile, c.toFile);
        EXPECT_EQ(r.enableMark, c.mark);
        EXPECT_EQ(r.enableCollate, c.collate);
        EXPECT_TRUE(r.enableNumCopies) << "whatever nCopies says";
        EXPECT_EQ(r.fromPage, c.from);
        EXPECT_EQ(r.toPage, c.to);
    }
}

TEST_F(PrintDialogs, TheChoicesGoIntoCargo)
{
    kvtest::ScriptedDialogs dialogs({confirm("Lab", 2, 5)});
    PrinterRef p = kv::KvSetPrinter(true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->devName(), "Lab");
    EXPECT_EQ(p->numCopies(), 2);
    EXPECT_TRUE(p->collate());
    // The cargo layout checked here is: [0] the range mode (page range, since pages 2 to 5 were
    // answered), [1] false, [2] collate, [3] copies, and [4] the {from, to} pair.
    ASSERT_EQ(p->cargo.size(), 5u);
    EXPECT_EQ(p->cargo.at(0), Value(XBPPDLG_PRINT_PAGERANGE));
    EXPECT_EQ(p->cargo.at(1), Value(false));
    EXPECT_EQ(p->cargo.at(2), Value(true));
    EXPECT_EQ(p->cargo.at(3), Value(2));
    EXPECT_EQ(p->cargo.at(4).size(), 2u);
    EXPECT_EQ(p->cargo.at(4).at(0), Value(2));
    EXPECT_EQ(p->cargo.at(4).at(1), Value(5));
}

TEST_F(PrintDialogs, PrinterSpaceCoversThePaperInTenthsOfAMillimetre)
{
    // The answers are consumed in order: the accept serves the first `KvPrinterPS` call and the
    // cancel serves the second.
    kvtest::ScriptedDialogs dialogs({confirm(), DialogAnswer::cancel()});
    PresSpaceRef ps = kv::KvPrinterPS();
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->pageUnit(), GRA_PU_LOMETRIC);
    // 2100 by 2970 in tenths of a millimetre is A4 paper.
    EXPECT_EQ(ps->pageSize(), (GraSize{2100, 2970}));
    auto printer = std::dynamic_pointer_cast<XbpPrinter>(ps->device());
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->devName(), "Office");
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_TRUE(dialogs.requests()[0].enablePrintToFile);
    EXPECT_FALSE(dialogs.requests()[0].enableMark);
    // Focus must return to the main button both after an accepted dialog and after a cancelled
    // one.
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));

    EXPECT_EQ(kv::KvPrinterPS(), nullptr) << "cancelled";
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

// The paper the user picks in the dialog is the paper printed on, where the
// printer offers it; otherwise, and when the dialog names none, the
// printer's own stays.
TEST_F(PrintDialogs, ThePaperChosenInTheDialogIsThePage)
{
    // The real Office printer is opened so the cases use form ids it actually offers.
    XbpPrinter office;
    ASSERT_TRUE(office.create("Office"));
    // When no offered form has the given size, the lambda records a failure and returns -1.
    const auto formOf = [&](int width, int height) {
        for (const PrinterForm& f : office.forms())
            if (f.width == width && f.height == height) return f.id;
        ADD_FAILURE() << "no form " << width << " x " << height;
        return -1;
    };
    int notOffered = 0;
    // One past the largest offered id, so no form has it; for example, ids 0 to 9 give 10.
    for (const PrinterForm& f : office.forms()) notOffered = std::max(notOffered, f.id + 1);
    const struct {
        int form;
        GraSize page;
    } cases[] = {
        {formOf(1480, 2100), {1480, 2100}},  // A5
        {formOf(2159, 2794), {2159, 2794}},  // Letter
        {notOffered, {2100, 2970}},
        {-1, {2100, 2970}},
    };
    // The last two cases, an id that is not offered and -1 for no form named, both expect the
    // printer's own 2100 by 2970 page.
    for (const auto& c : cases) {
        DialogAnswer a = kvtest::PrintOk("Office");
        a.form = c.form;
        kvtest::ScriptedDialogs dialogs({a});
        PresSpaceRef ps = kv::KvPrinterPS();
        ASSERT_TRUE(ps) << c.form;
        EXPECT_EQ(ps->pageSize(), c.page) << c.form;
        auto printer = std::dynamic_pointer_cast<XbpPrinter>(ps->device());
        ASSERT_TRUE(printer);
        EXPECT_EQ(printer->paperSize()[0], c.page.w) << c.form;
        EXPECT_EQ(printer->paperSize()[1], c.page.h) << c.form;
        // Destroyed on each pass so the next case opens its own space.
        ps->destroy();
    }
}

TEST_F(PrintDialogs, FontDialogDefaultsAndAnswers)
{
    DialogAnswer font;
    font.accepted = true;
    font.font = "12.Arial Bold";
    font.underScore = true;
    // The cancel answers the call without arguments, and the font answer serves the call that
    // names Courier New.
    kvtest::ScriptedDialogs dialogs({DialogAnswer::cancel(), font});
    EXPECT_EQ(kv::KvFontDialog(), nullptr);
    FontRef f = kv::KvFontDialog(nullptr, nullptr, nullptr, nullptr, {}, "Courier New");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->compoundName, "Arial Bold") << "the face with its style words, without the size";
    EXPECT_EQ(f->nominalPointSize, 12);
    EXPECT_TRUE(f->underScore);
    EXPECT_FALSE(f->strikeOut);
    auto r = dialogs.requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, DialogKind::Font);
    // The family asked for when none is given, with the application window as owner.
    EXPECT_EQ(r[0].familyName, "Times New Roman");
    EXPECT_EQ(r[0].owner, PartRef(m_app));
    EXPECT_EQ(r[1].familyName, "Courier New");
}

// The real print dialog: collated copies are what the user could tick, not
// the toolkit's own preset behind a box that was never shown.
TEST_F(PrintDialogs, CollationIsWhatTheUserCouldTick)
{
    // `offered` is passed as lCollate; `ticked` is what the user sets; `collate` is the result
    // expected back.
    const struct Case {
        bool offered, ticked, collate;
    } cases[] = {{false, false, false}, {true, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offered ? "offered" : "not offered") + (c.ticked ? ", ticked" : ""));
        bool shown = false, boxFound = false;
        // A zero-delay timer runs this step inside the event loop of the real print dialog that
        // `KvSetPrinter` opens; `RunUntil` waits until that dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* dlg = nullptr;
            shown = kvtest::RunUntil([&] {
                dlg = QApplication::activeModalWidget();
                return dlg && dlg->inherits("QPrintDialog");
            });
            if (!shown) return;
            // The checkbox must exist even when collation is not offered, so the not-offered case
            // proves that its untouched state is ignored.
            if (auto* box = dlg->findChild<QCheckBox*>(QStringLiteral("collate"))) {
                boxFound = true;
                if (c.offered) box->setChecked(c.ticked);
            }
            static_cast<QDialog*>(dlg)->accept();  // its Print button
        });
        // The arguments are lDisplay true, print-to-file enabled, and lCollate taken from the
        // case.
        PrinterRef p = kv::KvSetPrinter(true, {}, {}, true, {}, c.offered);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(boxFound);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->collate(), c.collate);
        ASSERT_EQ(p->cargo.size(), 5u);
        EXPECT_EQ(p->cargo.at(2), Value(c.collate));
    }
}

}  // namespace
