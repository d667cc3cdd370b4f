// KvCalendar: a static that shows one month and lets the user pick a day.
//
// A group box with the title, a drop-down list of the month names, a spin
// button for the year and a recessed white box holding a header of one-letter
// day names over six rows of day cells. The first column is the first day of
// the user's week (KvFirstDayofWeek); weekend days are shaded, the selected
// day is drawn in the selection colour. A click selects a day; the arrow keys
// move the selection within the month; the month box and the spin button
// change the month and year and keep the day.
//
// Made in two steps: rt::New<KvCalendar>(), set title,
// dStartDate or aSize, then create(). The calendar always takes the size in
// aSize, whatever create gets.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/Value.h"
#include "gui/XbpComboBox.h"
#include "gui/XbpSpinButton.h"
#include "gui/XbpStatic.h"

namespace kv {

class KvCalendar : public rt::XbpStatic {
    RT_CLASS(KvCalendar, rt::XbpStatic)

public:
    static constexpr int kRows = 6;
    static constexpr int kEntries = 14;  // a row uses 7 + offset of them

    // The selected day of the shown month; the empty date when the selected
    // day does not exist in it (31 selected, a month of 30 days shown).
    rt::Date getData() const;
    // Shows dDate's month with its day selected.
    bool setData(rt::Date dDate);
    // Fills the grid for nYear, nMonth and nDay.
    KvCalendar& setDays();

    std::string title = " Date ";
    rt::Size aSize{210, 205};
    rt::Date dStartDate;
    std::shared_ptr<rt::XbpComboBox> MonthBox;
    int nMonth = 0;
    std::shared_ptr<rt::XbpSpinButton> YearSpin;
    int nYear = 0;
    std::shared_ptr<rt::XbpStatic> oDay;  // the selected cell; null when none is shown
    int nDay = 0;
    std::shared_ptr<rt::XbpStatic> Calendar;     // takes the arrow keys
    std::shared_ptr<rt::XbpStatic> drawingArea;  // inside Calendar: header and cells

    // Read-only views for callers that look at the grid.
    int offset() const { return m_offset; }  // days from Sunday to the week's first day
    const std::shared_ptr<rt::XbpStatic>& header() const { return m_header; }
    // Row 1..6, column 1..7 of the visible grid.
    std::shared_ptr<rt::XbpStatic> cell(int row, int col) const;

protected:
    // init: today's month with today selected, and the parts made (not created).
    void doInit(const rt::CreateArgs& args) override;
    // create takes the size in aSize, whatever it gets.
    rt::PartRef doCreate(const rt::CreateArgs& args) override;

private:
    void clickDay(const std::shared_ptr<rt::XbpStatic>& cell);
    void arrowKey(int key);
    int weekendColor() const;
    bool isWeekend(int day) const;
    void paintNormal(rt::XbpStatic& cell, int day);
    void yearTyped();
    void showYear();

    int m_offset = 0;
    std::shared_ptr<rt::XbpStatic> m_groupBox, m_header;
    rt::Date m_dMin, m_dMax;
    std::array<std::array<std::shared_ptr<rt::XbpStatic>, kEntries>, kRows> m_days;
    std::string m_weekend1, m_weekend2;  // the locale's weekend day names, read at each fill
};

using KvCalendarRef = std::shared_ptr<KvCalendar>;

// The first day of the user's week: 0 Monday ... 6 Sunday (0 when the locale cannot tell).
int KvFirstDayofWeek();

}  // namespace kv
