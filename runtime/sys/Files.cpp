/*
 * Carries out the runtime's file functions with POSIX calls. Virtual paths are turned into native
 * ones by ToNative or ResolveNative, the call is made, and errno is mapped to a Windows error
 * number that each thread keeps for FError. FErase, FRename, MemoRead, MemoWrit, DirMake,
 * DirRemove and DeleteTree set or clear that number on every return. Listings pass through
 * normaliseMask and splitMask, read the native folder with eachEntry, build rows with makeEntry
 * and sort them by a lower-cased key. Directory wraps ListDirectory's rows in runtime arrays.
 */
#include "sys/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <type_traits>

#include "core/Date.h"
#include "sys/Drives.h"
#include "sys/Mask.h"
#include "sys/NativeFiles.h"
#include "sys/Paths.h"
#include "sys/RegularFile.h"
#include "sys/Strings.h"

namespace rt {

namespace {

// thread_local, so each thread sees its own FError value.
thread_local int lastError = 0;

// Every errno value not listed here gives 31.
int windowsCode(int err)
{
    switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case ENAMETOOLONG: return 3;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case EXDEV: return 17;
    case EROFS: return 19;
    case EBUSY:
    case ETXTBSY: return 32;
    case EEXIST: return 80;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 112;
    case ENOTEMPTY: return 145;
    case ENOMEM: return 8;
    case ENOTUNIQ: return 123;  // ERROR_INVALID_NAME: the name fits case twins
    default: return 31;
    }
}

int fail(int err)
{
    // Stores the code and also returns it, so callers can write return fail(...).
    lastError = windowsCode(err);
    return lastError;
}

void ok()
{
    lastError = 0;
}

// Why ToNative gave nothing, asked right after it: no such drive, or a name that fits case twins.
int unresolved()
{
    // Must run before any other call can change errno. ENOTUNIQ is passed on so that FError
    // reports the invalid-name code rather than file not found.
    return errno == ENOTUNIQ ? ENOTUNIQ : ENOENT;
}

struct Wanted {
    bool dirs = false, hidden = false, system = false, volume = false;
    // ListDirectory sets uid and gid to the effective ids.
    uid_t uid = 0;  // who looks: decides "R"
    gid_t gid = 0;
};

Wanted parseAttributes(std::string_view a)
{
    Wanted w;
    for (char c : a) {
        // Other letters, R and A among them, ask for nothing, because plain files are listed in
        // any case.
        switch (c) {
        case 'D': case 'd': w.dirs = true; break;
        case 'H': case 'h': w.hidden = true; break;
        case 'S': case 's': w.system = true; break;
        case 'V': case 'v': w.volume = true; break;
        default: break;
        }
    }
    return w;
}

// Local date and time of a file's last write. The offset from UTC is asked of
// the C library once per quarter hour of file times (every time zone keeps its
// offset for at least that long), which keeps large listings fast.
class LocalStamper {
public:
    void stamp(std::time_t t, DirEntry& e)
    {
        // Floor division: the correction puts t = -1 in bucket -1, not 0. The offset is looked up
        // again only when a time falls in another quarter hour than the last one, so files in a
        // row from the same quarter hour reuse it.
        long bucket = long(t / 900) - (t % 900 < 0 ? 1 : 0);
        if (!m_valid || bucket != m_bucket) {
            std::tm tm{};
            localtime_r(&t, &tm);
            m_offset = tm.tm_gmtoff;
            m_bucket = bucket;
            m_valid = true;
        }
        long long local = (long long)t + m_offset;
        // Floor division again, so times before the local epoch fall on the previous day: local =
        // -1 gives days = -1 and secs = 86399, that is 23:59:59.
        long long days = local / 86400 - (local % 86400 < 0 ? 1 : 0);
        long long secs = local - days * 86400;
        e.date = Date{std::int32_t(days + 2440588)};  // 1 January 1970 is Julian day 2440588
        int h = int(secs / 3600), m = int(secs / 60 % 60), s = int(secs % 60);
        // Fills the "hh:mm:ss" template digit by digit.
        e.time = "00:00:00";
        e.time[0] = char('0' + h / 10);
        e.time[1] = char('0' + h % 10);
        e.time[3] = char('0' + m / 10);
        e.time[4] = char('0' + m % 10);
        e.time[6] = char('0' + s / 10);
        e.time[7] = char('0' + s % 10);
    }

private:
    bool m_valid = false;
    long m_bucket = 0;
    long m_offset = 0;
};

void stamp(const struct stat& st, DirEntry& e)
{
    // Uses a new stamper for a single time, so the offset is looked up each time.
    LocalStamper().stamp(st.st_mtime, e);
}

// Builds a row; false when the attributes asked for leave it out.
bool makeEntry(std::string name, const struct stat& st, bool dangling, const Wanted& w, DirEntry& e,
               LocalStamper* stamper = nullptr)
{
    // stat follows links, so a link to a folder counts as a folder. A dangling link counts as a
    // regular file, with size 0 and no R test.
    bool dir = !dangling && S_ISDIR(st.st_mode);
    bool regular = dangling || S_ISREG(st.st_mode);
    // Hidden means a name starting with a dot other than "." and ".."; the size test already
    // leaves out ".". System means anything that is neither a folder nor a regular file: devices,
    // FIFOs and sockets.
    bool hidden = name.size() > 1 && name[0] == '.' && name != "..";
    bool system = !dir && !regular;
    // Folders need D, dot names need H and system entries need S; plain files pass unless they are
    // hidden.
    if ((dir && !w.dirs) || (hidden && !w.hidden) || (system && !w.system)) return false;
    e.name = std::move(name);
    e.size = regular && !dangling ? std::uint64_t(st.st_size) : 0;
    if (stamper)
        stamper->stamp(st.st_mtime, e);
    else
        stamp(st, e);
    e.attributes.clear();
    if (!dangling && ReadOnlyFor(st, w.uid, w.gid)) e.attributes += 'R';
    if (hidden) e.attributes += 'H';
    if (system) e.attributes += 'S';
    if (regular) e.attributes += 'A';
    if (dir) e.attributes += 'D';
    return true;
}

std::string normaliseMask(std::string_view mask)
{
    std::string m(mask);
    while (!m.empty() && m.back() == ' ') m.pop_back();
    std::replace(m.begin(), m.end(), '/', '\\');
    // Trailing blanks are dropped and slashes become backslashes. An empty mask, a mask ending in
    // a backslash or a bare "X:" gets "*.*": "C:" becomes "C:*.*".
    if (m.empty()) return "*.*";
    if (m.back() == '\\' || (m.size() == 2 && m[1] == ':')) m += "*.*";
    return m;
}

// Splits a mask into its folder part (kept with its trailing backslash) and last name.
void splitMask(const std::string& m, std::string& folder, std::string& pattern)
{
    // Example: "C:\data\*.dbf" splits into "C:\data\" and "*.dbf", "C:*.dbf" into "C:" and
    // "*.dbf", and "*.dbf" into an empty folder and "*.dbf".
    auto slash = m.rfind('\\');
    if (slash != std::string::npos) {
        folder = m.substr(0, slash + 1);
        pattern = m.substr(slash + 1);
    } else if (m.size() >= 2 && m[1] == ':') {
        folder = m.substr(0, 2);
        pattern = m.substr(2);
    } else {
        folder.clear();
        pattern = m;
    }
}

// Calls `entry` with the folder's open descriptor for each entry of the
// native folder whose name matches the pattern, but "." and "..", and names
// beginning with a dot only when `hidden`; false when the folder cannot be read.
template <class F>
bool eachEntry(const std::string& folder, const FileMask& fileMask, bool hidden, F&& entry)
{
    // Only opendir failing gives false, and errno is then opendir's. The open descriptor lets
    // callers use fstatat relative to the folder instead of building full paths.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    const int fd = ::dirfd(dir);
    while (const dirent* d = ::readdir(dir)) {
        std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        // Names are tested before any stat, so entries that do not match cost nothing more.
        if (!fileMask.matches(name)) continue;
        if (!hidden && name[0] == '.') continue;  // saves the stat
        entry(fd, d);
    }
    ::closedir(dir);
    return true;
}

// A listing's row with its place: by name without regard to case, then by bytes.
template <class T>
struct Sorted {
    std::string key;
    T row;
    std::string_view name() const
    {
        if constexpr (std::is_same_v<T, DirEntry>)
            return row.name;
        else
            return row;
    }
    // key is the lower-cased native name. Names differing only in case have equal keys and then
    // fall back to the bytes of the virtual name, so no two rows compare equal unless their names
    // do.
    bool operator<(const Sorted& o) const { return key != o.key ? key < o.key : name() < o.name(); }
};

template <class T>
Sorted<T> sorted(std::string_view nativeName, T row)
{
    Sorted<T> s{std::string(nativeName), std::move(row)};
    // Only ASCII A to Z are folded; every other byte, UTF-8 included, sorts by its value.
    std::transform(s.key.begin(), s.key.end(), s.key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return s;
}

std::vector<DirEntry> volumeEntry(const std::string& m)
{
    // The "V" attribute gives at most one row: the label of the drive named in the mask, or else
    // of the current drive, dated by its mount point. No drive, or a mount point that is not a
    // folder, gives an empty list.
    char letter = m.size() >= 2 && m[1] == ':' ? m[0] : CurDrive()[0];
    auto drive = FindDrive(letter);
    if (!drive) return {};
    struct stat st;
    if (::stat(drive->mountPoint.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    DirEntry e;
    e.name = drive->label;
    stamp(st, e);
    e.attributes = "V";
    return {e};
}

}  // namespace

std::vector<DirEntry> ListDirectory(std::string_view mask, std::string_view attributes)
{
    Wanted w = parseAttributes(attributes);
    // Effective ids, so R shows what this process may write.
    w.uid = ::geteuid();
    w.gid = ::getegid();
    std::string m = normaliseMask(mask);
    if (w.volume) return volumeEntry(m);

    std::string folder, pattern;
    splitMask(m, folder, pattern);
    if (pattern.empty()) return {};

    // Without wildcards the mask names one entry. A missing name or a drive root gives no row, a
    // dangling link still shows as a file, and the row's name comes from the native path's last
    // name, not from the mask.
    if (!HasWildcards(pattern)) {
        auto native = ToNative(m);
        if (!native || IsDriveRoot(*native)) return {};
        struct stat st;
        bool dangling = false;
        if (::stat(native->c_str(), &st) != 0) {
            if (::lstat(native->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
            dangling = true;
        }
        DirEntry e;
        if (!makeEntry(VirtualName(NativeName(*native)), st, dangling, w, e)) return {};
        return {e};
    }

    auto dirPath = ToNative(folder);
    if (!dirPath) return {};
    const FileMask fileMask(pattern);
    // One stamper serves the whole listing, so the UTC offset is reused across rows.
    LocalStamper stamper;
    std::vector<Sorted<DirEntry>> rows;
    if (!eachEntry(*dirPath, fileMask, w.hidden, [&](int fd, const dirent* d) {
            struct stat st;
            bool dangling = false;
            // stat follows links. When it fails, the stat that does not follow links tells a
            // dangling link, which is kept as a file, from an entry removed since readdir, which
            // is dropped.
            if (::fstatat(fd, d->d_name, &st, 0) != 0) {
                if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;  // gone meanwhile
                dangling = S_ISLNK(st.st_mode);
                if (!dangling) return;
            }
            DirEntry e;
            if (makeEntry(VirtualName(d->d_name), st, dangling, w, e, &stamper))
                rows.push_back(sorted(d->d_name, std::move(e)));
        }))
        return {};
    std::sort(rows.begin(), rows.end());

    std::vector<DirEntry> out;
    // The 2 makes room for the "." and ".." rows.
    out.reserve(rows.size() + 2);
    // "." and ".." come first, unsorted, and only when folders are asked for, the folder is not a
    // drive root and the pattern matches them.
    if (w.dirs && !IsDriveRoot(*dirPath)) {
        for (const char* dot : {".", ".."}) {
            if (!fileMask.matches(dot)) continue;
            struct stat st;
            if (::stat((*dirPath + "/" + dot).c_str(), &st) != 0) continue;
            DirEntry e;
            if (makeEntry(dot, st, false, w, e, &stamper)) out.push_back(std::move(e));
        }
    }
    for (auto& r : rows) out.push_back(std::move(r.row));
    return out;
}

namespace {

// The kind the folder gives is the entry's own; a link is what it points to,
// a dangling one a file.
NativeEntry kindOf(int fd, const dirent* d)
{
    NativeEntry e;
    // d_type saves a stat for most entries. Links, and entries whose type the file system leaves
    // as DT_UNKNOWN, are looked up through stat, which follows the link.
    unsigned char type = d->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(fd, d->d_name, &st, 0) == 0)
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
        else
            type = DT_REG;
    }
    // Any type other than folder or regular file is marked system.
    e.folder = type == DT_DIR;
    e.system = type != DT_DIR && type != DT_REG;
    return e;
}

}  // namespace

int ReadNativeFolder(const std::string& native, bool hidden, std::vector<NativeEntry>& out)
{
    out.clear();
    // One "*" mask, built once; only the hidden flag decides about dot names.
    static const FileMask every("*");
    if (!eachEntry(native, every, hidden, [&](int fd, const dirent* d) {
            NativeEntry e = kindOf(fd, d);
            e.name = d->d_name;
            out.push_back(std::move(e));
        }))
        return errno ? errno : EIO;
    return 0;
}

std::vector<std::string> FolderNames(std::string_view mask, bool hidden)
{
    const std::string m = normaliseMask(mask);
    std::string folder, pattern;
    splitMask(m, folder, pattern);
    if (pattern.empty()) return {};
    std::vector<std::string> names;
    if (!HasWildcards(pattern)) {
        // A plain name goes through ListDirectory, and only rows with D count, so a file of that
        // name gives nothing.
        for (DirEntry& e : ListDirectory(m, hidden ? "DH" : "D"))
            if (e.attributes.find('D') != std::string::npos) names.push_back(std::move(e.name));
        return names;
    }
    auto dirPath = ToNative(folder);
    if (!dirPath) return {};
    std::vector<Sorted<std::string>> rows;
    // Unlike ListDirectory, there is no "." or ".." row and no stat beyond kindOf, and a folder
    // that cannot be read simply gives an empty list.
    eachEntry(*dirPath, FileMask(pattern), hidden, [&](int fd, const dirent* d) {
        if (kindOf(fd, d).folder) rows.push_back(sorted(d->d_name, VirtualName(d->d_name)));
    });
    std::sort(rows.begin(), rows.end());
    names.reserve(rows.size());
    for (auto& r : rows) names.push_back(std::move(r.row));
    return names;
}

Value Directory(std::string_view mask, std::string_view attributes)
{
    auto entries = ListDirectory(mask, attributes);
    auto rows = std::make_shared<Array>();
    rows->reserve(entries.size());
    for (DirEntry& e : entries)
        rows->push_back(Value(Array{Value(std::move(e.name)), Value(double(e.size)), Value(e.date),
                                    Value(std::move(e.time)), Value(std::move(e.attributes))}));
    return Value(rows);
}

bool File(std::string_view name, std::string_view attributes)
{
    std::string n(name);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    // A name that is blank or empty is never there.
    if (n.empty()) return false;
    std::string m = n;
    std::replace(m.begin(), m.end(), '/', '\\');
    std::string folder, pattern;
    splitMask(m, folder, pattern);
    if (HasWildcards(pattern)) {
        std::string all(attributes);
        // H and S are added to the attributes asked for, so hidden and system matches count as
        // well.
        all += "HS";
        return !ListDirectory(m, all).empty();
    }
    // A name not found while resolving the path is not there: no more to ask.
    auto native = ResolveNative(m);
    if (!native || !native->found) return false;
    const char* path = native->path.c_str();
    struct stat st;
    // A name that stat cannot follow exists only if it is a link.
    if (::stat(path, &st) != 0) return ::lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
    // A folder counts only when the attributes include D.
    return !S_ISDIR(st.st_mode) || parseAttributes(attributes).dirs;
}

int FError()
{
    return lastError;
}

int FErase(std::string_view name)
{
    auto native = ToNative(name);
    if (!native) {
        fail(unresolved());
        return -1;
    }
    struct stat st;
    // lstat, so a link is removed itself rather than what it points to.
    if (::lstat(native->c_str(), &st) != 0) {
        fail(errno);
        return -1;
    }
    // Folders and read-only files are refused with the access-denied code before unlink is tried.
    if (S_ISDIR(st.st_mode) || ReadOnlyForUs(st)) {
        fail(EACCES);
        return -1;
    }
    if (::unlink(native->c_str()) != 0) {
        fail(errno);
        return -1;
    }
    ok();
    return 0;
}

int FRename(std::string_view from, std::string_view to)
{
    auto a = ToNative(from);
    // The source's failure is reported first. unresolved() runs right after the ToNative call that
    // failed, while errno still holds its reason.
    int unfound = a ? 0 : unresolved();
    auto b = ToNative(to);
    if (!b && !unfound) unfound = unresolved();
    if (unfound) {
        fail(unfound);
        return -1;
    }
    // What is never deleted is never moved away either, whatever the new
    // name: a drive's root, the working folder or a folder that holds it.
    if (ProtectedFromDelete(*a)) {
        fail(EACCES);
        return -1;
    }
    // The target found without case is the file itself: the new name differs
    // only in letter case, and the file takes it as written (as on Windows).
    if (*a == *b) {
        // Example: renaming "a.dbf" to "A.DBF" resolves the target to the file itself, and "A.DBF"
        // as typed then replaces the last name.
        std::string t(to);
        std::replace(t.begin(), t.end(), '/', '\\');
        const std::size_t slash = t.rfind('\\');
        const std::string spelled =
            NameFromVirtual(slash != std::string::npos ? t.substr(slash + 1) : t.size() >= 2 && t[1] == ':' ? t.substr(2) : t);
        if (spelled != NativeName(*b) && CaseKey(spelled) == CaseKey(NativeName(*b)))
            *b = NativeParent(*b) + "/" + spelled;
    }
    // The same spelling: nothing to do (a rename that never replaces would
    // find the name taken by the file itself).
    if (*a == *b) {
        ok();
        return 0;
    }
    // A nonzero result from RenameNoReplace is handled as an errno value.
    if (int e = RenameNoReplace(*a, *b)) {
        fail(e);
        return -1;
    }
    ok();
    return 0;
}

std::string MemoRead(std::string_view name)
{
    auto native = ToNative(name);
    if (!native) {
        fail(unresolved());
        return {};
    }
    int fd = OpenRegularFile(native->c_str(), O_RDONLY);
    if (fd < 0) {
        // ENXIO from the open is reported as access denied.
        fail(errno == ENXIO ? EACCES : errno);
        return {};
    }
    std::string text;
    struct stat st;
    // A file larger than kMemoReadLimit is refused with ENOMEM before any read. Otherwise its size
    // only reserves room, and the loop reads until the end of the file.
    if (::fstat(fd, &st) == 0) {
        if (std::uint64_t(st.st_size) > kMemoReadLimit) {
            ::close(fd);
            fail(ENOMEM);
            return {};
        }
        text.reserve(std::size_t(st.st_size));
    }
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // The limit is checked again while reading, so a file that grows past it also fails with
        // ENOMEM.
        if (n > 0 && text.size() + std::size_t(n) > kMemoReadLimit) {
            errno = ENOMEM;
            n = -1;
        }
        if (n < 0) {
            fail(errno);
            ::close(fd);
            return {};
        }
        if (n == 0) break;
        text.append(buf, std::size_t(n));
    }
    ::close(fd);
    // A single trailing Ctrl-Z byte (0x1A, the DOS end-of-file mark) is dropped.
    if (!text.empty() && text.back() == '\x1a') text.pop_back();
    ok();
    return text;
}

bool MemoWrit(std::string_view name, std::string_view text)
{
    auto native = ToNative(name);
    if (!native) {
        fail(unresolved());
        return false;
    }
    // ReplaceUserFile receives the writing step as a callback; a nonzero result is taken as an
    // errno value.
    const int err = ReplaceUserFile(*native, [&](int fd) { return WriteAll(fd, text); });
    if (err) {
        fail(err);
        return false;
    }
    ok();
    return true;
}

int DirMake(std::string_view path)
{
    auto native = ToNative(path);
    if (!native) return fail(unresolved());
    if (::mkdir(native->c_str(), 0777) != 0) {
        // Set directly, because windowsCode would turn EEXIST into 80.
        if (errno == EEXIST) return lastError = 183;  // ERROR_ALREADY_EXISTS, as CreateDirectory says
        return fail(errno);
    }
    ok();
    return 0;
}

int DirRemove(std::string_view path)
{
    auto native = ToNative(path);
    if (!native) return fail(unresolved());
    // A protected folder is refused with the access-denied code before rmdir is tried.
    if (ProtectedFromDelete(*native)) return fail(EACCES);
    if (::rmdir(native->c_str()) != 0) return fail(errno);
    ok();
    return 0;
}

int DeleteTree(std::string_view path)
{
    std::string p(path);
    while (!p.empty() && p.back() == ' ') p.pop_back();
    if (p.empty()) return fail(EACCES);  // never "the current folder" by accident
    auto native = ToNative(p);
    if (!native) return fail(unresolved());
    // Normalised before the checks, so ProtectedFromDelete and RemoveTree see the same path.
    std::string target = NormalizeNative(*native);
    struct stat st;
    // lstat, so a link is not followed, and a missing target reports its own errno before the
    // protection check.
    if (::lstat(target.c_str(), &st) != 0) return fail(errno);
    if (ProtectedFromDelete(target)) return fail(EACCES);
    if (int result = RemoveTree(target)) return fail(result);
    ok();
    return 0;
}

}  // namespace rt
