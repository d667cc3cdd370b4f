// The date picker as tests see it from inside its loop, and a calendar's
// cell of a day.
#pragma once

#include <memory>
#include <string>

#include "dialogs/KvCalendar.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"

namespace datetest {

struct Picker {
    std::shared_ptr<rt::XbpDialog> dlg;
    rt::PartRef da;
    std::shared_ptr<kv::KvCalendar> cal;
    std::shared_ptr<rt::XbpPushButton> ok, cancel;
    rt::PartRef focus;
};

// The picker that holds the focus; empty parts when none does.
inline Picker LookAtPicker()
{
    Picker p;
    p.focus = rt::SetAppFocus();
    for (rt::PartRef part = p.focus; part && !p.dlg; part = part->setParent())
        p.dlg = std::dynamic_pointer_cast<rt::XbpDialog>(part);
    if (!p.dlg) return p;
    p.da = p.dlg->drawingArea();
    for (const auto& child : p.da->childList()) {
        if (auto c = std::dynamic_pointer_cast<kv::KvCalendar>(child)) p.cal = c;
        if (auto b = std::dynamic_pointer_cast<rt::XbpPushButton>(child))
            (b->caption.text() == "OK" ? p.ok : p.cancel) = b;
    }
    return p;
}

// The shown cell of the month's `day`; null when none shows it.
inline std::shared_ptr<rt::XbpStatic> CellOfDay(const kv::KvCalendar& cal, int day)
{
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 7; ++c)
            if (auto cell = cal.cell(r, c); cell->isVisible() && cell->caption.text() == std::to_string(day))
                return cell;
    return nullptr;
}

}  // namespace datetest
