/*
 * Checks the byte conversions: L2Bin and I2Bin write 4 and 2 bytes, lowest first, and Bin2L, Bin2I
 * and Bin2U read them back. Var2Bin and Bin2Var turn any value into a byte string and back,
 * keeping shared arrays shared and cutting references back to an enclosing array to NIL. The
 * Bin2Var tests feed truncated, padded and hand-built strings, the latter placed behind the 4-byte
 * header of Var2Bin of NIL, and expect plain NIL. The last test uses systest::AllocatedBytes to
 * show that decoding leaves no memory behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/Date.h"
#include "sys/Binary.h"
#include "SysTestSupport.h"

using rt::Value;

namespace {
// Casts through unsigned char so that values above 127 keep their bits.
std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int x : b) s += char(static_cast<unsigned char>(x));
    return s;
}

// Same type and contents, arrays compared element by element.
bool same(const Value& a, const Value& b)
{
    if (a.type() != b.type()) return false;
    // Numbers compare bit for bit, so 0 and -0 differ, while any NaN matches any NaN.
    if (a.isNumber()) {
        double x = a.number(), y = b.number();
        if (std::isnan(x)) return std::isnan(y);
        return std::memcmp(&x, &y, sizeof x) == 0;  // -0 stays -0
    }
    if (!a.isArray()) return a == b;
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a.at(i), b.at(i))) return false;
    return true;
}
}  // namespace

TEST(Binary, NumbersToBytesAndBack)
{
    EXPECT_EQ(rt::L2Bin(0), bytes({0, 0, 0, 0}));
    EXPECT_EQ(rt::L2Bin(1), bytes({1, 0, 0, 0}));
    EXPECT_EQ(rt::L2Bin(-1), bytes({0xff, 0xff, 0xff, 0xff}));
    // The lowest byte comes first: 0x12345678 gives 78 56 34 12.
    EXPECT_EQ(rt::L2Bin(0x12345678), bytes({0x78, 0x56, 0x34, 0x12}));
    // 4294967295, beyond the signed range, writes the same four 0xff bytes as -1.
    EXPECT_EQ(rt::L2Bin(4294967295.0), bytes({0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(rt::L2Bin(2.9), bytes({2, 0, 0, 0}));  // the whole part
    EXPECT_EQ(rt::I2Bin(-2), bytes({0xfe, 0xff}));
    EXPECT_EQ(rt::I2Bin(513), bytes({1, 2}));

    EXPECT_EQ(rt::Bin2I(bytes({0xff, 0xff})), -1);
    EXPECT_EQ(rt::Bin2I(bytes({1, 2})), 513);
    // Bin2I reads two bytes as signed, so 00 80 is -32768.
    EXPECT_EQ(rt::Bin2I(bytes({0x00, 0x80})), -32768);
    EXPECT_EQ(rt::Bin2I(bytes({5})), 5);  // short: zero-padded
    EXPECT_EQ(rt::Bin2L(bytes({0xff, 0xff, 0xff, 0xff})), -1);
    EXPECT_EQ(rt::Bin2L(bytes({0, 0, 0, 0x80})), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(rt::Bin2L(""), 0);
    // Bin2U reads the four bytes that Bin2L takes as -1 as unsigned.
    EXPECT_EQ(rt::Bin2U(bytes({0xff, 0xff, 0xff, 0xff})), 4294967295u);
    EXPECT_EQ(rt::Bin2U(bytes({1, 0, 0, 0, 9, 9})), 1u);  // only the first four bytes
    for (double n : {0.0, 1.0, -1.0, 123456.0, -123456.0, 2147483647.0, -2147483648.0})
        EXPECT_EQ(rt::Bin2L(rt::L2Bin(n)), n);
    for (double n : {0.0, 1.0, -1.0, 32767.0, -32768.0}) EXPECT_EQ(rt::Bin2I(rt::I2Bin(n)), n);
}

TEST(Binary, Var2BinRoundTripsEveryValueType)
{
    Value values[] = {
        Value(),
        Value(true),
        Value(false),
        Value(0),
        Value(-0.0),
        Value(1.5),
        Value(-123456789.125),
        Value(1e300),
        Value(std::numeric_limits<double>::infinity()),
        Value(std::numeric_limits<double>::quiet_NaN()),
        Value(""),
        Value("abc"),
        Value(std::string("nul\0inside\xff", 11)),
        Value(std::string(100000, 'x')),
        Value(rt::Date{}),
        Value(rt::DateFromYMD(2026, 12, 14)),
        Value(rt::DateFromYMD(1, 1, 1)),
        Value(rt::Array{}),
        Value::list({1, "two", rt::DateFromYMD(2000, 2, 29), Value::list({true, Value(), Value::list({})})}),
    };
    // Each value must come back with the same type and contents, including -0, NaN, embedded NUL
    // bytes, the empty date and nested arrays.
    for (const Value& v : values) {
        Value back = rt::Bin2Var(rt::Var2Bin(v));
        EXPECT_TRUE(same(v, back)) << "type " << v.valType();
    }
}

TEST(Binary, SharedArraysStaySharedAndSelfReferencesAreCut)
{
    Value shared = Value::list({1, 2});
    Value outer = Value::list({shared, shared, Value::list({1, 2})});
    Value back = rt::Bin2Var(rt::Var2Bin(outer));
    ASSERT_EQ(back.size(), 3u);
    // Two references to one array decode to one shared array, while an equal but separate array
    // stays separate.
    EXPECT_TRUE(back.at(0) == back.at(1));   // one array twice
    EXPECT_FALSE(back.at(0) == back.at(2));  // an equal but other array
    EXPECT_TRUE(same(back, outer));

    // self holds itself directly and again through a nested array. After decoding, both references
    // back are NIL, while shared still decodes to one array referenced twice.
    Value self = Value::list({7});
    self.array()->push_back(self);  // contains itself
    self.array()->push_back(Value::list({self, shared, shared}));
    Value selfBack = rt::Bin2Var(rt::Var2Bin(self));
    ASSERT_EQ(selfBack.size(), 3u);
    EXPECT_EQ(selfBack.at(0).number(), 7);
    EXPECT_TRUE(selfBack.at(1).isNil());  // the reference back is cut
    Value inner = selfBack.at(2);
    ASSERT_EQ(inner.size(), 3u);
    EXPECT_TRUE(inner.at(0).isNil());
    EXPECT_TRUE(inner.at(1) == inner.at(2));
    EXPECT_TRUE(same(inner.at(1), shared));
    // Clearing drops the references that self holds to itself, so its storage can be freed.
    self.array()->clear();  // break the cycles so nothing leaks

    // The decoded array must not reference itself: dropping its only Value frees it.
    std::weak_ptr<rt::Array> watch = selfBack.array();
    selfBack = Value();
    EXPECT_TRUE(watch.expired());
}

TEST(Binary, ObjectsAndBlocksComeBackAsNil)
{
    Value object(std::make_shared<rt::Object>());
    Value block(rt::Block([](const rt::Array&) { return Value(1); }));
    // Objects and blocks decode to NIL, also inside an array, without disturbing their neighbours.
    EXPECT_TRUE(rt::Bin2Var(rt::Var2Bin(object)).isNil());
    EXPECT_TRUE(rt::Bin2Var(rt::Var2Bin(block)).isNil());
    Value inArray = rt::Bin2Var(rt::Var2Bin(Value::list({object, 5, block})));
    ASSERT_EQ(inArray.size(), 3u);
    EXPECT_TRUE(inArray.at(0).isNil());
    EXPECT_EQ(inArray.at(1).number(), 5);
    EXPECT_TRUE(inArray.at(2).isNil());
}

TEST(Binary, Bin2VarRejectsForeignData)
{
    Value v = Value::list({1, "text", Value::list({rt::DateFromYMD(2026, 1, 1)})});
    std::string good = rt::Var2Bin(v);
    EXPECT_TRUE(same(rt::Bin2Var(good), v));
    // Every proper prefix of a good string, and the good string with an extra byte, must decode to
    // NIL.
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_TRUE(rt::Bin2Var(good.substr(0, n)).isNil()) << n;
    EXPECT_TRUE(rt::Bin2Var(good + "x").isNil());
    EXPECT_TRUE(rt::Bin2Var("").isNil());
    EXPECT_TRUE(rt::Bin2Var("plain registry text").isNil());
    // The first 4 bytes of Var2Bin of NIL serve as the header for the hand-built inputs below.
    std::string header = rt::Var2Bin(Value()).substr(0, 4);
    EXPECT_TRUE(rt::Bin2Var(header + "A" + bytes({0xff, 0xff, 0xff, 0x7f})).isNil());  // a count beyond the data
    EXPECT_TRUE(rt::Bin2Var(header + "R" + bytes({0, 0, 0, 0})).isNil());              // no array to refer to
    EXPECT_TRUE(rt::Bin2Var(header + "A" + bytes({1, 0, 0, 0}) + "R" + bytes({0, 0, 0, 0})).isNil());  // itself
    EXPECT_TRUE(rt::Bin2Var(header + "L" + bytes({2})).isNil());
    EXPECT_TRUE(rt::Bin2Var(header + "Z").isNil());

    // Deep nesting: arrays below 1,000 levels come back; deeper ones are cut to NIL.
    Value deep = Value::list({});
    for (int i = 0; i < 1500; ++i) deep = Value::list({deep});
    // 1500 nested arrays come back as 1000 array levels, with NIL where the next level would be.
    Value back = rt::Bin2Var(rt::Var2Bin(deep));
    ASSERT_TRUE(back.isArray());
    int depth = 0;
    Value cur = back;
    while (cur.isArray() && cur.size() == 1) {
        cur = cur.at(0);
        ++depth;
    }
    EXPECT_EQ(depth, 1000);
    EXPECT_TRUE(cur.isNil());
    // 5000 'A' bytes after the header must still decode to NIL.
    std::string bomb = header + std::string(5000, 'A');  // nested arrays with garbage counts
    EXPECT_TRUE(rt::Bin2Var(bomb).isNil());
}

TEST(Binary, Bin2VarLeavesNothingAllocatedWhateverTheInput)
{
    std::string header = rt::Var2Bin(Value()).substr(0, 4);
    // selfRef and deepSelf refer back to an enclosing array, written holds a self-containing array
    // twice, and the rest are padded or truncated copies.
    std::string selfRef = header + "A" + bytes({2, 0, 0, 0}) + "N" + std::string(8, '\0') + "R" + bytes({0, 0, 0, 0});
    std::string deepSelf = header + "A" + bytes({1, 0, 0, 0}) + "A" + bytes({1, 0, 0, 0}) + "R" + bytes({0, 0, 0, 0});
    Value self = Value::list({"x"});
    self.array()->push_back(self);
    std::string written = rt::Var2Bin(Value::list({self, self}));
    self.array()->clear();
    const std::string inputs[] = {selfRef, selfRef + "U", deepSelf, written, written + "trailing",
                                  written.substr(0, written.size() - 1)};
    // One warm-up pass lets any lasting allocations happen before the count is taken.
    for (const std::string& in : inputs) (void)rt::Bin2Var(in);  // first calls may allocate for good

    std::size_t before = systest::AllocatedBytes();
    for (int i = 0; i < 20000; ++i)
        for (const std::string& in : inputs) (void)rt::Bin2Var(in);
    std::size_t after = systest::AllocatedBytes();
    // 120000 decodes may grow the allocated total by less than 64 KiB, so no input, cyclic or
    // broken, may leave memory behind.
    EXPECT_LT(after, before + 64 * 1024) << "before " << before << ", after " << after;
}
