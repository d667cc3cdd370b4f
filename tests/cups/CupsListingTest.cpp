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
#include <map>

#include "files/ListFile.h"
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
    EXPECT_EQ(doc.find(Upper(name)).size(), 2u) << "a head on each page";
    EXPECT_EQ(doc.find("line1", 1).size(), 1u);
    EXPECT_EQ(doc.find("line57", 1).size(), 1u);
    EXPECT_EQ(doc.find("line58", 2).size(), 1u);
    EXPECT_EQ(doc.find("line70", 2).size(), 1u);
    // The first row where the layout puts it, whatever the queue did to the page.
    auto first = doc.find("line1", 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0].x, 100 + (8 + 5 + 6) * 4.8 * 254 / 72, 5);
    EXPECT_TRUE(first[0].bottom < 2340 && first[0].bottom > 2315) << first[0].bottom;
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
    std::vector<std::string> args = {"lp", "-d", settings["KV_CUPS_QUEUE"],
                                     "-o", "document-format=application/pdf", tmp / "broken.pdf"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;  // no "request id is ..." in the test's output
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    const int failed = posix_spawnp(&pid, "lp", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (failed || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 127)
        GTEST_SKIP() << "no lp to queue a file with";
    ASSERT_EQ(WEXITSTATUS(status), 0) << "lp queued the file";

    auto printed = WaitForQueue(settings, logFrom, [](const kvtest::PdfDoc&) { return true; });
    EXPECT_FALSE(printed.doc.ok);
    EXPECT_TRUE(printed.error.starts_with("[Job ")) << printed.error;
    EXPECT_EQ(printed.error.find('\n'), std::string::npos);
}

}  // namespace
