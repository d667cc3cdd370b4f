// Printers: the list, the default, paper sizes, and pages drawn in 0.1 mm
// read back from the PDF they make.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QTemporaryDir>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "gra/Gra.h"
#include "gra/XbpPrinter.h"
#include "support/PdfPrinters.h"
#include "support/PdfText.h"

using namespace rt;

namespace {

class PrinterTest : public ::testing::Test {
protected:
    std::string path() const { return m_printers.folder(); }

    kvtest::PdfPrinterScope m_printers{{"Office", "Lab"}};
};

TEST_F(PrinterTest, ListDefaultAndUnknownNames)
{
    auto p = std::make_shared<XbpPrinter>();
    EXPECT_EQ(p->list(), (std::vector<std::string>{"Office", "Lab"}));
    EXPECT_FALSE(p->isCreated());
    ASSERT_TRUE(p->create());
    EXPECT_EQ(p->devName(), "Office");
    ASSERT_TRUE(p->create("Lab"));
    EXPECT_EQ(p->devName(), "Lab");
    EXPECT_FALSE(p->create("Nowhere"));
    EXPECT_FALSE(p->isCreated());

    SetPrinterSource(PdfPrinters({}, path()));
    EXPECT_TRUE(p->list().empty());
    EXPECT_FALSE(p->create());
}

bool PrintSupportLoaded()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("libQt6PrintSupport") != std::string::npos) return true;
    return false;
}

// The toolkit's printing is loaded with the first printer, not with the program.
TEST_F(PrinterTest, PrintSupportIsLoadedWithTheFirstPrinter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (PrintSupportLoaded()) std::exit(2);
            XbpPrinter p;
            if (!p.create() || p.pixelWidth() <= 0) std::exit(3);
            std::exit(PrintSupportLoaded() ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(PrinterTest, FormsAndPaperSize)
{
    XbpPrinter p;
    EXPECT_EQ(p.paperSize(), (std::array<int, 6>{}));
    ASSERT_TRUE(p.create());
    EXPECT_EQ(p.paperSize(), (std::array<int, 6>{2100, 2970, 0, 0, 2100, 2970}));
    auto forms = p.forms();
    auto letter = std::find_if(forms.begin(), forms.end(), [](const PrinterForm& f) { return f.name.find("Letter") != std::string::npos; });
    ASSERT_NE(letter, forms.end());
    EXPECT_EQ(letter->width, 2159);
    EXPECT_EQ(letter->height, 2794);
    ASSERT_TRUE(p.setFormSize(letter->id));
    EXPECT_EQ(p.paperSize()[0], 2159);
    EXPECT_EQ(p.paperSize()[1], 2794);
    EXPECT_FALSE(p.setFormSize(-7));
}

TEST_F(PrinterTest, PagesDrawnInTenthsOfAMillimetreLandWhereTheySay)
{
    auto printer = std::make_shared<XbpPrinter>();
    ASSERT_TRUE(printer->create());
    auto size = printer->paperSize();
    auto ps = std::make_shared<XbpPresSpace>();
    ps->create(printer, {double(size[0]), double(size[1])}, GRA_PU_LOMETRIC);
    auto font = std::make_shared<XbpFont>(ps);
    ASSERT_TRUE(font->create("10.Courier New"));
    GraSetFont(ps, font);

    // Nothing reaches paper outside a document.
    EXPECT_FALSE(GraStringAt(ps, {100, 100}, "lost"));
    ASSERT_TRUE(printer->startDoc("test"));
    EXPECT_FALSE(printer->startDoc("twice"));
    ASSERT_TRUE(GraStringAt(ps, {200, 2500}, "alpha"));
    ASSERT_TRUE(GraStringAt(ps, {1000, 300}, "beta"));
    ASSERT_TRUE(printer->newPage());
    ASSERT_TRUE(GraStringAt(ps, {500, 1500}, "gamma"));
    ASSERT_TRUE(printer->endDoc());
    EXPECT_FALSE(printer->endDoc());

    std::string file = path() + "/Office-1.pdf";
    ASSERT_TRUE(std::filesystem::exists(file));
    kvtest::PdfDoc doc = kvtest::ReadPdf(file);
    ASSERT_TRUE(doc.ok);
    EXPECT_EQ(doc.pages, 2);
    EXPECT_EQ(doc.text(1), "alpha beta");
    EXPECT_EQ(doc.text(2), "gamma");
    struct Case { const char* word; int page; double x, baseline; } cases[] = {
        {"alpha", 1, 200, 2500}, {"beta", 1, 1000, 300}, {"gamma", 2, 500, 1500}};
    for (const auto& c : cases) {
        auto w = doc.find(c.word, c.page);
        ASSERT_EQ(w.size(), 1u) << c.word;
        EXPECT_NEAR(w[0].x, c.x, 5) << c.word;
        // The baseline lies between the box's bottom and top, near the bottom.
        EXPECT_LT(w[0].bottom, c.baseline) << c.word;
        EXPECT_GT(w[0].bottom, c.baseline - 20) << c.word;
        EXPECT_GT(w[0].top, c.baseline + 20) << c.word;
    }

    // A second job is a second file; a print file takes it elsewhere.
    printer->setPrintFile(path() + "/chosen.pdf");
    ASSERT_TRUE(printer->startDoc());
    GraStringAt(ps, {200, 2500}, "delta");
    ASSERT_TRUE(printer->endDoc());
    EXPECT_EQ(kvtest::ReadPdf(path() + "/chosen.pdf").text(), "delta");
    EXPECT_FALSE(std::filesystem::exists(path() + "/Office-2.pdf"));
}

TEST_F(PrinterTest, AnAbortedJobLeavesNoFile)
{
    auto printer = std::make_shared<XbpPrinter>();
    ASSERT_TRUE(printer->create("Lab"));
    ASSERT_TRUE(printer->startDoc());
    EXPECT_TRUE(printer->abort());
    EXPECT_FALSE(printer->inDocument());
    EXPECT_FALSE(printer->abort());
    EXPECT_FALSE(std::filesystem::exists(path() + "/Lab-1.pdf"));
}

// A disk that fills up during a job: the engine writes what it can and says
// nothing, yet the job fails with the disk's reason and leaves no short file.
// Run apart, where the size of files this process may write can be limited
// (a write past it fails as on a full disk).
TEST_F(PrinterTest, AJobTheDiskCannotHoldFailsAndLeavesNoFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child makes its own folder: the file is known there only.
    const std::string file = path() + "/Lab-1.pdf";
    EXPECT_EXIT(
        {
            auto p = std::make_shared<XbpPrinter>();
            if (!p->create("Lab")) std::exit(3);
            auto ps = std::make_shared<XbpPresSpace>();
            ps->create(p, {2100, 2970}, GRA_PU_LOMETRIC);
            struct rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 2000;
            ::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &limit);
            if (!p->startDoc("full")) std::exit(4);
            GraStringAt(ps, {200, 2500}, "a page the disk cannot hold");
            const bool ended = p->endDoc();
            std::cerr << p->message() << std::endl;
            std::exit(ended ? 5 : std::filesystem::exists(file) ? 6 : 0);
        },
        ::testing::ExitedWithCode(0),
        "^the file /.*/Lab-1\\.pdf could not be written: there is not enough space on the disk\n");
}

}  // namespace
