/*
 * Tests the calendar control on a plain window, with today pinned to 14 December 2026 and the
 * week's first day and weekend set through the desktop week override. Each test builds a calendar
 * with Make and drives it with keys, clicks or setData. It then reads the 6-by-7 grid of day cells
 * back as captions (Grid), as the captions in the selection colour (Highlighted), or as painted
 * pixels. TearDown drops the calendar before its window and then clears both overrides, so every
 * test starts from the same clock and week.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Kv.h"
#include "core/Date.h"
#include "DatePickerTestSupport.h"
#include "dialogs/KvCalendar.h"
#include "dialogs/KvDates.h"
#include "gra/Colors.h"
#include "gui/App.h"
#include "runtime/gui/ControlWindow.h"
#include "support/GuiTest.h"
#include "sys/Dates.h"
#include "win/Locale.h"

using kv::KvCalendar;
using rt::Date;

namespace {

// First-day numbers as LocaleWeek takes them, in the numbering the default weekend {6, 7} also
// uses: Monday 1 to Sunday 7. KvFirstDayofWeek instead gives Monday 0 to Sunday 6, and rt::DoW
// counts 1 as Sunday.
constexpr int kSunday = 7, kMonday = 1, kSaturday = 6;

// A calendar on a window, with today and the week fixed.
class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Today is pinned so that a calendar made without a start date selects 14 December 2026,
        // and the year spin button's maximum is derived from that date.
        rt::SetNowOverride(rt::LocalNow{rt::DateFromYMD(2026, 12, 14), 0});
        // Monday starts the week unless a test calls Week again before its Make.
        Week(kMonday);
    }
    void TearDown() override
    {
        // The calendar is released before the window it was created on.
        cal.reset();
        win.reset();
        rt::SetDesktopWeekOverride(std::nullopt);
        rt::SetNowOverride(std::nullopt);
    }
    // Tests call it before Make, so the new calendar is built under that week; the weekend list
    // defaults to days 6 and 7.
    static void Week(int firstDay, std::vector<int> weekend = {6, 7})
    {
        rt::SetDesktopWeekOverride(rt::LocaleWeek{firstDay, std::move(weekend)});
    }
    // Replaces any earlier window and calendar, so a test may call it several times;
    // SizeAndStartDate shows an asked 400 by 400 still ends up 210 by 205.
    KvCalendar& Make(std::optional<Date> start = {}, rt::Size sizeArg = {0, 0})
    {
        win = std::make_unique<kvtest::ControlWindow>(rt::Size{300, 300});
        cal = rt::New<KvCalendar>();
        // The start date is set between New and create, so create already sees it; without one the
        // calendar takes today.
        if (start) cal->dStartDate = *start;
        cal->create(win->da, {}, rt::Point{20, 20}, sizeArg);
        // Dispatching lets the grid be laid out and coloured before the test reads it.
        kvtest::DispatchFor(10);
        return *cal;
    }
    void Key(int key)
    {
        // The day grid gets the focus first, so the key reaches it as a user's key would.
        rt::SetAppFocus(cal->Calendar);
        kvtest::SendKey(key, cal->Calendar);
        // Dispatching lets the selection and cell colours follow the key before the caller checks
        // them.
        kvtest::DispatchFor(20);
    }
    // Captions of the visible grid, row by row ("" for a hidden cell).
    std::vector<std::vector<std::string>> Grid() const
    {
        // cell() takes 1-based rows and columns; the returned table is 0-based.
        std::vector<std::vector<std::string>> g(6, std::vector<std::string>(7));
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 7; ++c) {
                auto cell = cal->cell(r, c);
                // Hidden cells read as "", so cells outside the shown month compare equal to an
                // empty expectation.
                g[std::size_t(r - 1)][std::size_t(c - 1)] = cell->isVisible() ? cell->caption.text() : "";
            }
        return g;
    }
    // The visible cells drawn in the selection colour, as their captions.
    std::vector<std::string> Highlighted() const
    {
        std::vector<std::string> out;
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 7; ++c) {
                auto cell = cal->cell(r, c);
                // Only the background colour is compared, as an int against the selection system
                // colour; a hidden cell is skipped even if it keeps that colour.
                if (cell->isVisible() && cell->setColorBG().toInt() == SYSCLR_SELECTION)
                    out.push_back(cell->caption.text());
            }
        return out;
    }
    // Forwards to the shared helper with this fixture's calendar, so Make must come first.
    std::shared_ptr<rt::XbpStatic> CellOfDay(int day) const { return datetest::CellOfDay(*cal, day); }

    std::unique_ptr<kvtest::ControlWindow> win;
    std::shared_ptr<KvCalendar> cal;
};

}  // namespace

TEST_F(CalendarTest, HeaderAndGridFollowTheFirstDayOfTheWeek)
{
    struct Case {
        int firstDay;
        int firstDayOfWeek;  // KvFirstDayofWeek: 0 Monday ... 6 Sunday
        int offset;
        const char* header;
        int year, month;
        int colOfFirst;  // visible column of the 1st
    } cases[] = {
        {kSunday, 6, 0, " S  M  T  W  T  F  S ", 2026, 11, 1},  // 1 November 2026 is a Sunday
        {kSunday, 6, 0, " S  M  T  W  T  F  S ", 2026, 10, 5},  // a Thursday
        {kSunday, 6, 0, " S  M  T  W  T  F  S ", 2025, 8, 6},   // a Friday, 31 days: ends in row 6
        {kMonday, 0, 1, " M  T  W  T  F  S  S ", 2026, 6, 1},   // a Monday
        {kMonday, 0, 1, " M  T  W  T  F  S  S ", 2026, 3, 7},   // a Sunday, 31 days
        {kMonday, 0, 1, " M  T  W  T  F  S  S ", 2026, 2, 7},   // a Sunday, 28 days
        {kSaturday, 5, 6, " S  S  M  T  W  T  F ", 2026, 8, 1},  // a Saturday
        {kSaturday, 5, 6, " S  S  M  T  W  T  F ", 2026, 1, 6},  // a Thursday
        {kSaturday, 5, 6, " S  S  M  T  W  T  F ", 2026, 5, 7},  // a Friday, 31 days
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstDay) + " " + std::to_string(c.year) + "-" + std::to_string(c.month));
        Week(c.firstDay);
        EXPECT_EQ(kv::KvFirstDayofWeek(), c.firstDayOfWeek);
        Make(rt::DateFromYMD(c.year, c.month, 10));
        EXPECT_EQ(cal->offset(), c.offset);
        EXPECT_EQ(cal->header()->caption.text(), c.header);
        // The last day comes from the month's end-of-month date: 31 for most cases, 28 for
        // February 2026.
        const int last = rt::Day(kv::eom(rt::DateFromYMD(c.year, c.month, 1)));
        std::map<int, int> seen;
        auto grid = Grid();
        for (int r = 1; r <= 6; ++r)
            for (int col = 1; col <= 7; ++col) {
                // Day expected in a cell, counted from the column of the 1st. For October 2026
                // with Sunday first (colOfFirst 5), row 1 column 5 gives 0 + 5 - 5 + 1 = 1 and row
                // 2 column 1 gives 7 + 1 - 5 + 1 = 4. Values below 1 or above the last day must
                // show a hidden cell.
                const int day = 7 * (r - 1) + col - c.colOfFirst + 1;
                const std::string want = day >= 1 && day <= last ? std::to_string(day) : "";
                EXPECT_EQ(grid[std::size_t(r - 1)][std::size_t(col - 1)], want) << "row " << r << " col " << col;
                if (!want.empty()) ++seen[day];
            }
        // The map counts each day found across the 42 cells, so the size check catches a missing
        // day and the next line catches a repeated one.
        EXPECT_EQ(int(seen.size()), last) << "every day once";
        for (auto [day, n] : seen) EXPECT_EQ(n, 1) << day;
        EXPECT_EQ(Highlighted(), std::vector<std::string>{"10"});
        EXPECT_EQ(cal->getData(), rt::DateFromYMD(c.year, c.month, 10));
        // Weekend days shaded, the others white; the selected day in the selection colour.
        const int shade = rt::GraMakeRGBColor(rt::Value::list({230, 230, 230}));
        // Days 3 to 9 span a full week, so both weekend days are checked whatever weekday the 1st
        // falls on; 10 is left out because it carries the selection colour.
        for (int day : {3, 4, 5, 6, 7, 8, 9, 11}) {
            const int dow = rt::DoW(rt::DateFromYMD(c.year, c.month, day));  // 1 Sunday
            // With rt::DoW, 1 is Sunday and 7 Saturday, so the shade is checked against the
            // default weekend whatever the first day of the week.
            EXPECT_EQ(CellOfDay(day)->setColorBG().toInt(), dow == 1 || dow == 7 ? shade : GRA_CLR_WHITE) << day;
        }
    }
}

TEST_F(CalendarTest, PaintsTheSelectionAndTheWeekend)
{
    Week(kMonday);
    Make(rt::DateFromYMD(2026, 12, 9));  // a Wednesday
    const rt::Rgb selection = rt::ColorRgb(SYSCLR_SELECTION);
    auto sel = CellOfDay(9);
    // The pixel at (1, 1) of each cell checks what was painted, not only the colour the cell
    // keeps.
    EXPECT_EQ(kvtest::Pixel(sel, 1, 1), selection);
    EXPECT_EQ(kvtest::Pixel(CellOfDay(12), 1, 1), (rt::Rgb{230, 230, 230}));  // a Saturday
    EXPECT_EQ(kvtest::Pixel(CellOfDay(8), 1, 1), (rt::Rgb{255, 255, 255}));
    EXPECT_EQ(kvtest::Pixel(cal->header(), 1, 1), rt::ColorRgb(GRA_CLR_DARKGRAY));
}

TEST_F(CalendarTest, ArrowKeysMoveWithinTheMonth)
{
    // Right and left step one day, up and down one week. A step that would leave the month keeps
    // the day, as with 25 December + 7 = 32 or 7 December - 7 = 0. February 2024 has 29 days, so
    // 22 down gives 29 but 23 down stays on 23.
    struct Case {
        Date start;
        int key;
        int day;  // selected afterwards
    } cases[] = {
        {rt::DateFromYMD(2026, 12, 14), KEY_RIGHT, 15}, {rt::DateFromYMD(2026, 12, 14), KEY_LEFT, 13},
        {rt::DateFromYMD(2026, 12, 14), KEY_UP, 7},     {rt::DateFromYMD(2026, 12, 14), KEY_DOWN, 21},
        {rt::DateFromYMD(2026, 12, 31), KEY_RIGHT, 31}, {rt::DateFromYMD(2026, 12, 1), KEY_LEFT, 1},
        {rt::DateFromYMD(2026, 12, 7), KEY_UP, 7},      {rt::DateFromYMD(2026, 12, 8), KEY_UP, 1},
        {rt::DateFromYMD(2026, 12, 25), KEY_DOWN, 25},  {rt::DateFromYMD(2026, 12, 24), KEY_DOWN, 31},
        {rt::DateFromYMD(2024, 2, 29), KEY_RIGHT, 29},  {rt::DateFromYMD(2024, 2, 22), KEY_DOWN, 29},
        {rt::DateFromYMD(2024, 2, 23), KEY_DOWN, 23},
    };
    // One calendar serves every case; setData reselects the start date before each key.
    Make();
    for (const auto& c : cases) {
        cal->setData(c.start);
        Key(c.key);
        EXPECT_EQ(cal->nDay, c.day) << rt::DtoS(c.start) << " key " << c.key;
        // getData rebuilds the date from the kept year and month with the day the key left.
        EXPECT_EQ(cal->getData(), rt::DateFromYMD(rt::Year(c.start), rt::Month(c.start), c.day));
        EXPECT_EQ(Highlighted(), std::vector<std::string>{std::to_string(c.day)});
    }
}

TEST_F(CalendarTest, MonthAndYearChangesKeepTheDay)
{
    Make(rt::DateFromYMD(2026, 3, 17));
    EXPECT_EQ(cal->MonthBox->editBuffer(), "March");
    EXPECT_EQ(cal->YearSpin->getData(), 2026);
    EXPECT_EQ(cal->MonthBox->numItems(), 12);
    EXPECT_EQ(cal->MonthBox->getItem(1), "January");
    EXPECT_EQ(cal->MonthBox->getItem(12), "December");

    // The month box is stepped by a key sent while it has the focus; dispatching passes the change
    // on to the calendar's month and grid.
    rt::SetAppFocus(cal->MonthBox);
    kvtest::SendKey(KEY_DOWN, cal->MonthBox);
    kvtest::DispatchFor(40);
    EXPECT_EQ(cal->nMonth, 4);
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(2026, 4, 17));
    // Row 1, column 3 is Wednesday under the fixture's Monday-first week.
    EXPECT_EQ(Grid()[0][2], "1") << "1 April 2026 is a Wednesday";

    rt::SetAppFocus(cal->YearSpin);
    kvtest::SendKey(KEY_UP, cal->YearSpin);
    kvtest::DispatchFor(40);
    EXPECT_EQ(cal->nYear, 2027);
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(2027, 4, 17));
    EXPECT_EQ(Grid()[0][3], "1") << "1 April 2027 is a Thursday";
    EXPECT_EQ(Highlighted(), std::vector<std::string>{"17"});

    // The spin button's range: 1980 to the year of today + 36500 days.
    EXPECT_EQ(cal->YearSpin->minimum(), 1980);
    // The maximum follows from the pinned today: its julian day plus 36500 days, turned back into
    // a year.
    EXPECT_EQ(cal->YearSpin->maximum(), rt::Year(rt::Date{rt::DateFromYMD(2026, 12, 14).julian + 36500}));
    // Starting at the minimum year, a further step down leaves the spin button on 1980.
    cal->setData(rt::DateFromYMD(1980, 1, 5));
    kvtest::SendKey(KEY_DOWN, cal->YearSpin);
    kvtest::DispatchFor(40);
    EXPECT_EQ(cal->YearSpin->getData(), 1980);
}

// The spin button's year and the grid show the same year: a start date
// outside the spin button's limits is shown with its own year, and a year
// typed outside them is taken at the nearer limit.
TEST_F(CalendarTest, TheYearShownAndTheGridAgree)
{
    Make(rt::DateFromYMD(1975, 6, 10));
    EXPECT_EQ(cal->YearSpin->editBuffer(), 1975);
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(1975, 6, 10));
    EXPECT_EQ(Grid()[0][6], "1") << "1 June 1975 is a Sunday";
    // The lower limit comes down to the start date's year, so the shown year stays inside the
    // range.
    EXPECT_EQ(cal->YearSpin->minimum(), 1975);

    // A clock that stands before 1980 (no battery): today is shown in its own year too.
    rt::SetNowOverride(rt::LocalNow{rt::DateFromYMD(1970, 1, 1), 0});
    Make();
    EXPECT_EQ(cal->YearSpin->editBuffer(), 1970);
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(1970, 1, 1));
    EXPECT_EQ(Grid()[0][3], "1") << "1 January 1970 is a Thursday";
    rt::SetAppFocus(cal->YearSpin);
    kvtest::SendKey(KEY_UP, cal->YearSpin);
    kvtest::DispatchFor(40);
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(1971, 1, 1)) << "the year spins on from the one shown";
    // Today is put back to the fixture's date for the rest of the test.
    rt::SetNowOverride(rt::LocalNow{rt::DateFromYMD(2026, 12, 14), 0});

    Make(rt::DateFromYMD(2026, 3, 17));
    rt::SetAppFocus(cal->YearSpin);
    // End and four Backspaces clear the four digits of 2026 before the new year is typed.
    kvtest::SendKey(KEY_END, cal->YearSpin);
    for (int i = 0; i < 4; ++i) kvtest::SendKey(8, cal->YearSpin);  // Backspace
    kvtest::SendText("197", cal->YearSpin);
    kvtest::DispatchFor(20);
    EXPECT_EQ(cal->nYear, 2026) << "a year still being typed";
    kvtest::SendText("5", cal->YearSpin);
    kvtest::DispatchFor(20);
    // 1975 is below this calendar's limit of 1980, since its start date is in 2026, so it is taken
    // at 1980.
    EXPECT_EQ(cal->YearSpin->editBuffer(), 1980);
    EXPECT_EQ(cal->nYear, 1980);
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(1980, 3, 17));
    EXPECT_EQ(Grid()[0][5], "1") << "1 March 1980 is a Saturday";
}

TEST_F(CalendarTest, ADayMissingFromTheShownMonthGivesTheEmptyDate)
{
    // Without leading cells the cell that showed 31 January shows 28 February;
    // with them a hidden cell counts on to 31.
    for (int first : {kSunday, kMonday}) {
        Week(first);
        Make(rt::DateFromYMD(2024, 1, 31));
        rt::SetAppFocus(cal->MonthBox);
        kvtest::SendKey(KEY_DOWN, cal->MonthBox);  // February 2024: 29 days
        kvtest::DispatchFor(40);
        ASSERT_EQ(cal->nMonth, 2);
        // nDay keeps 31 while February 2024 has 29 days, so no cell shows it: nothing is
        // highlighted, oDay is null and getData is empty.
        EXPECT_EQ(cal->nDay, 31);
        EXPECT_TRUE(Highlighted().empty()) << first;
        EXPECT_TRUE(cal->getData().isEmpty()) << first;
        EXPECT_EQ(cal->oDay, nullptr);
    }

    // The loop leaves Monday first in force. From the missing 31, right (32) and down (38) both
    // stay on 31.
    Key(KEY_RIGHT);
    Key(KEY_DOWN);
    EXPECT_EQ(cal->nDay, 31);
    EXPECT_TRUE(cal->getData().isEmpty());
    Key(KEY_LEFT);  // 30: still none
    EXPECT_TRUE(cal->getData().isEmpty());
    EXPECT_TRUE(Highlighted().empty());
    // A second step left reaches 29, the month's last day, which is shown and selected again.
    Key(KEY_LEFT);
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(2024, 2, 29));
    EXPECT_EQ(Highlighted(), std::vector<std::string>{"29"});

    // Up from a missing day lowers it by a week.
    cal->setData(rt::DateFromYMD(2024, 3, 31));
    rt::SetAppFocus(cal->MonthBox);
    kvtest::SendKey(KEY_UP, cal->MonthBox);  // February again
    kvtest::DispatchFor(40);
    EXPECT_TRUE(cal->getData().isEmpty());
    Key(KEY_UP);
    // 31 - 7 = 24 lies inside February, so the selection is shown again.
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(2024, 2, 24));

    // A click selects normally.
    cal->setData(rt::DateFromYMD(2024, 1, 31));
    rt::SetAppFocus(cal->MonthBox);
    kvtest::SendKey(KEY_DOWN, cal->MonthBox);
    kvtest::DispatchFor(40);
    // A click on the 12th replaces the missing day with the clicked one.
    kvtest::Click(CellOfDay(12), {5, 5});
    kvtest::DispatchFor(20);
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(2024, 2, 12));
    EXPECT_EQ(Highlighted(), std::vector<std::string>{"12"});
}

TEST_F(CalendarTest, AClickSelectsOneDayAndTakesTheKeys)
{
    Week(kMonday);
    Make(rt::DateFromYMD(2026, 12, 13));  // a Sunday: last visible column, weekend
    const int shade = rt::GraMakeRGBColor(rt::Value::list({230, 230, 230}));
    auto sunday = CellOfDay(13);
    // Before the click, the start day shows the selection colour rather than its weekend shade.
    EXPECT_EQ(sunday->setColorBG().toInt(), SYSCLR_SELECTION);
    kvtest::Click(CellOfDay(16), {5, 5});
    kvtest::DispatchFor(20);
    EXPECT_EQ(Highlighted(), std::vector<std::string>{"16"});
    EXPECT_EQ(sunday->setColorBG().toInt(), shade) << "back to the weekend shade";
    EXPECT_EQ(cal->nDay, 16);
    // After the click the grid holds the focus, so the next arrow key moves on from 16 to 17.
    EXPECT_TRUE(kvtest::HasFocus(cal->Calendar));
    kvtest::SendKey(KEY_RIGHT, cal->Calendar);
    kvtest::DispatchFor(20);
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(2026, 12, 17));
}

TEST_F(CalendarTest, SizeAndStartDate)
{
    Make({}, rt::Size{400, 400});
    EXPECT_EQ(cal->currentSize(), (rt::Size{210, 205}));
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(2026, 12, 14)) << "today";
    EXPECT_EQ(cal->MonthBox->editBuffer(), "December");
    EXPECT_EQ(cal->title, " Date ");

    // A start date given to Make picks the month box entry and the spin button's year.
    Make(rt::DateFromYMD(2031, 5, 2));
    EXPECT_EQ(cal->MonthBox->editBuffer(), "May");
    EXPECT_EQ(cal->YearSpin->getData(), 2031);
    EXPECT_EQ(cal->getData(), rt::DateFromYMD(2031, 5, 2));

    // No month to show: nothing selected, nothing shown.
    cal->setData(Date{});
    EXPECT_TRUE(cal->getData().isEmpty());
    EXPECT_TRUE(Highlighted().empty());
    for (const auto& row : Grid())
        for (const auto& text : row) EXPECT_EQ(text, "");
}
