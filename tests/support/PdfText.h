// Reads a PDF back as words at their places, through pdftotext.
#pragma once

#include <string>
#include <vector>

namespace kvtest {

struct PdfWord {
    int page = 0;  // from 1
    std::string text;
    // In 0.1 mm from the page's bottom-left corner: the word's left edge,
    // its bottom (a little below the baseline) and its top.
    double x = 0, bottom = 0, top = 0, right = 0;
};

struct PdfDoc {
    bool ok = false;  // pdftotext ran and read the file
    int pages = 0;
    std::vector<PdfWord> words;
    // The words of one page, or of all pages (0), joined by blanks.
    std::string text(int page = 0) const;
    // The words whose text is exactly w.
    std::vector<PdfWord> find(const std::string& w, int page = 0) const;
};

// False in ok when pdftotext is missing or the file is no PDF.
PdfDoc ReadPdf(const std::string& path);

// The colour most of the inked pixels of the word have, as 0xRRGGBB; -1 when
// the page cannot be rendered (pdftoppm) or the word has no ink.
long InkColor(const std::string& path, const PdfWord& word);

}  // namespace kvtest
