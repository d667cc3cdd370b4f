// The date picker (a small modal dialog around a KvCalendar with OK and
// Cancel) and the date field that opens it whenever it gets the focus.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/Value.h"
#include "gui/XbpSLE.h"

namespace kv {

// Shows the picker and waits in its own loop for OK, Cancel or Esc (wherever
// the focus is); a close event does not end it. Answers the calendar's date
// after OK, else the empty date.
//
// aPos is the wanted bottom-left corner, counted from the origin of oDa's
// parent: the positions of oDa's parent and of every further ancestor below
// the desktop are added to it, in the caller's variable, which afterwards
// holds the desktop position. cTitle empty or blank gives " Date ";
// dStartDate none gives today. lSaveFocus (default true) gives the dialog a
// title bar and hands the focus back at the end; false gives neither.
// The dialog's drawing area is 210 by 229 either way.
rt::Date KvGetDate(const rt::PartRef& oDa, rt::Point& aPos, const std::string& cTitle = "",
                   std::optional<rt::Date> dStartDate = {}, std::optional<bool> lSaveFocus = {});

// An entry field in oDa showing a date (DtoC, the current date format; none
// given: today). Whenever it gets the focus it opens the picker, without a
// title bar, just below itself on its date, shows a picked date, and gives
// the focus to oDa's parent, so that the next click or Tab opens it again.
// A cancelled pick leaves the text and makes the next pick start from
// dStartDate.
std::shared_ptr<rt::XbpSLE> KvDateBox(const rt::PartRef& oDa, rt::Point aPos, rt::Size aSize,
                                      const std::string& cTitle = "", std::optional<rt::Date> dStartDate = {});

}  // namespace kv
