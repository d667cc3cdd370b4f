// A listing printed through a real CUPS queue that writes PDF files
// (scripts/cups-queue.sh, started by the test run), read back with pdftotext.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

TEST(CupsQueue, AListingPrintedThroughTheQueueReadsBack)
{
    auto settings = QueueSettings();
    if (settings.empty())
        GTEST_SKIP() << "no CUPS queue: cupsd could not be started (see the output of CupsQueue.Start)";
    // Before anything asks CUPS: the daemon of the test run, not the system's.
    ::setenv("CUPS_SERVER", settings["CUPS_SERVER"].c_str(), 1);
    const std::string queue = settings["KV_CUPS_QUEUE"], output = settings["KV_CUPS_OUTPUT"];
    std::filesystem::remove(output);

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
    std::string text;
    for (int n = 1; n <= 70; ++n) text += "   LOCAL line" + std::to_string(n) + "\n";
    systest::writeFile(tmp / "queued.prg", text);
    const std::string name = ToVirtual(tmp / "queued.prg");
    ASSERT_TRUE(kv::ListFile(name, ps));
    ps->destroy();

    // The queue works on its own time: wait for a whole PDF.
    kvtest::PdfDoc doc;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < until) {
        if (std::filesystem::exists(output)) {
            doc = kvtest::ReadPdf(output);
            if (doc.ok && doc.text().find("Page 2") != std::string::npos) break;
        }
        kvtest::DispatchFor(200);
    }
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

}  // namespace
