/*
 * Decodes and encodes the runtime's texts. sequenceAt checks one UTF-8 sequence; NextChar gives a
 * stray byte its code page 1252 character through kHigh; AppendChar writes any character back as
 * UTF-8. The cleaning and conversion functions use IsUtf8 first and hand back a valid text
 * unchanged, rebuilding it character by character only otherwise. Cp1252Code is the reverse lookup
 * of the page, and CharCode prefers it over the Unicode number.
 */
#include "sys/Text.h"

namespace rt {

namespace {

// Code page 1252's characters for 128..159; the rest of 0..255 is Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Length of the valid UTF-8 sequence at i, 0 when the byte there is stray.
std::size_t sequenceAt(std::string_view s, std::size_t i, char32_t& c)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    // The lead byte decides the length: 0x80..0xC1 (continuation bytes and overlong two-byte
    // leads) and 0xF5 up start no sequence.
    std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    // 0x7F >> n keeps the lead byte's payload bits: for n = 3, 0x7F >> 3 is 0x0F, the four low
    // bits of 1110xxxx.
    char32_t v = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        v = (v << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not characters.
    if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    c = v;
    return n;
}

}  // namespace

char32_t Cp1252Char(int code)
{
    // Only the low byte counts, so code 300 reads as 44.
    code &= 0xFF;
    return code >= 128 && code < 160 ? char32_t(kHigh[code - 128]) : char32_t(code);
}

int Cp1252Code(char32_t c)
{
    // Codes below 128 and 160..255 are their own character; only 128..159 need the table.
    if (c < 128 || (c >= 160 && c < 256)) return int(c);
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == c) return 128 + k;
    return -1;
}

int CharCode(char32_t c)
{
    int code = Cp1252Code(c);
    return code >= 0 ? code : int(c);
}

char32_t NextChar(std::string_view s, std::size_t& i)
{
    char32_t c;
    std::size_t n = sequenceAt(s, i, c);
    // A stray byte moves i by exactly one, so a walk with NextChar always advances.
    if (n == 0) return Cp1252Char(static_cast<unsigned char>(s[i++]));
    i += n;
    return c;
}

void AppendChar(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool IsUtf8(std::string_view s)
{
    char32_t c;
    for (std::size_t i = 0, n; i < s.size(); i += n)
        if ((n = sequenceAt(s, i, c)) == 0) return false;
    return true;
}

std::string CleanText(std::string_view s)
{
    if (IsUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (std::size_t i = 0; i < s.size();) AppendChar(out, NextChar(s, i));
    return out;
}

std::string CleanText(std::string_view s, char32_t stray)
{
    if (IsUtf8(s)) return std::string(s);
    std::string out;
    char32_t c;
    // Each stray byte steps one byte and becomes `stray`, so two stray bytes give two replacement
    // characters.
    for (std::size_t i = 0, n; i < s.size(); i += n ? n : 1) {
        n = sequenceAt(s, i, c);
        AppendChar(out, n ? c : stray);
    }
    return out;
}

std::string Utf16Text(std::string_view bytes, bool bigEndian)
{
    auto unit = [&](std::size_t i) {
        const auto a = char32_t(static_cast<unsigned char>(bytes[i]));
        const auto b = char32_t(static_cast<unsigned char>(bytes[i + 1]));
        return bigEndian ? a << 8 | b : b << 8 | a;
    };
    std::string out;
    // A trailing odd byte is ignored, and a zero unit ends the text.
    for (std::size_t i = 0; i + 1 < bytes.size() && unit(i) != 0; i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            // Example: units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendChar(out, c);
    }
    return out;
}

std::string FileText(std::string_view bytes)
{
    if (IsUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    // Unlike CleanText, every byte maps through code page 1252 here, even bytes that form valid
    // UTF-8 sequences among the stray ones.
    for (unsigned char b : bytes) AppendChar(out, Cp1252Char(b));
    return out;
}

std::string_view LeftBytes(std::string_view s, std::size_t n)
{
    std::size_t end = 0;
    for (std::size_t i = 0; i < s.size();) {
        NextChar(s, i);
        // A character that would end past n bytes is left out whole: "aé" (3 bytes) with n = 2
        // gives "a".
        if (i > n) break;
        end = i;
    }
    return s.substr(0, end);
}

}  // namespace rt
