#include "sys/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Value.h"
#include "sys/Drives.h"
#include "sys/NativeFiles.h"
#include "sys/Strings.h"
#include "sys/Text.h"

namespace rt {

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string_view> split(std::string_view s, char sep)
{
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= s.size()) {
        auto next = s.find(sep, pos);
        if (next == std::string_view::npos) next = s.size();
        if (next > pos) parts.push_back(s.substr(pos, next - pos));
        pos = next + 1;
    }
    return parts;
}

constexpr char kEscape = '|';

// The bytes a virtual name writes as "|HH" (blanks only at either end).
bool escaped(unsigned char b)
{
    return b <= ' ' || b == 0x7F || b >= 0x80 || std::string_view("\"*:<>?\\|").find(char(b)) != std::string_view::npos;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool hasEscape(std::string_view s)
{
    for (std::size_t i = s.find(kEscape); i != std::string_view::npos; i = s.find(kEscape, i + 1))
        if (EscapedByte(s, i) >= 0) return true;
    return false;
}

// A folder's names by their case key (CaseKey), for names not there as
// written; a key that several names share (case twins) gives none of them. A listing is kept
// while the folder is the same folder unchanged; one read less than two
// seconds after the folder last changed is not kept, as a change within the
// same tick of the file system's clock would not show in its times.
class Listings {
public:
    // The name as the folder spells it; an empty name when it has none such
    // or cannot be read.
    FoundName find(const std::string& dir, std::string_view name)
    {
        struct stat st;
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
        const std::string key = CaseKey(name);
        std::lock_guard lock(m_mutex);
        auto it = m_kept.find(dir);
        const FolderState now = FolderState::of(st);
        if (it == m_kept.end() || it->second.state != now) {
            if (it != m_kept.end()) m_kept.erase(it);
            Listing listing{now, {}};
            if (!read(dir, listing.names)) return {};
            if (!now.settled() || listing.names.size() > kMostNames) return lookUp(listing, key);
            if (m_kept.size() >= kMostFolders) m_kept.clear();
            it = m_kept.emplace(dir, std::move(listing)).first;
        }
        return lookUp(it->second, key);
    }

private:
    struct Listing {
        FolderState state;
        std::unordered_map<std::string, FoundName> names;  // by case key
    };
    static constexpr std::size_t kMostFolders = 16;
    static constexpr std::size_t kMostNames = 2048;  // larger folders are read at each lookup, as before

    static bool read(const std::string& dir, std::unordered_map<std::string, FoundName>& names)
    {
        DIR* d = ::opendir(dir.c_str());
        if (!d) return false;
        while (dirent* e = ::readdir(d)) {
            std::string_view entry = e->d_name;
            if (entry == "." || entry == "..") continue;
            auto [it, added] = names.try_emplace(CaseKey(entry), FoundName{std::string(entry), false});
            if (!added) {
                it->second.ambiguous = true;
                it->second.name.clear();
            }
        }
        ::closedir(d);
        return true;
    }
    static FoundName lookUp(const Listing& l, const std::string& key)
    {
        auto it = l.names.find(key);
        return it == l.names.end() ? FoundName{} : it->second;
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, Listing> m_kept;
};

Listings& listings()
{
    static Listings kept;
    return kept;
}

// Finds `name` in the native folder `dir` (see the header's rules): its
// spelling there, or an empty name (ambiguous when case twins fit it).
// `asWritten`: the name's trailing blanks and dots count. `missing`: the
// caller found it not there as written.
FoundName resolveName(const std::string& dir, std::string_view name, bool asWritten = false, bool missing = false)
{
    struct stat st;
    if (!missing && ::lstat(NativeChild(dir, name).c_str(), &st) == 0) return {std::string(name), false};
    FoundName match = listings().find(dir, name);
    if (!match.name.empty() || match.ambiguous || asWritten) return match;
    std::string_view stripped = name;
    while (!stripped.empty() && (stripped.back() == ' ' || stripped.back() == '.')) stripped.remove_suffix(1);
    if (!stripped.empty() && stripped.size() != name.size()) return resolveName(dir, stripped);
    return {};
}

// An absolute path without empty names, "." or ".." is normal already.
bool isNormal(std::string_view p)
{
    if (p.empty() || p[0] != '/') return false;
    if (p.size() == 1) return true;
    std::size_t from = 1;
    while (from <= p.size()) {
        std::size_t end = p.find('/', from);
        if (end == std::string_view::npos) end = p.size();
        const std::string_view name = p.substr(from, end - from);
        if (name.empty() || name == "." || name == "..") return false;
        from = end + 1;
    }
    return true;
}

struct Source {
    std::string host, path;
};

Source parseSource(std::string_view source)
{
    Source s;
    if (source.size() >= 2 && source[0] == '/' && source[1] == '/') {
        source.remove_prefix(2);
        auto slash = source.find('/');
        s.host = std::string(source.substr(0, slash));
        if (slash != std::string_view::npos) s.path = std::string(source.substr(slash + 1));
        return s;
    }
    auto colon = source.find(':');
    if (colon == std::string_view::npos) return s;
    std::string_view host = source.substr(0, colon);
    if (auto at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
    s.host = std::string(host);
    s.path = std::string(source.substr(colon + 1));
    return s;
}

}  // namespace

std::string NormalizeNative(std::string_view nativePath)
{
    if (isNormal(nativePath)) return std::string(nativePath);  // the common case, without the copies
    std::string p(nativePath);
    if (p.empty() || p[0] != '/') p = NativeChild(NativeWorkingFolder(), p);
    std::vector<std::string_view> out;
    for (std::string_view part : split(p, '/')) {
        if (part == ".") continue;
        if (part == "..") {
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(part);
    }
    std::string r;
    for (std::string_view part : out) {
        r += '/';
        r += part;
    }
    return r.empty() ? "/" : r;
}

bool MatchesNetworkSource(std::string_view unc, std::string_view source)
{
    std::string u(unc);
    std::replace(u.begin(), u.end(), '/', '\\');
    std::string_view v = u;
    while (!v.empty() && v.front() == '\\') v.remove_prefix(1);
    auto parts = split(v, '\\');
    if (parts.size() < 2) return false;
    Source s = parseSource(source);
    if (s.host.empty() || !iequals(s.host, parts[0])) return false;
    std::string_view path = s.path;
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (iequals(path, parts[1])) return true;
    auto slash = path.rfind('/');
    return slash != std::string_view::npos && iequals(path.substr(slash + 1), parts[1]);
}

std::optional<std::string> ToNative(std::string_view virtualPath)
{
    auto resolved = ResolveNative(virtualPath);
    if (!resolved || resolved->ambiguous) {
        errno = resolved ? ENOTUNIQ : ENOENT;
        return std::nullopt;
    }
    return std::move(resolved->path);
}

std::optional<NativePath> ResolveNative(std::string_view virtualPath)
{
    std::string p(virtualPath);
    std::replace(p.begin(), p.end(), '/', '\\');

    std::string base;              // native folder the rest is below
    std::string rest;              // backslash path below base
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        std::string_view v = std::string_view(p).substr(2);
        auto parts = split(v, '\\');
        if (parts.size() < 2) return std::nullopt;
        std::optional<Drive> share;
        for (const Drive& d : DriveTable())
            if (d.kind == DriveKind::Remote && MatchesNetworkSource(p, d.source)) {
                share = d;
                break;
            }
        if (!share) return std::nullopt;
        base = share->mountPoint;
        for (std::size_t i = 2; i < parts.size(); ++i) rest += "\\" + std::string(parts[i]);
    } else if (p.size() >= 2 && isLetter(p[0]) && p[1] == ':') {
        auto drive = FindDrive(p[0]);
        if (!drive) return std::nullopt;
        base = drive->mountPoint;
        rest = p.substr(2);
        if (rest.empty() || rest[0] != '\\') rest = CurDir(std::string(1, p[0])) + "\\" + rest;
    } else {
        const CurrentPlace here = CurrentFolder();
        base = here.mountPoint;
        rest = p.empty() || p[0] != '\\' ? here.folder + "\\" + p : p;
    }

    struct Name {
        std::string native;
        bool asWritten;  // escaped: its trailing blanks and dots are its own
    };
    std::vector<Name> names;
    for (std::string_view part : split(rest, '\\')) {
        if (part == ".") continue;
        if (part == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back({NameFromVirtual(part), hasEscape(part)});
    }
    std::string native = base;
    for (const Name& name : names) native = NativeChild(native, name.native);
    // A path that is there as written is what every name resolves to: one
    // lstat instead of one per name.
    struct stat st;
    if (::lstat(native.c_str(), &st) == 0) return NativePath{std::move(native), true};
    // Most often only the last name is not there as written (a file that
    // does not exist): then its folder is what the names before resolve to.
    native = base;
    std::size_t from = 0;
    if (names.size() > 1) {
        std::string folder = base;
        for (std::size_t i = 0; i + 1 < names.size(); ++i) folder = NativeChild(folder, names[i].native);
        if (::lstat(folder.c_str(), &st) == 0) {
            native = folder;
            from = names.size() - 1;
        }
    }
    bool searching = true, ambiguous = false;
    for (std::size_t i = from; i < names.size(); ++i) {
        const Name& name = names[i];
        if (searching) {
            // The whole path was not there as written: with the names before it
            // as written, neither is its last name.
            const bool missing = i == from && i + 1 == names.size();
            FoundName found = resolveName(native, name.native, name.asWritten, missing);
            if (!found.name.empty()) {
                native = NativeChild(native, found.name);
                continue;
            }
            searching = false;
            ambiguous = found.ambiguous;
        }
        native = NativeChild(native, name.native);
    }
    return NativePath{std::move(native), searching, ambiguous};
}

FoundName FindNativeName(const std::string& nativeFolder, std::string_view name)
{
    return resolveName(nativeFolder, name, true);
}

std::string ShortPath(std::string_view path, int most)
{
    if (Len(path) <= most) return std::string(path);
    const int head = most / 3;
    return Left(path, head) + "..." + Right(path, most - head - 3);
}

std::string ToVirtual(std::string_view nativePath)
{
    auto loc = LocateNative(nativePath);
    if (!loc) return {};
    return std::string(1, loc->letter) + ":\\" + VirtualRest(loc->rest);
}

int EscapedByte(std::string_view s, std::size_t i)
{
    if (i + 2 >= s.size() || s[i] != kEscape) return -1;
    const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
    if (hi < 0 || lo < 0) return -1;
    const int b = hi * 16 + lo;
    return b != 0 && escaped(static_cast<unsigned char>(b)) ? b : -1;
}

std::string VirtualName(std::string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::size_t first = name.find_first_not_of(' ');
    const std::size_t last = name.find_last_not_of(' ');
    // Most names need nothing: plain ASCII without blanks at the ends.
    if (first == 0 && last + 1 == name.size() &&
        std::all_of(name.begin(), name.end(), [](char c) { return c == ' ' || !escaped(static_cast<unsigned char>(c)); }))
        return std::string(name);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char b = static_cast<unsigned char>(name[i]);
        std::size_t next = i;
        NextChar(name, next);
        const bool whole = b >= 0x80 && next > i + 1;  // a valid UTF-8 character
        const bool inner = b == ' ' && i > first && i < last;
        if (whole || inner || !escaped(b)) {
            out.append(name.substr(i, next - i));
            i = next;
            continue;
        }
        out += kEscape;
        out += kHex[b >> 4];
        out += kHex[b & 15];
        ++i;
    }
    return out;
}

std::string NameFromVirtual(std::string_view name)
{
    if (name.find(kEscape) == std::string_view::npos) return std::string(name);
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const int b = EscapedByte(name, i);
        if (b < 0) {
            out += name[i];
        } else {
            out += char(b);
            i += 2;
        }
    }
    return out;
}

std::string VirtualRest(std::string_view rest)
{
    std::string out;
    for (std::string_view name : split(rest, '/')) {
        if (!out.empty()) out += '\\';
        out += VirtualName(name);
    }
    return out;
}

}  // namespace rt
