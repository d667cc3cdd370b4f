// Letter case and character classes of ASCII alone, the same in every locale,
// for the names the runtime compares or keeps without regard to case: fields
// and tables, classes, settings, drive letters, program names. The C
// library's toupper and isalpha follow the process's locale, which the
// toolkit takes from the user: in Turkish 'i' has no capital in ASCII, and a
// single-byte locale calls a byte of UTF-8 a letter. Texts a person reads
// change case by Unicode's tables instead (Upper, Lower, CaseKey in
// sys/Strings.h).
#pragma once

#include <string>
#include <string_view>

namespace rt {

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr bool IsAsciiLetter(char c) { return AsciiUpper(c) >= 'A' && AsciiUpper(c) <= 'Z'; }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
// Printed and not blank.
constexpr bool IsAsciiGraph(char c) { return c > ' ' && c < '\x7f'; }

inline std::string AsciiUpper(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = AsciiUpper(c);
    return r;
}

inline std::string AsciiLower(std::string_view s)
{
    std::string r(s);
    for (char& c : r) c = AsciiLower(c);
    return r;
}

}  // namespace rt
