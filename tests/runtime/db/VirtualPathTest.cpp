/*
 * Checks that a table named by the drive-letter path rt::ToVirtual gives for a temporary folder is
 * created, opened and written in that real folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DbTestSupport.h"
#include "db/Db.h"
#include "sys/Paths.h"

namespace {
class DbVirtualPath : public dbtest::TempDirTest {};
}  // namespace

TEST_F(DbVirtualPath, DriveLetterNamesReachTheRealFolder)
{
    // The program names tables as "C:\...\Name.dbf"; they land in the real folder.
    std::string virt = rt::ToVirtual((dir() / "Struct").string());
    ASSERT_EQ(virt.substr(1, 2), ":\\");
    rt::DbCreate(virt, rt::Value::list({rt::Value::list({"NAME", "C", 10, 0})}));
    EXPECT_TRUE(std::filesystem::exists(dir() / "Struct.dbf"));
    // Opening by the name with an upper-case .DBF suffix still reaches the Struct.dbf that
    // DbCreate made.
    rt::DbUseArea(true, "", virt + ".DBF", "S", false, false);
    rt::DbAppend();
    rt::FieldPut("NAME", "x");
    EXPECT_EQ(rt::RecCount(), 1);
    rt::DbCloseArea();
}
