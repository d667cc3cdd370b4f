#include "sys/NativeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <system_error>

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
// anyone holds its lock (a writer in another process namespace).
void removeStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    int dfd = ::dirfd(dir);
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

void RemoveStaleTemporaries(const std::string& folder)
{
    removeStaleTemporaries(folder, {});
}

int OpenTemporaryBeside(const std::string& target, std::string& path, bool sweep)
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

}  // namespace rt
