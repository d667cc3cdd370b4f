// A printer: one of the system's print queues, or a PDF file. It is a device
// that presentation spaces draw on between startDoc() and endDoc(); each
// document is one print job. Printers come from a printer source: the
// system's queues (over CUPS) by default, or, for programs that want no
// queue, a fixed set of named printers that each write PDF files.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"
#include "gra/GraDevice.h"

namespace rt {

// A paper size a printer offers, in 0.1 mm.
struct PrinterForm {
    int id = 0;  // the size's number in this runtime
    std::string name;
    int width = 0, height = 0;
};

// Where the list of printers comes from.
class PrinterSource {
public:
    virtual ~PrinterSource() = default;
    virtual std::vector<std::string> names() const = 0;
    // Empty when there is no default printer.
    virtual std::string defaultName() const = 0;
    // True when the printers write PDF files rather than queue jobs.
    virtual bool writesPdf() const = 0;
    // The file the printer's next job goes to.
    virtual std::string nextPdfFile(std::string_view name) const = 0;
};

// The system's print queues.
std::shared_ptr<PrinterSource> SystemPrinters();
// Named printers that write their jobs as PDF files into a folder:
// "<folder>/<name>-<n>.pdf", n counting from 1. The first name is the default.
std::shared_ptr<PrinterSource> PdfPrinters(std::vector<std::string> names, std::string folder);
// Replaces the source every XbpPrinter asks; answers the one before. Null
// stands for the system's printers.
std::shared_ptr<PrinterSource> SetPrinterSource(std::shared_ptr<PrinterSource> source);
std::shared_ptr<PrinterSource> CurrentPrinterSource();

class XbpPrinter : public GraDevice {
    RT_CLASS(XbpPrinter, GraDevice)

public:
    XbpPrinter();
    ~XbpPrinter() override;
    XbpPrinter(const XbpPrinter&) = delete;
    XbpPrinter& operator=(const XbpPrinter&) = delete;

    // Names of the installed printers.
    std::vector<std::string> list() const;
    // Opens a printer by name; an empty name is the default printer. False
    // when there is no such printer, and message() tells why.
    bool create(std::string_view name = {});
    // The same for jobs that go to a print file only (setPrintFile), where a
    // printer that is no longer installed serves too: the print dialog's
    // answer to print to a file, given after its printer went. A job without
    // a print file is refused.
    bool createForFiles(std::string_view name);
    void destroy();
    bool isCreated() const;
    std::string devName() const;

    // Sends the jobs to this PDF file instead of the printer (empty: to the
    // printer again). Takes effect at the next startDoc(). The first job
    // writes the file; each further job of this printer writes a file of its
    // own beside it ("name-2.pdf", the first free name), never replacing one.
    // A job takes the file's place only when it ends well and whole: one that
    // fails or is aborted leaves the file that was there (or none) as it was.
    void setPrintFile(std::string_view fileName);
    std::string printFile() const;
    // The file the current or last job writes; empty for a job to a queue.
    std::string outputFile() const;

    // The paper sizes the printer offers, and the one in use.
    std::vector<PrinterForm> forms() const;
    bool setFormSize(int formId);
    // {paper width, paper height, printable left, bottom, right, top}, in 0.1 mm
    // from the paper's bottom-left corner.
    std::array<int, 6> paperSize() const;
    void setNumCopies(int copies);
    int numCopies() const;
    void setCollate(bool collate);
    bool collate() const;
    // Only pages `from` to `to` (from 1) of each document reach the paper or
    // file; drawing on the others is dropped. {0, 0}: every page. A document
    // with none of them is not printed (endDoc() fails and message() says so).
    void setPageRange(int from, int to);
    std::array<int, 2> pageRange() const;

    // One document per job. Drawing reaches the page only between them. A
    // queue that does not accept jobs refuses it here, before anything is
    // drawn.
    bool startDoc(std::string_view docName = {});
    bool newPage();
    // Ends the job and hands it to the printer (or puts it in its file's place).
    bool endDoc();
    // Why the last startDoc() or endDoc() failed, with the reason the
    // printing system gives ("the printer Office does not accept jobs (Out
    // of paper)"); after a job handed to a stopped queue, that it waits
    // there, and why. Empty after a job that went its way.
    std::string message() const;
    // Throws the job away.
    bool abort();
    bool inDocument() const;

    // Free for the caller.
    Value cargo;

    int pixelWidth() const override;
    int pixelHeight() const override;
    double dotsPerMmX() const override;
    double dotsPerMmY() const override;

protected:
    bool readyForDrawing() override;

private:
    bool open(std::string_view name, bool forFiles);

    struct Impl;
    std::unique_ptr<Impl> m_d;
};

using PrinterRef = std::shared_ptr<XbpPrinter>;

}  // namespace rt
