/*
 * Checks the kv month helpers against tables of dates written as eight-digit year-month-day text
 * and read through StoD and DtoS. bom and eom must give the first and last day of a date's month,
 * IsLeapYear must tell the date's year, and addMonth steps by a signed count of months. The empty
 * date, and steps that leave the years 1000 to 9999, are expected to come back empty. mdy is
 * checked for given dates and for today under a fixed clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Date.h"
#include "dialogs/KvDates.h"
#include "sys/Dates.h"

using kv::addMonth;
using kv::bom;
using kv::eom;
using kv::IsLeapYear;
using kv::mdy;

namespace {

// Turns eight-digit text, as in the tables below, into a date; the text of eight spaces is read as
// the empty date.
rt::Date D(const char* text) { return rt::StoD(text); }
std::string S(rt::Date d) { return rt::DtoS(d); }

}  // namespace

TEST(KvDates, MonthEndsLeapYearsAndMonthSteps)
{
    // bom and eom of one date, with IsLeapYear of its year.
    struct Ends {
        const char* date;
        const char* first;
        const char* last;
        bool leap;
    } ends[] = {
        {"20240115", "20240101", "20240131", true},  {"20240210", "20240201", "20240229", true},
        {"20010228", "20010201", "20010228", false}, {"20010301", "20010301", "20010331", false},
        {"20240430", "20240401", "20240430", true},  {"20241205", "20241201", "20241231", true},
        {"20000601", "20000601", "20000630", true},  {"19000220", "19000201", "19000228", false},
        {"10000101", "10000101", "10000131", false}, {"99991231", "99991201", "99991231", false},
    };
    for (const auto& c : ends) {
        EXPECT_EQ(S(bom(D(c.date))), c.first) << c.date;
        EXPECT_EQ(S(eom(D(c.date))), c.last) << c.date;
        EXPECT_EQ(IsLeapYear(D(c.date)), c.leap) << c.date;
        // A first day fed to bom, or a last day fed to eom, must come back unchanged.
        EXPECT_EQ(S(bom(D(c.first))), c.first) << c.date;
        EXPECT_EQ(S(eom(D(c.last))), c.last) << c.date;
    }
    // Every month of a year: bom gives its 1st.
    for (int m = 1; m <= 12; ++m) {
        // The 17th lies in every month, so each of the twelve months is reached once.
        rt::Date d = rt::DateFromYMD(2026, m, 17);
        // Julian numbers are compared, so this check does not rest on the text conversion.
        EXPECT_EQ(bom(d).julian, rt::DateFromYMD(2026, m, 1).julian) << m;
    }

    // A 31st stepped into a shorter month lands on that month's last day: 20240131 plus 1 gives
    // 20240229 in the leap year, and 20010131 plus 1 gives 20010228. A step of -24288 months is
    // 2024 years back from 2024, and the huge negative count must give the empty date instead of
    // wrapping round.
    struct Step {
        const char* date;
        long long months;
        const char* result;  // "        " is the empty date
    } steps[] = {
        {"20240131", 1, "20240229"},    {"20010131", 1, "20010228"},   {"20240331", -1, "20240229"},
        {"20240531", 1, "20240630"},    {"20241215", 1, "20250115"},   {"20020115", -1, "20011215"},
        {"20020315", -14, "20010115"},  {"20241010", 24, "20261010"},  {"20241010", 0, "20241010"},
        {"20241231", -12, "20231231"},  {"20240229", 12, "20250228"},  {"20240229", 48, "20280229"},
        {"20240115", -24288, "        "},  // the year 0: no valid text
        {"99991215", 1, "        "},    {"10000115", -1, "        "},  {"        ", 1, "        "},
        {"20240115", -2000000000000LL, "        "},
    };
    // The wanted text also goes through StoD and DtoS, so an empty result is compared in the form
    // DtoS writes for it.
    for (const auto& c : steps)
        EXPECT_EQ(S(addMonth(D(c.date), c.months)), rt::DtoS(D(c.result))) << c.date << " " << c.months;
}

TEST(KvDates, EmptyDateAndLongText)
{
    // A default-made date is the empty date.
    const rt::Date empty;
    EXPECT_TRUE(bom(empty).isEmpty());
    EXPECT_TRUE(eom(empty).isEmpty());
    EXPECT_FALSE(IsLeapYear(empty));

    struct Case {
        const char* date;
        const char* text;
    } cases[] = {
        {"20261214", "December 14, 2026"},
        {"20260301", "March  1, 2026"},
        {"20240229", "February 29, 2024"},
        {"10000109", "January  9, 1000"},
    };
    // The day is padded to two places, as in "March  1".
    for (const auto& c : cases) EXPECT_EQ(mdy(D(c.date)), c.text) << c.date;
    EXPECT_EQ(mdy(empty), "  0,    0");

    // Today is fixed so that mdy() with no date has a known answer, and the override is cleared
    // afterwards so later tests see the real clock.
    rt::SetNowOverride(rt::LocalNow{rt::DateFromYMD(2026, 7, 4), 0});
    EXPECT_EQ(mdy(), "July  4, 2026");
    rt::SetNowOverride(std::nullopt);
}
