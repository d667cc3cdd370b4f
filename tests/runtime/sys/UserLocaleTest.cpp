// The runtime in the locale of a German and of a Turkish user, as a program
// runs once its toolkit has taken the user's locale for the C library.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "SysTestSupport.h"
#include "support/LocaleScope.h"
#include "sys/Drives.h"
#include "sys/Files.h"
#include "sys/Numbers.h"
#include "sys/Paths.h"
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

// Names of folders, drives and settings fold ASCII letters alike in every
// locale: in Turkish the C library's capital of 'i' is no ASCII letter.
TEST(UserLocale, AsciiNamesChangeCaseAlikeInTurkish)
{
    systest::TempDir tmp;
    const systest::DriveTableScope drives({{'C', "/", rt::DriveKind::Fixed, "", ""},
                                           {'I', tmp.path(), rt::DriveKind::Fixed, "", ""}});
    const kvtest::LocaleScope turkish("tr_TR.UTF-8");
    if (!turkish.failure().empty()) GTEST_SKIP() << turkish.failure();
    struct Case {
        std::string folder, renamed;
    } cases[] = {
        {"mine", "MINE"},
        {"LIST", "list"},
        {"Nişan", "NİŞAN"},  // the Turkish letters outside ASCII are no business of ASCII's rule
        {"äpfel", "ÄPFEL"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::mkdir((tmp / c.folder).c_str(), 0755), 0) << c.folder;
        EXPECT_EQ(rt::FRename("I:\\" + c.folder, "I:\\" + c.renamed), 0) << c.folder;
        const std::vector<std::string> names = systest::entriesOf(tmp.path());
        EXPECT_EQ(names, std::vector<std::string>{c.renamed}) << c.folder;
        for (const std::string& name : names) ::rmdir((tmp / name).c_str());
    }
    EXPECT_EQ(rt::ToNative("i:\\list"), tmp / "list") << "a drive letter typed small";
    EXPECT_NO_THROW(rt::CurDrive("i"));
    EXPECT_EQ(rt::CurDrive(), "I");
}

}  // namespace
