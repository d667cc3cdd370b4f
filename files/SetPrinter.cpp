/*
 * Chooses the printer to print on: with none listed the user is told and null comes back, with one
 * listed and no dialog asked for it is created directly, and otherwise the print dialog runs on
 * the GUI thread and the printer it yields (null after Cancel) is returned.
 */
#include "files/SetPrinter.h"

#include "dialogs/KvSetPrinter.h"
#include "gui/App.h"
#include "gui/XbpPrintDialog.h"

using namespace rt;

namespace kv {

PrinterRef SetPrinter(const Value& lDisplay, const Value& nMode, const Value& nPrintRange, const Value& lPrintToFile,
                      const Value& lMark, const Value& lCollate, const Value&, const Value& aRange)
{
    auto printer = std::make_shared<XbpPrinter>();
    const std::size_t count = printer->list().size();
    if (count == 0) {
        RunOnGui([] { MsgBox("There are no Printers available on this System"); });
        return nullptr;
    }
    // More than one printer always shows the dialog, whatever lDisplay says.
    const bool show = count > 1 || (!lDisplay.isNil() && lDisplay.logical());
    if (!show) {
        if (printer->create()) return printer;
        // Gone since it was listed, say: the caller who meant to print is told.
        RunOnGui([&] { TellNothingPrinted(*printer); });
        return nullptr;
    }
    PrinterRef chosen;
    RunOnGui([&] { chosen = detail::AskPrinter(nullptr, nMode, nPrintRange, lPrintToFile, lMark, lCollate, aRange); });
    return chosen;
}

}  // namespace kv
