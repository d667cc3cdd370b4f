// Date and time-of-day functions of the runtime (Day, Month, Year, DoW, CDoW,
// CMonth, DtoC, CtoD, Time, Seconds). StoD/DtoS and the calendar arithmetic
// live in core/Date.h.
//
// The runtime's Date() is Today() here: a function named Date would hide the
// type rt::Date.
//
// Date format (Set(4)): runs of the letters y, m and d (any case) stand for
// the year, month and day, every other character is copied as it is. A month
// or day run always shows two digits; a year run shows four digits when the
// century setting (Set(40)) is on and two otherwise, whatever its length.
// The empty format, and any format without one of the three letters, means
// ISO order "yyyy-mm-dd" ("yy-mm-dd" with the century off): Main sets it, so
// the demonstration shows dates as 2026-12-14. The empty date shows the
// format's layout with blanks for the digits ("    -  -  ").
//
// CtoD reads a text laid out exactly as DtoC writes it by position; any other
// text by its digit groups, taken in the format's field order. A year of one or
// two digits lies in the hundred years that start at Set(5) (the epoch, 1900 by
// default). Blanks, a missing field or an invalid day give the empty date. So
// CtoD(DtoC(d)) == d for every date with the century on, and for dates within
// the epoch's hundred years with it off.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Date.h"

namespace rt {

Date Today();
int Day(Date d);    // 0 for the empty date
int Month(Date d);  // 0 for the empty date
int Year(Date d);   // 0 for the empty date
int DoW(Date d);    // 1 Sunday ... 7 Saturday, 0 for the empty date
std::string CDoW(Date d);    // "Sunday" ... , "" for the empty date
std::string CMonth(Date d);  // "January" ... , "" for the empty date

// With the current settings.
std::string DtoC(Date d);
Date CtoD(std::string_view text);
// With explicit settings (the settings-free core of the two above).
std::string DtoC(Date d, std::string_view format, bool century);
Date CtoD(std::string_view text, std::string_view format, bool century, int epoch);

// Time of day "hh:mm:ss" (24 hours).
std::string Time();
// Seconds since midnight, in hundredths (0.00 to 86399.99).
double Seconds();

// The local clock that Today, Time and Seconds read. Tests may fix it.
struct LocalNow {
    Date date;
    double seconds = 0;  // since midnight
};
LocalNow Now();
void SetNowOverride(std::optional<LocalNow> now);

}  // namespace rt
