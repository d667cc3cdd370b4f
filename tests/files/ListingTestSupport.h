// Shared by the listing tests: an application window, printers that write
// PDF files into a temporary folder, and a way to answer the runtime's
// message box from inside its loop.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gra/XbpPrinter.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/GuiTest.h"
#include "support/PdfText.h"
#include "sys/Paths.h"

namespace listtest {

class Listing : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = std::make_shared<rt::XbpDialog>();
        m_app->create(rt::AppDesktop(), {}, rt::Point{10, 20}, rt::Size{780, 600});
        rt::SetAppWindow(m_app);
        m_button = std::make_shared<rt::XbpPushButton>();
        m_button->create(m_app->drawingArea(), {}, rt::Point{10, 10}, rt::Size{80, 24});
        m_driver = std::make_shared<rt::XbpStatic>();
        m_driver->create(m_app->drawingArea(), {}, rt::Point{700, 10}, rt::Size{4, 4});
        rt::SetAppFocus(m_button);
        usePrinters({"Office"});
    }
    void TearDown() override
    {
        rt::SetPrinterSource(m_old);
        m_app->destroy();
        kvtest::DispatchFor(5);
    }
    void usePrinters(std::vector<std::string> names)
    {
        auto old = rt::SetPrinterSource(rt::PdfPrinters(std::move(names), m_out.path()));
        if (!m_oldSet) m_old = old, m_oldSet = true;
    }
    // The n-th job of printer Office.
    std::string job(int n = 1) const { return m_out / ("Office-" + std::to_string(n) + ".pdf"); }
    // A file with these bytes in the work folder; answers its virtual name.
    std::string write(const std::string& name, const std::string& bytes) const
    {
        systest::writeFile(m_tmp / name, bytes);
        return rt::ToVirtual(m_tmp / name);
    }
    // Answers the next message box with Enter, noting its text.
    void answerMessage(std::string& seen)
    {
        m_driver->lbClick = [&seen](const rt::Value&, const rt::Value&, rt::XbpWindow*) {
            rt::PartRef ok = rt::SetAppFocus();
            if (!ok || !ok->setParent()) return;
            for (const auto& c : ok->setParent()->childList())
                if (auto s = std::dynamic_pointer_cast<rt::XbpStatic>(c)) seen = s->caption.text();
            kvtest::SendKey(KEY_ENTER, ok);
        };
        rt::PostAppEvent(EVENT_LBCLICK, rt::Value::list({0, 0}), {}, m_driver);
    }

    std::shared_ptr<rt::XbpDialog> m_app;
    std::shared_ptr<rt::XbpPushButton> m_button;
    std::shared_ptr<rt::XbpStatic> m_driver;
    systest::TempDir m_tmp, m_out;
    std::shared_ptr<rt::PrinterSource> m_old;
    bool m_oldSet = false;
};

}  // namespace listtest
