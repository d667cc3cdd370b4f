// A window to put controls on, for the control tests.
#pragma once

#include <memory>

#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "support/GuiTest.h"

namespace kvtest {

struct ControlWindow {
    std::shared_ptr<rt::XbpDialog> dlg;
    std::shared_ptr<rt::XbpIWindow> da;

    explicit ControlWindow(rt::Size size = {400, 300}, rt::Point pos = {20, 20})
    {
        dlg = std::make_shared<rt::XbpDialog>();
        dlg->title = "controls";
        dlg->create(rt::AppDesktop(), {}, pos, size);
        da = dlg->drawingArea();
        DispatchFor(10);
    }
    ~ControlWindow()
    {
        dlg->destroy();
        DispatchFor(5);
    }
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;
};

// A part made with `setup` applied between new and create.
template <class T, class F>
std::shared_ptr<T> MakePart(const rt::PartRef& parent, rt::Point pos, rt::Size size, F setup)
{
    auto p = std::make_shared<T>();
    setup(*p);
    p->create(parent, {}, pos, size);
    return p;
}

template <class T>
std::shared_ptr<T> MakePart(const rt::PartRef& parent, rt::Point pos, rt::Size size)
{
    return MakePart<T>(parent, pos, size, [](T&) {});
}

}  // namespace kvtest
