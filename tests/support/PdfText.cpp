/*
 * Reads a PDF back for tests by running pdftotext and pdftoppm as child processes. ReadPdf parses
 * pdftotext's -bbox output with one regular expression, counting page tags and turning each word's
 * box from points measured from the page top into 0.1 mm measured from the bottom. text and find
 * then filter those words by page. InkColor renders the word's page as a PNG at 200 dpi and counts
 * the dark pixels inside the word's box.
 */
#include "support/PdfText.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace kvtest {

std::string PdfDoc::text(int page) const
{
    std::string out;
    for (const PdfWord& w : words) {
        // A page of 0 keeps every word; real pages count from 1, because ReadPdf increments its
        // count before it numbers the words.
        if (page && w.page != page) continue;
        if (!out.empty()) out += ' ';
        out += w.text;
    }
    return out;
}

std::vector<PdfWord> PdfDoc::find(const std::string& w, int page) const
{
    std::vector<PdfWord> out;
    for (const PdfWord& x : words)
        if (x.text == w && (!page || x.page == page)) out.push_back(x);
    return out;
}

PdfDoc ReadPdf(const std::string& path)
{
    PdfDoc doc;
    QProcess p;
    p.start("pdftotext", {"-bbox", "-enc", "UTF-8", QString::fromStdString(path), "-"});
    // A missing program, a run longer than 60 s or a failing exit leaves ok false and the document
    // empty.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return doc;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Either alternative matches: a page tag fills groups 1 and 2, a word fills groups 3 to 7. The
    // lazy (.*?) stops at the first </word>.
    static const QRegularExpression re(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>)re");
    // One point is 25.4/72 mm, which is 254/72 tenths of a millimetre, so 72 pt becomes 254.
    const double k = 254.0 / 72;  // points to 0.1 mm
    double pageHeight = 0;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        auto m = it.next();
        if (m.captured(1).size()) {
            ++doc.pages;
            pageHeight = m.captured(2).toDouble();
            continue;
        }
        PdfWord w;
        w.page = doc.pages;
        // The word arrives HTML-escaped; fromHtml turns entities such as &amp; back into plain
        // characters.
        w.text = QTextDocumentFragment::fromHtml(m.captured(7)).toPlainText().toStdString();
        w.x = m.captured(3).toDouble() * k;
        w.right = m.captured(5).toDouble() * k;
        // pdftotext measures y downward from the top, so its yMin is the word's top. Subtracting
        // from the page height flips it: on an 842 pt page, yMin 100 becomes 742 pt, about 2617.6.
        w.top = (pageHeight - m.captured(4).toDouble()) * k;
        w.bottom = (pageHeight - m.captured(6).toDouble()) * k;
        doc.words.push_back(w);
    }
    doc.ok = true;
    return doc;
}

long InkColor(const std::string& path, const PdfWord& word)
{
    QTemporaryDir dir;
    const int dpi = 200;
    QProcess p;
    p.start("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(word.page), "-l",
                         QString::number(word.page), "-singlefile", "-png", QString::fromStdString(path),
                         dir.path() + "/page"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return -1;
    QImage img(dir.path() + "/page.png");
    if (img.isNull()) return -1;
    // At 200 dpi over 254 tenths of a millimetre per inch, a word edge at 254 (25.4 mm) lands on
    // pixel 200.
    const double k = dpi / 254.0;  // 0.1 mm to pixels
    std::map<QRgb, int> counts;
    // Image rows count down from the top, so both distances from the bottom are flipped, and y
    // runs from the word's top row to its bottom row.
    for (int y = int((img.height() - word.top * k)); y <= int(img.height() - word.bottom * k); ++y)
        for (int x = int(word.x * k); x <= int(word.right * k); ++x) {
            if (!img.valid(x, y)) continue;
            QRgb c = img.pixel(x, y) & 0xFFFFFF;
            // Antialiased edges are mixed with white; the strokes' cores are pure.
            if (qRed(c) + qGreen(c) + qBlue(c) > 600) continue;
            ++counts[c];
        }
    long best = -1;
    int most = 0;
    // Ties keep the first colour in map order, the lowest 0xRRGGBB. When no dark pixel was
    // counted, the result stays -1.
    for (auto [c, n] : counts)
        if (n > most) most = n, best = long(c);
    return best;
}

}  // namespace kvtest
