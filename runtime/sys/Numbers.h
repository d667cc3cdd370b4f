// Number functions of the runtime.
#pragma once

namespace rt {

// Rounds to dec decimals (negative dec rounds to tens, hundreds...), halves
// away from zero. The value is first taken to 15 significant digits, so a
// number written as 1.005 rounds to 1.01 although its binary value is a shade
// less.
double Round(double n, int dec = 0);
// The whole part, towards zero.
double Int(double n);

}  // namespace rt
