// The tip table's records without the editor's window: texts split at the
// 50-byte field, two editors racing for a free record, and the file as another
// program (Debian's python3-dbf) reads it.
#include <sys/wait.h>

#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "ToolHelpFixture.h"

using namespace tiptest;

namespace {

const std::string kE = "\xC3\xA9", kEuro = "\xE2\x82\xAC", kClef = "\xF0\x9D\x84\x9E";

class TipTableTest : public ToolHelpTest {
protected:
    void TearDown() override
    {
        rt::DbCloseAll();
        ToolHelpTest::TearDown();
    }

    // The tip table open as the tooltip thread has it, with one new record, locked.
    void OpenWithARecord()
    {
        SeedTips({});
        rt::DbUseArea(true, {}, "KTOOL", kv::kTipAlias, true, false);
        rt::DbSetIndex("KTOOL");
        rt::DbAppend();
        rt::FieldPut("PROG_NAME", "MAIN3");
    }

    // Writes the text, then reads it back from the file.
    static std::string RoundTrip(const std::string& text)
    {
        kv::WriteTipText(text);
        rt::DbGoto(rt::RecNo());
        return kv::StoredTipText();
    }
};

}  // namespace

// Whatever stands at the seam (a blank at byte 50 before a character of
// several bytes, a character across it), a text reads back as it was written,
// trailing blanks aside. Splits that read right the old way keep their old
// bytes, blank-padded; the others mark the field's end with NULs.
TEST_F(TipTableTest, TextsReadBackWhateverStandsAtTheFiftyByteSeam)
{
    const std::string a49(49, 'a'), a48(48, 'a'), a47(47, 'a');
    struct Case {
        const char* what;
        std::string text;
        bool blankPadded;  // stored as before: no NUL in T_STRING
    } cases[] = {
        {"a blank at byte 50, then a two-byte letter", a49 + " " + kE + "tail", false},
        {"a blank at byte 50, then a three-byte sign", a49 + " " + kEuro + "tail", false},
        {"a blank at byte 49, then a sign across the seam", a48 + " " + kEuro + "tail", false},
        {"two blanks, then a sign across the seam", a47 + "  " + kEuro + "tail", false},
        {"a blank at byte 48, then a four-byte sign across", a47 + " " + kClef + "tail", false},
        {"a letter across the seam", a49 + kE + "tail", true},
        {"a blank at byte 50, then a plain letter", a49 + " b", true},
        {"a blank at byte 50 and nothing more", a49 + " ", true},
        {"blanks on both sides of the seam", a48 + "    " + kE, true},
        {"a blank at byte 49 and the seam on a sign of two", a48 + " " + kE + kE, true},
        {"fifty bytes exactly", a49 + kE.substr(0, 0) + "z", true},
    };
    OpenWithARecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RoundTrip(c.text), rt::RTrim(c.text));
        EXPECT_EQ(rt::FieldGet("T_STRING").text().find('\0') == std::string::npos, c.blankPadded);
    }
    // Random texts of letters, blanks and characters of two to four bytes around the seam.
    const std::string pieces[] = {"a", " ", kE, kEuro, kClef, "\r\n"};
    std::mt19937 rng(42);
    int changed = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string text(40 + rng() % 5, 'x');
        while (text.size() < 56) text += pieces[rng() % std::size(pieces)];
        changed += RoundTrip(text) != rt::RTrim(text);
    }
    EXPECT_EQ(changed, 0);
}

// The bytes of T_STRING in a record as they lie in the file, past the engine
// and past readers that stop at a NUL.
std::string RawTString(long recNo)
{
    std::ifstream in("KTOOL.DBF", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](std::size_t at) {
        return std::size_t(std::uint8_t(file.at(at))) | std::size_t(std::uint8_t(file.at(at + 1))) << 8;
    };
    const std::size_t headerLen = u16(8), recLen = u16(10);
    std::size_t offset = 1;  // the deletion mark
    for (std::size_t d = 32; d + 32 <= headerLen && file[d] != '\x0D'; d += 32) {
        const std::size_t len = std::uint8_t(file[d + 16]);
        if (std::string(file.c_str() + d) == "T_STRING")
            return file.substr(headerLen + std::size_t(recNo - 1) * recLen + offset, len);
        offset += len;
    }
    return "no T_STRING";
}

// Other readers of the table see blanks after a text, as in any character
// field; a NUL marks the end only where a blank before a memo that begins
// with a character of several bytes would be taken for padding.
TEST_F(TipTableTest, TheFieldIsPaddedWithBlanksUnlessABlankOfTheTextWouldBeMisread)
{
    const std::string a50(50, 'a'), a49(49, 'a'), a48(48, 'a'), blanks(50, ' ');
    const std::string seventy = a50 + std::string(20, 'b');
    struct Case {
        const char* what;
        std::string text, field;
    } cases[] = {
        {"a short text", "Clipboard viewer", "Clipboard viewer" + blanks.substr(16)},
        {"a short text with a letter beyond ASCII", "Caf" + kE, "Caf" + kE + blanks.substr(5)},
        {"no text", "", blanks},
        {"fifty bytes exactly", a50, a50},
        {"a letter across byte 50", a49 + kE + "tail", a49 + " "},
        {"a blank before a letter across byte 50", a48 + " " + kE + "tail", a48 + "  "},
        {"a blank at byte 50 before a letter of two bytes", a49 + " " + kE + "tail", a49 + std::string(1, '\0')},
        {"seventy characters", seventy, a50},
        {"then thirty", std::string(30, 'c'), std::string(30, 'c') + blanks.substr(30)},
    };
    OpenWithARecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RoundTrip(c.text), c.text);
        EXPECT_EQ(RawTString(rt::RecNo()), c.field);
    }
    EXPECT_EQ(rt::FieldGet("T_MEMO").text(), "") << "the shorter text emptied the memo";
}

// Two editors, each with its own work area, find the same free record; the
// second one to lock it finds it named meanwhile and takes another.
TEST_F(TipTableTest, TwoEditorsRacingForAFreeRecordNeverTakeTheSameOne)
{
    SeedTips({{"OLD1", "First"}, {"", ""}, {"OLD2", "Second"}});
    rt::DbUseArea(true, {}, "KTOOL", kv::kTipAlias, true, false);
    rt::DbSetIndex("KTOOL");
    // Editor A has found the free record and is about to lock it...
    rt::DbGoTop();
    ASSERT_TRUE(rt::Empty(rt::FieldGet("PROG_NAME")));
    const long free = rt::RecNo();
    // ...when editor B, on a thread of its own, takes it, names it and lets it go.
    std::thread([] {
        rt::DbUseArea(true, {}, "KTOOL", kv::kTipAlias, true, false);
        rt::DbSetIndex("KTOOL");
        std::string text;
        bool damaged = false;
        EXPECT_TRUE(kv::TakeTipRecord("MAINB", text, damaged));
        kv::WriteTipText("B's tip");
        rt::DbUnlock();
        rt::DbCloseArea();
    }).join();
    EXPECT_FALSE(kv::ClaimFreeTipRecord()) << "A's lock succeeds, but the record is B's now";
    EXPECT_EQ(rt::RecNo(), free);
    std::string text;
    bool damaged = false;
    ASSERT_TRUE(kv::TakeTipRecord("MAINA", text, damaged));
    EXPECT_NE(rt::RecNo(), free);
    kv::WriteTipText("A's tip");
    rt::DbUnlock();
    rt::DbCloseArea();
    EXPECT_EQ(StoredText("MAINB"), "B's tip");
    EXPECT_EQ(StoredText("MAINA"), "A's tip");
    EXPECT_EQ(StoredText("OLD1"), "First");
}

// Debian's python3-dbf reads the tip table: it finds the memo beside the
// table and decodes every text, letters beyond ASCII included.
TEST_F(TipTableTest, AnotherProgramReadsTheTipTableAndItsTexts)
{
    const char* python = "/usr/bin/python3";
    if (std::system((std::string(python) + " -c 'import dbf' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-dbf is missing (scripts/deps.sh installs it)";
    const std::vector<std::pair<std::string, std::string>> tips = {
        {"MAIN1", "Opens the sample page"},
        {"MAIN2", "Caf" + kE + " " + kEuro + " and more: " + std::string(40, 'x') + " the memo part " + kClef},
        {"MAIN3", std::string(49, 'a') + " " + kE + "t" + kE + " at the seam"},
    };
    OpenWithARecord();
    for (std::size_t i = 0; i < tips.size(); ++i) {
        if (i > 0) rt::DbAppend();
        rt::FieldPut("PROG_NAME", tips[i].first);
        kv::WriteTipText(tips[i].second);
    }
    rt::DbCloseAll();

    // One line per record: key, T_STRING and T_MEMO as python3-dbf gives them, hex-coded UTF-8.
    std::ofstream("read.py") << "import dbf, sys\n"
                                "t = dbf.Table('KTOOL.DBF')\n"
                                "t.open(dbf.READ_ONLY)\n"
                                "for r in t:\n"
                                "    print(' '.join(str(f).encode('utf-8').hex() for f in (r.prog_name, r.t_string, r.t_memo)))\n"
                                "t.close()\n";
    FILE* out = ::popen((std::string(python) + " -W ignore read.py 2>&1").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string lines;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, out)) lines.append(buf, n);
    ASSERT_EQ(::pclose(out), 0) << lines;
    auto unhex = [](const std::string& h) {
        std::string s;
        for (std::size_t i = 0; i + 1 < h.size(); i += 2) s += char(std::stoi(h.substr(i, 2), nullptr, 16));
        return s;
    };
    std::istringstream in(lines);
    for (const auto& [key, text] : tips) {
        SCOPED_TRACE(key);
        std::string k, head, memo;
        ASSERT_TRUE(in >> k >> head);
        std::getline(in, memo);
        memo = memo.empty() ? memo : memo.substr(1);
        EXPECT_EQ(rt::AllTrim(unhex(k)), key);
        // A reader takes the field without its padding and the memo after it.
        std::string first = unhex(head);
        first.erase(first.find_last_not_of(std::string(" \0", 2)) + 1);
        EXPECT_EQ(text.substr(0, first.size()), first);
        EXPECT_EQ(text.substr(text.size() - unhex(memo).size()), unhex(memo));
        EXPECT_GE(first.size() + unhex(memo).size(), text.size() - 1) << "at most a blank at the seam is not seen";
    }
}
