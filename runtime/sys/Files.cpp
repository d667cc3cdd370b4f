#include "sys/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "core/Date.h"
#include "sys/Drives.h"
#include "sys/Mask.h"
#include "sys/Paths.h"
#include "sys/RegularFile.h"

namespace rt {

namespace {

thread_local int lastError = 0;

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
    default: return 31;
    }
}

int fail(int err)
{
    lastError = windowsCode(err);
    return lastError;
}

void ok()
{
    lastError = 0;
}

struct Wanted {
    bool dirs = false, hidden = false, system = false, volume = false;
    uid_t uid = 0;  // who looks: decides "R"
    gid_t gid = 0;
};

Wanted parseAttributes(std::string_view a)
{
    Wanted w;
    w.uid = ::geteuid();
    w.gid = ::getegid();
    for (char c : a) {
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
        long bucket = long(t / 900) - (t % 900 < 0 ? 1 : 0);
        if (!m_valid || bucket != m_bucket) {
            std::tm tm{};
            localtime_r(&t, &tm);
            m_offset = tm.tm_gmtoff;
            m_bucket = bucket;
            m_valid = true;
        }
        long long local = (long long)t + m_offset;
        long long days = local / 86400 - (local % 86400 < 0 ? 1 : 0);
        long long secs = local - days * 86400;
        e.date = Date{std::int32_t(days + 2440588)};  // 1 January 1970 is Julian day 2440588
        int h = int(secs / 3600), m = int(secs / 60 % 60), s = int(secs % 60);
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
    LocalStamper().stamp(st.st_mtime, e);
}

bool readOnly(const struct stat& st, uid_t uid, gid_t gid)
{
    if (uid == 0) return false;
    if (st.st_uid == uid) return !(st.st_mode & S_IWUSR);
    if (st.st_gid == gid) return !(st.st_mode & S_IWGRP);
    return !(st.st_mode & S_IWOTH);
}

// "R" as this process's listing shows it: such a file is neither erased nor replaced.
bool readOnlyForUs(const struct stat& st)
{
    return !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode) && readOnly(st, ::geteuid(), ::getegid());
}

// Builds a row; false when the attributes asked for leave it out.
bool makeEntry(std::string name, const struct stat& st, bool dangling, const Wanted& w, DirEntry& e,
               LocalStamper* stamper = nullptr)
{
    bool dir = !dangling && S_ISDIR(st.st_mode);
    bool regular = dangling || S_ISREG(st.st_mode);
    bool hidden = name.size() > 1 && name[0] == '.' && name != "..";
    bool system = !dir && !regular;
    if ((dir && !w.dirs) || (hidden && !w.hidden) || (system && !w.system)) return false;
    e.name = std::move(name);
    e.size = regular && !dangling ? std::uint64_t(st.st_size) : 0;
    if (stamper)
        stamper->stamp(st.st_mtime, e);
    else
        stamp(st, e);
    e.attributes.clear();
    if (!dangling && readOnly(st, w.uid, w.gid)) e.attributes += 'R';
    if (hidden) e.attributes += 'H';
    if (system) e.attributes += 'S';
    if (regular) e.attributes += 'A';
    if (dir) e.attributes += 'D';
    return true;
}

std::string lastName(const std::string& native)
{
    auto slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

std::string parentOf(const std::string& native)
{
    auto slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

std::string normaliseMask(std::string_view mask)
{
    std::string m(mask);
    while (!m.empty() && m.back() == ' ') m.pop_back();
    std::replace(m.begin(), m.end(), '/', '\\');
    if (m.empty()) return "*.*";
    if (m.back() == '\\' || (m.size() == 2 && m[1] == ':')) m += "*.*";
    return m;
}

// Splits a mask into its folder part (kept with its trailing backslash) and last name.
void splitMask(const std::string& m, std::string& folder, std::string& pattern)
{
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

std::vector<DirEntry> volumeEntry(const std::string& m)
{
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
    std::string m = normaliseMask(mask);
    if (w.volume) return volumeEntry(m);

    std::string folder, pattern;
    splitMask(m, folder, pattern);
    if (pattern.empty()) return {};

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
        if (!makeEntry(VirtualName(lastName(*native)), st, dangling, w, e)) return {};
        return {e};
    }

    auto dirPath = ToNative(folder);
    if (!dirPath) return {};
    DIR* dir = ::opendir(dirPath->c_str());
    if (!dir) return {};
    int fd = ::dirfd(dir);
    FileMask fileMask(pattern);
    LocalStamper stamper;
    struct Row {
        std::string key;
        DirEntry entry;
    };
    std::vector<Row> rows;
    while (dirent* d = ::readdir(dir)) {
        std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        if (!fileMask.matches(name)) continue;
        if (!w.hidden && name[0] == '.') continue;  // saves the stat
        struct stat st;
        bool dangling = false;
        if (::fstatat(fd, d->d_name, &st, 0) != 0) {
            if (::fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
            dangling = S_ISLNK(st.st_mode);
            if (!dangling) continue;
        }
        Row row;
        if (!makeEntry(VirtualName(name), st, dangling, w, row.entry, &stamper)) continue;
        row.key.resize(name.size());
        std::transform(name.begin(), name.end(), row.key.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        rows.push_back(std::move(row));
    }
    ::closedir(dir);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.key != b.key ? a.key < b.key : a.entry.name < b.entry.name;
    });

    std::vector<DirEntry> out;
    out.reserve(rows.size() + 2);
    if (w.dirs && !IsDriveRoot(*dirPath)) {
        for (const char* dot : {".", ".."}) {
            if (!fileMask.matches(dot)) continue;
            struct stat st;
            if (::stat((*dirPath + "/" + dot).c_str(), &st) != 0) continue;
            DirEntry e;
            if (makeEntry(dot, st, false, w, e, &stamper)) out.push_back(std::move(e));
        }
    }
    for (Row& r : rows) out.push_back(std::move(r.entry));
    return out;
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
    if (n.empty()) return false;
    std::string m = n;
    std::replace(m.begin(), m.end(), '/', '\\');
    std::string folder, pattern;
    splitMask(m, folder, pattern);
    Wanted w = parseAttributes(attributes);
    if (HasWildcards(pattern)) {
        std::string all(attributes);
        all += "HS";
        return !ListDirectory(m, all).empty();
    }
    auto native = ToNative(m);
    if (!native) return false;
    struct stat st;
    if (::stat(native->c_str(), &st) != 0) return ::lstat(native->c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    return !S_ISDIR(st.st_mode) || w.dirs;
}

int FError()
{
    return lastError;
}

int FErase(std::string_view name)
{
    auto native = ToNative(name);
    if (!native) {
        fail(ENOENT);
        return -1;
    }
    struct stat st;
    if (::lstat(native->c_str(), &st) != 0) {
        fail(errno);
        return -1;
    }
    if (S_ISDIR(st.st_mode) || readOnlyForUs(st)) {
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
    auto a = ToNative(from), b = ToNative(to);
    if (!a || !b) {
        fail(ENOENT);
        return -1;
    }
    if (IsDriveRoot(*a)) {
        fail(EACCES);
        return -1;
    }
    // The target found without case is the file itself: the new name differs
    // only in letter case, and the file takes it as written (as on Windows).
    if (*a == *b) {
        std::string t(to);
        std::replace(t.begin(), t.end(), '/', '\\');
        const std::size_t slash = t.rfind('\\');
        const std::string spelled =
            NativeName(slash != std::string::npos ? t.substr(slash + 1) : t.size() >= 2 && t[1] == ':' ? t.substr(2) : t);
        if (spelled != lastName(*b) && iequals(spelled, lastName(*b))) *b = parentOf(*b) + "/" + spelled;
    }
    // renameat2(RENAME_NOREPLACE) would be atomic; link/unlink does not work for
    // folders, so check first (a race can at worst replace a file created meanwhile).
    struct stat st;
    if (::lstat(b->c_str(), &st) == 0 && *a != *b) {
        fail(EEXIST);
        return -1;
    }
    if (::rename(a->c_str(), b->c_str()) != 0) {
        fail(errno);
        return -1;
    }
    ok();
    return 0;
}

std::string MemoRead(std::string_view name)
{
    auto native = ToNative(name);
    if (!native) {
        fail(ENOENT);
        return {};
    }
    int fd = OpenRegularFile(native->c_str(), O_RDONLY);
    if (fd < 0) {
        fail(errno == ENXIO ? EACCES : errno);
        return {};
    }
    std::string text;
    struct stat st;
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
    if (!text.empty() && text.back() == '\x1a') text.pop_back();
    ok();
    return text;
}

namespace {

mode_t processUmask()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        text.remove_prefix(std::size_t(n));
    }
    return true;
}

// Removes the temporary files ("<prefix><pid>-XXXXXX") that writers killed
// mid-write left in the folder. A file stays while its writer's process lives
// or anyone holds its lock (a writer in another process namespace).
void removeStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    int dfd = ::dirfd(dir);
    while (dirent* d = ::readdir(dir)) {
        std::string_view name = d->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        char* end = nullptr;
        long pid = std::strtol(d->d_name + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '-' || std::strlen(end) != 7) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno == EPERM) continue;  // the writer lives
        int fd = ::openat(dfd, d->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, d->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

bool MemoWrit(std::string_view name, std::string_view text)
{
    auto native = ToNative(name);
    if (!native) {
        fail(ENOENT);
        return false;
    }
    std::string target = *native;
    struct stat st;
    bool exists = ::lstat(target.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) {
        char buf[PATH_MAX];
        if (!::realpath(target.c_str(), buf)) {  // a dangling link: refused
            fail(errno);
            return false;
        }
        target = buf;
        exists = ::lstat(target.c_str(), &st) == 0;
    }
    if (exists && (!S_ISREG(st.st_mode) || readOnlyForUs(st))) {
        fail(S_ISDIR(st.st_mode) ? EISDIR : EACCES);
        return false;
    }
    const std::string tempPrefix = "." + lastName(target) + ".kvtmp-";
    removeStaleTemporaries(parentOf(target), tempPrefix);
    std::string temp = parentOf(target) + "/" + tempPrefix + std::to_string(::getpid()) + "-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    ::flock(fd, LOCK_EX);  // held while the file is written: a sweeper leaves it alone
    mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~processUmask());
    bool good = ::fchmod(fd, mode) == 0;
    if (good && exists && ::geteuid() == 0) (void)::fchown(fd, st.st_uid, st.st_gid);
    good = good && writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && good) {
        good = false;
        err = errno;
    }
    if (good && ::rename(temp.c_str(), target.c_str()) != 0) {
        good = false;
        err = errno;
    }
    if (!good) {
        ::unlink(temp.c_str());
        fail(err);
        return false;
    }
    // The rename itself is made durable by syncing the folder.
    int dirFd = ::open(parentOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    ok();
    return true;
}

int DirMake(std::string_view path)
{
    auto native = ToNative(path);
    if (!native) return fail(ENOENT);
    if (::mkdir(native->c_str(), 0777) != 0) {
        if (errno == EEXIST) return lastError = 183;  // ERROR_ALREADY_EXISTS, as CreateDirectory says
        return fail(errno);
    }
    ok();
    return 0;
}

namespace {

// Folders the runtime never removes: a drive's root, and the working folder
// or one that holds it.
bool protectedFolder(const std::string& native)
{
    if (IsDriveRoot(native)) return true;
    char real[PATH_MAX], cwd[PATH_MAX];
    if (!::realpath(native.c_str(), real) || !::getcwd(cwd, sizeof cwd)) return false;
    std::string_view r = real, c = cwd;
    return c.substr(0, r.size()) == r && (c.size() == r.size() || r == "/" || c[r.size()] == '/');
}

// Which mount a file lies on: the mount id where the kernel tells it (a bind
// mount of the same file system has its own), else only the device.
struct MountOf {
    dev_t device = 0;
    std::uint64_t id = 0;
    bool hasId = false;

    static bool of(int fd, MountOf& m)
    {
        struct statx sx {};
        if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0) return false;
        m.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        m.hasId = sx.stx_mask & STATX_MNT_ID;
        m.id = sx.stx_mnt_id;
        return true;
    }
    bool same(const MountOf& o) const { return device == o.device && (!hasId || !o.hasId || id == o.id); }
};

// Unlinks a file or a link in the folder parentFd; a read-only file stays.
int unlinkFile(int parentFd, const char* name)
{
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (readOnlyForUs(st)) return EACCES;
    return ::unlinkat(parentFd, name, 0) == 0 ? 0 : errno;
}

// Removes `name` in the folder parentFd; never follows a link and never
// enters another mount than `mount`. Answers 0 or errno.
int removeAt(int parentFd, const char* name, const MountOf& mount)
{
    int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOTDIR || errno == ELOOP) return unlinkFile(parentFd, name);  // a file or a link
        return errno;
    }
    MountOf here;
    if (!MountOf::of(fd, here)) {
        int e = errno;
        ::close(fd);
        return e;
    }
    if (!here.same(mount)) {
        ::close(fd);
        return EXDEV;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        int e = errno;
        ::close(fd);
        return e;
    }
    int result = 0;
    while (dirent* d = ::readdir(dir)) {
        std::string_view child = d->d_name;
        if (child == "." || child == "..") continue;
        if (d->d_type == DT_DIR || d->d_type == DT_UNKNOWN)
            result = removeAt(fd, d->d_name, mount);
        else
            result = unlinkFile(fd, d->d_name);
        if (result) break;
    }
    ::closedir(dir);
    if (result) return result;
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

int DirRemove(std::string_view path)
{
    auto native = ToNative(path);
    if (!native) return fail(ENOENT);
    if (protectedFolder(*native)) return fail(EACCES);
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
    if (!native) return fail(ENOENT);
    std::string target = NormalizeNative(*native);
    if (target == "/") return fail(EACCES);
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) return fail(errno);
    // A link is removed as a link wherever it points; anything else must not
    // be (or resolve to) a drive's root or hold the working folder.
    auto where = LocateNative(target);
    if (S_ISLNK(st.st_mode) ? where && where->rest.empty() : protectedFolder(target)) return fail(EACCES);
    std::string parent = parentOf(target), name = lastName(target);
    int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return fail(errno);
    // The tree must lie on its parent's mount: a mount point is never emptied.
    MountOf mount;
    int result = MountOf::of(parentFd, mount) ? removeAt(parentFd, name.c_str(), mount) : errno;
    ::close(parentFd);
    if (result) return fail(result);
    ok();
    return 0;
}

}  // namespace rt
