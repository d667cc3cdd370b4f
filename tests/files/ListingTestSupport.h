// Shared by the listing tests: the dialog tests' application window, printers
// that write PDF files into a temporary folder, and a way to answer the
// runtime's message box from inside its loop.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dialogs/KvMsgBoxTestSupport.h"
#include "gra/XbpPrinter.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/GuiTest.h"
#include "support/PdfPrinters.h"
#include "support/PdfText.h"
#include "sys/Paths.h"

namespace listtest {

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
