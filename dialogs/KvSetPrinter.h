// Printer choice with the library's defaults: a printer object for the
// default printer, optionally changed by the user in the print dialog, and a
// presentation space on it in 0.1 mm.
#pragma once

#include "core/Value.h"
#include "gra/XbpPresSpace.h"
#include "gra/XbpPrinter.h"

namespace kv {

// The default printer, or with lDisplay the printer the user confirms in the
// print dialog (mode 2 when nMode is 2, else 1; nPrintRange preselected,
// default 2; the print-to-file, marked-part and collate choices offered as
// asked; aRange {from, to} preset). After a confirmed dialog the printer's
// cargo is {printRange, printToFile, collate, numCopies, {from, to}}.
// nCopies is accepted and not used. Null when there is no printer or the
// default one cannot be opened (each after a message) or the user cancels.
// A NIL argument takes its default.
rt::PrinterRef KvSetPrinter(const rt::Value& lDisplay = {}, const rt::Value& nMode = {},
                            const rt::Value& nPrintRange = {}, const rt::Value& lPrintToFile = {},
                            const rt::Value& lMark = {}, const rt::Value& lCollate = {},
                            const rt::Value& nCopies = {}, const rt::Value& aRange = {});

// A presentation space in 0.1 mm over the whole paper of the printer the user
// chooses in the print dialog; null when there is none. The focus stays
// where it was.
rt::PresSpaceRef KvPrinterPS();

namespace detail {
// Shows the print dialog with these settings (NIL: default) and answers the
// printer confirmed, its cargo set to the choices, or null after Cancel.
rt::PrinterRef AskPrinter(const rt::PrinterRef& printer, const rt::Value& nMode, const rt::Value& nPrintRange,
                          const rt::Value& lPrintToFile, const rt::Value& lMark, const rt::Value& lCollate,
                          const rt::Value& aRange);
// A space in 0.1 mm over the printer's whole paper; null without a printer.
rt::PresSpaceRef PaperSpace(const rt::PrinterRef& printer);
}  // namespace detail

}  // namespace kv
