/*
 * A month calendar built in two steps. doInit makes the group box, month list, year spin button
 * and grid box, and hooks their events through weak references. doCreate then creates these parts,
 * together with a header and a grid of 6 by 7 + m_offset day cells. nYear, nMonth and nDay are
 * shared state: the month list, the spin button, clicks and arrow keys write them, and each write
 * is followed by setDays. setDays refills the grid and records the selected cell in oDay, and
 * getData reads the day back from that cell's caption.
 */
#include "dialogs/KvCalendar.h"

#include <algorithm>
#include <cmath>

#include "Kv.h"
#include "dialogs/KvDates.h"
#include "gra/Colors.h"
#include "gui/App.h"
#include "sys/Binary.h"
#include "sys/Dates.h"
#include "sys/Strings.h"
#include "win/Locale.h"

namespace kv {

using rt::PartRef;
using rt::Value;
using rt::XbpStatic;

namespace {

// Width and height of one day cell in pixels.
constexpr int kCellW = 18, kCellH = 14;

std::string captionOf(const XbpStatic& s) { return s.caption.isText() ? s.caption.text() : std::string(); }

// The header: " S  M  T ..." from Sunday, turned so that it starts with the week's first day.
std::string headerText(int offset)
{
    std::string text;
    const rt::Date base = rt::DateFromYMD(1994, 12, 10);
    // Seven consecutive dates after base, each cut to its first letter and set in three columns,
    // give 21 characters.
    for (int i = 1; i <= 7; ++i) text += " " + rt::Left(rt::CDoW(rt::AddDays(base, i)), 1) + " ";
    text = rt::Upper(text);
    // The text is rotated by three characters per day of offset: offset 1 moves the first three
    // characters to the end.
    if (offset > 0) {
        const int n = 3 * offset;
        text = rt::Right(text, 21 - n) + rt::Left(text, n);
    }
    return text;
}

}  // namespace

void KvCalendar::doInit(const rt::CreateArgs& args)
{
    const int first = KvFirstDayofWeek();
    // m_offset counts the days from Sunday to the week's first day. KvFirstDayofWeek answers 6 for
    // Sunday, which gives 0, and 0 for Monday, which gives 1.
    m_offset = first == 6 ? 0 : first + 1;
    m_dMin = rt::StoD("19800101");
    const rt::Date today = rt::Today();
    m_dMax = rt::AddDays(today, 36500);
    dStartDate = today;
    nMonth = rt::Month(today);
    nYear = rt::Year(today);
    nDay = rt::Day(today);
    title = " Date ";
    aSize = {210, 205};
    oDay = nullptr;
    for (auto& row : m_days) row.fill(nullptr);

    // The base class is initialised after this calendar's own fields are set; the flags set just
    // after it override the base defaults.
    XbpStatic::doInit(args);
    clipChildren = clipSiblings = tabstop = false;

    // The parts get this calendar as parent at create: a parent held from a
    // member of its own child would keep both alive.
    std::weak_ptr<KvCalendar> weak = std::static_pointer_cast<KvCalendar>(self());

    m_groupBox = std::make_shared<XbpStatic>();
    m_groupBox->type = XBPSTATIC_TYPE_GROUPBOX;
    m_groupBox->caption = title;

    MonthBox = std::make_shared<rt::XbpComboBox>();
    MonthBox->type = XBPCOMBO_DROPDOWNLIST;
    MonthBox->clipSiblings = true;
    MonthBox->tabstop = true;
    MonthBox->markMode = XBPLISTBOX_MM_SINGLE;
    MonthBox->listBox()->itemSelected = [weak](const Value&, const Value&, rt::XbpWindow* list) {
        auto me = weak.lock();
        if (!me) return;
        Value marked = static_cast<rt::XbpListBox*>(list)->getData();
        // With no marked item the month is left unchanged.
        if (marked.size() == 0) return;
        me->nMonth = marked.at(0).toInt();
        me->setDays();
    };

    YearSpin = std::make_shared<rt::XbpSpinButton>();
    YearSpin->setNumLimits(rt::Year(m_dMin), rt::Year(m_dMax));
    YearSpin->clipSiblings = true;
    YearSpin->tabstop = true;
    // Each keystroke in the spin button's field is checked at once by yearTyped, not only when
    // spinning ends.
    YearSpin->keyboard = [weak](const Value&, const Value&, rt::XbpWindow*) {
        if (auto me = weak.lock()) me->yearTyped();
    };
    YearSpin->endSpin = [weak](const Value&, const Value&, rt::XbpWindow*) {
        auto me = weak.lock();
        if (!me) return;
        me->nYear = me->YearSpin->getData();
        me->setDays();
    };

    Calendar = std::make_shared<XbpStatic>();
    Calendar->type = XBPSTATIC_TYPE_RECESSEDBOX;
    Calendar->options = XBPSTATIC_FRAMETHICK;
    Calendar->tabstop = true;
    Calendar->keyboard = [weak](const Value& key, const Value&, rt::XbpWindow*) {
        if (auto me = weak.lock()) me->arrowKey(key.toInt());
    };
    drawingArea = std::make_shared<XbpStatic>();
}

PartRef KvCalendar::doCreate(const rt::CreateArgs& args)
{
    const rt::PresParams& pp = args.presParams;
    const std::optional<bool> visible = args.visible;
    // aSize is passed instead of the size in args, so the calendar always has the size set in
    // aSize.
    XbpStatic::doCreate({args.parent, args.owner, args.pos, aSize, pp, visible});
    const PartRef me = self();

    // The title is set again because the caller may change it between init and create.
    m_groupBox->caption = title;
    m_groupBox->create(me, {}, rt::Point{10, 10}, rt::Size{190, 188}, pp, visible);
    MonthBox->create(me, {}, rt::Point{20, -10}, rt::Size{85, 190}, pp, visible);
    YearSpin->create(me, {}, rt::Point{115, 160}, rt::Size{75, 20}, pp, visible);

    // Adding 30-day steps to 15 January 1980 lands in each month in turn, which gives the twelve
    // names in order, each with its first letter in upper case.
    const rt::Date jan15 = rt::DateFromYMD(1980, 1, 15);
    for (int i = 1; i <= 12; ++i) {
        const std::string name = rt::CMonth(rt::AddDays(jan15, 30 * (i - 1)));
        MonthBox->addItem(rt::Upper(rt::Left(name, 1)) + rt::SubStr(name, 2));
    }
    std::weak_ptr<KvCalendar> weak = std::static_pointer_cast<KvCalendar>(me);
    // These blocks tie the list and the spin button to nMonth and nYear: a number argument writes
    // the field, and a call without one reads it.
    MonthBox->dataLink = Value(rt::Block([weak](const rt::Array& args) -> Value {
        auto c = weak.lock();
        if (!c) return {};
        if (!args.empty() && args[0].isNumber()) c->nMonth = args[0].toInt();
        return c->nMonth;
    }));
    MonthBox->setData();
    YearSpin->dataLink = Value(rt::Block([weak](const rt::Array& args) -> Value {
        auto c = weak.lock();
        if (!c) return {};
        if (!args.empty() && args[0].isNumber()) c->nYear = args[0].toInt();
        return c->nYear;
    }));
    showYear();

    Calendar->create(me, {}, rt::Point{20, 20}, rt::Size{170, 133}, {{XBP_PP_BGCLR, GRA_CLR_WHITE}}, visible);
    drawingArea->create(Calendar, {}, rt::Point{2, 2}, rt::Size{166, 129}, {{XBP_PP_BGCLR, GRA_CLR_WHITE}});
    // One-pixel black lines along the left and top edges of the grid box.
    for (auto [pos, size] : {std::pair{rt::Point{1, 1}, rt::Size{1, 131}}, {rt::Point{1, 131}, rt::Size{167, 1}}}) {
        auto line = std::make_shared<XbpStatic>();
        line->create(Calendar, {}, pos, size, {{XBP_PP_BGCLR, GRA_CLR_BLACK}});
    }

    m_header = std::make_shared<XbpStatic>();
    m_header->caption = headerText(m_offset);
    m_header->options = XBPSTATIC_TEXT_CENTER | XBPSTATIC_TEXT_VCENTER;
    m_header->create(drawingArea, {}, rt::Point{-2, 111}, rt::Size{170, 18},
                     {{XBP_PP_FGCLR, GRA_CLR_WHITE}, {XBP_PP_BGCLR, GRA_CLR_DARKGRAY},
                      {XBP_PP_COMPOUNDNAME, "10.Terminal"}});

    // Each row has 7 + m_offset cells. Columns at or before m_offset are placed left of the area:
    // with offset 1, column 1 sits at x = 2 - 24 = -22 and column 2 at x = 2.
    for (int i = 1; i <= kRows; ++i) {
        for (int j = 1; j <= 7 + m_offset; ++j) {
            auto cellPart = std::make_shared<XbpStatic>();
            cellPart->options = XBPSTATIC_TEXT_CENTER | XBPSTATIC_TEXT_VCENTER;
            const int x = 2 + int(std::lround(170.0 / 7.0 * (j - 1 - m_offset)));
            cellPart->lbClick = [weak](const Value&, const Value&, rt::XbpWindow* self) {
                auto c = weak.lock();
                if (!c) return;
                c->clickDay(std::static_pointer_cast<XbpStatic>(self->self()));
            };
            cellPart->create(drawingArea, {}, rt::Point{x, 113 - 18 * i}, rt::Size{kCellW, kCellH},
                             {{XBP_PP_BGCLR, GRA_CLR_WHITE}});
            m_days[std::size_t(i - 1)][std::size_t(j - 1)] = cellPart;
        }
    }

    // A start date other than today goes through setData, which also sets the month, year and day
    // from it.
    if (dStartDate != rt::Today()) setData(dStartDate);
    else setDays();
    return me;
}

std::shared_ptr<XbpStatic> KvCalendar::cell(int row, int col) const
{
    if (row < 1 || row > kRows || col < 1 || col > 7) return nullptr;
    // The visible column is shifted past the m_offset hidden leading cells of the row; any row or
    // column out of range gives null.
    return m_days[std::size_t(row - 1)][std::size_t(col - 1 + m_offset)];
}

int KvCalendar::weekendColor() const { return rt::GraMakeRGBColor(Value::list({230, 230, 230})); }

bool KvCalendar::isWeekend(int day) const
{
    const std::string name = rt::CDoW(rt::StoD(DateText(nYear, nMonth, day)));
    // A day is a weekend day when its day name equals one of the two names read from the locale.
    return !name.empty() && (name == m_weekend1 || name == m_weekend2);
}

void KvCalendar::paintNormal(XbpStatic& c, int day)
{
    c.setColorBG(isWeekend(day) ? weekendColor() : GRA_CLR_WHITE);
    c.setColorFG(GRA_CLR_BLACK);
}

KvCalendar& KvCalendar::setDays()
{
    m_weekend1 = rt::SetLocale(23);
    m_weekend2 = rt::SetLocale(24);
    // oDay is cleared first, so it stays null unless the fill below reaches the selected day.
    oDay = nullptr;
    const rt::Date first = rt::StoD(DateText(nYear, nMonth, 1));
    drawingArea->lockUpdate(true);
    // A year and month that give no valid date leave the whole grid hidden.
    if (first.isEmpty()) {
        // No such month: nothing to show, nothing selected.
        for (auto& row : m_days)
            for (auto& c : row)
                if (c) {
                    c->setCaption("");
                    c->hide();
                }
        drawingArea->lockUpdate(false);
        return *this;
    }
    int dayStart = rt::DoW(first);
    // A first day that would fall in a hidden column moves one week on: offset 1 and DoW 1 give
    // column 8, the last one in the row.
    if (dayStart <= m_offset) dayStart += 7;
    const int lastDay = rt::Day(eom(first));
    int nextDay = 1;
    for (int i = 1; i <= kRows; ++i) {
        for (int j = 1; j <= 7 + m_offset; ++j) {
            XbpStatic& c = *m_days[std::size_t(i - 1)][std::size_t(j - 1)];
            // Cells in the first row before day 1 are blanked and hidden.
            if (i == 1 && j < dayStart) {
                c.setCaption("");
                c.setColorBG(GRA_CLR_WHITE);
                c.setColorFG(GRA_CLR_BLACK);
                c.hide();
                continue;
            }
            const bool shown = nextDay >= 1 && nextDay <= lastDay;
            if (shown) {
                c.setCaption(std::to_string(nextDay));
                c.show();
            } else {
                c.setCaption("");
                c.hide();
            }
            // Only a shown day is selected: a day the month lacks leaves no cell selected.
            if (shown && nextDay == nDay && j > m_offset) {
                c.setColorBG(SYSCLR_SELECTION);
                c.setColorFG(GRA_CLR_WHITE);
                oDay = std::static_pointer_cast<XbpStatic>(c.self());
            } else {
                paintNormal(c, nextDay);
            }
            ++nextDay;
        }
        // The next row starts m_offset days back, so its hidden cells repeat this row's last days.
        // With offset 1, a row ending on 6 makes the next row's hidden cell 6 and its first
        // visible cell 7.
        nextDay -= m_offset;
    }
    drawingArea->lockUpdate(false);
    return *this;
}

rt::Date KvCalendar::getData() const
{
    if (!oDay) return {};
    // The cell's caption gives the day.
    std::string text = DateText(nYear, nMonth, 1);
    // The last two characters of "YYYYMM01" are replaced with the caption, without spaces and
    // padded with zeros, so caption "9" gives day 09.
    text.replace(text.size() - 2, 2, rt::PadL(rt::StrTran(captionOf(*oDay), " "), 2, '0'));
    return rt::StoD(text);
}

// A year typed outside the spin button's limits is taken at the nearer
// limit once no further digit can bring it in, so that the field never shows
// a year the grid does not.
void KvCalendar::yearTyped()
{
    const int typed = YearSpin->editBuffer();
    if (typed == nYear) return;
    const int year = std::clamp(typed, YearSpin->minimum(), YearSpin->maximum());
    // A year outside the limits that still has fewer digits than the maximum waits for more
    // typing: with a four-digit maximum, 19 waits, while 1970 becomes the minimum 1980.
    if (year != typed && std::to_string(typed).size() < std::to_string(YearSpin->maximum()).size()) return;
    nYear = year;
    YearSpin->setData();
    setDays();
}

// A year outside the limits is shown as it is: it joins them. So is today's
// on a clock that stands before 1980.
void KvCalendar::showYear()
{
    // A year of 0 or less leaves the limits as they are.
    if (nYear > 0 && (nYear < YearSpin->minimum() || nYear > YearSpin->maximum()))
        YearSpin->setNumLimits(std::min(nYear, YearSpin->minimum()), std::max(nYear, YearSpin->maximum()));
    YearSpin->setData();
}

bool KvCalendar::setData(rt::Date dDate)
{
    // Month and year are written and shown before nDay is set, and setDays runs last, once all
    // three are set.
    nMonth = rt::Month(dDate);
    MonthBox->setData();
    nYear = rt::Year(dDate);
    showYear();
    nDay = rt::Day(dDate);
    setDays();
    return true;
}

void KvCalendar::clickDay(const std::shared_ptr<XbpStatic>& clicked)
{
    // The previous cell is repainted normally, using the day in its caption, so that only one cell
    // shows the selection.
    if (oDay) paintNormal(*oDay, int(rt::Val(captionOf(*oDay))));
    clicked->setColorBG(SYSCLR_SELECTION);
    clicked->setColorFG(GRA_CLR_WHITE);
    oDay = clicked;
    nDay = int(rt::Val(captionOf(*clicked)));
    // Focus moves to the grid box so that the arrow keys reach arrowKey after a click.
    rt::SetAppFocus(Calendar);
}

void KvCalendar::arrowKey(int key)
{
    const int last = rt::Day(eom(getData()));
    if (key == KEY_RIGHT && nDay < last) ++nDay;
    else if (key == KEY_LEFT && nDay > 1) --nDay;
    else if (key == KEY_UP && nDay > 7) nDay -= 7;
    else if (key == KEY_DOWN && nDay < last - 6) nDay += 7;
    setDays();
}

int KvFirstDayofWeek()
{
    char buffer[4] = {0, 0, 0, 0};
    // The locale answers as a number written into the zeroed 4-byte buffer, which Bin2L reads; if
    // nothing is written, it stays 0.
    rt::GetLocaleInfoA(rt::GetUserDefaultLCID(), rt::LOCALE_RETURN_NUMBER | rt::LOCALE_IFIRSTDAYOFWEEK, buffer, 4);
    return rt::Bin2L(std::string_view(buffer, 4));
}

}  // namespace kv
