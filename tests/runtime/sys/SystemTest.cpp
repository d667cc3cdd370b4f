/*
 * Checks the runtime's system queries: the fixed version text and its parts, the operating system
 * name, the program name both plain and as a drive-letter path, and environment variables.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "sys/Drives.h"
#include "sys/Strings.h"
#include "sys/System.h"

TEST(System, VersionIsAtLeast1_7)
{
    EXPECT_EQ(rt::Version(), "1.90");
    // The library's test: major and minor joined by a point, read as a number.
    double v = rt::Val(rt::Version(1) + "." + rt::Version(2));
    EXPECT_DOUBLE_EQ(v, 1.9);
    EXPECT_GE(v, 1.7);
    EXPECT_EQ(rt::Version(3), "1");
}

TEST(System, OperatingSystemText)
{
    std::string os = rt::OS();
    EXPECT_EQ(os.rfind("Linux ", 0), 0u) << os;
    EXPECT_EQ(os.find("Windows"), std::string::npos);
}

TEST(System, AppNameAndEnvironment)
{
    // The drive table is reset first so that the full name is mapped through the system drives
    // into a drive-letter form, with a colon and backslash after the first character.
    rt::ResetDriveTable();
    EXPECT_EQ(rt::AppName(), "test_sys");
    std::string full = rt::AppName(true);
    ASSERT_GE(full.size(), 3u);
    EXPECT_EQ(full.substr(1, 2), ":\\") << full;
    EXPECT_EQ(full.substr(full.size() - 9), "\\test_sys");
    ::setenv("KV_SYS_TEST_VAR", "value 1", 1);
    EXPECT_EQ(rt::GetEnv("KV_SYS_TEST_VAR"), "value 1");
    ::unsetenv("KV_SYS_TEST_VAR");
    // An unset variable reads as empty text.
    EXPECT_EQ(rt::GetEnv("KV_SYS_TEST_VAR"), "");
}
