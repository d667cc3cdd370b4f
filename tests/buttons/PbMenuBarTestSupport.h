// Helpers of the push-button bar tests: an application window to put a bar
// on, and a way to act inside the loop of the menu a bar button pops up.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Kv.h"
#include "files/KvPbMenuBar.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMenu.h"
#include "gui/XbpStatic.h"
#include "support/GuiTest.h"

namespace bartest {

using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;

inline Value Pair(int a, int b) { return Value::list({a, b}); }

// A block that counts its runs and keeps the arguments of the last one.
struct Counter {
    int runs = 0;
    rt::Array last;
    Value block()
    {
        return Value(rt::Block([this](const rt::Array& args) {
            ++runs;
            last = args;
            return Value();
        }));
    }
};

// A menu of {caption, block} pairs whose choices are written to `chosen`.
inline Value Menu(std::initializer_list<const char*> captions, std::string& chosen)
{
    rt::Array pairs;
    for (const char* c : captions)
        pairs.push_back(Value::list({c, Value(rt::Block([&chosen, c](const rt::Array&) {
                                         chosen = c;
                                         return Value();
                                     }))}));
    return Value(pairs);
}

// The menu a bar button has popped up and still shows; null when none.
inline std::shared_ptr<rt::XbpMenu> OpenMenuOf(const PartRef& button)
{
    for (const PartRef& child : button->childList())
        if (auto m = std::dynamic_pointer_cast<rt::XbpMenu>(child); m && m->isVisible()) return m;
    return {};
}
inline int MenusOf(const PartRef& button)
{
    int n = 0;
    for (const PartRef& child : button->childList()) n += std::dynamic_pointer_cast<rt::XbpMenu>(child) != nullptr;
    return n;
}

// The application window: a dialog whose drawing area is `inner`, made the
// runtime's application window for the test.
class BarTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_driver) m_driver->destroy();
        if (m_app) m_app->destroy();
        rt::SetAppWindow(m_previous);
        kvtest::DispatchFor(5);
    }

    // `titled`: a window with a title bar and the default border, for the window manager.
    std::shared_ptr<rt::XbpDialog> App(Size inner = {772, 540}, Point pos = {0, 0}, bool titled = false)
    {
        if (m_app) m_app->destroy();
        m_app = std::make_shared<rt::XbpDialog>();
        if (titled) {
            m_app->title = "Bar";
            m_app->taskList = true;
        } else {
            m_app->border = rt::XbpDialog::BorderNone;
        }
        m_app->create(rt::AppDesktop(), {}, pos, rt::XbpDialog::outerSizeFor(inner, *m_app), {}, !titled);
        m_previous = rt::SetAppWindow(m_app);
        kvtest::DispatchFor(5);
        return m_app;
    }

    std::shared_ptr<kv::KvPbMenuBar> Bar(bool defaults, int height = 32)
    {
        auto bar = kv::KvPbMenuBar::New();
        bar->lDefaults = defaults;
        bar->nHeight = height;
        bar->create();
        return bar;
    }

    // Runs `step` inside the loop of the menu that `owner` pops up next: for
    // a bar button, when it is activated; for any other part, in the next
    // popmenu called for it.
    void InsideMenuOf(const PartRef& owner, std::function<void(rt::XbpMenu&)> step)
    {
        if (!m_driver) {
            m_driver = std::make_shared<rt::XbpStatic>();
            m_driver->create(m_app->drawingArea(), {}, Point{0, 0}, Size{1, 1});
        }
        const rt::Callback activate = owner->activate;
        m_driver->lbClick = [owner, step, activate](const Value&, const Value&, rt::XbpWindow*) {
            if (activate) owner->activate = activate;
            auto menu = OpenMenuOf(owner);
            if (!menu) {
                ADD_FAILURE() << "no menu popped up";
                rt::PostAppEvent(EVENT_CLOSE);  // ends a pop-up loop that may be running all the same
                return;
            }
            step(*menu);
        };
        auto post = [driver = m_driver] { rt::PostAppEvent(EVENT_LBCLICK, Pair(0, 0), {}, driver); };
        if (!activate) {
            post();
            return;
        }
        // The driver's event goes into the queue just before the button's action starts the pop-up's loop.
        owner->activate = [activate, post](const Value& mp1, const Value& mp2, rt::XbpWindow* self) {
            post();
            activate(mp1, mp2, self);
        };
    }

    std::shared_ptr<rt::XbpDialog> m_app;
    PartRef m_previous;
    std::shared_ptr<rt::XbpStatic> m_driver;
};

}  // namespace bartest
