/*
 * Reads and writes one registry key, named by a path such as "\HKEY_CURRENT_USER\Software\Name",
 * through an object that keeps the hive number and subkey path but no open handle between calls.
 * Each operation opens the key with the rights it needs, which also refreshes m_info with the
 * key's counts and longest lengths, then does its work and closes the key again. GetValue, KeyList
 * and ValueList size their buffers from that fresh m_info, so they must run after their own open.
 * Two text settings choose how binary values are read and how texts are saved, and m_nCallSuccess
 * holds the latest registry status.
 */
#include "dialogs/XbpReg.h"

#include <algorithm>
#include <array>

#include "dialogs/AtNum.h"
#include "sys/Binary.h"
#include "sys/Strings.h"
#include "sys/System.h"
#include "win/Registry.h"

namespace kv {

namespace {

// Pairs a root's printed name with the handle number passed to the registry calls.
struct Hive {
    std::string_view name;
    std::uint32_t number;
};

// In the order a path is tried against them.
constexpr std::array<Hive, 6> kHives = {{{"HKEY_LOCAL_MACHINE", rt::HKEY_LOCAL_MACHINE},
                                         {"HKEY_CLASSES_ROOT", rt::HKEY_CLASSES_ROOT},
                                         {"HKEY_USERS", rt::HKEY_USERS},
                                         {"HKEY_CURRENT_USER", rt::HKEY_CURRENT_USER},
                                         {"HKEY_CURRENT_CONFIG", rt::HKEY_CURRENT_CONFIG},
                                         {"HKEY_DYN_DATA", rt::HKEY_DYN_DATA}}};

// Access rights for the opens in Init and Create.
constexpr std::uint32_t kQueryValue = 1, kCreateSubKey = 4;

// The settings compare as the runtime compares texts by default: the
// setting matches when it begins with the letter, case included.
bool settingIs(const std::string& setting, char letter) { return !setting.empty() && setting[0] == letter; }

// Expansion stops at these bounds: a variable that refers to itself would
// otherwise go on for ever, and one that refers twice to another, that one
// twice to a third and so on would double the rounds at each level. A value
// short of that, however many references it lists, is expanded whole.
constexpr std::size_t kMaxExpandedLength = 32767;
// Each round removes at least one pair of percent signs, so a text that stays within the length
// bound cannot need more rounds than its length.
constexpr std::size_t kMaxExpansionRounds = kMaxExpandedLength;
// Counts the characters of every round's text, so each round adds its text's length to the total.
constexpr std::size_t kMaxExpansionWork = std::size_t(1) << 24;  // characters handled in all rounds

// Replaces the first %NAME% with that environment variable's text, one reference per round, until
// no percent sign is left or a bound is reached; the text reached so far is answered.
std::string expand(std::string text)
{
    for (std::size_t round = 0, work = 0;
         round < kMaxExpansionRounds && work < kMaxExpansionWork && text.find('%') != std::string::npos;
         ++round, work += text.size()) {
        // AtNum counts from 1: for "%A%\x", p1 is 1 and p2 is 3, so the name is "A" and the result
        // is A's text followed by "\x".
        int p1 = AtNum("%", text, 1), p2 = AtNum("%", text, 2);
        // A lone percent sign has no partner and ends the expansion with the text as it stands.
        if (p2 == 0) break;
        std::string name = text.substr(std::size_t(p1), std::size_t(p2 - p1 - 1));
        std::string next = text.substr(0, std::size_t(p1 - 1)) + rt::GetEnv(name) + text.substr(std::size_t(p2));
        // A round that would exceed the length bound is dropped, leaving the previous text.
        if (next.size() > kMaxExpandedLength) break;
        text = std::move(next);
    }
    return text;
}

// Names reach the store as zero-terminated texts: one holding a zero byte
// would be cut there and name another key or value, which could then be read,
// overwritten or deleted in its place.
bool hasZeroByte(std::string_view name) { return name.find('\0') != std::string_view::npos; }

// A DWORD holds the number as a signed or an unsigned 32-bit value; anything
// else would be stored wrapped.
bool fitsDword(double n) { return n >= -2147483648.0 && n <= 4294967295.0; }

// Drops the terminating zero that string values carry; a size of 0 gives an empty text.
std::string withoutLastByte(const std::string& data, std::uint32_t size)
{
    return data.substr(0, size > 0 ? size - 1 : 0);
}

// Orders names regardless of case; the stable sort keeps names differing only in case in the order
// they came.
void sortByUpper(std::vector<std::string>& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return rt::Upper(a) < rt::Upper(b); });
}

}  // namespace

XbpReg::XbpReg(std::string_view cRegKey, bool lCreate, bool lReInit) { Init(cRegKey, lCreate, lReInit); }

// Releases a handle that a failed open may have left held.
XbpReg::~XbpReg() { closeHeld(); }

// Parses cRegKey into hive and subkey, then checks that the key opens, creating it when lCreate is
// set.
XbpReg& XbpReg::Init(std::string_view cRegKey, bool lCreate, bool lReInit)
{
    // Any handle still held is closed first, so re-pointing the object never leaks one.
    closeHeld();
    m_lStatus = false;
    m_info = KeyInfo{};
    // NewKey, MoveUp and MoveDown pass lReInit, so moving around keeps the caller's read and save
    // settings.
    if (!lReInit) {
        m_cReadBinaryTypeAs = "A";
        m_cSaveStringTypeAs = "C";
    }
    // A blank path leaves the status false and touches neither hive nor subkey.
    if (rt::AllTrim(cRegKey).empty()) return *this;

    std::string_view path = cRegKey;
    // KeyName answers with a leading backslash; dropping it lets its result be passed straight
    // back in.
    if (path.front() == '\\') path.remove_prefix(1);
    std::size_t slash = path.find('\\');
    auto hive = std::find_if(kHives.begin(), kHives.end(), [&](const Hive& h) { return path.starts_with(h.name); });
    // Hive 0 makes every later open answer 1 without calling the registry.
    if (hive == kHives.end()) {
        m_nHKey = 0;
        return *this;
    }
    m_nHKey = hive->number;
    // Everything after the first backslash is the subkey: "HKEY_USERS\A\B" gives "A\B"; a path
    // without one names the hive itself.
    m_cKey = slash == std::string_view::npos ? std::string() : std::string(path.substr(slash + 1));
    // "Software\" names the key Software; with the backslash kept, no subkey
    // could be reached below KeyName and its parent would be the key itself.
    if (!m_cKey.empty() && m_cKey.back() == '\\') m_cKey.pop_back();

    if (RegOpenKeyEx(m_cKey, kQueryValue) == 0) m_lStatus = true;
    else if (lCreate && RegCreateKeyEx(m_cKey) == 0) m_lStatus = true;
    // Init keeps no handle open after it returns.
    RegCloseKey();
    return *this;
}

// Makes the key Init found unavailable; does nothing once the status is true or without a known
// hive.
XbpReg& XbpReg::Create()
{
    if (m_lStatus || m_nHKey == 0) return *this;
    if (RegOpenKeyEx(m_cKey, kCreateSubKey) == 0) m_lStatus = true;
    else if (RegCreateKeyEx(m_cKey) == 0) m_lStatus = true;
    RegCloseKey();
    return *this;
}

// Creates cSubKey below the current key and moves to it, or back to the parent when lKeepOld is
// set; on failure the object is put back on the old key and nullopt answered.
std::optional<bool> XbpReg::NewKey(std::string_view cSubKey, bool lKeepOld)
{
    std::string old = KeyName();
    // An empty name answers nullopt before anything moves.
    if (cSubKey.empty()) return std::nullopt;
    Init(old + "\\" + std::string(cSubKey), true, true);
    if (!m_lStatus) {
        Init(old, false, true);
        return std::nullopt;
    }
    if (lKeepOld) Init(old, false, true);
    return true;
}

// Answers nullopt when the key will not open, else whether the delete succeeded.
std::optional<bool> XbpReg::DelKey(std::string_view cSubKey)
{
    m_nCallSuccess = 1;
    std::optional<bool> result;
    if (RegOpenKeyEx(m_cKey, rt::KEY_ALL_ACCESS) == 0) {
        // An empty name would delete the key itself: this method deletes subkeys only.
        m_nCallSuccess = cSubKey.empty() || hasZeroByte(cSubKey) ? rt::ERROR_BAD_PATHNAME
                                         : rt::RegDeleteKeyA(m_nKeyHandle, std::string(cSubKey).c_str());
        // Taken before the close, which overwrites m_nCallSuccess with its own status.
        result = m_nCallSuccess == 0;
    }
    RegCloseKey();
    return result;
}

std::optional<bool> XbpReg::MoveUp()
{
    std::string name = KeyName();
    std::size_t slash = name.rfind('\\');
    // Slash at 0 means the name is only a hive, such as "\HKEY_USERS"; an unknown hive gives "\"
    // alone, so neither can go up.
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    // "\HKEY_CURRENT_USER\Software" becomes "\HKEY_CURRENT_USER", the hive with an empty subkey.
    Init(name.substr(0, slash), false, true);
    return m_lStatus;
}

// Like NewKey but without creating: a subkey that does not open leaves the object on the old key.
std::optional<bool> XbpReg::MoveDown(std::string_view cSubkey)
{
    std::string old = KeyName();
    if (cSubkey.empty()) return std::nullopt;
    Init(old + "\\" + std::string(cSubkey), false, true);
    if (!m_lStatus) {
        Init(old, false, true);
        return std::nullopt;
    }
    return true;
}

// Builds "\" + hive name + "\" + subkey; the subkey part is left out when empty.
std::string XbpReg::KeyName() const
{
    std::string name = "\\";
    for (const Hive& h : kHives)
        if (h.number == m_nHKey) name += h.name;
    if (!m_cKey.empty()) name += "\\" + m_cKey;
    return name;
}

// A text argument replaces the setting, anything else only reads it; the current setting is
// answered either way.
std::string XbpReg::ReadBinType(const rt::Value& xValue)
{
    if (xValue.isText()) m_cReadBinaryTypeAs = xValue.text();
    return m_cReadBinaryTypeAs;
}

std::string XbpReg::SaveStringType(const rt::Value& xValue)
{
    if (xValue.isText()) m_cSaveStringTypeAs = xValue.text();
    return m_cSaveStringTypeAs;
}

// ---- values -------------------------------------------------------------------

rt::Value XbpReg::binaryValue(const std::string& data) const
{
    // "A" decodes the runtime's binary form, "C" keeps the bytes as text, "N" reads them as a
    // 32-bit number; any other setting gives NIL.
    if (settingIs(m_cReadBinaryTypeAs, 'A')) return rt::Bin2Var(data);
    if (settingIs(m_cReadBinaryTypeAs, 'C')) return data;
    if (settingIs(m_cReadBinaryTypeAs, 'N')) return double(rt::Bin2L(data));  // short data: zero bytes after it
    return {};
}

rt::Value XbpReg::GetValue(std::string_view cName)
{
    m_nCallSuccess = 1;
    // Reset first, so any failure answers NIL with type 0.
    m_xValue = rt::Value();
    m_nValueType = 0;
    if (RegOpenKeyEx(m_cKey, rt::KEY_READ) == 0) {
        // Sized from what this open just found, and grown once when the value
        // grew in between: a value is never missed for a stale size.
        const std::string name(cName);
        std::string buf(m_info.nMaxValueLen, ' ');
        rt::DWORD type = 0, size = rt::DWORD(buf.size());
        auto query = [&] {
            return rt::RegQueryValueExA(m_nKeyHandle, name.c_str(), nullptr, &type,
                                        reinterpret_cast<unsigned char*>(buf.data()), &size);
        };
        m_nCallSuccess = hasZeroByte(cName) ? rt::ERROR_INVALID_PARAMETER : query();
        // When the first buffer was too short, size now holds the length the value needs, so one
        // retry with that length reads it.
        if (m_nCallSuccess == rt::ERROR_MORE_DATA) {
            buf.assign(size, ' ');
            m_nCallSuccess = query();
        }
        if (m_nCallSuccess == 0) {
            // Only the first size bytes were written by the call; the rest is padding.
            std::string data = buf.substr(0, size);
            m_nValueType = type;
            switch (type) {
            case rt::REG_SZ: m_xValue = withoutLastByte(data, size); break;
            case rt::REG_EXPAND_SZ: m_xValue = expand(withoutLastByte(data, size)); break;
            case rt::REG_DWORD: m_xValue = double(rt::Bin2L(data)); break;
            case rt::REG_BINARY: m_xValue = binaryValue(data); break;
            // Other types answer NIL, though m_nValueType still records the type found.
            default: break;
            }
        }
    }
    RegCloseKey();
    return m_xValue;
}

// Answers the open's error, the write's status, or ERROR_INVALID_PARAMETER for a value refused
// before any open.
int XbpReg::SetValue(std::string_view cName, const rt::Value& xValue)
{
    m_nCallSuccess = 1;
    rt::DWORD type = 0;
    std::string data;
    if (hasZeroByte(cName)) {
        m_nCallSuccess = rt::ERROR_INVALID_PARAMETER;
        return m_nCallSuccess;
    }
    if (xValue.isText() && settingIs(m_cSaveStringTypeAs, 'C')) {
        type = rt::REG_SZ;
        // The zero is stored with the text, matching withoutLastByte when the value is read back.
        data = xValue.text() + '\0';
    } else if (xValue.isText() && settingIs(m_cSaveStringTypeAs, 'B')) {
        type = rt::REG_BINARY;
        data = xValue.text();
    } else if (xValue.isNumber() && fitsDword(xValue.number())) {
        type = rt::REG_DWORD;
        data = rt::L2Bin(xValue.number());
    } else if (xValue.isArray()) {
        type = rt::REG_BINARY;
        data = rt::Var2Bin(xValue);
    } else {
        // Logicals, dates, NIL, objects, texts under an unknown setting and
        // numbers 32 bits cannot hold have no registry form: refused, nothing
        // written.
        m_nCallSuccess = rt::ERROR_INVALID_PARAMETER;
        return m_nCallSuccess;
    }
    // The status answered is the write's, not the close's, which follows.
    int result = RegOpenKeyEx(m_cKey, rt::KEY_WRITE);
    if (result == 0) {
        m_nCallSuccess = rt::RegSetValueExA(m_nKeyHandle, std::string(cName).c_str(), 0, type,
                                            reinterpret_cast<const unsigned char*>(data.data()), rt::DWORD(data.size()));
        result = m_nCallSuccess;
    }
    RegCloseKey();
    return result;
}

std::optional<bool> XbpReg::DelValue(std::string_view cName)
{
    m_nCallSuccess = 1;
    std::optional<bool> result;
    if (RegOpenKeyEx(m_cKey, rt::KEY_ALL_ACCESS) == 0) {
        m_nCallSuccess = hasZeroByte(cName) ? rt::ERROR_INVALID_PARAMETER
                                            : rt::RegDeleteValueA(m_nKeyHandle, std::string(cName).c_str());
        result = m_nCallSuccess == 0;
    }
    RegCloseKey();
    return result;
}

// The key's default value is the one with the empty name.
rt::Value XbpReg::Standard() { return GetValue(""); }

rt::Value XbpReg::Standard(const rt::Value& xValue)
{
    // A NIL argument only reads the default value.
    if (!xValue.isNil()) SetValue("", xValue);
    return GetValue("");
}

// ---- listings -----------------------------------------------------------------

std::vector<std::string> XbpReg::KeyList()
{
    std::vector<std::string> names;
    m_nCallSuccess = 1;
    if (RegOpenKeyEx(m_cKey, rt::KEY_READ) == 0) {
        // Runs from nSubKeys down to 0 inclusive: with 3 subkeys indices 3, 2, 1 and 0 are asked,
        // index 3 fails, and its empty name is skipped.
        for (std::int64_t i = m_info.nSubKeys; i >= 0; --i) {
            std::string name = RegEnumKeyEx(std::uint32_t(i));
            if (!name.empty()) names.push_back(std::move(name));
        }
    }
    RegCloseKey();
    sortByUpper(names);
    return names;
}

std::vector<std::pair<std::string, rt::Value>> XbpReg::ValueList(bool lWithValues)
{
    std::vector<std::pair<std::string, rt::Value>> entries;
    m_nCallSuccess = 1;
    if (RegOpenKeyEx(m_cKey, rt::KEY_READ) == 0) {
        // Same descent as KeyList; failed indices give no entry.
        for (std::int64_t i = m_info.nValues; i >= 0; --i)
            if (auto entry = RegEnumValue(std::uint32_t(i), lWithValues)) entries.push_back(std::move(*entry));
    }
    RegCloseKey();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return rt::Upper(a.first) < rt::Upper(b.first); });
    return entries;
}

std::string XbpReg::RegEnumKeyEx(std::uint32_t nIndex)
{
    // One more than the longest name leaves room for the terminating zero; cch comes back as the
    // name's length.
    std::string buf(m_info.nMaxSubKeyLen + 1, ' ');
    rt::DWORD cch = rt::DWORD(buf.size());
    rt::FILETIME ft;
    m_nCallSuccess = rt::RegEnumKeyExA(m_nKeyHandle, nIndex, buf.data(), &cch, nullptr, nullptr, nullptr, &ft);
    if (m_nCallSuccess != 0) return {};
    // Overwrites the key's own time in m_info with that of the subkey just listed; the number is
    // low + high × 4294967296.
    m_info.cLastWriteTime = rt::L2Bin(ft.dwLowDateTime) + rt::L2Bin(ft.dwHighDateTime);
    m_info.nLastWriteTime = double(ft.dwLowDateTime) + double(ft.dwHighDateTime) * 4294967296.0;
    return rt::RTrim(buf.substr(0, cch));
}

std::optional<std::pair<std::string, rt::Value>> XbpReg::RegEnumValue(std::uint32_t nIndex, bool lWithValue)
{
    std::string name(m_info.nMaxValueNameLen + 1, ' ');
    std::string data(m_info.nMaxValueLen + 1, ' ');
    rt::DWORD cch = rt::DWORD(name.size()), type = 0, size = rt::DWORD(data.size());
    // Cleared so entries listed without values, or of unread types, carry NIL.
    m_xValue = rt::Value();
    m_nCallSuccess = rt::RegEnumValueA(m_nKeyHandle, nIndex, name.data(), &cch, nullptr, &type,
                                       reinterpret_cast<unsigned char*>(data.data()), &size);
    if (m_nCallSuccess != 0) return std::nullopt;
    if (lWithValue) {
        data.resize(size);
        switch (type) {
        case rt::REG_SZ: m_xValue = withoutLastByte(data, size); break;
        case rt::REG_DWORD: m_xValue = double(rt::Bin2L(data)); break;
        case rt::REG_BINARY: m_xValue = binaryValue(data); break;
        default: break;  // REG_EXPAND_SZ included: listings do not expand
        }
    }
    return std::make_pair(rt::RTrim(name.substr(0, cch)), m_xValue);
}

// ---- the registry calls -------------------------------------------------------

void XbpReg::closeHeld()
{
    if (m_nKeyHandle != 0) rt::RegCloseKey(m_nKeyHandle);
    m_nKeyHandle = 0;
}

int XbpReg::RegOpenKeyEx(std::string_view cSubKey, std::uint32_t nAccess)
{
    m_nCallSuccess = 1;
    // No hive: answers 1 without a registry call.
    if (m_nHKey == 0) return 1;
    closeHeld();  // an open whose information query failed left one behind
    if (hasZeroByte(cSubKey)) {
        m_nCallSuccess = rt::ERROR_BAD_PATHNAME;
        return m_nCallSuccess;
    }
    rt::HKEY handle = 0;
    m_nCallSuccess = rt::RegOpenKeyExA(m_nHKey, std::string(cSubKey).c_str(), 0, nAccess, &handle);
    if (m_nCallSuccess == 0) {
        m_nKeyHandle = handle;
        // Refreshes m_info, which the value and listing methods size their buffers from.
        RegQueryInfoKey();
    }
    return m_nCallSuccess;
}

// Creates the key or opens it when it exists, records its information in m_info, then closes it,
// so no handle is kept afterwards.
int XbpReg::RegCreateKeyEx(std::string_view cSubKey)
{
    m_nCallSuccess = 1;
    closeHeld();
    if (hasZeroByte(cSubKey)) {
        m_nCallSuccess = rt::ERROR_BAD_PATHNAME;
        return m_nCallSuccess;
    }
    rt::HKEY handle = 0;
    rt::DWORD disposition = 0;
    m_nCallSuccess = rt::RegCreateKeyExA(m_nHKey, std::string(cSubKey).c_str(), 0, "", 0, rt::KEY_ALL_ACCESS,
                                         nullptr, &handle, &disposition);
    if (m_nCallSuccess == 0) {
        m_nKeyHandle = handle;
        RegQueryInfoKey();
        RegCloseKey();
    }
    return m_nCallSuccess;
}

// m_info is replaced only on success, so a failed query keeps the previous counts.
int XbpReg::RegQueryInfoKey()
{
    m_nCallSuccess = 1;
    char cls[256] = {};
    rt::DWORD nClass = sizeof cls;
    KeyInfo i;
    rt::FILETIME ft;
    m_nCallSuccess = rt::RegQueryInfoKeyA(m_nKeyHandle, cls, &nClass, nullptr, &i.nSubKeys, &i.nMaxSubKeyLen,
                                          &i.nMaxClassLen, &i.nValues, &i.nMaxValueNameLen, &i.nMaxValueLen,
                                          &i.nSecurityDescriptor, &ft);
    if (m_nCallSuccess == 0) {
        i.cClass.assign(cls, nClass);
        i.nClass = nClass;
        i.cLastWriteTime = rt::L2Bin(ft.dwLowDateTime) + rt::L2Bin(ft.dwHighDateTime);
        i.nLastWriteTime = double(ft.dwLowDateTime) + double(ft.dwHighDateTime) * 4294967296.0;
        m_info = std::move(i);
    }
    return m_nCallSuccess;
}

int XbpReg::RegCloseKey()
{
    // The handle is cleared only when the close succeeds, and the close's status replaces
    // m_nCallSuccess.
    m_nCallSuccess = rt::RegCloseKey(m_nKeyHandle);
    if (m_nCallSuccess == 0) m_nKeyHandle = 0;
    return m_nCallSuccess;
}

}  // namespace kv
