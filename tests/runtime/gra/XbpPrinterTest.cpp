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
#include "runtime/sys/SysTestSupport.h"
#include "support/PdfPrinters.h"
#include "support/PdfText.h"
#include "support/TestMount.h"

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

    // A second job is a second file; a print file takes it elsewhere, in
    // place of a file there, whole and with that file's mode.
    const std::string chosen = path() + "/chosen.pdf";
    systest::writeFile(chosen, std::string(300 << 10, 'o'));
    ::chmod(chosen.c_str(), 0640);
    printer->setPrintFile(chosen);
    ASSERT_TRUE(printer->startDoc());
    GraStringAt(ps, {200, 2500}, "delta");
    ASSERT_TRUE(printer->endDoc());
    kvtest::PdfDoc replaced = kvtest::ReadPdf(chosen);
    EXPECT_TRUE(replaced.ok);
    EXPECT_EQ(replaced.text(), "delta");
    struct stat st {};
    ASSERT_EQ(::stat(chosen.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(systest::entriesOf(path()), (std::vector<std::string>{"Office-1.pdf", "chosen.pdf"}))
        << "no second job of the printer, nor a temporary file";
}

// A page range keeps the pages in it, blank ones too, and only those; with
// copies into a file, each copy holds them.
TEST_F(PrinterTest, APageRangeKeepsItsPagesInEveryCopy)
{
    auto printer = std::make_shared<XbpPrinter>();
    ASSERT_TRUE(printer->create());
    auto ps = std::make_shared<XbpPresSpace>();
    ps->create(printer, {2100, 2970}, GRA_PU_LOMETRIC);
    const auto job = [&] {
        if (!printer->startDoc()) return false;
        const char* pages[] = {"one", "two", "", "four"};
        for (int i = 0; i < 4; ++i) {
            if (i > 0) printer->newPage();
            if (*pages[i]) GraStringAt(ps, {200, 2500}, pages[i]);
        }
        return printer->endDoc();
    };
    const struct {
        int from, to, copies;
        bool collate;
        std::vector<std::string> pages;
    } cases[] = {
        {2, 3, 1, false, {"two", ""}},
        {0, 0, 1, false, {"one", "two", "", "four"}},
        {3, 9, 1, false, {"", "four"}},
        {2, 4, 2, true, {"two", "", "four", "two", "", "four"}},
        {4, 9, 3, false, {"four", "four", "four"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = path() + "/range-" + std::to_string(++n) + ".pdf";
        printer->setPrintFile(file);
        printer->setPageRange(c.from, c.to);
        printer->setNumCopies(c.copies);
        printer->setCollate(c.collate);
        ASSERT_TRUE(job()) << n << ": " << printer->message();
        kvtest::PdfDoc doc = kvtest::ReadPdf(file);
        ASSERT_TRUE(doc.ok) << n;
        ASSERT_EQ(doc.pages, int(c.pages.size())) << n;
        for (int page = 1; page <= doc.pages; ++page) EXPECT_EQ(doc.text(page), c.pages[page - 1]) << n;
    }
    // None of its pages in the range: no job, and why.
    printer->setPrintFile(path() + "/none.pdf");
    printer->setPageRange(5, 6);
    EXPECT_FALSE(job());
    EXPECT_EQ(printer->message(), "the document has 4 pages, none of pages 5 to 6");
    EXPECT_FALSE(std::filesystem::exists(path() + "/none.pdf"));
}

// An aborted job leaves no file where there was none, and a user's file
// that was there as it was.
TEST_F(PrinterTest, AnAbortedJobLeavesTheFileAsItWas)
{
    auto printer = std::make_shared<XbpPrinter>();
    ASSERT_TRUE(printer->create("Lab"));
    auto ps = std::make_shared<XbpPresSpace>();
    ps->create(printer, {2100, 2970}, GRA_PU_LOMETRIC);
    const std::string old = "%PDF-1.4 the user's own file\n";
    systest::writeFile(path() + "/kept.pdf", old);
    for (const std::string printFile : {"", "kept.pdf"}) {
        printer->setPrintFile(printFile.empty() ? printFile : path() + "/" + printFile);
        ASSERT_TRUE(printer->startDoc()) << printFile;
        GraStringAt(ps, {200, 2500}, "a page");
        ASSERT_TRUE(printer->newPage());
        EXPECT_TRUE(printer->abort());
        EXPECT_FALSE(printer->inDocument());
        EXPECT_FALSE(printer->abort());
        EXPECT_EQ(systest::entriesOf(path()), std::vector<std::string>{"kept.pdf"}) << printFile;
        EXPECT_EQ(systest::readFile(path() + "/kept.pdf"), old) << printFile;
    }
}

// A disk that fills up during a job: the engine writes what it can and says
// nothing, yet the job fails with the disk's reason, and the file it was for
// is as it was, the user's old file whole or none. A job fills its spool file
// in the temporary folder first, then the file's own disk. The first is run
// apart, where the size of files this process may write can be limited (a
// write past it fails as on a full disk); the second on a full file system
// where mounting is permitted.
TEST_F(PrinterTest, AJobTheDiskCannotHoldFailsAndLeavesTheFileAsItWas)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string old = "%PDF-1.4 the user's own file\n";
    auto print = [](const std::string& printFile) {
        auto p = std::make_shared<XbpPrinter>();
        if (!p->create("Lab")) return std::string("no printer");
        p->setPrintFile(printFile);
        auto ps = std::make_shared<XbpPresSpace>();
        ps->create(p, {2100, 2970}, GRA_PU_LOMETRIC);
        if (!p->startDoc("full")) return "not started: " + p->message();
        GraStringAt(ps, {200, 2500}, "a page the disk cannot hold");
        return p->endDoc() ? std::string("printed") : p->message();
    };

    // The temporary folder: the file of the printer's job (none there), and
    // a user's file chosen to print to.
    systest::writeFile(path() + "/kept.pdf", old);
    for (const std::string name : {"Lab-1.pdf", "kept.pdf"}) {
        const std::string file = path() + "/" + name;
        EXPECT_EXIT(
            {
                struct rlimit limit {};
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = 2000;
                ::signal(SIGXFSZ, SIG_IGN);
                ::setrlimit(RLIMIT_FSIZE, &limit);
                std::cerr << print(name == "kept.pdf" ? file : "") << std::endl;
                std::exit(systest::entriesOf(path()) != std::vector<std::string>{"kept.pdf"} ? 6
                          : systest::readFile(path() + "/kept.pdf") != old                   ? 7
                                                                                              : 0);
            },
            ::testing::ExitedWithCode(0),
            "^the job for the file /.*/" + name +
                " could not be written in the temporary folder /.*: there is not enough space on the disk\n");
    }

    // The file's own disk, with a user's file on it or none.
    const std::string point = path() + "/full";
    kvtest::SmallDisk disk(point, 64 << 10);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    systest::writeFile(point + "/kept.pdf", old);
    disk.fill();
    for (const std::string name : {"new.pdf", "kept.pdf"}) {
        const std::string file = point + "/" + name;
        EXPECT_EQ(print(file), "the file " + file + " could not be written: there is not enough space on the disk");
        EXPECT_EQ(systest::entriesOf(point), (std::vector<std::string>{"filler", "kept.pdf"})) << name;
        EXPECT_EQ(systest::readFile(point + "/kept.pdf"), old) << name;
    }
}

}  // namespace
