/*
 * Tests the numbered settings table. rt::Set(n) reads a setting, rt::Set(n, v) stores v and
 * answers the previous value, and named readers such as SetCentury and SetDateFormat see the same
 * shared state. Each test holds a SettingsReset, whose destructor calls ResetSettings, so later
 * tests start from the defaults even when an assertion ends a test early.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "sys/Settings.h"

namespace {
struct SettingsReset {
    ~SettingsReset() { rt::ResetSettings(); }
};
}  // namespace

TEST(Settings, SetAnswersThePreviousValue)
{
    SettingsReset reset;
    // Setting 4 starts as "mm/dd/yy". Storing "" still answers that old text, and only the next
    // read shows the empty value.
    EXPECT_EQ(rt::Set(4).text(), "mm/dd/yy");
    EXPECT_EQ(rt::Set(4, "").text(), "mm/dd/yy");
    EXPECT_EQ(rt::Set(4).text(), "");
    EXPECT_EQ(rt::SetDateFormat(), "");

    rt::Value old = rt::Set(40, "ON");
    EXPECT_TRUE(old.isLogical());
    EXPECT_FALSE(old.logical());
    EXPECT_TRUE(rt::Set(40).logical());
    EXPECT_TRUE(rt::SetCentury());
    rt::Set(40, old);  // an answer given back restores the setting
    EXPECT_FALSE(rt::SetCentury());
    rt::Set(40, " on ");
    EXPECT_TRUE(rt::SetCentury());
    rt::Set(40, "off");
    EXPECT_FALSE(rt::SetCentury());
    rt::Set(40, true);
    EXPECT_TRUE(rt::SetCentury());
    rt::Set(40, "maybe");  // not a switch value: unchanged
    EXPECT_TRUE(rt::SetCentury());
    rt::Set(40, 7);
    EXPECT_TRUE(rt::SetCentury());

    // Setting 5 answers its default 1900 and SetEpoch then reads 1950; setting 3 likewise goes
    // from 2 to 4.
    EXPECT_EQ(rt::Set(5, 1950).number(), 1900);
    EXPECT_EQ(rt::SetEpoch(), 1950);
    EXPECT_EQ(rt::Set(3, 4).number(), 2);
    EXPECT_EQ(rt::SetDecimals(), 4);
    EXPECT_FALSE(rt::Set(1, "ON").logical());
    EXPECT_TRUE(rt::SetExact());

    EXPECT_TRUE(rt::Set(999).isNil());
    EXPECT_TRUE(rt::Set(999, "x").isNil());
}

TEST(Settings, ThreadSafe)
{
    SettingsReset reset;
    std::vector<std::thread> threads;
    // Two threads store the date format and two clear it, while all of them toggle setting 40.
    // Each snapshot must hold one whole value or the other.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) {
                rt::Set(4, t % 2 ? "dd.mm.yyyy" : "");
                rt::Set(40, i % 2 ? "ON" : "OFF");
                auto s = rt::CurrentDateSettings();
                ASSERT_TRUE(s.format.empty() || s.format == "dd.mm.yyyy");
            }
        });
    for (auto& th : threads) th.join();
}
