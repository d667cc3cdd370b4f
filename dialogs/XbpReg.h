// One registry key: whether it exists, creating it and its subkeys, moving
// to the parent or a subkey, reading and writing its values, listing its
// subkeys and values.
//
// No key stays open between two calls: every operation opens the key with the
// access it needs, works and closes it again. Failures are kept as the result
// code of the last registry call (nCallSuccess, 0 = success) and show in the
// results (nullopt where the key cannot be reached, false where the registry
// refused); nothing is shown to the user and nothing is thrown. One object is
// used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Value.h"

namespace kv {

class XbpReg : public rt::Object {
    RT_CLASS(XbpReg, rt::Object)

public:
    // What the last successful information query found out about the key.
    struct KeyInfo {
        std::string cClass;
        std::uint32_t nClass = 0;
        std::uint32_t nSubKeys = 0;
        std::uint32_t nMaxSubKeyLen = 0;
        std::uint32_t nMaxClassLen = 0;
        std::uint32_t nValues = 0;
        std::uint32_t nMaxValueNameLen = 0;
        std::uint32_t nMaxValueLen = 0;
        std::uint32_t nSecurityDescriptor = 0;
        std::string cLastWriteTime;    // the 8 bytes of a FILETIME
        double nLastWriteTime = 0;     // low 32 bits + high 32 bits * 4294967296
    };

    XbpReg() = default;
    // Init(cRegKey, lCreate, lReInit).
    explicit XbpReg(std::string_view cRegKey, bool lCreate = false, bool lReInit = false);
    ~XbpReg() override;
    XbpReg(const XbpReg&) = delete;
    XbpReg& operator=(const XbpReg&) = delete;

    // cRegKey: [\]HIVE_NAME[\sub\key], the hive name spelled exactly; binds the
    // object to that key and tells in Status whether it exists (made when
    // lCreate). lReInit keeps the read and save settings. An empty path keeps
    // the key the object had.
    XbpReg& Init(std::string_view cRegKey = {}, bool lCreate = false, bool lReInit = false);
    // Makes the key when Status is false and the object has a hive.
    XbpReg& Create();
    // Makes cSubKey (several levels allowed) below the key; true, or nullopt
    // when it could not be made or cSubKey is empty. The object stays on its
    // key when lKeepOld, else it moves to the new one.
    std::optional<bool> NewKey(std::string_view cSubKey, bool lKeepOld = true);
    // Deletes the subkey cSubKey, which must have no subkeys of its own: true,
    // false when refused, nullopt when the key cannot be opened.
    std::optional<bool> DelKey(std::string_view cSubKey);
    // To the parent key: the new Status, or nullopt on a hive (nothing changes).
    std::optional<bool> MoveUp();
    // To a subkey that exists: true, or nullopt (the object stays where it was).
    std::optional<bool> MoveDown(std::string_view cSubkey);

    // The value cName ("" the key's default value) by its type: REG_SZ text,
    // REG_EXPAND_SZ text with %NAME% references replaced from the
    // environment, REG_DWORD number, REG_BINARY by ReadBinType ("A" the value
    // that was written from an array, "C" the bytes as text, "N" the first
    // four bytes as a signed number); NIL for other types and failures.
    rt::Value GetValue(std::string_view cName);
    // Writes a text (REG_SZ with save setting "C", REG_BINARY with "B"), a
    // number from -2147483648 to 4294967295 (REG_DWORD) or an array
    // (REG_BINARY, serialised); the result code, 0 when written. Other values
    // are refused with ERROR_INVALID_PARAMETER and nothing is written.
    int SetValue(std::string_view cName, const rt::Value& xValue);
    // true, false when the value could not be deleted, nullopt when the key
    // cannot be opened.
    std::optional<bool> DelValue(std::string_view cName);
    // Subkey names, sorted without regard to case; empty on failure.
    std::vector<std::string> KeyList();
    // {name, value} pairs sorted by name without regard to case; values are
    // read as GetValue does, except that REG_EXPAND_SZ lists as NIL; all are
    // NIL when lWithValues is false.
    std::vector<std::pair<std::string, rt::Value>> ValueList(bool lWithValues = true);
    // The default value; given a value other than NIL, writes it first.
    rt::Value Standard();
    rt::Value Standard(const rt::Value& xValue);

    // The settings; a text given becomes the new setting, anything else
    // changes nothing. Both answer the setting as it then stands.
    std::string ReadBinType() const { return m_cReadBinaryTypeAs; }
    std::string ReadBinType(const rt::Value& xValue);
    std::string SaveStringType() const { return m_cSaveStringTypeAs; }
    std::string SaveStringType(const rt::Value& xValue);

    bool Status() const { return m_lStatus; }
    // "\" + hive name [+ "\" + subkey path].
    std::string KeyName() const;

    // Inspection.
    std::uint32_t nHKey() const { return m_nHKey; }
    const std::string& cKey() const { return m_cKey; }
    int nCallSuccess() const { return m_nCallSuccess; }
    const KeyInfo& info() const { return m_info; }
    const rt::Value& xValue() const { return m_xValue; }
    // The registry type of the value GetValue last read (0 when it read none).
    std::uint32_t nValueType() const { return m_nValueType; }

private:
    int RegOpenKeyEx(std::string_view cSubKey, std::uint32_t nAccess = 0x1F003F);
    int RegCreateKeyEx(std::string_view cSubKey);
    int RegQueryInfoKey();
    int RegCloseKey();
    std::string RegEnumKeyEx(std::uint32_t nIndex);
    std::optional<std::pair<std::string, rt::Value>> RegEnumValue(std::uint32_t nIndex, bool lWithValue = true);

    rt::Value binaryValue(const std::string& data) const;
    void closeHeld();

    std::uint32_t m_nHKey = 0;
    std::string m_cKey;
    std::uint32_t m_nKeyHandle = 0;
    bool m_lStatus = false;
    int m_nCallSuccess = 0;
    rt::Value m_xValue;
    std::uint32_t m_nValueType = 0;
    KeyInfo m_info;
    std::string m_cReadBinaryTypeAs = "A";
    std::string m_cSaveStringTypeAs = "C";
};

}  // namespace kv
