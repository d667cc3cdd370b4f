#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace kvtest {

std::string PdfDoc::text(int page) const
{
    std::string out;
    for (const PdfWord& w : words) {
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
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return doc;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>)re");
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
        w.text = QTextDocumentFragment::fromHtml(m.captured(7)).toPlainText().toStdString();
        w.x = m.captured(3).toDouble() * k;
        w.right = m.captured(5).toDouble() * k;
        w.top = (pageHeight - m.captured(4).toDouble()) * k;
        w.bottom = (pageHeight - m.captured(6).toDouble()) * k;
        doc.words.push_back(w);
    }
    doc.ok = true;
    return doc;
}

}  // namespace kvtest
