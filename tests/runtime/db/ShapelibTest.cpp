// Our tables are real dBASE files: shapelib reads what we write, and we read
// what shapelib writes.
#include <shapefil.h>

#include "DbTestSupport.h"
#include "core/Date.h"

using namespace rt;
using dbtest::field;

namespace {
class DbShapelib : public dbtest::TempDirTest {};
}  // namespace

TEST_F(DbShapelib, ShapelibReadsOurTables)
{
    // One field of each type is used: character, numeric without and with decimals, date and
    // logical.
    DbCreate("ours", Value::list({field("NAME", "C", 12), field("COUNT", "N", 6), field("PRICE", "N", 10, 2),
                                  field("WHEN", "D", 8), field("OK", "L", 1)}));
    DbUseArea(true, {}, "ours");
    const struct {
        const char* name;
        int count;
        double price;
        int year;
        bool ok;
    } rows[] = {{"apple", 3, 1.25, 2024, true}, {"pear", -12, 1000.5, 1999, false}, {"", 0, 0, 0, false}};
    for (const auto& r : rows) {
        DbAppend();
        FieldPut("NAME", r.name);
        FieldPut("COUNT", r.count);
        FieldPut("PRICE", r.price);
        // The third row leaves WHEN unwritten and NAME empty.
        if (r.year) FieldPut("WHEN", DateFromYMD(r.year, 12, 31));
        FieldPut("OK", r.ok);
    }
    DbCloseArea();

    // Opened only after DbCloseArea, so the header and records are on disk.
    DBFHandle h = DBFOpen("ours.dbf", "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 3);
    ASSERT_EQ(DBFGetFieldCount(h), 5);
    char name[XBASE_FLDNAME_LEN_READ + 1];
    int width = 0, decimals = 0;
    // shapelib reports a numeric field without decimals as FTInteger and one with decimals as
    // FTDouble.
    EXPECT_EQ(DBFGetFieldInfo(h, 0, name, &width, &decimals), FTString);
    EXPECT_STREQ(name, "NAME");
    EXPECT_EQ(width, 12);
    EXPECT_EQ(DBFGetFieldInfo(h, 1, name, &width, &decimals), FTInteger);
    EXPECT_EQ(DBFGetFieldInfo(h, 2, name, &width, &decimals), FTDouble);
    EXPECT_EQ(decimals, 2);
    EXPECT_EQ(DBFGetFieldInfo(h, 3, name, &width, &decimals), FTDate);
    EXPECT_EQ(DBFGetFieldInfo(h, 4, name, &width, &decimals), FTLogical);
    EXPECT_EQ(DBFGetNativeFieldType(h, 3), 'D');

    EXPECT_STREQ(DBFReadStringAttribute(h, 0, 0), "apple");
    EXPECT_EQ(DBFReadIntegerAttribute(h, 0, 1), 3);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 0, 2), 1.25);
    // shapelib returns a date as its raw stored text.
    EXPECT_STREQ(DBFReadStringAttribute(h, 0, 3), "20241231");
    EXPECT_STREQ(DBFReadLogicalAttribute(h, 0, 4), "T");
    EXPECT_STREQ(DBFReadStringAttribute(h, 1, 0), "pear");
    EXPECT_EQ(DBFReadIntegerAttribute(h, 1, 1), -12);
    EXPECT_DOUBLE_EQ(DBFReadDoubleAttribute(h, 1, 2), 1000.5);
    EXPECT_STREQ(DBFReadLogicalAttribute(h, 1, 4), "F");
    // shapelib treats the all-blank NAME of the third record as NULL.
    EXPECT_TRUE(DBFIsAttributeNULL(h, 2, 0));
    DBFClose(h);
}

TEST_F(DbShapelib, WeReadShapelibTables)
{
    DBFHandle h = DBFCreate("theirs.dbf");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(DBFAddField(h, "LABEL", FTString, 20, 0), 0);
    ASSERT_EQ(DBFAddField(h, "QTY", FTInteger, 8, 0), 1);
    ASSERT_EQ(DBFAddField(h, "AMOUNT", FTDouble, 14, 4), 2);
    ASSERT_EQ(DBFAddField(h, "FLAG", FTLogical, 1, 0), 3);
    ASSERT_EQ(DBFAddNativeFieldType(h, "DAY", 'D', 8, 0), 4);
    // shapelib counts records from 0, so its record i is record i + 1 here.
    for (int i = 0; i < 100; ++i) {
        std::string label = "item " + std::to_string(i);
        DBFWriteStringAttribute(h, i, 0, label.c_str());
        DBFWriteIntegerAttribute(h, i, 1, i * 3 - 50);
        DBFWriteDoubleAttribute(h, i, 2, i / 8.0);
        DBFWriteLogicalAttribute(h, i, 3, i % 2 ? 'T' : 'F');
        char day[] = "20260101";  // shapelib 1.5 writes no dates of its own
        DBFWriteAttributeDirectly(h, i, 4, day);
    }
    DBFClose(h);

    // Opened in a new area, shared and read-only.
    DbUseArea(true, {}, "theirs", "T", true, true);
    EXPECT_EQ(RecCount(), 100);
    EXPECT_EQ(FCount(), 5);
    // FieldName counts from 1, so 3 is the third added field.
    EXPECT_EQ(FieldName(3), "AMOUNT");
    long n = 0;
    for (DbGoTop(); !Eof(); DbSkip(), ++n) {
        std::string label = "item " + std::to_string(n);
        // Character values come back padded to the width of 20 that shapelib declared.
        label.resize(20, ' ');
        EXPECT_EQ(FieldGet("LABEL").text(), label);
        EXPECT_EQ(FieldGet("QTY").number(), n * 3 - 50);
        EXPECT_DOUBLE_EQ(FieldGet("AMOUNT").number(), double(n) / 8.0);
        EXPECT_EQ(FieldGet("FLAG").logical(), n % 2 == 1);
        EXPECT_EQ(FieldGet("DAY").date(), DateFromYMD(2026, 1, 1));
    }
    EXPECT_EQ(n, 100);
}

TEST_F(DbShapelib, ShapelibSeesOurAppendsAfterTheHeaderUpdate)
{
    DbCreate("grow", Value::list({field("V", "N", 5)}));
    DbUseArea(true, {}, "grow", "G", true, false);
    for (int i = 0; i < 10; ++i) {
        DbAppend();
        FieldPut("V", i);
    }
    // shapelib reads the file while this area still holds it open in shared mode. The count of 10
    // shows the record count in the header is already on disk.
    DBFHandle h = DBFOpen("grow.dbf", "rb");  // while still open here
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 10);
    EXPECT_EQ(DBFReadIntegerAttribute(h, 9, 0), 9);
    DBFClose(h);
}
