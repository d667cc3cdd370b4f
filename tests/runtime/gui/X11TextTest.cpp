// Window titles stored as the X protocol's compound text, read as UTF-8.
#include <gtest/gtest.h>

#include "gui/X11.h"

using rt::detail::x11::CompoundTextToUtf8;

namespace {
// `name` labels a failure, `text` is the compound text given and `utf8` is the text expected back.
struct Case {
    const char* name;
    std::string_view text;
    std::string_view utf8;
};
}  // namespace

// Each case switches to one character set by its escape, or relies on the default halves, and must
// give exactly the expected UTF-8.
TEST(CompoundText, EachCharacterSetItNamesIsReadAsUtf8)
{
    const Case cases[] = {
        {"plain ASCII", "Hello, World", "Hello, World"},
        {"Latin-1, the right half's default", "Gr\xFC\xDF" "e", "Grüße"},
        {"ISO 8859-15 for the euro, as Xlib writes it", "Gr\xFC\xDF" "e \x1B-b\xA4", "Grüße €"},
        {"Cyrillic (ISO 8859-5)", "\x1B-L\xBF\xE0\xD8\xD2\xD5\xE2", "Привет"},
        {"a UTF-8 segment", "a\x1B%G\xE2\x82\xAC\x1B%@b", "a€b"},
        {"a UTF-8 segment left open", "a\x1B%G\xE2\x82\xAC", "a€"},
        {"JIS X 0208 in the left half, then ASCII again", "\x1B$(BF|K\\\x1B(B!", "日本!"},
        {"an extended segment naming its set", "\x1B%/1\x80\x89koi8-r\x02\xF0\xD2.", "Пр."},
        {"a direction's start and end", "a\x9B" "1]b\x9B]", "ab"},
        {"tab and line feed kept, other controls dropped", "a\tb\nc\x07\x01", "a\tb\nc"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompoundTextToUtf8(c.text), c.utf8) << c.name;
}

// Bytes that cannot be read become U+FFFD. In the old six-byte form and the surrogate, every byte
// gives its own replacement. An escape or two-byte character cut short at the end is dropped, and
// an extended segment whose stated length runs past the text is read up to the end.
TEST(CompoundText, WhatItCannotReadBecomesAReplacementNotLostText)
{
    const Case cases[] = {
        {"a set it does not know", "x\x1B-Z\xA1\xA2y", "x\uFFFD\uFFFDy"},
        {"bytes that are not UTF-8 in a UTF-8 segment", "a\x1B%G\xFF\x1B%@b", "a\uFFFDb"},
        {"a long form of old UTF-8 (six bytes)", "a\x1B%G\xFC\x85\x85\x85\x85\x85\x1B%@b",
         "a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDb"},
        {"the same in a segment that names UTF-8", "\x1B%/1\x80\x8Butf8\x02\xFC\x85\x85\x85\x85\x85",
         "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a surrogate written in UTF-8", "\x1B%G\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"a byte the set does not hold", "\x1B-G\xA1ok", "\uFFFDok"},
        {"an escape cut short at the end", "abc\x1B", "abc"},
        {"a two-byte character cut short", "ok\x1B$)B\xC6", "ok"},
        {"an extended segment longer than the text", "ok\x1B%/1\x80\xFFiso8859-1\x02\xE9", "ok\xC3\xA9"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CompoundTextToUtf8(c.text), c.utf8) << c.name;
}
