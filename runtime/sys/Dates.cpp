/*
 * Provides the runtime's date and clock functions. Now reads the local clock unless SetNowOverride
 * has set a replacement; nowMutex guards that replacement. Today, Time and Seconds all take their
 * values from Now. Formatting and parsing share layout, which turns a format string into field and
 * literal pieces. CtoD first tries a fixed-width read by position; when the text's length does not
 * match, it falls back to collecting digit groups in the format's field order. Two-digit years
 * become full years through fullYear and the epoch, and the overloads without a format take theirs
 * from CurrentDateSettings.
 */
#include "sys/Dates.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

#include "core/Ascii.h"
#include "sys/Settings.h"

namespace rt {

namespace {

constexpr const char* dayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

std::mutex nowMutex;
std::optional<LocalNow> nowOverride;

// One piece of a date format: a field (y, m, d) or a literal character.
struct Piece {
    char field;  // 'y', 'm', 'd' or 0 for a literal
    char literal;
    int width;
};

// Example: "dd/mm/yy" with century on gives day 2, '/', month 2, '/', year 4, ten characters in
// all; a run such as "ddd" still yields one piece two characters wide.
std::vector<Piece> layout(std::string_view format, bool century)
{
    bool y = false, m = false, d = false;
    for (char c : format) {
        char l = AsciiLower(c);
        y |= l == 'y';
        m |= l == 'm';
        d |= l == 'd';
    }
    // A format lacking any of the three fields is replaced whole by "yyyy-mm-dd".
    if (!(y && m && d)) format = "yyyy-mm-dd";
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < format.size();) {
        char l = AsciiLower(format[i]);
        if (l == 'y' || l == 'm' || l == 'd') {
            std::size_t j = i;
            while (j < format.size() && AsciiLower(format[j]) == l) ++j;
            pieces.push_back({l, 0, l == 'y' ? (century ? 4 : 2) : 2});
            i = j;
        } else {
            pieces.push_back({0, format[i], 1});
            ++i;
        }
    }
    return pieces;
}

// A two-digit year lands in the hundred years that start at the epoch: with epoch 1950, 49 gives
// 2049 and 50 gives 1950.
int fullYear(int value, int digits, int epoch)
{
    if (digits > 2) return value;
    int year = epoch / 100 * 100 + value;
    if (year < epoch) year += 100;
    return year;
}

std::optional<Date> byPosition(std::string_view text, const std::vector<Piece>& pieces, int epoch)
{
    std::size_t length = 0;
    for (const Piece& p : pieces) length += std::size_t(p.width);
    // The text must match the layout's width exactly; otherwise CtoD tries its digit-group
    // reading.
    if (text.size() != length) return std::nullopt;
    int v[3] = {-1, -1, -1};
    int yearDigits = 0;
    bool allBlank = true;
    std::size_t pos = 0;
    for (const Piece& p : pieces) {
        std::string_view slice = text.substr(pos, std::size_t(p.width));
        pos += std::size_t(p.width);
        // Literal positions are skipped unchecked, so any character is accepted as a separator.
        if (!p.field) continue;
        int value = 0, digits = 0;
        bool blanks = false;
        for (char c : slice) {
            if (c == ' ') {
                // Blanks may only lead a field, so " 2" reads as 2.
                if (digits) return std::nullopt;  // "2 " is no number
                blanks = true;
            } else if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                ++digits;
            } else {
                return std::nullopt;
            }
        }
        if (digits) allBlank = false;
        if (!digits) {
            if (!blanks) return std::nullopt;
            continue;
        }
        int k = p.field == 'y' ? 0 : p.field == 'm' ? 1 : 2;
        v[k] = value;
        if (k == 0) yearDigits = digits;
    }
    // A text whose fields are all blank gives the empty date, and so does one where only some
    // fields are blank.
    if (allBlank) return Date{};
    if (v[0] < 0 || v[1] < 0 || v[2] < 0) return Date{};
    return DateFromYMD(fullYear(v[0], yearDigits, epoch), v[1], v[2]);
}

}  // namespace

LocalNow Now()
{
    {
        std::lock_guard lock(nowMutex);
        if (nowOverride) return *nowOverride;
    }
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    // localtime_r reads the zone once per process; tzset reads it again, so
    // that a zone changed while the program runs shows at the next reading.
    ::tzset();
    localtime_r(&t, &tm);
    // Milliseconds within the current second; the correction below keeps the value non-negative
    // for times before the epoch.
    auto sinceSecond = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    if (sinceSecond < 0) sinceSecond += 1000;
    LocalNow result;
    result.date = DateFromYMD(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    // A leap second 60 is held at 59, and milliseconds become hundredths by truncation: 987 ms
    // adds 0.98.
    result.seconds = tm.tm_hour * 3600 + tm.tm_min * 60 + std::min(tm.tm_sec, 59) + double(sinceSecond / 10) / 100;
    return result;
}

void SetNowOverride(std::optional<LocalNow> now)
{
    std::lock_guard lock(nowMutex);
    // Passing an empty optional returns Now to the real clock.
    nowOverride = now;
}

Date Today()
{
    return Now().date;
}

int Day(Date d)
{
    int y, m, dd;
    DateToYMD(d, y, m, dd);
    return dd;
}

int Month(Date d)
{
    int y, m, dd;
    DateToYMD(d, y, m, dd);
    return m;
}

int Year(Date d)
{
    int y, m, dd;
    DateToYMD(d, y, m, dd);
    return y;
}

int DoW(Date d)
{
    // The empty date has no weekday and answers 0. Other dates give 1 for Sunday through 7 for
    // Saturday; for example, day 0 gives (0+1)%7+1 = 2, Monday.
    if (d.isEmpty()) return 0;
    // Julian day 0 fell on a Monday.
    return int((d.julian + 1) % 7) + 1;
}

std::string CDoW(Date d)
{
    // The empty date gives an empty name.
    return d.isEmpty() ? std::string() : dayNames[DoW(d) - 1];
}

std::string CMonth(Date d)
{
    return d.isEmpty() ? std::string() : monthNames[Month(d) - 1];
}

std::string DtoC(Date d, std::string_view format, bool century)
{
    int y, m, dd;
    DateToYMD(d, y, m, dd);
    std::string out;
    for (const Piece& p : layout(format, century)) {
        if (!p.field) {
            out += p.literal;
            continue;
        }
        // For the empty date, literals are kept and each field is filled with blanks of its width,
        // as in "  /  /  ".
        if (d.isEmpty()) {
            out.append(std::size_t(p.width), ' ');
            continue;
        }
        // A year two characters wide shows only its last two digits.
        int value = p.field == 'y' ? (p.width == 4 ? y : y % 100) : p.field == 'm' ? m : dd;
        char buf[8];
        // Each number is zero-padded to the piece's width.
        std::snprintf(buf, sizeof buf, "%0*d", p.width, value);
        out += buf;
    }
    return out;
}

Date CtoD(std::string_view text, std::string_view format, bool century, int epoch)
{
    auto pieces = layout(format, century);
    if (auto d = byPosition(text, pieces, epoch)) return *d;

    // Digit groups in the format's field order.
    std::vector<char> order;
    for (const Piece& p : pieces)
        if (p.field) order.push_back(p.field);
    int v[3] = {-1, -1, -1};
    int yearDigits = 0;
    std::size_t field = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Any non-digit separates digit groups.
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        long value = 0;
        int digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Digits past the ninth still count but no longer add to value, so value cannot
            // overflow; such a group is then rejected below as longer than four digits.
            if (digits < 9) value = value * 10 + (text[i] - '0');
            ++digits;
            ++i;
        }
        if (field >= order.size()) return {};  // more numbers than fields
        int k = order[field] == 'y' ? 0 : order[field] == 'm' ? 1 : 2;
        ++field;
        if (v[k] >= 0) continue;  // a field that appears twice keeps its first value
        // A group of more than four digits gives the empty date.
        v[k] = digits > 4 ? -1 : int(value);
        if (v[k] < 0) return {};
        if (k == 0) yearDigits = digits;
    }
    if (v[0] < 0 || v[1] < 0 || v[2] < 0) return {};
    // Example: "5.3.24" with "dd.mm.yy", century off and epoch 1950 is 6 characters against a
    // width of 8, so it is read here as day 5, month 3, year 24, which becomes 2024.
    return DateFromYMD(fullYear(v[0], yearDigits, epoch), v[1], v[2]);
}

// Uses the format and century of the current date settings.
std::string DtoC(Date d)
{
    DateSettings s = CurrentDateSettings();
    return DtoC(d, s.format, s.century);
}

Date CtoD(std::string_view text)
{
    DateSettings s = CurrentDateSettings();
    return CtoD(text, s.format, s.century, s.epoch);
}

std::string Time()
{
    int s = int(Now().seconds);
    char buf[40];
    // Shows whole seconds only, as hours, minutes and seconds of the day.
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

double Seconds()
{
    // Rounds to two decimals, the precision Now provides.
    return std::round(Now().seconds * 100) / 100;
}

}  // namespace rt
