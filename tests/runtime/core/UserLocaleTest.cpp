// Names compared without case in the locale of a Turkish user, as a program
// runs once its toolkit has taken the user's locale for the C library.
#include <gtest/gtest.h>

#include <string>

#include "core/Value.h"
#include "support/LocaleScope.h"

namespace {

TEST(UserLocale, AsciiNamesMatchWithoutCaseInTurkish)
{
    struct Base : rt::Object {
        RT_CLASS(XbpPrinter, rt::Object)
    };
    const kvtest::LocaleScope turkish("tr_TR.UTF-8");
    if (!turkish.failure().empty()) GTEST_SKIP() << turkish.failure();
    struct Case {
        std::string a, b;
        bool same;
    } cases[] = {
        {"MINE", "mine", true},
        {"Clipbrd.exe", "CLIPBRD.EXE", true},
        {"OPEN", "open", true},
        {"i", "I", true},
        {"ı", "I", false},  // the dotless i and the capital with a dot are other letters
        {"İ", "i", false},
        {"mine", "mind", false},
        {"mine", "mines", false},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::iequals(c.a, c.b), c.same) << c.a << " and " << c.b;
    EXPECT_TRUE(Base().isDerivedFrom("XBPPRINTER"));
    rt::PublicSet("Kv_Lib", 1);
    EXPECT_TRUE(rt::PublicExists("KV_LIB")) << "a public variable's name";
}

}  // namespace
