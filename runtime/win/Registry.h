// The ADVAPI32 registry calls the library makes, over a per-user store file.
//
// The store lives in $KV_REGISTRY_DIR, else $XDG_CONFIG_HOME/kvlib/registry,
// else ~/.config/kvlib/registry (file "registry.txt", lock "registry.lock",
// format in RegistryStore.h). Every call sees what other processes wrote: the
// file is read again whenever it changed. A change is made under an exclusive
// lock on the lock file, against the file as it is then, and written in
// place of the store by the one durable write (sys/NativeFiles.h), so two
// processes never lose each other's writes and a crash or a power cut leaves
// the old store or the new one. A store file made read-only is never
// replaced (changes answer ERROR_ACCESS_DENIED, reads go on); a link in its
// place leads the writes to the file it names and stays.
//
// A store that cannot be read is reported once on stderr, renamed aside
// ("registry.txt.damaged-<time>") and replaced by a new store; the call that
// found it answers ERROR_REGISTRY_CORRUPT; a store larger than 64 MB is
// reported and left as it is, and the registry is then kept in memory only.
// A change that would make the store larger than that answers ERROR_DISK_FULL.
// A new store starts with the hives and
// HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics holding the six
// user-interface fonts as LOGFONTW records (REG_BINARY, 92 bytes).
//
// Keys and value names compare without regard to case and keep the case they
// were made with. Subkeys enumerate in name order, values in the order they
// were made. Handles are small numbers (1, 2, ...) valid in the process that
// opened them; the hive numbers 0x80000000 + n are handles that never close.
// A handle names its key by path: once the key is deleted, calls on the handle
// answer ERROR_KEY_DELETED. Access rights given at open are enforced: values
// need KEY_QUERY_VALUE to read, KEY_SET_VALUE to write or delete, subkeys
// KEY_ENUMERATE_SUB_KEYS to list and KEY_CREATE_SUB_KEY to be made below a
// handle; RegQueryInfoKeyA answers on any handle (callers query a key they
// opened only for writing). All calls are thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

using HKEY = std::uint32_t;
using DWORD = std::uint32_t;
using LSTATUS = std::int32_t;

struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;  // not stored: ERROR_INVALID_HANDLE
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Access rights.
inline constexpr DWORD KEY_QUERY_VALUE = 0x0001;
inline constexpr DWORD KEY_SET_VALUE = 0x0002;
inline constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr DWORD KEY_NOTIFY = 0x0010;
inline constexpr DWORD KEY_CREATE_LINK = 0x0020;
inline constexpr DWORD KEY_WOW64_64KEY = 0x0100;
inline constexpr DWORD KEY_WOW64_32KEY = 0x0200;
inline constexpr DWORD DELETE_ACCESS = 0x00010000;  // Windows' DELETE
inline constexpr DWORD READ_CONTROL = 0x00020000;
inline constexpr DWORD KEY_READ = 0x00020019;
inline constexpr DWORD KEY_WRITE = 0x00020006;
inline constexpr DWORD KEY_EXECUTE = KEY_READ;
inline constexpr DWORD KEY_ALL_ACCESS = 0x000F003F;
inline constexpr DWORD MAXIMUM_ALLOWED = 0x02000000;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// RegCreateKeyExA options and dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Result codes.
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_WRITE_FAULT = 29;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_DISK_FULL = 112;
inline constexpr LSTATUS ERROR_BAD_PATHNAME = 161;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_REGISTRY_CORRUPT = 1015;
inline constexpr LSTATUS ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;

// Texts are zero-terminated; a null or empty sub key opens a new handle on
// `hKey` itself, and a null or empty value name is the key's default value.
// Buffer sizes are in and out as on Windows: name and class sizes count
// characters with the terminating zero going in and without it coming out,
// data sizes count bytes; a buffer too small gives ERROR_MORE_DATA (data
// sizes then report the size needed).
LSTATUS RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD ulOptions, DWORD samDesired, HKEY* phkResult);
// Makes every missing level of lpSubKey; a key more than 512 levels below
// its hive is refused (ERROR_BAD_PATHNAME).
LSTATUS RegCreateKeyExA(HKEY hKey, const char* lpSubKey, DWORD Reserved, const char* lpClass, DWORD dwOptions,
                        DWORD samDesired, const void* lpSecurityAttributes, HKEY* phkResult,
                        DWORD* lpdwDisposition);
LSTATUS RegCloseKey(HKEY hKey);
// The store keeps no security descriptors: their size reads as 0.
LSTATUS RegQueryInfoKeyA(HKEY hKey, char* lpClass, DWORD* lpcchClass, DWORD* lpReserved, DWORD* lpcSubKeys,
                         DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues,
                         DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor,
                         FILETIME* lpftLastWriteTime);
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD* lpReserved, char* lpClass,
                      DWORD* lpcchClass, FILETIME* lpftLastWriteTime);
LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                      DWORD* lpType, unsigned char* lpData, DWORD* lpcbData);
LSTATUS RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType,
                         unsigned char* lpData, DWORD* lpcbData);
LSTATUS RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType, const unsigned char* lpData,
                       DWORD cbData);
// The key must have no subkeys (ERROR_ACCESS_DENIED otherwise); an empty
// lpSubKey deletes the key of hKey itself. A hive cannot be deleted.
LSTATUS RegDeleteKeyA(HKEY hKey, const char* lpSubKey);
LSTATUS RegDeleteValueA(HKEY hKey, const char* lpValueName);

// ---- the store itself

// The store file of the folder in use.
std::string RegistryStoreFile();
// Uses `folder` from now on ("" goes back to the environment's choice); closes
// every open handle and forgets what was read (tests).
void RegistryUseFolder(std::string_view folder);
// Open handles of this process (tests of closing).
int RegistryOpenHandleCount();
// The largest store file read or written, 64 MB; 0 sets it back (tests).
void RegistrySetStoreLimit(unsigned megabytes);

// The LOGFONTW record (92 bytes) a new store holds for one of the six
// WindowMetrics font values ("CaptionFont", ..., "IconFont", any case);
// "" for other names.
std::string RegistryDefaultFontRecord(std::string_view valueName);

}  // namespace rt
