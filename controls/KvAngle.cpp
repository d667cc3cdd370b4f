#include "controls/KvAngle.h"

#include <cmath>

namespace kv {

double DtoR(double nAngle)
{
    // One step whatever the size; an infinite angle gives no number.
    if (nAngle >= 360) nAngle = std::fmod(nAngle, 360);
    return (kPi * nAngle) / 180;
}

namespace {
// Arguments outside one turn are brought into it first, so that they give
// the true cosine and sine (the reduction below assumes 0 to 2 pi).
double oneTurn(double x)
{
    if (x >= 0 && x <= 2 * kPi) return x;
    x = std::fmod(x, 2 * kPi);
    return x < 0 ? x + 2 * kPi : x;
}
}  // namespace

double cos(double nRadians)
{
    nRadians = oneTurn(nRadians);
    double n = nRadians;
    if (n > kPi) n = 2 * kPi - n;
    if (n > kPi / 2) n = kPi - n;
    // Above pi/4 the polynomial is taken of the complement, giving the sine.
    const bool complement = n > kPi / 4;
    if (complement) n = kPi / 2 - n;
    n = n * n;
    double c = std::fabs(1 - n / 2 + (n * n) / 24 - (n * n * n) / 720 + (n * n * n * n) / 40320 -
                         (n * n * n * n * n) / 3628800);
    if (complement) c = std::fabs(std::sqrt(1 - c * c));
    if (nRadians > kPi / 2 && nRadians < (3 * kPi) / 2) c = -c;
    return c;
}

namespace {
double sineFrom(double c, double nRadians)
{
    double s = std::fabs(std::sqrt(1 - c * c));
    return nRadians > kPi ? -s : s;
}
}  // namespace

double sin(double nRadians)
{
    nRadians = oneTurn(nRadians);
    return sineFrom(cos(nRadians), nRadians);
}

std::array<double, 2> sinCos(double nRadians)
{
    nRadians = oneTurn(nRadians);
    double c = cos(nRadians);
    return {sineFrom(c, nRadians), c};
}

}  // namespace kv
