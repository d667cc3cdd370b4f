/*
 * Exercises XbpReg, a registry key wrapper, against the per-user store, and then the AtNum
 * occurrence search. The helpers read and write raw values directly through the Windows API, so a
 * test can plant data as another program would and check the exact type and bytes that XbpReg
 * stored. Most tests work under kTestKey, which is given as a full path with the hive name, while
 * the helpers take the same key relative to HKEY_CURRENT_USER. The fixture holds a RegistryScope
 * for each test and, on teardown, requires RegistryOpenHandleCount to be zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/Value.h"
#include "dialogs/AtNum.h"
#include "dialogs/XbpReg.h"
#include "runtime/win/RegistryTestSupport.h"
#include "sys/Binary.h"
#include "win/Registry.h"

using namespace rt;
using kv::AtNum;
using kv::XbpReg;

namespace {

// Full path as XbpReg takes it; the helpers name the same key as Software\\KvTest, the part after
// the hive.
const char* kTestKey = "HKEY_CURRENT_USER\\Software\\KvTest";

// Writes a value of any type and bytes, as another program would.
void Raw(const char* key, const char* name, DWORD type, const std::string& data)
{
    HKEY h = 0;
    // RegCreateKeyExA opens the key or makes it with any missing parents, so values can be planted
    // under keys XbpReg never made. A failing ASSERT_EQ here only returns from this void helper.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, "", 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), 0);
    ASSERT_EQ(RegSetValueExA(h, name, 0, type, reinterpret_cast<const unsigned char*>(data.data()), DWORD(data.size())), 0);
    RegCloseKey(h);
}

// The type and bytes stored under a value.
std::pair<DWORD, std::string> Stored(const char* key, const char* name)
{
    HKEY h = 0;
    // A missing key is reported as type 0 with a marker text, which callers compare like any
    // stored content.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != 0) return {0, "(no key)"};
    DWORD type = 0, size = 0;
    // The first query passes no buffer and only learns the size in bytes, including any terminator
    // the writer stored; the second reads exactly that many.
    RegQueryValueExA(h, name, nullptr, &type, nullptr, &size);
    std::string data(size, '\0');
    LSTATUS r = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<unsigned char*>(data.data()), &size);
    RegCloseKey(h);
    // A failed read, such as a missing value, gives type 0 and "(none)", which
    // SetValueWritesTypesAndBytes uses to show that nothing was written.
    return r == 0 ? std::make_pair(type, data) : std::make_pair(DWORD(0), std::string("(none)"));
}

bool KeyExists(const char* path)
{
    HKEY h = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &h) != 0) return false;
    RegCloseKey(h);
    return true;
}

class XbpRegTest : public ::testing::Test {
protected:
    // Checked after every test, so an operation that leaves a handle open fails the test in which
    // it ran.
    void TearDown() override { EXPECT_EQ(RegistryOpenHandleCount(), 0) << "every operation closes its key"; }
    regtest::RegistryScope m_store;
};

}  // namespace

TEST_F(XbpRegTest, PathsGiveTheHiveAndTheSubkey)
{
    // hive is the number nHKey reports, 0 when no hive name matched; keyName is the path KeyName
    // rebuilds with a leading backslash.
    struct Case {
        const char* path;
        std::uint32_t hive;
        const char* key;
        bool status;
        const char* keyName;
    };
    // The rows show that hive names match with case counting, that a leading or trailing backslash
    // is dropped, that Status is expected true only for the bare hives, and that
    // HKEY_CURRENT_USERS matches by prefix, with KeyName then spelling the hive correctly.
    const Case cases[] = {
        {"HKEY_CURRENT_USER", 2147483649u, "", true, "\\HKEY_CURRENT_USER"},
        {"\\HKEY_CURRENT_USER\\Software", 2147483649u, "Software", false, "\\HKEY_CURRENT_USER\\Software"},
        {"HKEY_CURRENT_USER\\", 2147483649u, "", true, "\\HKEY_CURRENT_USER"},
        {"HKEY_CURRENT_USER\\Software\\", 2147483649u, "Software", false, "\\HKEY_CURRENT_USER\\Software"},
        {"hkey_current_user", 0, "", false, "\\"},
        {"HKEY_LOCAL_MACHINE\\A\\B", 2147483650u, "A\\B", false, "\\HKEY_LOCAL_MACHINE\\A\\B"},
        {"HKEY_CLASSES_ROOT", 2147483648u, "", true, "\\HKEY_CLASSES_ROOT"},
        {"HKEY_USERS\\x", 2147483651u, "x", false, "\\HKEY_USERS\\x"},
        {"HKEY_CURRENT_CONFIG\\Software\\A", 2147483653u, "Software\\A", false, "\\HKEY_CURRENT_CONFIG\\Software\\A"},
        {"HKEY_DYN_DATA\\Software\\A", 2147483654u, "Software\\A", false, "\\HKEY_DYN_DATA\\Software\\A"},
        {"HKEY_CURRENT_USERS\\Software", 2147483649u, "Software", false, "\\HKEY_CURRENT_USER\\Software"},  // by prefix
    };
    for (const Case& c : cases) {
        XbpReg reg(c.path);
        EXPECT_EQ(reg.nHKey(), c.hive) << c.path;
        EXPECT_EQ(reg.cKey(), c.key) << c.path;
        EXPECT_EQ(reg.Status(), c.status) << c.path;
        EXPECT_EQ(reg.KeyName(), c.keyName) << c.path;
        // Only rows with a hive are round-tripped; for an unmatched path KeyName gives a lone
        // backslash, which names no hive.
        if (c.hive) {
            XbpReg again(reg.KeyName());
            EXPECT_EQ(again.nHKey(), c.hive) << "KeyName is a path Init accepts: " << c.path;
            EXPECT_EQ(again.cKey(), c.key);
        }
    }
    // Empty input is handled like an unknown hive name rather than failing.
    XbpReg empty("");
    EXPECT_EQ(empty.nHKey(), 0u);
    EXPECT_FALSE(empty.Status());
}

TEST_F(XbpRegTest, CreateAndStatus)
{
    // Without the second argument the constructor only looks the key up, so Status reports whether
    // it exists.
    XbpReg reg(kTestKey);
    EXPECT_FALSE(reg.Status());
    EXPECT_FALSE(KeyExists("Software\\KvTest")) << "not made without lCreate";
    reg.Create();
    EXPECT_TRUE(reg.Status());
    EXPECT_TRUE(KeyExists("Software\\KvTest"));
    reg.Create();
    EXPECT_TRUE(reg.Status()) << "a second Create does nothing";

    // With true the constructor makes the whole chain, Deep and Er included, in one step.
    XbpReg made("HKEY_CURRENT_USER\\Software\\KvTest\\Deep\\Er", true);
    EXPECT_TRUE(made.Status());
    EXPECT_TRUE(KeyExists("Software\\KvTest\\Deep\\Er"));

    // An unknown hive leaves nothing to open, so Create has no effect and SetValue returns 1.
    XbpReg noHive("NOWHERE\\x", true);
    EXPECT_FALSE(noHive.Status());
    noHive.Create();
    EXPECT_FALSE(noHive.Status()) << "no hive: nothing to make";
    EXPECT_EQ(noHive.SetValue("v", 1), 1) << "the code of an object without a hive";
}

TEST_F(XbpRegTest, InformationFieldsDescribeTheKey)
{
    // Planted so each info field has a known answer: the longest value name has 11 characters, the
    // largest data has 40 bytes, and the one subkey name has 8 characters.
    Raw("Software\\KvTest", "LongestName", REG_BINARY, std::string(40, 'x'));
    // Three bytes with an embedded terminator; this is the second of the two values.
    Raw("Software\\KvTest", "b", REG_SZ, std::string("ab\0", 3));
    // Writing a value into Sub12345 makes that subkey, the only one under the key.
    Raw("Software\\KvTest\\Sub12345", "v", REG_SZ, "");
    XbpReg reg(kTestKey);
    ASSERT_TRUE(reg.Status());
    const auto& i = reg.info();
    EXPECT_EQ(i.nSubKeys, 1u);
    EXPECT_EQ(i.nMaxSubKeyLen, 8u);
    EXPECT_EQ(i.nValues, 2u);
    EXPECT_EQ(i.nMaxValueNameLen, 11u);
    EXPECT_EQ(i.nMaxValueLen, 40u);
    EXPECT_EQ(i.cClass, "");
    // cLastWriteTime holds the raw 8-byte FILETIME; nLastWriteTime must equal the low 32 bits plus
    // the high 32 bits times 2^32, both read through Bin2U.
    ASSERT_EQ(i.cLastWriteTime.size(), 8u);
    EXPECT_EQ(i.nLastWriteTime, double(Bin2U(i.cLastWriteTime.substr(0, 4))) +
                                    double(Bin2U(i.cLastWriteTime.substr(4, 4))) * 4294967296.0);
    EXPECT_GT(i.nLastWriteTime, 1.3e17) << "a FILETIME of this century";

    // After a listing, the info must still report the one subkey.
    reg.KeyList();
    EXPECT_EQ(reg.info().nSubKeys, 1u);
}

TEST_F(XbpRegTest, MoveUpMoveDownNewKey)
{
    // The key is made as A; later lines reach it as a lowercase a, which the store matches without
    // regard to case while KeyName keeps the spelling given.
    XbpReg reg("HKEY_CURRENT_USER\\Software\\KvTest\\A", true);
    ASSERT_TRUE(reg.Status());
    EXPECT_EQ(reg.MoveUp(), std::optional<bool>(true));
    EXPECT_EQ(reg.KeyName(), "\\HKEY_CURRENT_USER\\Software\\KvTest");

    // A failed MoveDown returns nullopt and leaves the object on its key, with Status still true.
    EXPECT_EQ(reg.MoveDown("Missing"), std::nullopt);
    EXPECT_EQ(reg.KeyName(), "\\HKEY_CURRENT_USER\\Software\\KvTest");
    EXPECT_TRUE(reg.Status());
    // An empty name is refused rather than treated as the current key.
    EXPECT_EQ(reg.MoveDown(""), std::nullopt);
    EXPECT_EQ(reg.MoveDown("a"), std::optional<bool>(true));
    EXPECT_EQ(reg.KeyName(), "\\HKEY_CURRENT_USER\\Software\\KvTest\\a") << "the path as given";

    // NewKey makes nested parts in one call and by default stays on the current key; passing false
    // moves onto the new key.
    EXPECT_EQ(reg.NewKey("B\\C"), std::optional<bool>(true));
    EXPECT_EQ(reg.KeyName(), "\\HKEY_CURRENT_USER\\Software\\KvTest\\a") << "lKeepOld: stays";
    EXPECT_TRUE(KeyExists("Software\\KvTest\\A\\B\\C"));
    EXPECT_EQ(reg.NewKey("D\\E", false), std::optional<bool>(true));
    EXPECT_EQ(reg.KeyName(), "\\HKEY_CURRENT_USER\\Software\\KvTest\\a\\D\\E");
    EXPECT_EQ(reg.NewKey(""), std::nullopt);

    // Made with a path that ends in a backslash: the same key, with its parent and subkeys.
    XbpReg trailing("HKEY_CURRENT_USER\\Software\\KvTest\\a\\");
    ASSERT_TRUE(trailing.Status());
    EXPECT_EQ(trailing.NewKey("F"), std::optional<bool>(true));
    EXPECT_TRUE(KeyExists("Software\\KvTest\\A\\F"));
    EXPECT_EQ(trailing.MoveDown("F"), std::optional<bool>(true));
    EXPECT_EQ(trailing.KeyName(), "\\HKEY_CURRENT_USER\\Software\\KvTest\\a\\F");
    // Init returns the object itself, so MoveUp chains onto it; with the trailing backslash
    // dropped, MoveUp goes to Software\\KvTest, not to a.
    EXPECT_EQ(trailing.Init("HKEY_CURRENT_USER\\Software\\KvTest\\a\\").MoveUp(), std::optional<bool>(true));
    EXPECT_EQ(trailing.KeyName(), "\\HKEY_CURRENT_USER\\Software\\KvTest") << "the parent, not the key again";

    // A bare hive has no parent, so MoveUp returns nullopt and the path stays.
    XbpReg hive("HKEY_CURRENT_USER");
    EXPECT_EQ(hive.MoveUp(), std::nullopt);
    EXPECT_EQ(hive.KeyName(), "\\HKEY_CURRENT_USER");
    // With no hive, MoveUp and NewKey have nothing to work on and return nullopt.
    XbpReg none("nothing");
    EXPECT_EQ(none.MoveUp(), std::nullopt);
    EXPECT_EQ(none.NewKey("x"), std::nullopt);
}

TEST_F(XbpRegTest, DelKey)
{
    XbpReg reg("HKEY_CURRENT_USER\\Software\\KvTest", true);
    ASSERT_EQ(reg.NewKey("Leaf"), std::optional<bool>(true));
    ASSERT_EQ(reg.NewKey("Tree\\Branch"), std::optional<bool>(true));
    // false means the object's key was reached but the delete failed; nullopt, further down, means
    // the object's own key could not be opened.
    EXPECT_EQ(reg.DelKey("Missing"), std::optional<bool>(false));
    EXPECT_EQ(reg.nCallSuccess(), ERROR_SUCCESS) << "the close's code after the refused delete";
    // Tree holds Branch, so this delete is expected to leave it in place.
    EXPECT_EQ(reg.DelKey("Tree"), std::optional<bool>(false)) << "a key with subkeys stays";
    // Made as Leaf and deleted as leaf: names match without regard to case.
    EXPECT_EQ(reg.DelKey("leaf"), std::optional<bool>(true));
    EXPECT_FALSE(KeyExists("Software\\KvTest\\Leaf"));
    EXPECT_EQ(reg.DelKey(""), std::optional<bool>(false)) << "an empty name deletes nothing";
    EXPECT_TRUE(KeyExists("Software\\KvTest"));
    XbpReg none("nothing");
    EXPECT_EQ(none.DelKey("x"), std::nullopt);
    // The object's own key is missing, so nothing can start: nullopt, unlike the false for a
    // missing subkey.
    XbpReg missing("HKEY_CURRENT_USER\\Software\\NotThere");
    EXPECT_EQ(missing.DelKey("x"), std::nullopt);
}

TEST_F(XbpRegTest, SettingsAcceptTextsOnlyAndSurviveRebinding)
{
    // ReadBinType starts at "A" and SaveStringType at "C"; with no argument each reads its
    // setting, a text sets and returns it, and anything else only reads.
    XbpReg reg("HKEY_CURRENT_USER\\Software\\KvTest\\A", true);
    EXPECT_EQ(reg.ReadBinType(), "A");
    EXPECT_EQ(reg.SaveStringType(), "C");
    EXPECT_EQ(reg.ReadBinType(Value(3)), "A") << "a number changes nothing";
    EXPECT_EQ(reg.ReadBinType(Value()), "A");
    EXPECT_EQ(reg.ReadBinType("N"), "N");
    EXPECT_EQ(reg.SaveStringType("B"), "B");
    // Moving to another key keeps both settings; only the Init below resets them.
    reg.MoveUp();
    EXPECT_EQ(reg.ReadBinType(), "N");
    EXPECT_EQ(reg.SaveStringType(), "B");
    reg.Init("HKEY_CURRENT_USER\\Software");
    EXPECT_EQ(reg.ReadBinType(), "A") << "a plain Init starts again";
    EXPECT_EQ(reg.SaveStringType(), "C");
}

TEST_F(XbpRegTest, ValuesReadByType)
{
    const char* key = "Software\\KvTest";
    // Each value is stored as raw bytes, terminators included, so the read side sees exactly what
    // another program left.
    Raw(key, "sz", REG_SZ, std::string("abc\0", 4));
    Raw(key, "empty", REG_SZ, std::string("\0", 1));
    // Stored without a terminator; GetValue drops the last byte as if it were one, giving "ab".
    Raw(key, "nozero", REG_SZ, "abc");
    // Four 0xFF bytes read back as the signed 32-bit number -1.
    Raw(key, "dword", REG_DWORD, std::string("\xFF\xFF\xFF\xFF", 4));
    Raw(key, "bin", REG_BINARY, std::string("\x01\x02", 2));
    // Multi-string values are not converted and read as NIL.
    Raw(key, "multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
    XbpReg reg(kTestKey);
    EXPECT_EQ(reg.GetValue("sz"), Value("abc"));
    EXPECT_EQ(reg.GetValue("empty"), Value(""));
    EXPECT_EQ(reg.GetValue("nozero"), Value("ab")) << "the last byte is taken for the zero";
    EXPECT_EQ(reg.GetValue("dword"), Value(-1));
    EXPECT_TRUE(reg.GetValue("multi").isNil());
    EXPECT_TRUE(reg.GetValue("missing").isNil());
    EXPECT_TRUE(reg.xValue().isNil());

    EXPECT_TRUE(reg.GetValue("bin").isNil()) << "\"A\": bytes no array wrote read as NIL";
    // C returns the bytes as text; N reads them as a little-endian number, so 01 02 gives 0x0201,
    // with the missing high bytes taken as zero.
    reg.ReadBinType("C");
    EXPECT_EQ(reg.GetValue("bin"), Value(std::string("\x01\x02", 2)));
    reg.ReadBinType("N");
    EXPECT_EQ(reg.GetValue("bin"), Value(0x0201)) << "short data: zero bytes after it";
    reg.ReadBinType("X");
    EXPECT_TRUE(reg.GetValue("bin").isNil());
    // Only the first letter counts, and it must be upper case: Cx acts as C, while c matches no
    // type.
    reg.ReadBinType("Cx");
    EXPECT_EQ(reg.GetValue("bin").text().size(), 2u) << "the first letter decides";
    reg.ReadBinType("c");
    EXPECT_TRUE(reg.GetValue("bin").isNil()) << "letter case counts";

    XbpReg none("nothing");
    EXPECT_TRUE(none.GetValue("sz").isNil());
}

TEST_F(XbpRegTest, ExpandableTextsTakeTheEnvironment)
{
    ::setenv("KVTEST_SET", "value", 1);
    ::setenv("KVTEST_NESTED", "<%KVTEST_SET%>", 1);
    ::setenv("KVTEST_SELF", "%KVTEST_SELF%%KVTEST_SELF%", 1);
    ::unsetenv("KVTEST_UNSET");
    struct Case {
        const char* stored;
        const char* expected;
    };
    // The rows show that %NAME% takes the variable's value, an unset variable becomes nothing, a
    // lone % is kept, %% vanishes, and references inside a variable's value are expanded too.
    const Case cases[] = {
        {"%KVTEST_SET%\\tail", "value\\tail"},
        {"%KVTEST_UNSET%tail", "tail"},
        {"100%", "100%"},
        {"%KVTEST_SET%%KVTEST_SET%", "valuevalue"},
        {"a%%b", "ab"},
        {"%KVTEST_NESTED%", "<value>"},
        {"", ""},
    };
    XbpReg reg(kTestKey, true);
    for (const Case& c : cases) {
        // A fresh raw write before each read, so every row checks newly stored data through the
        // same object.
        Raw("Software\\KvTest", "x", REG_EXPAND_SZ, std::string(c.stored) + '\0');
        EXPECT_EQ(reg.GetValue("x"), Value(c.expected)) << c.stored;
    }
    // A long list of references, as a search path holds, is expanded to its end.
    std::string list, listed;
    // 200 references grow to 200 copies of "value;", and the whole result must come back.
    for (int i = 0; i < 200; ++i) {
        list += "%KVTEST_SET%;";
        listed += "value;";
    }
    Raw("Software\\KvTest", "x", REG_EXPAND_SZ, list + '\0');
    EXPECT_EQ(reg.GetValue("x"), Value(listed));

    // KVTEST_SELF expands to two copies of itself, so expansion could go on; the check asks only
    // that a text comes back within 32767 characters.
    Raw("Software\\KvTest", "x", REG_EXPAND_SZ, std::string("%KVTEST_SELF%") + '\0');
    Value v = reg.GetValue("x");
    ASSERT_TRUE(v.isText()) << "a variable that refers to itself ends";
    EXPECT_LE(v.text().size(), 32767u);
    ::unsetenv("KVTEST_SET");
    ::unsetenv("KVTEST_NESTED");
    ::unsetenv("KVTEST_SELF");
}

TEST_F(XbpRegTest, SetValueWritesTypesAndBytes)
{
    const char* key = "Software\\KvTest";
    XbpReg reg(kTestKey, true);
    // Numbers are stored as REG_DWORD in little-endian order, so 5 becomes 05 00 00 00.
    EXPECT_EQ(reg.SetValue("num", 5), 0);
    EXPECT_EQ(Stored(key, "num"), std::make_pair(REG_DWORD, std::string("\x05\0\0\0", 4)));
    EXPECT_EQ(reg.SetValue("neg", -2), 0);
    EXPECT_EQ(reg.GetValue("neg"), Value(-2));
    // Texts default to REG_SZ with a terminating zero; under B the same text is stored as
    // REG_BINARY without it.
    EXPECT_EQ(reg.SetValue("text", "abc"), 0);
    EXPECT_EQ(Stored(key, "text"), std::make_pair(REG_SZ, std::string("abc\0", 4)));
    reg.SaveStringType("B");
    EXPECT_EQ(reg.SetValue("bytes", "abc"), 0);
    EXPECT_EQ(Stored(key, "bytes"), std::make_pair(REG_BINARY, std::string("abc")));
    // An unknown save type, and a logical, NIL or date value, is refused with
    // ERROR_INVALID_PARAMETER, and nothing is written.
    reg.SaveStringType("Z");
    EXPECT_EQ(reg.SetValue("refused", "abc"), ERROR_INVALID_PARAMETER);
    reg.SaveStringType("C");
    for (const Value& odd : {Value(true), Value(), Value(rt::Date{2460000})}) {
        EXPECT_EQ(reg.SetValue("refused", odd), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(Stored(key, "refused").second, "(none)") << "nothing written for a refused value";

    // An array, nested ones included, is stored as REG_BINARY holding Var2Bin's bytes; under read
    // type A it comes back as an array with the same serialised form.
    Value array = Value::list({1, "two", Value::list({true, Value()})});
    EXPECT_EQ(reg.SetValue("array", array), 0);
    auto [type, bytes] = Stored(key, "array");
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(bytes, Var2Bin(array));
    Value back = reg.GetValue("array");
    ASSERT_TRUE(back.isArray());
    EXPECT_EQ(Var2Bin(back), Var2Bin(array)) << "an equal array";
    reg.ReadBinType("C");
    EXPECT_EQ(reg.GetValue("array"), Value(Var2Bin(array))) << "the serialised bytes, all of them";

    // Without the key, the write fails with ERROR_FILE_NOT_FOUND.
    XbpReg missing("HKEY_CURRENT_USER\\Software\\NotThere");
    EXPECT_EQ(missing.SetValue("x", 1), ERROR_FILE_NOT_FOUND);
}

TEST_F(XbpRegTest, NumbersMustFitThirtyTwoBits)
{
    const char* key = "Software\\KvTest";
    XbpReg reg(kTestKey, true);
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double number;
        int result;
        std::string bytes;  // stored; for a refusal the value set before
        double readBack;
    };
    const std::string before("\x07\0\0\0", 4);
    // The accepted range runs from the signed 32-bit minimum to the unsigned 32-bit maximum, so
    // 4294967295 is stored as all ones and reads back as -1; anything outside it, the infinities
    // and NaN are refused, and the earlier 7 stays.
    const Case cases[] = {
        {2147483647.0, 0, std::string("\xFF\xFF\xFF\x7F", 4), 2147483647.0},
        {-2147483648.0, 0, std::string("\0\0\0\x80", 4), -2147483648.0},
        {4294967295.0, 0, std::string("\xFF\xFF\xFF\xFF", 4), -1.0},  // a DWORD of all ones
        {5e9, ERROR_INVALID_PARAMETER, before, 7},
        {4294967296.0, ERROR_INVALID_PARAMETER, before, 7},
        {-2147483649.0, ERROR_INVALID_PARAMETER, before, 7},
        {1e300, ERROR_INVALID_PARAMETER, before, 7},
        {inf, ERROR_INVALID_PARAMETER, before, 7},
        {-inf, ERROR_INVALID_PARAMETER, before, 7},
        {std::nan(""), ERROR_INVALID_PARAMETER, before, 7},
    };
    for (const Case& c : cases) {
        // Each row first stores 7, so a refused number can be seen to leave the old bytes in
        // place.
        ASSERT_EQ(reg.SetValue("n", 7), 0);
        EXPECT_EQ(reg.SetValue("n", c.number), c.result) << c.number;
        // nCallSuccess must agree with SetValue's result, whether the number was refused or not.
        EXPECT_EQ(reg.nCallSuccess(), c.result) << c.number;
        EXPECT_EQ(Stored(key, "n"), std::make_pair(REG_DWORD, c.bytes)) << c.number;
        EXPECT_EQ(reg.GetValue("n"), Value(c.readBack)) << c.number;
    }
}

TEST_F(XbpRegTest, StandardIsTheDefaultValue)
{
    XbpReg reg(kTestKey, true);
    // Standard reads and writes the key's unnamed value: no argument reads, a text writes and
    // returns it, and NIL only reads.
    EXPECT_TRUE(reg.Standard().isNil());
    EXPECT_EQ(reg.Standard("x"), Value("x"));
    EXPECT_EQ(reg.Standard(), Value("x"));
    EXPECT_EQ(reg.Standard(Value()), Value("x")) << "NIL only reads";
    EXPECT_EQ(reg.Standard(std::string(500, 'y')), Value(std::string(500, 'y')))
        << "a value larger than any before reads back at once";
}

TEST_F(XbpRegTest, AValueThatGrewMeanwhileIsStillRead)
{
    // Two objects share one key: the writer grows the value to 1000 bytes after the reader has
    // read the short one, and the reader must then return it in full.
    XbpReg reader(kTestKey, true);
    ASSERT_EQ(reader.SetValue("v", "short"), 0);
    EXPECT_EQ(reader.GetValue("v"), Value("short"));
    XbpReg writer(kTestKey);
    ASSERT_EQ(writer.SetValue("v", std::string(1000, 'L')), 0);
    EXPECT_EQ(reader.GetValue("v"), Value(std::string(1000, 'L')));
}

TEST_F(XbpRegTest, DelValue)
{
    XbpReg reg(kTestKey, true);
    reg.SetValue("v", 1);
    // Value names match without regard to case; deleting the value again gives false, while a
    // missing key gives nullopt.
    EXPECT_EQ(reg.DelValue("V"), std::optional<bool>(true));
    EXPECT_TRUE(reg.GetValue("v").isNil());
    EXPECT_EQ(reg.DelValue("v"), std::optional<bool>(false));
    XbpReg missing("HKEY_CURRENT_USER\\Software\\NotThere");
    EXPECT_EQ(missing.DelValue("v"), std::nullopt);
}

TEST_F(XbpRegTest, ListsAreSortedWithoutRegardToCase)
{
    XbpReg reg(kTestKey, true);
    EXPECT_TRUE(reg.KeyList().empty());
    EXPECT_TRUE(reg.ValueList().empty());
    // The expected order compares names without regard to case: Alpha comes before ALPINE, and
    // beta before Beta2.
    for (const char* k : {"beta", "Alpha", "gamma", "ALPINE", "Beta2"}) reg.NewKey(k);
    EXPECT_EQ(reg.KeyList(), (std::vector<std::string>{"Alpha", "ALPINE", "beta", "Beta2", "gamma"}));

    reg.SetValue("zed", 26);
    reg.SetValue("Able", "a");
    // The empty name is the unnamed value, and it sorts first.
    reg.SetValue("", "default");
    reg.SaveStringType("B");
    reg.SetValue("bin", "xy");
    // An expandable value written raw; in the listing under read type C it comes back as NIL
    // rather than expanded.
    Raw("Software\\KvTest", "exp", REG_EXPAND_SZ, std::string("%HOME%\0", 7));
    reg.ReadBinType("C");
    auto list = reg.ValueList();
    ASSERT_EQ(list.size(), 5u);
    std::vector<std::string> names;
    for (const auto& [n, v] : list) names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string>{"", "Able", "bin", "exp", "zed"}));
    EXPECT_EQ(list[0].second, Value("default"));
    EXPECT_EQ(list[1].second, Value("a"));
    EXPECT_EQ(list[2].second, Value("xy"));
    EXPECT_TRUE(list[3].second.isNil()) << "listings do not expand";
    EXPECT_EQ(list[4].second, Value(26));
    // With false the listing gives names only, with each value NIL.
    for (const auto& [n, v] : reg.ValueList(false)) EXPECT_TRUE(v.isNil()) << n;

    XbpReg missing("HKEY_CURRENT_USER\\Software\\NotThere");
    EXPECT_TRUE(missing.KeyList().empty());
    EXPECT_TRUE(missing.ValueList().empty());
}

// A name goes to the store whole or not at all: cut at a zero byte, it
// would reach the value or key named by its first part.
TEST_F(XbpRegTest, NamesWithAZeroByteReachNothing)
{
    XbpReg reg(kTestKey, true);
    ASSERT_TRUE(reg.NewKey("A").has_value());
    ASSERT_EQ(reg.SetValue("v", "kept"), 0);
    const std::string cutA("A\0B", 3), cutV("v\0x", 3), cutNew("New\0X", 5);
    struct Case {
        const char* what;
        std::function<bool(XbpReg&)> refused;
    };
    // Each cut name's first part is a key or value that exists (A, v) or would be made (New), so a
    // refusal shows the whole name was used.
    const std::vector<Case> cases = {
        {"Init", [&](XbpReg&) { return !XbpReg(std::string(kTestKey) + "\\" + cutA, true).Status(); }},
        {"MoveDown", [&](XbpReg& r) { return !r.MoveDown(cutA).has_value() && r.KeyName() == "\\" + std::string(kTestKey); }},
        {"NewKey", [&](XbpReg& r) { return !r.NewKey(cutNew).has_value() && !KeyExists("Software\\KvTest\\New"); }},
        {"DelKey", [&](XbpReg& r) { return r.DelKey(cutA) == std::optional<bool>(false) && KeyExists("Software\\KvTest\\A"); }},
        {"GetValue", [&](XbpReg& r) { return r.GetValue(cutV).isNil(); }},
        {"SetValue", [&](XbpReg& r) { return r.SetValue(cutV, "lost") != 0 && r.GetValue("v") == Value("kept"); }},
        {"DelValue", [&](XbpReg& r) { return r.DelValue(cutV) == std::optional<bool>(false) && r.GetValue("v") == Value("kept"); }},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so a MoveDown in one case cannot change the key another
        // case starts from.
        XbpReg fresh(kTestKey);
        EXPECT_TRUE(c.refused(fresh)) << c.what;
    }
}

TEST(AtNum, OccurrencesFromTheLeftAndTheLast)
{
    struct Case {
        const char* search;
        const char* text;
        int count;
        int ignore;
        int expected;
    };
    // AtNum(search, text, count, ignore) gives the 1-based position of the count-th match, or 0
    // for none, and count 0 means the last match. Matches may overlap (aa in aaaa at 2 and 3), the
    // first ignore characters are skipped, and an empty search finds nothing.
    const Case cases[] = {
        {"%", "a%b%c", 1, 0, 2}, {"%", "a%b%c", 2, 0, 4}, {"%", "a%b%c", 0, 0, 4}, {"%", "a%b%c", 3, 0, 0},
        {"%", "abc", 0, 0, 0},   {"%", "abc", 1, 0, 0},   {"%", "abc", 2, 0, 0},   {"aa", "aaaa", 2, 0, 2},
        {"aa", "aaaa", 3, 0, 3}, {"a", "abcabc", 1, 2, 4}, {"a", "abcabc", 2, 2, 0}, {"a", "abcabc", 0, 2, 4},
        {"", "abc", 1, 0, 0},    {"c", "abc", 1, 5, 0},   {"abc", "abc", 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtNum(c.search, c.text, c.count, c.ignore), c.expected)
            << c.search << " in " << c.text << " count " << c.count << " ignore " << c.ignore;
    EXPECT_EQ(AtNum("b", "abcb"), 4) << "the last by default";
}
