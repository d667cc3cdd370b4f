// The runtime in the locale of a German user, as a program runs once its
// toolkit has taken the user's locale for the C library.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/LocaleScope.h"
#include "sys/Numbers.h"
#include "sys/Settings.h"
#include "sys/Strings.h"

namespace {

TEST(UserLocale, NumbersKeepTheirPointWhereTheLocaleWritesAComma)
{
    const kvtest::LocaleScope german("de_DE.UTF-8");
    if (!german.failure().empty()) GTEST_SKIP() << german.failure();
    struct Case {
        const char* what;
        std::function<std::string()> text;
        std::string want;
    } cases[] = {
        {"Str of a fraction", [] { return rt::Str(2.5); }, "         2.50"},
        {"Str with decimals", [] { return rt::Str(-1234.5, 10, 3); }, " -1234.500"},
        {"Str rounding half away", [] { return rt::Str(1.005, 5, 2); }, " 1.01"},
        {"Str of a negative zero", [] { return rt::Str(-0.001, 6, 2); }, "  0.00"},
        {"Str too wide", [] { return rt::Str(1234.5, 6, 2); }, "******"},
        {"Str of a whole number", [] { return rt::Str(7); }, "         7"},
        {"Val of a fraction", [] { return rt::Str(rt::Val("2.5"), 6, 3); }, " 2.500"},
        {"Val stops at a comma", [] { return rt::Str(rt::Val("-3,75"), 6, 3); }, "-3.000"},
        {"Val with a sign and blanks", [] { return rt::Str(rt::Val("  +0.125x"), 6, 3); }, " 0.125"},
        {"Round to hundredths", [] { return rt::Str(rt::Round(2.675, 2), 6, 3); }, " 2.680"},
        {"the decimals setting", [] {
             rt::Set(rt::SET_DECIMALS, 4);
             std::string s = rt::Str(10.0 / 4);
             rt::ResetSettings();
             return s;
         }, "         2.5000"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text(), c.want) << c.what;
    EXPECT_EQ(rt::Val("1.90"), 1.9) << "a version read as a number";
}

}  // namespace
