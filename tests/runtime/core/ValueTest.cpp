/*
 * Tests for rt::Value and rt::Date: which values count as empty, arrays shared by reference and
 * compared by identity, a block that drops its own holder while it runs, class and public variable
 * names matched without case, and eight-character date strings that round-trip, reject invalid
 * days and keep the empty date empty under AddDays. Each test builds its values directly and
 * checks them with gtest expectations.
 */
#include <gtest/gtest.h>

#include "core/Date.h"
#include "core/Value.h"

using rt::Value;

TEST(Value, EmptyRuleCoversEveryType)
{
    // Each case pairs a value with what rt::Empty must say: false, zero, a string of blanks only,
    // the default date and an empty array are empty, while a list holding one nil, a block and an
    // object are not.
    struct Case {
        Value v;
        bool empty;
    } cases[] = {
        {Value(), true},           {Value(false), true},        {Value(true), false},
        {Value(0), true},          {Value(0.0), true},          {Value(-1), false},
        {Value(""), true},         {Value("  \t\r\n "), true},  {Value(" x "), false},
        {Value(rt::Date{}), true}, {Value(rt::DateFromYMD(2026, 12, 14)), false},
        {Value(rt::Array{}), true}, {Value::list({Value()}), false},
        {Value(rt::Block([](const rt::Array&) { return Value(); })), false},
        {Value(std::make_shared<rt::Object>()), false},
    };
    // The value's type is printed so a failing case can be told apart.
    for (const auto& c : cases) EXPECT_EQ(rt::Empty(c.v), c.empty) << "type " << c.v.valType();
}

TEST(Value, ArraysAreSharedByReference)
{
    Value a = Value::list({1, 2});
    // b copies the handle, not the array, so a write through b.array() is seen through a.
    Value b = a;
    (*b.array())[0] = 42;
    EXPECT_EQ(a.at(0).number(), 42);
    EXPECT_TRUE(a == b);
    // Equality of arrays is identity, not contents.
    EXPECT_FALSE(a == Value::list({42, 2}));  // another array with the same contents
    // An index past the end gives nil.
    EXPECT_TRUE(a.at(7).isNil());
}

TEST(Value, BlockMayReplaceItselfWhileRunning)
{
    Value slot;
    // The test passes only if eval keeps the running block alive after slot lets go of it and
    // still returns 21 * 2 = 42.
    slot = Value(rt::Block([&slot](const rt::Array& args) {
        slot = Value();  // drops the only other reference
        return Value(args.at(0).number() * 2);
    }));
    EXPECT_EQ(slot.eval({21}).number(), 42);
    EXPECT_TRUE(slot.isNil());
}

TEST(Value, ClassNamesMatchWithoutCase)
{
    struct Base : rt::Object {
        RT_CLASS(XbpStatic, rt::Object)
    };
    struct Derived : Base {
        RT_CLASS(KvStatic, Base)
    };
    Derived d;
    // className gives the most derived RT_CLASS name; isDerivedFrom matches any name on the chain
    // in any case, and an unrelated class is false.
    EXPECT_EQ(d.className(), "KvStatic");
    EXPECT_TRUE(d.isDerivedFrom("xbpstatic"));
    EXPECT_TRUE(d.isDerivedFrom("KVSTATIC"));
    EXPECT_FALSE(d.isDerivedFrom("XbpDialog"));
}

TEST(Value, PublicVariablesIgnoreCase)
{
    // Names that differ only in case reach one variable, so 7 replaces 0 and reads back under the
    // first spelling.
    rt::PublicSet("Kv_Debug", 0);
    EXPECT_TRUE(rt::PublicExists("KV_DEBUG"));
    rt::PublicSet("kv_debug", 7);
    EXPECT_EQ(rt::PublicGet("Kv_Debug").number(), 7);
    EXPECT_TRUE(rt::PublicGet("NoSuchVariable").isNil());
}

// 20000229 is valid and 19000229 is not, because 1900 is not a leap year; any text that is not
// exactly eight digits is refused, and years run from 0001 to 9999.
TEST(Date, RoundTripsAndRejectsInvalidDays)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"20261214", true}, {"20000229", true}, {"19000229", false}, {"20261301", false},
                 {"00010101", true}, {"99991231", true}, {"2026121", false},  {"        ", false},
                 {"2026a214", false}, {"20240229xyz", false}, {"202402291", false}, {"", false},
                 {"100001231", false}};
    for (const auto& c : cases) {
        // An invalid text gives the empty date; a valid one must format back to the same eight
        // characters.
        rt::Date d = rt::StoD(c.text);
        EXPECT_EQ(!d.isEmpty(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(rt::DtoS(d), c.text);
        }
    }
    // The empty date formats as eight blanks.
    EXPECT_EQ(rt::DtoS({}), "        ");
    // julian counts days, so neighbouring days differ by 1, across a month end and a year end
    // alike.
    EXPECT_EQ(rt::StoD("20261215").julian - rt::StoD("20261214").julian, 1);
    EXPECT_EQ(rt::StoD("20250101").julian - rt::StoD("20241231").julian, 1);
}

TEST(Date, AddDaysKeepsTheEmptyDateEmpty)
{
    // Stepping across a leap day and through the 366 days of 2000 must land exactly, while the
    // empty date, a step outside 00010101 to 99991231, or an offset of 2^40 days gives the empty
    // date.
    struct Case {
        const char* from;
        long long days;
        const char* to;  // blanks: the empty date
    } cases[] = {
        {"20240228", 1, "20240229"},   {"20240229", 1, "20240301"},        {"20250101", -1, "20241231"},
        {"20261214", 0, "20261214"},   {"20000101", 366, "20010101"},      {"        ", 1, "        "},
        {"        ", -1, "        "},  {"        ", 0, "        "},        {"00010101", -1, "        "},
        {"99991231", 1, "        "},   {"20261214", 1LL << 40, "        "}, {"20261214", -(1LL << 40), "        "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::DtoS(rt::AddDays(rt::StoD(c.from), c.days)), c.to) << c.from << " + " << c.days;
}
