// Layer only: the toolkit's printing, in a module of its own (libkvprint.so)
// loaded at the first use. Linked into every program it would be loaded, and
// its symbols bound, at every start of a program that seldom prints.
//
// The module holds no runtime code of its own (the runtime is a static
// library: a second copy would keep state of its own); what it needs of the
// runtime is handed to it.
#pragma once

#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QDialog;
class QPaintDevice;
class QWidget;

namespace rt::detail {

// A printer of the toolkit: a queue's description, or a PDF writer.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    virtual QPaintDevice* device() = 0;
    virtual void setPrinterName(const QString& name) = 0;
    virtual void setPageSize(const QPageSize& size) = 0;
    virtual QPageLayout pageLayout() const = 0;
    // The queue's own output, or a PDF file written.
    virtual void setNativeOutput() = 0;
    virtual void setPdfOutput(const QString& file) = 0;
    virtual void setDocName(const QString& name) = 0;
    virtual void setCopies(int copies, bool collate) = 0;
    virtual bool newPage() = 0;
    virtual bool failed() const = 0;
    virtual void abort() = 0;
};

struct PrintDialogSetup {
    QString printer;  // preselected; empty: the default
    QString title;    // empty: the dialog's own
    bool offerMark = false, offerPrintToFile = false, offerCollate = false;
    int range = 2;  // 1 the marked part, 2 all pages, 3 a page range
    int fromPage = 0, toPage = 0;
};

struct PrintDialogAnswer {
    QString printer;
    QString file;  // printed to a file: its name
    bool collate = false;
    int copies = 1;
    int range = 2;
    int fromPage = 0, toPage = 0;
    QPageSize pageSize;  // the paper chosen (in the dialog's properties)
};

class PrintSupport {
public:
    virtual ~PrintSupport() = default;
    virtual QStringList printerNames() = 0;
    virtual QString defaultPrinterName() = 0;
    virtual QPageSize defaultPageSize(const QString& printer) = 0;
    virtual QList<QPageSize> supportedPageSizes(const QString& printer) = 0;
    virtual std::unique_ptr<PrintDevice> newPrinter() = 0;
    // The print dialog over `owner`, run by `runModal` (the runtime's modal
    // loop); false when it was cancelled.
    virtual bool printDialog(QWidget* owner, const PrintDialogSetup& setup, PrintDialogAnswer& answer,
                             const std::function<bool(QDialog&)>& runModal) = 0;
};

// The module, loaded at the first call; null when it cannot be, with the
// reason in `why`.
PrintSupport* Printing(std::string* why = nullptr);

}  // namespace rt::detail

// The module's one entry point.
extern "C" rt::detail::PrintSupport* kv_print_support();
