/*
 * Checks KvLang, which reads KvLang.ch from the current directory, splits it into #ifdef blocks of
 * #define CAP_ lines, and sets the public CAP_ captions from the block whose name matches the
 * language asked for. The blocks are also kept in KvLang.dbf, a dBASE table with a LANG field of
 * 12 and 31 caption fields of 16 places; the tests read it through shapelib, apart from the
 * runtime's own database layer. Each fixture test works in a fresh temporary directory made the
 * current one, with header text built by Define, LangBlock and Utf16, and captions read back by
 * Cap and AllCaptions. The cases cover matching and cutting rules, encodings, odd lines, and
 * tables that are reused, rewritten, damaged, linked or held elsewhere.
 */
#include <gtest/gtest.h>
#include <shapefil.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Value.h"
#include "db/Db.h"
#include "dialogs/KvLang.h"
#include "runtime/win/RegistryTestSupport.h"
#include "support/Hazards.h"
#include "sys/Text.h"

using namespace rt;
using kv::KvLang;
using regtest::ReadFile;
using regtest::WriteFile;

namespace {

using Captions = std::vector<std::pair<std::string, std::string>>;

std::string Define(const std::string& field, const std::string& text)
{
    std::string name = field;
    // Pads the field name to 16 places, so the text's opening quote falls at a fixed column: "OK"
    // is followed by 14 blanks. A name longer than 16 keeps its length.
    name.resize(std::max<std::size_t>(16, name.size()), ' ');
    return "#define CAP_" + name + "\"" + text + "\"";
}

std::string LangBlock(const std::string& lang, const Captions& captions, const char* eol = "\r\n")
{
    // The default line end is CR LF. A block is an #ifdef line, its defines and an #endif line.
    std::string s = "#ifdef " + lang + eol;
    for (const auto& [f, t] : captions) s += Define(f, t) + eol;
    return s + "#endif" + eol;
}

// A UTF-8 text as UTF-16 behind its byte-order mark.
std::string Utf16(const std::string& utf8, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto put = [&](char32_t u) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = rt::NextChar(utf8, i);
        // A code point above 0xFFFF becomes a surrogate pair from its offset c - 0x10000: the top
        // 10 bits go onto 0xD800 and the low 10 onto 0xDC00, so U+10000 gives D800 DC00.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

// Reads public CAP_<field> as text.
std::string Cap(const char* field) { return PublicGet(std::string("CAP_") + field).text(); }

// Every caption as it stands, in field order.
std::vector<Value> AllCaptions()
{
    std::vector<Value> v;
    // kCaptionFields gives the same order as the table's fields after LANG, as
    // TheTableHasTheCaptionStructure checks.
    for (std::string_view f : kv::kCaptionFields) v.push_back(PublicGet("CAP_" + std::string(f)));
    return v;
}

const Captions kEnglish = {{"OK", "OK"}, {"CANCEL", "Cancel"}, {"YES", "Yes"}, {"NO", "No"}, {"PRICE", "Price"}};
const Captions kGerman = {{"OK", "Gut"}, {"CANCEL", "Abbrechen"}, {"YES", "Ja"}, {"NO", "Nein"}, {"PRICE", "Preis"}};

class KvLangTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char buf[PATH_MAX];
        // Keeps the old directory so TearDown can return to it before the temporary one is
        // removed.
        m_cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
        std::string templ = (std::filesystem::temp_directory_path() / "kvlang-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(templ.data()));
        m_dir = templ;
        // KvLang works on relative names, so the header and the table both go into this directory.
        ASSERT_EQ(::chdir(m_dir.c_str()), 0);
    }
    void TearDown() override
    {
        // Closes every table first, so no table stays open in a directory about to be removed.
        DbCloseAll();
        EXPECT_EQ(::chdir(m_cwd.c_str()), 0);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void Header(const std::string& text) { WriteFile(m_dir + "/KvLang.ch", text); }

    std::string m_cwd, m_dir;
};

// The caption table as shapelib reads it: LANG of each record.
std::vector<std::string> TableLanguages(const std::string& path)
{
    std::vector<std::string> langs;
    DBFHandle dbf = DBFOpen(path.c_str(), "rb");
    // An unreadable table gives a one-entry list that fails the comparisons in a readable way.
    if (!dbf) return {"(cannot open)"};
    // Field 0 is LANG, so this gives the language of each record in file order.
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) langs.emplace_back(DBFReadStringAttribute(dbf, r, 0));
    DBFClose(dbf);
    return langs;
}

}  // namespace

TEST_F(KvLangTest, LanguageIsMatchedWithoutRegardToCaseAndBlanks)
{
    Header(LangBlock("English", kEnglish) + LangBlock("German", kGerman));
    for (const char* ask : {"German", "german", "GERMAN", "  German  "}) {
        // Each pass first switches back to English, so a German result cannot be left over from
        // the previous pass.
        KvLang("English");
        KvLang(ask);
        EXPECT_EQ(Cap("OK"), "Gut") << ask;
        EXPECT_EQ(Cap("CANCEL"), "Abbrechen") << ask;
        EXPECT_EQ(Cap("PRICE"), "Preis") << ask;
    }
    KvLang("Ger");
    EXPECT_EQ(Cap("OK"), "") << "equality, not a prefix";
    EXPECT_EQ(Cap("PRICE"), "");
    KvLang("Klingon");
    // A language with no block sets every caption to an empty text, not false.
    for (const Value& v : AllCaptions()) EXPECT_EQ(v, Value("")) << "no block: every caption empty";
}

TEST_F(KvLangTest, LanguageNamesAreCutAt12)
{
    Header(LangBlock("Portuguese-Brazil", {{"OK", "Ok-BR"}}) + LangBlock("English", kEnglish));
    // The stored name is cut to 12 letters, "Portuguese-B". The name asked for is not cut, so the
    // full name never matches.
    KvLang("Portuguese-Brazil");
    EXPECT_EQ(Cap("OK"), "") << "the long name never matches";
    KvLang("portuguese-b");
    EXPECT_EQ(Cap("OK"), "Ok-BR");
    EXPECT_EQ(TableLanguages(m_dir + "/KvLang.dbf"), (std::vector<std::string>{"Portuguese-B", "English"}));
}

TEST_F(KvLangTest, TheFirstOfTwoBlocksWithOneNameWins)
{
    Header(LangBlock("English", {{"OK", "First"}}) + LangBlock("English", {{"OK", "Second"}}));
    KvLang("English");
    EXPECT_EQ(Cap("OK"), "First");
    // Both blocks become records even though only the first is used for matching.
    EXPECT_EQ(TableLanguages(m_dir + "/KvLang.dbf").size(), 2u) << "both blocks are in the table";
}

TEST_F(KvLangTest, NoLanguageTakesTheFirstBlock)
{
    Header(LangBlock("German", kGerman) + LangBlock("English", kEnglish));
    for (const char* ask : {"", "   "}) {
        KvLang("English");
        KvLang(ask);
        EXPECT_EQ(Cap("OK"), "Gut") << "'" << ask << "'";
    }
    KvLang("English");
    // With no argument, KvLang behaves as with an empty language and takes the first block.
    KvLang();
    EXPECT_EQ(Cap("YES"), "Ja");
}

TEST_F(KvLangTest, CaptionsAreCutAt16AndTrimmed)
{
    Header(LangBlock("English", {{"OK", "  Okay with blanks  "},
                             {"CANCEL", "Cancel this operation now"},
                             {"DESCR", "abcdefghijklmno\xC3\xBC"},  // 16 letters, the last of two bytes
                             {"COST", "abcdefghijklmno\xC3\xBC\xC3\xBC"},  // 17 letters
                             {"NO", "No"},
                             {"NO", "Nope"},
                             {"YES", ""}}));
    KvLang("English");
    // The 20-character text is first cut to 16 places, "  Okay with blan", and then trimmed at
    // both ends.
    EXPECT_EQ(Cap("OK"), "Okay with blan") << "cut to 16, then trimmed";
    EXPECT_EQ(Cap("CANCEL"), "Cancel this oper");
    EXPECT_EQ(Cap("DESCR"), "abcdefghijklmno\xC3\xBC") << "16 letters, whatever their bytes";
    EXPECT_EQ(Cap("COST"), "abcdefghijklmno\xC3\xBC") << "a letter is never cut in two";
    EXPECT_EQ(Cap("NO"), "Nope") << "a second define overwrites the first";
    EXPECT_EQ(Cap("YES"), "");
    EXPECT_EQ(Cap("ABORT"), "") << "not defined in the block";
    // After a header is read, every caption is a text, the undefined ones included.
    for (const Value& v : AllCaptions()) EXPECT_TRUE(v.isText());
}

// Names and captions in another script count their letters, not their bytes,
// whether the table is made here or was there before.
TEST_F(KvLangTest, NamesAndCaptionsInAnotherScriptCountLetters)
{
    const std::string russian = "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9";  // 7 letters, 14 bytes
    const std::string retry = "\xD0\x9F\xD0\xBE\xD0\xB2\xD1\x82\xD0\xBE\xD1\x80\xD0\xB8\xD1\x82\xD1\x8C";  // 9, 18
    const std::string greek12 = "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4\xCE\xB5\xCE\xB6\xCE\xB7\xCE\xB8\xCE\xB9\xCE\xBA\xCE\xBB"
                                "\xCE\xBC";  // 12 letters
    const std::string greek13 = greek12 + "\xCE\xBD";
    Header(LangBlock("English", kEnglish) + LangBlock(russian, {{"RETRY", retry}, {"OK", "OK"}}) +
           LangBlock(greek12, {{"OK", "12"}}) + LangBlock(greek13, {{"OK", "13"}}));
    // The first pass builds the table and the second finds it already there, so both paths give
    // the same captions.
    for (const char* table : {"made here", "there before"}) {
        SCOPED_TRACE(table);
        KvLang(" " + russian + " ");
        EXPECT_EQ(Cap("RETRY"), retry);
        EXPECT_EQ(Cap("OK"), "OK");
        KvLang("\xD1\x80\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9");  // in small letters
        EXPECT_EQ(Cap("RETRY"), retry);
        KvLang(greek12);
        EXPECT_EQ(Cap("OK"), "12");
        KvLang(greek13);
        EXPECT_EQ(Cap("OK"), "") << "a name longer than 12 letters never matches";
        EXPECT_TRUE(std::filesystem::exists(m_dir + "/KvLang.dbf"));
    }
}

// A header that is not valid UTF-8 was written in code page 1252; one that is stays as it is. A
// byte-order mark before either is no part of the first line.
TEST_F(KvLangTest, AHeaderInCodePage1252IsReadAsSuch)
{
    // Code page 1252 is assumed only for a header that is not valid UTF-8. A UTF-8 byte-order mark
    // is dropped, and a UTF-16 mark decides the byte order.
    struct Case {
        const char* what;
        std::string header, yes, no;
    } cases[] = {
        {"code page 1252", LangBlock("Deutsch", {{"YES", "Ja \x96 gew\xE4hlt"}, {"NO", "Nein \x80"}}),
         "Ja \xE2\x80\x93 gew\xC3\xA4hlt", "Nein \xE2\x82\xAC"},
        {"UTF-8", LangBlock("Deutsch", {{"YES", "Ja \xE2\x80\x93 gew\xC3\xA4hlt"}, {"NO", "\xD0\x9D\xD0\xB5\xD1\x82"}}),
         "Ja \xE2\x80\x93 gew\xC3\xA4hlt", "\xD0\x9D\xD0\xB5\xD1\x82"},
        {"UTF-8 behind a byte-order mark, as Windows editors save it",
         "\xEF\xBB\xBF" + LangBlock("Deutsch", {{"YES", "Ja"}, {"NO", "Nein \xE2\x82\xAC"}}), "Ja",
         "Nein \xE2\x82\xAC"},
        {"code page 1252 behind a byte-order mark",
         "\xEF\xBB\xBF" + LangBlock("Deutsch", {{"YES", "Ja"}, {"NO", "Nein \x80"}}), "Ja", "Nein \xE2\x82\xAC"},
        {"UTF-16, little end first, as Notepad saves Unicode",
         Utf16(LangBlock("Deutsch", {{"YES", "Ja"}, {"NO", "\xD0\x9D\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80"}}), false), "Ja",
         "\xD0\x9D\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80"},
        {"UTF-16, big end first", Utf16(LangBlock("Deutsch", {{"YES", "Ja"}, {"NO", "Nein \xE2\x82\xAC"}}), true), "Ja",
         "Nein \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        Header(c.header);
        KvLang("Deutsch");
        EXPECT_EQ(Cap("YES"), c.yes) << c.what;
        EXPECT_EQ(Cap("NO"), c.no) << c.what;
    }
}

TEST_F(KvLangTest, WithoutAHeaderCaptionsAndTableStayAsTheyAre)
{
    // The first call declares the captions. With no header, later calls leave them and any table
    // as they are.
    KvLang("English");  // declared
    PublicSet("CAP_OK", "kept");
    PublicSet("CAP_PRICE", false);
    KvLang("English");
    EXPECT_EQ(PublicGet("CAP_OK"), Value("kept"));
    EXPECT_EQ(PublicGet("CAP_PRICE"), Value(false));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/KvLang.dbf")) << "no table is made";

    WriteFile(m_dir + "/KvLang.dbf", "not touched");
    // With no header, even a file at the table's path that is no table is left untouched.
    KvLang("English");
    EXPECT_EQ(ReadFile(m_dir + "/KvLang.dbf"), "not touched");
}

TEST_F(KvLangTest, AHeaderThatIsAFifoCountsAsNone)
{
    KvLang("English");  // declared
    PublicSet("CAP_OK", "kept");
    // Opening a FIFO for reading would block until a writer appeared; the helper checks that the
    // call returns anyway.
    ASSERT_EQ(::mkfifo((m_dir + "/KvLang.ch").c_str(), 0600), 0);
    EXPECT_TRUE(hazards::ReturnsWithoutWaitingOn(m_dir + "/KvLang.ch", [] { KvLang("English"); }));
    EXPECT_EQ(PublicGet("CAP_OK"), Value("kept"));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/KvLang.dbf")) << "no table is made";
}

// The first declaration makes every caption false. Publics live as long as the
// process, so when another test has declared them already this runs in a
// fresh copy of the test program.
TEST(KvLangFresh, CaptionsAreFalseUntilAHeaderIsRead)
{
    // Captions already declared by an earlier test cannot be undeclared, so the check is rerun in
    // a child that executes this same program filtered to this suite.
    if (PublicExists("CAP_OK")) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/proc/self/exe", "test_dialogs", "--gtest_filter=KvLangFresh.*", static_cast<char*>(nullptr));
            // Only reached if the exec fails; the nonzero status fails the parent's check.
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fresh run failed";
        return;
    }
    char buf[PATH_MAX];
    std::string cwd = ::getcwd(buf, sizeof buf) ? buf : "/";
    std::string dir = (std::filesystem::temp_directory_path() / "kvlang-fresh-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(dir.data()));
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    KvLang("English");
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    std::filesystem::remove_all(dir);
    // With no header, all 31 captions are left false by their declaration.
    EXPECT_EQ(AllCaptions(), std::vector<Value>(31, Value(false)));
}

TEST_F(KvLangTest, TheTableHasTheCaptionStructureAndOneRecordPerBlock)
{
    Header(LangBlock("English", kEnglish) + LangBlock("German", kGerman) + LangBlock("French", {{"OK", "D'accord"}}));
    KvLang("French");
    DBFHandle dbf = DBFOpen((m_dir + "/KvLang.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr) << "a dBASE file shapelib reads";
    // LANG plus the 31 caption fields.
    ASSERT_EQ(DBFGetFieldCount(dbf), 32);
    char name[12];
    int width = 0, decimals = 0;
    EXPECT_EQ(DBFGetFieldInfo(dbf, 0, name, &width, &decimals), FTString);
    EXPECT_STREQ(name, "LANG");
    EXPECT_EQ(width, 12);
    for (int i = 1; i < 32; ++i) {
        EXPECT_EQ(DBFGetFieldInfo(dbf, i, name, &width, &decimals), FTString);
        EXPECT_EQ(std::string(name), std::string(kv::kCaptionFields[std::size_t(i - 1)]));
        EXPECT_EQ(width, 16);
        EXPECT_EQ(decimals, 0);
    }
    ASSERT_EQ(DBFGetRecordCount(dbf), 3);
    // Records follow the order of the blocks, so record 1 is the second block.
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 0), "German");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, DBFGetFieldIndex(dbf, "CANCEL")), "Abbrechen");
    // Field 1 is the first caption field, which receives the French OK.
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 2, 1), "D'accord");
    DBFClose(dbf);
    // No work area is left open after the call.
    EXPECT_FALSE(Used()) << "the table is closed after the call";
}

TEST_F(KvLangTest, KeywordsInAnyCaseAndLinesThatChangeNothing)
{
    // Only the OK line inside the block sets a caption. A define before the block, an empty
    // define, a name that is no caption field (LANG included), a line not starting with the
    // keyword, and lines after #EndIf change nothing. The stray second #endif also starts no
    // block.
    Header(Define("OK", "outside") + "\n"                    // before any block
           "  #IFDEF English  \n"                              // blanks around, capitals
           "  " + Define("OK", "Inside") + "\n"
           "#DeFiNe CAP_YES\n"                                 // no text
           "#define CAP_BOGUS           \"no such field\"\n"  // not a caption
           "#define CAP_LANG            \"Hijacked\"\n"       // not a caption either
           "some words " + Define("NO", "ignored") + "\n"     // not a define line
           "#EndIf\n" +
           Define("CANCEL", "after the block") + "\n"
           "#endif\n");
    KvLang("English");
    EXPECT_EQ(Cap("OK"), "Inside");
    EXPECT_EQ(Cap("YES"), "");
    EXPECT_EQ(Cap("NO"), "");
    EXPECT_EQ(Cap("CANCEL"), "");
    EXPECT_FALSE(PublicExists("CAP_BOGUS"));
    EXPECT_EQ(TableLanguages(m_dir + "/KvLang.dbf"), std::vector<std::string>{"English"});
}

// Editors line the texts up with tabs as often as with blanks: a tab between
// the parts of a line still names its caption. Blanks alone keep the columns.
TEST_F(KvLangTest, CaptionsLinedUpWithTabsAreRead)
{
    struct Case {
        const char* line;
        const char* field;
        const char* caption;
    } cases[] = {
        {"#define\tCAP_OK\t\t\"Gut\"", "OK", "Gut"},
        {"#define CAP_CANCEL\t\"Abbrechen\"", "CANCEL", "Abbrechen"},
        {"#define\tCAP_YES \"Ja\"", "YES", "Ja"},
        {"#define CAP_NO\t\t\t\"Nein\"\t", "NO", "Nein"},
        {"#define CAP_PRICE           \"P\tE\"", "PRICE", "P\tE"},  // a tab in the text alone
        {"#define CAP_QUIT \"Ende\"", "QUIT", ""},  // too few blanks: the columns miss the name
    };
    // A tab also separates #ifdef from the block's name.
    std::string header = "#ifdef\tDeutsch\n";
    for (const Case& c : cases) header += std::string(c.line) + "\n";
    Header(header + "#endif\n");
    KvLang("Deutsch");
    for (const Case& c : cases) EXPECT_EQ(Cap(c.field), c.caption) << c.line;
}

TEST_F(KvLangTest, LongLinesAreWrappedAt80AndLineEndsOfEveryKind)
{
    // The blank after 74 letters is the last one within 81 columns:
    // "#ifdef Wrapped" becomes a line of its own and opens a block.
    std::string longLine = std::string(74, 'x') + " #ifdef Wrapped";
    // A lone CR, a lone LF and CR LF each end a line. The header ends without a line end, and its
    // last #endif still closes the block.
    Header(longLine + "\r" + Define("OK", "Mac") + "\n" + Define("NO", "Unix") + "\r\n#endif");
    KvLang("Wrapped");
    EXPECT_EQ(Cap("OK"), "Mac");
    EXPECT_EQ(Cap("NO"), "Unix");
}

TEST_F(KvLangTest, ALineOfAMegabyteIsBrokenIntoItsPieces)
{
    // 100,000 words of ten columns: eight to a piece of 80, and then the
    // "#ifdef" at the line's end is a piece of its own. One more line of a
    // megabyte without a blank is cut every 80 characters ("ä" is 2 bytes).
    std::string words;
    for (int i = 0; i < 100000; ++i) words += "abcdefghi ";
    std::string letters;
    for (int i = 0; i < 500000; ++i) letters += "\xC3\xA4";
    letters += Define("NO", "Far No");
    Header(words + "#ifdef Far\r\n" + Define("OK", "Far OK") + "\r\n" + letters + "\r\n#endif\r\n");
    KvLang("Far");
    EXPECT_EQ(Cap("OK"), "Far OK");
    // Cutting the letters into pieces of 80 leaves the define at the start of its own piece, where
    // it is read.
    EXPECT_EQ(Cap("NO"), "Far No") << "the piece after 500,000 letters";
    EXPECT_EQ(TableLanguages(m_dir + "/KvLang.dbf"), (std::vector<std::string>{"Far"}));
}

TEST_F(KvLangTest, ATableThatIsALinkIsNotWrittenThrough)
{
    Header(LangBlock("English", kEnglish));
    // A link to the user's own table, and to a file that is no table.
    DbCreate("Mine.dbf", Value::list({Value::list({"LANG", "C", 12, 0}), Value::list({"OK", "C", 16, 0})}));
    DbUseArea(true, {}, "Mine", "MINE");
    DbAppend();
    FieldPut("LANG", "Mine");
    DbCloseArea();
    WriteFile(m_dir + "/notes.txt", "the user's notes");
    for (const char* target : {"Mine.dbf", "notes.txt"}) {
        SCOPED_TRACE(target);
        const std::string before = ReadFile(m_dir + "/" + target);
        std::filesystem::remove(m_dir + "/KvLang.dbf");
        // KvLang.dbf becomes a link to the user's table or notes, and neither may be written
        // through.
        std::filesystem::create_symlink(target, m_dir + "/KvLang.dbf");
        PublicSet("CAP_OK", "before");
        testing::internal::CaptureStderr();
        KvLang("English");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFile(m_dir + "/" + target), before);
        EXPECT_TRUE(std::filesystem::is_symlink(m_dir + "/KvLang.dbf"));
        EXPECT_EQ(Cap("OK"), "OK") << "from the header";
        EXPECT_EQ(Cap("NO"), "No");
        // The skipped table is reported on stderr, and the captions come from the header instead.
        EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;
        EXPECT_FALSE(Used());
    }
    // Publics outlive the test, so CAP_OK is cleared for later tests.
    PublicSet("CAP_OK", "");
}

// A table that cannot be used gives way to the header itself: the captions
// are what the table would have given, for every rule of the lookup.
TEST_F(KvLangTest, WithoutTheTableTheHeaderGivesTheSameCaptions)
{
    const std::string twoLanguages = LangBlock("English", kEnglish) + LangBlock("German", kGerman);
    const std::string longTexts = LangBlock("Portuguese-Brazil", {{"OK", "Ok-BR"}}) +
                                  LangBlock("English", {{"OK", "  Okay with blanks  "},
                                                        {"CANCEL", "Cancel this operation now"},
                                                        {"DESCR", "abcdefghijklmno\xC3\xBC"},
                                                        {"NO", "No"},
                                                        {"NO", "Nope"}});
    const struct Case {
        const char* what;
        std::string header, language;
    } cases[] = {
        {"a language", twoLanguages, "German"},
        {"case and blanks", twoLanguages, "  gERMAN "},
        {"a prefix matches nothing", twoLanguages, "Ger"},
        {"no language: the first block", twoLanguages, ""},
        {"two blocks of one name: the first", LangBlock("English", {{"OK", "First"}}) + LangBlock("English", kEnglish),
         "English"},
        {"a name cut at 12", longTexts, "portuguese-b"},
        {"a name longer than 12", longTexts, "Portuguese-Brazil"},
        {"texts cut at 16 and trimmed", longTexts, "English"},
        {"no block", "#define CAP_OK              \"outside\"\n", "English"},
        {"no block, no language", "nothing here\n", ""},
    };
    const std::string table = m_dir + "/KvLang.dbf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Header(c.header);
        std::filesystem::remove(table);
        // The first call has no table in the way, so its captions come from a table built from the
        // header.
        KvLang(c.language);
        const std::vector<Value> fromTable = AllCaptions();
        ASSERT_TRUE(fromTable.front().isText());

        std::filesystem::remove(table);
        // A dangling link blocks the table, so the second call reads the header itself. CAP_OK is
        // set false first, so a value left from the first call cannot pass.
        std::filesystem::create_symlink("elsewhere.dbf", table);
        PublicSet("CAP_OK", false);
        testing::internal::CaptureStderr();
        KvLang(c.language);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(AllCaptions(), fromTable);
        EXPECT_NE(err.find("come from the header"), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(m_dir + "/elsewhere.dbf")) << "nothing made through the link";
        EXPECT_FALSE(Used());
    }
    EXPECT_EQ(Cap("OK"), "") << "the last case has no block";
}

TEST_F(KvLangTest, ABlockWithoutEndifEndsWithTheHeader)
{
    // A block without #endif runs to the end of the header. The #ifdef Inner inside the open block
    // starts no record of its own, since the table holds only English and Open.
    Header(LangBlock("English", kEnglish) + "#ifdef Open\n" + Define("OK", "Still open") + "\n#ifdef Inner\n");
    KvLang("Open");
    EXPECT_EQ(Cap("OK"), "Still open");
    EXPECT_EQ(TableLanguages(m_dir + "/KvLang.dbf"), (std::vector<std::string>{"English", "Open"}));

    Header(LangBlock("English", kEnglish) + "#ifdef Last");
    KvLang("last");
    // An #ifdef on the last line still adds a record, with no captions in it.
    EXPECT_EQ(Cap("OK"), "") << "an #ifdef on the last line is an empty block";
    EXPECT_EQ(TableLanguages(m_dir + "/KvLang.dbf"), (std::vector<std::string>{"English", "Last"}));
}

TEST_F(KvLangTest, TwoCallsLeaveTheSecondLanguageAndTheSameRecords)
{
    Header(LangBlock("English", kEnglish) + LangBlock("German", kGerman));
    KvLang("English");
    auto first = TableLanguages(m_dir + "/KvLang.dbf");
    KvLang("German");
    EXPECT_EQ(Cap("NO"), "Nein");
    // A second call with the same header keeps the same records.
    EXPECT_EQ(TableLanguages(m_dir + "/KvLang.dbf"), first);
    EXPECT_EQ(first, (std::vector<std::string>{"English", "German"}));
}

TEST_F(KvLangTest, TheTableIsWrittenOnlyWhenTheHeaderSaysSomethingElse)
{
    namespace fs = std::filesystem;
    const std::string path = m_dir + "/KvLang.dbf";
    // Texts longer than their fields, a blank inside: what the table keeps of them is compared.
    const Captions german = {{"OK", "Gut"}, {"CANCEL", "Abbrechen und verwerfen"}, {"NO", " Nein"}};
    const std::string header = LangBlock("English", kEnglish) + LangBlock("German language", german);
    // Writes the header, builds the table, and sets its time an hour back, so any later write
    // shows as a newer time.
    const auto untouched = [&] {
        Header(header);
        KvLang("English");
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
        return fs::last_write_time(path);
    };
    const auto before = untouched();
    const std::string bytes = ReadFile(path);
    // "German langu" is the 12-letter cut of "German language". CANCEL is kept as its first 16
    // places, and " Nein" is trimmed.
    KvLang("German langu");
    EXPECT_EQ(Cap("CANCEL"), "Abbrechen und ve");
    EXPECT_EQ(Cap("NO"), "Nein");
    // The header is compared with what the table holds after cutting, so the same header again
    // causes no write.
    EXPECT_EQ(fs::last_write_time(path), before) << "the same header wrote the table again";
    EXPECT_EQ(ReadFile(path), bytes);

    struct Change {
        const char* what;
        std::function<void()> make;
        const char* cancel;  // the German CANCEL afterwards
    };
    // Each change must cause a write. After the hand edit, record 2 holds "Weg" while the header
    // still holds the long text, so the rewrite brings back "Abbrechen und ve".
    const std::vector<Change> changes = {
        {"a caption changed",
         [&] { Header(LangBlock("English", kEnglish) + LangBlock("German language", kGerman)); }, "Abbrechen"},
        {"a block more", [&] { Header(header + LangBlock("French", {{"OK", "D'accord"}})); }, "Abbrechen und ve"},
        {"a block less", [&] { Header(LangBlock("German language", german)); }, "Abbrechen und ve"},
        {"the table changed by hand",
         [&] {
             DbUseArea(true, {}, "KvLang", "HAND", false, false);
             DbGoto(2);
             FieldPut("CANCEL", "Weg");
             DbCloseArea();
         },
         "Abbrechen und ve"},
    };
    for (const auto& [what, make, cancel] : changes) {
        SCOPED_TRACE(what);
        const auto was = untouched();
        make();
        KvLang("German langu");
        EXPECT_NE(fs::last_write_time(path), was) << "not written";
        EXPECT_EQ(Cap("CANCEL"), cancel);
    }
    untouched();
    // Bytes 1 to 3 of a dBASE file hold the date of the last update, so the comparison starts at
    // byte 4.
    EXPECT_EQ(ReadFile(path).substr(4), bytes.substr(4)) << "the records of the header again";
}

TEST_F(KvLangTest, AnExistingTableIsUsedAsItIs)
{
    // An existing table with OK only 3 wide and an extra field EXTRA.
    DbCreate("KvLang.dbf", Value::list({Value::list({"LANG", "C", 12, 0}), Value::list({"OK", "C", 3, 0}),
                                        Value::list({"EXTRA", "C", 16, 0})}));
    Header(LangBlock("English", {{"OK", "Okay"}, {"EXTRA", "More"}, {"CANCEL", "Cancel"}}));
    PublicSet("CAP_CANCEL", "before");
    KvLang("English");
    EXPECT_EQ(Cap("OK"), "Oka") << "the table's own width";
    EXPECT_EQ(Cap("EXTRA"), "More") << "every field after LANG is a caption";
    // The captions follow the table's own fields and widths. CANCEL is no field of this table, so
    // its public keeps "before".
    EXPECT_EQ(Cap("CANCEL"), "before") << "a field the table lacks is not set";
    PublicSet("CAP_CANCEL", "");
}

TEST_F(KvLangTest, ADamagedTableIsMadeAgainFromTheHeader)
{
    Header(LangBlock("English", kEnglish) + LangBlock("German", kGerman));
    KvLang("English");
    const std::string good = ReadFile(m_dir + "/KvLang.dbf");
    // Bytes 8 and 9 of a dBASE file give the header length, low byte first, and the first record's
    // deletion flag follows it.
    const std::size_t headerLen = std::size_t(std::uint8_t(good[8])) | std::size_t(std::uint8_t(good[9])) << 8;
    ASSERT_LT(headerLen, good.size());
    // Field descriptors start at byte 32 and their type sits at offset 11, so 32 + 11 is the type
    // of the first field.
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"empty", ""},
        {"no table at all", "\x01\x02 garbage"},
        {"cut inside the records", good.substr(0, good.size() - 20)},
        {"cut inside the header", good.substr(0, 40)},
        {"a field of an unknown type", std::string(good).replace(32 + 11, 1, "Q")},
        {"a record that is neither kept nor deleted", std::string(good).replace(headerLen, 1, "#")},
    };
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        WriteFile(m_dir + "/KvLang.dbf", bytes);
        testing::internal::CaptureStderr();
        KvLang("German");
        // Rebuilding a damaged table writes nothing to stderr.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a cache made again is nothing to report";
        EXPECT_EQ(Cap("OK"), "Gut");
        EXPECT_EQ(Cap("PRICE"), "Preis");
        EXPECT_EQ(TableLanguages(m_dir + "/KvLang.dbf"), (std::vector<std::string>{"English", "German"}));
        EXPECT_FALSE(Used());
        // The rebuilt table is then read normally by a second call.
        KvLang("English");  // and the next start finds it sound
        EXPECT_EQ(Cap("OK"), "OK");
    }
}

TEST_F(KvLangTest, TheCallersTableIsClosed)
{
    DbCreate("Mine.dbf", Value::list({Value::list({"X", "C", 4, 0})}));
    DbUseArea(true, {}, "Mine", "MINE");
    Header(LangBlock("English", kEnglish));
    KvLang("English");
    // KvLang closes the table open in the current work area, so the alias MINE selects nothing.
    EXPECT_EQ(Select("MINE"), 0) << "the table in the current work area was closed";
    EXPECT_EQ(Cap("CANCEL"), "Cancel");
}

TEST_F(KvLangTest, ATableInUseElsewhereIsLeftAndTheCaptionsComeFromTheHeader)
{
    Header(LangBlock("English", kEnglish) + LangBlock("German", kGerman));
    KvLang("German");
    const std::string table = ReadFile(m_dir + "/KvLang.dbf");
    Header(LangBlock("English", kEnglish) + LangBlock("German", kGerman) + LangBlock("French", {{"OK", "D'accord"}}));
    std::atomic<bool> held{false}, done{false};
    // Holds KvLang.dbf open in another thread's work area until told to stop. The main thread
    // waits for held before calling KvLang.
    std::thread holder([&] {  // work areas are per thread: another user of the table
        DbUseArea(true, {}, "KvLang", "HOLD", false, false);
        held = true;
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DbCloseAll();
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    testing::internal::CaptureStderr();
    KvLang("French");
    std::string err = testing::internal::GetCapturedStderr();
    done = true;
    holder.join();
    EXPECT_EQ(Cap("OK"), "D'accord") << "from the header";
    EXPECT_EQ(Cap("NO"), "");
    // The table held elsewhere is not written, and the header's French block supplies the
    // captions.
    EXPECT_EQ(ReadFile(m_dir + "/KvLang.dbf"), table) << "the other user's table is untouched";
    EXPECT_NE(err.find("KvLang.dbf"), std::string::npos) << err;
    EXPECT_FALSE(Used());
    KvLang("English");
    EXPECT_EQ(Cap("OK"), "OK");
    // Once the other user has closed it, the next call writes the French record too.
    EXPECT_EQ(TableLanguages(m_dir + "/KvLang.dbf"), (std::vector<std::string>{"English", "German", "French"}))
        << "the table is used again once it is free";
}

TEST_F(KvLangTest, TheShippedHeaderHasEnglishAndMoreLanguages)
{
    // The shipped header sits two levels above the test data directory, under include.
    auto shipped = std::filesystem::path(KV_TEST_DATA_DIR).parent_path().parent_path() / "include" / "KvLang.ch";
    std::filesystem::copy_file(shipped, m_dir + "/KvLang.ch");
    KvLang("English");
    EXPECT_EQ(Cap("OK"), "OK");
    EXPECT_EQ(Cap("CANCEL"), "Cancel");
    EXPECT_EQ(Cap("RETRY"), "Retry");
    for (const Value& v : AllCaptions()) EXPECT_FALSE(v.text().empty()) << "every caption defined";
    auto langs = TableLanguages(m_dir + "/KvLang.dbf");
    EXPECT_GE(langs.size(), 3u);
    // Every language in the shipped table defines every caption.
    for (const auto& lang : langs) {
        KvLang(lang);
        for (const Value& v : AllCaptions()) EXPECT_FALSE(v.text().empty()) << lang;
    }
    KvLang("German");
    EXPECT_EQ(Cap("YES"), "Ja");
}
