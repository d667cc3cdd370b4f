// The toolkit's printing, loaded by the runtime at the first use (gra/PrintSupport.h).
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "gra/PrintSupport.h"

namespace {

using rt::detail::PrintDevice;

// Adapts a high-resolution QPrinter to the runtime's PrintDevice interface. Every call forwards to
// the one wrapped printer, which lives as long as this object.
class Printer final : public PrintDevice {
public:
    Printer() { m_printer.setFullPage(true); }  // page coordinates start at the paper's corner
    QPaintDevice* device() override { return &m_printer; }
    void setPrinterName(const QString& name) override { m_printer.setPrinterName(name); }
    void setPageSize(const QPageSize& size) override { m_printer.setPageSize(size); }
    QPageLayout pageLayout() const override { return m_printer.pageLayout(); }
    void setNativeOutput() override { m_printer.setOutputFormat(QPrinter::NativeFormat); }
    void setPdfOutput(const QString& file) override
    {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(file);
    }
    void setDocName(const QString& name) override { m_printer.setDocName(name); }
    void setCopies(int copies, bool collate) override
    {
        m_printer.setCopyCount(copies);
        m_printer.setCollateCopies(collate);
    }
    bool newPage() override { return m_printer.newPage(); }
    // Only the Error state counts as failure.
    bool failed() const override { return m_printer.printerState() == QPrinter::Error; }
    void abort() override { m_printer.abort(); }

private:
    QPrinter m_printer{QPrinter::HighResolution};
};

class Support final : public rt::detail::PrintSupport {
public:
    QStringList printerNames() override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultPrinterName() override { return QPrinterInfo::defaultPrinterName(); }
    QPageSize defaultPageSize(const QString& printer) override
    {
        return QPrinterInfo::printerInfo(printer).defaultPageSize();
    }
    QList<QPageSize> supportedPageSizes(const QString& printer) override
    {
        return QPrinterInfo::printerInfo(printer).supportedPageSizes();
    }
    // Each call gives the caller a new printer that it owns, so separate jobs share no state.
    std::unique_ptr<PrintDevice> newPrinter() override { return std::make_unique<Printer>(); }

    bool printDialog(QWidget* owner, const rt::detail::PrintDialogSetup& s, rt::detail::PrintDialogAnswer& a,
                     const std::function<bool(QDialog&)>& runModal) override
    {
        // A local printer with default settings carries the choices: the dialog edits it, and
        // after the run the answer is read from it and from the dialog.
        QPrinter printer;
        // With no name given, the printer keeps Qt's default choice.
        if (!s.printer.isEmpty()) printer.setPrinterName(s.printer);
        QPrintDialog dlg(&printer, owner);
        if (!s.title.isEmpty()) dlg.setWindowTitle(s.title);
        dlg.setOption(QAbstractPrintDialog::PrintSelection, s.offerMark);
        dlg.setOption(QAbstractPrintDialog::PrintToFile, s.offerPrintToFile);
        dlg.setOption(QAbstractPrintDialog::PrintCollateCopies, s.offerCollate);
        // The page range option is always offered, whatever the setup asks for.
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        // Setup codes: 1 means selection, 3 means page range, and any other value means all pages.
        dlg.setPrintRange(s.range == 1   ? QAbstractPrintDialog::Selection
                          : s.range == 3 ? QAbstractPrintDialog::PageRange
                                         : QAbstractPrintDialog::AllPages);
        // A range is preset only when it makes sense: a from of 0, or a range such as 5..3, leaves
        // the dialog's own.
        if (s.fromPage > 0 && s.toPage >= s.fromPage) dlg.setFromTo(s.fromPage, s.toPage);
        // The caller runs the dialog; false means it was not accepted, and the answer is left
        // untouched.
        if (!runModal(dlg)) return false;
        a.printer = printer.printerName();
        a.file = printer.outputFileName();
        // A box that was not offered keeps the toolkit's preset (ticked): nobody chose it.
        a.collate = s.offerCollate && printer.collateCopies();
        a.copies = printer.copyCount();
        // The range is mapped back with the same codes; any range other than selection or page
        // range answers 2.
        a.range = dlg.printRange() == QAbstractPrintDialog::Selection   ? 1
                  : dlg.printRange() == QAbstractPrintDialog::PageRange ? 3
                                                                        : 2;
        a.fromPage = dlg.fromPage();
        a.toPage = dlg.toPage();
        // The page size is the one the user left in the dialog.
        a.pageSize = printer.pageLayout().pageSize();
        return true;
    }
};

}  // namespace

// Exported with C linkage and default visibility so the module's symbol can be found by name. The
// function-local static is built on the first call, and every call answers the same object.
extern "C" __attribute__((visibility("default"))) rt::detail::PrintSupport* kv_print_support()
{
    static Support support;
    return &support;
}
