/*
 * Builds a printer object for the default printer and hands it back either as it is or after the
 * user confirms it in the print dialog. KvSetPrinter checks the printer list and shows a message
 * box when it is empty. AskPrinter runs the dialog and stores the user's choices in the chosen
 * printer's cargo. KvPrinterPS always goes through the dialog, then PaperSpace builds a drawing
 * space on the result.
 */
#include "dialogs/KvSetPrinter.h"

#include "dialogs/KvMsgBox.h"
#include "gui/App.h"
#include "gui/XbpPrintDialog.h"
#include "gui/XbpStatic.h"

using namespace rt;

namespace kv {

namespace {
// NIL takes the default; any other value is read as a logical.
bool Flag(const Value& v, bool def) { return v.isNil() ? def : v.logical(); }
int Number(const Value& v, int def) { return v.isNil() ? def : int(v.number()); }
}  // namespace

namespace detail {

PrinterRef AskPrinter(const PrinterRef& printer, const Value& nMode, const Value& nPrintRange,
                      const Value& lPrintToFile, const Value& lMark, const Value& lCollate, const Value& aRange)
{
    auto dlg = std::make_shared<XbpPrintDialog>();
    dlg->create();
    // Any mode but 2, NIL included, gives 1.
    dlg->mode = Number(nMode, 1) == 2 ? 2 : 1;
    dlg->printRange = Number(nPrintRange, 2);
    dlg->enableMark = Flag(lMark, false);
    dlg->enablePrintToFile = Flag(lPrintToFile, false);
    dlg->enableCollate = Flag(lCollate, false);
    dlg->enableNumCopies = true;
    dlg->pageRange = {int(aRange.at(0).number()), int(aRange.at(1).number())};
    PrinterRef chosen = dlg->display(printer);
    // Cargo is set only when the dialog was confirmed, and is read from the dialog before it is
    // destroyed.
    if (chosen)
        chosen->cargo = Value::list({dlg->printRange, dlg->printToFile, dlg->collate, dlg->numCopies,
                                     Value::list({dlg->pageRangeSelected[0], dlg->pageRangeSelected[1]})});
    dlg->destroy();
    return chosen;
}

PresSpaceRef PaperSpace(const PrinterRef& printer)
{
    if (!printer) return nullptr;
    auto paper = printer->paperSize();
    auto ps = std::make_shared<XbpPresSpace>();
    // The paper's two sizes become the space's size, in 0.1 mm units.
    ps->create(printer, {double(paper[0]), double(paper[1])}, GRA_PU_LOMETRIC);
    return ps;
}

}  // namespace detail

PrinterRef KvSetPrinter(const Value& lDisplay, const Value& nMode, const Value& nPrintRange,
                        const Value& lPrintToFile, const Value& lMark, const Value& lCollate, const Value&,
                        const Value& aRange)
{
    auto printer = std::make_shared<XbpPrinter>();
    if (printer->list().empty()) {
        KvMsgBox("There are no Printers available on this System");
        return nullptr;
    }
    // Only the path without the dialog looks at whether the printer opened.
    const bool opened = printer->create();
    if (!Flag(lDisplay, false)) {
        if (opened) return printer;
        // Gone since it was listed, say: the caller who meant to print is told.
        KvMsgBox("Nothing was printed: " + rt::ShownAsIs(printer->message()) + ".");
        return nullptr;
    }
    return detail::AskPrinter(printer, nMode, nPrintRange, lPrintToFile, lMark, lCollate, aRange);
}

PresSpaceRef KvPrinterPS()
{
    // The dialog is shown, with the print-to-file choice offered.
    PrinterRef printer = KvSetPrinter(true, {}, {}, true);
    // The focus is read after the dialog has closed and is set back once the space exists.
    PartRef focus = SetAppFocus();
    PresSpaceRef ps = detail::PaperSpace(printer);
    if (focus) SetAppFocus(focus);
    return ps;
}

}  // namespace kv
