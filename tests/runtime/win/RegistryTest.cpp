/*
 * Exercises the registry emulation from end to end: the Win32-style Reg* calls, the result codes
 * they answer, and the text store file behind them. Each test runs with a RegistryScope store
 * whose folder and file it reaches through m_store, and TearDown fails any test that leaves a
 * registry handle open. Small helpers wrap the calls for text, bytes, queries, enumeration and
 * last-write times, and Spawn and Wait run work in forked children so that writes from other
 * processes can be checked. Later tests damage, link, fill, enlarge or replace the store file and
 * check both what callers get and what is left on disk.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/win/RegistryTestSupport.h"
#include "support/Environment.h"
#include "support/Hazards.h"
#include "support/TestMount.h"
#include "win/Registry.h"
#include "win/RegistryStore.h"

using namespace rt;
using regtest::ReadFile;
using regtest::RegistryScope;
using regtest::WriteFile;

namespace {

// Key under HKEY_CURRENT_USER that a new store already holds; many tests open it only to make the
// store load.
const char* kMetrics = "Control Panel\\Desktop\\WindowMetrics";

// Creates or opens a key and returns its handle, which the caller must close. A failure is only
// recorded through EXPECT_EQ, so the test goes on with whatever the call left in h, which starts
// at 0.
HKEY Create(HKEY parent, const char* path, DWORD* disposition = nullptr, DWORD access = KEY_ALL_ACCESS)
{
    HKEY h = 0;
    EXPECT_EQ(RegCreateKeyExA(parent, path, 0, "", 0, access, nullptr, &h, disposition), ERROR_SUCCESS) << path;
    return h;
}

// Stores the text with its terminating NUL, so the size is the length plus one: "abc" is written
// as 4 bytes, and that is what the queries expect back.
LSTATUS SetText(HKEY h, const char* name, const std::string& text, DWORD type = REG_SZ)
{
    std::string data = text + '\0';
    return RegSetValueExA(h, name, 0, type, reinterpret_cast<const unsigned char*>(data.data()), DWORD(data.size()));
}

// Writes the bytes exactly as given, with no terminator added, so embedded NULs and odd types pass
// through untouched.
LSTATUS SetBytes(HKEY h, const char* name, const std::string& data, DWORD type = REG_BINARY)
{
    return RegSetValueExA(h, name, 0, type, reinterpret_cast<const unsigned char*>(data.data()), DWORD(data.size()));
}

// The value's bytes and type, or the failure code in `status`.
std::string Query(HKEY h, const char* name, LSTATUS* status = nullptr, DWORD* type = nullptr)
{
    // The first call has no buffer and only asks for the size. The string is sized to that, and
    // the second call fills it. substr then trims to the size the second call reports, and any
    // failure gives an empty string.
    DWORD size = 0, t = 0;
    LSTATUS r = RegQueryValueExA(h, name, nullptr, &t, nullptr, &size);
    std::string data(size, '\0');
    if (r == ERROR_SUCCESS)
        r = RegQueryValueExA(h, name, nullptr, &t, reinterpret_cast<unsigned char*>(data.data()), &size);
    if (status) *status = r;
    if (type) *type = t;
    return r == ERROR_SUCCESS ? data.substr(0, size) : std::string();
}

// The names RegEnumKeyExA or RegEnumValueA lists, in its order.
template <class Enum>
std::vector<std::string> Names(HKEY h, Enum enumerate)
{
    std::vector<std::string> names;
    char buf[300];
    // Asks index 0, 1, 2 and so on until ERROR_NO_MORE_ITEMS. cch is reset each round because the
    // call overwrites it with the name's length, which then bounds the copied name. Any other code
    // is recorded and ends the list early.
    for (DWORD i = 0;; ++i) {
        DWORD cch = sizeof buf;
        LSTATUS r = enumerate(h, i, buf, &cch, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(r, ERROR_SUCCESS);
        if (r != ERROR_SUCCESS) break;
        names.emplace_back(buf, cch);
    }
    return names;
}

std::vector<std::string> SubkeyNames(HKEY h) { return Names(h, RegEnumKeyExA); }
std::vector<std::string> ValueNames(HKEY h) { return Names(h, RegEnumValueA); }

std::uint64_t LastWrite(HKEY h)
{
    FILETIME ft;
    EXPECT_EQ(RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, &ft),
              ERROR_SUCCESS);
    // Joins the two FILETIME halves into one count of 100 ns ticks, with the high half shifted up
    // by 32.
    return ft.dwLowDateTime | std::uint64_t(ft.dwHighDateTime) << 32;
}

// Runs `work` in a child process; the child's exit code is 0 when work() is true.
pid_t Spawn(const std::function<bool()>& work)
{
    // The child works on a copy of the parent's memory and handles and leaves through _exit, so it
    // never returns into the test runner or runs exit handlers. The parent gets the pid, or -1 if
    // fork fails.
    pid_t pid = ::fork();
    if (pid == 0) _exit(work() ? 0 : 1);
    return pid;
}

// Folds the child's end into one number: its exit code, 128 plus the signal number if a signal
// ended it, or -1 if waitpid fails.
int Wait(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Registry : public ::testing::Test {
protected:
    // Runs after each test body while m_store still exists, so a handle left open fails the very
    // test that left it.
    void TearDown() override { EXPECT_EQ(RegistryOpenHandleCount(), 0) << "a test left a handle open"; }
    // The test's store; tests reach its folder and file through path() and storeFile().
    RegistryScope m_store;
};

}  // namespace

TEST_F(Registry, NewStoreHoldsTheSixWindowMetricsFonts)
{
    HKEY h = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_READ, &h), ERROR_SUCCESS);
    for (const char* name : {"CaptionFont", "SmCaptionFont", "MenuFont", "StatusFont", "MessageFont", "IconFont"}) {
        LSTATUS r = 0;
        DWORD type = 0;
        std::string rec = Query(h, name, &r, &type);
        ASSERT_EQ(r, ERROR_SUCCESS) << name;
        EXPECT_EQ(type, REG_BINARY);
        // The same record for each of the six names comes from RegistryDefaultFontRecord, so the
        // defaults in the store and in code cannot drift apart.
        ASSERT_EQ(rec.size(), 92u) << "a LOGFONTW record";
        EXPECT_EQ(rec, RegistryDefaultFontRecord(name));
        EXPECT_EQ(rec.substr(0, 4), std::string("\xF4\xFF\xFF\xFF", 4)) << "height -12: 9 points";
        // The face name starts at byte 28 in two-byte characters, so five letters take ten bytes.
        EXPECT_EQ(rec.substr(28, 10), std::string("A\0r\0i\0a\0l\0", 10));
    }
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    struct stat st;
    ASSERT_EQ(::stat(m_store.storeFile().c_str(), &st), 0) << "the new store is written at once";
    // Only the owner may read or write the store.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(RegistryStoreFile(), m_store.storeFile());
}

TEST_F(Registry, CallsAnswerWindowsResultCodes)
{
    HKEY soft = Create(HKEY_CURRENT_USER, "Software");
    HKEY readOnly = 0, writeOnly = 0, doomed = 0;
    DWORD disposition = 0;
    std::string buf(8, '\0');
    DWORD size = 0, cch = 0;
    // Four bytes: the subkey Test and the value Text have four letters each and need a fifth byte
    // for the terminator, so enumerating them into this buffer answers ERROR_MORE_DATA.
    char name[4];

    struct Case {
        const char* what;
        std::function<LSTATUS()> call;
        LSTATUS expected;
    };
    // The cases run in table order and share state by reference: readOnly, writeOnly and doomed
    // are opened by early cases and used by later ones, so reordering breaks them. Lambdas that
    // also check a side result return -1 when it is wrong: for example "create two levels" must
    // report REG_CREATED_NEW_KEY, and "read into a small buffer" must set size to the 4 bytes
    // "abc" needs. After "delete a leaf key", doomed still closes once, but writing through it
    // answers ERROR_KEY_DELETED. Closing a predefined hive succeeds.
    const std::vector<Case> cases = {
        {"open a missing key", [&] { HKEY h; return RegOpenKeyExA(soft, "Missing", 0, KEY_READ, &h); }, ERROR_FILE_NOT_FOUND},
        {"open below a missing key", [&] { HKEY h; return RegOpenKeyExA(HKEY_CURRENT_USER, "No\\Such\\Key", 0, KEY_READ, &h); }, ERROR_FILE_NOT_FOUND},
        {"open on handle 0", [&] { HKEY h; return RegOpenKeyExA(0, "Software", 0, KEY_READ, &h); }, ERROR_INVALID_HANDLE},
        {"open on a handle never given", [&] { HKEY h; return RegOpenKeyExA(4711, "", 0, KEY_READ, &h); }, ERROR_INVALID_HANDLE},
        {"open on the performance hive", [&] { HKEY h; return RegOpenKeyExA(HKEY_PERFORMANCE_DATA, "", 0, KEY_READ, &h); }, ERROR_INVALID_HANDLE},
        {"an empty name inside the path", [&] { HKEY h; return RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\\\Kv", 0, KEY_READ, &h); }, ERROR_BAD_PATHNAME},
        {"a leading backslash", [&] { HKEY h; return RegOpenKeyExA(HKEY_CURRENT_USER, "\\Software", 0, KEY_READ, &h); }, ERROR_BAD_PATHNAME},
        {"a name longer than 255", [&] { HKEY h; return RegCreateKeyExA(soft, std::string(256, 'x').c_str(), 0, "", 0, KEY_ALL_ACCESS, nullptr, &h, nullptr); }, ERROR_BAD_PATHNAME},
        {"no result pointer", [&] { return RegOpenKeyExA(soft, "", 0, KEY_READ, nullptr); }, ERROR_INVALID_PARAMETER},
        {"create two levels", [&] { LSTATUS r = RegCreateKeyExA(soft, "Kv\\Test", 0, "", 0, KEY_ALL_ACCESS, nullptr, &doomed, &disposition); return r == 0 && disposition == REG_CREATED_NEW_KEY ? r : -1; }, ERROR_SUCCESS},
        {"create again opens it", [&] { HKEY h; LSTATUS r = RegCreateKeyExA(soft, "KV\\TEST", 0, "", 0, KEY_READ, nullptr, &h, &disposition); RegCloseKey(h); return r == 0 && disposition == REG_OPENED_EXISTING_KEY ? r : -1; }, ERROR_SUCCESS},
        {"open in other letter case", [&] { return RegOpenKeyExA(HKEY_CURRENT_USER, "software\\kv", 0, KEY_READ, &readOnly); }, ERROR_SUCCESS},
        {"a trailing backslash", [&] { HKEY h; LSTATUS r = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\", 0, KEY_READ, &h); RegCloseKey(h); return r; }, ERROR_SUCCESS},
        {"create below a read-only handle", [&] { HKEY h; return RegCreateKeyExA(readOnly, "New", 0, "", 0, KEY_ALL_ACCESS, nullptr, &h, nullptr); }, ERROR_ACCESS_DENIED},
        {"set a value on a read-only handle", [&] { return SetText(readOnly, "x", "y"); }, ERROR_ACCESS_DENIED},
        {"open for writing only", [&] { return RegOpenKeyExA(soft, "Kv", 0, KEY_WRITE, &writeOnly); }, ERROR_SUCCESS},
        {"read a value through it", [&] { DWORD s = 0; return RegQueryValueExA(writeOnly, "x", nullptr, nullptr, nullptr, &s); }, ERROR_ACCESS_DENIED},
        {"list subkeys through it", [&] { cch = sizeof name; return RegEnumKeyExA(writeOnly, 0, name, &cch, nullptr, nullptr, nullptr, nullptr); }, ERROR_ACCESS_DENIED},
        {"query the key through it", [&] { DWORD n = 0; return RegQueryInfoKeyA(writeOnly, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }, ERROR_SUCCESS},
        {"write a text", [&] { return SetText(writeOnly, "Text", "abc"); }, ERROR_SUCCESS},
        {"reserved not 0", [&] { return RegSetValueExA(writeOnly, "x", 1, REG_SZ, nullptr, 0); }, ERROR_INVALID_PARAMETER},
        {"size without data", [&] { return RegSetValueExA(writeOnly, "x", 0, REG_BINARY, nullptr, 4); }, ERROR_INVALID_PARAMETER},
        {"read a missing value", [&] { size = 8; return RegQueryValueExA(readOnly, "Missing", nullptr, nullptr, nullptr, &size); }, ERROR_FILE_NOT_FOUND},
        {"read into a small buffer", [&] { size = 2; LSTATUS r = RegQueryValueExA(readOnly, "text", nullptr, nullptr, reinterpret_cast<unsigned char*>(buf.data()), &size); return r == ERROR_MORE_DATA && size == 4 ? r : -1; }, ERROR_MORE_DATA},
        {"ask only for the size", [&] { size = 0; LSTATUS r = RegQueryValueExA(readOnly, "TEXT", nullptr, nullptr, nullptr, &size); return size == 4 ? r : -1; }, ERROR_SUCCESS},
        {"read it", [&] { size = 8; LSTATUS r = RegQueryValueExA(readOnly, "Text", nullptr, nullptr, reinterpret_cast<unsigned char*>(buf.data()), &size); return size == 4 && buf.compare(0, 4, std::string("abc\0", 4)) == 0 ? r : -1; }, ERROR_SUCCESS},
        {"a subkey name too long for the buffer", [&] { cch = 4; return RegEnumKeyExA(readOnly, 0, name, &cch, nullptr, nullptr, nullptr, nullptr); }, ERROR_MORE_DATA},
        {"a value name too long for the buffer", [&] { cch = 4; return RegEnumValueA(readOnly, 0, name, &cch, nullptr, nullptr, nullptr, nullptr); }, ERROR_MORE_DATA},
        {"enumerate past the last subkey", [&] { cch = sizeof name; return RegEnumKeyExA(readOnly, 1, name, &cch, nullptr, nullptr, nullptr, nullptr); }, ERROR_NO_MORE_ITEMS},
        {"enumerate past the last value", [&] { cch = sizeof name; return RegEnumValueA(readOnly, 1, name, &cch, nullptr, nullptr, nullptr, nullptr); }, ERROR_NO_MORE_ITEMS},
        {"delete a missing value", [&] { return RegDeleteValueA(writeOnly, "Missing"); }, ERROR_FILE_NOT_FOUND},
        {"delete a value through a read-only handle", [&] { return RegDeleteValueA(readOnly, "Text"); }, ERROR_ACCESS_DENIED},
        {"delete a key that has subkeys", [&] { return RegDeleteKeyA(soft, "Kv"); }, ERROR_ACCESS_DENIED},
        {"delete a missing key", [&] { return RegDeleteKeyA(soft, "Kv\\Missing"); }, ERROR_FILE_NOT_FOUND},
        {"delete a hive", [&] { return RegDeleteKeyA(HKEY_CURRENT_USER, ""); }, ERROR_ACCESS_DENIED},
        {"delete without a name", [&] { return RegDeleteKeyA(soft, nullptr); }, ERROR_INVALID_PARAMETER},
        {"delete a leaf key", [&] { return RegDeleteKeyA(soft, "kv\\test"); }, ERROR_SUCCESS},
        {"a handle on the deleted key", [&] { return SetText(doomed, "x", "y"); }, ERROR_KEY_DELETED},
        {"close it", [&] { return RegCloseKey(doomed); }, ERROR_SUCCESS},
        {"close it twice", [&] { return RegCloseKey(doomed); }, ERROR_INVALID_HANDLE},
        {"close a hive", [&] { return RegCloseKey(HKEY_LOCAL_MACHINE); }, ERROR_SUCCESS},
        {"delete the value", [&] { return RegDeleteValueA(writeOnly, "TEXT"); }, ERROR_SUCCESS},
        {"close the rest", [&] { return RegCloseKey(readOnly) | RegCloseKey(writeOnly) | RegCloseKey(soft); }, ERROR_SUCCESS},
    };
    // Every case runs even after one fails, each labelled with its description.
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
}

// A path of very many short levels is refused before anything is written:
// the store would grow with the square of its depth.
TEST_F(Registry, AKeyMoreThan512LevelsBelowItsHiveIsRefused)
{
    // Builds a path n levels deep: Software plus n - 1 single-letter levels. So levels(512) names
    // 512 keys, and levels(513) is one too many.
    auto levels = [](std::size_t n) {
        std::string path = "Software";
        for (std::size_t i = 1; i < n; ++i) path += "\\A";
        return path;
    };
    HKEY deepest = 0, h = 0;
    // 512 levels is the deepest allowed and must succeed.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, levels(512).c_str(), 0, "", 0, KEY_ALL_ACCESS, nullptr, &deepest,
                              nullptr),
              ERROR_SUCCESS);
    // Snapshot of the store file, compared at the end to prove that the refused creates wrote
    // nothing at all.
    const std::string before = ReadFile(m_store.storeFile());
    // The second case asks for only one level relative to the deepest key, yet it is refused, so
    // depth counts from the hive and not from the handle.
    struct Case {
        const char* what;
        HKEY base;
        std::string path;
    } cases[] = {
        {"one level more from the hive", HKEY_CURRENT_USER, levels(513)},
        {"one level more below the deepest key", deepest, "B"},
        {"two thousand levels", HKEY_CURRENT_USER, levels(2000)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegCreateKeyExA(c.base, c.path.c_str(), 0, "", 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  ERROR_BAD_PATHNAME)
            << c.what;
        // A refused create leaves the result handle at 0.
        EXPECT_EQ(h, 0u) << c.what;
    }
    EXPECT_TRUE(ReadFile(m_store.storeFile()) == before) << "nothing written";
    RegCloseKey(deepest);
}

TEST_F(Registry, NamesKeepTheirCaseAndMatchWithoutIt)
{
    HKEY h = Create(HKEY_CURRENT_USER, "Software\\MixedCase");
    ASSERT_EQ(SetText(h, "MyValue", "one"), ERROR_SUCCESS);
    // Setting the same name in other letter case replaces the data but keeps the spelling that was
    // used first.
    ASSERT_EQ(SetText(h, "MYVALUE", "two"), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(h), std::vector<std::string>{"MyValue"}) << "one value, named as first made";
    EXPECT_EQ(Query(h, "myvalue"), std::string("two\0", 4));
    // Creating through differently cased names opens the existing keys, so only one MixedCase
    // subkey ends up under Software.
    HKEY again = Create(HKEY_CURRENT_USER, "SOFTWARE\\mixedcase\\Sub");
    RegCloseKey(again);
    HKEY soft = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ, &soft), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(soft), std::vector<std::string>{"MixedCase"});
    RegCloseKey(soft);
    RegCloseKey(h);
}

TEST_F(Registry, EnumerationOrderInformationAndLastWriteTimes)
{
    HKEY h = Create(HKEY_CURRENT_USER, "Software\\Enum");
    // Subkeys are made out of name order, and values are made in a mixed order that includes the
    // default value with an empty name.
    for (const char* n : {"delta", "Alpha", "charlie", "Bravo"}) RegCloseKey(Create(h, n));
    for (const char* n : {"zeta", "Eta", "", "theta-long-name"}) ASSERT_EQ(SetText(h, n, n), ERROR_SUCCESS);
    ASSERT_EQ(SetBytes(h, "blob", std::string(300, '\x01')), ERROR_SUCCESS);

    EXPECT_EQ(SubkeyNames(h), (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta"})) << "name order";
    EXPECT_EQ(ValueNames(h), (std::vector<std::string>{"zeta", "Eta", "", "theta-long-name", "blob"}))
        << "the order they were made";

    char cls[8];
    // maxClass and sec start at 9 so that a 0 afterwards proves the call wrote them.
    DWORD cchClass = sizeof cls, subKeys = 0, maxSub = 0, maxClass = 9, values = 0, maxName = 0, maxData = 0, sec = 9;
    FILETIME ft;
    ASSERT_EQ(RegQueryInfoKeyA(h, cls, &cchClass, nullptr, &subKeys, &maxSub, &maxClass, &values, &maxName, &maxData,
                               &sec, &ft),
              ERROR_SUCCESS);
    EXPECT_EQ(cchClass, 0u);
    EXPECT_EQ(subKeys, 4u);
    // Lengths count characters without the terminator: charlie, with 7, is the longest subkey
    // name.
    EXPECT_EQ(maxSub, 7u) << "charlie";
    EXPECT_EQ(maxClass, 0u);
    EXPECT_EQ(values, 5u);
    EXPECT_EQ(maxName, 15u) << "theta-long-name";
    EXPECT_EQ(maxData, 300u);
    EXPECT_EQ(sec, 0u);

    // An empty class fits a buffer counted as 0 (the library passes one so).
    DWORD zero = 0;
    char one[1] = {'x'};
    EXPECT_EQ(RegQueryInfoKeyA(h, one, &zero, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr),
              ERROR_SUCCESS);

    // LastWrite and FileTimeNow share a scale, so 10ull * 60 * 10000000 is 6,000,000,000 ticks, or
    // ten minutes.
    std::uint64_t before = LastWrite(h);
    std::uint64_t now = reg::FileTimeNow();
    EXPECT_LE(before, now);
    EXPECT_GT(before, now - 10ull * 60 * 10000000) << "made within the last minutes (100 ns units since 1601)";
    // Waits 2 ms so the later write can get a strictly greater time than the creation.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(SetText(h, "zeta", "changed"), ERROR_SUCCESS);
    EXPECT_GT(LastWrite(h), before) << "a value change moves the key's time";

    char name[16];
    DWORD cch = sizeof name;
    FILETIME subTime;
    // Subkey enumeration can also fill in the subkey's last-write time; a nonzero high half shows
    // a real time was written.
    ASSERT_EQ(RegEnumKeyExA(h, 0, name, &cch, nullptr, nullptr, nullptr, &subTime), ERROR_SUCCESS);
    EXPECT_NE(subTime.dwHighDateTime, 0u);

    DWORD type = 0, size = 10;
    unsigned char data[10];
    cch = sizeof name;
    // Index 4 is blob, the fifth value made. Its 300 bytes do not fit the 10-byte buffer, so the
    // call answers ERROR_MORE_DATA and sets size to what is needed.
    EXPECT_EQ(RegEnumValueA(h, 4, name, &cch, nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 300u) << "the size needed";
    RegCloseKey(h);
}

TEST_F(Registry, EveryTypeAndNameSurvivesTheStoreFile)
{
    struct Item {
        std::string name;
        DWORD type;
        std::string data;
    };
    // Covers each standard type, a type number outside them, bytes across the whole range, names
    // with spaces, % and a tab or non-ASCII letters, and the default value with an empty name.
    // Data carries its terminators exactly.
    const std::vector<Item> items = {
        {"text", REG_SZ, std::string("abc\0", 4)},
        {"empty text", REG_SZ, std::string("\0", 1)},
        {"no data", REG_NONE, ""},
        {"expand %PATH%", REG_EXPAND_SZ, std::string("%HOME%\\x\0", 9)},
        {"dword", REG_DWORD, std::string("\xFF\xFF\xFF\xFF", 4)},
        {"multi", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
        {"qword", REG_QWORD, std::string("\1\2\3\4\5\6\7\x08", 8)},
        {"binary with zeros", REG_BINARY, std::string("\0\x7F\x80\xFF\n\r %", 8)},
        {"odd type", 0xDEADBEEF, "x"},
        {"Grüße, 100% sure\ttab", REG_SZ, std::string("ü\0", 3)},
        {"", REG_SZ, std::string("default\0", 8)},
    };
    // The key path itself holds a space, non-ASCII letters, % and =, so the store's escaping of
    // key names is tested as well.
    HKEY h = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kv Lib\\Größe 100%\\x=y");
    for (const Item& i : items) ASSERT_EQ(SetBytes(h, i.name.c_str(), i.data, i.type), ERROR_SUCCESS) << i.name;
    RegCloseKey(h);

    RegistryUseFolder(m_store.path());  // forget everything read: all comes from the file
    // The path differs from the one created only in the case of ASCII letters.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\KV LIB\\größe 100%\\X=Y", 0, KEY_READ, &h), ERROR_SUCCESS);
    for (const Item& i : items) {
        LSTATUS r = 0;
        DWORD type = 0;
        EXPECT_EQ(Query(h, i.name.c_str(), &r, &type), i.data) << i.name;
        EXPECT_EQ(type, i.type) << i.name;
    }
    RegCloseKey(h);

    reg::Tree tree;
    std::string text = ReadFile(m_store.storeFile()), why;
    ASSERT_TRUE(reg::Parse(text, tree, why)) << why;
    // Parsing the file and writing it out again gives the same bytes, so each store content has
    // just one text form.
    EXPECT_EQ(reg::Serialize(tree), text) << "one spelling for one store";
}

TEST_F(Registry, AWriteOfAnotherProcessIsSeenAtOnce)
{
    HKEY h = Create(HKEY_CURRENT_USER, "Software\\Shared");
    ASSERT_EQ(SetText(h, "v", "parent"), ERROR_SUCCESS);
    EXPECT_EQ(Query(h, "v"), std::string("parent\0", 7));
    // The child writes through the handle it inherited from fork. The parent's next read must show
    // the child's value without reopening the key.
    pid_t child = Spawn([&] { return SetText(h, "v", "child") == ERROR_SUCCESS; });
    ASSERT_EQ(Wait(child), 0);
    EXPECT_EQ(Query(h, "v"), std::string("child\0", 6));
    RegCloseKey(h);
}

TEST_F(Registry, AStoreFileEditedFromOutsideIsSeenSoon)
{
    HKEY h = Create(HKEY_CURRENT_USER, "Software\\Outside");
    ASSERT_EQ(SetText(h, "v", "before"), ERROR_SUCCESS);
    EXPECT_EQ(Query(h, "v"), std::string("before\0", 7));
    reg::Tree tree;
    std::string why;
    // Edits the file outside the API: parse it, change the value in the tree, write the text to a
    // side file, and rename that over the store.
    ASSERT_TRUE(reg::Parse(ReadFile(m_store.storeFile()), tree, why)) << why;
    std::vector<std::string> path = {"Software", "Outside"};
    tree.find(1, path)->setValue("v", REG_SZ, std::string("by hand\0", 8));
    std::string tmp = m_store.storeFile() + ".edit";
    WriteFile(tmp, reg::Serialize(tree));
    ASSERT_EQ(std::rename(tmp.c_str(), m_store.storeFile().c_str()), 0);
    // Seen once the store's next look at its file comes: waited for, within a limit far above it.
    const std::string byHand("by hand\0", 8);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 10 ms rather than sleeping once, so the test takes only as long as the store
    // needs.
    while (Query(h, "v") != byHand && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Query(h, "v"), byHand) << "the edit from outside was not seen within 5 s";
    RegCloseKey(h);
}

TEST_F(Registry, TemporaryFilesOfDeadWritersGoOnTheNextOpen)
{
    HKEY h = Create(HKEY_CURRENT_USER, "Software\\Temp");
    ASSERT_EQ(SetText(h, "v", "kept"), ERROR_SUCCESS);
    auto temporaries = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_store.path()))
            n += e.path().filename().string().rfind(".registry.txt.kvtmp-", 0) == 0;
        return n;
    };
    // A user's file with a name close to the store's must survive the cleanup of temporaries.
    WriteFile(m_store.path() + "/registry.txt.backup", "a file of the user's");
    auto writeBig = [h] { SetBytes(h, "big", std::string(1 << 20, 'x')); };
    {
        hazards::StoppedWriter dead(writeBig, false);
        // The writer is ended by SIGXFSZ in the middle of its write, leaving its temporary file
        // behind as a crashed process would.
        ASSERT_EQ(dead.endSignal(), SIGXFSZ);
    }
    ASSERT_EQ(temporaries(), 1) << "the killed writer left its temporary file";
    hazards::StoppedWriter alive(writeBig, true);  // waits mid-write, alive
    ASSERT_TRUE(alive.stopped());
    ASSERT_EQ(temporaries(), 2);
    RegCloseKey(h);

    RegistryUseFolder(m_store.path());  // as a process that starts now
    HKEY k = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Temp", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(Query(k, "v"), std::string("kept\0", 5));
    EXPECT_EQ(temporaries(), 1) << "the killed writer's goes; a writer that lives keeps its file";
    // Once the live writer is killed, its temporary file also goes on a later look, and its big
    // value was never committed.
    alive.kill();
    LSTATUS r = 0;
    Query(k, "big", &r);
    EXPECT_EQ(r, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(temporaries(), 0);
    EXPECT_EQ(ReadFile(m_store.path() + "/registry.txt.backup"), "a file of the user's");
    RegCloseKey(k);
}

TEST_F(Registry, TheLockFileIsNoLinkAndTheStoreNoFifo)
{
    const std::string folder = m_store.path() + "/linked", elsewhere = m_store.path() + "/elsewhere";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // registry.lock is a link to a path that does not exist; the store must not follow it and
    // create the target.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (folder + "/registry.lock").c_str()), 0);
    RegistryUseFolder(folder);
    testing::internal::CaptureStderr();
    HKEY h = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    EXPECT_NE(SetText(h, "x", "y"), ERROR_SUCCESS);
    RegCloseKey(h);
    // Only swallows the expected report; its text is not checked here.
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(elsewhere)) << "nothing is made where the link points";

    RegistryUseFolder(m_store.path());
    ::unlink(m_store.storeFile().c_str());
    // A FIFO in place of the store would block an ordinary read until some writer opened it.
    ASSERT_EQ(::mkfifo(m_store.storeFile().c_str(), 0600), 0);
    LSTATUS r = -1;
    testing::internal::CaptureStderr();
    // The open must come back without blocking on the FIFO and fall back to defaults held in
    // memory.
    EXPECT_TRUE(hazards::ReturnsWithoutWaitingOn(m_store.storeFile(), [&] {
        HKEY k = 0;
        r = RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_READ, &k);
        RegCloseKey(k);
    }));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, ERROR_SUCCESS) << "the defaults, in memory";
    EXPECT_NE(err.find("memory only"), std::string::npos) << err;
}

// The store is the user's file: one made read-only stays as it is and a
// link in its place stays a link to the file that takes the changes.
TEST_F(Registry, AStoreMadeReadOnlyOrLinkedIsKeptSo)
{
    HKEY h = Create(HKEY_CURRENT_USER, "Software\\Kept");
    ASSERT_EQ(SetText(h, "v", "before"), ERROR_SUCCESS);
    RegCloseKey(h);
    const std::string good = ReadFile(m_store.storeFile());

    // Read-only: as an ordinary user, since root may write any file. That
    // user must reach the folder: the test's own temporary folder is root's.
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    // As root, the folder goes under /tmp, where the unprivileged user can reach it; otherwise the
    // test's own folder serves.
    std::string ro = (root ? std::string("/tmp") : m_store.path()) + "/kvreg-readonly-XXXXXX";
    ASSERT_NE(::mkdtemp(ro.data()), nullptr);
    // Removes the folder on every way out of the test, including an ASSERT that returns early.
    struct Gone {
        std::string path;
        ~Gone()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } gone{ro};
    WriteFile(ro + "/registry.txt", good);
    ASSERT_EQ(::chmod((ro + "/registry.txt").c_str(), 0444), 0);
    // The empty name hands over the folder itself, and the other name hands over the file inside
    // it.
    for (const char* name : {"", "/registry.txt"}) {
        if (root) {
            ASSERT_EQ(::chown((ro + name).c_str(), kNobody, kNobody), 0);
        }
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::freopen("/dev/null", "w", stderr);
        // The group goes before the user: once the user id is dropped, the group can no longer be
        // changed. Exit code 9 marks this step failing.
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(9);
        RegistryUseFolder(ro);
        int failed = 0;
        HKEY k = 0;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) failed |= 1;
        if (Query(k, "v") != std::string("before\0", 7)) failed |= 2;
        // In the non-root case the folder is writable, so this also proves the store does not
        // replace a read-only file with a new one.
        if (SetText(k, "v", "after") != ERROR_ACCESS_DENIED) failed |= 4;
        if (Query(k, "v") != std::string("before\0", 7)) failed |= 8;
        HKEY sub = 0;
        if (RegCreateKeyExA(k, "New", 0, "", 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) != ERROR_ACCESS_DENIED)
            failed |= 16;
        RegCloseKey(k);
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 open, 2 read, 4 write refused, 8 value kept, 16 new key refused";
    struct stat st {};
    ASSERT_EQ(::stat((ro + "/registry.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u) << "still read-only";
    EXPECT_EQ(ReadFile(ro + "/registry.txt"), good) << "the store is as it was";

    // Linked: the link stays and the file it names takes the change.
    const std::string linked = m_store.path() + "/linked", kept = m_store.path() + "/dotfiles";
    ASSERT_EQ(::mkdir(linked.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(kept.c_str(), 0700), 0);
    WriteFile(kept + "/registry.txt", good);
    ASSERT_EQ(::chmod((kept + "/registry.txt").c_str(), 0640), 0);
    // The link target is relative and is resolved from the linked folder, so the store must write
    // through the link rather than replace it.
    ASSERT_EQ(::symlink("../dotfiles/registry.txt", (linked + "/registry.txt").c_str()), 0);
    RegistryUseFolder(linked);
    h = Create(HKEY_CURRENT_USER, "Software\\Kept");
    EXPECT_EQ(SetText(h, "v", "after"), ERROR_SUCCESS);
    RegCloseKey(h);
    // lstat looks at the link itself rather than at the file it names.
    ASSERT_EQ(::lstat((linked + "/registry.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is still a link";
    ASSERT_EQ(::stat((kept + "/registry.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its mode";
    reg::Tree tree;
    std::string why;
    ASSERT_TRUE(reg::Parse(ReadFile(kept + "/registry.txt"), tree, why)) << why;
    const reg::Key* key = tree.find(1, {"Software", "Kept"});
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->value("v"), nullptr);
    EXPECT_EQ(key->value("v")->data, std::string("after\0", 6)) << "the change is in the linked file";
    // Points the registry back at the test's own store for TearDown and later tests.
    RegistryUseFolder(m_store.path());
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    HKEY h = Create(HKEY_CURRENT_USER, "Software\\Race");
    constexpr int kWrites = 40;
    int go[2];
    // Each child blocks on reading one byte; the parent writes two so that both start at the same
    // moment.
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (const char* who : {"a", "b"}) {
        children.push_back(Spawn([&, who] {
            char c;
            if (::read(go[0], &c, 1) != 1) return false;  // start together
            bool ok = true;
            for (int i = 0; i < kWrites; ++i) {
                std::string n = std::string(who) + std::to_string(i);
                ok = ok && SetText(h, n.c_str(), n) == ERROR_SUCCESS;
                HKEY sub = 0;
                // A subkey with the same name as the value is made as well, so values and keys are
                // both contended.
                ok = ok && RegCreateKeyExA(h, n.c_str(), 0, "", 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) == 0;
                RegCloseKey(sub);
            }
            return ok;
        }));
    }
    ASSERT_EQ(::write(go[1], "xx", 2), 2);
    for (pid_t p : children) EXPECT_EQ(Wait(p), 0);
    ::close(go[0]);
    ::close(go[1]);

    std::set<std::string> values, keys;
    for (const auto& n : ValueNames(h)) values.insert(n);
    for (const auto& n : SubkeyNames(h)) keys.insert(n);
    // Each child writes 40 values and 40 subkeys under distinct names, so 80 of each means no
    // write by one process wiped out the other's.
    EXPECT_EQ(values.size(), 2u * kWrites);
    EXPECT_EQ(keys.size(), 2u * kWrites);
    for (const char* who : {"a", "b"})
        for (int i = 0; i < kWrites; ++i) {
            std::string n = std::string(who) + std::to_string(i);
            EXPECT_EQ(Query(h, n.c_str()), n + '\0');
        }
    RegCloseKey(h);
    EXPECT_TRUE(std::filesystem::exists(m_store.path() + "/registry.lock"));
    // Any leftover registry.txt.* file would be a temporary that a writer failed to rename or
    // remove.
    for (const auto& e : std::filesystem::directory_iterator(m_store.path()))
        EXPECT_EQ(e.path().filename().string().find("registry.txt."), std::string::npos)
            << "no temporary file left: " << e.path();
}

TEST_F(Registry, EditsByHandThatChangeNoRecordAreAccepted)
{
    HKEY h = Create(HKEY_CURRENT_USER, "Software\\Hand Edit");
    ASSERT_EQ(SetText(h, "a name", "text"), ERROR_SUCCESS);
    // The data holds a NUL, a space, a CR and an LF, all of which the text store must escape.
    ASSERT_EQ(SetBytes(h, "bytes", std::string("\0\x20\r\n", 4)), ERROR_SUCCESS);
    RegCloseKey(h);
    const std::string good = ReadFile(m_store.storeFile());
    ASSERT_EQ(good.back(), '\n');
    // Swaps every LF in the good file for eol, giving the line-end variants below.
    auto replaced = [&](const std::string& eol) {
        std::string s;
        for (char c : good) s += c == '\n' ? eol : std::string(1, c);
        return s;
    };
    // Counts the lines. Every LF replaced by CR LF adds one byte, so replaced("\r\n") has
    // good.size() + nl bytes. The CR LF case erases from good.size() + nl - 2, which drops only
    // its final CR LF.
    const std::size_t nl = std::size_t(std::count(good.begin(), good.end(), '\n'));
    std::vector<std::pair<const char*, std::string>> edits = {
        {"a blank after every line", replaced(" \n")},
        {"blanks and tabs after every line", replaced(" \t \n")},
        {"a blank line after every line", replaced("\n\n")},
        {"lines of blanks between and around", "\n  \n" + replaced("\n \t\n")},
        {"CR LF line ends", replaced("\r\n")},
        {"no final newline", good.substr(0, good.size() - 1)},
        {"CR LF without the final one", replaced("\r\n").erase(good.size() + nl - 2)},
        {"everything at once", "\r\n" + replaced(" \t\r\n\r\n")},
    };
    edits.back().second.resize(edits.back().second.size() - 4);  // ends in the blank and tab after END
    for (const auto& [what, bytes] : edits) {
        SCOPED_TRACE(what);
        reg::Tree tree;
        std::string why;
        ASSERT_TRUE(reg::Parse(bytes, tree, why)) << why;
        // Every variant parses back to the same store, so its text form is exactly the good bytes.
        EXPECT_EQ(reg::Serialize(tree), good) << "the same store";

        // Resets the folder before each variant so that the file is read afresh instead of served
        // from memory.
        RegistryUseFolder(m_store.path());
        WriteFile(m_store.storeFile(), bytes);
        testing::internal::CaptureStderr();
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Hand Edit", 0, KEY_READ, &h), ERROR_SUCCESS);
        EXPECT_EQ(Query(h, "a name"), std::string("text\0", 5));
        EXPECT_EQ(Query(h, "bytes"), std::string("\0\x20\r\n", 4));
        RegCloseKey(h);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing to report";
        // An accepted edit must not be moved aside as damaged.
        for (const auto& e : std::filesystem::directory_iterator(m_store.path()))
            EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    }

    // What changes a record, or leaves the end unproven, is still damage.
    const std::size_t end = good.rfind("END");
    // substr(0, end - 1) also drops the LF before END, so the last record loses its line end.
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"cut inside the end line", good.substr(0, good.size() - 2)},
        {"cut before the end line, no final newline", good.substr(0, end - 1)},
        {"a CR inside a record", std::string(good).insert(good.find(" :a%20name"), "\r")},
        {"CR alone as the line end", std::string(good).replace(good.find('\n'), 1, "\r")},
        {"only blank lines", "\n \r\n\t\n"},
    };
    for (const auto& [what, bytes] : damages) {
        reg::Tree tree;
        std::string why;
        EXPECT_FALSE(reg::Parse(bytes, tree, why)) << what;
    }
}

TEST_F(Registry, ADamagedStoreIsReportedOnceAndKeptAside)
{
    HKEY h = Create(HKEY_CURRENT_USER, "Software\\Before");
    RegCloseKey(h);
    const std::string good = ReadFile(m_store.storeFile());
    const std::vector<std::pair<const char*, std::string>> damages = {
        {"garbage", "\x01\x02 this is no registry\n"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"cut at a line end", good.substr(0, good.rfind("END"))},
        {"a bad hex digit", "KVREG 1\nK HKEY_CLASSES_ROOT 0 :\nV 3 :x =0g\nEND 1 1\n"},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : damages) {
        SCOPED_TRACE(what);
        // Resets the folder so that each damaged file is found by a fresh load.
        RegistryUseFolder(m_store.path());
        WriteFile(m_store.storeFile(), bytes);
        std::set<std::string> before;
        // Lists the folder first so that the one file that appears later can be identified as the
        // copy set aside.
        for (const auto& e : std::filesystem::directory_iterator(m_store.path())) before.insert(e.path().string());

        testing::internal::CaptureStderr();
        HKEY k = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT)
            << "the call that finds the damage says so";
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_READ, &k), ERROR_SUCCESS)
            << "a new store works from then on";
        RegCloseKey(k);
        // The new store starts from its defaults, so the key made before the damage is gone.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Before", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
        std::string err = testing::internal::GetCapturedStderr();

        EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
        // Three calls made, yet exactly one line was reported.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "reported once: " << err;
        std::string aside;
        for (const auto& e : std::filesystem::directory_iterator(m_store.path()))
            if (!before.count(e.path().string())) aside = e.path().string();
        ASSERT_NE(aside.find("registry.txt.damaged-"), std::string::npos) << aside;
        EXPECT_NE(err.find(aside), std::string::npos) << "the report names where it went";
        EXPECT_EQ(ReadFile(aside), bytes) << "the damaged file is kept byte for byte";
        reg::Tree tree;
        std::string why;
        // The replacement store is written out at once and parses.
        EXPECT_TRUE(reg::Parse(ReadFile(m_store.storeFile()), tree, why)) << why;
    }
}

TEST_F(Registry, AStoreThatCannotBeWrittenStillReadsAndRefusesWrites)
{
    // A plain file where a folder would have to be, so the store's folder can never be created.
    std::string blocker = m_store.path() + "/file";
    WriteFile(blocker, "not a folder");
    RegistryUseFolder(blocker + "/registry");

    testing::internal::CaptureStderr();
    HKEY h = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    EXPECT_EQ(Query(h, "MessageFont").size(), 92u) << "the defaults in memory";
    EXPECT_NE(SetText(h, "x", "y"), ERROR_SUCCESS) << "a write that cannot be kept is not reported as done";
    LSTATUS r = 0;
    // The refused value does not exist in memory either.
    Query(h, "x", &r);
    EXPECT_EQ(r, ERROR_FILE_NOT_FOUND);
    RegCloseKey(h);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("memory only"), std::string::npos) << err;
    RegistryUseFolder(m_store.path());
}

// A store on a full disk: the change counter shared with other processes
// cannot be given its bytes, and a counter mapped without them would kill
// the process at its first touch. The defaults are read from memory.
TEST_F(Registry, AStoreOnAFullDiskIsReadFromMemory)
{
    // A 64 KiB filesystem; the test is skipped wherever one cannot be mounted.
    kvtest::SmallDisk disk(m_store.path() + "/full", 64 * 1024);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    ASSERT_EQ(::mkdir((m_store.path() + "/full/registry").c_str(), 0700), 0);
    disk.fill();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Run in a child so that a death by signal is seen here instead of killing the test runner.
    if (child == 0) {
        ::freopen("/dev/null", "w", stderr);
        RegistryUseFolder(m_store.path() + "/full/registry");
        HKEY h = 0;
        const bool opened = RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS;
        const bool defaults = opened && Query(h, "MessageFont").size() == 92u;
        const bool refused = opened && SetText(h, "x", "y") != ERROR_SUCCESS;
        ::_exit(opened && defaults && refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "opened, the defaults read, the write refused";
}

TEST_F(Registry, AStoreTooLargeToReadIsToldAndLeftAsItIs)
{
    // 64 GB, sparse: nothing of it may be read into memory.
    const auto huge = std::uintmax_t(64) << 30;
    {
        // Only a header is written. resize_file then extends the file with a hole, so it takes
        // almost no disk.
        std::ofstream(m_store.storeFile(), std::ios::binary) << "KVREG 1\n";
        std::filesystem::resize_file(m_store.storeFile(), huge);
    }
    testing::internal::CaptureStderr();
    HKEY h = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    EXPECT_EQ(Query(h, "MessageFont").size(), 92u) << "the defaults in memory";
    EXPECT_NE(SetText(h, "x", "y"), ERROR_SUCCESS) << "a write that cannot be kept is not reported as done";
    RegCloseKey(h);
    std::string err = testing::internal::GetCapturedStderr();
    // Only one line is reported, though the store was opened, read and written.
    EXPECT_NE(err.find("larger than 64 MB"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "told once: " << err;
    EXPECT_EQ(std::filesystem::file_size(m_store.storeFile()), huge) << "left as it is";
}

// Told once per file as it is: the same store changed (or a new file under a
// number the system gave again) is told again, the same unchanged is not.
TEST_F(Registry, AStoreTooLargeIsToldAgainOnlyAfterItChanged)
{
    const auto huge = std::uintmax_t(64) << 30;
    {
        std::ofstream(m_store.storeFile(), std::ios::binary) << "KVREG 1\n";
        std::filesystem::resize_file(m_store.storeFile(), huge);
    }
    struct Round {
        const char* what;
        std::uintmax_t size;
        bool told;
    } rounds[] = {{"first found", huge, true}, {"the same again", huge, false}, {"changed in place", huge + 4096, true}};
    for (const Round& r : rounds) {
        // Each round starts as a fresh load of the same folder.
        RegistryUseFolder(m_store.path());
        if (std::filesystem::file_size(m_store.storeFile()) != r.size)
            std::filesystem::resize_file(m_store.storeFile(), r.size);
        testing::internal::CaptureStderr();
        HKEY h = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_READ, &h), ERROR_SUCCESS) << r.what;
        RegCloseKey(h);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("larger than 64 MB") != std::string::npos, r.told) << r.what << ": " << err;
    }
}

TEST_F(Registry, AChangeThatWouldMakeTheStoreTooLargeToReadIsRefused)
{
    struct Limit {  // the rule at a size that is quick to write
        // Sets the limit to 1, and at scope end back to 0.
        Limit() { RegistrySetStoreLimit(1); }
        ~Limit() { RegistrySetStoreLimit(0); }
    } limit;
    // The store file holds data as hex, twice as long: two of these pass a megabyte.
    const std::string data(300000, 'x');
    HKEY h = Create(HKEY_CURRENT_USER, "Software\\Large");
    ASSERT_EQ(SetBytes(h, "first", data), ERROR_SUCCESS);
    // The refused change answers ERROR_DISK_FULL, and neither the value in memory nor the first
    // one is touched.
    EXPECT_EQ(SetBytes(h, "second", data), ERROR_DISK_FULL);
    LSTATUS r = 0;
    Query(h, "second", &r);
    EXPECT_EQ(r, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(h, "first"), data);
    RegCloseKey(h);
    EXPECT_LE(std::filesystem::file_size(m_store.storeFile()), std::uintmax_t(1) << 20);
}

TEST_F(Registry, TheFolderComesFromTheEnvironment)
{
    // Saves both variables so that they come back after the test.
    const kvtest::EnvScope keepDir("KV_REGISTRY_DIR"), keepXdg("XDG_CONFIG_HOME");
    ::setenv("KV_REGISTRY_DIR", (m_store.path() + "/env").c_str(), 1);
    // An empty folder makes the store choose its place from the environment. KV_REGISTRY_DIR is
    // used as it stands, and it takes precedence here over XDG_CONFIG_HOME.
    RegistryUseFolder({});
    EXPECT_EQ(RegistryStoreFile(), m_store.path() + "/env/registry.txt");
    ::unsetenv("KV_REGISTRY_DIR");
    ::setenv("XDG_CONFIG_HOME", (m_store.path() + "/xdg").c_str(), 1);
    RegistryUseFolder({});
    // Without KV_REGISTRY_DIR, the store goes under XDG_CONFIG_HOME in kvlib/registry.
    EXPECT_EQ(RegistryStoreFile(), m_store.path() + "/xdg/kvlib/registry/registry.txt");
    HKEY h = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kMetrics, 0, KEY_READ, &h), ERROR_SUCCESS);
    RegCloseKey(h);
    // The first open creates the folders and the store file.
    EXPECT_TRUE(std::filesystem::exists(m_store.path() + "/xdg/kvlib/registry/registry.txt"));
    RegistryUseFolder(m_store.path());
}

TEST_F(Registry, HandlesFromManyThreads)
{
    HKEY base = Create(HKEY_CURRENT_USER, "Software\\Threads");
    ASSERT_EQ(SetText(base, "v", "value"), ERROR_SUCCESS);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                HKEY h = 0;
                if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Threads", 0, KEY_ALL_ACCESS, &h) != 0) ++failures;
                if (Query(h, "v") != std::string("value\0", 6)) ++failures;
                // Writes at i = 0, 50, 100 and 150, always to the same name "t" plus the thread
                // number. So 8 threads add 8 values, which with v makes 9.
                if (i % 50 == 0 && SetText(h, ("t" + std::to_string(t)).c_str(), "x") != 0) ++failures;
                if (RegCloseKey(h) != 0) ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(ValueNames(base).size(), 9u);
    RegCloseKey(base);
    EXPECT_EQ(RegistryOpenHandleCount(), 0);
    HKEY a = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_READ, &a), ERROR_SUCCESS);
    // All handles are closed by now, so a new one takes a low number again rather than a fresh one
    // beyond the 1600 handed out.
    EXPECT_LE(a, 8u) << "handles are small numbers, reused";
    RegCloseKey(a);
}
