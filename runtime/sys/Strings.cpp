/*
 * Implements the runtime's text functions over UTF-8: lengths and positions count characters as
 * NextChar steps through them, not bytes, and case changes use Unicode tables of a fixed C.UTF-8
 * locale. Str formats through Round and FixedText, and MLCount and MemoLine each rebuild all
 * wrapped lines through memoLines.
 */
#include "sys/Strings.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <locale.h>
#include <wctype.h>

#include "core/Ascii.h"
#include "sys/Numbers.h"
#include "sys/Settings.h"
#include "sys/Text.h"

namespace rt {

namespace {

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string stars(int n)
{
    return std::string(std::size_t(std::max(n, 0)), '*');
}

// Rounds, writes the fixed text and right-aligns it in len columns; a wider result, a NaN or an
// infinity becomes len stars.
std::string formatNumber(double n, int len, int dec)
{
    if (!std::isfinite(n)) return stars(len);
    double r = Round(n, dec);
    std::string s = FixedText(r, dec);
    // A negative value rounding to zero, such as -0.001 at two decimals, loses its minus sign.
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);  // "-0.00"
    if (int(s.size()) > len) return stars(len);
    return std::string(std::size_t(len) - s.size(), ' ') + s;
}

int defaultWidth(double n)
{
    return n >= 1e10 || n <= -1e9 ? 20 : 10;
}

// Byte offset after the first n characters (the whole text when it has fewer).
std::size_t offsetOf(std::string_view s, std::size_t n)
{
    std::size_t i = 0;
    while (n-- > 0 && i < s.size()) NextChar(s, i);
    return i;
}

// The case tables of Unicode, whatever locale the process runs in.
locale_t unicodeCase()
{
    // Made once; if C.UTF-8 cannot be made this is null and characters above ASCII keep their
    // case.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return unicode;
}

std::string changeCase(std::string_view s, bool up)
{
    const locale_t unicode = unicodeCase();
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = NextChar(s, i);
        if (c < 128) {
            if (up && c >= 'a' && c <= 'z') c -= 'a' - 'A';
            if (!up && c >= 'A' && c <= 'Z') c += 'a' - 'A';
        } else if (unicode) {
            c = char32_t(up ? towupper_l(wint_t(c), unicode) : towlower_l(wint_t(c), unicode));
        }
        AppendChar(r, c);
    }
    return r;
}

}  // namespace

std::string AllTrim(std::string_view s)
{
    return LTrim(RTrim(s));
}

std::string LTrim(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string RTrim(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && blank(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

// Whole values get the default width and no decimals; fractions add SetDecimals places and a
// point, so with 2 decimals 3.5 is right-aligned in 13 columns.
std::string Str(double n)
{
    if (!std::isfinite(n)) return stars(10);
    if (n == std::trunc(n)) return formatNumber(n, defaultWidth(n), 0);
    int dec = SetDecimals();
    return formatNumber(n, defaultWidth(n) + (dec > 0 ? dec + 1 : 0), dec);
}

std::string Str(double n, int len)
{
    if (len <= 0) return Str(n);
    return formatNumber(n, len, 0);
}

std::string Str(double n, int len, int dec)
{
    if (dec < 0) dec = 0;
    if (dec > 15) dec = 15;
    if (len <= 0) {
        int width = std::isfinite(n) ? defaultWidth(n) : 10;
        return formatNumber(n, width + (dec > 0 ? dec + 1 : 0), dec);
    }
    return formatNumber(n, len, dec);
}

int Len(std::string_view s)
{
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) NextChar(s, i);
    return n;
}

std::string PadL(std::string_view s, int n, char fill)
{
    if (n <= 0) return {};
    std::size_t w = std::size_t(n), len = std::size_t(Len(s));
    // A text at least n characters long is cut to n, never padded.
    if (len >= w) return Left(s, n);
    return std::string(w - len, fill) + std::string(s);
}

std::string PadR(std::string_view s, int n, char fill)
{
    if (n <= 0) return {};
    std::size_t w = std::size_t(n), len = std::size_t(Len(s));
    if (len >= w) return Left(s, n);
    return std::string(s) + std::string(w - len, fill);
}

std::string PadC(std::string_view s, int n, char fill)
{
    if (n <= 0) return {};
    std::size_t w = std::size_t(n), len = std::size_t(Len(s));
    if (len >= w) return Left(s, n);
    // An odd amount of fill puts the extra one on the right: "ab" in 5 gets one fill before and
    // two after.
    std::size_t left = (w - len) / 2;
    return std::string(left, fill) + std::string(s) + std::string(w - len - left, fill);
}

int At(std::string_view search, std::string_view target)
{
    if (search.empty()) return 0;
    auto p = target.find(search);
    // The byte offset of the match becomes a 1-based character position; 0 means not found, also
    // for an empty search.
    return p == std::string_view::npos ? 0 : Len(target.substr(0, p)) + 1;
}

int RAt(std::string_view search, std::string_view target)
{
    if (search.empty()) return 0;
    auto p = target.rfind(search);
    return p == std::string_view::npos ? 0 : Len(target.substr(0, p)) + 1;
}

std::string Upper(std::string_view s)
{
    return changeCase(s, true);
}

std::string Lower(std::string_view s)
{
    return changeCase(s, false);
}

std::string CaseKey(std::string_view s)
{
    const locale_t unicode = unicodeCase();
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t from = i;
        char32_t c = NextChar(s, i);
        if (c < 128) {
            if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        } else if (i == from + 1) {
            r += s[from];  // a stray byte
            continue;
        } else if (unicode) {
            // Upper first, then lower: the long s, the final sigma and the like meet their letter.
            c = char32_t(towlower_l(towupper_l(wint_t(c), unicode), unicode));
        }
        AppendChar(r, c);
    }
    return r;
}

std::string Replicate(std::string_view s, int count)
{
    std::string r;
    if (count <= 0 || s.empty()) return r;
    r.reserve(s.size() * std::size_t(count));
    for (int i = 0; i < count; ++i) r += s;
    return r;
}

std::string Space(int count)
{
    return count <= 0 ? std::string() : std::string(std::size_t(count), ' ');
}

std::string Left(std::string_view s, int n)
{
    if (n <= 0) return {};
    return std::string(s.substr(0, offsetOf(s, std::size_t(n))));
}

std::string Right(std::string_view s, int n)
{
    if (n <= 0) return {};
    int len = Len(s);
    // Skips len - n characters, so for 5 characters and n = 2 it starts after the third; a larger
    // n gives the whole text.
    return std::string(s.substr(offsetOf(s, std::size_t(std::max(len - n, 0)))));
}

std::string SubStr(std::string_view s, int start, int len)
{
    long size = Len(s), pos;
    // A negative start counts from the end and a start of 0 acts as 1; SubStr("hello", -3, 2)
    // gives pos 2, rest "llo" and the result "ll".
    if (start < 0) {
        pos = size + start;
        if (pos < 0) pos = 0;
    } else {
        pos = start > 0 ? start - 1 : 0;
    }
    if (pos >= size) return {};
    std::string_view rest = s.substr(offsetOf(s, std::size_t(pos)));
    if (len < 0) return std::string(rest);
    return std::string(rest.substr(0, offsetOf(rest, std::size_t(len))));
}

std::string StrTran(std::string_view s, std::string_view search, std::string_view replace, int start, int count)
{
    // Start is the number of the first occurrence replaced and count how many (negative: all);
    // occurrences are found left to right without overlap. Replacing "a" by "X" in "a-a-a" from 2,
    // once, gives "a-X-a".
    if (search.empty() || count == 0) return std::string(s);
    if (start < 1) start = 1;
    std::string out;
    std::size_t pos = 0;
    int seen = 0, done = 0;
    while (true) {
        auto hit = s.find(search, pos);
        if (hit == std::string_view::npos) break;
        ++seen;
        out.append(s.substr(pos, hit - pos));
        if (seen >= start && (count < 0 || done < count)) {
            out.append(replace);
            ++done;
        } else {
            out.append(search);
        }
        pos = hit + search.size();
        if (count >= 0 && done >= count) break;
    }
    out.append(s.substr(pos));
    return out;
}

// Takes leading blanks, one optional sign, digits and one point, stopping at any other character:
// only "12.5" is read from "12.5kg", and only "1" from "1e3".
double Val(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    std::string number;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) number += s[i++];
    bool point = false, digits = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else {
            break;
        }
    }
    // A sign or a point with no digit, or nothing at all, is 0.
    if (!digits) return 0;
    const double v = NumberFromText(number).value_or(0);
    // Turns a negative zero, as from "-0", into plain 0.
    return v == 0 ? 0.0 : v;
}

std::string Chr(int code)
{
    std::string r;
    // The code is wrapped into 0..255 first, so -1 gives 255 and 256 gives 0, then mapped through
    // Cp1252Char.
    AppendChar(r, Cp1252Char(((code % 256) + 256) % 256));
    return r;
}

int Asc(std::string_view s)
{
    if (s.empty()) return 0;
    std::size_t i = 0;
    return CharCode(NextChar(s, i));
}

namespace {

std::string utf8(std::u32string_view chars)
{
    std::string out;
    for (char32_t c : chars) AppendChar(out, c);
    return out;
}

// Splits text into display lines: CR, LF or CRLF ends a paragraph, Cp1252Char(141) before LF is a
// soft break read as a space, and an empty paragraph gives an empty line; a final line break adds
// none, so "abc\n" is one line and "abc\n\n" two.
std::vector<std::string> memoLines(std::string_view text, int width, int tabSize, bool wordWrap)
{
    std::vector<std::string> lines;
    if (width < 1) width = 1;
    if (tabSize < 1) tabSize = 1;
    std::size_t w = std::size_t(width);
    std::u32string para;
    auto flush = [&](bool always) {
        if (para.empty()) {
            if (always) lines.emplace_back();
            return;
        }
        std::u32string_view rest = para;
        while (rest.size() > w) {
            std::size_t cut = w, skip = 0;
            if (wordWrap) {
                // Word wrap cuts at the last space within width + 1 characters and drops it: width
                // 5 turns "ab cd ef" into "ab cd" and "ef"; without such a space, or with one only
                // in front, the cut is hard at width.
                auto sp = rest.substr(0, w + 1).rfind(U' ');
                if (sp != std::u32string_view::npos && sp > 0) {
                    cut = sp;
                    skip = 1;
                }
            }
            lines.push_back(utf8(rest.substr(0, cut)));
            rest.remove_prefix(cut + skip);
        }
        if (!rest.empty()) lines.push_back(utf8(rest));
        para.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = NextChar(text, i);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
            flush(true);
        } else if (c == Cp1252Char(141) && i < text.size() && text[i] == '\n') {
            ++i;
            para += U' ';
        } else if (c == '\t') {
            // Tab stops are counted from the start of the paragraph, not of the wrapped line it
            // lands on.
            std::size_t col = para.size() % std::size_t(tabSize);
            para.append(std::size_t(tabSize) - col, U' ');
        } else {
            para += c;
        }
    }
    if (!para.empty()) flush(false);
    return lines;
}

}  // namespace

int MLCount(std::string_view text, int width, int tabSize, bool wordWrap)
{
    return int(memoLines(text, width, tabSize, wordWrap).size());
}

std::string MemoLine(std::string_view text, int width, int line, int tabSize, bool wordWrap)
{
    auto lines = memoLines(text, width, tabSize, wordWrap);
    if (line < 1 || std::size_t(line) > lines.size()) return {};
    // Each line is padded with blanks to the width; a number outside 1 to the count gives an empty
    // text.
    return PadR(lines[std::size_t(line) - 1], std::max(width, 1));
}

std::string ConvToAnsiCP(std::string_view s)
{
    // Both conversions give the text back byte for byte.
    return std::string(s);
}

std::string ConvToOemCP(std::string_view s)
{
    return std::string(s);
}

// Bytes other than letters, digits, - . _ ~ and those in keep become %HH in upper-case hex, one
// per byte, so a space is %20.
std::string PercentEncoded(std::string_view s, std::string_view keep)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (IsAsciiAlnum(char(c)) || c == '-' || c == '.' || c == '_' || c == '~' || keep.find(char(c)) != keep.npos) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace rt
