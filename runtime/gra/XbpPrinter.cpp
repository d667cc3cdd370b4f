#include "gra/XbpPrinter.h"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPicture>
#include <QTemporaryFile>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <type_traits>

#include "core/Ascii.h"
#include "core/Hook.h"
#include "gra/PrintSupport.h"
#include "gra/QtText.h"
#include "sys/NativeFiles.h"
#include "sys/RegularFile.h"

namespace rt {

namespace {

// The system's default printer as the printing system names it ("Queue" or
// "Queue/instance"); empty when there is none or it cannot be asked.
std::string SystemDefault();

class SystemSource : public PrinterSource {
public:
    std::vector<std::string> names() const override
    {
        std::vector<std::string> out;
        if (detail::PrintSupport* support = detail::Printing())
            for (const QString& n : support->printerNames()) out.push_back(detail::StdText(n));
        return out;
    }
    std::string defaultName() const override
    {
        detail::PrintSupport* support = detail::Printing();
        if (!support) return {};
        QString n = support->defaultPrinterName();
        if (n.isEmpty()) {
            const QStringList all = support->printerNames();
            if (all.isEmpty()) return {};
            // The toolkit sees none where the user keeps options for an
            // instance of a queue; the printing system still knows it.
            n = detail::QText(SystemDefault());
            // No default set: the first queue serves, as the print dialog would offer it.
            if (!all.contains(n)) n = all.front();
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

// What a print queue says of itself; unknown when the system cannot be
// asked, and then a job is tried all the same.
struct QueueState {
    bool accepting = true;
    bool stopped = false;
    std::string reason;  // the queue's message, or else its state reasons
};

// The printing system's library, loaded at the first job for a queue rather
// than at every start (it brings a score of libraries of its own); null when
// the system has none, with dlerror's words in `why`.
struct Cups {
    decltype(&httpAssembleURIf) assembleUri;
    decltype(&ippPort) port;
    decltype(&ippNewRequest) newRequest;
    decltype(&ippAddString) addString;
    decltype(&ippAddStrings) addStrings;
    decltype(&cupsDoRequest) doRequest;
    decltype(&ippGetStatusCode) statusCode;
    decltype(&ippFindAttribute) findAttribute;
    decltype(&ippGetBoolean) getBoolean;
    decltype(&ippGetInteger) getInteger;
    decltype(&ippGetString) getString;
    decltype(&ippGetCount) getCount;
    decltype(&ippDelete) deleteIpp;
    decltype(&cupsAddOption) addOption;
    decltype(&cupsFreeOptions) freeOptions;
    decltype(&cupsPrintFile2) printFile;
    decltype(&cupsGetNamedDest) namedDest;
    decltype(&cupsFreeDests) freeDests;
    decltype(&cupsLastError) lastError;
    decltype(&cupsLastErrorString) lastErrorText;
    decltype(&ippErrorString) statusText;
};

const Cups* cups(std::string* why = nullptr)
{
    static std::string failure;
    static const std::optional<Cups> loaded = []() -> std::optional<Cups> {
        void* lib = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            failure = ::dlerror();
            return std::nullopt;
        }
        Cups c{};
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
            if (!fn && failure.empty()) failure = std::string("libcups.so.2 has no ") + name;
        };
        get(c.assembleUri, "httpAssembleURIf");
        get(c.port, "ippPort");
        get(c.newRequest, "ippNewRequest");
        get(c.addString, "ippAddString");
        get(c.addStrings, "ippAddStrings");
        get(c.doRequest, "cupsDoRequest");
        get(c.statusCode, "ippGetStatusCode");
        get(c.findAttribute, "ippFindAttribute");
        get(c.getBoolean, "ippGetBoolean");
        get(c.getInteger, "ippGetInteger");
        get(c.getString, "ippGetString");
        get(c.getCount, "ippGetCount");
        get(c.deleteIpp, "ippDelete");
        get(c.addOption, "cupsAddOption");
        get(c.freeOptions, "cupsFreeOptions");
        get(c.printFile, "cupsPrintFile2");
        get(c.namedDest, "cupsGetNamedDest");
        get(c.freeDests, "cupsFreeDests");
        get(c.lastError, "cupsLastError");
        get(c.lastErrorText, "cupsLastErrorString");
        get(c.statusText, "ippErrorString");
        if (!failure.empty()) return std::nullopt;
        return c;
    }();
    if (!loaded && why) *why = failure;
    return loaded ? &*loaded : nullptr;
}

// A printer as the system lists it: a queue, or an instance of one
// ("Office/draft"), the queue with options the user keeps under that name.
struct Destination {
    std::string queue, instance;
};

Destination SplitInstance(const std::string& name)
{
    // A queue's name has no slash.
    const auto slash = name.find('/');
    if (slash == std::string::npos) return {name, {}};
    return {name.substr(0, slash), name.substr(slash + 1)};
}

std::string SystemDefault()
{
    const Cups* lib = cups();
    cups_dest_t* dest = lib ? lib->namedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr) : nullptr;
    if (!dest) return {};
    std::string name = dest->name ? dest->name : "";
    if (dest->instance && *dest->instance) name += std::string("/") + dest->instance;
    lib->freeDests(1, dest);
    return name;
}

QueueState AskQueue(const Cups& lib, const std::string& name)
{
    QueueState st;
    char uri[HTTP_MAX_URI];
    lib.assembleUri(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", lib.port(), "/printers/%s",
                    SplitInstance(name).queue.c_str());
    ipp_t* request = lib.newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    lib.addString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state", "printer-state-message",
                                         "printer-state-reasons"};
    lib.addStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    ipp_t* response = lib.doRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response) return st;
    if (lib.statusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        if (ipp_attribute_t* a = lib.findAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
            st.accepting = lib.getBoolean(a, 0);
        if (ipp_attribute_t* a = lib.findAttribute(response, "printer-state", IPP_TAG_ENUM))
            st.stopped = lib.getInteger(a, 0) == IPP_PSTATE_STOPPED;
        if (ipp_attribute_t* a = lib.findAttribute(response, "printer-state-message", IPP_TAG_ZERO))
            if (const char* m = lib.getString(a, 0, nullptr)) st.reason = m;
        if (ipp_attribute_t* a = lib.findAttribute(response, "printer-state-reasons", IPP_TAG_ZERO);
            a && st.reason.empty())
            for (int i = 0; i < lib.getCount(a); ++i)
                if (const char* r = lib.getString(a, i, nullptr); r && std::string_view(r) != "none")
                    st.reason += (st.reason.empty() ? "" : ", ") + std::string(r);
    }
    lib.deleteIpp(response);
    return st;
}

std::string InBrackets(const std::string& reason) { return reason.empty() ? std::string() : " (" + reason + ")"; }

// The first name of "<stem>-<n><suffix>", n from 2, that names no file.
std::string FreeNameBeside(const std::string& file)
{
    const QFileInfo info(detail::QText(file));
    const QString stem = info.path() + u'/' + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = stem + u'-' + QString::number(n) + suffix;
        if (!QFileInfo::exists(candidate)) return detail::StdText(candidate);
    }
}

// What a job left in its spool file. The PDF engine keeps its write errors
// to itself (a full disk leaves a short file and a printer that reports no
// error), so the file is read back: whole when it ends with the engine's
// trailer and the cross-reference table stands where the trailer says.
struct ReadBack {
    bool whole = true;
    int err = 0;  // why it is not whole, where a probe tells
    struct stat st {};
};

// Whether there is room for more of a file: its errno when a write past its
// end fails, 0 when that succeeds. The file is cut back to its size after.
int ProbeWrite(const std::string& file, const struct stat& seen)
{
    const int fd = OpenRegularFile(file.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return errno;
    struct stat st;
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    if (!err && (st.st_dev != seen.st_dev || st.st_ino != seen.st_ino)) err = ENOENT;  // replaced meanwhile
    if (!err) {
        err = WriteAll(fd, std::string(64 << 10, '\0'));
        // Some file systems find the disk full only when the data goes out.
        if (!err && ::fdatasync(fd) != 0) err = errno;
        if (::ftruncate(fd, st.st_size) != 0 && !err) err = errno;
    }
    ::close(fd);
    return err;
}

ReadBack ReadPdfBack(const std::string& file)
{
    ReadBack r;
    const int fd = OpenRegularFile(file.c_str(), O_RDONLY);
    if (fd < 0) return {false, errno};
    std::string tail(64, '\0');
    bool whole = false;
    if (::fstat(fd, &r.st) == 0 && r.st.st_size > 0) {
        const off_t from = std::max<off_t>(0, r.st.st_size - off_t(tail.size()));
        const ssize_t n = ::pread(fd, tail.data(), tail.size(), from);
        tail.resize(n > 0 ? std::size_t(n) : 0);
        const auto at = tail.rfind("startxref\n");
        if (at != std::string::npos && tail.ends_with("%%EOF\n")) {
            const long long table = std::strtoll(tail.c_str() + at + 10, nullptr, 10);
            char word[4];
            whole = table > 0 && table < r.st.st_size && ::pread(fd, word, 4, table) == 4 &&
                    std::string_view(word, 4) == "xref";
        }
    }
    ::close(fd);
    if (!whole) {
        r.whole = false;
        r.err = ProbeWrite(file, r.st);
    }
    return r;
}

// A file error as the tail of a message: "there is not enough space on the disk".
std::string Cause(int err)
{
    std::string s = FileErrorText(err);
    if (s.ends_with('.')) s.pop_back();
    if (!s.empty()) s[0] = AsciiLower(s[0]);
    return s;
}

// Copies a finished job to the descriptor of the file that takes its place.
int CopySpool(const std::string& spool, int fd)
{
    const int in = OpenRegularFile(spool.c_str(), O_RDONLY);
    if (in < 0) return errno;
    std::string buf(64 << 10, '\0');
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        if ((err = WriteAll(fd, std::string_view(buf.data(), std::size_t(n))))) break;
    }
    ::close(in);
    return err;
}

// A page kept to be drawn again, measured as the printer's own pages are,
// so that text is laid out at the printer's resolution.
class Sheet : public QPicture {
public:
    explicit Sheet(const QPaintDevice* like) : m_like(like) {}

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_like->width();
        case PdmHeight: return m_like->height();
        case PdmWidthMM: return m_like->widthMM();
        case PdmHeightMM: return m_like->heightMM();
        case PdmDpiX: return m_like->logicalDpiX();
        case PdmDpiY: return m_like->logicalDpiY();
        case PdmPhysicalDpiX: return m_like->physicalDpiX();
        case PdmPhysicalDpiY: return m_like->physicalDpiY();
        default: return QPicture::metric(m);
        }
    }

private:
    const QPaintDevice* m_like;
};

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
    int printFileJobs = 0;  // jobs written to files since the print file was set
    std::string outputFile;
    // The job being written, until it is handed to its queue or takes the
    // place of its file: a job that fails leaves a user's file as it was.
    std::unique_ptr<QTemporaryFile> spool;
    std::string docName;
    std::string message;
    detail::PrintSupport* support = nullptr;
    std::unique_ptr<detail::PrintDevice> printer;
    std::unique_ptr<QPainter> painter;
    int formId = QPageSize::A4;
    QMarginsF margins;  // the printable area's, in mm, as the printer reports them
    int copies = 1;
    bool collate = false;
    int fromPage = 0, toPage = 0;  // 0, 0: every page
    int page = 1;                  // the document's page being drawn
    int shownPage = 0;             // the document's page on the sheet now; 0 before the first

    // A job for a file of several copies is drawn on sheets kept for the
    // end, then drawn there once a copy, as a printer would print them: the
    // file's engine makes one copy however many it is told.
    std::vector<std::unique_ptr<Sheet>> sheets;
    QPainter recorder;
    bool recording = false;

    bool ranged() const { return fromPage > 0; }
    bool inRange(int n) const { return !ranged() || (n >= fromPage && n <= toPage); }
    bool nextSheet()
    {
        if (!recording) return printer->newPage();
        if (recorder.isActive()) recorder.end();
        sheets.push_back(std::make_unique<Sheet>(printer->device()));
        return recorder.begin(sheets.back().get());
    }
    // Puts the document's page n on a sheet of its own: the first one the
    // job opened, then a new one each.
    bool show(int n)
    {
        if (shownPage == n) return true;
        const bool ok = shownPage == 0 || nextSheet();
        shownPage = n;
        return ok;
    }
    // The kept sheets onto the job's own pages, each copy in turn (collated)
    // or each sheet as many times as there are copies.
    bool drawSheets()
    {
        if (recorder.isActive()) recorder.end();
        bool ok = true, first = true;
        // A picture is played scaled from the toolkit's default resolution
        // to the device's; these were drawn at the device's own.
        const QPicture plain;
        const QPaintDevice& device = *printer->device();
        const qreal sx = qreal(plain.logicalDpiX()) / device.logicalDpiX();
        const qreal sy = qreal(plain.logicalDpiY()) / device.logicalDpiY();
        const auto put = [&](const Sheet& sheet) {
            if (!first) ok = printer->newPage() && ok;
            first = false;
            painter->save();
            painter->scale(sx, sy);
            painter->drawPicture(0, 0, sheet);
            painter->restore();
        };
        if (collate)
            for (int c = 0; c < copies; ++c)
                for (const auto& sheet : sheets) put(*sheet);
        else
            for (const auto& sheet : sheets)
                for (int c = 0; c < copies; ++c) put(*sheet);
        sheets.clear();
        return ok;
    }
    void dropSheets()
    {
        if (recorder.isActive()) recorder.end();
        sheets.clear();
        recording = false;
    }
    bool filesOnly = false;  // not an installed printer: jobs go to print files only

    void setForm(int id)
    {
        formId = id;
        printer->setPageSize(QPageSize(QPageSize::PageSizeId(id)));
        QPageLayout layout = printer->pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        margins = layout.minimumMargins();
    }
    // The printer describes the queue again, not the spool file of its last job.
    void backToQueue()
    {
        spool.reset();
        printer->setNativeOutput();
        printer->setPrinterName(detail::QText(name));
        printer->setPageSize(QPageSize(QPageSize::PageSizeId(formId)));
    }
    // A job that ends without reaching its queue or file.
    void dropSpool()
    {
        if (outputFile.empty()) backToQueue();
        spool.reset();
    }
    // Hands the spooled job to the queue.
    bool submit()
    {
        const Cups* lib = cups();  // loaded when the job began
        const Destination dest = SplitInstance(name);
        cups_option_t* options = nullptr;
        int count = 0;
        // An instance's own options first; what the user chose for this job goes over them.
        if (!dest.instance.empty())
            if (cups_dest_t* kept = lib->namedDest(CUPS_HTTP_DEFAULT, dest.queue.c_str(), dest.instance.c_str())) {
                for (int i = 0; i < kept->num_options; ++i) {
                    // What the system says of the printer itself is no option of a job.
                    const std::string_view option = kept->options[i].name;
                    if (option.starts_with("printer-") || option.starts_with("marker-") || option == "device-uri" ||
                        option == "auth-info-required")
                        continue;
                    count = lib->addOption(kept->options[i].name, kept->options[i].value, count, &options);
                }
                lib->freeDests(1, kept);
            }
        count = lib->addOption("copies", std::to_string(copies).c_str(), count, &options);
        if (collate) count = lib->addOption("collate", "true", count, &options);
        const std::string media = detail::StdText(QPageSize(QPageSize::PageSizeId(formId)).key());
        count = lib->addOption("media", media.c_str(), count, &options);
        const std::string file = detail::StdText(spool->fileName());
        const int job =
            lib->printFile(CUPS_HTTP_DEFAULT, dest.queue.c_str(), file.c_str(), docName.c_str(), count, options);
        lib->freeOptions(count, options);
        backToQueue();
        if (job == 0) {
            // Only an error status has a reason worth quoting; a job lost
            // with a success status left none.
            const ipp_status_t status = lib->lastError();
            const bool error = status >= IPP_STATUS_ERROR_BAD_REQUEST;
            std::string reason = error && lib->lastErrorText() ? lib->lastErrorText() : "";
            if (error && reason.empty()) reason = lib->statusText(status);
            message = "the printer " + name + (reason.empty() ? " did not take the job" : " refused the job: " + reason);
            return false;
        }
        if (const QueueState st = AskQueue(*lib, name); st.stopped)
            message = "the printer " + name + " is stopped" + InBrackets(st.reason) +
                      ": the job waits in its queue until the printer is started again";
        return true;
    }
};

XbpPrinter::XbpPrinter() : m_d(std::make_unique<Impl>()) {}

XbpPrinter::~XbpPrinter() { destroy(); }

std::vector<std::string> XbpPrinter::list() const { return CurrentPrinterSource()->names(); }

bool XbpPrinter::create(std::string_view name) { return open(name, false); }

bool XbpPrinter::createForFiles(std::string_view name) { return open(name, true); }

bool XbpPrinter::open(std::string_view name, bool forFiles)
{
    destroy();
    auto source = CurrentPrinterSource();
    std::string chosen(name.empty() ? source->defaultName() : std::string(name));
    if (chosen.empty()) {
        m_d->message = "there is no printer";
        return false;
    }
    bool known = false;
    for (const std::string& n : source->names()) known = known || n == chosen;
    if (!known && !forFiles) {
        m_d->message = "the printer " + chosen + " is not installed";
        return false;
    }

    std::string why;
    m_d->support = detail::Printing(&why);
    if (!m_d->support) {
        m_d->message = "the printer " + chosen + " cannot be used: " + why;
        return false;
    }
    m_d->message.clear();
    m_d->source = source;
    m_d->name = chosen;
    m_d->filesOnly = !known;
    m_d->printer = m_d->support->newPrinter();
    m_metrics = m_d->printer->device();
    if (known && !source->writesPdf()) {
        m_d->printer->setPrinterName(detail::QText(chosen));
        QPageSize def = m_d->support->defaultPageSize(detail::QText(chosen));
        if (def.isValid()) m_d->formId = def.id();
    } else {
        m_d->printer->setPdfOutput({});
    }
    m_d->setForm(m_d->formId);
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

void XbpPrinter::setPrintFile(std::string_view fileName)
{
    m_d->printFile = fileName;
    m_d->printFileJobs = 0;
}

std::string XbpPrinter::printFile() const { return m_d->printFile; }

std::string XbpPrinter::outputFile() const { return m_d->outputFile; }

std::string XbpPrinter::message() const { return m_d->message; }

std::vector<PrinterForm> XbpPrinter::forms() const
{
    std::vector<PrinterForm> out;
    if (!m_d->printer) return out;
    QList<QPageSize> sizes;
    if (!m_d->source->writesPdf() && !m_d->filesOnly)
        sizes = m_d->support->supportedPageSizes(detail::QText(m_d->name));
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
        m_d->setForm(formId);
        return true;
    }
    return false;
}


std::array<int, 6> XbpPrinter::paperSize() const
{
    if (!m_d->printer) return {};
    // The margins as the printer reported them: a job's own engine knows of none.
    const QSizeF full = QPageSize(QPageSize::PageSizeId(m_d->formId)).size(QPageSize::Millimeter);
    const QMarginsF& m = m_d->margins;
    const int w = Tenths(full.width()), h = Tenths(full.height());
    return {w, h, Tenths(m.left()), Tenths(m.bottom()), w - Tenths(m.right()), h - Tenths(m.top())};
}

void XbpPrinter::setNumCopies(int copies) { m_d->copies = std::max(1, copies); }
int XbpPrinter::numCopies() const { return m_d->copies; }
void XbpPrinter::setCollate(bool collate) { m_d->collate = collate; }
bool XbpPrinter::collate() const { return m_d->collate; }

void XbpPrinter::setPageRange(int from, int to)
{
    const bool valid = from >= 1 && to >= from;
    m_d->fromPage = valid ? from : 0;
    m_d->toPage = valid ? to : 0;
}

std::array<int, 2> XbpPrinter::pageRange() const { return {m_d->fromPage, m_d->toPage}; }

bool XbpPrinter::readyForDrawing()
{
    if (!m_d->painter || !m_d->inRange(m_d->page)) return false;
    m_d->show(m_d->page);
    return true;
}

bool XbpPrinter::startDoc(std::string_view docName)
{
    if (!m_d->printer || m_d->painter) return false;
    m_d->message.clear();
    m_d->outputFile.clear();
    detail::PrintDevice& p = *m_d->printer;
    std::string file = m_d->printFile;
    if (file.empty() && m_d->filesOnly) {
        m_d->message = "the printer " + m_d->name + " is not installed";
        return false;
    }
    if (!file.empty() && m_d->printFileJobs++ > 0) file = FreeNameBeside(file);
    if (file.empty() && m_d->source->writesPdf()) file = m_d->source->nextPdfFile(m_d->name);
    m_d->docName = docName.empty() ? std::string("Document") : std::string(docName);
    // Written to a spool file, handed to the queue or put in the file's place at the end.
    if (file.empty()) {
        std::string why;
        const Cups* lib = cups(&why);
        if (!lib) {
            m_d->message = "the printer " + m_d->name + " cannot be reached: the printing system's library did not "
                           "load (" + why + ")";
            return false;
        }
        if (const QueueState st = AskQueue(*lib, m_d->name); !st.accepting) {
            m_d->message = "the printer " + m_d->name + " does not accept jobs" + InBrackets(st.reason);
            return false;
        }
    } else if (UserFileReplaceable(file) != 0) {
        // Told before anything is drawn, as a file opened at once would tell it.
        m_d->message = "the file " + file + " cannot be written";
        return false;
    }
    m_d->spool = std::make_unique<QTemporaryFile>();
    if (!m_d->spool->open()) {
        m_d->message = "no temporary file for the job: " + detail::StdText(m_d->spool->errorString());
        m_d->spool.reset();
        return false;
    }
    m_d->outputFile = file;
    p.setPdfOutput(m_d->spool->fileName());
    p.setPageSize(QPageSize(QPageSize::PageSizeId(m_d->formId)));
    p.setDocName(detail::QText(m_d->docName));
    p.setCopies(1, false);  // the queue makes a job's copies; for a file they are drawn again at the end
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(p.device())) {
        m_d->message = file.empty() ? "the job could not be started" : "the file " + file + " cannot be written";
        m_d->dropSpool();
        return false;
    }
    m_d->painter = std::move(painter);
    m_painter = m_d->painter.get();
    m_d->page = 1;
    m_d->shownPage = 0;
    m_d->recording = !file.empty() && m_d->copies > 1;
    if (m_d->recording) {
        m_d->nextSheet();
        m_painter = &m_d->recorder;
    }
    return true;
}

bool XbpPrinter::newPage()
{
    if (!m_d->painter) return false;
    if (!m_d->ranged()) return m_d->nextSheet();
    // A page of the range that nothing was drawn on is a blank sheet all the same.
    const bool ok = !m_d->inRange(m_d->page) || m_d->show(m_d->page);
    ++m_d->page;
    return ok;
}

bool XbpPrinter::endDoc()
{
    if (!m_d->painter) return false;
    if (m_d->ranged()) {
        if (m_d->inRange(m_d->page)) m_d->show(m_d->page);
        if (m_d->shownPage == 0) {
            const int pages = m_d->page;
            abort();
            m_d->message = "the document has " + std::to_string(pages) + (pages == 1 ? " page" : " pages") +
                           ", none of pages " + std::to_string(m_d->fromPage) + " to " +
                           std::to_string(m_d->toPage);
            return false;
        }
    }
    bool ok = true;
    if (m_d->recording) {
        ok = m_d->drawSheets();
        m_d->recording = false;
    }
    ok = m_d->painter->end() && ok;
    m_d->painter.reset();
    m_painter = nullptr;
    ok = ok && !m_d->printer->failed();
    const std::string written = detail::StdText(m_d->spool->fileName());
    const ReadBack back = ReadPdfBack(written);
    ok = ok && back.whole;
    const std::string& file = m_d->outputFile;
    if (!ok) {
        const std::string why = back.err ? ": " + Cause(back.err) : std::string(" whole");
        m_d->message = "the job for " + (file.empty() ? "the printer " + m_d->name : "the file " + file) +
                       " could not be written in the temporary folder " + NativeParent(written) + why;
        m_d->dropSpool();
        return false;
    }
    if (file.empty()) return m_d->submit();
    const int err = ReplaceUserFile(file, [&](int fd) { return CopySpool(written, fd); });
    m_d->spool.reset();
    if (err) m_d->message = "the file " + file + " could not be written: " + Cause(err);
    return err == 0;
}

bool XbpPrinter::abort()
{
    if (!m_d->painter) return false;
    m_d->dropSheets();
    m_d->printer->abort();
    m_d->painter->end();
    m_d->painter.reset();
    m_painter = nullptr;
    m_d->dropSpool();  // what the engine wrote goes with it
    return true;
}

bool XbpPrinter::inDocument() const { return m_d->painter != nullptr; }

int XbpPrinter::pixelWidth() const { return m_d->printer ? m_d->printer->device()->width() : 0; }
int XbpPrinter::pixelHeight() const { return m_d->printer ? m_d->printer->device()->height() : 0; }

double XbpPrinter::dotsPerMmX() const
{
    return m_d->printer ? m_d->printer->device()->logicalDpiX() / 25.4 : GraDevice::dotsPerMmX();
}

double XbpPrinter::dotsPerMmY() const
{
    return m_d->printer ? m_d->printer->device()->logicalDpiY() / 25.4 : GraDevice::dotsPerMmY();
}

}  // namespace rt
