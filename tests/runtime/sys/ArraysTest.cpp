/*
 * Checks AScan and ASort on runtime arrays. AScan returns the 1-based position of the first match,
 * or 0, and string matching follows the SET_EXACT setting, which is reset afterwards. ASort sorts
 * in place, either by a default order across types or by a block that answers whether its first
 * argument goes before its second.
 */
#include <gtest/gtest.h>

#include "core/Date.h"
#include "sys/Arrays.h"
#include "sys/Settings.h"
#include "sys/Strings.h"

using rt::Value;

TEST(Arrays, AScanComparesLikeTheRuntime)
{
    Value a = Value::list({"C: DATA", "D:", 3, rt::DateFromYMD(2026, 12, 14), true, Value()});
    // With exact off, a search string matches an element that starts with it; a search longer than
    // the element does not match.
    EXPECT_EQ(rt::AScan(a, "C"), 1);  // a prefix matches with exact off
    EXPECT_EQ(rt::AScan(a, "D"), 2);
    EXPECT_EQ(rt::AScan(a, "E"), 0);
    EXPECT_EQ(rt::AScan(a, "C: DATA and more"), 0);
    EXPECT_EQ(rt::AScan(a, 3), 3);
    EXPECT_EQ(rt::AScan(a, 3.0), 3);
    // Numbers match across int and double, but a string never matches a number.
    EXPECT_EQ(rt::AScan(a, "3"), 0);  // types must agree
    EXPECT_EQ(rt::AScan(a, rt::DateFromYMD(2026, 12, 14)), 4);
    EXPECT_EQ(rt::AScan(a, true), 5);
    EXPECT_EQ(rt::AScan(a, Value()), 6);
    // The third argument is a 1-based start and the fourth a count. Start 2 skips "C: DATA"; count
    // 2 stops before the 3.
    EXPECT_EQ(rt::AScan(a, "C", 2), 0);  // from the second element on
    EXPECT_EQ(rt::AScan(a, 3, 1, 2), 0);  // only the first two
    EXPECT_EQ(rt::AScan(Value::list({}), "x"), 0);
    EXPECT_EQ(rt::AScan(Value("not an array"), "x"), 0);

    rt::Set(rt::SET_EXACT, "ON");
    EXPECT_EQ(rt::AScan(a, "C"), 0);
    // With exact on, "C" no longer matches as a prefix, and trailing blanks of the search are
    // ignored.
    EXPECT_EQ(rt::AScan(a, "D:   "), 2);  // trailing blanks do not count
    rt::ResetSettings();

    // A block gets the element and its index.
    EXPECT_EQ(rt::AScan(a, Value(rt::Block([](const rt::Array& args) {
                  // args holds the element, then its 1-based index, so this block matches at
                  // position 3.
                  return Value(args.at(0).isNumber() && args.at(1).number() == 3);
              }))),
              3);
    // Arrays by identity.
    Value inner = Value::list({1});
    Value b = Value::list({Value::list({1}), inner});
    // The equal but separate array at position 1 is passed over.
    EXPECT_EQ(rt::AScan(b, inner), 2);
}

TEST(Arrays, ASortDefaultAndWithBlock)
{
    Value a = Value::list({"pear", 3, "Apple", 1, rt::DateFromYMD(2020, 1, 1), false, "apple", 2});
    rt::ASort(a);
    // The default order is logicals, then dates, then numbers, then strings compared
    // case-sensitively.
    Value want = Value::list({false, rt::DateFromYMD(2020, 1, 1), 1, 2, 3, "Apple", "apple", "pear"});
    ASSERT_EQ(a.size(), want.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a.at(i) == want.at(i)) << i;

    // Rows by their upper-cased first column, as the tree selector sorts folders (stable).
    Value rows = Value::list({Value::list({"beta", 1}), Value::list({"Alpha", 2}), Value::list({"ALPHA", 3}),
                              Value::list({"gamma", 4})});
    // The sort is stable: "Alpha" and "ALPHA", equal once upper-cased, keep their input order, 2
    // then 3.
    rt::ASort(rows, 1, -1, Value(rt::Block([](const rt::Array& args) {
                  return Value(rt::Upper(args.at(0).at(0).text()) < rt::Upper(args.at(1).at(0).text()));
              })));
    std::vector<double> order;
    for (std::size_t i = 0; i < rows.size(); ++i) order.push_back(rows.at(i).at(1).number());
    EXPECT_EQ(order, (std::vector<double>{2, 3, 1, 4}));

    // Descending by block; part of the array only.
    Value n = Value::list({5, 1, 4, 2, 3});
    // Start 2 and count 3 sort only 1, 4, 2 into 4, 2, 1, leaving 5 and 3 in place.
    rt::ASort(n, 2, 3, Value(rt::Block([](const rt::Array& args) {
                  return Value(args.at(0).number() > args.at(1).number());
              })));
    std::vector<double> got;
    for (std::size_t i = 0; i < n.size(); ++i) got.push_back(n.at(i).number());
    EXPECT_EQ(got, (std::vector<double>{5, 4, 2, 1, 3}));
}

TEST(Arrays, ASortSurvivesAnInconsistentBlock)
{
    Value a(rt::Array{});
    for (int i = 0; i < 200; ++i) {
        const Value element(i % 17);
        a.array()->push_back(element);
    }
    int calls = 0;
    // The block answers true on every third call whatever its arguments. The sort must still end
    // with all 200 elements, whose sum is 11 × 136 + 78 = 1574.
    rt::ASort(a, 1, -1, Value(rt::Block([&calls](const rt::Array&) { return Value(++calls % 3 == 0); })));
    EXPECT_EQ(a.size(), 200u);
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a.at(i).number();
    double want = 0;
    for (int i = 0; i < 200; ++i) want += i % 17;
    EXPECT_EQ(sum, want);  // the same elements, in some order
}
