#include "sys/NativeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string_view>
#include <system_error>

#include "core/Hook.h"
#include "sys/Drives.h"
#include "sys/Paths.h"

namespace rt {

namespace {

bool mountAt(int dirFd, const char* path, int flags, MountOf& m)
{
    struct statx sx {};
    if (::statx(dirFd, path, flags, STATX_MNT_ID, &sx) != 0) return false;
    m.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    m.hasId = sx.stx_mask & STATX_MNT_ID;
    m.id = sx.stx_mnt_id;
    return true;
}

}  // namespace

bool MountOf::of(int fd, MountOf& m)
{
    return mountAt(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, m);
}

bool MountOf::at(const std::string& native, MountOf& m, bool follow)
{
    return mountAt(AT_FDCWD, native.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, m);
}

std::string MountInside(const std::string& native)
{
    char real[PATH_MAX];
    if (!::realpath(native.c_str(), real)) return {};
    const std::string folder = std::string(real) == "/" ? std::string() : std::string(real);
    for (const std::string& point : MountPoints())
        if (point.size() > folder.size() + 1 && point.starts_with(folder) && point[folder.size()] == '/') return point;
    return {};
}

bool ProtectedFromDelete(const std::string& native)
{
    std::string n = NormalizeNative(native);
    if (n == "/") return true;
    struct stat st;
    if (::lstat(n.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        auto where = LocateNative(n);
        return where && where->rest.empty();
    }
    if (IsDriveRoot(n)) return true;
    char real[PATH_MAX], cwd[PATH_MAX];
    if (!::realpath(n.c_str(), real) || !::getcwd(cwd, sizeof cwd)) return false;
    std::string_view r = real, c = cwd;
    return c.substr(0, r.size()) == r && (c.size() == r.size() || r == "/" || c[r.size()] == '/');
}

bool ReadOnlyFor(const struct stat& st, uid_t uid, gid_t gid)
{
    if (uid == 0) return false;
    if (st.st_uid == uid) return !(st.st_mode & S_IWUSR);
    if (st.st_gid == gid) return !(st.st_mode & S_IWGRP);
    return !(st.st_mode & S_IWOTH);
}

bool ReadOnlyForUs(const struct stat& st)
{
    return !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode) && ReadOnlyFor(st, ::geteuid(), ::getegid());
}

namespace {

struct Walk {
    MountOf mount;
    const RemovalCheck& check;
    std::string* failed;

    int fail(const std::string& path, int err) const
    {
        if (failed) *failed = path;
        return err;
    }

    // Removes `name` (at `path`) in the folder parentFd: 0, errno, or
    // kKeepEntry when it, or something in it, stays.
    int removeAt(int parentFd, const std::string& path, const char* name, bool top) const
    {
        struct stat st;
        if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && !top) return 0;  // gone meanwhile
            return fail(path, errno);
        }
        if (check) {
            int verdict = check(path, st);
            if (verdict) return verdict == kKeepEntry ? verdict : fail(path, verdict);
        }
        if (!S_ISDIR(st.st_mode)) {
            if (ReadOnlyForUs(st)) return fail(path, EACCES);
            return ::unlinkat(parentFd, name, 0) == 0 ? 0 : fail(path, errno);
        }
        if (IsDriveRoot(path)) return fail(path, EXDEV);  // a drive of the table, mounted or not
        int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return fail(path, errno);
        MountOf here;
        bool known = MountOf::of(fd, here);
        if (!known || !here.same(mount)) {
            int e = known ? EXDEV : errno;
            ::close(fd);
            return fail(path, e);
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            int e = errno;
            ::close(fd);
            return fail(path, e);
        }
        // Entries made while the folder is emptied show in a further look.
        std::set<std::string> kept;
        int result = 0;
        for (int pass = 0;; ++pass) {
            std::size_t seen = 0;
            while (dirent* d = ::readdir(dir)) {
                std::string_view child = d->d_name;
                if (child == "." || child == ".." || kept.count(d->d_name)) continue;
                ++seen;
                int r = removeAt(fd, path + "/" + d->d_name, d->d_name, false);
                if (r == kKeepEntry) {
                    kept.insert(d->d_name);
                } else if (r) {
                    result = r;
                    break;
                }
            }
            if (result) break;
            if (kept.empty()) {
                if (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0) break;
                if ((errno != ENOTEMPTY && errno != EEXIST) || pass == 2) {
                    result = fail(path, errno);
                    break;
                }
            } else if (seen == 0 || pass == 2) {
                break;  // what is left stays
            }
            ::rewinddir(dir);
        }
        ::closedir(dir);
        return result ? result : kept.empty() ? 0 : kKeepEntry;
    }
};

constexpr std::string_view kTempInfix = ".kvtmp-";

// Removes the temporary files ("<prefix><pid>-XXXXXX") that writers killed
// mid-write left in the folder; an empty prefix takes those of every target
// ("." + name + ".kvtmp-"). A file stays while its writer's process lives or
// anyone holds its lock (a writer in another process namespace). True when
// no temporary file is left there.
bool removeStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return true;
    int dfd = ::dirfd(dir);
    bool none = true;
    while (dirent* d = ::readdir(dir)) {
        std::string_view name = d->d_name;
        std::size_t start = prefix.size();
        if (prefix.empty()) {
            auto infix = name.rfind(kTempInfix);
            if (name[0] != '.' || infix == std::string_view::npos) continue;
            start = infix + kTempInfix.size();
        } else if (name.substr(0, prefix.size()) != prefix) {
            continue;
        }
        char* end = nullptr;
        long pid = std::strtol(d->d_name + start, &end, 10);
        if (pid <= 0 || *end != '-' || std::strlen(end) != 7) continue;
        bool removed = false;
        if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) {  // the writer is gone
            const int fd = ::openat(dfd, d->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat st;
            removed = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dfd, d->d_name, 0) == 0;
            if (fd >= 0) ::close(fd);
        }
        none = none && removed;
    }
    ::closedir(dir);
    return none;
}

}  // namespace

int RemoveTree(const std::string& native, const RemovalCheck& check, std::string* failed)
{
    std::string target = NormalizeNative(native);
    Walk walk{{}, check, failed};
    if (target == "/") return walk.fail(target, EACCES);
    int parentFd = ::open(NativeParent(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return walk.fail(target, errno);
    // The tree must lie on its parent's mount: a mount point is never emptied.
    int result = MountOf::of(parentFd, walk.mount) ? walk.removeAt(parentFd, target, NativeName(target).c_str(), true)
                                                   : walk.fail(target, errno);
    ::close(parentFd);
    return result == kKeepEntry ? 0 : result;
}

bool RemoveStaleTemporaries(const std::string& folder)
{
    return removeStaleTemporaries(folder, {});
}

namespace {

detail::Hook<detail::DurableProbe> g_probe;

void reach(detail::DurableStep step)
{
    if (auto probe = g_probe.get()) probe(step);
}

// A new temporary file beside `target`, mode 0600, locked while its writer
// holds it open: the descriptor, or -1 with errno; `path` gets its name.
int openTemporaryBeside(const std::string& target, std::string& path, bool sweep)
{
    // Room for the additions within a name's 255 bytes; never half a character.
    std::string name = NativeName(target);
    if (name.size() > 200) {
        std::size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    const std::string folder = NativeParent(target), prefix = "." + name + std::string(kTempInfix);
    if (sweep) removeStaleTemporaries(folder, prefix);
    path = folder + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd >= 0) ::flock(fd, LOCK_EX);  // held while the file is written: a sweeper leaves it alone
    return fd;
}

}  // namespace

int DurableWrite(const std::string& target, const DurableContent& content, bool replace, bool sweep)
{
    std::string temp;
    const int fd = openTemporaryBeside(target, temp, sweep);
    if (fd < 0) return errno;
    int err = content(fd);
    if (!err) reach(detail::DurableStep::Written);
    // The data on the disk before the name: a power cut after the rename
    // must not find the new name over an empty file.
    if (!err && replace && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err) reach(detail::DurableStep::Synced);
    if (!err) err = replace ? (::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno) : RenameNoReplace(temp, target);
    if (err) {
        ::unlink(temp.c_str());
        return err;
    }
    reach(detail::DurableStep::Renamed);
    // The rename itself goes to the disk with the folder. The file has its
    // name by now: a folder that cannot be synced is no failure to report.
    if (int dir = replace ? ::open(NativeParent(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1; dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    reach(detail::DurableStep::Done);
    return 0;
}

namespace {

// The file a replace of `native` writes, and what stands there now.
struct UserFile {
    std::string path;
    struct stat st {};
    bool exists = false;
};

int resolveUserFile(const std::string& native, UserFile& f)
{
    f.path = native;
    f.exists = ::lstat(f.path.c_str(), &f.st) == 0;
    if (f.exists && S_ISLNK(f.st.st_mode)) {
        char buf[PATH_MAX];
        if (!::realpath(f.path.c_str(), buf)) return errno;
        f.path = buf;
        f.exists = ::lstat(f.path.c_str(), &f.st) == 0;
    }
    if (f.exists && !S_ISREG(f.st.st_mode)) return S_ISDIR(f.st.st_mode) ? EISDIR : EACCES;
    return f.exists && ReadOnlyForUs(f.st) ? EACCES : 0;
}

}  // namespace

int ReplaceUserFile(const std::string& native, const DurableContent& content, bool sweep)
{
    UserFile f;
    if (const int err = resolveUserFile(native, f)) return err;
    const mode_t mode = f.exists ? (f.st.st_mode & 07777) : (0666 & ~ProcessUmask());
    return DurableWrite(f.path, [&](int fd) {
        if (::fchmod(fd, mode) != 0) return errno;
        if (f.exists && ::geteuid() == 0) (void)::fchown(fd, f.st.st_uid, f.st.st_gid);
        return content(fd);
    }, true, sweep);
}

int UserFileReplaceable(const std::string& native)
{
    UserFile f;
    if (const int err = resolveUserFile(native, f)) return err;
    return ::access(NativeParent(f.path).c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

int WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        data.remove_prefix(std::size_t(n));
    }
    return 0;
}

int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL also for a folder moved into itself: the fallback says so too.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    return detail::RenameNoReplaceByLink(from, to);
}

namespace detail {

DurableProbe SetDurableProbe(DurableProbe probe)
{
    return g_probe.set(std::move(probe));
}

int RenameNoReplaceByLink(const std::string& from, const std::string& to)
{
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return errno;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder) {
        // A second name made only where none is, then the first one goes.
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) == 0) return 0;
            const int e = errno;
            ::unlink(to.c_str());
            return e;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) return errno;
    }
    // Without links: an empty entry made only where none is, which the rename
    // then replaces; what another process puts in that folder meanwhile stops
    // the rename (ENOTEMPTY) rather than being lost.
    if (folder ? ::mkdir(to.c_str(), 0700) != 0 : ::mknodat(AT_FDCWD, to.c_str(), S_IFREG | 0600, 0) != 0)
        return errno;
    if (::rename(from.c_str(), to.c_str()) == 0) return 0;
    const int e = errno;
    folder ? ::rmdir(to.c_str()) : ::unlink(to.c_str());
    return e;
}

}  // namespace detail

std::string NativeName(const std::string& native)
{
    auto slash = native.rfind('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

std::string NativeParent(const std::string& native)
{
    auto slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

std::string NativeChild(const std::string& folder, std::string_view name)
{
    std::string out = folder;
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

std::string NativeWorkingFolder()
{
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) return buf;
    return "/";
}

const std::string& NativeProgramFile()
{
    // Fixed at start; asked often (module lookups).
    static const std::string exe = [] {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
    }();
    return exe;
}

FolderState FolderState::of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, true}; }

FolderState FolderState::at(const std::string& native)
{
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 ? of(st) : FolderState{};
}

bool FolderState::operator==(const FolderState& o) const
{
    auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return known == o.known && dev == o.dev && ino == o.ino && same(mtime, o.mtime) && same(ctime, o.ctime);
}

bool FolderState::settled() const
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return known && now.tv_sec - std::max(mtime.tv_sec, ctime.tv_sec) >= 2;
}

std::string FileErrorText(int err)
{
    switch (err) {
    case ENOENT: return "The system cannot find the file specified.";
    case EACCES:
    case EPERM: return "Access is denied.";
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "There is not enough space on the disk.";
    case EROFS: return "The media is write protected.";
    case EBUSY: return "The file is in use.";
    case ENOTEMPTY: return "The folder is not empty.";
    case EEXIST: return "The file exists.";
    case EXDEV: return "A drive or folder is mounted there.";
    case ENOTUNIQ: return "The name fits several names there that differ only in letter case: type it as it is spelled.";
    default: return std::error_code(err, std::generic_category()).message() + ".";
    }
}

mode_t ProcessUmask()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

}  // namespace rt
