// Damaged and truncated tables, memo files and indexes give rt::RuntimeError,
// never a crash, a hang or a silently wrong answer.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "DbTestSupport.h"
#include "db/DbError.h"
#include "support/Hazards.h"

using namespace rt;
using dbtest::field;
using dbtest::readFile;
using dbtest::writeFile;

namespace {

// Records the fixture writes; the tests loop over 1..kCorruptRecords and compare RecCount with it.
constexpr int kCorruptRecords = 40;

// Because 37 and 101 share no factor and r stays below 101, every record gets its own key, at most
// six characters: r = 1 gives KEY37, r = 3 gives 111 % 101 = KEY10.
std::string corruptKeyOf(int r) { return "KEY" + std::to_string(r * 37 % 101); }
// Lengths vary from record to record so the texts take different numbers of 512-byte blocks: r = 1
// gives 61 letters B, r = 15 gives 915 % 900 = 15 letters P; no r up to 40 gives length zero.
std::string memoOf(int r) { return std::string(std::size_t(r * 61 % 900), char('A' + r % 26)); }

class DbCorrupt : public dbtest::TempDirTest {
protected:
    // Builds good.dbf, good.dbt and good.ntx through the engine and keeps their bytes, so each
    // test can write its own damaged copies as bad.*.
    void SetUp() override
    {
        TempDirTest::SetUp();
        // A row is a deletion flag plus 8 + 6 + 10 bytes, 25 in all, the row length the tests
        // below rely on.
        DbCreate("good", Value::list({field("KEY", "C", 8), field("N", "N", 6, 1), field("M", "M", 10)}));
        DbUseArea(true, {}, "good");
        DbCreateIndex("good", "KEY");
        for (int r = 1; r <= kCorruptRecords; ++r) {
            DbAppend();
            FieldPut("KEY", corruptKeyOf(r));
            // Halves such as 0.5 fit the one decimal exactly, so the read-back comparison can use
            // ==.
            FieldPut("N", r / 2.0);
            FieldPut("M", memoOf(r));
        }
        // Closed before the bytes are read, so the copies are the files as the engine leaves them.
        DbCloseArea();
        m_dbf = readFile("good.dbf");
        m_dbt = readFile("good.dbt");
        m_ntx = readFile("good.ntx");
    }

    // Writes the three files (possibly changed) as bad.* and reads everything
    // through the engine: every record and field, then every key by seek.
    // Returns true when all came back exactly as written, false on RuntimeError;
    // any other outcome fails the test.
    bool readsBack(const std::string& dbf, const std::string& dbt, const std::string& ntx, bool useIndex = true)
    {
        writeFile("bad.dbf", dbf);
        writeFile("bad.dbt", dbt);
        writeFile("bad.ntx", ntx);
        bool same = true;
        try {
            // Opened read-only, as the last argument is the read-only flag.
            DbUseArea(true, {}, "bad", "BAD", false, true);
            if (useIndex) DbSetIndex("bad");
            same = RecCount() == kCorruptRecords;
            // The loop follows RecCount itself, so a wrong count has already made same false
            // without reading past the rows.
            for (long r = 1; r <= RecCount(); ++r) {
                DbGoto(r);
                const std::string key = corruptKeyOf(int(r));
                // A character field comes back padded with blanks to its length of 8.
                same = same && FieldGet("KEY").text() == key + std::string(8 - key.size(), ' ');
                same = same && FieldGet("N").number() == double(r) / 2.0;
                same = same && FieldGet("M").text() == memoOf(int(r));
            }
            if (useIndex) {
                // Every key is distinct, so a seek must land on exactly record r.
                for (int r = 1; r <= kCorruptRecords; ++r) same = same && DbSeek(corruptKeyOf(r)) && RecNo() == r;
                long n = 0;
                // The n bound stops a looping index after 41 steps instead of hanging the test.
                for (DbGoTop(); !Eof() && n <= kCorruptRecords; DbSkip()) ++n;
                same = same && n == kCorruptRecords;
            }
        } catch (const RuntimeError&) {
            DbCloseAll();
            return false;
        }
        DbCloseAll();
        // The comma expression records the failure and then yields false.
        return same ? true : (ADD_FAILURE() << "silently wrong answer", false);
    }

    bool expectError(const std::string& dbf, const std::string& dbt, const std::string& ntx)
    {
        return !readsBack(dbf, dbt, ntx);
    }

    std::string m_dbf, m_dbt, m_ntx;
};

std::string patched(std::string s, std::size_t at, std::string_view bytes)
{
    s.replace(at, bytes.size(), bytes);
    return s;
}

}  // namespace

TEST_F(DbCorrupt, TheUndamagedFilesReadBack) { EXPECT_TRUE(readsBack(m_dbf, m_dbt, m_ntx)); }

TEST_F(DbCorrupt, DamagedTableHeadersAreErrors)
{
    const std::uint32_t headerLen = std::uint8_t(m_dbf[8]) | std::uint8_t(m_dbf[9]) << 8;
    // Field descriptors are 32 bytes from offset 32, so 32 + 11 is the first field's type, 32 + 16
    // its length and 32 + 64 + 16 the memo field's length; rows start at headerLen, 25 bytes each,
    // and + 1 + 8 + 6 skips the flag, KEY and N to the 10-digit memo pointer.
    const struct {
        const char* what;
        std::string dbf;
    } cases[] = {
        {"empty file", ""},
        {"ten bytes", m_dbf.substr(0, 10)},
        {"header only half there", m_dbf.substr(0, 60)},
        {"not dBASE", patched(m_dbf, 0, std::string(1, '\0'))},
        {"header length too small", patched(m_dbf, 8, std::string("\x10\x00", 2))},
        {"header length past the end", patched(m_dbf, 8, "\xFF\xFF")},
        {"record length wrong", patched(m_dbf, 10, std::string(1, char(m_dbf[10] + 1)))},
        {"unknown field type", patched(m_dbf, 32 + 11, "X")},
        {"field length zero", patched(m_dbf, 32 + 16, std::string(1, '\0'))},
        {"memo field length wrong", patched(m_dbf, 32 + 64 + 16, "\x04")},
        {"no end of the field list", patched(m_dbf, headerLen - 1, "A")},
        {"empty field name", patched(m_dbf, 32, std::string(11, '\0'))},
        {"more records counted than stored", patched(m_dbf, 4, "\xFF")},
        {"records cut off", m_dbf.substr(0, headerLen + 10 * 25 + 7)},
        {"damaged deletion flag", patched(m_dbf, headerLen + 25 * 3, "?")},
        {"no number in a numeric field", patched(m_dbf, headerLen + 25 * 5 + 1 + 8, "12x4.0")},
        {"damaged memo pointer", patched(m_dbf, headerLen + 25 * 6 + 1 + 8 + 6, "   12x   7")},
        {"memo pointer past the memo", patched(m_dbf, headerLen + 25 * 6 + 1 + 8 + 6, "    999999")},
    };
    // Header, 40 rows and one end-mark byte: confirms the offsets above.
    ASSERT_EQ(m_dbf.size(), headerLen + std::size_t(kCorruptRecords) * 25 + 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(expectError(c.dbf, m_dbt, m_ntx));
    }
}

TEST_F(DbCorrupt, TheErrorsAreTheEnginesAndNameTheFile)
{
    // Byte 4 is the low byte of the record count, so 0xFF claims far more than 40 records.
    writeFile("bad.dbf", patched(m_dbf, 4, "\xFF"));
    try {
        DbUseArea(true, {}, "bad");
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.subsystem(), "DBFNTX");
        EXPECT_EQ(e.genCode(), dbcode::Corruption);
        EXPECT_NE(std::string(e.what()).find("bad.dbf"), std::string::npos) << e.what();
    }
}

TEST_F(DbCorrupt, DamagedMemoFilesAreErrors)
{
    // Cuts inside the first 512-byte block, an empty file, a zeroed next-free block number and a
    // cut after three blocks; then a memo file that is missing altogether must fail the open.
    EXPECT_TRUE(expectError(m_dbf, m_dbt.substr(0, 100), m_ntx));
    EXPECT_TRUE(expectError(m_dbf, "", m_ntx));
    EXPECT_TRUE(expectError(m_dbf, patched(m_dbt, 0, std::string(4, '\0')), m_ntx));
    EXPECT_TRUE(expectError(m_dbf, m_dbt.substr(0, 512 * 3), m_ntx));
    std::filesystem::remove("bad.dbt");
    writeFile("bad.dbf", m_dbf);
    EXPECT_THROW(DbUseArea(true, {}, "bad"), RuntimeError);
}

// A cut memo file keeps every text that still reads whole; each one that
// reached past the cut is a "memo damaged" error of its own record.
TEST_F(DbCorrupt, ACutMemoKeepsEveryTextBeforeTheCut)
{
    // Cutting 700 bytes from the end reaches only the last texts, so at least 38 of the 40 must
    // still read whole.
    const std::size_t cut = m_dbt.size() - 700;
    writeFile("good.dbt", m_dbt.substr(0, cut));
    // Not read-only, so a record can be locked and written after the reads.
    DbUseArea(true, {}, "good", "G", true, false);
    DbSetIndex("good");
    int whole = 0, damaged = 0;
    for (int r = 1; r <= kCorruptRecords; ++r) {
        DbGoto(r);
        try {
            EXPECT_EQ(FieldGet("M").text(), memoOf(r)) << "record " << r;
            ++whole;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.genCode(), dbcode::Corruption);
            EXPECT_NE(std::string(e.what()).find("memo file is damaged"), std::string::npos) << e.what();
            ++damaged;
        }
    }
    EXPECT_GE(whole, kCorruptRecords - 2);
    EXPECT_GE(damaged, 1);
    // A text written now reads back whole.
    DbGoto(1);
    ASSERT_TRUE(RLock());
    FieldPut("M", "written after the cut");
    DbCommit();
    EXPECT_EQ(FieldGet("M").text(), "written after the cut");
}

// Memo pointers aimed into a large run of zeros (a sparse gigabyte, every
// block of it "in use", an end mark 64 MiB on): a read stops at the size
// limit of one text with an error, never growing without bound.
TEST_F(DbCorrupt, AMemoPointerIntoZerosIsAnErrorNotAnEndlessRead)
{
    // 1 GiB.
    constexpr std::uint64_t kHuge = std::uint64_t(1) << 30;
    std::string dbt = m_dbt;
    // The next free block becomes 2^30 / 512 = 2097152, the block at the end of the resized file,
    // so every block before it counts as in use.
    const std::uint32_t next = std::uint32_t(kHuge / 512);
    for (int i = 0; i < 4; ++i) dbt[std::size_t(i)] = char(next >> (8 * i));
    writeFile("good.dbt", dbt);
    // Extended with zeros up to 1 GiB.
    std::filesystem::resize_file("good.dbt", kHuge);
    // Sixteen blocks past the end of the real texts, inside the zeros.
    const std::uint32_t pointer = std::uint32_t(m_dbt.size() / 512 + 16);
    {
        std::fstream f("good.dbt", std::ios::binary | std::ios::in | std::ios::out);
        // The end mark lies 64 MiB after the pointer's block, so a reader without a limit on one
        // text would take 64 MiB.
        f.seekp(std::streamoff(pointer) * 512 + (std::streamoff(64) << 20));
        f.write("\x1A\x1A", 2);
    }
    std::string digits = std::to_string(pointer);
    std::string dbf = m_dbf;
    // 32 * 4 + 1 is the header of three fields (32 bytes, three 32-byte descriptors, one
    // terminator); then the deletion flag, KEY and N; the pointer is written right-aligned in 10
    // blank-padded characters.
    const std::size_t memoField = 32 * 4 + 1 + 1 + 8 + 6;  // record 1's memo field
    dbf.replace(memoField, 10, std::string(10 - digits.size(), ' ') + digits);
    writeFile("good.dbf", dbf);
    DbUseArea(true, {}, "good", "G", false, true);
    DbGoto(1);
    try {
        (void)FieldGet("M");
        ADD_FAILURE() << "a text without an end was read";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.genCode(), dbcode::Corruption);
        EXPECT_NE(std::string(e.what()).find("has no end"), std::string::npos) << e.what();
    }
    DbGoto(2);
    // Record 2's pointer was not changed.
    EXPECT_EQ(FieldGet("M").text(), memoOf(2)) << "the other texts read as before";
}

TEST_F(DbCorrupt, FifosAreErrorsWithoutWaiting)
{
    struct Case {
        const char* fifo;
        bool readOnly;
    } cases[] = {{"bad.dbt", true}, {"bad.dbt", false}, {"bad.ntx", true}, {"bad.ntx", false}, {"bad.dbf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fifo) + (c.readOnly ? " read-only" : " read-write"));
        writeFile("bad.dbf", m_dbf);
        writeFile("bad.dbt", m_dbt);
        writeFile("bad.ntx", m_ntx);
        // mkfifo fails if the path already exists.
        std::filesystem::remove(c.fifo);
        ASSERT_EQ(::mkfifo(c.fifo, 0600), 0);
        bool refused = false;
        EXPECT_TRUE(hazards::ReturnsWithoutWaitingOn(c.fifo, [&] {
            try {
                DbUseArea(true, {}, "bad", "BAD", false, c.readOnly);
                DbSetIndex("bad");
            } catch (const RuntimeError& e) {
                refused = e.genCode() == dbcode::Open;
            }
            // Closed whether or not the open was refused.
            DbCloseAll();
        }));
        EXPECT_TRUE(refused);
    }
}

TEST_F(DbCorrupt, DamagedIndexesAreErrors)
{
    // Empty, cut within the first 4096 bytes, and missing the last 4096-byte page; then the
    // header, a key and a count of the first page damaged.
    EXPECT_TRUE(expectError(m_dbf, m_dbt, ""));
    EXPECT_TRUE(expectError(m_dbf, m_dbt, m_ntx.substr(0, 1000)));
    EXPECT_TRUE(expectError(m_dbf, m_dbt, m_ntx.substr(0, m_ntx.size() - 4096)));
    EXPECT_TRUE(expectError(m_dbf, m_dbt, patched(m_ntx, 0, "NTX")));
    EXPECT_TRUE(expectError(m_dbf, m_dbt, patched(m_ntx, 44, "X")));  // the expression, under the checksum
    EXPECT_TRUE(expectError(m_dbf, m_dbt, patched(m_ntx, 4096 + 40, "#")));  // a key in a page
    EXPECT_TRUE(expectError(m_dbf, m_dbt, patched(m_ntx, 4096 + 6, "\xFF")));  // a count
}

// Every shorter version of each file: an error, or (when only the end mark or
// padding went) everything exactly as it was.
TEST_F(DbCorrupt, EveryTruncationIsAnErrorOrHarmless)
{
    int errors = 0;
    // Steps of 1 through the first 200 bytes, which hold the 129-byte header and the first rows,
    // then 13; every length is shorter than the file, and readsBack itself fails the test on a
    // silently wrong answer.
    for (std::size_t len = 0; len < m_dbf.size(); len += len < 200 ? 1 : 13) errors += !readsBack(m_dbf.substr(0, len), m_dbt, m_ntx);
    for (std::size_t len = 0; len < m_dbt.size(); len += 97) errors += !readsBack(m_dbf, m_dbt.substr(0, len), m_ntx);
    for (std::size_t len = 0; len < m_ntx.size(); len += 331) errors += !readsBack(m_dbf, m_dbt, m_ntx.substr(0, len));
    EXPECT_GT(errors, 100);
    // Losing only the final byte must change nothing.
    EXPECT_TRUE(readsBack(m_dbf.substr(0, m_dbf.size() - 1), m_dbt, m_ntx));  // without the end mark
}

// Random byte changes anywhere: the engine reports the damage, or reads on and
// the damage stays where it is: every record whose own bytes (its row in the
// table, its memo up to the end mark) were not changed reads as written, and a
// seek that finds a key on such a record finds it on the record with that key.
TEST_F(DbCorrupt, RandomDamageIsAnErrorOrStaysInTheDamagedRecord)
{
    const std::size_t headerLen = std::uint8_t(m_dbf[8]) | std::uint8_t(m_dbf[9]) << 8, rowLen = 25, blockLen = 512;
    struct Own {
        std::size_t row = 0, memo = 0, memoEnd = 0;
    };
    std::vector<Own> own(kCorruptRecords + 1);
    for (int r = 1; r <= kCorruptRecords; ++r) {
        const std::size_t row = headerLen + std::size_t(r - 1) * rowLen;
        // The pointer is a block number; times 512 it is the text's offset, and memoEnd adds the
        // text's length and its two end-mark bytes.
        const std::size_t memo = std::stoul(m_dbf.substr(row + 1 + 8 + 6, 10)) * blockLen;
        own[std::size_t(r)] = {row, memo, memo + memoOf(r).size() + 2};
    }
    // A fixed seed makes the rounds the same on every run.
    std::mt19937 rng(99);
    int errors = 0, readOn = 0;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        std::string files[3] = {m_dbf, m_dbt, m_ntx};
        // Rounds take the table, the memo file and the index in turn.
        const int damaged = i % 3;
        std::vector<std::size_t> changed;
        for (int k = 0; k < 1 + int(rng() % 4); ++k) {
            std::string& f = files[damaged];
            // A random byte may equal the one it replaces; the offset still counts as changed, so
            // that record is only skipped.
            changed.push_back(rng() % f.size());
            f[changed.back()] = char(rng());
        }
        // True only when the damaged file is `file` and a changed offset falls in [from, to).
        auto touches = [&](int file, std::size_t from, std::size_t to) {
            return damaged == file && std::any_of(changed.begin(), changed.end(), [&](std::size_t at) {
                       return at >= from && at < to;
                   });
        };
        writeFile("bad.dbf", files[0]);
        writeFile("bad.dbt", files[1]);
        writeFile("bad.ntx", files[2]);
        try {
            DbUseArea(true, {}, "bad", "BAD", false, true);
            DbSetIndex("bad");
            auto rowChanged = [&](long r) {
                const Own& o = own[std::size_t(r)];
                // A change in the header counts against every row.
                return touches(0, 0, headerLen) || touches(0, o.row, o.row + rowLen);
            };
            for (int r = 1; r <= kCorruptRecords; ++r) {
                const Own& o = own[std::size_t(r)];
                if (rowChanged(r)) continue;
                DbGoto(r);
                EXPECT_EQ(FieldGet("KEY").text(), corruptKeyOf(r) + std::string(8 - corruptKeyOf(r).size(), ' ')) << r;
                EXPECT_EQ(FieldGet("N").number(), r / 2.0) << r;
                // The memo text is checked only when the memo file's first block and this record's
                // own bytes there are unchanged.
                if (!touches(1, 0, blockLen) && !touches(1, o.memo, o.memoEnd)) {
                    EXPECT_EQ(FieldGet("M").text(), memoOf(r)) << r;
                }
            }
            for (int r = 1; r <= kCorruptRecords; ++r) {
                // A seek may land on a damaged row or report a record number out of range; only
                // intact rows are checked for the key.
                if (DbSeek(corruptKeyOf(r)) && RecNo() >= 1 && RecNo() <= kCorruptRecords && !rowChanged(RecNo())) {
                    EXPECT_EQ(FieldGet("KEY").text().substr(0, corruptKeyOf(r).size()), corruptKeyOf(r));
                }
            }
            ++readOn;
        } catch (const RuntimeError&) {
            ++errors;
        }
        DbCloseAll();
    }
    // Both ways were taken.
    EXPECT_GT(errors, 30);
    EXPECT_GT(readOn, 30);
}

TEST_F(DbCorrupt, AMemoIsMadeAnewOnlyWhenExclusiveUseShowsItDamaged)
{
    writeFile("bad.dbf", m_dbf);
    writeFile("bad.dbt", m_dbt);
    writeFile("bad.ntx", m_ntx);
    std::string keptAs = "?";
    // keptAs starts as "?" so the test sees it cleared.
    EXPECT_FALSE(DbRenewMemo("bad", keptAs)) << "a sound memo is left alone";
    EXPECT_EQ(keptAs, "");
    EXPECT_EQ(readFile("bad.dbt"), m_dbt);

    // Another user has the table open: nothing can be confirmed, nothing is replaced.
    DbUseArea(true, {}, "bad", "OTHER", true, true);
    writeFile("bad.dbt", "first damage");
    try {
        DbRenewMemo("bad", keptAs);
        ADD_FAILURE() << "renewed while in use";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.genCode(), dbcode::Open);
    }
    EXPECT_EQ(readFile("bad.dbt"), "first damage");
    DbCloseArea();

    // Each damaged memo is kept beside the new one under a name of its own.
    std::vector<std::string> kept;
    for (const char* damage : {"first damage", "second damage"}) {
        writeFile("bad.dbt", damage);
        // Each renewal keeps the damaged file under a bad.dbt.damaged- name, different each time,
        // holding the old bytes.
        ASSERT_TRUE(DbRenewMemo("bad", keptAs));
        EXPECT_EQ(keptAs.rfind("bad.dbt.damaged-", 0), 0u) << keptAs;
        kept.push_back(keptAs);
    }
    ASSERT_NE(kept[0], kept[1]);
    EXPECT_EQ(readFile(kept[0]), "first damage");
    EXPECT_EQ(readFile(kept[1]), "second damage");
    std::filesystem::remove("bad.dbt");
    // A missing memo file is made, with nothing to keep.
    EXPECT_TRUE(DbRenewMemo("bad", keptAs)) << "a missing memo is made";
    EXPECT_EQ(keptAs, "");

    // The records keep everything but their memo texts, and the index still fits.
    DbUseArea(true, {}, "bad", "BAD", true, false);
    DbSetIndex("bad");
    ASSERT_EQ(RecCount(), kCorruptRecords);
    for (int r = 1; r <= kCorruptRecords; ++r) {
        ASSERT_TRUE(DbSeek(corruptKeyOf(r)));
        EXPECT_EQ(RecNo(), r);
        EXPECT_EQ(FieldGet("N").number(), r / 2.0);
        // Seeks still land on their records and N is kept; only the memo texts are gone.
        EXPECT_EQ(FieldGet("M").text(), "");
    }
    DbGoto(3);
    // The record is locked before it is written.
    ASSERT_TRUE(RLock());
    FieldPut("M", "written anew");
    EXPECT_EQ(FieldGet("M").text(), "written anew");
}

TEST_F(DbCorrupt, FilesAreNeverMadeThroughALink)
{
    writeFile("users.txt", "the user's own words");
    const Value memoTable = Value::list({field("KEY", "C", 8), field("M", "M", 10)});
    struct Case {
        const char* what;
        const char* link;
        const char* target;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a table", "made.dbf", "users.txt", [&] { DbCreate("made", memoTable); }},
        {"its memo", "made.dbt", "users.txt", [&] { DbCreate("made", memoTable); }},
        {"a link to nowhere", "made.dbf", "nowhere.txt", [&] { DbCreate("made", memoTable); }},
        {"an index", "made.ntx", "users.txt",
         [&] {
             writeFile("good2.dbf", m_dbf);
             writeFile("good2.dbt", m_dbt);
             DbUseArea(true, {}, "good2", "G", false, false);
             DbCreateIndex("made", "KEY");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears files left by an earlier case; remove on a missing file does not throw.
        for (const char* f : {"made.dbf", "made.dbt", "made.ntx"}) std::filesystem::remove(f);
        // The link is made at c.link, pointing to c.target.
        std::filesystem::create_symlink(c.target, c.link);
        try {
            c.make();
            ADD_FAILURE() << "made through the link";
        } catch (const RuntimeError& e) {
            EXPECT_NE(e.description().find("symbolic link"), std::string::npos) << e.what();
        }
        DbCloseAll();
        EXPECT_EQ(readFile("users.txt"), "the user's own words");
        // Following the dangling link would have made nowhere.txt.
        EXPECT_FALSE(std::filesystem::exists("nowhere.txt"));
        EXPECT_TRUE(std::filesystem::is_symlink(c.link));
        // No regular made.dbf may be left beside the links.
        EXPECT_FALSE(std::filesystem::exists("made.dbf") && !std::filesystem::is_symlink("made.dbf"))
            << "nothing half-made is left";
    }
}
