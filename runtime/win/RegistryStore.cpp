/*
 * Holds the registry as a tree of keys, each owning its values and its sorted subkeys, and turns a
 * whole tree into the KVREG text and back. Tree builds one root key per hive slot, the unstored
 * slot 4 included; find walks name by name through Key::child, whose binary search depends on
 * addChild inserting in NameCompare order. Serialize writes each stored hive depth first, a key
 * line before its values and subkeys, and counts the lines it writes for the END record. Parse
 * starts from a fresh Tree and rebuilds it through addChild, so siblings end up sorted whatever
 * order the file lists them in.
 */
#include "win/RegistryStore.h"

#include <algorithm>
#include <chrono>
#include <charconv>

namespace rt::reg {

namespace {

// Indexed by hive number; the empty entry marks slot 4 as not stored, which IsStoredHive reads
// back through HiveName.
constexpr std::array<std::string_view, kHiveCount> kHiveNames = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "",  // HKEY_PERFORMANCE_DATA: not a stored hive
    "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Controls, the blank, DEL and the escape sign itself; escaping the blank is what lets a record be
// split at blanks.
bool mustEscape(unsigned char c) { return c <= 0x20 || c == 0x7F || c == '%'; }

// Bytes are taken as unsigned, so the shifts index hex within 0..15 and a byte such as 0xE9 passes
// through as it is; a blank becomes %20 and '%' becomes %25.
void appendEscaped(std::string& out, std::string_view s)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : s) {
        if (mustEscape(c)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The reverse of appendEscaped; false for a bad escape or a byte that should
// have been escaped.
bool unescape(std::string_view s, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            // With s = "a%2", i is 1 and i + 2 equals the size 3, so the short escape fails
            // instead of reading past the end.
            if (i + 2 >= s.size()) return false;
            int h = hexDigit(s[i + 1]), l = hexDigit(s[i + 2]);
            if (h < 0 || l < 0) return false;
            unsigned char b = static_cast<unsigned char>(h * 16 + l);
            // Only an escape of a byte that must be escaped is accepted, so "%41" for 'A' fails
            // and each byte has a single spelling.
            if (!mustEscape(b)) return false;
            out += char(b);
            i += 2;
        } else if (mustEscape(c)) {
            return false;
        } else {
            out += char(c);
        }
    }
    return true;
}

template <class T>
bool parseNumber(std::string_view s, T& n)
{
    // Twenty digits is the length of the largest 64-bit value; longer text cannot fit and is
    // refused before parsing.
    if (s.empty() || s.size() > 20) return false;
    // A leading zero is refused except in "0" itself, so "007" fails; from_chars takes no sign, so
    // "-1" and "+1" fail too, and the whole text must be consumed.
    if (s.size() > 1 && s[0] == '0') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc() && p == s.data() + s.size();
}

// Splits at each single blank, so two blanks in a row give an empty part and shift the part count;
// the result always holds at least one part, even for an empty line.
std::vector<std::string_view> splitBlanks(std::string_view line)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t sp = line.find(' ', start);
        parts.push_back(line.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start));
        if (sp == std::string_view::npos) break;
        start = sp + 1;
    }
    return parts;
}

// Writes a key line, its values in stored order, then each subkey with its escaped name appended
// to the path, counting K and V lines into keys and values for the END record. Value data goes out
// as lower-case hex, two digits per byte: the bytes 0x01 0xff become =01ff.
void serializeKey(std::string& out, const Key& key, const std::string& path, std::size_t& keys, std::size_t& values)
{
    out += "K ";
    out += path;
    out += ' ';
    out += std::to_string(key.lastWrite);
    // The ':' marker keeps an empty class from leaving the fourth field empty: an empty class
    // writes " :" and the line still splits into four parts.
    out += " :";
    appendEscaped(out, key.cls);
    out += '\n';
    ++keys;
    static constexpr char hex[] = "0123456789abcdef";
    for (const Value& v : key.values) {
        out += "V ";
        out += std::to_string(v.type);
        out += " :";
        appendEscaped(out, v.name);
        out += " =";
        for (unsigned char c : v.data) {
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        out += '\n';
        ++values;
    }
    for (const auto& sub : key.subkeys) {
        std::string subPath = path;
        subPath += '\\';
        appendEscaped(subPath, sub->name);
        serializeKey(out, *sub, subPath, keys, values);
    }
}

}  // namespace

std::string_view HiveName(int hive)
{
    return hive >= 0 && hive < kHiveCount ? kHiveNames[std::size_t(hive)] : std::string_view();
}

int HiveByName(std::string_view name)
{
    // An empty name would otherwise match the empty entry of slot 4; Parse relies on this when a
    // key line's path is empty.
    if (name.empty()) return -1;
    for (int i = 0; i < kHiveCount; ++i)
        if (kHiveNames[std::size_t(i)] == name) return i;
    return -1;
}

bool IsStoredHive(int hive) { return !HiveName(hive).empty(); }

bool NameEquals(std::string_view a, std::string_view b) { return NameCompare(a, b) == 0; }

// Upper-cases only ASCII letters, byte by byte; when one name is a prefix of the other, the
// shorter sorts first. "abc" against "ABD" compares C with D and gives -1; "ab" against "AB" gives
// 0.
int NameCompare(std::string_view a, std::string_view b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(upper(a[i])), y = static_cast<unsigned char>(upper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Binary search over subkeys, valid only while they stay sorted by NameCompare; lower_bound lands
// on the first name not less than n, which is the match if there is one.
Key* Key::child(std::string_view n) const
{
    auto it = std::lower_bound(subkeys.begin(), subkeys.end(), n,
                               [](const std::unique_ptr<Key>& k, std::string_view x) { return NameCompare(k->name, x) < 0; });
    return it != subkeys.end() && NameEquals((*it)->name, n) ? it->get() : nullptr;
}

Key& Key::addChild(std::string_view n)
{
    auto it = std::lower_bound(subkeys.begin(), subkeys.end(), n,
                               [](const std::unique_ptr<Key>& k, std::string_view x) { return NameCompare(k->name, x) < 0; });
    // Inserting at the lower_bound position keeps subkeys sorted, as child's search needs; a name
    // that already exists in any case is returned unchanged.
    if (it != subkeys.end() && NameEquals((*it)->name, n)) return **it;
    return **subkeys.insert(it, std::make_unique<Key>(std::string(n)));
}

bool Key::removeChild(std::string_view n)
{
    for (auto it = subkeys.begin(); it != subkeys.end(); ++it)
        if (NameEquals((*it)->name, n)) {
            subkeys.erase(it);
            return true;
        }
    return false;
}

// A linear scan, since values keep their creation order rather than a sorted one.
Value* Key::value(std::string_view n)
{
    for (Value& v : values)
        if (NameEquals(v.name, n)) return &v;
    return nullptr;
}

const Value* Key::value(std::string_view n) const { return const_cast<Key*>(this)->value(n); }

void Key::setValue(std::string_view n, std::uint32_t type, std::string data)
{
    if (Value* v = value(n)) {
        v->type = type;
        v->data = std::move(data);  // the name keeps the case it was made with
    } else {
        values.push_back(Value{std::string(n), type, std::move(data)});
    }
}

bool Key::removeValue(std::string_view n)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        if (NameEquals(it->name, n)) {
            values.erase(it);
            return true;
        }
    return false;
}

// Deep copy: values are copied and each subkey is cloned in turn, so the copy shares no Key with
// the original.
std::unique_ptr<Key> Key::clone() const
{
    auto k = std::make_unique<Key>(name);
    k->cls = cls;
    k->lastWrite = lastWrite;
    k->values = values;
    k->subkeys.reserve(subkeys.size());
    for (const auto& s : subkeys) k->subkeys.push_back(s->clone());
    return k;
}

Tree::Tree()
{
    // Every slot gets a key, slot 4 too with an empty name, so hive(n) never dereferences null for
    // n in 0..6.
    for (int i = 0; i < kHiveCount; ++i) m_hives[std::size_t(i)] = std::make_unique<Key>(std::string(HiveName(i)));
}

Key* Tree::find(int hive, const std::vector<std::string>& path)
{
    // Slot 4 and numbers out of range are refused before indexing; an empty path answers the hive
    // key itself.
    if (!IsStoredHive(hive)) return nullptr;
    Key* k = m_hives[std::size_t(hive)].get();
    for (const std::string& n : path) {
        k = k->child(n);
        if (!k) return nullptr;
    }
    return k;
}

Tree Tree::clone() const
{
    Tree t;
    for (int i = 0; i < kHiveCount; ++i) t.m_hives[std::size_t(i)] = m_hives[std::size_t(i)]->clone();
    return t;
}

// "A\B\" gives A and B; "A\\B" fails on its empty middle name; "" succeeds with no names.
bool SplitPath(std::string_view path, std::vector<std::string>& names)
{
    names.clear();
    if (path.empty()) return true;
    if (path.back() == '\\') path.remove_suffix(1);
    if (path.empty()) return false;  // "\" alone
    std::size_t start = 0;
    while (true) {
        std::size_t bs = path.find('\\', start);
        std::string_view n = path.substr(start, bs == std::string_view::npos ? std::string_view::npos : bs - start);
        if (n.empty() || n.size() > kMaxKeyNameLength) return false;
        names.emplace_back(n);
        if (bs == std::string_view::npos) break;
        start = bs + 1;
    }
    return true;
}

std::string Serialize(const Tree& tree)
{
    std::string out = "KVREG 1\n";
    std::size_t keys = 0, values = 0;
    for (int i = 0; i < kHiveCount; ++i)
        if (IsStoredHive(i)) serializeKey(out, tree.hive(i), std::string(HiveName(i)), keys, values);
    // The counts cover every K and V line written, so Parse can tell a complete file from one with
    // lines lost.
    out += "END " + std::to_string(keys) + " " + std::to_string(values) + "\n";
    return out;
}

bool Parse(std::string_view text, Tree& tree, std::string& error)
{
    // Starts from a fresh tree so that keys from earlier content never mix in.
    tree = Tree();
    std::size_t lineNo = 0, pos = 0, keys = 0, values = 0;
    bool begun = false, ended = false;
    // Records which hives have had their own key line; each must appear once, and before any key
    // under it.
    std::vector<bool> hiveSeen(kHiveCount, false);
    Key* current = nullptr;
    std::string name, data;
    auto fail = [&](const char* why) {
        error = std::string(why) + " (line " + std::to_string(lineNo) + ")";
        return false;
    };
    while (pos < text.size()) {
        // A file cut short is caught by the end line and its counts, so the
        // last line needs no line end.
        std::size_t nl = std::min(text.find('\n', pos), text.size());
        // Counted before blank lines are skipped, so the line in an error message matches the one
        // an editor shows.
        ++lineNo;
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        // What an editor adds or changes around the records: blanks and tabs
        // after them, CR LF line ends, blank lines.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.empty()) continue;
        if (ended) return fail("text after the end");
        if (!begun) {
            if (line != "KVREG 1") return fail("not a registry store of version 1");
            begun = true;
            continue;
        }
        auto parts = splitBlanks(line);
        if (parts[0] == "K") {
            // A key line needs exactly four parts, the last starting with ':'; "K HKEY_USERS 0 :"
            // splits into K, the path, the time and a bare ':'.
            if (parts.size() != 4 || parts[3].empty() || parts[3][0] != ':') return fail("bad key line");
            std::string_view path = parts[1];
            std::size_t bs = path.find('\\');
            // The hive part is compared exactly and is not unescaped, matching how Serialize
            // writes it.
            int hive = HiveByName(path.substr(0, bs));
            if (hive < 0) return fail("unknown hive");
            Key* key = &tree.hive(hive);
            if (bs == std::string_view::npos) {
                if (hiveSeen[std::size_t(hive)]) return fail("hive listed twice");
                hiveSeen[std::size_t(hive)] = true;
            } else {
                if (!hiveSeen[std::size_t(hive)]) return fail("key before its hive");
                // Every level but the last must have come before; the last must be new.
                std::string_view rest = path.substr(bs + 1);
                while (true) {
                    std::size_t next = rest.find('\\');
                    if (!unescape(rest.substr(0, next), name)) return fail("bad escape in a key name");
                    if (name.empty() || name.size() > kMaxKeyNameLength || name.find('\\') != std::string::npos)
                        return fail("bad key name");
                    // The last level must not exist yet; addChild then places it in sorted order,
                    // so siblings may appear in any order.
                    if (next == std::string_view::npos) {
                        if (key->child(name)) return fail("key listed twice");
                        key = &key->addChild(name);
                        break;
                    }
                    // An intermediate level must already have been read; child matches it without
                    // regard to case.
                    key = key->child(name);
                    if (!key) return fail("key before its parent");
                    rest = rest.substr(next + 1);
                }
            }
            // The time and class go to the new key, or to the hive key itself for a hive line.
            if (!parseNumber(parts[2], key->lastWrite)) return fail("bad last-write time");
            if (!unescape(parts[3].substr(1), key->cls) || key->cls.size() > kMaxClassLength)
                return fail("bad class");
            // Values that follow attach to this key until the next key line.
            current = key;
            ++keys;
        } else if (parts[0] == "V") {
            if (!current) return fail("value before any key");
            if (parts.size() != 4 || parts[2].empty() || parts[2][0] != ':' || parts[3].empty() || parts[3][0] != '=')
                return fail("bad value line");
            std::uint32_t type = 0;
            if (!parseNumber(parts[1], type)) return fail("bad value type");
            // An empty name is allowed here, unlike for keys; a NUL byte is not.
            if (!unescape(parts[2].substr(1), name) || name.size() > kMaxValueNameLength ||
                name.find('\0') != std::string::npos)
                return fail("bad value name");
            if (current->value(name)) return fail("value listed twice");
            std::string_view hex = parts[3].substr(1);
            // Two hex digits per byte in either case: "0aFF" gives the bytes 0x0a and 0xff, while
            // "abc" fails as odd.
            if (hex.size() % 2) return fail("odd hex data");
            data.clear();
            data.reserve(hex.size() / 2);
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                int h = hexDigit(hex[i]), l = hexDigit(hex[i + 1]);
                if (h < 0 || l < 0) return fail("bad hex data");
                data += char(h * 16 + l);
            }
            current->values.push_back(Value{name, type, data});
            ++values;
        } else if (parts[0] == "END") {
            std::size_t k = 0, v = 0;
            if (parts.size() != 3 || !parseNumber(parts[1], k) || !parseNumber(parts[2], v)) return fail("bad end line");
            // Lines lost or added between the header and END make these counts differ; a file cut
            // before END is caught after the loop.
            if (k != keys || v != values) return fail("counts differ from the end line");
            ended = true;
        } else {
            return fail("unknown record");
        }
    }
    if (!begun) return fail("empty file");
    if (!ended) return fail("no end line: the file is cut short");
    // Each of the six stored hives must have had its own key line.
    for (int i = 0; i < kHiveCount; ++i)
        if (IsStoredHive(i) && !hiveSeen[std::size_t(i)]) return fail("a hive is missing");
    return true;
}

std::uint64_t FileTimeNow()
{
    using namespace std::chrono;
    auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // Nanoseconds become 100 ns units, then are shifted by the count of 100 ns units between the
    // FILETIME epoch and the Unix epoch; at the Unix epoch itself the result is exactly that
    // offset.
    return std::uint64_t(ns / 100) + 116444736000000000ULL;
}

}  // namespace rt::reg
