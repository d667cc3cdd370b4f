#include <gtest/gtest.h>

#include "sys/Mask.h"

TEST(Mask, WindowsRulesTable)
{
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        // "*" and "*.*" match every name, with or without a dot.
        {"*", "readme", true},
        {"*", "a.b.c", true},
        {"*.*", "readme", true},
        {"*.*", "Alpha.TXT", true},
        {"*.*", ".bashrc", true},
        // "*." matches only names without an extension.
        {"*.", "readme", true},
        {"*.", "Program Files", true},
        {"*.", "notes.txt", false},
        {"*.", "python3.11", false},
        {"*.", ".bashrc", false},
        {"*.", "trailing.", true},
        {"*.", ".", true},
        {"*.", "..", true},
        // Extensions, without regard to case; '*' before '.' stops at the last dot.
        {"*.prg", "MAIN.PRG", true},
        {"*.PRG", "main.prg", true},
        {"*.prg", "a.b.prg", true},
        {"*.prg", "main.prg.bak", false},
        {"*.prg", "mainprg", false},
        {"M*.prg", "Menu.prg", true},
        {"M*.prg", "amenu.prg", false},
        // '?' is one character, or nothing at a dot or the end.
        {"??.txt", "a.txt", true},
        {"??.txt", "ab.txt", true},
        {"??.txt", "abc.txt", false},
        {"a?", "a", true},
        {"a?", "ab", true},
        {"a?", "abc", false},
        {"file.?", "file", true},
        {"file.?", "file.c", true},
        {"file.?", "file.cc", false},
        {"file.?", "filex", false},
        {"?x", "xx", true},
        {"?x", "x", false},
        // '.' before a wildcard may stand for nothing at the end.
        {"abc.*", "abc", true},
        {"abc.*", "abc.def", true},
        {"abc.*", "abcd", false},
        // Plain names.
        {"KTOOL.DBF", "ktool.dbf", true},
        {"KTOOL.DBF", "ktool.dbf2", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*a", "banana", true},
        {"", "x", false},
        // A mask is a virtual name: an escape is its byte, never a wildcard.
        {"a|2A", "a*", true},
        {"a|2A", "ab", false},
        {"a|3F*", "a?x", true},
        {"a|3F*", "abx", false},
        {"*|5c*", "victim\\sub", true},
        {"*|5c*", "victim", false},
        {"a|b", "a|b", true},  // no escape: the bar itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::MaskMatch(c.name, c.mask), c.match) << "mask \"" << c.mask << "\" name \"" << c.name << "\"";
}

TEST(Mask, WildcardTest)
{
    EXPECT_TRUE(rt::HasWildcards("*.prg"));
    EXPECT_TRUE(rt::HasWildcards("a?"));
    EXPECT_FALSE(rt::HasWildcards("C:\\Data\\a.txt"));
}
