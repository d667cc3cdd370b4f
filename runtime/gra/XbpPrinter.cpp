#include "gra/XbpPrinter.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "core/Hook.h"
#include "gra/QtText.h"

namespace rt {

namespace {

class SystemSource : public PrinterSource {
public:
    std::vector<std::string> names() const override
    {
        std::vector<std::string> out;
        for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(detail::StdText(n));
        return out;
    }
    std::string defaultName() const override
    {
        QString n = QPrinterInfo::defaultPrinterName();
        if (n.isEmpty()) {
            // No default set: the first queue serves, as the print dialog would offer it.
            QStringList all = QPrinterInfo::availablePrinterNames();
            if (!all.isEmpty()) n = all.front();
        }
        return detail::StdText(n);
    }
    bool writesPdf() const override { return false; }
    std::string nextPdfFile(std::string_view) const override { return {}; }
};

class PdfSource : public PrinterSource {
public:
    PdfSource(std::vector<std::string> names, std::string folder)
        : m_names(std::move(names)), m_folder(std::move(folder))
    {
    }
    std::vector<std::string> names() const override { return m_names; }
    std::string defaultName() const override { return m_names.empty() ? std::string() : m_names.front(); }
    bool writesPdf() const override { return true; }
    std::string nextPdfFile(std::string_view name) const override
    {
        std::lock_guard lock(m_mutex);
        int n = ++m_jobs[std::string(name)];
        return m_folder + "/" + std::string(name) + "-" + std::to_string(n) + ".pdf";
    }

private:
    std::vector<std::string> m_names;
    std::string m_folder;
    mutable std::mutex m_mutex;
    mutable std::map<std::string, int> m_jobs;
};

detail::Hook<std::shared_ptr<PrinterSource>> g_source;

int Tenths(double mm) { return int(std::lround(mm * 10)); }

}  // namespace

std::shared_ptr<PrinterSource> SystemPrinters() { return std::make_shared<SystemSource>(); }

std::shared_ptr<PrinterSource> PdfPrinters(std::vector<std::string> names, std::string folder)
{
    return std::make_shared<PdfSource>(std::move(names), std::move(folder));
}

std::shared_ptr<PrinterSource> SetPrinterSource(std::shared_ptr<PrinterSource> source)
{
    return g_source.set(std::move(source));
}

std::shared_ptr<PrinterSource> CurrentPrinterSource()
{
    std::shared_ptr<PrinterSource> source = g_source.get();
    return source ? source : SystemPrinters();
}

struct XbpPrinter::Impl {
    std::shared_ptr<PrinterSource> source;
    std::string name;
    std::string printFile;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    int formId = QPageSize::A4;
    int copies = 1;
    bool collate = false;
};

XbpPrinter::XbpPrinter() : m_d(std::make_unique<Impl>()) {}

XbpPrinter::~XbpPrinter() { destroy(); }

std::vector<std::string> XbpPrinter::list() const { return CurrentPrinterSource()->names(); }

bool XbpPrinter::create(std::string_view name)
{
    destroy();
    auto source = CurrentPrinterSource();
    std::string chosen(name.empty() ? source->defaultName() : std::string(name));
    if (chosen.empty()) return false;
    bool known = false;
    for (const std::string& n : source->names()) known = known || n == chosen;
    if (!known) return false;

    m_d->source = source;
    m_d->name = chosen;
    m_d->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_metrics = m_d->printer.get();
    m_d->printer->setFullPage(true);  // page coordinates start at the paper's corner
    if (!source->writesPdf()) {
        m_d->printer->setPrinterName(detail::QText(chosen));
        QPageSize def = QPrinterInfo::printerInfo(detail::QText(chosen)).defaultPageSize();
        if (def.isValid()) m_d->formId = def.id();
    } else {
        m_d->printer->setOutputFormat(QPrinter::PdfFormat);
    }
    m_d->printer->setPageSize(QPageSize(QPageSize::PageSizeId(m_d->formId)));
    return true;
}

void XbpPrinter::destroy()
{
    if (m_d->painter) abort();
    m_d->printer.reset();
    m_metrics = nullptr;
    m_d->source.reset();
    m_d->name.clear();
}

bool XbpPrinter::isCreated() const { return m_d->printer != nullptr; }

std::string XbpPrinter::devName() const { return m_d->name; }

void XbpPrinter::setPrintFile(std::string_view fileName) { m_d->printFile = fileName; }

std::string XbpPrinter::printFile() const { return m_d->printFile; }

std::vector<PrinterForm> XbpPrinter::forms() const
{
    std::vector<PrinterForm> out;
    if (!m_d->printer) return out;
    QList<QPageSize> sizes;
    if (!m_d->source->writesPdf())
        sizes = QPrinterInfo::printerInfo(detail::QText(m_d->name)).supportedPageSizes();
    if (sizes.isEmpty())
        sizes = {QPageSize(QPageSize::A4), QPageSize(QPageSize::A3), QPageSize(QPageSize::A5),
                 QPageSize(QPageSize::Letter), QPageSize(QPageSize::Legal)};
    for (const QPageSize& s : sizes) {
        QSizeF mm = s.size(QPageSize::Millimeter);
        out.push_back({int(s.id()), detail::StdText(s.name()), Tenths(mm.width()), Tenths(mm.height())});
    }
    return out;
}

bool XbpPrinter::setFormSize(int formId)
{
    if (!m_d->printer || m_d->painter) return false;
    for (const PrinterForm& f : forms()) {
        if (f.id != formId) continue;
        m_d->formId = formId;
        return m_d->printer->setPageSize(QPageSize(QPageSize::PageSizeId(formId)));
    }
    return false;
}


std::array<int, 6> XbpPrinter::paperSize() const
{
    if (!m_d->printer) return {};
    QPageLayout layout = m_d->printer->pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QRectF full = layout.fullRect();
    const QMarginsF m = layout.minimumMargins();
    const int w = Tenths(full.width()), h = Tenths(full.height());
    return {w, h, Tenths(m.left()), Tenths(m.bottom()), w - Tenths(m.right()), h - Tenths(m.top())};
}

void XbpPrinter::setNumCopies(int copies) { m_d->copies = std::max(1, copies); }
int XbpPrinter::numCopies() const { return m_d->copies; }
void XbpPrinter::setCollate(bool collate) { m_d->collate = collate; }
bool XbpPrinter::collate() const { return m_d->collate; }

bool XbpPrinter::startDoc(std::string_view docName)
{
    if (!m_d->printer || m_d->painter) return false;
    QPrinter& p = *m_d->printer;
    std::string file = m_d->printFile;
    if (file.empty() && m_d->source->writesPdf()) file = m_d->source->nextPdfFile(m_d->name);
    if (!file.empty()) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(detail::QText(file));
    } else {
        p.setOutputFormat(QPrinter::NativeFormat);
        p.setPrinterName(detail::QText(m_d->name));
        p.setOutputFileName({});
    }
    p.setDocName(detail::QText(docName.empty() ? std::string_view("Document") : docName));
    p.setCopyCount(m_d->copies);
    p.setCollateCopies(m_d->collate);
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(&p)) return false;
    m_d->painter = std::move(painter);
    m_painter = m_d->painter.get();
    return true;
}

bool XbpPrinter::newPage()
{
    return m_d->painter && m_d->printer->newPage();
}

bool XbpPrinter::endDoc()
{
    if (!m_d->painter) return false;
    bool ok = m_d->painter->end();
    m_d->painter.reset();
    m_painter = nullptr;
    return ok && m_d->printer->printerState() != QPrinter::Error;
}

bool XbpPrinter::abort()
{
    if (!m_d->painter) return false;
    m_d->printer->abort();
    m_d->painter->end();
    m_d->painter.reset();
    m_painter = nullptr;
    // A PDF writer has written what it had; an aborted job leaves no file.
    if (m_d->printer->outputFormat() == QPrinter::PdfFormat) QFile::remove(m_d->printer->outputFileName());
    return true;
}

bool XbpPrinter::inDocument() const { return m_d->painter != nullptr; }

int XbpPrinter::pixelWidth() const { return m_d->printer ? m_d->printer->width() : 0; }
int XbpPrinter::pixelHeight() const { return m_d->printer ? m_d->printer->height() : 0; }

double XbpPrinter::dotsPerMmX() const
{
    return m_d->printer ? m_d->printer->logicalDpiX() / 25.4 : GraDevice::dotsPerMmX();
}

double XbpPrinter::dotsPerMmY() const
{
    return m_d->printer ? m_d->printer->logicalDpiY() / 25.4 : GraDevice::dotsPerMmY();
}

}  // namespace rt
