// The printer to print on: the system's only printer without asking, or the
// one the user confirms in the print dialog.
#pragma once

#include "core/Value.h"
#include "gra/XbpPresSpace.h"
#include "gra/XbpPrinter.h"

namespace kv {

// With exactly one printer and lDisplay false (default) that printer, created,
// its cargo NIL. Otherwise the print dialog (mode 2 when nMode is 2, else 1;
// nPrintRange preselected, default 2; the print-to-file, marked-part and
// collate choices offered as asked; aRange {from, to} preset) and the printer
// the user confirms, its cargo {printRange, printToFile, collate, numCopies,
// {from, to}}. nCopies is accepted and not used. Null when there is no
// printer (after a message) or after Cancel. Only NIL takes a default.
// Callable from any thread: the dialogs are shown on the GUI thread.
rt::PrinterRef SetPrinter(const rt::Value& lDisplay = {}, const rt::Value& nMode = {},
                          const rt::Value& nPrintRange = {}, const rt::Value& lPrintToFile = {},
                          const rt::Value& lMark = {}, const rt::Value& lCollate = {}, const rt::Value& nCopies = {},
                          const rt::Value& aRange = {});

}  // namespace kv
