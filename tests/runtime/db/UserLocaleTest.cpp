// Tables in the locale of a German and of a Turkish user, as a program runs
// once its toolkit has taken the user's locale for the C library.
#include <functional>
#include <string>

#include "DbTestSupport.h"
#include "support/LocaleScope.h"

using namespace rt;
using dbtest::field;

namespace {

class DbUserLocale : public dbtest::TempDirTest {};

// A numeric field holds its number with a point, as every reader of the
// format expects, and so do index keys made of it.
TEST_F(DbUserLocale, NumbersAreWrittenWithAPointWhereTheLocaleWritesAComma)
{
    const kvtest::LocaleScope german("de_DE.UTF-8");
    if (!german.failure().empty()) GTEST_SKIP() << german.failure();
    DbCreate("prices", Value::list({field("PRICE", "N", 10, 2)}));
    DbUseArea(true, {}, "prices");
    DbCreateIndex("byprice", "STR(PRICE,10,2)");
    struct Case {
        double put;
        std::string stored;
        double read;
        std::string key;  // of the number read
    } cases[] = {
        {1.5, "      1.50", 1.5, "      1.50"},
        {-0.25, "     -0.25", -0.25, "     -0.25"},
        {1234567.891, "1234567.89", 1234567.89, "1234567.89"},
        {-0.001, "      0.00", 0, "      0.00"},
        {123456789, "**********", 0, "      0.00"},
    };
    for (const Case& c : cases) {
        DbAppend();
        FieldPut("PRICE", c.put);
    }
    DbCommit();
    const std::string file = dbtest::readFile("prices.dbf");
    for (const Case& c : cases) {
        EXPECT_NE(file.find(c.stored), std::string::npos) << c.put;
        EXPECT_TRUE(DbSeek(c.key)) << c.key;
        EXPECT_NO_THROW(EXPECT_DOUBLE_EQ(FieldGet("PRICE").number(), c.read)) << c.stored;
    }
    DbCloseArea();
}

TEST_F(DbUserLocale, NamesWithAnIAreFoundInTurkish)
{
    const kvtest::LocaleScope turkish("tr_TR.UTF-8");
    if (!turkish.failure().empty()) GTEST_SKIP() << turkish.failure();
    ASSERT_NO_THROW(DbCreate("cities", Value::list({field("city", "c", 10), field("Id", "N", 4)})));
    DbUseArea(true, {}, "cities", "inland");
    DbCreateIndex("bycity", "city");
    DbAppend();
    FieldPut("City", "Izmir");
    FieldPut("ID", 35);
    struct Case {
        const char* what;
        std::function<Value()> got;
        Value want;
    } cases[] = {
        {"the field's stored name", [] { return FieldName(1); }, "CITY"},
        {"the field read by its name", [] { return FieldGet("city"); }, "Izmir     "},
        {"the field's place", [] { return FieldPos("iD"); }, 2},
        {"the alias", [] { return Alias(); }, "INLAND"},
        {"the area of the alias", [] { return Select("Inland") == Select(); }, true},
        {"the key from the expression", [] { return DbSeek("Izmir"); }, true},
        {"the structure's type", [] { return DbStruct().at(0).at(1); }, "C"},
    };
    for (const Case& c : cases) {
        Value got;
        EXPECT_NO_THROW(got = c.got()) << c.what;
        EXPECT_EQ(got, c.want) << c.what;
    }
}

}  // namespace
