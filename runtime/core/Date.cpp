/*
 * Converts between calendar dates and Julian day numbers with integer arithmetic, and between
 * dates and the eight-digit text kept in tables. DateFromYMD checks the day before converting, so
 * any non-empty Date it gives lies in the years 1 to 9999. StoD parses digits and leaves that
 * check to DateFromYMD, while DtoS and DateToYMD go the other way, and AddDays keeps its results
 * inside the same span.
 */
#include "core/Date.h"

#include <cstdio>

namespace rt {

namespace {
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int daysIn(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : days[m - 1];
}
}  // namespace

Date DateFromYMD(int y, int m, int d)
{
    // Year 0 is refused, so no valid day can reach Julian number 0, the empty date. Example:
    // 2000-03-01 gives a = 0, yy = 6800, mm = 0, and 1 + 0 + 2482000 + 1700 - 68 + 17 - 32045 =
    // 2451605.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysIn(y, m)) return {};
    // Fliegel and Van Flandern's conversion.
    int a = (14 - m) / 12;
    // January and February count as months 10 and 11 of the year before, so the leap day falls at
    // the end of the counted year.
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return {d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045};
}

void DateToYMD(Date date, int& y, int& m, int& d)
{
    // Julian 0 would otherwise split into a real-looking day in 4714 BC.
    if (date.isEmpty()) {
        y = m = d = 0;
        return;
    }
    int a = date.julian + 32044;
    int b = (4 * a + 3) / 146097;
    int c = a - 146097 * b / 4;
    int e = (4 * c + 3) / 1461;
    int f = c - 1461 * e / 4;
    int g = (5 * f + 2) / 153;
    d = f - (153 * g + 2) / 5 + 1;
    m = g + 3 - 12 * (g / 10);
    y = 100 * b + e - 4800 + g / 10;
}

std::string DtoS(Date d)
{
    if (d.isEmpty()) return std::string(8, ' ');
    int y, m, dd;
    DateToYMD(d, y, m, dd);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, dd);
    return buf;
}

Date StoD(std::string_view s)
{
    // Eight blanks pass this test but fail the digit check below.
    if (s.size() != 8) return {};
    int v[3] = {0, 0, 0};
    const int widths[3] = {4, 2, 2};
    std::size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < widths[k]; ++i, ++pos) {
            char c = s[pos];
            if (c < '0' || c > '9') return {};
            v[k] = v[k] * 10 + (c - '0');
        }
    }
    return DateFromYMD(v[0], v[1], v[2]);
}

Date AddDays(Date d, long long days)
{
    static const long long first = DateFromYMD(1, 1, 1).julian, last = DateFromYMD(9999, 12, 31).julian;
    // The first test refuses any offset wider than the whole span before adding, and the second
    // catches sums past either end.
    if (d.isEmpty() || days < first - last || days > last - first) return {};
    long long j = d.julian + days;
    if (j < first || j > last) return {};
    return {std::int32_t(j)};
}

}  // namespace rt
