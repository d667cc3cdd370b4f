#include <gtest/gtest.h>

#include <string>

#include "sys/Text.h"

namespace {
struct Case {
    const char* what;
    std::string in, want;
};
}  // namespace

// Stray bytes (not part of valid UTF-8) become their code page 1252
// characters; valid sequences stay as they are.
TEST(Text, CleanTextKeepsUtf8AndReadsStrayBytesAsCodePage1252)
{
    const Case cases[] = {
        {"ASCII", "abc", "abc"},
        {"valid UTF-8 untouched", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a lone high byte", "K\xE4" "se", "K\xC3\xA4" "se"},
        {"one stray byte spoils nothing else", "\xC3\xA4\xFC", "\xC3\xA4\xC3\xBC"},
        {"128 to 159", "\x80\x85\x99", "\xE2\x82\xAC\xE2\x80\xA6\xE2\x84\xA2"},
        {"free codes keep their number", "\x81\x8D", "\xC2\x81\xC2\x8D"},
        {"a cut sequence", "a\xE2\x82", "a\xC3\xA2\xE2\x80\x9A"},
        {"overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::CleanText(c.in), c.want) << c.what;
        EXPECT_EQ(rt::IsUtf8(c.in), c.in == c.want) << c.what;
        EXPECT_TRUE(rt::IsUtf8(rt::CleanText(c.in))) << c.what;
    }
}

// Text from outside that claims to be UTF-8: each stray byte becomes the
// character given, by the same reading of what is valid.
TEST(Text, CleanTextWithAStrayCharacterReplacesEachStrayByte)
{
    const Case cases[] = {
        {"valid UTF-8 untouched", "a\xC3\xA4\xE2\x82\xAC", "a\xC3\xA4\xE2\x82\xAC"},
        {"a lone high byte", "K\xE4" "se", "K?se"},
        {"a cut sequence", "a\xE2\x82", "a??"},
        {"surrogate", "\xED\xA0\x80", "???"},
        {"a six-byte form of old", "\xFC\x85\x85\x85\x85\x85", "??????"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::CleanText(c.in, U'?'), c.want) << c.what;
}

TEST(Text, FileTextReadsAFileThatIsNotUtf8AsCodePage1252)
{
    EXPECT_EQ(rt::FileText("Gr\xC3\xBC\xC3\x9F" "e"), "Gr\xC3\xBC\xC3\x9F" "e") << "valid UTF-8";
    // One invalid byte makes the whole file code page 1252: "Ã¼" was meant as two characters there.
    EXPECT_EQ(rt::FileText("\xC3\xBC \xFC"), "\xC3\x83\xC2\xBC \xC3\xBC");
    EXPECT_EQ(rt::FileText("\x93quoted\x94"), "\xE2\x80\x9Cquoted\xE2\x80\x9D");
}

TEST(Text, LeftBytesKeepsWholeCharacters)
{
    const std::string ae = "\xC3\xA4", han = "\xE6\xBC\xA2";
    struct Case {
        std::string in;
        std::size_t n;
        std::string want;
    } cases[] = {
        {"abc", 2, "ab"},         {"abc", 5, "abc"},          {"a" + ae, 2, "a"},  {"a" + ae, 3, "a" + ae},
        {han + han, 5, han},      {han + han, 6, han + han},  {ae, 1, ""},         {"\xE4\xE4", 1, "\xE4"},
        {"", 3, ""},              {"ab", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::LeftBytes(c.in, c.n), c.want) << c.in << " in " << c.n;
}
