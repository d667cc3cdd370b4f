// Helpers of the push-button tests: a window to put buttons on, a loop that
// records what it dispatches, and the colours a button's frame shows.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "gra/Colors.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "support/GuiTest.h"
#include "support/Printers.h"

namespace pbtest {

// An event a loop took: its number, parameters and target.
struct Taken {
    int n = 0;
    rt::Value mp1, mp2;
    rt::PartRef target;
};

// Takes and dispatches every event that arrives within `ms`, and what is
// still queued then (a callback may take longer than `ms`), and answers them.
inline std::vector<Taken> Dispatch(int ms = 40)
{
    std::vector<Taken> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        rt::Value mp1, mp2;
        rt::PartRef target;
        int n = rt::AppEvent(mp1, mp2, target, 1);
        if (!n) {
            if (std::chrono::steady_clock::now() >= end) break;
            continue;
        }
        seen.push_back({n, mp1, mp2, target});
        if (target) target->handleEvent(n, mp1, mp2);
    }
    return seen;
}

inline int Count(const std::vector<Taken>& seen, int n)
{
    int c = 0;
    for (const auto& t : seen) c += t.n == n;
    return c;
}

// The colour a part was given (a frame line's), NIL when none.
// A {x, y} or {w, h} pair of the library's arrays.
inline rt::Point PosOf(const rt::Value& pair) { return {pair.at(0).toInt(), pair.at(1).toInt()}; }
inline rt::Size SizeOf(const rt::Value& pair) { return {pair.at(0).toInt(), pair.at(1).toInt()}; }

inline rt::Value ColourOf(const rt::PartRef& part) { return part ? part->setColorBG() : rt::Value(); }

// The eight lines' colours in line order; NIL for a line that was not made.
inline std::vector<rt::Value> LineColours(const kv::KvPushButton& b)
{
    std::vector<rt::Value> v;
    for (int i = 0; i < kv::kFrameLineCount; ++i) {
        const auto& line = b.frameLine(kv::FrameLine(i));
        v.push_back(line && line->XbpWindow::status() == XBP_STAT_CREATE ? line->setColorBG() : rt::Value());
    }
    return v;
}

// A borderless window whose drawing area is `inner`, in `background` when given.
class ButtonTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_dlg) m_dlg->destroy();
        Dispatch(5);
    }

    rt::PartRef Area(rt::Size inner = {400, 300}, rt::Value background = {})
    {
        m_dlg = std::make_shared<rt::XbpDialog>();
        m_dlg->border = rt::XbpDialog::BorderNone;
        m_dlg->create(rt::AppDesktop(), {}, rt::Point{0, 0}, inner);
        if (!background.isNil()) m_dlg->drawingArea()->setColorBG(background);
        Dispatch(5);
        return m_dlg->drawingArea();
    }

    // A button of a look with a text caption, created at {10, 10}.
    kv::KvPushButtonRef Button(const rt::PartRef& parent, int type, rt::Size size, const std::string& text = "OK",
                               const rt::PresParams& pp = {})
    {
        auto b = rt::New<kv::KvPushButton>();
        b->type = type;
        b->caption = text;
        b->create(parent, {}, rt::Point{10, 10}, size, pp);
        return b;
    }

    // What the face shows at a point of the button.
    rt::Rgb At(const kv::KvPushButtonRef& b, int x, int y)
    {
        kvtest::PumpNative();
        return kvtest::Pixel(b->drawingArea, x, y);
    }

    std::shared_ptr<rt::XbpDialog> m_dlg;
};

inline rt::Rgb Shade(int colour) { return rt::ColorRgb(colour); }

}  // namespace pbtest
