// Printing in tests: printers that write PDF files into a temporary folder
// in place of the system's, and the print dialog's answers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gra/XbpPrinter.h"
#include "gui/SystemDialogs.h"
#include "gui/XbpPrintDialog.h"
#include "runtime/sys/SysTestSupport.h"

namespace kvtest {

// Printers that write their jobs into a temporary folder of their own
// ("<name>-<n>.pdf"), in place of the printers before until the scope ends.
class PdfPrinterScope {
public:
    explicit PdfPrinterScope(std::vector<std::string> names) : m_previous(install(std::move(names))) {}
    ~PdfPrinterScope() { rt::SetPrinterSource(m_previous); }
    PdfPrinterScope(const PdfPrinterScope&) = delete;
    PdfPrinterScope& operator=(const PdfPrinterScope&) = delete;

    // Other printers, into the same folder.
    void use(std::vector<std::string> names) const { install(std::move(names)); }
    const std::string& folder() const { return m_folder.path(); }
    std::string operator/(const std::string& rel) const { return m_folder / rel; }

private:
    std::shared_ptr<rt::PrinterSource> install(std::vector<std::string> names) const
    {
        return rt::SetPrinterSource(rt::PdfPrinters(std::move(names), m_folder.path()));
    }

    systest::TempDir m_folder;
    std::shared_ptr<rt::PrinterSource> m_previous;
};

// The one printer "Office", listed once and gone after: removed between the
// listing and the opening.
struct OfficeListedOnce : rt::PrinterSource {
    mutable int lists = 0;
    std::vector<std::string> names() const override
    {
        return lists++ == 0 ? std::vector<std::string>{"Office"} : std::vector<std::string>{};
    }
    std::string defaultName() const override { return "Office"; }
    bool writesPdf() const override { return true; }
    std::string nextPdfFile(std::string_view) const override { return {}; }
};

// The print dialog's OK on `printer` ("" the one it offered).
inline rt::DialogAnswer PrintOk(std::string printer = "")
{
    rt::DialogAnswer a;
    a.accepted = true;
    a.printer = std::move(printer);
    return a;
}

// The same for pages `from` to `to`, `copies` times.
inline rt::DialogAnswer PrintPages(std::string printer, int from, int to, int copies)
{
    rt::DialogAnswer a = PrintOk(std::move(printer));
    a.printRange = rt::XBPPDLG_PRINT_PAGERANGE;
    a.fromPage = from;
    a.toPage = to;
    a.numCopies = copies;
    return a;
}

// The print dialog's OK with "print to file" ticked and `file` (native) named.
inline rt::DialogAnswer PrintToFile(std::string file)
{
    rt::DialogAnswer a = PrintOk();
    a.printToFile = true;
    a.paths = {std::move(file)};
    return a;
}

}  // namespace kvtest
