// Number functions of the runtime.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Rounds to dec decimals (negative dec rounds to tens, hundreds...), halves
// away from zero. The value is first taken to 15 significant digits, so a
// number written as 1.005 rounds to 1.01 although its binary value is a shade
// less.
double Round(double n, int dec = 0);
// The whole part, towards zero.
double Int(double n);

// Numbers in text, the runtime's strings and files alike, have a point before
// the decimals in every locale. The C library's printf and strtod take the
// mark of LC_NUMERIC, which the toolkit sets from the user's environment (a
// comma in German): a table written so would not read back.
// printf's "%.*f" in the C locale: dec decimals (6 when dec is negative).
std::string FixedText(double n, int dec);
// strtod's reading in the C locale of the whole of s: a sign, digits with at
// most one point, an exponent. Beyond the range of a double: infinity or zero,
// as strtod gives. Nothing when s is no such number.
std::optional<double> NumberFromText(std::string_view s);

}  // namespace rt
