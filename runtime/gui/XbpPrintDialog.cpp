#include "gui/XbpPrintDialog.h"

#include <algorithm>
#include <atomic>

#include "gui/App.h"
#include "gui/SystemDialogs.h"

namespace rt {

namespace {
std::atomic<int> g_shown{0};
}  // namespace

bool XbpPrintDialog::shown() { return g_shown > 0; }

XbpPrintDialog& XbpPrintDialog::create(PartRef parent, PartRef owner)
{
    m_owner = owner ? owner : parent;
    return *this;
}

void XbpPrintDialog::destroy() { m_owner.reset(); }

PrinterRef XbpPrintDialog::display(const PrinterRef& printer)
{
    auto result = std::make_shared<XbpPrinter>();
    DialogRequest r;
    r.kind = DialogKind::Print;
    r.owner = m_owner;
    r.title = title;
    r.printers = result->list();
    if (r.printers.empty()) return nullptr;
    r.printer = printer && printer->isCreated() ? printer->devName() : CurrentPrinterSource()->defaultName();
    r.printMode = mode;
    r.printRange = printRange;
    r.enableMark = enableMark;
    r.enablePrintToFile = enablePrintToFile;
    r.enableCollate = enableCollate;
    r.enableNumCopies = enableNumCopies;
    r.fromPage = pageRange[0];
    r.toPage = pageRange[1];

    ++g_shown;
    struct Shown {
        ~Shown() { --g_shown; }
    } closing;
    DialogAnswer a = ShowSystemDialog(r);
    // A printer the dialog names that is not ours to list (the system dialog
    // over printers that write PDF files) leaves the preselected one.
    const bool listed = std::find(r.printers.begin(), r.printers.end(), a.printer) != r.printers.end();
    if (!a.accepted) return nullptr;
    const std::string chosen = listed ? a.printer : r.printer;
    // The printer may have gone while the dialog was open; a job for a file
    // does not need it.
    const bool toFile = a.printToFile && !a.paths.empty();
    if (!result->create(chosen) && !(toFile && result->createForFiles(chosen))) {
        TellNothingPrinted(*result, title.empty() ? std::string("Print") : title);
        return nullptr;
    }
    printRange = a.printRange ? a.printRange : printRange;
    printToFile = a.printToFile;
    collate = a.collate;
    numCopies = std::max(1, a.numCopies);
    pageRangeSelected = {a.fromPage, a.toPage};
    // The paper chosen in the dialog, where this printer offers it.
    if (a.form >= 0) result->setFormSize(a.form);
    result->setNumCopies(numCopies);
    result->setCollate(collate);
    if (printToFile && !a.paths.empty()) result->setPrintFile(a.paths.front());
    return result;
}

void TellNothingPrinted(const XbpPrinter& printer, const std::string& title)
{
    MsgBox("Nothing was printed: " + printer.message() + ".", title);
}

}  // namespace rt
