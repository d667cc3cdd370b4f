// Date helpers of the library: first and last day of a month, whole months
// forward or back, a date as a long text, leap years.
//
// Each builds the date it answers as a date text (four-digit year, two-digit
// month and day) and lets StoD judge it, so month lengths and leap years are
// the runtime's. They are meant for years 1000 to 9999; outside them, and for
// the empty date, the text is no valid date and the answer is the empty date
// (IsLeapYear: false).
#pragma once

#include <optional>
#include <string>

#include "core/Value.h"

namespace kv {

rt::Date bom(rt::Date dDate);
rt::Date eom(rt::Date dDate);
// The day stays, or becomes the last day of the target month when that month is shorter.
rt::Date addMonth(rt::Date dDate, long long nMonths);
// "December 14, 2026"; the day in two columns ("March  1, 2026"), the year in four.
// No date: today. The empty date gives "  0,    0".
std::string mdy(std::optional<rt::Date> dDate = {});
bool IsLeapYear(rt::Date dDate);

// The date text these functions build: the year's digits, then the month and
// day in two digits each ("20260301"); StoD turns it into a date.
std::string DateText(long long year, int month, int day);

}  // namespace kv
