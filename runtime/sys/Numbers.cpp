#include "sys/Numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace rt {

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
    std::snprintf(buf, sizeof buf, "%.15g", x);
    x = std::strtod(buf, nullptr);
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

}  // namespace rt
