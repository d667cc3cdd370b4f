#include "sys/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace rt {

namespace {

// Whether a number that is beyond a double's range is too large (else too
// small to tell from zero): where its first significant digit stands
// against the point, moved by its exponent.
bool tooLarge(std::string_view s)
{
    long place = 0;  // 1 for the ones, 0 for the tenths, -1 for the hundredths...
    bool point = false, found = false;
    std::size_t i = 0;
    for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.'); ++i) {
        if (s[i] == '.') {
            point = true;
        } else if (found || s[i] != '0') {
            found = true;
            if (!point) ++place;
        } else if (point) {
            --place;
        }
    }
    long exponent = 0;
    if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        const char* from = s.data() + i + 1 + (s[i + 1] == '+');
        if (std::from_chars(from, s.data() + s.size(), exponent).ec == std::errc::result_out_of_range)
            exponent = (*from == '-' ? -1 : 1) * (std::numeric_limits<long>::max() / 2);
    }
    return found && place + exponent > 0;
}

}  // namespace

double Round(double n, int dec)
{
    if (!std::isfinite(n)) return n;
    if (dec > 15) dec = 15;
    if (dec < -15) dec = -15;
    double scale = std::pow(10.0, std::abs(dec));
    double x = dec >= 0 ? n * scale : n / scale;
    if (!std::isfinite(x) || std::fabs(x) >= 1e15) return n;  // no fraction left to round
    // Take the scaled value to 15 significant digits to undo binary noise
    // (1.005 * 100 = 100.49999999999999).
    char buf[40];
    const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    std::from_chars(buf, written.ptr, x);
    double r = std::round(x);  // halves away from zero
    double result = dec >= 0 ? r / scale : r * scale;
    return result == 0 ? 0.0 : result;  // no negative zero
}

double Int(double n)
{
    if (!std::isfinite(n)) return n;
    double r = std::trunc(n);
    return r == 0 ? 0.0 : r;
}

std::string FixedText(double n, int dec)
{
    // The integer digits of the largest double, a sign, a point and the decimals.
    std::string s(std::size_t(std::numeric_limits<double>::max_exponent10 + 4 + (dec < 0 ? 6 : dec)), '\0');
    const auto written = std::to_chars(s.data(), s.data() + s.size(), n, std::chars_format::fixed, dec);
    s.resize(std::size_t(written.ptr - s.data()));
    return s;
}

std::optional<double> NumberFromText(std::string_view s)
{
    const bool minus = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    // from_chars takes no plus sign, and would take a second minus.
    if (s.empty() || s.front() == '-' || s.front() == '+') return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        v = tooLarge(s) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc())
        return std::nullopt;
    return minus ? -v : v;
}

}  // namespace rt
