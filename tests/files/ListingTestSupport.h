// Shared by the listing tests: the dialog tests' application window, printers
// that write PDF files into a temporary folder, and a way to answer the
// runtime's message box from inside its loop.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "dialogs/KvMsgBoxTestSupport.h"
#include "gra/XbpPrinter.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/GuiTest.h"
#include "support/PdfPrinters.h"
#include "support/PdfText.h"
#include "support/TestMount.h"
#include "sys/Paths.h"
#include "sys/Strings.h"

namespace listtest {

// Whether the head of the page names the file: the name whole, upper-cased,
// or where the page has no room for all of it, its end after "...", the
// file's own name kept.
inline ::testing::AssertionResult HeadNames(const kvtest::PdfDoc& doc, const std::string& name, int page = 1)
{
    const std::string up = rt::Upper(name);
    const std::string file = up.substr(up.rfind('\\'));
    for (const kvtest::PdfWord& w : doc.words) {
        if (w.page != page || w.bottom > 2500 || w.bottom < 2460) continue;
        if (w.text == up || (w.text.starts_with("...") && up.ends_with(w.text.substr(3)) && w.text.ends_with(file)))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no head naming " << up << " on page " << page << ": " << doc.text(page);
}

// A file system with no room left at `point` (made here). Where mounting is
// not permitted, ok() is false.
struct FullDisk : kvtest::SmallDisk {
    explicit FullDisk(const std::string& point) : SmallDisk(point, 64 << 10)
    {
        if (ok()) fill();
    }
};

class Listing : public boxtest::BoxTest {
protected:
    // The n-th job of printer Office.
    std::string job(int n = 1) const { return m_printers / ("Office-" + std::to_string(n) + ".pdf"); }
    // A file with these bytes in the work folder; answers its virtual name.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        systest::writeFile(m_tmp / name, bytes);
        return rt::ToVirtual(m_tmp / name);
    }
    // Answers the next message box with Enter, noting its text.
    void answerMessage(std::string& seen)
    {
        Inside([&seen] {
            rt::PartRef ok = rt::SetAppFocus();
            if (!ok || !ok->setParent()) return;
            for (const auto& c : ok->setParent()->childList())
                if (auto s = std::dynamic_pointer_cast<rt::XbpStatic>(c)) seen = s->caption.text();
            kvtest::SendKey(KEY_ENTER, ok);
        });
    }

    systest::TempDir m_tmp;
    // Drive T:, so that the names in the listings' heads are short.
    systest::DriveTableScope m_drives{systest::WithDriveT(m_tmp.path())};
    kvtest::PdfPrinterScope m_printers{{"Office"}};
};

}  // namespace listtest
