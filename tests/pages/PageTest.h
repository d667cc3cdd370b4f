// Pages over an application window of their own, opened from inside a loop
// the way the shell's callbacks open them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kv.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "support/GuiTest.h"

namespace kvtest {

// The dialogs on the desktop now, oldest first.
inline std::vector<std::shared_ptr<rt::XbpDialog>> DesktopDialogs()
{
    std::vector<std::shared_ptr<rt::XbpDialog>> out;
    for (const auto& child : rt::AppDesktop()->childList())
        if (auto d = std::dynamic_pointer_cast<rt::XbpDialog>(child); d && d->status() == XBP_STAT_CREATE)
            out.push_back(d);
    return out;
}

// The drawing area as it looks with only the parts that `shown` lets through.
inline Picture GrabShowing(const rt::PartRef& da, const std::function<bool(const rt::PartRef&)>& shown)
{
    const auto parts = da->childList();
    for (const auto& part : parts)
        if (!shown(part)) part->hide();
    PumpNative();
    Picture pic = Grab(da);
    for (const auto& part : parts) part->show();
    PumpNative();
    return pic;
}

// Where a part of the drawing area draws: the box round the pixels it
// changes, shown alone (bottom-left coordinates, edges included); empty
// (right < left) when it draws nothing.
struct Ink {
    int left = 1 << 30, bottom = 1 << 30, right = -1, top = -1;
};
inline Ink InkOf(const rt::PartRef& da, const rt::PartRef& part)
{
    const Picture alone = GrabShowing(da, [&](const rt::PartRef& p) { return p == part; });
    const Picture none = GrabShowing(da, [](const rt::PartRef&) { return false; });
    Ink ink;
    for (int y = 0; y < alone.h; ++y)
        for (int x = 0; x < alone.w; ++x)
            if (!(alone.at(x, y) == none.at(x, y))) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.bottom = std::min(ink.bottom, y), ink.top = std::max(ink.top, y);
            }
    return ink;
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = std::make_shared<rt::XbpDialog>();
        m_app->title = "Application window";
        m_app->create(nullptr, nullptr, rt::Point{100, 60}, rt::Size{780, 600}, {}, true);
        rt::SetAppWindow(m_app);
        rt::SetAppFocus(m_app);
    }
    void TearDown() override
    {
        for (const auto& d : DesktopDialogs()) d->destroy();
    }

    // Runs `open` (a page function); once the page's loop runs, `inside` gets
    // the page's dialog, and then the page is closed by a close event.
    // Answers what the page function answered.
    bool Open(const std::function<bool()>& open, const std::function<void(const std::shared_ptr<rt::XbpDialog>&)>& inside,
              bool close = true)
    {
        auto before = DesktopDialogs().size();
        auto probe = std::make_shared<rt::XbpStatic>();
        probe->create(m_app->drawingArea(), {}, rt::Point{0, 0}, rt::Size{1, 1});
        probe->activate = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) {
            auto dialogs = DesktopDialogs();
            if (dialogs.size() <= before) {
                ADD_FAILURE() << "no page opened";
                return;
            }
            auto page = dialogs.back();
            inside(page);
            if (close) rt::PostAppEvent(EVENT_CLOSE, {}, {}, page);
        };
        rt::PostAppEvent(EVENT_ACTIVATE, {}, {}, probe);
        bool answer = open();
        probe->destroy();
        return answer;
    }

    std::shared_ptr<rt::XbpDialog> m_app;
};

}  // namespace kvtest
