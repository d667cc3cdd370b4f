// Tables, work areas, fields, navigation, memo, structure-extended tables.
#include <filesystem>
#include <thread>

#include "DbTestSupport.h"
#include "core/Date.h"
#include "db/DbError.h"

using namespace rt;
using dbtest::field;

namespace {

class DbTable : public dbtest::TempDirTest {};

void makePeople()
{
    // SALARY is given with a lower-case type letter, and NOTES is a memo, so a .dbt is made beside
    // the .dbf.
    DbCreate("people", Value::list({field("NAME", "C", 10), field("AGE", "N", 3), field("SALARY", "n", 9, 2),
                                    field("BORN", "D", 8), field("ACTIVE", "L", 1), field("NOTES", "M", 10)}));
}

}  // namespace

TEST_F(DbTable, CreateAddsExtensionsAndOpensUnderTheBaseNameAlias)
{
    makePeople();
    EXPECT_TRUE(std::filesystem::exists("people.dbf"));
    EXPECT_TRUE(std::filesystem::exists("people.dbt"));
    DbUseArea(true, {}, "people");
    EXPECT_TRUE(Used());
    // The alias is the base name in upper case.
    EXPECT_EQ(Alias(), "PEOPLE");
    EXPECT_EQ(FCount(), 6);
    EXPECT_EQ(FieldName(1), "NAME");
    EXPECT_EQ(FieldName(3), "SALARY");
    // A position past the last field gives an empty name.
    EXPECT_EQ(FieldName(7), "");
    EXPECT_EQ(RecCount(), 0);
    // An empty table is at both Bof and Eof.
    EXPECT_TRUE(Eof());
    EXPECT_TRUE(Bof());
}

TEST_F(DbTable, FieldsRoundTripWithTheirTypes)
{
    makePeople();
    DbUseArea(true, {}, "people", "P", false, false);
    DbAppend();
    // Field names match regardless of case.
    FieldPut("name", "Ann");
    FieldPut("AGE", 42);
    FieldPut("Salary", 1234.567);
    FieldPut("BORN", DateFromYMD(1983, 2, 28));
    FieldPut("ACTIVE", true);
    FieldPut("NOTES", "first line\r\nsecond line");
    DbCloseArea();

    // Reopened read-only, so the later FieldPut fails.
    DbUseArea(true, {}, "people", "P", false, true);
    EXPECT_EQ(FieldGet("NAME").text(), "Ann       ");  // blank-padded
    EXPECT_EQ(FieldGet("AGE").number(), 42);
    // 1234.567 stored in a field with two decimals reads back as 1234.57.
    EXPECT_DOUBLE_EQ(FieldGet("SALARY").number(), 1234.57);
    EXPECT_EQ(FieldGet("BORN").date(), DateFromYMD(1983, 2, 28));
    EXPECT_TRUE(FieldGet("ACTIVE").logical());
    EXPECT_EQ(FieldGet("NOTES").text(), "first line\r\nsecond line");  // memo unpadded
    EXPECT_EQ(FieldGet(2).number(), 42);
    // An out-of-range position reads as NIL, while an unknown name raises an error.
    EXPECT_TRUE(FieldGet(99).isNil());
    EXPECT_EQ(FieldPos("born"), 4);
    EXPECT_EQ(FieldPos("nothing"), 0);
    EXPECT_DB_ERROR(FieldGet("NOTHING"));
    EXPECT_DB_ERROR(FieldPut("AGE", 43));  // read-only
}

TEST_F(DbTable, TextsAreCutToTheFieldAndNumbersThatDoNotFitBecomeStars)
{
    makePeople();
    DbUseArea(true, {}, "people");
    DbAppend();
    FieldPut("NAME", "Bartholomew Jones");
    // 12345 needs five digits in a width-3 field.
    FieldPut("AGE", 12345);
    // A value that rounds to zero at two decimals reads back as 0.
    FieldPut("SALARY", -0.001);
    EXPECT_EQ(FieldGet("NAME").text(), "Bartholome");
    EXPECT_EQ(FieldGet("AGE").number(), 0);  // "***" reads as 0
    EXPECT_EQ(FieldGet("SALARY").number(), 0);
    // Mismatched types are errors, not conversions.
    EXPECT_DB_ERROR(FieldPut("AGE", "12"));
    EXPECT_DB_ERROR(FieldPut("NAME", 12));
    EXPECT_DB_ERROR(FieldPut("BORN", "20200101"));
    EXPECT_DB_ERROR(FieldPut("ACTIVE", Value()));
}

// A field's width is bytes; it holds the whole characters that fit, padded.
TEST_F(DbTable, ATextFieldNeverHoldsACutCharacter)
{
    makePeople();
    DbUseArea(true, {}, "people");
    DbAppend();
    // ae is two bytes, han three, emoji four.
    const std::string ae = "\xC3\xA4", han = "\xE6\xBC\xA2", emoji = "\xF0\x9F\x98\x80";
    struct Case {
        std::string put, want;
    } cases[] = {
        {"K" + ae + "se", "K" + ae + "se     "},
        {"abcdefgh" + ae, "abcdefgh" + ae},          // the letter ends at byte 10
        {"abcdefghi" + ae, "abcdefghi "},            // it would end at byte 11
        {han + han + han + han, han + han + han + " "},
        {"abcdefg" + emoji, "abcdefg   "},
        {"abcdefghi\xE4", "abcdefghi\xE4"},          // a stray byte is one character
    };
    // NAME is 10 bytes. Four han would need 12, so three fit in 9 and one blank pads. Seven
    // letters plus the emoji would need 11, so three blanks follow the letters.
    for (const auto& c : cases) {
        FieldPut("NAME", c.put);
        EXPECT_EQ(FieldGet("NAME").text(), c.want) << c.put;
    }
}

TEST_F(DbTable, PastTheLastRecordEveryFieldReadsEmpty)
{
    makePeople();
    DbUseArea(true, {}, "people");
    DbAppend();
    FieldPut("NAME", "Ann");
    FieldPut("AGE", 3);
    FieldPut("ACTIVE", true);
    FieldPut("NOTES", "memo");
    FieldPut("BORN", DateFromYMD(2000, 1, 1));
    // Skipping past the only record gives Eof, with RecNo one past the count.
    DbSkip();
    EXPECT_TRUE(Eof());
    EXPECT_EQ(RecNo(), 2);
    EXPECT_EQ(FieldGet("NAME").text(), std::string(10, ' '));
    EXPECT_EQ(FieldGet("AGE").number(), 0);
    EXPECT_TRUE(FieldGet("BORN").date().isEmpty());
    EXPECT_FALSE(FieldGet("ACTIVE").logical());
    EXPECT_EQ(FieldGet("NOTES").text(), "");
    FieldPut("NAME", "ignored");  // the empty record takes nothing
    EXPECT_EQ(RecCount(), 1);
}

TEST_F(DbTable, TheMemoFieldCreatedWithATrailingBlankIsReachedWithoutIt)
{
    DbCreate("KTOOL", dbtest::tipStructure());
    DbUseArea(true, {}, "KTOOL", "TIP", true, false);
    EXPECT_EQ(FieldName(3), "T_MEMO");
    DbAppend();
    FieldPut("T_MEMO", "rest of the text");
    EXPECT_EQ(FieldGet("T_MEMO").text(), "rest of the text");
    // Lookup ignores a trailing blank and case.
    EXPECT_EQ(FieldGet("T_MEMO ").text(), "rest of the text");
    EXPECT_EQ(FieldGet("t_memo").text(), "rest of the text");
}

TEST_F(DbTable, LongMemoTextsRoundTripAndRewritesKeepEachVersionWhole)
{
    makePeople();
    DbUseArea(true, {}, "people");
    std::string big;
    for (int i = 0; big.size() < 200000; ++i) big += "line " + std::to_string(i) + " of a long memo text\r\n";
    std::string exact(511, 'x');  // with the end mark: one byte past a block
    DbAppend();
    FieldPut("NOTES", big);
    DbAppend();
    FieldPut("NOTES", exact);
    DbAppend();
    FieldPut("NOTES", "short");
    // Writing an empty text after short leaves record 3's memo empty.
    FieldPut("NOTES", "");
    DbGoto(1);
    // Record 1's 200000-byte memo is replaced by a short text.
    FieldPut("NOTES", "replaced");
    DbCloseArea();

    DbUseArea(true, {}, "people");
    DbGoto(1);
    EXPECT_EQ(FieldGet("NOTES").text(), "replaced");
    DbGoto(2);
    EXPECT_EQ(FieldGet("NOTES").text(), exact);
    DbGoto(3);
    EXPECT_EQ(FieldGet("NOTES").text(), "");
    DbGoto(1);
    // The long text is written back over the short one.
    FieldPut("NOTES", big);
    DbCloseArea();
    DbUseArea(true, {}, "people");
    // The area opens on record 1.
    EXPECT_EQ(FieldGet("NOTES").text(), big);
    // A memo text containing the byte 0x1A is refused.
    EXPECT_DB_ERROR(FieldPut("NOTES", std::string("a\x1A" "b")));
}

TEST_F(DbTable, SeveralFieldsAreWrittenTogetherOrNotAtAll)
{
    makePeople();
    DbUseArea(true, {}, "people");
    DbCreateIndex("people", "NAME");
    DbAppend();
    // All three values are written, and the NAME index is updated.
    FieldPutAll({{"NAME", "Ann"}, {"AGE", 41.0}, {"NOTES", "a note of her own"}});
    EXPECT_EQ(FieldGet("AGE").number(), 41);
    EXPECT_EQ(FieldGet("NOTES").text(), "a note of her own");
    EXPECT_TRUE(DbSeek("Ann")) << "the index follows";
    // One value of the wrong type: none of them is written.
    EXPECT_DB_ERROR(FieldPutAll({{"NAME", "Bob"}, {"NOTES", "another note"}, {"AGE", "old"}}));
    // An unknown field name also stops the whole set.
    EXPECT_DB_ERROR(FieldPutAll({{"NAME", "Bob"}, {"NOPE", "x"}}));
    DbGoto(1);
    EXPECT_EQ(FieldGet("NAME").text(), "Ann       ");
    EXPECT_EQ(FieldGet("NOTES").text(), "a note of her own");
    // The index still finds Ann, so the failed sets did not touch it either.
    EXPECT_TRUE(DbSeek("Ann"));
}

TEST_F(DbTable, NavigationInNaturalOrder)
{
    DbCreate("n", Value::list({field("V", "N", 5)}));
    DbUseArea(true, {}, "n");
    for (int i = 1; i <= 5; ++i) {
        DbAppend();
        FieldPut("V", i * 10);
    }
    DbGoTop();
    EXPECT_EQ(RecNo(), 1);
    EXPECT_FALSE(Bof());
    // Skipping back from the first record sets Bof and stays on record 1.
    DbSkip(-1);
    EXPECT_TRUE(Bof());
    EXPECT_EQ(RecNo(), 1);
    DbSkip(2);
    EXPECT_EQ(RecNo(), 3);
    EXPECT_FALSE(Bof());
    DbGoBottom();
    EXPECT_EQ(RecNo(), 5);
    DbSkip();
    EXPECT_TRUE(Eof());
    // At Eof, RecNo is the count plus one: 6.
    EXPECT_EQ(RecNo(), 6);
    DbSkip();
    EXPECT_TRUE(Eof());
    DbSkip(-1);
    EXPECT_EQ(RecNo(), 5);
    EXPECT_EQ(FieldGet("V").number(), 50);
    // A record number past the end goes to end of file.
    DbGoto(32);
    EXPECT_TRUE(Eof());
    DbGoto(4);
    EXPECT_EQ(FieldGet("V").number(), 40);
    DbSkip(-10);
    EXPECT_TRUE(Bof());
    EXPECT_EQ(RecNo(), 1);
}

TEST_F(DbTable, SkipperMovesWithinTheRecordsAndCountsTheSteps)
{
    DbCreate("s", Value::list({field("V", "N", 5)}));
    DbUseArea(true, {}, "s");
    // On an empty table nothing moves, so the count of steps is 0.
    EXPECT_EQ(DbSkipper(3), 0);
    for (int i = 1; i <= 5; ++i) DbAppend();
    DbGoTop();
    EXPECT_EQ(DbSkipper(3), 3);
    EXPECT_EQ(RecNo(), 4);
    // From record 4 only one step remains. DbSkipper stops on record 5 rather than going to end of
    // file.
    EXPECT_EQ(DbSkipper(5), 1);
    EXPECT_EQ(RecNo(), 5);
    EXPECT_FALSE(Eof());
    // From record 5, -10 takes 4 steps back to record 1.
    EXPECT_EQ(DbSkipper(-10), -4);
    EXPECT_EQ(RecNo(), 1);
    EXPECT_EQ(DbSkipper(0), 0);
}

TEST_F(DbTable, PositionIsAPercentAndGoPositionComesBack)
{
    DbCreate("pos", Value::list({field("V", "N", 5)}));
    DbUseArea(true, {}, "pos");
    EXPECT_EQ(DbPosition(), 0);
    for (int i = 1; i <= 101; ++i) DbAppend();
    DbGoTop();
    EXPECT_EQ(DbPosition(), 0);
    DbGoBottom();
    EXPECT_EQ(DbPosition(), 100);
    DbGoto(51);
    // The positions fit (RecNo - 1) * 100 / (RecCount - 1). Record 51 of 101 gives 50, and
    // position 25 goes to record 26.
    EXPECT_EQ(DbPosition(), 50);
    for (long r = 1; r <= 101; ++r) {
        DbGoto(r);
        double p = DbPosition();
        DbGoTop();
        DbGoPosition(p);
        EXPECT_EQ(RecNo(), r);
    }
    DbGoPosition(0);
    EXPECT_EQ(RecNo(), 1);
    DbGoPosition(100);
    EXPECT_EQ(RecNo(), 101);
    DbGoPosition(25);
    EXPECT_EQ(RecNo(), 26);
    // Skipping past the end gives Eof, whose position is 100.
    DbSkip(200);
    EXPECT_EQ(DbPosition(), 100);
}

TEST_F(DbTable, PositionFollowsTheIndexOrder)
{
    DbCreate("ip", Value::list({field("K", "C", 6)}));
    DbUseArea(true, {}, "ip");
    for (int i = 0; i < 3000; ++i) {
        DbAppend();
        char key[8];
        // 7919 shares no factor with 3000, so the keys are a permutation of 000000 to 002999, out
        // of record order.
        std::snprintf(key, sizeof key, "%06d", (i * 7919) % 3000);
        FieldPut("K", key);
    }
    // Built after the appends, from the records already there.
    DbCreateIndex("ip", "K", dbtest::keyBlock("K"));
    DbGoTop();
    EXPECT_EQ(DbPosition(), 0);
    DbGoBottom();
    EXPECT_EQ(FieldGet("K").text(), "002999");
    EXPECT_EQ(DbPosition(), 100);
    double last = -1;
    DbGoTop();
    // Every 100th entry must have a strictly higher position, and DbGoPosition must return to the
    // same key.
    for (int i = 0; i < 3000; i += 100) {
        double p = DbPosition();
        EXPECT_GT(p, last);
        std::string key = FieldGet("K").text();
        DbGoTop();
        DbGoPosition(p);
        EXPECT_EQ(FieldGet("K").text(), key);
        last = p;
        DbSkip(100);
    }
    DbGoPosition(50);
    EXPECT_NEAR(std::stoi(FieldGet("K").text()), 1500, 300);  // relative position is approximate in index order
}

TEST_F(DbTable, LocateFindsTheFirstMatchOrEndsPastTheLast)
{
    DbCreate("loc", Value::list({field("LANG", "C", 12)}));
    DbUseArea(true, {}, "loc");
    for (const char* l : {"German", "English", "French"}) {
        DbAppend();
        FieldPut("LANG", l);
    }
    // The block compares the trimmed field with the wanted text and is evaluated on each record in
    // turn.
    auto isLang = [](std::string want) {
        return Value(Block([want](const Array&) {
            std::string v = FieldGet("LANG").text();
            return Value(v.substr(0, v.find_last_not_of(' ') + 1) == want);
        }));
    };
    EXPECT_TRUE(DbLocate(isLang("English")));
    EXPECT_TRUE(Found());
    EXPECT_EQ(RecNo(), 2);
    EXPECT_FALSE(DbLocate(isLang("Dutch")));
    EXPECT_FALSE(Found());
    // A failed locate ends at end of file, where the field reads as blanks.
    EXPECT_TRUE(Eof());
    EXPECT_EQ(FieldGet("LANG").text(), std::string(12, ' '));
}

TEST_F(DbTable, ZapEmptiesTableMemoAndIndex)
{
    DbCreate("z", dbtest::tipStructure());
    DbUseArea(true, {}, "z");
    DbCreateIndex("z", "PROG_NAME", dbtest::keyBlock("PROG_NAME"));
    for (int i = 0; i < 50; ++i) {
        DbAppend();
        FieldPut("PROG_NAME", "K" + std::to_string(i));
        FieldPut("T_MEMO", std::string(2000, 'm'));
    }
    DbZap();
    EXPECT_EQ(RecCount(), 0);
    EXPECT_TRUE(Eof());
    // The memo file is back to 512 bytes.
    EXPECT_EQ(std::filesystem::file_size("z.dbt"), 512u);
    EXPECT_FALSE(DbSeek("K1"));
    DbAppend();
    FieldPut("PROG_NAME", "AGAIN");
    EXPECT_TRUE(DbSeek("AGAIN"));
    DbCloseArea();
    DbUseArea(true, {}, "z", "z", true, false);
    EXPECT_DB_ERROR(DbZap());  // shared
}

TEST_F(DbTable, WorkAreasHaveAliasesAndNumbers)
{
    DbCreate("a", Value::list({field("X", "C", 1)}));
    DbCreate("b", Value::list({field("Y", "C", 1)}));
    DbUseArea(true, {}, "a");
    // A new area takes the lowest free number.
    EXPECT_EQ(Select(), 1);
    DbUseArea(true, {}, "b", "second", false, false);
    EXPECT_EQ(Select(), 2);
    EXPECT_EQ(Alias(), "SECOND");
    EXPECT_EQ(Select("a"), 1);
    EXPECT_EQ(Select("Second"), 2);
    EXPECT_EQ(Select("none"), 0);
    DbSelectArea("A");
    EXPECT_EQ(FieldName(1), "X");
    // Selecting area 0 picks the lowest unused area, here 3.
    DbSelectArea(0);
    EXPECT_EQ(Select(), 3);
    EXPECT_FALSE(Used());
    EXPECT_EQ(RecNo(), 0);
    // Navigation in an area with no table is an error.
    EXPECT_DB_ERROR(DbGoTop());
    EXPECT_DB_ERROR(DbSelectArea("missing"));
    EXPECT_DB_ERROR(DbUseArea(true, {}, "a", "SECOND", true, false));  // alias taken
    DbSelectArea(2);
    DbCloseArea();
    EXPECT_FALSE(Used());
    // Once area 2 is closed it is the lowest free one.
    DbSelectArea(0);
    EXPECT_EQ(Select(), 2);
    DbCloseAll();
    // DbCloseAll leaves area 1 selected.
    EXPECT_EQ(Select(), 1);
    EXPECT_FALSE(Used());
}

TEST_F(DbTable, UseWithoutNewAreaClosesTheCurrentTable)
{
    DbCreate("a", Value::list({field("X", "C", 1)}));
    DbCreate("b", Value::list({field("Y", "C", 1)}));
    DbUseArea(true, {}, "a");
    // newArea false reuses area 1 and closes table a.
    DbUseArea(false, {}, "b");
    EXPECT_EQ(Select(), 1);
    EXPECT_EQ(Alias(), "B");
    EXPECT_EQ(Select("A"), 0);
}

TEST_F(DbTable, ExclusiveUsePreventsAnyOtherUse)
{
    DbCreate("ex", Value::list({field("X", "C", 1)}));
    DbUseArea(true, {}, "ex", "one", false, false);
    // While the table is held exclusively, a second exclusive open, a shared open and recreating
    // it all fail.
    EXPECT_DB_ERROR(DbUseArea(true, {}, "ex", "two", false, false));
    EXPECT_DB_ERROR(DbUseArea(true, {}, "ex", "three", true, false));
    EXPECT_DB_ERROR(DbCreate("ex", Value::list({field("X", "C", 1)})));
    DbSelectArea("one");
    DbCloseArea();
    DbUseArea(true, {}, "ex", "s1", true, false);
    DbUseArea(true, {}, "ex", "s2", true, false);
    // Two shared opens coexist, but together they keep out an exclusive one.
    EXPECT_DB_ERROR(DbUseArea(true, {}, "ex", "x", false, false));
}

TEST_F(DbTable, BadStructuresAreRefused)
{
    // The refused cases are: no fields, a name starting with a digit, an unknown type, width 0,
    // width 300, 4 decimals in width 5, two names differing only in case, a missing file and an
    // unknown driver.
    EXPECT_DB_ERROR(DbCreate("bad", Value::list({})));
    EXPECT_DB_ERROR(DbCreate("bad", Value::list({field("1ST", "C", 5)})));
    EXPECT_DB_ERROR(DbCreate("bad", Value::list({field("A", "X", 5)})));
    EXPECT_DB_ERROR(DbCreate("bad", Value::list({field("A", "C", 0)})));
    EXPECT_DB_ERROR(DbCreate("bad", Value::list({field("A", "C", 300)})));
    EXPECT_DB_ERROR(DbCreate("bad", Value::list({field("A", "N", 5, 4)})));
    EXPECT_DB_ERROR(DbCreate("bad", Value::list({field("A", "C", 5), field("a", "N", 5)})));
    EXPECT_DB_ERROR(DbUseArea(true, {}, "missing"));
    EXPECT_DB_ERROR(DbUseArea(true, "SQLITE", "bad"));
}

TEST_F(DbTable, FieldBlockReadsAndWritesInTheSelectedArea)
{
    DbCreate("fb", Value::list({field("ASC", "C", 3), field("CHAR", "C", 1)}));
    DbUseArea(true, {}, "fb");
    DbAppend();
    Value b = FieldBlock(FieldName(1));
    ASSERT_TRUE(b.isBlock());
    // Given an argument, the block assigns it and returns the field. With no argument or with NIL
    // it only reads.
    EXPECT_EQ(b.eval({Value(" 65")}).text(), " 65");
    EXPECT_EQ(b.eval().text(), " 65");
    EXPECT_EQ(b.eval({Value()}).text(), " 65");
    // An unknown field gives NIL, not an error.
    EXPECT_TRUE(FieldBlock("NOPE").isNil());
}

TEST_F(DbTable, StructureExtendedRoundTrip)
{
    DbSelectArea(0);
    // Creates the structure table in the unused area 0 selected and leaves it open under the
    // upper-cased alias.
    DbCreateExtStruct("Struct");
    EXPECT_EQ(Alias(), "STRUCT");
    auto s = DbStruct();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s.at(0).at(0).text(), "FIELD_NAME");
    EXPECT_EQ(s.at(2).at(1).text(), "N");
    EXPECT_EQ(s.at(2).at(2).number(), 5);
    EXPECT_EQ(s.at(3).at(2).number(), 4);
    const Value rows[] = {Value::list({"Pos", "c", 4, 0}), Value::list({"Char", "C", 1, 0}),
                          Value::list({"Asc", "c", 4, 0}), Value::list({"Memo", "m", 10, 0}),
                          Value::list({"Amount", "N", 8, 2})};
    for (const Value& r : rows) {
        DbAppend();
        // Each row is written by position into the four structure fields.
        for (int i = 0; i < 4; ++i) FieldPut(i + 1, r.at(std::size_t(i)));
    }
    DbCloseArea();

    // Makes AscStrg0 from Struct's rows and leaves it open. Names and types come out upper-cased.
    DbCreateFrom("AscStrg0.dbf", "Struct", true);
    EXPECT_EQ(Alias(), "ASCSTRG0");
    Value made = DbStruct();
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(made.at(0).at(0).text(), "POS");
    EXPECT_EQ(made.at(0).at(1).text(), "C");
    EXPECT_EQ(made.at(0).at(2).number(), 4);
    EXPECT_EQ(made.at(3).at(1).text(), "M");
    EXPECT_EQ(made.at(4).at(2).number(), 8);
    EXPECT_EQ(made.at(4).at(3).number(), 2);
    DbCloseArea();
    DbUseArea(true, {}, "AscStrg0.dbf", "AscStrg0", false, false);
    DbAppend();
    FieldPut("Char", "E");
    FieldPut("Asc", "  69");
    EXPECT_EQ(FieldGet(2).text(), "E");
    // The table is still open exclusively, so a second open fails.
    EXPECT_DB_ERROR(DbUseArea(true, {}, "AscStrg0", "again", false, false));
}

TEST_F(DbTable, CreatingANewFileNeverTouchesOneThatExists)
{
    DbSelectArea(0);
    DbCreateExtStruct("Struct");
    DbAppend();
    FieldPut(1, "Name");
    FieldPut(2, "C");
    FieldPut(3, 5);
    DbCloseArea();
    // USER.DBF differs from user.dbf only in case, and the test expects that to count as an
    // existing file.
    dbtest::writeFile("USER.DBF", "a user's file");
    // Link.dbf is a symlink to elsewhere.dbf; the create must not write through it.
    std::filesystem::create_symlink(dir() / "elsewhere.dbf", "Link.dbf");
    dbtest::writeFile("elsewhere.dbf", "pointed at");

    struct Case {
        const char* file;
        bool made;
    } cases[] = {{"user.dbf", false}, {"Link.dbf", false}, {"Fresh.dbf", true}};
    for (const auto& c : cases) {
        for (int ext = 0; ext < 2; ++ext) {
            std::filesystem::remove("Fresh.dbf");
            int err = 0;
            try {
                // The trailing true asks for a new file only. Failure must carry the create code,
                // with EEXIST as the OS code.
                if (ext == 0) DbCreateFrom(c.file, "Struct", true, {}, true);
                else DbCreateExtStruct(c.file, true);
                DbCloseArea();
            } catch (const RuntimeError& e) {
                err = e.osCode();
                EXPECT_EQ(e.genCode(), dbcode::Create);
            }
            EXPECT_EQ(err, c.made ? 0 : EEXIST) << c.file;
        }
    }
    EXPECT_EQ(dbtest::readFile("USER.DBF"), "a user's file");
    EXPECT_EQ(dbtest::readFile("elsewhere.dbf"), "pointed at");
    // Without newFile a table is made over what is there.
    DbCreateFrom("user.dbf", "Struct", true);
    // The table was made over the existing file from Struct's single row.
    EXPECT_EQ(FCount(), 1);
}

TEST_F(DbTable, CaseOfTheFileNameOnDiskDoesNotMatter)
{
    DbCreate("KVLANG.DBF", Value::list({field("LANG", "C", 12)}));
    // Opened under a mixed-case name; the alias comes out upper-cased.
    DbUseArea(true, {}, "KvLang", "KvLang", false, false);
    EXPECT_EQ(Alias(), "KVLANG");
    EXPECT_EQ(FieldName(1), "LANG");
}

// A new memo takes the case of its table's extension, where other readers
// look for it; a memo of either spelling that is there already is used; the
// header marks the texts as UTF-8 (language driver 0xF0).
TEST_F(DbTable, ANewMemoIsNamedInTheCaseOfItsTableAndEitherSpellingIsRead)
{
    struct Case {
        const char* table;
        const char* memoMade;
        const char* renamedTo;  // the memo as an older program named it
    } cases[] = {{"KTOOL.DBF", "KTOOL.DBT", "KTOOL.dbt"}, {"tips.dbf", "tips.dbt", "tips.DBT"},
                 {"Plain", "Plain.dbt", "Plain.DBT"}, {"Mixed.Dbf", "Mixed.dbt", "Mixed.DBT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Each case starts in an empty directory, which the loop clears at its end.
        DbCreate(c.table, dbtest::tipStructure());
        EXPECT_TRUE(std::filesystem::exists(c.memoMade));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2)
            << "a table and one memo";
        // Plain has no extension, so its table is Plain.dbf.
        std::string dbf = dbtest::readFile(std::filesystem::path(c.table).has_extension() ? c.table
                                                                                          : std::string(c.table) + ".dbf");
        ASSERT_GT(dbf.size(), 29u);
        EXPECT_EQ(static_cast<unsigned char>(dbf[29]), 0xF0);
        // The memo is renamed to the other case before the table is opened.
        std::filesystem::rename(c.memoMade, c.renamedTo);
        DbUseArea(true, {}, c.table, "T", false, false);
        DbAppend();
        FieldPut("T_MEMO", "read through " + std::string(c.renamedTo));
        DbCloseArea();
        DbUseArea(true, {}, c.table, "T", true, true);
        EXPECT_EQ(FieldGet("T_MEMO").text(), "read through " + std::string(c.renamedTo));
        DbCloseArea();
        for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
    }
}

TEST_F(DbTable, CrossAreaIndexBlocksEvaluateInTheirOwnArea)
{
    DbCreate("one", Value::list({field("K", "C", 4)}));
    DbCreate("two", Value::list({field("OTHER", "N", 4)}));
    DbUseArea(true, {}, "one");
    // The key block is made while area one is selected. Area two is opened afterward, and the key
    // must still come from area one's K.
    DbCreateIndex("one", "K", dbtest::keyBlock("K"));
    DbUseArea(true, {}, "two");
    DbSelectArea("one");
    DbAppend();
    FieldPut("K", "ABCD");
    // AB is a prefix of ABCD.
    EXPECT_TRUE(DbSeek("AB"));
}

TEST_F(DbTable, EveryThreadHasItsOwnWorkAreas)
{
    DbCreate("shared", Value::list({field("V", "N", 5)}));
    DbUseArea(true, {}, "shared", "MINE", true, false);
    DbAppend();
    FieldPut("V", 1);
    DbUnlock();
    long seen = -1;
    bool aliasVisible = true;
    std::thread worker([&] {
        // A fresh thread sees neither the alias MINE nor a table in its current area.
        aliasVisible = Select("MINE") != 0 || Used();
        DbUseArea(true, {}, "shared", "MINE", true, false);  // the same alias, its own area
        DbAppend();
        FieldPut("V", 2);
        DbUnlock();
        // Both appends reach the same file, so the worker counts 2 records.
        seen = RecCount();
        DbCloseAll();
    });
    worker.join();
    EXPECT_FALSE(aliasVisible);
    EXPECT_EQ(seen, 2);
    // The worker's DbCloseAll closed only its own areas.
    EXPECT_EQ(Alias(), "MINE");
    EXPECT_EQ(RecCount(), 2);
    DbGoto(2);
    EXPECT_EQ(FieldGet("V").number(), 2);
}
