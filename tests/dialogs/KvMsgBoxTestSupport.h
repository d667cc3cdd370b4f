// Helpers of the dialog tests: an application window with a focused button,
// and a way into the loop a box runs: an event posted before the box is
// called runs a step inside that loop, where the box can be looked at and
// answered with real input.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "controls/KvStatic.h"
#include "core/Value.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"
#include "support/GuiTest.h"
#include "support/Printers.h"

namespace boxtest {

// The parts of a box as found from its focused button.
struct BoxView {
    std::shared_ptr<rt::XbpDialog> dlg;
    rt::PartRef da;
    rt::PartRef focus;
    std::vector<kv::KvPushButtonRef> buttons;  // left to right
    kv::KvStaticRef text;
    kv::KvStaticRef icon;  // the system icon, if any

    std::vector<std::string> Captions() const
    {
        std::vector<std::string> v;
        for (const auto& b : buttons) v.push_back(b->caption.text());
        return v;
    }
    int FocusIndex() const
    {
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (rt::PartRef(buttons[i]) == focus) return int(i);
        return -1;
    }
};

inline BoxView Look()
{
    BoxView v;
    v.focus = rt::SetAppFocus();
    if (!v.focus || !v.focus->setParent()) return v;
    v.da = v.focus->setParent();
    v.dlg = std::dynamic_pointer_cast<rt::XbpDialog>(v.da->setParent());
    for (const auto& child : v.da->childList()) {
        if (auto b = std::dynamic_pointer_cast<kv::KvPushButton>(child)) v.buttons.push_back(b);
        else if (auto s = std::dynamic_pointer_cast<kv::KvStatic>(child)) {
            if (s->type == XBPSTATIC_TYPE_SYSICON) v.icon = s;
            else if (s->type == XBPSTATIC_TYPE_TEXT) v.text = s;
        }
    }
    return v;
}

// Where a box shows its message, drawn red, in the drawing area's bottom-left
// coordinates; the icon left of x 55 and the buttons (their captions take the
// colour too) are not looked at.
struct RedText {
    int lines = 0;        // bands of rows with red in them
    int lowest = -1;      // the lowest row with red, -1 when none
    int highest = -1;
};

inline RedText FindRedText(int w, int h, const std::vector<kv::KvPushButtonRef>& buttons,
                           const std::function<rt::Rgb(int, int)>& at)
{
    auto onButton = [&](int x, int y) {
        for (const auto& b : buttons) {
            rt::Point p = b->currentPos();
            rt::Size s = b->currentSize();
            if (x >= p.x && x < p.x + s.w && y >= p.y && y < p.y + s.h) return true;
        }
        return false;
    };
    RedText found;
    bool inBand = false;
    for (int y = 0; y < h; ++y) {
        bool red = false;
        for (int x = 55; x < w && !red; ++x) {
            rt::Rgb c = at(x, y);
            red = c.r > 150 && c.g < 110 && c.b < 110 && !onButton(x, y);
        }
        if (red && !inBand) ++found.lines;
        if (red) {
            if (found.lowest < 0) found.lowest = y;
            found.highest = y;
        }
        inBand = red;
    }
    return found;
}

// A message of `lines` lines.
inline std::string Lines(int lines)
{
    std::string text;
    for (int i = 1; i <= lines; ++i) text += (i > 1 ? "\r" : "") + std::string("Line number ") + std::to_string(i);
    return text;
}

// Answers a box: a click on a button, or a key to the focused one.
inline void ClickButton(const kv::KvPushButtonRef& b) { kvtest::Click(b->drawingArea, {40, 8}); }
inline void Key(const BoxView& v, int key) { kvtest::SendKey(key, v.focus); }

// An application window with a focused button on it; the box captions set.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto [name, text] : {std::pair{"CAP_OK", "OK"}, {"CAP_CANCEL", "Cancel"}, {"CAP_ABORT", "Abort"},
                                  {"CAP_RETRY", "Retry"}, {"CAP_IGNORE", "Ignore"}, {"CAP_YES", "Yes"},
                                  {"CAP_NO", "No"}})
            rt::PublicSet(name, text);
        m_app = std::make_shared<rt::XbpDialog>();
        m_app->title = "main";
        m_app->create(rt::AppDesktop(), {}, rt::Point{10, 20}, rt::Size{780, 600});
        rt::SetAppWindow(m_app);
        m_mainButton = std::make_shared<rt::XbpPushButton>();
        m_mainButton->caption = "Main";
        m_mainButton->activate = [this](const rt::Value&, const rt::Value&, rt::XbpWindow*) { ++m_mainClicks; };
        m_mainButton->create(m_app->drawingArea(), {}, rt::Point{10, 10}, rt::Size{80, 24});
        m_driver = std::make_shared<rt::XbpStatic>();
        m_driver->create(m_app->drawingArea(), {}, rt::Point{700, 10}, rt::Size{4, 4});
        rt::SetAppFocus(m_mainButton);
        kvtest::DispatchFor(20);
    }
    void TearDown() override
    {
        m_app->destroy();
        kvtest::DispatchFor(5);
    }

    // Runs `step` inside the next loop that takes events: the box's own.
    void Inside(std::function<void()> step)
    {
        m_driver->lbClick = [step](const rt::Value&, const rt::Value&, rt::XbpWindow*) { step(); };
        rt::PostAppEvent(EVENT_LBCLICK, rt::Value::list({0, 0}), {}, m_driver);
    }
    // Looks at the box, then answers it.
    void Inside(std::function<void(const BoxView&)> look, std::function<void(const BoxView&)> answer)
    {
        Inside([look, answer] {
            BoxView v = Look();
            look(v);
            answer(v);
        });
    }

    std::shared_ptr<rt::XbpDialog> m_app;
    std::shared_ptr<rt::XbpPushButton> m_mainButton;
    std::shared_ptr<rt::XbpStatic> m_driver;
    int m_mainClicks = 0;
};

}  // namespace boxtest
