#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sys/Numbers.h"
#include "sys/Settings.h"
#include "sys/Strings.h"

TEST(Strings, StrWidthsTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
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
    rt::Set(rt::SET_DECIMALS, 4);
    EXPECT_EQ(rt::Str(2.5), "         2.5000");
    rt::ResetSettings();
}

TEST(Numbers, RoundHalvesAwayFromZero)
{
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
    EXPECT_FALSE(std::signbit(rt::Round(-0.4)));
    EXPECT_DOUBLE_EQ(rt::Int(2.9), 2);
    EXPECT_DOUBLE_EQ(rt::Int(-2.9), -2);
    EXPECT_FALSE(std::signbit(rt::Int(-0.5)));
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
    EXPECT_EQ(rt::PadC("abc", 6, '*'), "*abc**");
    EXPECT_EQ(rt::PadC("abc", 7), "  abc  ");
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
    EXPECT_EQ(rt::SubStr("abcdef", -2), "ef");
    EXPECT_EQ(rt::SubStr("abcdef", -10, 2), "ab");
    EXPECT_EQ(rt::SubStr("abcdef", 7), "");
    EXPECT_EQ(rt::StrTran("a.b.c", "."), "abc");
    EXPECT_EQ(rt::StrTran("a.b.c", ".", "--"), "a--b--c");
    EXPECT_EQ(rt::StrTran("a.b.c.d", ".", "|", 2), "a.b|c|d");
    EXPECT_EQ(rt::StrTran("a.b.c.d", ".", "|", 1, 1), "a|b.c.d");
    EXPECT_EQ(rt::StrTran("abc", "", "x"), "abc");
    EXPECT_EQ(rt::Upper("Program Files ä"), "PROGRAM FILES ä");
    EXPECT_EQ(rt::Lower("C:\\DATA"), "c:\\data");
}

TEST(Strings, ValChrAsc)
{
    EXPECT_DOUBLE_EQ(rt::Val("  42"), 42);
    EXPECT_DOUBLE_EQ(rt::Val("-3.5abc"), -3.5);
    EXPECT_DOUBLE_EQ(rt::Val("1.2.3"), 1.2);
    EXPECT_DOUBLE_EQ(rt::Val(""), 0);
    EXPECT_DOUBLE_EQ(rt::Val("abc"), 0);
    EXPECT_DOUBLE_EQ(rt::Val("1.90"), 1.9);
    EXPECT_EQ(rt::Chr(65), "A");
    EXPECT_EQ(rt::Chr(13) + rt::Chr(10), "\r\n");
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
    EXPECT_EQ(rt::MLCount(""), 0);
    EXPECT_EQ(rt::MLCount("one"), 1);
    EXPECT_EQ(rt::MLCount("one\r\n"), 1);
    EXPECT_EQ(rt::MLCount("one\r\ntwo"), 2);
    EXPECT_EQ(rt::MLCount("one\ntwo\rthree"), 3);   // LF and CR alone end lines too
    EXPECT_EQ(rt::MLCount("one\r\n\r\nthree"), 3);  // an empty line counts
    EXPECT_EQ(rt::MemoLine("one\r\n\r\nthree", 5, 2), "     ");
    EXPECT_EQ(rt::MemoLine("one\r\ntwo", 5, 2), "two  ");
    EXPECT_EQ(rt::MemoLine("one", 5, 2), "");
    // Word wrapping at the last blank within the width.
    EXPECT_EQ(rt::MLCount("the quick brown fox", 10), 2);
    EXPECT_EQ(rt::MemoLine("the quick brown fox", 10, 1), "the quick ");
    EXPECT_EQ(rt::MemoLine("the quick brown fox", 10, 2), "brown fox ");
    EXPECT_EQ(rt::MLCount("abcdefghijkl", 5), 3);
    EXPECT_EQ(rt::MemoLine("abcdefghijkl", 5, 3), "kl   ");
    EXPECT_EQ(rt::MLCount("the quick brown fox", 10, 4, false), 2);
    EXPECT_EQ(rt::MemoLine("the quick brown fox", 10, 2, 4, false), "brown fox ");
    // Tabs to the next multiple of the tab size; soft line ends as blanks.
    EXPECT_EQ(rt::MemoLine("a\tb", 10, 1, 4), "a   b     ");
    EXPECT_EQ(rt::MLCount("soft\x8d\nbreak", 79), 1);
    EXPECT_EQ(rt::MemoLine("soft\x8d\nbreak", 12), "soft break  ");
}
