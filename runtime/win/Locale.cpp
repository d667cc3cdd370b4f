/*
 * Answers the locale questions from one week description: DesktopWeek gives the test override when
 * one is set, else the week Qt reads from the system locale, and SetLocale and GetLocaleInfoA
 * derive their answers from it.
 */
#include "win/Locale.h"

#include <QLocale>

#include <algorithm>
#include <mutex>

#include "sys/Dates.h"

namespace rt {

namespace {

std::mutex g_localeMutex;
std::optional<LocaleWeek> g_override;

LocaleWeek systemWeek()
{
    const QLocale locale = QLocale::system();
    LocaleWeek week;
    week.firstDay = int(locale.firstDayOfWeek());
    week.weekend.clear();
    const QList<Qt::DayOfWeek> workDays = locale.weekdays();
    for (int day = 1; day <= 7; ++day)
        if (!workDays.contains(Qt::DayOfWeek(day))) week.weekend.push_back(day);
    return week;
}

}  // namespace

LocaleWeek DesktopWeek()
{
    {
        std::lock_guard lock(g_localeMutex);
        if (g_override) return *g_override;
    }
    return systemWeek();
}

void SetDesktopWeekOverride(std::optional<LocaleWeek> week)
{
    std::lock_guard lock(g_localeMutex);
    g_override = std::move(week);
}

std::string SetLocale(int item)
{
    if (item != 23 && item != 24) return {};
    std::vector<int> weekend = DesktopWeek().weekend;
    std::sort(weekend.begin(), weekend.end());
    // Item 23 takes the first weekend day after sorting, 24 the second; with the weekend {6, 7},
    // item 24 gives DateFromYMD(2024, 1, 7), a Sunday.
    const std::size_t n = std::size_t(item - 23);
    if (n >= weekend.size() || weekend[n] < 1 || weekend[n] > 7) return {};
    return CDoW(DateFromYMD(2024, 1, weekend[n]));  // 1 January 2024 was a Monday
}

LCID GetUserDefaultLCID() { return LOCALE_USER_DEFAULT; }

int GetLocaleInfoA(LCID Locale, DWORD LCType, char* lpLCData, int cchData)
{
    if (Locale != LOCALE_USER_DEFAULT && Locale != LOCALE_SYSTEM_DEFAULT) return 0;
    const bool number = (LCType & LOCALE_RETURN_NUMBER) != 0;
    if ((LCType & ~LOCALE_RETURN_NUMBER) != LOCALE_IFIRSTDAYOFWEEK) return 0;
    const int needed = number ? 4 : 2;
    if (cchData == 0) return needed;
    if (cchData < needed || !lpLCData) return 0;
    const int first = DesktopWeek().firstDay;
    // Days 1..7 become 0..6 with Monday 0; a first day out of that range answers 0.
    const std::uint32_t value = std::uint32_t(first >= 1 && first <= 7 ? first - 1 : 0);
    if (number) {
        // With LOCALE_RETURN_NUMBER four little-endian bytes are written instead of a digit and
        // its zero.
        for (int i = 0; i < 4; ++i) lpLCData[i] = char((value >> (8 * i)) & 0xFF);
    } else {
        lpLCData[0] = char('0' + value);
        lpLCData[1] = 0;
    }
    return needed;
}

}  // namespace rt
