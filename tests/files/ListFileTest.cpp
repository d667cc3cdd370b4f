// The listing printer: where every piece of a listing lands on the page (read
// back from the PDF it prints), how lines are split, the text check and the
// rewrite of the file.
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "ListingTestSupport.h"
#include "files/ListFile.h"
#include "gra/Colors.h"
#include "sys/Dates.h"
#include "sys/Files.h"
#include "sys/Strings.h"
#include "support/ScriptedAnswers.h"

using namespace rt;
using kvtest::PdfDoc;
using kvtest::PdfWord;

namespace {

// Courier widths in 0.1 mm: 0.6 em.
constexpr double kCell10 = 6 * 254.0 / 72, kCell8 = 4.8 * 254.0 / 72;
// Baseline of the n-th row of a page, from 1.
double Row(int n) { return 2340 - 40 * (n - 1); }

::testing::AssertionResult At(const PdfDoc& doc, const std::string& text, int page, double x, double baseline)
{
    for (const PdfWord& w : doc.find(text, page))
        if (std::abs(w.x - x) < 4 && w.bottom < baseline && w.bottom > baseline - 25) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure() << "\"" << text << "\" not at {" << x << ", " << baseline << "} on page "
                                           << page << "; found at:";
    for (const PdfWord& w : doc.find(text)) r << " page " << w.page << " {" << w.x << ", " << w.bottom << "}";
    return r;
}

long Rgb24(int color)
{
    Rgb c = ColorRgb(color);
    return (long(c.r) << 16) | (long(c.g) << 8) | c.b;
}

class ListFileTest : public listtest::Listing {
protected:
    // Prints the file on a new space; answers the PDF read back.
    PdfDoc print(const std::string& name, bool update = false, int jobNo = 1)
    {
        PresSpaceRef ps = space();
        EXPECT_TRUE(kv::ListFile(name, ps, update));
        ps->destroy();
        return kvtest::ReadPdf(job(jobNo));
    }
    PresSpaceRef space()
    {
        auto printer = std::make_shared<XbpPrinter>();
        EXPECT_TRUE(printer->create());
        auto ps = std::make_shared<XbpPresSpace>();
        ps->create(printer, {2100, 2970}, GRA_PU_LOMETRIC);
        return ps;
    }
};

TEST_F(ListFileTest, SourceListingLayoutAndColours)
{
    const std::string name = write("listing.prg",
                                   "FUNCTION Main()\n"
                                   "   LOCAL a := 1\n"
                                   "   IF a == 1\n"
                                   "      QOut( a )\n"
                                   "   ELSE\n"
                                   "   ENDIF\n"
                                   "   // note\n"
                                   "\n"
                                   "RETURN nil\n");
    PdfDoc doc = print(name);
    ASSERT_TRUE(doc.ok) << "pdftotext missing?";
    ASSERT_EQ(doc.pages, 1);

    // Head: the name in capitals, the dates, centred about x 1000.
    ASSERT_TRUE(listtest::HeadNames(doc, name));
    std::vector<PdfWord> title;
    for (const PdfWord& w : doc.words)
        if (w.bottom > 2460 && w.bottom < 2500) title.push_back(w);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_NEAR((title[0].x + title[0].right) / 2, 1000, 10);
    EXPECT_TRUE(title[0].bottom < 2500 && title[0].bottom > 2470);
    auto last = doc.find("Last");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_TRUE(last[0].bottom < 2450 && last[0].bottom > 2425);
    auto printed = doc.find("Printed");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(printed[0].bottom < 2410 && printed[0].bottom > 2385);
    EXPECT_NE(doc.text().find("Printed on " + DtoC(Today()) + " at "), std::string::npos);

    struct Case {
        const char* word;
        int row;
        double x;
        int color;
    } cases[] = {
        // Unindented and short: 10 points, 8 cells after the number column.
        {"FUNCTION", 1, 100 + 8 * kCell10, GRA_CLR_RED},
        // Indented by 3 blanks a level: 5 columns a level, 8 points.
        {"LOCAL", 2, 100 + 13 * kCell8, GRA_CLR_GREEN},
        {"IF", 3, 100 + 13 * kCell8, GRA_CLR_DARKBLUE},
        {"QOut(", 4, 100 + 18 * kCell8, GRA_CLR_BLACK},
        // ELSE two columns right of its level.
        {"ELSE", 5, 100 + 15 * kCell8, GRA_CLR_BLACK},
        {"ENDIF", 6, 100 + 13 * kCell8, GRA_CLR_DARKBLUE},
        {"//", 7, 100 + 13 * kCell8, GRA_CLR_DARKGREEN},
        {"RETURN", 9, 100 + 8 * kCell10, GRA_CLR_RED},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(At(doc, c.word, 1, c.x, Row(c.row)));
        auto w = doc.find(c.word);
        ASSERT_FALSE(w.empty()) << c.word;
        EXPECT_EQ(kvtest::InkColor(job(), w[0]), Rgb24(c.color)) << c.word;
    }
    // Numbers right-aligned in five 8-point cells, black; the blank line has one too.
    for (int n = 1; n <= 9; ++n) EXPECT_TRUE(At(doc, std::to_string(n), 1, 100 + 4 * kCell8, Row(n)));
    EXPECT_EQ(kvtest::InkColor(job(), doc.find("8")[0]), Rgb24(GRA_CLR_BLACK));
    // The foot, dark red, centred in 100 cells at y 20.
    EXPECT_TRUE(At(doc, "Page", 1, 47 * kCell10, 20));
    EXPECT_EQ(kvtest::InkColor(job(), doc.find("Page")[0]), Rgb24(GRA_CLR_DARKRED));
    EXPECT_EQ(kvtest::InkColor(job(), title[0]), Rgb24(GRA_CLR_DARKRED));
}

TEST_F(ListFileTest, WrappingSeparatorsContinuationsAndPages)
{
    std::string text;
    text += std::string(87, 'a') + " " + std::string(32, 'b') + "\r\n";  // line 1: wraps at its blank
    text += std::string(100, '*') + "\r\n";                              // line 2: separator cut at 75
    text += "x := 1 +;\r\n";                                             // line 3: continues
    text += "LOCAL y\r\n";                                               // line 4: keeps line 3's colour
    text += "   METHOD m\r\n";                                           // line 5: indented METHOD, black
    text += "METHOD n\r\n";                                              // line 6: red
    for (int n = 7; n <= 60; ++n) text += "L" + std::to_string(n) + "\r\n";
    PdfDoc doc = print(write("wrap.prg", text));
    ASSERT_TRUE(doc.ok);
    ASSERT_EQ(doc.pages, 2);

    EXPECT_TRUE(At(doc, std::string(87, 'a'), 1, 100 + 8 * kCell8, Row(1)));
    EXPECT_TRUE(At(doc, ";", 1, 100 + 96 * kCell8, Row(1)));
    EXPECT_TRUE(At(doc, std::string(32, 'b'), 1, 100 + 11 * kCell8, Row(2)));
    // The wrapped line took two rows; the next line is numbered 2 on row 3.
    EXPECT_TRUE(At(doc, "2", 1, 100 + 4 * kCell8, Row(3)));
    EXPECT_TRUE(At(doc, std::string(75, '*'), 1, 100 + 8 * kCell10, Row(3)));
    EXPECT_TRUE(At(doc, "LOCAL", 1, 100 + 8 * kCell10, Row(5)));
    EXPECT_EQ(kvtest::InkColor(job(), doc.find("LOCAL")[0]), Rgb24(GRA_CLR_BLACK)) << "the colour of x := 1 +;";
    EXPECT_EQ(kvtest::InkColor(job(), doc.find("m")[0]), Rgb24(GRA_CLR_BLACK));
    EXPECT_EQ(kvtest::InkColor(job(), doc.find("n")[0]), Rgb24(GRA_CLR_RED));

    // 57 rows a page: line 56 on the last row of page 1 (one row went to the
    // wrap), line 57 at the top of page 2 under a new head.
    EXPECT_TRUE(At(doc, "L56", 1, 100 + 8 * kCell10, Row(57)));
    EXPECT_TRUE(At(doc, "57", 2, 100 + 3 * kCell8, Row(1)));
    EXPECT_TRUE(At(doc, "L57", 2, 100 + 8 * kCell10, Row(1)));
    EXPECT_TRUE(listtest::HeadNames(doc, rt::ToVirtual(m_tmp / "wrap.prg"), 2));
    EXPECT_TRUE(At(doc, "1", 1, 47 * kCell10 + 5 * kCell10, 20)) << "Page 1";
    EXPECT_TRUE(At(doc, "Page", 2, 47 * kCell10, 20));
    EXPECT_TRUE(At(doc, "2", 2, 52 * kCell10, 20));
}

// A line that wraps at the page's foot: the rows that do not fit go on the
// next page, under its head, and nothing reaches below the last row's place.
TEST_F(ListFileTest, WrappedRowsThatDoNotFitGoToTheNextPage)
{
    std::string text;
    for (int n = 1; n <= 56; ++n) text += "L" + std::to_string(n) + "\r\n";
    // Line 57, on the last row: three rows, broken at its blanks.
    text += std::string(87, 'a') + " " + std::string(87, 'b') + " " + std::string(30, 'c') + "\r\n";
    text += "L58\r\n";
    const std::string name = write("foot.prg", text);
    PdfDoc doc = print(name);
    ASSERT_TRUE(doc.ok);
    ASSERT_EQ(doc.pages, 2);
    EXPECT_TRUE(At(doc, std::string(87, 'a'), 1, 100 + 8 * kCell8, Row(57)));
    EXPECT_TRUE(At(doc, std::string(87, 'b'), 2, 100 + 8 * kCell8, Row(1)));
    EXPECT_TRUE(At(doc, std::string(30, 'c'), 2, 100 + 11 * kCell8, Row(2)));
    EXPECT_TRUE(At(doc, "58", 2, 100 + 3 * kCell8, Row(3)));
    EXPECT_TRUE(At(doc, "L58", 2, 100 + 8 * kCell10, Row(3)));
    EXPECT_TRUE(listtest::HeadNames(doc, name, 2));
    for (const PdfWord& w : doc.words) {
        const bool foot = w.text == "Page" || (w.text == std::to_string(w.page) && w.bottom < 40);
        EXPECT_TRUE(foot || w.bottom > 100 - 25) << "\"" << w.text << "\" on page " << w.page << " below the last row";
    }
    EXPECT_TRUE(At(doc, "Page", 1, 47 * kCell10, 20));
}

// The head is fitted to the page: a name too long for it keeps its end, the
// file's own name, after "...", inside the paper.
// A line of megabytes (a minified file, a log without line ends) is
// wrapped row by row in one walk over it: every row printed, none lost,
// in a time that grows with the line rather than with its square.
TEST_F(ListFileTest, ALineOfMegabytesIsWrappedInOneWalk)
{
    std::string line = std::string(120, 'x') + " ";  // the text check reads the first 100
    for (int n = 0; line.size() < (2u << 20); ++n) line += "w" + std::to_string(n) + "\xc3\xa4 ";
    line += "THE-END";
    const std::string name = write("minified.txt", line);
    const auto start = std::chrono::steady_clock::now();
    PresSpaceRef ps = space();
    ASSERT_TRUE(kv::ListFile(name, ps));
    ps->destroy();
    const auto took = std::chrono::steady_clock::now() - start;
    // Walked once a row, the same line takes minutes.
    EXPECT_LT(took, std::chrono::seconds(60));
    PdfDoc doc = kvtest::ReadPdf(job());
    ASSERT_TRUE(doc.ok);
    ASSERT_GT(doc.pages, 300);
    const auto end = doc.find("THE-END");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].page, doc.pages) << "the line's end on the last page";
    EXPECT_EQ(doc.find("w100000\xc3\xa4").size(), 1u) << "a word whole, its last character not cut";
}

TEST_F(ListFileTest, ALongNameInTheHeadKeepsItsEndInsideThePage)
{
    std::filesystem::path deep = m_tmp.path();
    for (char c : {'d', 'e', 'f', 'g'}) deep /= std::string(50, c);
    std::filesystem::create_directories(deep);
    systest::writeFile((deep / "longname.prg").string(), "LOCAL x\n");
    const std::string name = rt::ToVirtual((deep / "longname.prg").string());
    ASSERT_GT(name.size(), 200u);
    PdfDoc doc = print(name);
    ASSERT_TRUE(doc.ok);
    ASSERT_TRUE(listtest::HeadNames(doc, name));
    for (const PdfWord& w : doc.words) {
        if (w.bottom < 2460 || w.bottom > 2500) continue;
        EXPECT_TRUE(w.text.starts_with("...")) << w.text;
        EXPECT_TRUE(w.text.ends_with("\\LONGNAME.PRG")) << w.text;
        EXPECT_GE(w.x, 0);
        EXPECT_LE(w.right, 2100);
        EXPECT_NEAR((w.x + w.right) / 2, 1000, 10) << "centred";
    }
}

// Printed to a file, every listing of one print is kept: the first in the
// file named, each further one in a file of its own beside it, never
// replacing one; the user is told which file holds which listing.
TEST_F(ListFileTest, ListingsPrintedToOneFileEachKeepAFileOfTheirOwn)
{
    const std::string a = write("a.prg", "FUNCTION a\n"), b = write("b.prg", "FUNCTION b\n");
    systest::writeFile(m_tmp / "out-2.pdf", "the user's");
    const std::string out = m_tmp / "out.pdf";
    kvtest::ScriptedDialogs dialogs({kvtest::PrintToFile(out)});
    std::string message;
    answerMessage(message);
    kv::PrintListings({a, b}, false);
    EXPECT_NE(kvtest::ReadPdf(out).text().find("FUNCTION a"), std::string::npos);
    EXPECT_NE(kvtest::ReadPdf(m_tmp / "out-3.pdf").text().find("FUNCTION b"), std::string::npos);
    EXPECT_EQ(systest::readFile(m_tmp / "out-2.pdf"), "the user's");
    EXPECT_EQ(message, "The listings were printed to files of their own:\n" + out + " (" + a + ")\n" + (m_tmp / "out-3.pdf") +
                           " (" + b + ")");
    EXPECT_FALSE(std::filesystem::exists(job())) << "nothing went to the printer";
}

TEST_F(ListFileTest, LinesAreSplitWithoutLoss)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"x", {"x"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"one\r\ntwo\nthree\rfour}", {"one", "two", "three", "four}"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb\n\r", {"a", "", "b", ""}},
        {"*/", {"*/"}},
    };
    for (const Case& c : cases) {
        auto got = kv::detail::SplitLines(c.text);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), c.lines) << c.text;
    }
    // Printed: every line numbered and whole, the last one without an ending too.
    PdfDoc doc = print(write("mixed.prg", "one\r\ntwo\nthree\rfour}"));
    ASSERT_TRUE(doc.ok);
    const char* words[] = {"one", "two", "three", "four}"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(At(doc, words[i], 1, 100 + 8 * kCell10, Row(i + 1)));
        EXPECT_TRUE(At(doc, std::to_string(i + 1), 1, 100 + 4 * kCell8, Row(i + 1)));
    }
    // An empty file: the foot alone.
    PdfDoc empty = print(write("empty.prg", ""), false, 2);
    EXPECT_EQ(empty.text(), "Page 1");
    EXPECT_TRUE(At(empty, "Page", 1, 47 * kCell10, 20));
}

TEST_F(ListFileTest, TheTextCheckRefusesAFileBeforePrinting)
{
    std::string bad = std::string(49, 'a') + '\x1a' + "b\n";
    const std::string name = write("bad.prg", bad);
    std::string message;
    answerMessage(message);
    PresSpaceRef ps = space();
    EXPECT_FALSE(kv::ListFile(name, ps, true));
    EXPECT_EQ(message, "Invalid Character detected in " + name + "\r        26");
    EXPECT_FALSE(std::filesystem::exists(job()));
    EXPECT_EQ(systest::readFile(m_tmp / "bad.prg"), bad);

    // Past the first 100 characters it is not looked for.
    const std::string late = write("late.prg", std::string(100, 'a') + '\x1a' + "b\n");
    EXPECT_TRUE(kv::ListFile(late, ps));
    EXPECT_FALSE(kv::ListFile(late, nullptr));
}

// A chosen file that cannot be read prints nothing and is not rewritten, and
// the user is told why rather than left with nothing at all.
TEST_F(ListFileTest, AFileThatCannotBeReadIsToldAndNotPrinted)
{
    ASSERT_EQ(::mkfifo((m_tmp / "pipe.prg").c_str(), 0600), 0);
    std::filesystem::create_directory(m_tmp / "folder.prg");
    write("twin.prg", "FUNCTION lower\n");
    write("TWIN.prg", "FUNCTION upper\n");
    {
        const int fd = ::open((m_tmp / "huge.prg").c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(rt::kMemoReadLimit + 1)), 0);  // sparse: no disk used
        ::close(fd);
    }
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        {"missing.prg", "the file cannot be found"},
        {"pipe.prg", "access to the file is denied"},
        {"folder.prg", "access to the file is denied"},
        {"Twin.prg", "the name fits several files that differ only in letter case"},
        {"huge.prg", "the file is too large to be read"},
    };
    PresSpaceRef ps = space();
    for (const auto& c : cases) {
        const std::string name = rt::ToVirtual(m_tmp / c.file);
        std::string message;
        answerMessage(message);
        EXPECT_FALSE(kv::ListFile(name, ps, true)) << c.file;
        EXPECT_EQ(message, "The listing of " + name + " was not printed: " + c.why + ".");
    }
    ps->destroy();
    EXPECT_FALSE(std::filesystem::exists(job())) << "no job was started";
    EXPECT_EQ(systest::readFile(m_tmp / "twin.prg"), "FUNCTION lower\n");
    EXPECT_EQ(systest::readFile(m_tmp / "TWIN.prg"), "FUNCTION upper\n");
}

TEST_F(ListFileTest, UpdateRewritesWithTabsAndKeepsEveryCharacter)
{
    const std::string name = write("rewrite.prg",
                                   "FUNCTION f()\r\n"
                                   "   LOCAL x   \n"
                                   "   IF x\t== \"a\tb\"\r"
                                   "      y := 1\r"
                                   "   ELSE\n"
                                   "   ENDIF\n"
                                   "RETURN x}");
    PdfDoc doc = print(name, true);
    ASSERT_TRUE(doc.ok);
    EXPECT_EQ(systest::readFile(m_tmp / "rewrite.prg"),
              "FUNCTION f()\r\n"
              "\tLOCAL x\r\n"
              "\tIF x\t== \"a\tb\"\r\n"
              "\t\ty := 1\r\n"
              "\tELSE\r\n"
              "\tENDIF\r\n"
              "RETURN x}\r\n");
    // Read back, the rewritten file prints the same lines at the same places.
    PdfDoc again = print(name, false, 2);
    for (const char* w : {"LOCAL", "IF", "y", "ELSE", "ENDIF", "x}"}) {
        auto a = doc.find(w), b = again.find(w);
        ASSERT_EQ(a.size(), 1u) << w;
        ASSERT_EQ(b.size(), 1u) << w;
        EXPECT_NEAR(a[0].x, b[0].x, 1) << w;
        EXPECT_NEAR(a[0].bottom, b[0].bottom, 1) << w;
    }
}

TEST_F(ListFileTest, AFileThatIsNotWhollyTextIsNotRewritten)
{
    const std::string bytes = "   indented text\n" + std::string(120, 'x') + "\x01\x02 binary\n";
    const std::string name = write("data.prg", bytes);
    std::string message;
    answerMessage(message);
    print(name, true);
    EXPECT_EQ(message, "Not rewritten, not a text file: " + name);
    EXPECT_EQ(systest::readFile(m_tmp / "data.prg"), bytes);
}

// Pages 2 to 3 asked for in the print dialog: those pages are printed, on
// the printer as in a file, and no others.
TEST_F(ListFileTest, OnlyThePagesAskedForArePrinted)
{
    std::string text;
    for (int n = 1; n <= 200; ++n) text += "L" + std::to_string(n) + "\r\n";  // 4 pages of 57 rows
    const std::string name = write("long.prg", text);
    const std::string file = m_tmp / "pages.pdf";
    struct Case {
        const char* where;
        rt::DialogAnswer answer;
        std::string out;
    } cases[] = {
        {"printer", kvtest::PrintPages("", 2, 3, 1), job()},
        {"file", kvtest::PrintPages("", 2, 3, 1), file},
    };
    cases[1].answer.printToFile = true;
    cases[1].answer.paths = {file};
    for (const Case& c : cases) {
        kvtest::ScriptedDialogs dialogs({c.answer});
        kv::PrintListings({name}, false);
        PdfDoc doc = kvtest::ReadPdf(c.out);
        ASSERT_TRUE(doc.ok) << c.where;
        EXPECT_EQ(doc.pages, 2) << c.where;
        EXPECT_EQ(doc.find("L58", 1).size(), 1u) << c.where << ": the first line of page 2 first";
        EXPECT_TRUE(listtest::HeadNames(doc, name, 1)) << c.where;
        EXPECT_NE(doc.text(1).find("Page 2"), std::string::npos) << c.where;
        EXPECT_EQ(doc.find("L171", 2).size(), 1u) << c.where << ": the last line of page 3 last";
        EXPECT_NE(doc.text(2).find("Page 3"), std::string::npos) << c.where;
        EXPECT_TRUE(doc.find("L57").empty() && doc.find("L172").empty()) << c.where << ": " << doc.text();
    }
    // A range past the listing's end prints nothing, and says why.
    const std::string shortOne = write("short.prg", "FUNCTION f\n");
    kvtest::ScriptedDialogs dialogs({kvtest::PrintPages("", 2, 3, 1)});
    std::string message;
    answerMessage(message);
    kv::PrintListings({shortOne}, false);
    EXPECT_EQ(message, "The listing of " + shortOne + " was not printed: the document has 1 page, none of pages 2 to 3.");
    EXPECT_FALSE(std::filesystem::exists(job(2)));
}

// Printed to a file, each copy asked for is in the file, in the order a
// printer prints them, every word where the printer's one copy has it.
TEST_F(ListFileTest, PrintedToAFileEveryCopyIsInIt)
{
    std::string text = "FUNCTION f()\r\n";
    for (int n = 2; n <= 60; ++n) text += "   L" + std::to_string(n) + "\r\n";  // 2 pages
    const std::string name = write("copies.prg", text);
    PdfDoc one = print(name);
    ASSERT_TRUE(one.ok);
    ASSERT_EQ(one.pages, 2);

    const struct {
        bool collate;
        int copies;
        std::vector<int> order;  // the listing's page on each page of the file
    } cases[] = {
        {false, 2, {1, 1, 2, 2}},
        {true, 3, {1, 2, 1, 2, 1, 2}},
    };
    for (const auto& c : cases) {
        const std::string file = m_tmp / ("copies-" + std::to_string(c.copies) + ".pdf");
        rt::DialogAnswer answer = kvtest::PrintPages("", 0, 0, c.copies);
        answer.printRange = rt::XBPPDLG_PRINT_ALLPAGES;
        answer.collate = c.collate;
        answer.printToFile = true;
        answer.paths = {file};
        kvtest::ScriptedDialogs dialogs({answer});
        kv::PrintListings({name}, false);
        PdfDoc doc = kvtest::ReadPdf(file);
        ASSERT_TRUE(doc.ok) << c.copies;
        ASSERT_EQ(doc.pages, int(c.order.size())) << c.copies;
        for (int page = 1; page <= doc.pages; ++page) {
            const int from = c.order[std::size_t(page - 1)];
            // The head's print time aside, the page of the one copy; each copy the same.
            const int firstCopy = int(std::find(c.order.begin(), c.order.end(), from) - c.order.begin()) + 1;
            EXPECT_EQ(doc.text(page), doc.text(firstCopy)) << "page " << page;
            EXPECT_NE(doc.text(page).find("Page " + std::to_string(from)), std::string::npos) << "page " << page;
            for (const char* w : {"FUNCTION", "L2", "L58", "Page"})
                for (const PdfWord& a : one.find(w, from)) {
                    auto b = doc.find(w, page);
                    ASSERT_EQ(b.size(), 1u) << w << " on page " << page;
                    EXPECT_NEAR(a.x, b[0].x, 1) << w << " on page " << page;
                    EXPECT_NEAR(a.right, b[0].right, 1) << w << " on page " << page;
                    EXPECT_NEAR(a.bottom, b[0].bottom, 1) << w << " on page " << page;
                }
        }
    }
}

// Printers of the test's folder that do something to the listed file as a
// job starts: after the file was read, before it is written back.
struct MeddlingPrinters : rt::PrinterSource {
    std::shared_ptr<rt::PrinterSource> pdf;
    std::function<void()> meddle;
    std::vector<std::string> names() const override { return pdf->names(); }
    std::string defaultName() const override { return pdf->defaultName(); }
    bool writesPdf() const override { return true; }
    std::string nextPdfFile(std::string_view name) const override
    {
        meddle();
        return pdf->nextPdfFile(name);
    }
};

// Saved by an editor, grown by a log writer or removed while its listing
// was printed: Update File leaves what is there now, and says so.
TEST_F(ListFileTest, UpdateLeavesAFileChangedWhilePrinting)
{
    const std::string before = "FUNCTION f()\n   LOCAL x\n";
    const std::string file = m_tmp / "busy.prg";
    const struct {
        const char* what;
        std::function<void()> meddle;
        std::optional<std::string> after;  // none: no file
    } cases[] = {
        {"saved", [&] { systest::writeFile(file, "FUNCTION g()\n"); }, "FUNCTION g()\n"},
        {"grown", [&] { systest::writeFile(file, before + "   x := 1\n"); }, before + "   x := 1\n"},
        {"removed", [&] { std::filesystem::remove(file); }, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string name = write("busy.prg", before);
        auto printers = std::make_shared<MeddlingPrinters>();
        printers->pdf = rt::PdfPrinters({c.what}, m_tmp.path());
        printers->meddle = c.meddle;
        const auto previous = rt::SetPrinterSource(printers);
        std::string message;
        answerMessage(message);
        PresSpaceRef ps = space();
        EXPECT_TRUE(kv::ListFile(name, ps, true)) << c.what << ": the listing is printed";
        ps->destroy();
        rt::SetPrinterSource(previous);
        EXPECT_EQ(message, "Not rewritten, changed while it was printed: " + name) << c.what;
        if (c.after)
            EXPECT_EQ(systest::readFile(file), *c.after) << c.what;
        else
            EXPECT_FALSE(std::filesystem::exists(file)) << c.what << ": not brought back";
    }
}

// Printed to a file on a full disk: the user reads why, and no empty or
// short file is left under the name, nor a file that was there emptied (nor
// the listed file rewritten).
TEST_F(ListFileTest, AListingTheDiskCannotHoldIsNotPrintedAndSaysWhy)
{
    const std::string point = m_tmp / "full";
    listtest::FullDisk disk(point);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    const std::string old = "%PDF-1.4 an older listing\n";
    disk.free();
    systest::writeFile(point + "/kept.pdf", old);
    disk.fill();
    const std::string name = write("full.prg", "FUNCTION full\n   LOCAL x\n");
    for (const std::string file : {"out.pdf", "kept.pdf"}) {
        const std::string out = point + "/" + file;
        kvtest::ScriptedDialogs dialogs({kvtest::PrintToFile(out)});
        std::string message;
        answerMessage(message);
        kv::PrintListings({name}, true);
        EXPECT_EQ(message, "The listing of " + name + " was not printed: the file " + out +
                               " could not be written: there is not enough space on the disk.");
        EXPECT_EQ(systest::entriesOf(point), (std::vector<std::string>{"filler", "kept.pdf"})) << file;
        EXPECT_EQ(systest::readFile(point + "/kept.pdf"), old) << file;
        EXPECT_EQ(systest::readFile(m_tmp / "full.prg"), "FUNCTION full\n   LOCAL x\n");
    }
}

}  // namespace
