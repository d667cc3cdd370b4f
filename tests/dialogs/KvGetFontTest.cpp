/*
 * Checks KvGetFont, which reads a binary font record from the WindowMetrics key under
 * HKEY_CURRENT_USER and returns a compound name such as "9.Arial Bold Italic (Cyrillic)": points,
 * a dot, the face, then Bold, Italic and a character set in parentheses. The helpers build 92-byte
 * wide records and 50-byte short records byte by byte, and Store writes them as REG_BINARY values.
 * Each test runs inside a RegistryScope, and TearDown checks that no registry handle is left open.
 * The cases cover both record sizes, names and indexes as the argument, a missing key or value,
 * and records whose type, size, height or face falls back to "9.Arial".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Value.h"
#include "dialogs/KvGetFont.h"
#include "runtime/win/RegistryTestSupport.h"
#include "win/Registry.h"

using namespace rt;
using kv::KvGetFont;

namespace {

// Store writes under this subkey of HKEY_CURRENT_USER, and the tests expect KvGetFont to read from
// the same place.
const char* kMetrics = "Control Panel\\Desktop\\WindowMetrics";

// Writes the low byte first, so put16(s, 0, 700) puts 0xBC at s[0] and 0x02 at s[1].
void put16(std::string& s, std::size_t at, int v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}

void put32(std::string& s, std::size_t at, int v)
{
    // The cast to unsigned keeps the shifts well defined for negative heights, so -12 is written
    // as F4 FF FF FF.
    for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char((unsigned(v) >> (8 * i)) & 0xFF);
}

// LOGFONTW, 92 bytes.
std::string Wide(int height, int weight, int italic, int charSet, const std::string& face)
{
    // Zero-filled, so every field the arguments do not set reads as 0, and a face shorter than 32
    // places ends in zero units.
    std::string r(92, '\0');
    put32(r, 0, height);
    // The weight sits at offset 16, after four 4-byte fields of which only the height is set.
    put32(r, 16, weight);
    r[20] = char(italic);
    r[23] = char(charSet);
    // Each character fills only the low byte of a UTF-16 unit starting at offset 28. A face of 32
    // places takes all 64 bytes up to 92 and leaves no closing zero unit.
    for (std::size_t i = 0; i < face.size() && i < 32; ++i) r[28 + 2 * i] = face[i];
    return r;
}

// The 16-bit LOGFONT, 50 bytes.
std::string Short(int height, int weight, int italic, int charSet, const std::string& face)
{
    // The short record holds 2-byte fields, and its face takes one byte per place at offset 18, so
    // 18 + 32 = 50.
    std::string r(50, '\0');
    put16(r, 0, height);
    put16(r, 8, weight);
    r[10] = char(italic);
    r[13] = char(charSet);
    for (std::size_t i = 0; i < face.size() && i < 32; ++i) r[18 + i] = face[i];
    return r;
}

// The key is created if it is missing. If an ASSERT fails, the function returns before
// RegCloseKey, and TearDown then reports the open handle.
void Store(const char* name, const std::string& record)
{
    HKEY h = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kMetrics, 0, "", 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), 0);
    ASSERT_EQ(RegSetValueExA(h, name, 0, REG_BINARY, reinterpret_cast<const unsigned char*>(record.data()),
                             DWORD(record.size())),
              0);
    RegCloseKey(h);
}

class KvGetFontTest : public ::testing::Test {
protected:
    // Every path through KvGetFont, the default and missing-key paths included, has to close each
    // key it opens, or this check fails.
    void TearDown() override { EXPECT_EQ(RegistryOpenHandleCount(), 0); }
    // As TheNewStoreGivesTheDefaultFonts shows, each test starts from a store in which MessageFont
    // reads "9.Arial" and CaptionFont reads "9.Arial Bold".
    regtest::RegistryScope m_store;
};

}  // namespace

TEST_F(KvGetFontTest, RecordsBecomeCompoundNames)
{
    struct Case {
        const char* what;
        std::string record;
        const char* expected;
    };
    // The third unit of "Arial" is replaced by U+0100. Its low byte is zero, and the expected
    // "ArĀal" shows that a zero low byte does not end the face.
    std::string unitWithZeroLow = Wide(-12, 400, 0, 0, "Arial");
    unitWithZeroLow[28 + 2 * 2] = '\0';  // the third unit U+0100
    unitWithZeroLow[28 + 2 * 2 + 1] = '\x01';
    std::string cyrillic = Wide(-12, 400, 0, 204, "");
    const char16_t face[] = u"Шрифт \U0001D11E";  // with a pair of surrogates
    // Each char16_t is split into a low and a high byte. The character outside the basic plane
    // takes two units.
    for (std::size_t i = 0; face[i]; ++i) {
        cyrillic[28 + 2 * i] = char(face[i] & 0xFF);
        cyrillic[29 + 2 * i] = char(face[i] >> 8);
    }
    std::string loneSurrogate = Wide(-12, 400, 0, 0, "Ab");
    // Offset 29 is the high byte of the first unit, so 0x0041 becomes 0xD841, a high surrogate
    // followed by 'b'. The expected text turns it into U+FFFD.
    loneSurrogate[29] = '\xD8';  // 'A' becomes a high surrogate with no low one after it
    // In wide records the points are the height's magnitude times 0.75, rounded: -11 gives 8.25
    // and so 8, -13 gives 9.75 and so 10, and 16 gives 12. Bold starts at weight 700, and only an
    // italic byte of 1 adds Italic. Short records hold points directly.
    const std::vector<Case> cases = {
        {"wide, 11 pixels", Wide(-11, 400, 0, 0, "Arial"), "8.Arial"},
        {"wide, 13 pixels, bold (9.75 rounds up)", Wide(-13, 700, 0, 0, "Arial"), "10.Arial Bold"},
        {"wide, positive height", Wide(16, 400, 0, 0, "Arial"), "12.Arial"},
        {"wide, Cyrillic", Wide(-12, 400, 0, 204, "Arial"), "9.Arial (Cyrillic)"},
        {"wide, all three in order", Wide(-12, 900, 1, 204, "Arial"), "9.Arial Bold Italic (Cyrillic)"},
        {"wide, italic 2 is no italic", Wide(-12, 400, 2, 0, "Arial"), "9.Arial"},
        {"wide, weight 699", Wide(-12, 699, 0, 0, "Arial"), "9.Arial"},
        {"wide, a face in UTF-16", cyrillic, "9.Шрифт \U0001D11E (Cyrillic)"},
        {"wide, a unit with a zero low byte is a letter", unitWithZeroLow, "9.ArĀal"},
        {"wide, a lone surrogate", loneSurrogate, "9.\uFFFDb"},
        {"wide, a face of 32 places", Wide(-12, 400, 0, 0, std::string(32, 'W')), "9.WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
        {"short, bold italic", Short(8, 700, 1, 0, "Arial"), "8.Arial Bold Italic"},
        {"short, Cyrillic", Short(10, 400, 0, 204, "Courier New"), "10.Courier New (Cyrillic)"},
        {"short, a face of 32 places", Short(8, 400, 0, 0, std::string(32, 'S')), "8.SSSSSSSSSSSSSSSSSSSSSSSSSSSSSSSS"},
        {"short, a face in code page 1252", Short(8, 400, 0, 0, "Caf\xE9 \x80"), "8.Caf\xC3\xA9 \xE2\x82\xAC"},
    };
    // Each case overwrites MessageFont, the value that KvGetFont() reads with no argument.
    for (const Case& c : cases) {
        Store("MessageFont", c.record);
        EXPECT_EQ(KvGetFont(), c.expected) << c.what;
    }
}

TEST_F(KvGetFontTest, EveryNameAndNumber)
{
    const char* names[] = {"CaptionFont", "SmCaptionFont", "MenuFont", "StatusFont", "MessageFont", "IconFont"};
    // Font i gets height -12 - 4i, which gives (12 + 4i) * 0.75 = 9 + 3i points, and face "Face" +
    // (i + 1).
    for (int i = 0; i < 6; ++i) Store(names[i], Wide(-12 - 4 * i, 400, 0, 0, "Face" + std::to_string(i + 1)));
    for (int i = 0; i < 6; ++i) {
        std::string expected = std::to_string(9 + 3 * i) + ".Face" + std::to_string(i + 1);
        EXPECT_EQ(KvGetFont(names[i]), expected) << names[i];
        // The indexes 1 to 6 name the values in the order of names[], so 5 is MessageFont.
        EXPECT_EQ(KvGetFont(i + 1), expected) << i + 1;
    }
    EXPECT_EQ(KvGetFont(), "21.Face5") << "no argument: MessageFont";
    EXPECT_EQ(KvGetFont(""), "21.Face5");
    // An empty name and index 0 both fall back to MessageFont: i = 4 gives 9 + 12 = 21 points,
    // "Face5".
    EXPECT_EQ(KvGetFont(0), "21.Face5");
    EXPECT_EQ(KvGetFont("menufont"), "15.Face3") << "value names without regard to case";
    Store("OtherFont", Short(7, 400, 0, 0, "Other"));
    // A value name outside the six is still read as a font record.
    EXPECT_EQ(KvGetFont("OtherFont"), "7.Other") << "any value name is read";
}

TEST_F(KvGetFontTest, TheNewStoreGivesTheDefaultFonts)
{
    EXPECT_EQ(KvGetFont(), "9.Arial");
    EXPECT_EQ(KvGetFont("CaptionFont"), "9.Arial Bold");
    EXPECT_EQ(KvGetFont(6), "9.Arial");
    // Every call reads afresh.
    Store("MessageFont", Wide(-16, 400, 0, 0, "Liberation Sans"));
    // -16 gives 16 * 0.75 = 12 points. The stored value is seen at once, so nothing is kept
    // between calls.
    EXPECT_EQ(KvGetFont(), "12.Liberation Sans");
}

TEST_F(KvGetFontTest, AMissingKeyIsMadeAndAMissingValueGivesTheDefault)
{
    HKEY h = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS, &h), 0);
    // Deletes the whole WindowMetrics key, so KvGetFont finds no key at all.
    ASSERT_EQ(RegDeleteKeyA(h, "WindowMetrics"), 0);
    RegCloseKey(h);
    EXPECT_EQ(KvGetFont(), "9.Arial") << "still a compound name";
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_READ, &h), 0) << "the key was made";
    // Starts at a nonzero value, so a query that leaves it unset cannot pass as an empty key.
    DWORD values = 9;
    RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(values, 0u) << "made empty";
    RegCloseKey(h);

    EXPECT_EQ(KvGetFont("NoSuchFont"), "9.Arial");
    EXPECT_EQ(KvGetFont(9), "9.Arial") << "an index out of range reads the message font";
    // Ten bytes match neither the 92-byte nor the 50-byte record, so the default is returned.
    Store("MessageFont", std::string(10, '\0'));
    EXPECT_EQ(KvGetFont(), "9.Arial") << "a record too short to hold a face";
}

TEST_F(KvGetFontTest, OnlyAFontRecordOfAReadableSizeIsTaken)
{
    // Opens rather than creates the key, so the key must already exist in the test's store. The
    // type is the case's own, not always REG_BINARY.
    auto store = [](DWORD type, const std::string& data) {
        HKEY h = 0;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_ALL_ACCESS, &h), 0);
        ASSERT_EQ(RegSetValueExA(h, "MessageFont", 0, type, reinterpret_cast<const unsigned char*>(data.data()),
                                 DWORD(data.size())),
                  0);
        RegCloseKey(h);
    };
    const std::string record = Wide(-16, 700, 0, 0, "Courier New");
    struct Case {
        const char* what;
        DWORD type;
        std::string data;
        const char* expected;
    };
    // Only REG_BINARY data is read as a record, and only points from 6 to 72 are taken. In wide
    // records -7 gives 5.25, rounded to 5, and -97 gives 72.75, rounded to 73; both fall back, as
    // do 0 and -32768, which gives 24576. A negative short height falls back rather than being
    // taken as a magnitude.
    const std::vector<Case> cases = {
        {"a font record", REG_BINARY, record, "12.Courier New Bold"},
        {"the same bytes as a text", REG_SZ, record, "9.Arial"},
        {"the same bytes as an expandable text", REG_EXPAND_SZ, record, "9.Arial"},
        {"the same bytes of another type", REG_NONE, record, "9.Arial"},
        {"a number", REG_DWORD, std::string("\xF0\xFF\xFF\xFF", 4), "9.Arial"},
        {"wide, 6 points", REG_BINARY, Wide(-8, 400, 0, 0, "Courier New"), "6.Courier New"},
        {"wide, 72 points", REG_BINARY, Wide(-96, 400, 0, 0, "Courier New"), "72.Courier New"},
        {"wide, 0 points", REG_BINARY, Wide(0, 400, 0, 0, "Courier New"), "9.Arial"},
        {"wide, 5 points", REG_BINARY, Wide(-7, 400, 0, 0, "Courier New"), "9.Arial"},
        {"wide, 73 points", REG_BINARY, Wide(-97, 400, 0, 0, "Courier New"), "9.Arial"},
        {"wide, 24576 points", REG_BINARY, Wide(-32768, 400, 0, 0, "Courier New"), "9.Arial"},
        {"short, 6 points", REG_BINARY, Short(6, 400, 0, 0, "Courier New"), "6.Courier New"},
        {"short, 72 points", REG_BINARY, Short(72, 400, 0, 0, "Courier New"), "72.Courier New"},
        {"short, 0 points", REG_BINARY, Short(0, 400, 0, 0, "Courier New"), "9.Arial"},
        {"short, -11 points", REG_BINARY, Short(-11, 400, 0, 0, "Courier New"), "9.Arial"},
        {"short, 24576 points", REG_BINARY, Short(24576, 400, 0, 0, "Courier New"), "9.Arial"},
        {"wide, no face", REG_BINARY, Wide(-16, 400, 0, 0, ""), "9.Arial"},
    };
    for (const Case& c : cases) {
        store(c.type, c.data);
        EXPECT_EQ(KvGetFont(), c.expected) << c.what;
    }
}
