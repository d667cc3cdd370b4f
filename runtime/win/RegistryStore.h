// The registry's key tree and its file format. No locking and no files here:
// Registry.cpp owns the store file, the lock and the handles.
//
// File format (text, one record per line; Serialize ends every line with LF):
//   KVREG 1
//   K <path> <last-write> :<class>        a key; its values follow it
//   V <type> :<name> =<hex data>          a value of the key above
//   END <keys> <values>                   counts of the K and V lines
// <path> is the hive name and the key names joined by backslashes. Names and
// classes escape bytes 0x00-0x20, 0x7F and '%' as %XX. <last-write> is a
// FILETIME as a decimal number (100 ns since 1601), <type> a decimal 32-bit
// number. Keys come parent first (names of the levels above matched without
// regard to case); siblings may come in any order and hex digits in either
// case, as after an edit by hand, and so may blank lines, blanks and tabs at
// line ends, CR LF line ends and a last line without its LF. Anything else, a
// truncated file included, makes the whole file unreadable: a store is never
// half read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt::reg {

inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;
inline constexpr std::size_t kMaxClassLength = 255;
// Levels below a hive. Every key line of the store spells its whole path and
// the store is written by recursion: a path of many thousand short levels
// would make a store of gigabytes and overflow the stack.
inline constexpr std::size_t kMaxKeyDepth = 512;

// The six hives the store holds, in the order of their numbers 0x80000000 + n
// (n = 4, HKEY_PERFORMANCE_DATA, is none of them).
inline constexpr int kHiveCount = 7;
std::string_view HiveName(int hive);  // "" for 4 and numbers out of range
int HiveByName(std::string_view name);  // -1 when none; exact case
bool IsStoredHive(int hive);

// Names compare without regard to ASCII case; bytes above 0x7F as they are.
bool NameEquals(std::string_view a, std::string_view b);
int NameCompare(std::string_view a, std::string_view b);

struct Value {
    std::string name;
    std::uint32_t type = 0;
    std::string data;
};

class Key {
public:
    explicit Key(std::string name = {}) : name(std::move(name)) {}
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    std::string name;
    std::string cls;
    std::uint64_t lastWrite = 0;
    std::vector<Value> values;                 // in the order they were made
    std::vector<std::unique_ptr<Key>> subkeys;  // sorted by NameCompare

    Key* child(std::string_view name) const;
    Key& addChild(std::string_view name);  // the existing one when there is one
    bool removeChild(std::string_view name);
    Value* value(std::string_view name);
    const Value* value(std::string_view name) const;
    void setValue(std::string_view name, std::uint32_t type, std::string data);
    bool removeValue(std::string_view name);
    std::unique_ptr<Key> clone() const;
};

class Tree {
public:
    Tree();
    Key& hive(int n) { return *m_hives[std::size_t(n)]; }
    const Key& hive(int n) const { return *m_hives[std::size_t(n)]; }
    // The key at hive + path, or null.
    Key* find(int hive, const std::vector<std::string>& path);
    Tree clone() const;

private:
    std::array<std::unique_ptr<Key>, kHiveCount> m_hives;
};

// Splits "A\B\C" into names; false for an empty name inside the path or a
// name longer than the limit. A single trailing backslash is allowed.
bool SplitPath(std::string_view path, std::vector<std::string>& names);

std::string Serialize(const Tree& tree);
// False with a short reason (and the 1-based line) for anything the format
// does not allow; `tree` is then unspecified.
bool Parse(std::string_view text, Tree& tree, std::string& error);

// FILETIME of now.
std::uint64_t FileTimeNow();

}  // namespace rt::reg
