// A 10,000-line source listing printed to PDF, against enscript with
// highlighting and line numbers piped into ps2pdf, in the same run.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>

#include "BenchRuntime.h"
#include "files/ListFile.h"
#include "gra/XbpPrinter.h"
#include "sys/Paths.h"

using namespace rt;
using Clock = std::chrono::steady_clock;

namespace {

// Program source of 10,000 lines: nested blocks, comments, declarations, long lines that wrap.
std::string Source()
{
    // Thirteen lines make up one function; the second string holds two literals joined into one
    // long line that wraps when printed.
    const char* body[] = {
        "FUNCTION Calc%(nValue, nFactor)",
        "   LOCAL nResult := 0, aItems := {}",
        "   // add the items one by one",
        "   IF nValue > 0",
        "      FOR i := 1 TO nValue",
        "         AAdd(aItems, i * nFactor)",
        "         nResult += aItems[i] + Round(nFactor / 3, 2) + Len(aItems) * 7 - Int(nValue / 2) + "
        "Abs(nFactor - nValue) + Max(i, nFactor)",
        "      NEXT",
        "   ELSE",
        "      nResult := -1",
        "   ENDIF",
        "RETURN nResult",
        "",
    };
    // The text is built in memory so that the file on disk is written once, before anything is
    // timed.
    std::string out;
    int lines = 0, fn = 0;
    while (lines < 10000) {
        for (const char* l : body) {
            // The check comes before the count rises, so exactly 10,000 lines are added: 769 whole
            // functions (9,997 lines) plus the first three lines of a 770th.
            if (lines++ == 10000) break;
            std::string s = l;
            // Only the FUNCTION line has a '%', so the functions are named Calc1 to Calc770.
            if (auto p = s.find('%'); p != s.npos) s.replace(p, 1, std::to_string(++fn));
            out += s + "\n";
        }
    }
    return out;
}

int Pages(const QString& pdf)
{
    QProcess p;
    p.start("pdfinfo", {pdf});
    // If pdfinfo is missing or finds no "Pages:" line, the result is 0.
    p.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return 0;
}

// enscript writes PostScript into ps2pdf; no shell between them.
bool Enscript(const QString& src, const QString& pdf)
{
    QProcess enscript, ps2pdf;
    // The pipe joins the two processes, so PostScript goes straight into ps2pdf's standard input,
    // which it reads through "-".
    enscript.setStandardOutputProcess(&ps2pdf);
    enscript.start("enscript", {"--quiet", "--highlight=c", "--color", "--line-numbers", "--media=A4",
                                "--output=-", src});
    ps2pdf.start("ps2pdf", {"-", pdf});
    // Both processes must finish within 300 s and exit with 0; otherwise the benchmark is skipped.
    return enscript.waitForFinished(300000) && ps2pdf.waitForFinished(300000) && enscript.exitCode() == 0 &&
           ps2pdf.exitCode() == 0;
}

void ListingVersusEnscript(benchmark::State& state)
{
    kvbench::StartRuntime("bench_printing", kvbench::Resources::None);
    QTemporaryDir dir;
    const std::string src = dir.path().toStdString() + "/listing.prg";
    std::ofstream(src) << Source();
    SetPrinterSource(PdfPrinters({"Bench"}, dir.path().toStdString()));
    const std::string name = ToVirtual(src);

    double ours = 0, theirs = 0;
    int ourPages = 0, theirPages = 0, job = 0;
    for (auto _ : state) {
        auto printer = std::make_shared<XbpPrinter>();
        printer->create();
        auto ps = std::make_shared<XbpPresSpace>();
        // The page is A4 in tenths of a millimetre: 2100 by 2970.
        ps->create(printer, {2100, 2970}, GRA_PU_LOMETRIC);
        auto start = Clock::now();
        if (!kv::ListFile(name, ps)) {
            state.SkipWithError("ListFile failed");
            return;
        }
        // Only ListFile is timed; destroy and the page count come after the clock stops.
        ours += std::chrono::duration<double>(Clock::now() - start).count();
        ps->destroy();
        // The job number rises with each pass, giving Bench-1.pdf, Bench-2.pdf and so on.
        const QString ourPdf = dir.path() + "/Bench-" + QString::number(++job) + ".pdf";

        const QString theirPdf = dir.path() + "/enscript.pdf";
        // This time includes starting both programs, because enscript runs as a separate process.
        start = Clock::now();
        if (!Enscript(QString::fromStdString(src), theirPdf)) {
            state.SkipWithError("enscript or ps2pdf missing or failed");
            return;
        }
        theirs += std::chrono::duration<double>(Clock::now() - start).count();
        // Page counts are taken from the last pass only.
        ourPages = Pages(ourPdf);
        theirPages = Pages(theirPdf);
    }
    const double n = double(state.iterations());
    state.counters["pages"] = ourPages;
    state.counters["pages_per_s"] = ourPages * n / ours;
    state.counters["enscript_pages"] = theirPages;
    state.counters["enscript_pages_per_s"] = theirPages * n / theirs;
    // Above 1: faster than enscript | ps2pdf, per page.
    state.counters["speed_ratio"] = (ourPages / ours) / (theirPages / theirs);
}

}  // namespace

// Three fixed passes keep the run short, since each pass prints 10,000 lines twice.
BENCHMARK(ListingVersusEnscript)->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK_MAIN();
