// Text functions of the runtime. Texts are UTF-8 (the rule is in sys/Text.h):
// positions and lengths count characters and a cut never splits one; a stray
// byte counts as one character. Upper/Lower change the case of every letter
// that has one, beyond ASCII too. Positions are 1-based like the runtime's; 0
// means "not found".
#pragma once

#include <string>
#include <string_view>

namespace rt {

// Trimming removes blanks: space, tab, CR and LF (the characters that the
// runtime's Empty() rule counts as blank).
std::string AllTrim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Number to text, right-aligned in len columns with dec decimals, rounded half
// away from zero. Without len: 10 columns for the integer part (20 from
// 10^10 up or -10^9 down), whole numbers without decimals and other numbers
// with Set(3) decimals (2 by default) after a point, so Str(7) is "         7"
// and Str(10.0 / 4) "         2.50". With len and without dec: no decimals.
// A number that does not fit (or is not finite) gives len asterisks.
std::string Str(double n);
std::string Str(double n, int len);
std::string Str(double n, int len, int dec);

int Len(std::string_view s);  // characters

// Padding to n characters; a longer text is cut to its first n characters.
std::string PadL(std::string_view s, int n, char fill = ' ');
std::string PadR(std::string_view s, int n, char fill = ' ');
std::string PadC(std::string_view s, int n, char fill = ' ');  // the odd blank goes right

int At(std::string_view search, std::string_view target);   // first occurrence; 0 for an empty search
int RAt(std::string_view search, std::string_view target);  // last occurrence

std::string Upper(std::string_view s);
std::string Lower(std::string_view s);
// The key two names that differ only in letter case share (Unicode case
// folding, beyond ASCII); unlike Upper and Lower, a stray byte stays itself, so
// two names that differ in bytes never share a key by way of code page 1252.
std::string CaseKey(std::string_view s);
std::string Replicate(std::string_view s, int count);
std::string Space(int count);
std::string Left(std::string_view s, int n);
std::string Right(std::string_view s, int n);
// From start (1-based; 0 counts as 1; negative counts from the end), len characters
// (all the rest when len < 0).
std::string SubStr(std::string_view s, int start, int len = -1);
// Replaces occurrences of search: from the start-th occurrence on, count of
// them (all when count < 0). An empty search changes nothing.
std::string StrTran(std::string_view s, std::string_view search, std::string_view replace = {}, int start = 1,
                    int count = -1);

// Leading blanks, an optional sign, digits and one decimal point; reading stops
// at the first other character. "" and "abc" give 0.
double Val(std::string_view s);
// Codes are code page 1252's: Chr(196) is "Ä", Chr(128) "€". Asc answers the
// first character's code, its Unicode number for a character outside the page.
std::string Chr(int code);  // code modulo 256
int Asc(std::string_view s);  // 0 for ""

// Memo lines: a text split at its line ends (CR LF, LF or CR; a soft line end
// CHR(141) LF counts as a blank), tabs expanded to the next multiple of
// tabSize, lines longer than width wrapped at the last blank within width+1
// columns (the blank is dropped) or cut at width when there is none or word
// wrapping is off. A line end at the very end starts no further line.
int MLCount(std::string_view text, int width = 79, int tabSize = 4, bool wordWrap = true);
// Line number `line` (1-based), padded with blanks to width; "" past the end.
std::string MemoLine(std::string_view text, int width = 79, int line = 1, int tabSize = 4, bool wordWrap = true);

// The Windows code-page conversions: texts are UTF-8 on both sides here.
std::string ConvToAnsiCP(std::string_view s);
std::string ConvToOemCP(std::string_view s);

// Percent-encodes every byte but the unreserved characters (letters, digits,
// "-._~") and those in `keep`, for URIs.
std::string PercentEncoded(std::string_view s, std::string_view keep = {});

}  // namespace rt
