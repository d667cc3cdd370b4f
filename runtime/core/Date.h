// Calendar arithmetic on rt::Date (proleptic Gregorian, Julian day numbers).
#pragma once

#include <string>
#include <string_view>

#include "core/Value.h"

namespace rt {

// An invalid day (30 February, month 13, year 0) gives the empty date.
Date DateFromYMD(int year, int month, int day);
// Splits a date; the empty date gives 0, 0, 0.
void DateToYMD(Date d, int& year, int& month, int& day);
// "YYYYMMDD", or eight blanks for the empty date: the form stored in tables.
std::string DtoS(Date d);
// The reverse of DtoS: exactly eight characters; blanks, a text of another
// length or anything not a valid date give the empty date.
Date StoD(std::string_view s);
// A date plus (or minus) whole days. The empty date stays empty, as does a
// result outside the years 1 to 9999.
Date AddDays(Date d, long long days);

}  // namespace rt
