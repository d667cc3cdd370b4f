// Degrees to radians, cosine and sine by the library's own arithmetic: a
// fixed pi, range reduction and a Taylor polynomial, exact at 0, 90, 180 and
// 270 degrees. Angled text turns its angle into a baseline direction with them.
#pragma once

#include <array>

namespace kv {

// The library's pi, fourteen decimals.
inline constexpr double kPi = 3.14159265358979;

// Whole turns of 360 are taken off; negative angles are left as they are.
// A non-finite angle gives a non-finite result.
double DtoR(double nAngle);
// Any argument; whole turns are taken off first.
double cos(double nRadians);
double sin(double nRadians);
// {sine, cosine}.
std::array<double, 2> sinCos(double nRadians);

}  // namespace kv
