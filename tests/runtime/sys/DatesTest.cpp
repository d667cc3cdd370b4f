/*
 * Checks the date functions: parts and names, DtoC and CtoD with explicit formats, century flags
 * and epochs, the same functions driven by the current settings, and the clock read either from a
 * time fixed with SetNowOverride or from the real clock. Each test that changes settings, the
 * override or TZ first creates a DatesReset. That way the state is restored even when an ASSERT
 * ends the test early.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "core/Date.h"
#include "support/Environment.h"
#include "sys/Dates.h"
#include "sys/Settings.h"

using rt::Date;
using rt::DateFromYMD;

namespace {
// Resets all settings and clears the clock override on destruction, so nothing a test changed
// reaches the next one.
struct DatesReset {
    ~DatesReset()
    {
        rt::ResetSettings();
        rt::SetNowOverride(std::nullopt);
    }
};
}  // namespace

TEST(Dates, PartsNamesAndWeekdays)
{
    Date d = DateFromYMD(2026, 12, 14);  // a Monday
    EXPECT_EQ(rt::Day(d), 14);
    EXPECT_EQ(rt::Month(d), 12);
    EXPECT_EQ(rt::Year(d), 2026);
    // DoW counts from Sunday as 1, so a Monday gives 2.
    EXPECT_EQ(rt::DoW(d), 2);
    EXPECT_EQ(rt::CDoW(d), "Monday");
    EXPECT_EQ(rt::CMonth(d), "December");
    EXPECT_EQ(rt::DoW(DateFromYMD(2026, 12, 13)), 1);
    EXPECT_EQ(rt::CDoW(DateFromYMD(2026, 12, 13)), "Sunday");
    EXPECT_EQ(rt::CDoW(DateFromYMD(2026, 12, 19)), "Saturday");
    EXPECT_EQ(rt::CDoW(DateFromYMD(2000, 1, 1)), "Saturday");
    EXPECT_EQ(rt::CMonth(DateFromYMD(2024, 2, 29)), "February");
    Date empty;
    // The empty date gives 0 for each part and empty names.
    EXPECT_EQ(rt::Day(empty), 0);
    EXPECT_EQ(rt::Month(empty), 0);
    EXPECT_EQ(rt::Year(empty), 0);
    EXPECT_EQ(rt::DoW(empty), 0);
    EXPECT_EQ(rt::CDoW(empty), "");
    EXPECT_EQ(rt::CMonth(empty), "");
    // Seven days in a row give 1 to 7 once each.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rt::DoW(Date{DateFromYMD(2026, 12, 13).julian + i}), i + 1);
}

TEST(Dates, DtoCTable)
{
    Date d = DateFromYMD(2026, 12, 14), early = DateFromYMD(1999, 1, 5), empty;
    // The century flag alone decides between four and two year digits, whatever the format writes:
    // "mm/dd/yy" with century on gives four, "yyyymmdd" with it off gives two. The empty date
    // keeps the separators and blanks the digits.
    struct Case {
        const char* format;
        bool century;
        Date date;
        const char* text;
    } cases[] = {
        {"mm/dd/yy", true, d, "12/14/2026"},      {"mm/dd/yy", false, d, "12/14/26"},
        {"mm/dd/yy", false, early, "01/05/99"},   {"mm/dd/yy", true, empty, "  /  /    "},
        {"mm/dd/yy", false, empty, "  /  /  "},   {"dd.mm.yyyy", true, d, "14.12.2026"},
        {"dd.mm.yyyy", false, d, "14.12.26"},     {"yyyy/mm/dd", true, early, "1999/01/05"},
        {"yyyy/mm/dd", false, early, "99/01/05"}, {"DD-MM-YYYY", true, d, "14-12-2026"},
        {"yyyymmdd", true, d, "20261214"},        {"yyyymmdd", false, d, "261214"},
        // The empty format: ISO order.
        {"", true, d, "2026-12-14"},              {"", false, d, "26-12-14"},
        {"", true, early, "1999-01-05"},          {"", true, empty, "    -  -  "},
        // A format without all three fields counts as empty.
        {"mm/dd", true, d, "2026-12-14"},         {"xyz", true, d, "2026-12-14"},
    };
    // Format letters match regardless of case, as "DD-MM-YYYY" shows.
    for (const auto& c : cases)
        EXPECT_EQ(rt::DtoC(c.date, c.format, c.century), c.text) << c.format << (c.century ? " on" : " off");
}

TEST(Dates, CtoDTable)
{
    // Two-digit years fall in the 100 years from the epoch: 26 reads as 1926 under epoch 1900 but
    // as 2026 under 1950, and 60 under 1950 as 1960. Digits are read by groups, so single-digit
    // fields work. A nonexistent day, blanks only, too few or too many groups, or a five-digit
    // year give the empty date.
    struct Case {
        const char* text;
        const char* format;
        bool century;
        int epoch;
        Date date;
    } cases[] = {
        {"12/14/2026", "mm/dd/yyyy", true, 1900, DateFromYMD(2026, 12, 14)},
        {"1/5/1999", "mm/dd/yyyy", true, 1900, DateFromYMD(1999, 1, 5)},      // by digit groups
        {" 1/ 5/1999", "mm/dd/yyyy", true, 1900, DateFromYMD(1999, 1, 5)},    // blanks before digits
        {"12/14/26", "mm/dd/yy", false, 1900, DateFromYMD(1926, 12, 14)},     // epoch 1900
        {"12/14/26", "mm/dd/yy", false, 1950, DateFromYMD(2026, 12, 14)},     // epoch 1950
        {"12/14/60", "mm/dd/yy", false, 1950, DateFromYMD(1960, 12, 14)},
        {"12/14/26", "mm/dd/yy", true, 1900, DateFromYMD(1926, 12, 14)},      // two digits with century on
        {"14.12.2026", "dd.mm.yyyy", true, 1900, DateFromYMD(2026, 12, 14)},
        {"2026-12-14", "", true, 1900, DateFromYMD(2026, 12, 14)},
        {"2026-2-9", "", true, 1900, DateFromYMD(2026, 2, 9)},
        {"20261214", "yyyymmdd", true, 1900, DateFromYMD(2026, 12, 14)},
        {"02/29/2024", "mm/dd/yyyy", true, 1900, DateFromYMD(2024, 2, 29)},
        // Empty results.
        {"02/29/2023", "mm/dd/yyyy", true, 1900, Date{}},
        {"13/14/2026", "mm/dd/yyyy", true, 1900, Date{}},
        {"  /  /    ", "mm/dd/yyyy", true, 1900, Date{}},
        {"    -  -  ", "", true, 1900, Date{}},
        {"", "", true, 1900, Date{}},
        {"abc", "", true, 1900, Date{}},
        {"12/14", "mm/dd/yyyy", true, 1900, Date{}},
        {"1/2/3/4", "mm/dd/yyyy", true, 1900, Date{}},
        {"12/14/20261", "mm/dd/yyyy", true, 1900, Date{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::CtoD(c.text, c.format, c.century, c.epoch), c.date)
            << "\"" << c.text << "\" in \"" << c.format << "\" epoch " << c.epoch;
}

TEST(Dates, RoundTripsForEveryFormatAndCenturySetting)
{
    const char* formats[] = {"", "mm/dd/yy", "mm/dd/yyyy", "dd.mm.yyyy", "yyyy/mm/dd", "dd-mm-yy", "yyyymmdd",
                             "yy.mm.dd", "ddmmyyyy"};
    for (const char* f : formats) {
        // Century on: every date from year 1000 to 9999 (sampled) and the empty date.
        EXPECT_EQ(rt::CtoD(rt::DtoC(Date{}, f, true), f, true, 1900), Date{}) << f;
        // Steps of 397 days sample years 1000 to 9999 across changing months and days.
        for (int j = DateFromYMD(1000, 1, 1).julian; j <= DateFromYMD(9999, 12, 31).julian; j += 397) {
            Date d{j};
            ASSERT_EQ(rt::CtoD(rt::DtoC(d, f, true), f, true, 1900), d) << f << " " << rt::DtoS(d);
        }
        // Century off: the hundred years from the epoch.
        EXPECT_EQ(rt::CtoD(rt::DtoC(Date{}, f, false), f, false, 1900), Date{}) << f;
        for (int epoch : {1900, 1950}) {
            // With century off only the 100 years from the epoch can round-trip, so each epoch is
            // swept in 13-day steps.
            for (int j = DateFromYMD(epoch, 1, 1).julian; j <= DateFromYMD(epoch + 99, 12, 31).julian; j += 13) {
                Date d{j};
                ASSERT_EQ(rt::CtoD(rt::DtoC(d, f, false), f, false, epoch), d) << f << " " << rt::DtoS(d);
            }
        }
    }
}

TEST(Dates, CurrentSettingsAsMainSetsThem)
{
    DatesReset reset;
    Date d = DateFromYMD(2026, 12, 14);
    // Without arguments, DtoC and CtoD use the current format and century settings.
    EXPECT_EQ(rt::DtoC(d), "12/14/26");  // defaults: "mm/dd/yy", century off
    rt::Set(rt::SET_CENTURY, "ON");      // AppSys
    EXPECT_EQ(rt::DtoC(d), "12/14/2026");
    rt::Set(rt::SET_DATEFORMAT, "");     // Main
    EXPECT_EQ(rt::DtoC(d), "2026-12-14");
    EXPECT_EQ(rt::CtoD("2026-12-14"), d);
    // The empty date prints as blanks in the ISO layout and reads back as empty.
    EXPECT_EQ(rt::DtoC(Date{}), "    -  -  ");
    EXPECT_EQ(rt::CtoD(rt::DtoC(Date{})), Date{});
    // The listing dialog's 365 days read back through its entry field.
    for (int i = 0; i < 365; ++i) {
        Date day{d.julian - i};
        EXPECT_EQ(rt::CtoD(rt::DtoC(day)), day);
    }
}

TEST(Dates, ClockFunctions)
{
    DatesReset reset;
    // Seconds keeps hundredths: 46800 + 300 + 9.876 = 47109.876 becomes 47109.88, while Time drops
    // the fraction.
    rt::SetNowOverride(rt::LocalNow{DateFromYMD(2026, 12, 14), 13 * 3600 + 5 * 60 + 9.876});
    EXPECT_EQ(rt::Today(), DateFromYMD(2026, 12, 14));
    EXPECT_EQ(rt::Time(), "13:05:09");
    EXPECT_DOUBLE_EQ(rt::Seconds(), 47109.88);
    rt::SetNowOverride(rt::LocalNow{DateFromYMD(2026, 12, 14), 0});
    EXPECT_EQ(rt::Time(), "00:00:00");
    // Clearing the override returns to the real clock.
    rt::SetNowOverride(std::nullopt);

    // The real clock: a plausible date and time.
    EXPECT_GE(rt::Year(rt::Today()), 2024);
    std::string t = rt::Time();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');
    double s = rt::Seconds();
    EXPECT_GE(s, 0);
    EXPECT_LT(s, 86400);
    // Seconds has at most two decimals, so scaling by 100, rounding and scaling back gives the
    // same value.
    EXPECT_DOUBLE_EQ(s, std::round(s * 100) / 100);  // hundredths
}

// The zone the program runs in may change while it runs (the user moves the
// machine to another zone): the clock follows at the next reading.
TEST(Dates, ClockFollowsTimeZoneChange)
{
    DatesReset reset;
    kvtest::EnvScope tz("TZ");
    // POSIX zone texts need no zone files: 14 hours east and 11 hours west of UTC.
    struct Zone {
        const char* tz;
        long long eastSeconds;
    } zones[] = {{"KVE-14", 14 * 3600}, {"KVW+11", -11 * 3600}, {"KVE-14", 14 * 3600}, {"UTC0", 0}};
    for (const Zone& z : zones) {
        SCOPED_TRACE(z.tz);
        ::setenv("TZ", z.tz, 1);
        // The date and the hour on either side of the reading, in that zone.
        auto expected = [&](std::time_t t) {
            const std::time_t shifted = t + z.eastSeconds;
            std::tm tm{};
            ::gmtime_r(&shifted, &tm);
            return std::pair{DateFromYMD(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), tm.tm_hour};
        };
        // Readings taken before and after bracket the clock calls, so a day or hour boundary
        // passing between them still matches one side.
        const auto before = expected(std::time(nullptr));
        const Date today = rt::Today();
        // Seconds counts from midnight, so dividing by 3600 gives the hour.
        const int hour = int(rt::Seconds()) / 3600;
        const auto after = expected(std::time(nullptr));
        EXPECT_TRUE(today == before.first || today == after.first) << rt::DtoS(today);
        EXPECT_TRUE(hour == before.second || hour == after.second) << hour;
    }
}
