/*
 * Tests how the locale layer reports the first day of the week and the weekend names while a
 * desktop week override is set. In the first test, each case installs a LocaleWeek through the
 * scoped WeekOverride. It then checks GetLocaleInfoA in its numeric and text forms and the weekend
 * names from SetLocale. The second test checks that GetLocaleInfoA calls that only ask for a size,
 * or that fail, never write into the caller's buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/Binary.h"
#include "win/Locale.h"

using namespace rt;

namespace {

// Sets the override for its own lifetime and clears it with std::nullopt on destruction, so one
// case's week never carries into the next case or test.
struct WeekOverride {
    explicit WeekOverride(LocaleWeek w) { SetDesktopWeekOverride(std::move(w)); }
    ~WeekOverride() { SetDesktopWeekOverride(std::nullopt); }
};

}  // namespace

TEST(Locale, FirstDayOfWeekAndWeekendNames)
{
    struct Case {
        // The first day is given as 1..7 and maps to the LOCALE number minus one: 1 gives 0, 6
        // gives 5, 7 gives 6. The weekend names come out in day order whatever order the days are
        // listed in, so {7, 6} still reads Saturday, Sunday.
        LocaleWeek week;
        int number;  // LOCALE_IFIRSTDAYOFWEEK: 0 Monday ... 6 Sunday
        const char* weekend1;
        const char* weekend2;
    } cases[] = {
        {{1, {6, 7}}, 0, "Saturday", "Sunday"},
        {{7, {7, 6}}, 6, "Saturday", "Sunday"},
        {{6, {5, 6}}, 5, "Friday", "Saturday"},
        {{7, {7}}, 6, "Sunday", ""},
        {{1, {}}, 0, "", ""},
    };
    for (const auto& c : cases) {
        WeekOverride w(c.week);
        // Filled with 'x' so the decoded number can only match when all four bytes were written.
        char buf[4] = {'x', 'x', 'x', 'x'};
        // LOCALE_RETURN_NUMBER answers the number as four raw bytes, so the count is 4, and Bin2L
        // turns those bytes back into the number.
        EXPECT_EQ(GetLocaleInfoA(GetUserDefaultLCID(), LOCALE_RETURN_NUMBER | LOCALE_IFIRSTDAYOFWEEK, buf, 4), 4);
        EXPECT_EQ(Bin2L(std::string(buf, 4)), c.number);
        char text[3] = {'x', 'x', 'x'};
        // Text form: one digit plus its terminator is 2 characters, so the third 'x' stays and
        // std::string stops at the terminator.
        EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, text, 3), 2);
        EXPECT_EQ(std::string(text), std::to_string(c.number));
        EXPECT_EQ(SetLocale(23), c.weekend1);
        EXPECT_EQ(SetLocale(24), c.weekend2);
    }
    EXPECT_EQ(SetLocale(1), "");
}

TEST(Locale, GetLocaleInfoAFailsWithoutTouchingTheBuffer)
{
    WeekOverride w({7, {6, 7}});
    struct Case {
        LCID lcid;
        DWORD type;
        int cch;
        int result;
    } cases[] = {
        {LOCALE_USER_DEFAULT, LOCALE_RETURN_NUMBER | LOCALE_IFIRSTDAYOFWEEK, 0, 4},  // the size needed
        {LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, 0, 2},
        {LOCALE_USER_DEFAULT, LOCALE_RETURN_NUMBER | LOCALE_IFIRSTDAYOFWEEK, 3, 0},  // too small
        {LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, 1, 0},
        {0x0409, LOCALE_IFIRSTDAYOFWEEK, 4, 0},                                      // another locale
        {LOCALE_USER_DEFAULT, 0x1009, 4, 0},                                         // another item
    };
    for (const auto& c : cases) {
        // Zeroed so any byte written by a sizing or failing call shows up in the comparison below.
        char buf[4] = {0, 0, 0, 0};
        EXPECT_EQ(GetLocaleInfoA(c.lcid, c.type, buf, c.cch), c.result) << c.lcid << " " << c.type << " " << c.cch;
        EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));
    }
}
