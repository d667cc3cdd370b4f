// Indexes: seek cases, order, upkeep on appends and writes, reopening, rebuilds.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "DbTestSupport.h"
#include "db/DbFile.h"
#include "core/Date.h"

using namespace rt;
using dbtest::field;

namespace {

class DbIndex : public dbtest::TempDirTest {};

// Drops trailing blanks only, because character fields come back padded to their width. For an
// all-blank string find_last_not_of returns npos, and npos + 1 wraps to 0, so the result is empty.
std::string rtrim(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Opens KTOOL in a new exclusive, read-write area aliased TIP. The index on PROG_NAME is created
// before any append, so every append and FieldPut goes through it. Records are numbered in the
// order of the keys given: the first key is record 1.
void makeTips(const std::vector<std::string>& keys)
{
    DbCreate("KTOOL", dbtest::tipStructure());
    DbUseArea(true, {}, "KTOOL", "TIP", false, false);
    DbCreateIndex("KTOOL", "PROG_NAME", dbtest::keyBlock("PROG_NAME"));
    for (const std::string& k : keys) {
        DbAppend();
        FieldPut("PROG_NAME", k);
        FieldPut("T_STRING", "text of " + k);
    }
}

// Walks from the top to end of file in the controlling order and collects the trimmed keys. It
// leaves the area at end of file.
std::vector<std::string> indexOrder()
{
    std::vector<std::string> out;
    for (DbGoTop(); !Eof(); DbSkip()) out.push_back(rtrim(FieldGet("PROG_NAME").text()));
    return out;
}

}  // namespace

TEST_F(DbIndex, SeekCases)
{
    // Records: PBMENU12 is 1, MAIN10 is 2, ZZZ is 3, DUP is 4, MAIN2 is 5, the empty key is 6, DUP
    // is 7, ABC is 8, PBMENU1 is 9 and DUP is 10.
    makeTips({"PBMENU12", "MAIN10", "ZZZ", "DUP", "MAIN2", "", "DUP", "ABC", "PBMENU1", "DUP"});
    // found is both DbSeek's return and Found(); eof and lands describe where the pointer ends up.
    struct Case {
        const char* key;
        bool soft;
        bool found;
        bool eof;
        const char* lands;  // trimmed key of the record reached ("" at end of file)
        long recNo;         // 0: not checked
    } cases[] = {
        {"MAIN10", false, true, false, "MAIN10", 2},
        {"MAIN1", false, true, false, "MAIN10", 2},  // a shorter key finds the first longer one
        {"MAIN", false, true, false, "MAIN10", 2},
        {"MAIN2", false, true, false, "MAIN2", 5},
        {"MAIN3", false, false, true, "", 0},
        {"MAIN3", true, false, false, "PBMENU1", 9},  // soft seek: the next key
        {"PBMENU1", false, true, false, "PBMENU1", 9},
        {"ZZZ", false, true, false, "ZZZ", 3},
        {"ZZZZ", false, false, true, "", 0},
        {"ZZZZ", true, false, true, "", 0},  // past the end, even soft
        {"DUP", false, true, false, "DUP", 4},  // duplicates: the lowest record first
        {"", false, true, false, "", 6},        // the empty key matches the first entry
        {"MAIN10         ", false, true, false, "MAIN10", 2},
        {"MAIN10          ", false, true, false, "MAIN10", 2},  // blanks past the key length
        {"MAIN10         x", false, false, true, "", 0},
        {"MAIN10         x", true, false, false, "MAIN2", 5},
        {"main10", false, false, true, "", 0},  // case matters
        {"AAA", true, false, false, "ABC", 8},
        {"A", false, true, false, "ABC", 8},
    };
    // In key order the entries run: empty, ABC, DUP three times, MAIN10, MAIN2, PBMENU1, PBMENU12,
    // ZZZ. That is why a soft miss on MAIN3 stops at PBMENU1 and AAA stops at ABC. Each case
    // starts from the top, so every seek starts from the same position.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("seek \"") + c.key + "\" soft " + (c.soft ? "yes" : "no"));
        DbGoTop();
        EXPECT_EQ(DbSeek(c.key, c.soft), c.found);
        EXPECT_EQ(Found(), c.found);
        EXPECT_EQ(Eof(), c.eof);
        EXPECT_EQ(rtrim(FieldGet("PROG_NAME").text()), c.lands);
        if (c.recNo) {
            EXPECT_EQ(RecNo(), c.recNo);
        }
    }
    // A number against a character key is an error, not a miss.
    EXPECT_THROW(DbSeek(12), RuntimeError);  // a number into a text index
}

TEST_F(DbIndex, TheTipLookupRejectsAPartialMatchByTrimmedComparison)
{
    makeTips({"MAIN10"});
    DbGoTop();
    // Seeking matches a prefix, so MAIN1 is reported found on MAIN10. A caller who needs an exact
    // key has to compare the trimmed field itself.
    ASSERT_TRUE(DbSeek("MAIN1", false));
    EXPECT_NE(rtrim(FieldGet("PROG_NAME").text()), "MAIN1");
}

TEST_F(DbIndex, OrderSkipsBothWaysAndFollowsKeyChanges)
{
    // Records 1 to 4 hold C, A, D, B, so B is record 4.
    makeTips({"C", "A", "D", "B"});
    EXPECT_EQ(indexOrder(), (std::vector<std::string>{"A", "B", "C", "D"}));
    DbGoBottom();
    EXPECT_EQ(rtrim(FieldGet("PROG_NAME").text()), "D");
    DbSkip(-1);
    EXPECT_EQ(rtrim(FieldGet("PROG_NAME").text()), "C");
    // Skipping back past the first entry sets Bof and leaves the pointer on that first entry, not
    // before it.
    DbSkip(-5);
    EXPECT_TRUE(Bof());
    EXPECT_EQ(rtrim(FieldGet("PROG_NAME").text()), "A");
    DbGoBottom();
    // One skip from the last entry reaches end of file, and one skip back returns to the last
    // entry.
    DbSkip();
    EXPECT_TRUE(Eof());
    DbSkip(-1);
    EXPECT_EQ(rtrim(FieldGet("PROG_NAME").text()), "D");

    // Rewriting B's key to E moves record 4 to the end of the order while the pointer stays on it.
    // The skip back then reaches D, its new predecessor.
    ASSERT_TRUE(DbSeek("B"));
    FieldPut("PROG_NAME", "E");  // the record moves in the order
    EXPECT_EQ(RecNo(), 4);
    DbSkip(-1);
    EXPECT_EQ(rtrim(FieldGet("PROG_NAME").text()), "D");
    EXPECT_EQ(indexOrder(), (std::vector<std::string>{"A", "C", "D", "E"}));
    EXPECT_FALSE(DbSeek("B"));
    EXPECT_TRUE(DbSeek("E"));
    EXPECT_EQ(RecNo(), 4);
    DbGoto(2);  // by record number, whatever the order
    EXPECT_EQ(rtrim(FieldGet("PROG_NAME").text()), "A");
}

TEST_F(DbIndex, ReopenedWithDbSetIndexAndKeptUpToDate)
{
    makeTips({"ONE", "TWO"});
    DbCloseArea();
    // Reuses the current area in shared mode, then attaches the index by its base name.
    DbUseArea(false, {}, "KTOOL", "TIP", true, false);
    DbSetIndex("KTOOL");
    EXPECT_TRUE(DbSeek("TWO"));
    DbAppend();  // locked in shared use
    FieldPut("PROG_NAME", "THREE");
    FieldPut("T_MEMO", "memo text");
    DbUnlock();
    EXPECT_EQ(indexOrder(), (std::vector<std::string>{"ONE", "THREE", "TWO"}));
    DbCloseArea();
    // This time the index is named with its .ntx extension. The memo written in the shared session
    // must still be there.
    DbUseArea(true, {}, "KTOOL", "TIP", true, false);
    DbSetIndex("KTOOL.ntx");
    EXPECT_TRUE(DbSeek("THREE"));
    EXPECT_EQ(FieldGet("T_MEMO").text(), "memo text");
}

TEST_F(DbIndex, AnIndexThatMissedAppendsIsRebuiltWhenAttached)
{
    makeTips({"B", "A"});
    DbCloseArea();
    DbUseArea(true, {}, "KTOOL", "TIP", false, false);  // no index attached
    DbAppend();
    FieldPut("PROG_NAME", "AA");
    DbCloseArea();
    // The index now has two entries while the table has three. The test expects the attach to
    // rebuild it, so AA sorts between A and B.
    DbUseArea(true, {}, "KTOOL", "TIP", false, false);
    DbSetIndex("KTOOL");
    EXPECT_EQ(indexOrder(), (std::vector<std::string>{"A", "AA", "B"}));
}

// Index pages and the record journal carry the zip CRC-32: files written
// before read with the same sums.
TEST_F(DbIndex, ChecksumsAreTheZipCrc32)
{
    // Covers empty input, a single byte, the nine-digit check string, a sentence and a 4096-byte
    // block of zeros.
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"", 0}, {"a", 0xE8B7BE43u}, {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u}, {std::string(4096, '\0'), 0xC71C0011u}};
    // The size is printed on failure because the zero block has no readable text.
    for (const auto& [text, sum] : cases) EXPECT_EQ(DbCrc32(text.data(), text.size()), sum) << text.size();
}

// An index whose writer stopped between marking it dirty and finishing has the
// right number of entries but may hold wrong ones: the dirty flag alone makes
// the next attach rebuild it.
TEST_F(DbIndex, AnIndexLeftDirtyIsRebuiltWhenAttachedAndSeeksRight)
{
    // Records 1 to 3 hold B, A, C.
    makeTips({"B", "A", "C"});
    DbCloseArea();
    // The keys change behind the index's back: its entries are now all stale.
    DbUseArea(true, {}, "KTOOL", "TIP", false, false);
    // Record 1 becomes Z and record 2 becomes Y while no index is attached. The entry count still
    // matches the table's three records, so only the flag can call for a rebuild.
    for (const auto& [from, to] : {std::pair{1, "Z"}, std::pair{2, "Y"}}) {
        DbGoto(from);
        FieldPut("PROG_NAME", to);
    }
    DbCloseArea();
    // The flag as a writer leaves it (header byte 17, under the header's checksum).
    std::string ntx = dbtest::readFile("KTOOL.ntx");
    // Only the low bit is set; the other bits of byte 17 stay as written.
    ntx[17] = char(ntx[17] | 1);
    // The sum covers bytes 12 through 511 of the 512-byte header and is stored low byte first in
    // bytes 8 to 11. Recomputing it keeps the header's sum matching the changed flag byte.
    const std::uint32_t crc = DbCrc32(ntx.data() + 12, 512 - 12);
    for (int i = 0; i < 4; ++i) ntx[8 + i] = char(crc >> (8 * i));
    dbtest::writeFile("KTOOL.ntx", ntx);

    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        DbUseArea(true, {}, "KTOOL", "TIP", shared, false);
        DbSetIndex("KTOOL");
        // The order comes from the current field values: C is record 3, Y is record 2, Z is record
        // 1. The stale A, B, C entries play no part.
        EXPECT_EQ(indexOrder(), (std::vector<std::string>{"C", "Y", "Z"}));
        for (const auto& [key, rec] : {std::pair{"Z", 1}, std::pair{"Y", 2}, std::pair{"C", 3}}) {
            EXPECT_TRUE(DbSeek(key)) << key;
            EXPECT_EQ(RecNo(), rec) << key;
        }
        // The old keys must no longer be found.
        EXPECT_FALSE(DbSeek("A"));
        EXPECT_FALSE(DbSeek("B"));
        DbCloseArea();
    }
}

TEST_F(DbIndex, KeyExpressionsAreEvaluatedWithoutABlockAfterReopening)
{
    DbCreate("emp", Value::list({field("NAME", "C", 8), field("BORN", "D", 8), field("NO", "N", 6, 1)}));
    DbUseArea(true, {}, "emp");
    // Created with no block, so the engine evaluates UPPER, DTOS and the concatenation itself.
    DbCreateIndex("byname", "UPPER(NAME)+DTOS(BORN)");
    DbCreateIndex("byno", "NO");  // replaces byname as the only index of the area
    const struct {
        const char* name;
        int year;
        double no;
    } rows[] = {{"smith", 1970, 5}, {"Adams", 1980, -2.5}, {"SMITH", 1960, 100}, {"brown", 1990, 0}};
    // The rows become records 1 to 4: smith, Adams, SMITH, brown.
    for (const auto& r : rows) {
        DbAppend();
        FieldPut("NAME", r.name);
        FieldPut("BORN", DateFromYMD(r.year, 1, 1));
        FieldPut("NO", r.no);
    }
    std::vector<double> nos;
    for (DbGoTop(); !Eof(); DbSkip()) nos.push_back(FieldGet("NO").number());
    // Numeric order puts the negative value first.
    EXPECT_EQ(nos, (std::vector<double>{-2.5, 0, 5, 100}));
    EXPECT_TRUE(DbSeek(5.0));
    EXPECT_EQ(RecNo(), 1);
    EXPECT_FALSE(DbSeek(6.0));
    // A character key against the numeric index is an error.
    EXPECT_THROW(DbSeek("5"), RuntimeError);
    DbCloseArea();

    DbUseArea(true, {}, "emp");
    DbSetIndex("byname");  // missed the appends: rebuilt from its expression
    std::vector<long> recs;
    for (DbGoTop(); !Eof(); DbSkip()) recs.push_back(RecNo());
    // UPPER folds case, and NAME is padded to 8 before the date. The keys are ADAMS, BROWN, SMITH
    // plus three blanks and 1960, and SMITH plus three blanks and 1970. That gives records 2, 4,
    // 3, 1, and it is why the seek key holds three blanks.
    EXPECT_EQ(recs, (std::vector<long>{2, 4, 3, 1}));
    EXPECT_TRUE(DbSeek("SMITH   1970"));
    EXPECT_EQ(RecNo(), 1);
    DbGoto(4);
    // Writing zed updates the rebuilt index through its expression, so the upper-cased ZED is
    // found.
    FieldPut("NAME", "zed");
    EXPECT_TRUE(DbSeek("ZED"));
    EXPECT_EQ(RecNo(), 4);
}

TEST_F(DbIndex, DatesAndLogicalsAsKeys)
{
    DbCreate("dl", Value::list({field("D", "D", 8), field("L", "L", 1)}));
    DbUseArea(true, {}, "dl");
    // Years 2001, 1999 and 2000 become records 1, 2 and 3. L is true only for record 3.
    for (int y : {2001, 1999, 2000}) {
        DbAppend();
        FieldPut("D", DateFromYMD(y, 6, 1));
        FieldPut("L", y == 2000);
    }
    // Created after the appends, so the build reads the existing records.
    DbCreateIndex("dl_d", "D");
    EXPECT_TRUE(DbSeek(DateFromYMD(2000, 6, 1)));
    EXPECT_EQ(RecNo(), 3);
    DbGoTop();
    // In date order, 1999 (record 2) comes first.
    EXPECT_EQ(RecNo(), 2);
    DbCreateIndex("dl_l", "L");
    EXPECT_TRUE(DbSeek(true));
    EXPECT_EQ(RecNo(), 3);
}

TEST_F(DbIndex, ExpressionsTheEngineCannotEvaluateNeedABlock)
{
    DbCreate("x", Value::list({field("A", "C", 4)}));
    DbUseArea(true, {}, "x");
    // Without a block, a function the engine does not evaluate and a name that is no field both
    // make creation fail.
    EXPECT_THROW(DbCreateIndex("x", "SUBSTR(A, 2)"), RuntimeError);
    EXPECT_THROW(DbCreateIndex("x", "NOFIELD"), RuntimeError);
    // With a block the index builds. The block drops the first byte, so xabc is keyed as abc.
    DbCreateIndex("x", "SUBSTR(A, 2)", Value(Block([](const Array&) { return Value(FieldGet("A").text().substr(1)); })));
    DbAppend();
    FieldPut("A", "xabc");
    EXPECT_TRUE(DbSeek("abc"));
    DbCloseArea();
    DbUseArea(true, {}, "x");
    // After reopening there is no block for the expression, so attaching fails.
    EXPECT_THROW(DbSetIndex("x"), RuntimeError);
    EXPECT_THROW(DbSeek("abc"), RuntimeError);  // no index attached
}

TEST_F(DbIndex, AnIndexOfAnotherTableIsRefused)
{
    DbCreate("t1", Value::list({field("A", "C", 4)}));
    DbCreate("t2", Value::list({field("A", "C", 9)}));
    DbUseArea(true, {}, "t1");
    DbCreateIndex("t1", "A");
    DbUseArea(true, {}, "t2");
    // t1's A is 4 wide and t2's is 9; attaching t1's index to t2 must fail.
    EXPECT_THROW(DbSetIndex("t1"), RuntimeError);
}

// Random appends and key changes against a model, with long keys so that the
// tree grows several levels deep.
TEST_F(DbIndex, ManyChangesKeepTheOrderRightInADeepTree)
{
    DbCreate("deep", Value::list({field("K", "C", 200), field("N", "N", 8)}));
    DbUseArea(true, {}, "deep");
    DbCreateIndex("deep", "K");
    // A fixed seed gives the same sequence on every run.
    std::mt19937 rng(12345);
    // keyOf[r] is the model key of record r. Slot 0 is a placeholder, so record numbers index it
    // directly.
    std::vector<std::string> keyOf(1, "");
    auto randomKey = [&] {
        std::string k = "K" + std::to_string(rng() % 5000);
        return k;
    };
    // The first 3000 steps only append. After that about two in three append, and the rest rewrite
    // the key of a random existing record.
    for (int i = 0; i < 6000; ++i) {
        if (i < 3000 || rng() % 3 != 0) {
            DbAppend();
            keyOf.push_back(randomKey());
            FieldPut("K", keyOf.back());
        } else {
            // 1 + rng() % (size - 1) always falls between 1 and the record count.
            long r = long(1 + rng() % (keyOf.size() - 1));
            DbGoto(r);
            keyOf[std::size_t(r)] = randomKey();
            FieldPut("K", keyOf[std::size_t(r)]);
        }
    }
    // Sorting (key, record) pairs models duplicate keys ordered by record number, which is the
    // order the walks must show.
    auto check = [&] {
        std::vector<std::pair<std::string, long>> want;
        for (std::size_t r = 1; r < keyOf.size(); ++r) want.push_back({keyOf[r], long(r)});
        std::sort(want.begin(), want.end());
        std::vector<std::pair<std::string, long>> got;
        for (DbGoTop(); !Eof(); DbSkip()) got.push_back({rtrim(FieldGet("K").text()), RecNo()});
        ASSERT_EQ(got, want);
        std::vector<std::pair<std::string, long>> back;
        // Walking backward and reversing must give the same list as walking forward.
        for (DbGoBottom(); !Bof(); DbSkip(-1)) back.push_back({rtrim(FieldGet("K").text()), RecNo()});
        std::reverse(back.begin(), back.end());
        ASSERT_EQ(back, want);
        for (int i = 0; i < 300; ++i) {
            // A trailing blank is added to check that seeks ignore it. lower_bound with record 0
            // finds the lowest record holding that key, which is where an exact seek must land.
            std::string k = "K" + std::to_string(rng() % 5000) + " ";
            auto it = std::lower_bound(want.begin(), want.end(), std::make_pair(rtrim(k), 0L));
            bool exact = it != want.end() && it->first == rtrim(k);
            EXPECT_EQ(DbSeek(k), exact) << k;
            if (exact) {
                EXPECT_EQ(RecNo(), it->second);
            }
        }
    };
    // Checked once in the live session and again after reopening with the index attached.
    check();
    DbCloseArea();
    DbUseArea(true, {}, "deep");
    DbSetIndex("deep");
    check();
}

// Keys moved away leave empty pages behind; walks and seeks step over them.
TEST_F(DbIndex, EmptiedPagesAreSteppedOver)
{
    DbCreate("holes", Value::list({field("K", "C", 240)}));
    DbUseArea(true, {}, "holes");
    DbCreateIndex("holes", "K");
    char key[16];
    // Record r gets key A followed by r-1 in five digits: A00000 through A01999.
    for (int i = 0; i < 2000; ++i) {
        DbAppend();
        std::snprintf(key, sizeof key, "A%05d", i);
        FieldPut("K", key);
    }
    // Records 101 to 1900 (keys A00100 to A01899) are given Z keys, which empties the middle of
    // the A range.
    for (long r = 101; r <= 1900; ++r) {
        DbGoto(r);
        std::snprintf(key, sizeof key, "Z%05ld", r);
        FieldPut("K", key);
    }
    std::vector<long> forward, backward;
    for (DbGoTop(); !Eof(); DbSkip()) forward.push_back(RecNo());
    for (DbGoBottom(); !Bof(); DbSkip(-1)) backward.push_back(RecNo());
    std::reverse(backward.begin(), backward.end());
    ASSERT_EQ(forward.size(), 2000u);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward[99], 100);
    EXPECT_EQ(forward[100], 1901);  // A01900 follows A00099 across the emptied pages
    // After A00000 to A00099 and A01900 to A01999 come the Z keys, whose first is record 101.
    EXPECT_EQ(forward[200], 101);
    // No record holds A00500 any more. The soft seek lands on the next key, A01900 (record 1901),
    // and still reports not found.
    EXPECT_FALSE(DbSeek("A00500"));
    EXPECT_FALSE(DbSeek("A00500", true));
    EXPECT_FALSE(Eof());
    EXPECT_EQ(RecNo(), 1901);
    // A0009 is a prefix, and its first match is A00090, record 91.
    EXPECT_TRUE(DbSeek("A0009"));
    EXPECT_EQ(RecNo(), 91);
    DbGoto(100);
    DbSkip();
    EXPECT_EQ(RecNo(), 1901);
    DbSkip(-1);
    EXPECT_EQ(RecNo(), 100);
    // Every position in 2.5 steps must land on a record, including those in the emptied stretch.
    for (double p = 0; p <= 100; p += 2.5) {
        DbGoPosition(p);
        EXPECT_FALSE(Eof()) << p;
    }
}
