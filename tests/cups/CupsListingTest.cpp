// A listing printed through a real CUPS queue that writes PDF files
// (scripts/cups-queue.sh, started by the test run), read back with pdftotext.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "files/ListFile.h"
#include "files/SetPrinter.h"
#include "files/ListingTestSupport.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/SystemDialogs.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "gra/XbpPrinter.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/GuiTest.h"
#include "support/PdfText.h"
#include "sys/Paths.h"
#include "sys/Strings.h"

using namespace rt;

namespace {

std::map<std::string, std::string> QueueSettings()
{
    std::map<std::string, std::string> out;
    const char* dir = std::getenv("KV_CUPS_DIR");
    if (!dir) return out;
    std::ifstream in(std::string(dir) + "/env");
    for (std::string line; std::getline(in, line);)
        if (auto eq = line.find('='); eq != line.npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    return out;
}

std::uintmax_t LogSize(const std::string& log)
{
    std::error_code ec;
    auto size = std::filesystem::file_size(log, ec);
    return ec ? 0 : size;
}

// Why a job failed, from the daemon's log past `from`: the filter's own error
// where it wrote one, else how the filter ended; empty while no job failed.
std::string JobError(const std::string& log, std::uintmax_t from)
{
    std::ifstream in(log);
    in.seekg(std::streamoff(from));
    std::string failed, ended;
    for (std::string line; std::getline(in, line);) {
        const auto job = line.find("[Job ");
        if (job == line.npos) continue;
        const std::string text = line.substr(job);
        if (line.starts_with("E ")) {
            if (text.find("Job stopped due to") == text.npos) return text;
            if (failed.empty()) failed = text;
        } else if (ended.empty() && text.find(") stopped with status") != text.npos) {
            ended = text;  // the debug lines the daemon adds to a failed job
        }
    }
    return failed.empty() || ended.empty() ? failed : ended;
}

// Runs a CUPS client program against the test run's daemon, its chatter
// dropped; answers its exit status, -1 when it could not run.
int RunClient(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;  // no "request id is ..." in the test's output
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    // cupsaccept and its kin live in sbin, which a plain user's PATH may lack.
    const std::string path = std::string(std::getenv("PATH") ? std::getenv("PATH") : "") + ":/usr/sbin:/sbin";
    std::vector<std::string> env = {"PATH=" + path};
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("PATH=")) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int failed = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 127) return -1;
    return WEXITSTATUS(status);
}

// A page of the queue's printer to list on; none when the printer cannot be made.
std::shared_ptr<XbpPresSpace> QueuePage(const std::string& queue)
{
    SetPrinterSource(SystemPrinters());
    auto printer = std::make_shared<XbpPrinter>();
    if (!printer->create(queue)) return nullptr;
    auto paper = printer->paperSize();
    auto ps = std::make_shared<XbpPresSpace>();
    ps->create(printer, {double(paper[0]), double(paper[1])}, GRA_PU_LOMETRIC);
    return ps;
}

struct Printed {
    kvtest::PdfDoc doc;
    std::string error;  // why the daemon could not print, in one line
};

// The queue works on its own time: waits for its PDF until `whole` holds, or
// until the daemon's log says that a job since `logFrom` failed.
Printed WaitForQueue(std::map<std::string, std::string>& settings, std::uintmax_t logFrom,
                     const std::function<bool(const kvtest::PdfDoc&)>& whole)
{
    Printed out;
    const std::string& output = settings["KV_CUPS_OUTPUT"];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < until) {
        if (std::filesystem::exists(output)) {
            out.doc = kvtest::ReadPdf(output);
            if (out.doc.ok && whole(out.doc)) return out;
        }
        if (!JobError(settings["KV_CUPS_LOG"], logFrom).empty()) {
            kvtest::DispatchFor(200);  // the rest of the daemon's lines about it
            out.error = JobError(settings["KV_CUPS_LOG"], logFrom);
            return out;
        }
        kvtest::DispatchFor(200);
    }
    return out;
}

TEST(CupsQueue, AListingPrintedThroughTheQueueReadsBack)
{
    auto settings = QueueSettings();
    if (settings.empty())
        GTEST_SKIP() << "no CUPS queue: cupsd could not be started (see the output of CupsQueue.Start)";
    // Before anything asks CUPS: the daemon of the test run, not the system's.
    ::setenv("CUPS_SERVER", settings["CUPS_SERVER"].c_str(), 1);
    const std::string queue = settings["KV_CUPS_QUEUE"], output = settings["KV_CUPS_OUTPUT"];
    std::filesystem::remove(output);
    const auto logFrom = LogSize(settings["KV_CUPS_LOG"]);

    SetPrinterSource(SystemPrinters());
    auto printer = std::make_shared<XbpPrinter>();
    auto names = printer->list();
    ASSERT_NE(std::find(names.begin(), names.end(), queue), names.end()) << "the queue is listed";
    ASSERT_TRUE(printer->create(queue));
    auto paper = printer->paperSize();
    ASSERT_GT(paper[0], 0);
    auto ps = std::make_shared<XbpPresSpace>();
    ps->create(printer, {double(paper[0]), double(paper[1])}, GRA_PU_LOMETRIC);

    systest::TempDir tmp;
    const systest::DriveTableScope drives(systest::WithDriveT(tmp.path()));  // a short name in the heads
    std::string text;
    for (int n = 1; n <= 70; ++n) text += "   LOCAL line" + std::to_string(n) + "\n";
    systest::writeFile(tmp / "queued.prg", text);
    const std::string name = ToVirtual(tmp / "queued.prg");
    ASSERT_TRUE(kv::ListFile(name, ps));
    ps->destroy();

    auto printed = WaitForQueue(settings, logFrom, [](const kvtest::PdfDoc& d) {
        return d.text().find("Page 2") != std::string::npos;
    });
    ASSERT_TRUE(printed.error.empty()) << "the queue could not print: " << printed.error
                                       << " (the daemon's whole log: " << std::getenv("KV_CUPS_DIR") << "/error_log)";
    const kvtest::PdfDoc& doc = printed.doc;
    ASSERT_TRUE(doc.ok) << "no PDF from the queue at " << output;
    EXPECT_EQ(doc.pages, 2);
    EXPECT_TRUE(listtest::HeadNames(doc, name, 1)) << "a head on each page";
    EXPECT_TRUE(listtest::HeadNames(doc, name, 2));
    // Every line once, in order, page 1 as full as the printable area lets it be.
    int last = 0;
    for (int page = 1; page <= 2; ++page)
        for (int n = last + 1; n <= 70 && doc.find("line" + std::to_string(n), page).size() == 1; ++n) last = n;
    EXPECT_EQ(last, 70) << "a line missing or out of order";
    // The first row where the layout puts it, whatever the queue did to the page.
    auto first = doc.find("line1", 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0].x, 100 + (8 + 5 + 6) * 4.8 * 254 / 72, 5);
    EXPECT_TRUE(first[0].bottom < 2340 && first[0].bottom > 2315) << first[0].bottom;
    // Nothing outside what the printer can print (its printable area, as the queue describes it).
    for (const kvtest::PdfWord& w : doc.words) {
        EXPECT_GE(w.x, paper[2]) << w.text;
        EXPECT_LE(w.right, paper[4]) << w.text;
        EXPECT_GE(w.bottom, paper[3] - 5) << w.text << " on page " << w.page;
        EXPECT_LE(w.top, paper[5]) << w.text;
    }
    EXPECT_FALSE(doc.find("line50", 1).empty()) << "page 1 cut short";
}

// Reads the runtime's message box from inside its loop and closes it: a
// click on a hidden part posted before the box is shown.
class BoxReader {
public:
    BoxReader()
    {
        m_driver->create(AppDesktop(), {}, Point{0, 0}, Size{1, 1}, {}, false);
        m_driver->lbClick = [this](const Value&, const Value&, XbpWindow*) {
            for (const PartRef& p : AppDesktop()->childList()) {
                auto box = std::dynamic_pointer_cast<XbpDialog>(p);
                if (!box || !box->isVisible()) continue;
                for (const PartRef& c : box->drawingArea()->childList())
                    if (auto s = std::dynamic_pointer_cast<XbpStatic>(c)) text = s->caption.text();
                PostAppEvent(EVENT_CLOSE, {}, {}, box);
            }
        };
    }
    ~BoxReader() { m_driver->destroy(); }
    void next()
    {
        text.clear();
        PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver);
    }
    std::string text;

private:
    std::shared_ptr<XbpStatic> m_driver = std::make_shared<XbpStatic>();
};

// A queue that does not accept jobs refuses the listing, and the user reads
// the reason its administrator gave; a stopped queue keeps it until started
// again, and the user is told so. Nothing is lost without a word.
TEST(CupsQueue, AQueueThatRefusesOrHoldsAJobSaysWhy)
{
    auto settings = QueueSettings();
    if (settings.empty()) GTEST_SKIP() << "no CUPS queue (see the output of CupsQueue.Start)";
    ::setenv("CUPS_SERVER", settings["CUPS_SERVER"].c_str(), 1);
    const std::string queue = settings["KV_CUPS_QUEUE"], output = settings["KV_CUPS_OUTPUT"];
    std::filesystem::remove(output);
    if (RunClient({"cupsreject", "-r", "Out of paper", queue}) != 0) GTEST_SKIP() << "no cupsreject to refuse jobs with";
    struct Restore {
        std::string queue;
        ~Restore()
        {
            RunClient({"cupsaccept", queue});
            RunClient({"cupsenable", queue});
        }
    } restore{queue};

    auto ps = QueuePage(queue);
    ASSERT_TRUE(ps) << "the queue's printer";
    systest::TempDir tmp;
    systest::writeFile(tmp / "held.prg", "   LOCAL held\n");
    const std::string name = ToVirtual(tmp / "held.prg");
    BoxReader box;

    box.next();
    EXPECT_FALSE(kv::ListFile(name, ps));
    EXPECT_EQ(box.text, "The listing of " + name + " was not printed: the printer " + queue +
                            " does not accept jobs (Out of paper).");

    ASSERT_EQ(RunClient({"cupsaccept", queue}), 0);
    ASSERT_EQ(RunClient({"cupsdisable", "-r", "Paper jam", queue}), 0);
    const auto logFrom = LogSize(settings["KV_CUPS_LOG"]);
    box.next();
    EXPECT_TRUE(kv::ListFile(name, ps));
    EXPECT_EQ(box.text, "The listing of " + name + " was handed over, but the printer " + queue +
                            " is stopped (Paper jam): the job waits in its queue until the printer is started again.");
    EXPECT_FALSE(std::filesystem::exists(output)) << "printed by a stopped printer";
    ASSERT_EQ(RunClient({"cupsenable", queue}), 0);
    auto printed = WaitForQueue(settings, logFrom, [](const kvtest::PdfDoc& d) {
        return d.text().find("held") != std::string::npos;
    });
    ASSERT_TRUE(printed.error.empty()) << printed.error;
    EXPECT_TRUE(printed.doc.ok) << "the held job never came out";
    ps->destroy();
}

// A job that its temporary folder had no room for is not handed to the
// queue as an empty file: the user reads that the disk is full, not that
// the printer refused it.
TEST(CupsQueue, AJobTheTemporaryFolderCannotHoldStaysOutOfTheQueue)
{
    auto settings = QueueSettings();
    if (settings.empty()) GTEST_SKIP() << "no CUPS queue (see the output of CupsQueue.Start)";
    ::setenv("CUPS_SERVER", settings["CUPS_SERVER"].c_str(), 1);
    const std::string queue = settings["KV_CUPS_QUEUE"];
    systest::TempDir tmp;
    const std::string full = tmp / "full";
    listtest::FullDisk disk(full);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    struct TempFolder {
        std::optional<std::string> before;
        explicit TempFolder(const std::string& folder)
        {
            if (const char* t = std::getenv("TMPDIR")) before = t;
            ::setenv("TMPDIR", folder.c_str(), 1);
        }
        ~TempFolder() { before ? ::setenv("TMPDIR", before->c_str(), 1) : ::unsetenv("TMPDIR"); }
    } temp(full);

    auto ps = QueuePage(queue);
    ASSERT_TRUE(ps) << "the queue's printer";
    systest::writeFile(tmp / "spooled.prg", "   LOCAL spooled\n");
    const std::string name = ToVirtual(tmp / "spooled.prg");
    BoxReader box;
    box.next();
    EXPECT_FALSE(kv::ListFile(name, ps));
    EXPECT_EQ(box.text, "The listing of " + name + " was not printed: the job for the printer " + queue +
                            " could not be written in the temporary folder " + full +
                            ": there is not enough space on the disk.");
    EXPECT_EQ(systest::entriesOf(full), std::vector<std::string>{"filler"}) << "the spool file is gone";
    ps->destroy();
}

// A paper whose printable area is too low for a row under the head (a label,
// or margins that take most of the page) is refused with a word, before a
// page reaches the queue, not printed page after page for ever.
TEST(CupsQueue, APaperWithNoRoomForALineIsRefused)
{
    auto settings = QueueSettings();
    if (settings.empty()) GTEST_SKIP() << "no CUPS queue (see the output of CupsQueue.Start)";
    ::setenv("CUPS_SERVER", settings["CUPS_SERVER"].c_str(), 1);
    std::ifstream generic("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");
    if (!generic) GTEST_SKIP() << "no PDF printer description to derive a label printer from";
    // The same printer with A6 paper of which a band 23 mm high is printable.
    std::string ppd((std::istreambuf_iterator<char>(generic)), std::istreambuf_iterator<char>());
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"*DefaultPageSize: Letter", "*DefaultPageSize: A6"},
             {"*DefaultPageRegion: Letter", "*DefaultPageRegion: A6"},
             {"*DefaultImageableArea: Letter", "*DefaultImageableArea: A6"},
             {"*DefaultPaperDimension: Letter", "*DefaultPaperDimension: A6"},
             {"*ImageableArea A6/A6: \"18 36 279 384\"", "*ImageableArea A6/A6: \"18 36 279 100\""}}) {
        const auto at = ppd.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        ppd.replace(at, from.size(), to);
    }
    systest::TempDir tmp;
    systest::writeFile(tmp / "label.ppd", ppd);
    const std::string queue = "KvLabel";
    const std::string output = std::filesystem::path(settings["KV_CUPS_OUTPUT"]).parent_path() / "label.pdf";
    ASSERT_EQ(RunClient({"lpadmin", "-p", queue, "-E", "-v", "file://" + output, "-P", tmp / "label.ppd"}), 0);
    struct Remove {
        std::string queue;
        ~Remove() { RunClient({"lpadmin", "-x", queue}); }
    } remove{queue};

    auto ps = QueuePage(queue);
    ASSERT_TRUE(ps) << "the label printer";
    const auto paper = std::static_pointer_cast<XbpPrinter>(ps->device())->paperSize();
    ASSERT_NEAR(paper[1], 1480, 3) << "A6";
    ASSERT_LT(paper[5] - paper[3], 240) << "the printable band of the label";
    systest::writeFile(tmp / "label.prg", "FUNCTION label\n   RETURN 1\n");
    const std::string name = ToVirtual(tmp / "label.prg");
    BoxReader box;
    box.next();
    EXPECT_FALSE(kv::ListFile(name, ps, true));
    EXPECT_EQ(box.text, "The listing of " + name + " was not printed: the paper of the printer " + queue +
                            " has no room for a line of it.");
    ps->destroy();
    EXPECT_EQ(systest::readFile(tmp / "label.prg"), "FUNCTION label\n   RETURN 1\n") << "not rewritten";
    EXPECT_FALSE(std::filesystem::exists(output)) << "nothing reached the queue";
}

// A job the filters cannot print ends the wait at once, saying why.
TEST(CupsQueue, AJobTheFiltersRefuseIsToldInOneLine)
{
    auto settings = QueueSettings();
    if (settings.empty()) GTEST_SKIP() << "no CUPS queue (see the output of CupsQueue.Start)";
    ::setenv("CUPS_SERVER", settings["CUPS_SERVER"].c_str(), 1);
    std::filesystem::remove(settings["KV_CUPS_OUTPUT"]);
    systest::TempDir tmp;
    systest::writeFile(tmp / "broken.pdf", "%PDF-1.4\nno objects, no trailer\n");
    const auto logFrom = LogSize(settings["KV_CUPS_LOG"]);
    const int queued = RunClient({"lp", "-d", settings["KV_CUPS_QUEUE"], "-o", "document-format=application/pdf",
                            tmp / "broken.pdf"});
    if (queued < 0) GTEST_SKIP() << "no lp to queue a file with";
    ASSERT_EQ(queued, 0) << "lp queued the file";

    auto printed = WaitForQueue(settings, logFrom, [](const kvtest::PdfDoc&) { return true; });
    EXPECT_FALSE(printed.doc.ok);
    EXPECT_TRUE(printed.error.starts_with("[Job ")) << printed.error;
    EXPECT_EQ(printed.error.find('\n'), std::string::npos);
}

}  // namespace

namespace {

// An instance of a queue (a name the user keeps options under, listed as
// "Queue/name") prints on its queue with its options, as the print dialog
// offers it. Run in a process of its own: the printing system reads the
// user's options once per process, from the home folder it had then.
// The user's home, with options kept for the instance "<queue>/draft" of the
// test run's queue (two pages on an A5 sheet: what the queue alone would not
// do). The same for every test of the process, which reads it once.
std::string KeepInstance(std::map<std::string, std::string>& settings)
{
    static systest::TempDir home;
    const std::string instance = settings["KV_CUPS_QUEUE"] + "/draft";
    std::filesystem::create_directories(home / ".cups");
    systest::writeFile(home / ".cups/lpoptions", "Dest " + instance + " media=A5 number-up=2\n");
    ::setenv("CUPS_SERVER", settings["CUPS_SERVER"].c_str(), 1);
    ::setenv("HOME", home.path().c_str(), 1);
    return instance;
}

TEST(CupsInstance, AnInstancePrintsOnItsQueueWithItsOptions)
{
    auto settings = QueueSettings();
    if (settings.empty()) GTEST_SKIP() << "no CUPS queue (see the output of CupsQueue.Start)";
    const std::string instance = KeepInstance(settings);
    std::filesystem::remove(settings["KV_CUPS_OUTPUT"]);
    const auto logFrom = LogSize(settings["KV_CUPS_LOG"]);

    SetPrinterSource(SystemPrinters());
    const auto names = XbpPrinter().list();
    ASSERT_NE(std::find(names.begin(), names.end(), instance), names.end()) << "the instance is listed";
    auto ps = QueuePage(instance);
    ASSERT_TRUE(ps) << "the instance's printer";
    auto printer = std::static_pointer_cast<XbpPrinter>(ps->device());
    EXPECT_NEAR(printer->paperSize()[1], 2100, 3) << "the instance's paper, A5";
    systest::TempDir tmp;
    std::string text;
    for (int n = 1; n <= 70; ++n) text += "   LOCAL drafted" + std::to_string(n) + "\n";
    systest::writeFile(tmp / "draft.prg", text);
    BoxReader box;
    box.next();
    EXPECT_TRUE(kv::ListFile(ToVirtual(tmp / "draft.prg"), ps));
    EXPECT_EQ(box.text, "") << "no word of a refused job";
    ps->destroy();
    auto printed = WaitForQueue(settings, logFrom, [](const kvtest::PdfDoc& d) {
        return d.text().find("drafted70") != std::string::npos;
    });
    ASSERT_TRUE(printed.error.empty()) << printed.error;
    ASSERT_TRUE(printed.doc.ok) << "the job never came out of the queue";
    EXPECT_EQ(printed.doc.pages, 1) << "the listing's two pages on one sheet, as the instance asks";
    EXPECT_EQ(printed.doc.find("drafted1", 1).size(), 1u);
}

// Options kept for an instance do not make another printer the default:
// the print dialog opens on the system's default printer.
TEST(CupsInstance, TheDefaultPrinterStaysTheSystemsWhereTheUserKeepsAnInstance)
{
    auto settings = QueueSettings();
    if (settings.empty()) GTEST_SKIP() << "no CUPS queue (see the output of CupsQueue.Start)";
    KeepInstance(settings);
    const std::string queue = settings["KV_CUPS_QUEUE"];
    // A queue listed before the default, which the first-listed rule would take.
    ASSERT_EQ(RunClient({"lpadmin", "-p", "Aaa", "-E", "-v", "file:///dev/null", "-m", "raw"}), 0);
    struct Remove {
        ~Remove() { RunClient({"lpadmin", "-x", "Aaa"}); }
    } remove;

    SetPrinterSource(SystemPrinters());
    EXPECT_EQ(CurrentPrinterSource()->defaultName(), queue);
    std::string preselected;
    const DialogHandler before = SetDialogHandler([&](const DialogRequest& r) {
        preselected = r.printer;
        return DialogAnswer::cancel();
    });
    EXPECT_FALSE(kv::SetPrinter(true));
    SetDialogHandler(before);
    EXPECT_EQ(preselected, queue);
}

}  // namespace
