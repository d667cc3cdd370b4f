/*
 * Tests the runtime's string and number functions against fixed tables: Str's columns and
 * asterisks, Round and Int, strict NumberFromText and printf-like FixedText, padding, searching,
 * memo lines, and Chr and Asc over code page 1252. Lengths and positions count the characters of
 * UTF-8 text, and a byte outside valid UTF-8 counts as one character. One test changes the
 * decimals setting and resets it at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "sys/Numbers.h"
#include "sys/Settings.h"
#include "sys/Strings.h"

// Without a width, a whole number below 10^10 in size takes 10 columns and a larger one takes 20.
// So 9999999999 fits exactly, and -999999999 just fits at ten characters, but -1000000000 spills
// to 20.
TEST(Strings, StrWidthsTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For fractions, 2.5 gives 10 columns, a point and two decimals, 13 characters in all. Then
    // -0.125 rounds half away to -0.13, and 1.005 rounds to 1.01 even though the double lies just
    // below it.
    struct Case {
        std::string got, want;
    } cases[] = {
        // Default: 10 columns for whole numbers.
        {rt::Str(7), "         7"},
        {rt::Str(-7), "        -7"},
        {rt::Str(0), "         0"},
        {rt::Str(1234567890), "1234567890"},
        {rt::Str(9999999999.0), "9999999999"},
        {rt::Str(12345678901.0), "         12345678901"},  // 20 columns from 10^10
        {rt::Str(-999999999.0), "-999999999"},
        {rt::Str(-1000000000.0), "         -1000000000"},
        // Fractions: Set(3) decimals (2) after the 10 columns.
        {rt::Str(2.5), "         2.50"},
        {rt::Str(10.0 / 3), "         3.33"},
        {rt::Str(-0.125), "        -0.13"},
        // Width given, no decimals: rounded half away from zero.
        {rt::Str(7, 2), " 7"},
        {rt::Str(1, 2), " 1"},   // mdy's day column
        {rt::Str(2026, 4), "2026"},
        {rt::Str(2.5, 3), "  3"},
        {rt::Str(-2.5, 3), " -3"},
        {rt::Str(-0.4, 3), "  0"},  // no "-0"
        {rt::Str(65, 10), "        65"},
        // Width and decimals.
        {rt::Str(3.14159, 6, 2), "  3.14"},
        {rt::Str(1.005, 5, 2), " 1.01"},
        {rt::Str(-1.005, 6, 2), " -1.01"},
        {rt::Str(5, 6, 2), "  5.00"},
        {rt::Str(0.5, 4, 1), " 0.5"},
        // Too wide: asterisks.
        {rt::Str(1234567, 5), "*****"},
        {rt::Str(1234.5, 6, 2), "******"},
        {rt::Str(-10, 2), "**"},
        {rt::Str(nan), "**********"},
        {rt::Str(INFINITY, 4), "****"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Strings, StrFollowsTheDecimalsSetting)
{
    // A failed expectation does not stop the test, so ResetSettings still restores the default of
    // 2 for the other tests.
    rt::Set(rt::SET_DECIMALS, 4);
    EXPECT_EQ(rt::Str(2.5), "         2.5000");
    rt::ResetSettings();
}

TEST(Numbers, RoundHalvesAwayFromZero)
{
    // A negative dec rounds to tens: 1234.5 at -1 goes to 1230, and 15 goes to 20.
    struct Case {
        double n;
        int dec;
        double want;
    } cases[] = {
        {2.5, 0, 3},      {-2.5, 0, -3},      {0.5, 0, 1},         {-0.5, 0, -1},      {1.5, 0, 2},
        {2.4999, 0, 2},   {-2.4999, 0, -2},   {1.005, 2, 1.01},    {-1.005, 2, -1.01}, {2.675, 2, 2.68},
        {1.0049, 2, 1.0}, {1234.5, -1, 1230}, {1235, -1, 1240},    {-1235, -1, -1240}, {15, -1, 20},
        {0.125, 2, 0.13}, {1e20, 2, 1e20},    {0.285, 2, 0.29},    {-0.4, 0, 0},       {123.456, 1, 123.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(rt::Round(c.n, c.dec), c.want) << c.n << " to " << c.dec;
    // Results that reach zero from below come back as +0, so no "-0" is printed.
    EXPECT_FALSE(std::signbit(rt::Round(-0.4)));
    EXPECT_DOUBLE_EQ(rt::Int(2.9), 2);
    EXPECT_DOUBLE_EQ(rt::Int(-2.9), -2);
    EXPECT_FALSE(std::signbit(rt::Int(-0.5)));
}

// As printf and strtod in the C locale, the ends of a double's range too.
TEST(Numbers, NumbersToTextAndBack)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::string large(400, '9'), tiny = "0." + std::string(400, '0') + "1";
    // NumberFromText takes only a whole text that is a decimal number with an optional sign, point
    // and exponent. Blanks, a comma, a second sign or hex give no value. Overflow reads as
    // infinity and underflow as zero, as strtod does.
    struct Read {
        std::string text;
        std::optional<double> want;
    } reads[] = {
        {"1.5", 1.5},     {"+2", 2},         {"-0.25", -0.25}, {"5.", 5},        {".5", 0.5},
        {"1e3", 1000},    {"-2.5E-1", -0.25}, {"1e400", inf},   {"-1e400", -inf}, {"1e-400", 0},
        {large, inf},     {"-" + large, -inf}, {tiny, 0},       {"0.001e309", 1e306},
        {"1,5", {}},      {"", {}},          {"-", {}},         {"--1", {}},      {"+-1", {}},
        {"1.5 ", {}},     {" 1.5", {}},      {"abc", {}},       {"0x10", {}},
    };
    // "0.001e309" reads as 1e306: the exponent alone lies past the range, but the value does not.
    for (const Read& r : reads) EXPECT_EQ(rt::NumberFromText(r.text), r.want) << r.text;
    // FixedText rounds as printf does. So 0.125 at 2 decimals gives "0.12", where Round gives
    // 0.13. A negative count falls back to six places, and 0.1 at 20 decimals shows the binary
    // value's digits.
    struct Write {
        double n;
        int dec;
        std::string want;
    } writes[] = {
        {2.5, 2, "2.50"},   {-0.0, 2, "-0.00"}, {0.125, 2, "0.12"}, {1e20, 1, "100000000000000000000.0"},
        {2.5, -1, "2.500000"}, {-7, 0, "-7"},   {0.1, 20, "0.10000000000000000555"},
    };
    for (const Write& w : writes) EXPECT_EQ(rt::FixedText(w.n, w.dec), w.want) << w.n << " with " << w.dec;
    // The largest double has 309 digits before the point, all written out.
    EXPECT_EQ(rt::FixedText(std::numeric_limits<double>::max(), 0).size(), 309u);
    EXPECT_EQ(rt::Val(large), inf) << "as strtod reads it";
}

TEST(Strings, TrimAndPad)
{
    EXPECT_EQ(rt::AllTrim("  a b \t\r\n"), "a b");
    EXPECT_EQ(rt::LTrim("  a "), "a ");
    EXPECT_EQ(rt::RTrim("  a "), "  a");
    EXPECT_EQ(rt::AllTrim("   "), "");
    EXPECT_EQ(rt::AllTrim(rt::Str(42)), "42");
    EXPECT_EQ(rt::PadL("7", 2, '0'), "07");  // two-digit date parts
    EXPECT_EQ(rt::PadL("12", 2, '0'), "12");
    EXPECT_EQ(rt::PadL("abc", 5), "  abc");
    EXPECT_EQ(rt::PadR("abc", 5), "abc  ");
    // PadC puts the odd fill character on the right: 6 minus 3 leaves 3 fill characters, one
    // before and two after.
    EXPECT_EQ(rt::PadC("abc", 6, '*'), "*abc**");
    EXPECT_EQ(rt::PadC("abc", 7), "  abc  ");
    // All three pads cut a text that is too long to its leading characters.
    EXPECT_EQ(rt::PadL("abcdef", 3), "abc");
    EXPECT_EQ(rt::PadR("abcdef", 3), "abc");
    EXPECT_EQ(rt::PadC("abcdef", 3), "abc");
    EXPECT_EQ(rt::PadL("abc", 0), "");
    EXPECT_EQ(rt::Space(3), "   ");
    EXPECT_EQ(rt::Space(-1), "");
    EXPECT_EQ(rt::Replicate("ab", 3), "ababab");
    EXPECT_EQ(rt::Replicate("ab", 0), "");
}

TEST(Strings, SearchAndCut)
{
    // Positions are 1-based, and 0 means there was no match or the search text was empty.
    EXPECT_EQ(rt::At("b", "abcb"), 2);
    EXPECT_EQ(rt::RAt("b", "abcb"), 4);
    EXPECT_EQ(rt::At("x", "abc"), 0);
    EXPECT_EQ(rt::At("", "abc"), 0);
    EXPECT_EQ(rt::RAt("\\", "C:\\Data\\file.txt"), 8);
    EXPECT_EQ(rt::Left("abcdef", 2), "ab");
    EXPECT_EQ(rt::Left("ab", 5), "ab");
    EXPECT_EQ(rt::Left("ab", -1), "");
    EXPECT_EQ(rt::Right("abcdef", 2), "ef");
    EXPECT_EQ(rt::Right("ab", 5), "ab");
    EXPECT_EQ(rt::SubStr("abcdef", 2, 3), "bcd");
    EXPECT_EQ(rt::SubStr("abcdef", 3), "cdef");
    EXPECT_EQ(rt::SubStr("abcdef", 0, 2), "ab");
    // A negative start counts back from the end. It stops at the first character when it reaches
    // past it, so -10 with length 2 gives "ab".
    EXPECT_EQ(rt::SubStr("abcdef", -2), "ef");
    EXPECT_EQ(rt::SubStr("abcdef", -10, 2), "ab");
    EXPECT_EQ(rt::SubStr("abcdef", 7), "");
    EXPECT_EQ(rt::StrTran("a.b.c", "."), "abc");
    EXPECT_EQ(rt::StrTran("a.b.c", ".", "--"), "a--b--c");
    // The fourth argument is the first occurrence to replace and the fifth is how many. Start 2
    // keeps the first point, and start 1 with count 1 changes only the first.
    EXPECT_EQ(rt::StrTran("a.b.c.d", ".", "|", 2), "a.b|c|d");
    EXPECT_EQ(rt::StrTran("a.b.c.d", ".", "|", 1, 1), "a|b.c.d");
    EXPECT_EQ(rt::StrTran("abc", "", "x"), "abc");
    EXPECT_EQ(rt::Upper("Program Files ä"), "PROGRAM FILES Ä");
    EXPECT_EQ(rt::Lower("C:\\DATA"), "c:\\data");
}

TEST(Strings, ValChrAsc)
{
    EXPECT_DOUBLE_EQ(rt::Val("  42"), 42);
    // Val reads the number at the front after leading blanks and ignores the rest, so "1.2.3"
    // gives 1.2 and text with no number gives 0.
    EXPECT_DOUBLE_EQ(rt::Val("-3.5abc"), -3.5);
    EXPECT_DOUBLE_EQ(rt::Val("1.2.3"), 1.2);
    EXPECT_DOUBLE_EQ(rt::Val(""), 0);
    EXPECT_DOUBLE_EQ(rt::Val("abc"), 0);
    EXPECT_DOUBLE_EQ(rt::Val("1.90"), 1.9);
    EXPECT_EQ(rt::Chr(65), "A");
    EXPECT_EQ(rt::Chr(13) + rt::Chr(10), "\r\n");
    // Chr takes its code modulo 256, so 322 gives the character of 66.
    EXPECT_EQ(rt::Chr(256 + 66), "B");
    EXPECT_EQ(rt::Chr(0), std::string(1, '\0'));
    EXPECT_EQ(rt::Asc("A"), 65);
    EXPECT_EQ(rt::Asc("\xff"), 255);
    EXPECT_EQ(rt::Asc(""), 0);
    EXPECT_EQ(rt::ConvToAnsiCP("äö"), "äö");
    EXPECT_EQ(rt::ConvToOemCP("äö"), "äö");
}

TEST(Strings, MemoLines)
{
    // A trailing line end adds no empty line, so "one" followed by CR LF is still one line.
    EXPECT_EQ(rt::MLCount(""), 0);
    EXPECT_EQ(rt::MLCount("one"), 1);
    EXPECT_EQ(rt::MLCount("one\r\n"), 1);
    EXPECT_EQ(rt::MLCount("one\r\ntwo"), 2);
    EXPECT_EQ(rt::MLCount("one\ntwo\rthree"), 3);   // LF and CR alone end lines too
    EXPECT_EQ(rt::MLCount("one\r\n\r\nthree"), 3);  // an empty line counts
    // An existing empty line comes back as blanks to the width, while a line past the last gives
    // empty text.
    EXPECT_EQ(rt::MemoLine("one\r\n\r\nthree", 5, 2), "     ");
    EXPECT_EQ(rt::MemoLine("one\r\ntwo", 5, 2), "two  ");
    EXPECT_EQ(rt::MemoLine("one", 5, 2), "");
    // Word wrapping at the last blank within the width.
    EXPECT_EQ(rt::MLCount("the quick brown fox", 10), 2);
    EXPECT_EQ(rt::MemoLine("the quick brown fox", 10, 1), "the quick ");
    EXPECT_EQ(rt::MemoLine("the quick brown fox", 10, 2), "brown fox ");
    // With no blank within the width, the text is cut hard: abcde, fghij, then kl padded to five.
    EXPECT_EQ(rt::MLCount("abcdefghijkl", 5), 3);
    EXPECT_EQ(rt::MemoLine("abcdefghijkl", 5, 3), "kl   ");
    EXPECT_EQ(rt::MLCount("the quick brown fox", 10, 4, false), 2);
    EXPECT_EQ(rt::MemoLine("the quick brown fox", 10, 2, 4, false), "brown fox ");
    // Tabs to the next multiple of the tab size; soft line ends as blanks.
    EXPECT_EQ(rt::MemoLine("a\tb", 10, 1, 4), "a   b     ");
    // Chr(141) followed by LF reads as one blank and not as a line end, so the text stays one
    // line.
    EXPECT_EQ(rt::MLCount("soft\x8d\nbreak", 79), 1);
    EXPECT_EQ(rt::MemoLine("soft\x8d\nbreak", 12), "soft break  ");
}

// Texts are UTF-8: the functions count characters, never cut one, and change
// case beyond ASCII; a stray byte is one code page 1252 character.
TEST(Strings, CountCharactersNeverBytes)
{
    // ae and ya are two-byte characters, han a three-byte one and emoji a four-byte one; each
    // counts as one character.
    const std::string ae = "\xC3\xA4", ya = "\xD1\x8F", han = "\xE6\xBC\xA2", emoji = "\xF0\x9F\x98\x80";
    struct Case {
        const char* what;
        std::string got, want;
    } cases[] = {
        {"PadR fills to characters", rt::PadR("K" + ae + "se", 6, '.'), "K" + ae + "se.."},
        {"PadR cuts to characters", rt::PadR(ya + ya + ya, 2), ya + ya},
        {"PadL", rt::PadL(han, 3), "  " + han},
        {"PadC", rt::PadC(emoji, 4, '*'), "*" + emoji + "**"},
        {"Left", rt::Left(ae + ae + "x", 2), ae + ae},
        {"Right", rt::Right("x" + han + emoji, 2), han + emoji},
        {"SubStr", rt::SubStr("a" + ae + "b" + ya + "c", 2, 3), ae + "b" + ya},
        {"SubStr from the end", rt::SubStr("ab" + ae, -2), "b" + ae},
        {"SubStr past the end", rt::SubStr(ae, 2), ""},
        {"Upper beyond ASCII", rt::Upper("stra" + ae + "e " + ya + " \xC3\xBF"), "STRA\xC3\x84" "E \xD0\xAF \xC5\xB8"},
        {"Lower beyond ASCII", rt::Lower("\xC3\x84\xC3\x96\xC3\x9C \xCE\xA9"), "\xC3\xA4\xC3\xB6\xC3\xBC \xCF\x89"},
        {"a stray byte is a 1252 character", rt::Upper("a\xE4" "b"), "A\xC3\x84" "B"},
        {"a stray byte is cut whole", rt::Left("\xE4\xC3\xA4", 1), "\xE4"},
        {"memo lines wrap at characters", rt::MemoLine(ae + ae + ae + ae + ae, 3, 2), ae + ae + " "},
        {"soft line end Chr(141) LF", rt::MemoLine("a" + rt::Chr(141) + "\nb", 4), "a b "},
    };
    // A stray byte counts as one code page 1252 character. Upper writes that character's capital
    // as UTF-8, and Left of 1 keeps the byte alone.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    struct Count {
        std::string text;
        int len;
    } counts[] = {{"", 0}, {"abc", 3}, {ae, 1}, {han + emoji, 2}, {"\xE4\xF6", 2}, {"\xC3", 1}, {"\xE6\xBC", 2}};
    // An incomplete sequence counts each of its bytes as a character, so a lone lead byte gives 1
    // and a cut three-byte sequence gives 2.
    for (const auto& c : counts) EXPECT_EQ(rt::Len(c.text), c.len) << c.text;
    // "b" comes after two two-byte characters, so it is at character 3, not at byte 5.
    EXPECT_EQ(rt::At("b", ae + ya + "b"), 3);
    EXPECT_EQ(rt::RAt(ae, ae + "x" + ae), 3);
}

TEST(Strings, ChrAndAscFollowCodePage1252)
{
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {65, "A"},          {128, "\u20AC"}, {130, "\u201A"}, {131, "\u0192"}, {132, "\u201E"},
        {133, "\u2026"},   {138, "\u0160"}, {150, "\u2013"}, {153, "\u2122"}, {159, "\u0178"},
        {129, "\u0081"},   {141, "\u008D"}, {160, "\u00A0"}, {196, "\u00C4"}, {255, "\u00FF"},
    };
    // Codes 129 and 141, which the page leaves free, keep their own number as characters.
    for (const auto& c : cases) {
        EXPECT_EQ(rt::Chr(c.code), c.text) << c.code;
        EXPECT_EQ(rt::Asc(c.text), c.code) << c.code;
    }
    // Every code has its own character, and comes back from it.
    for (int code = 0; code < 256; ++code) EXPECT_EQ(rt::Asc(rt::Chr(code)), code) << code;
    EXPECT_EQ(rt::Chr(-1), "\u00FF");
    EXPECT_EQ(rt::Asc("\xE4"), 228) << "a stray byte";
    // A character outside the page gives its Unicode number rather than a page code.
    EXPECT_EQ(rt::Asc("\xD1\x8F"), 0x44F) << "outside the page: its Unicode number";
}
