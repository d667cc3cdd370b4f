#include "win/ShellFileOp.h"

#include <QApplication>
#include <fcntl.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>
#include <system_error>

#include "Kv.h"
#include "core/Hook.h"
#include "gui/App.h"
#include "gui/WorkBoxes.h"
#include "sys/Drives.h"
#include "sys/NativeFiles.h"
#include "sys/Paths.h"
#include "sys/Strings.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

constexpr int kCancelled = 1223;

detail::Hook<FileOpUser> g_user;

std::string reasonOf(int err)
{
    return err == EINVAL ? "The destination folder is a subfolder of the source folder." : FileErrorText(err);
}

int windowsCode(int err)
{
    switch (err) {
    case ENOENT: return 2;
    case EACCES:
    case EPERM: return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 112;
    case EROFS: return 19;
    case EBUSY: return 32;
    case ENOTEMPTY: return 145;
    case EEXIST: return 80;
    case EXDEV: return 17;
    case ENOTUNIQ: return 123;
    default: return 31;
    }
}

std::string nameOf(const std::string& native) { return fs::path(native).filename().string(); }
// A name as the user reads it in a question or an error: as a virtual path writes it.
std::string shownNameOf(const std::string& native) { return VirtualName(nameOf(native)); }

// What an original must still be when a move removes it: the one that was copied.
struct Identity {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime, ctime;
    bool folder;

    explicit Identity(const struct stat& st)
        : dev(st.st_dev), ino(st.st_ino), size(st.st_size), mtime(st.st_mtim), ctime(st.st_ctim),
          folder(S_ISDIR(st.st_mode))
    {
    }
    // A folder's own times change with what is added to it: its entries are looked at one by one.
    bool matches(const struct stat& st) const
    {
        if (st.st_dev != dev || st.st_ino != ino || S_ISDIR(st.st_mode) != folder) return false;
        return folder || (st.st_size == size && same(st.st_mtim, mtime) && same(st.st_ctim, ctime));
    }
    static bool same(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
};

// Renames without replacing what has the new name, unless asked to.
int renameTo(const std::string& from, const std::string& to, bool replace)
{
    if (!replace) return RenameNoReplace(from, to);
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// A hidden name beside `native` that nothing has: "." + its name + "." +
// `what` + "-" + this process's id + "-" + a number.
std::string freeHiddenName(const std::string& native, const char* what)
{
    const fs::path p(native);
    const std::string stem = "." + p.filename().string() + "." + what + "-" + std::to_string(::getpid()) + "-";
    struct stat st;
    for (int n = 1;; ++n) {
        std::string name = (p.parent_path() / (stem + std::to_string(n))).string();
        if (::lstat(name.c_str(), &st) != 0) return name;
    }
}

// Gives a copy its original's permissions and times, as a move within one
// file system keeps them, and for a move its owner too where that is allowed.
// Set-id bits stay only on a copy with the original's owner and group. `fd`
// is the copy's; -1 for a link, which is set by its path. Where a file system
// takes none of these (FAT), the copy keeps what it has: its own is private.
void keepAttributes(int fd, const std::string& path, const struct stat& st, bool move)
{
    int ignored = 0;
    if (move) ignored = fd >= 0 ? ::fchown(fd, st.st_uid, st.st_gid) : ::lchown(path.c_str(), st.st_uid, st.st_gid);
    struct stat now;
    if (fd >= 0 && ::fstat(fd, &now) == 0)
        ignored = ::fchmod(fd, st.st_mode & (now.st_uid == st.st_uid && now.st_gid == st.st_gid ? 07777 : 01777));
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ignored = fd >= 0 ? ::futimens(fd, times) : ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    (void)ignored;
}

// Will a move of `from` to `target` have to copy? It does across mounts.
bool crossesMounts(const std::string& from, const std::string& target)
{
    MountOf a, b;
    fs::path p = fs::path(target).parent_path();
    while (!MountOf::at(p.string(), b, true)) {
        if (p == p.parent_path()) return false;
        p = p.parent_path();
    }
    return MountOf::at(from, a) && !a.same(b);
}

// A folder on another mount than its parent: what is in it is that mount's.
bool isMountPoint(const std::string& native)
{
    MountOf a, b;
    return MountOf::at(native, a) && MountOf::at(fs::path(native).parent_path().string(), b, true) && !a.same(b);
}

// Does `target` lie below the folder `folder` is the status of, however its
// path reaches there: through a link or another mount of that folder too.
bool liesInside(const struct stat& folder, const std::string& target)
{
    fs::path p = fs::path(target).parent_path();
    char* real = nullptr;
    while (!(real = ::realpath(p.c_str(), nullptr))) {
        if (p == p.parent_path()) return false;
        p = p.parent_path();
    }
    p = real;
    std::free(real);
    for (;;) {
        struct stat st;
        if (::stat(p.c_str(), &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino) return true;
        if (p == p.parent_path()) return false;
        p = p.parent_path();
    }
}

class Job {
public:
    Job(const FileOperation& op)
        : m_op(op),
          m_user(g_user.get()),
          m_start(clock::now()),
          m_progress(op.func == FO_DELETE ? "Deleting..." : op.func == FO_COPY ? "Copying..." : "Moving...")
    {
    }

    int run(bool* aborted);

private:
    using clock = std::chrono::steady_clock;

    const FileOperation& m_op;
    FileOpUser m_user;
    clock::time_point m_start;
    long long m_total = 0, m_done = 0;
    bool m_cancelled = false;
    bool m_declined = false;  // an item the Trash could not take was kept on the user's word
    detail::ProgressBox m_progress;
    std::string m_failed;                              // the entry that failed, when not the item itself
    std::unordered_map<std::string, Identity> m_copied;  // what a move copied, by native path
    std::vector<std::string> m_left;                   // what a move found new or changed and left
    std::vector<char> m_buffer;
    std::set<std::string> m_swept;  // folders cleared of what killed copies left

    bool flag(int f) const { return (m_op.flags & f) != 0; }
    // `risky`: Yes loses data for good, so the box leaves the focus on No.
    bool confirm(const std::string& q, const std::string& title, bool risky = false)
    {
        hideProgress();
        bool yes = m_user.confirm ? m_user.confirm(q, title) : detail::AskYesNo(q, title, risky);
        m_start = clock::now();  // the half second before the progress shows counts from the answer
        return yes;
    }
    void tell(const std::string& message, const std::string& title)
    {
        hideProgress();
        if (m_user.error)
            m_user.error(message, title);
        else
            MsgBox(message, title);
        m_start = clock::now();
    }
    void hideProgress() { m_progress.hide(); }
    int fail(int err, const std::string& what, const std::string& native, const std::string& title)
    {
        tell("Cannot " + what + " " + ShortPath(shownName(native)) + ": " + reasonOf(err), title);
        m_failed.clear();
        return windowsCode(err);
    }
    std::string shownName(const std::string& item) const;
    // One more item done; false when the user cancelled.
    bool step(const std::string& native);
    // Shows where the work is; false when the user cancelled.
    bool poll(const std::string& native);
    long long countOf(const std::string& native);
    int copyTree(const std::string& from, const std::string& to, bool move, bool replace);
    int copyFile(const std::string& from, const std::string& to, bool move, bool replace);
    int pump(int in, int out, const std::string& from);
    ssize_t readWrite(int in, int out, std::size_t limit);
    int removeTree(const std::string& native);
    int removeCopied(const std::string& from);
    int trash(const std::string& native, bool* gone, std::string* why);
    std::string freeName(const std::string& target) const;
    int deleteItem(const std::string& native, long long units);
    int transfer(const std::string& from, std::string target, long long units, bool crossing);
    int swapIn(const std::string& from, const std::string& target, long long units, bool crossing, bool folder);
    int removeMoved(const std::string& from, const std::string& target);
};

// The entry that failed as the user knows it: below the item's folder, with backslashes.
std::string Job::shownName(const std::string& item) const
{
    std::string parent = fs::path(item).parent_path().string();
    std::string prefix = parent == "/" ? parent : parent + "/";
    if (m_failed.empty() || !m_failed.starts_with(prefix)) return shownNameOf(item);
    return VirtualRest(m_failed.substr(prefix.size()));
}

bool Job::step(const std::string& native)
{
    ++m_done;
    return poll(native);
}

bool Job::poll(const std::string& native)
{
    if (flag(FOF_SILENT) || m_cancelled) return !m_cancelled;
    // Runtime time, like Sleep: the runtime's time scale shortens it in tests.
    if (clock::now() - m_start < std::chrono::duration<double, std::milli>(500 * TimeScale())) return true;
    // Entries that appear meanwhile are not in the total: the bar stops at its end.
    const long long done = std::min(m_done, m_total);
    if (m_user.progress) {
        m_cancelled = !m_user.progress(done, m_total, native);
        return !m_cancelled;
    }
    if (!qApp) return true;
    m_cancelled = !m_progress.show(done, m_total, shownNameOf(native));
    return !m_cancelled;
}

long long Job::countOf(const std::string& native)
{
    long long n = 1;
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(native, ec)))
        for (auto it = fs::recursive_directory_iterator(native, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            ++n;
    return n;
}

// "Name (2).ext", "Name (3).ext", ...: the first that does not exist.
std::string Job::freeName(const std::string& target) const
{
    fs::path p(target);
    std::string stem = p.stem().string(), ext = p.extension().string();
    if (stem.empty()) stem = p.filename().string(), ext.clear();
    for (int i = 2;; ++i) {
        fs::path c = p.parent_path() / (stem + " (" + std::to_string(i) + ")" + ext);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(c, ec))) return c.string();
    }
}

// Copies the bytes, in the kernel where it can (within one file system it
// may share or copy them there); Cancel is looked at every few megabytes.
int Job::pump(int in, int out, const std::string& from)
{
    constexpr std::size_t kChunk = std::size_t(8) << 20;
    enum { Range, Send, Buffer } way = Range;
    for (;;) {
        ssize_t n = way == Range  ? ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0)
                    : way == Send ? ::sendfile(out, in, nullptr, kChunk)
                                  : readWrite(in, out, kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && way != Buffer &&
            (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            way = way == Range ? Send : Buffer;  // the next way on from where this one stopped
            continue;
        }
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (!poll(from)) return ECANCELED;
    }
}

// Up to `limit` bytes through a buffer: how many, 0 at the end, -1 (errno) on a failure.
ssize_t Job::readWrite(int in, int out, std::size_t limit)
{
    if (m_buffer.empty()) m_buffer.resize(std::size_t(1) << 20);
    std::size_t total = 0;
    while (total < limit) {
        ssize_t n = ::read(in, m_buffer.data(), std::min(m_buffer.size(), limit - total));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        for (ssize_t off = 0; off < n;) {
            ssize_t w = ::write(out, m_buffer.data() + off, std::size_t(n - off));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = ENOSPC;
                return -1;
            }
            off += w;
        }
        total += std::size_t(n);
    }
    return ssize_t(total);
}

// A file is written durably under a temporary name and takes its own only
// when it is whole: a full disk, Cancel, a crash or a power cut never leaves
// a part under that name.
int Job::copyFile(const std::string& from, const std::string& to, bool move, bool replace)
{
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        int e = errno;
        ::close(in);
        return e;
    }
    // What killed copies left in the folder goes once, not with every file.
    if (m_swept.insert(NativeParent(to)).second) RemoveStaleTemporaries(NativeParent(to));
    int r = DurableWrite(
        to,
        [&](int out) {
            int e = pump(in, out, from);
            if (!e) keepAttributes(out, to, st, move);
            return e;
        },
        replace, false);
    ::close(in);
    if (!r && move) m_copied.emplace(from, Identity(st));
    return r;
}

int Job::copyTree(const std::string& from, const std::string& to, bool move, bool replace)
{
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (!step(from)) return ECANCELED;
    int r = 0;
    if (S_ISREG(st.st_mode)) {
        r = copyFile(from, to, move, replace);
    } else if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        fs::path target = fs::read_symlink(from, ec);
        r = ec ? ec.value() : ::symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
        if (!r) {
            keepAttributes(-1, to, st, move);
            if (move) m_copied.emplace(from, Identity(st));
        }
    } else if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.c_str(), 0700) != 0) return errno;
        if (move) m_copied.emplace(from, Identity(st));
        std::error_code ec;
        std::vector<fs::path> names;
        for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            names.push_back(it->path().filename());
        r = ec.value();
        for (std::size_t i = 0; !r && i < names.size(); ++i)
            r = copyTree((fs::path(from) / names[i]).string(), (fs::path(to) / names[i]).string(), move, false);
        // The folder's own permissions and times last: filling it changed its times.
        int fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            keepAttributes(fd, to, st, move);
            ::close(fd);
        }
    } else {
        r = EACCES;  // fifos, sockets and devices are not copied
    }
    if (r && r != ECANCELED && m_failed.empty()) m_failed = from;
    return r;
}

int Job::removeTree(const std::string& native)
{
    return RemoveTree(
        native, [this](const std::string& n, const struct stat&) { return step(n) ? 0 : ECANCELED; }, &m_failed);
}

// Removes what a move copied, and only that: what appeared or changed in the
// source meanwhile stays, and the user is told at the end.
int Job::removeCopied(const std::string& from)
{
    int r = RemoveTree(
        from,
        [this](const std::string& n, const struct stat& st) {
            auto it = m_copied.find(n);
            if (it == m_copied.end() || !it->second.matches(st)) {
                m_left.push_back(n);
                return kKeepEntry;
            }
            return step(n) ? 0 : ECANCELED;
        },
        &m_failed);
    m_copied.clear();
    return r;
}

std::string homeTrash()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/Trash";
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? std::string(home) + "/.local/share/Trash" : std::string();
}

dev_t deviceOf(const std::string& native)
{
    struct stat st;
    fs::path p(native);
    while (::lstat(p.c_str(), &st) != 0) {
        if (p == p.parent_path()) return 0;
        p = p.parent_path();
    }
    return st.st_dev;
}

// The top of the file system that holds the path: the last folder up with the
// same device (from the path itself: its parent may lie on another one).
std::string topDirOf(const std::string& native)
{
    fs::path p = NormalizeNative(native);
    dev_t dev = deviceOf(native);
    while (p != p.parent_path() && deviceOf(p.parent_path().string()) == dev) p = p.parent_path();
    return p.string();
}

// A path as the user reads it: its virtual form, else the native one; cut when long.
std::string shownPath(const std::string& native)
{
    std::string v = ToVirtual(native);
    return ShortPath(v.empty() ? native : v);
}

// Makes the Trash's folders, never through a link: 0, the errno, or -1 when
// one is there but is no folder of this user's.
int makeTrashDirs(const std::string& trash)
{
    for (const char* sub : {"", "/files", "/info"}) {
        std::string dir = trash + sub;
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        struct stat st;
        if (::lstat(dir.c_str(), &st) != 0) return errno;
        if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return -1;
    }
    return 0;
}

// An administrator's Trash of a file system, "$topdir/.Trash": every user's
// Trash is a folder of it named by the user's id. Taken only as a real folder
// (no link) with the sticky bit, so that no user can move another's away.
bool sharedTrashUsable(const std::string& shared)
{
    struct stat st;
    return ::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

struct TrashPlace {
    std::string folder;  // holds files/ and info/
    std::string top;     // the file system's top the items are recorded below; "" for the home Trash
};

// The Trash for a native path, as the freedesktop Trash specification has it:
// the home Trash for the home's file system, else the administrator's
// $topdir/.Trash/$uid when it passes its checks, else $topdir/.Trash-$uid.
// An empty folder with `why` telling why none can be had.
TrashPlace trashFor(const std::string& nativePath, std::string* why)
{
    dev_t dev = deviceOf(nativePath);
    std::string home = homeTrash();
    if (!home.empty() && deviceOf(home) == dev) {
        std::error_code ec;
        fs::create_directories(fs::path(home).parent_path(), ec);
        if (makeTrashDirs(home) == 0) return {home, {}};
    }
    std::string top = topDirOf(nativePath);
    const std::string base = top == "/" ? "" : top, uid = std::to_string(::getuid());
    if (const std::string shared = base + "/.Trash"; sharedTrashUsable(shared))
        if (makeTrashDirs(shared + "/" + uid) == 0) return {shared + "/" + uid, top};
    std::string trash = base + "/.Trash-" + uid;
    if (int e = makeTrashDirs(trash)) {
        *why = e < 0 ? "Its Trash folder " + shownPath(trash) + " is not a folder of yours." : FileErrorText(e);
        return {};
    }
    return {trash, top};
}

}  // namespace

std::string TrashFor(const std::string& nativePath)
{
    std::string why;
    return trashFor(nativePath, &why).folder;
}

namespace {

// A path with its links resolved, as far as it exists; as given otherwise.
std::string resolved(const std::string& native)
{
    char* real = ::realpath(native.c_str(), nullptr);
    std::string out = real ? real : native;
    std::free(real);
    return out;
}

// Why an item cannot go into its Trash because of where it stands: the Trash
// itself or a folder that holds it would be renamed into itself, and what is
// in it already would only move beside itself. "" when it stands apart. The
// item's own name is not followed: a link named so is only a link.
std::string trashEdge(const std::string& native, const std::string& trash)
{
    const std::string item = NativeChild(resolved(NativeParent(native)), NativeName(native));
    const std::string t = resolved(trash);
    if (item == t) return "It is the Trash folder itself.";
    if (t.starts_with(item + "/")) return "The Trash folder lies inside it.";
    if (item.starts_with(t + "/")) return "It is in the Trash already.";
    return {};
}

// Moves one item to the Trash. *gone false when no Trash can take it, and `why` says why.
int Job::trash(const std::string& native, bool* gone, std::string* why)
{
    *gone = false;
    // A rename takes what is mounted inside along: emptying the Trash would then delete that mount's files.
    if (std::string mounted = MountInside(native); !mounted.empty()) {
        *why = "A drive or folder is mounted inside it, at " + shownPath(mounted) + ".";
        return 0;
    }
    const TrashPlace place = trashFor(native, why);
    const std::string& trash = place.folder;
    if (trash.empty()) return 0;
    if (*why = trashEdge(native, trash); !why->empty()) return 0;
    const std::string& top = place.top;
    std::string recorded = native;
    if (!top.empty() && top != "/" && native.starts_with(top + "/")) recorded = native.substr(top.size() + 1);
    char date[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    std::string record = "[Trash Info]\nPath=" + PercentEncoded(recorded, "/") + "\nDeletionDate=" + date + "\n";
    std::string base = nameOf(native);
    for (int i = 1; i < 10000; ++i) {
        std::string name = i == 1 ? base : base + "." + std::to_string(i);
        std::string info = trash + "/info/" + name + ".trashinfo";
        int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            *why = FileErrorText(errno);
            return 0;
        }
        errno = ENOSPC;  // what a short write means
        bool written = ::write(fd, record.data(), record.size()) == ssize_t(record.size());
        int e = errno;
        if (::close(fd) != 0 && written) written = false, e = errno;
        std::string target = trash + "/files/" + name;
        if (written) {
            e = renameTo(native, target, false);
            if (!e) {
                *gone = true;
                return 0;
            }
        }
        ::unlink(info.c_str());
        if (e == EEXIST) continue;
        if (e == EXDEV) {
            *why = "It lies on another mount than its Trash.";
            return 0;
        }
        if (!written || e == ENOSPC || e == EDQUOT) {
            *why = FileErrorText(e);
            return 0;
        }
        return e;
    }
    return 0;
}

int Job::deleteItem(const std::string& native, long long units)
{
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) return errno;
    if (ProtectedFromDelete(native) || ReadOnlyForUs(st)) return EACCES;
    // A mount point is no item of its folder's: never emptied, nor moved to a Trash.
    if (S_ISDIR(st.st_mode) && isMountPoint(native)) return EXDEV;
    // On a read-only medium neither the Trash nor a delete for good can take
    // it: the user is told so rather than asked to delete it for good.
    if (struct statvfs vfs; ::statvfs(NativeParent(native).c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY))
        return EROFS;
    if (flag(FOF_ALLOWUNDO)) {
        if (!step(native)) return ECANCELED;
        bool gone = false;
        std::string why;
        if (int r = trash(native, &gone, &why)) return r;
        if (gone) {
            m_done += units - 1;
            return 0;
        }
        --m_done;
        // An undoable delete never becomes a permanent one without the user's word.
        if (!confirm("\"" + shownNameOf(native) + "\" cannot be moved to the Trash.\n" + why +
                         "\nDo you want to delete it permanently?",
                     "Delete Permanently", true)) {
            m_declined = true;
            m_done += units;
            return 0;
        }
    }
    return removeTree(native);
}

// Copies or moves one item to its target; the target's collisions settled here.
// `units` is the item's share of the progress; `crossing` tells that it was
// counted twice, for a copy and a removal.
int Job::transfer(const std::string& from, std::string target, long long units, bool crossing)
{
    const bool move = m_op.func != FO_COPY;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (move && ProtectedFromDelete(from)) return EACCES;
    if (move && S_ISDIR(st.st_mode) && isMountPoint(from)) return EXDEV;  // never copied to be emptied
    std::string nf = NormalizeNative(from), nt = NormalizeNative(target);
    if (S_ISDIR(st.st_mode) && (nt.starts_with(nf + "/") || liesInside(st, target))) return EINVAL;
    if (nf == nt && m_op.func == FO_RENAME) return 0;  // the name it has already
    bool replace = false;
    struct stat ts;
    if (::lstat(target.c_str(), &ts) == 0) {
        if (flag(FOF_RENAMEONCOLLISION) || nf == nt) {
            target = freeName(target);
        } else {
            if (!flag(FOF_NOCONFIRMATION) &&
                !confirm("This folder already contains an item named \"" + shownNameOf(target) + "\".\n" +
                             "Do you want to replace it?",
                         "Confirm Replace"))
                return 0;  // skipped
            if (ProtectedFromDelete(target) || ReadOnlyForUs(ts)) return EACCES;
            // A file replaces a file in one rename; anything else only once
            // what replaces it is whole (swapped).
            replace = S_ISREG(st.st_mode) && !S_ISDIR(ts.st_mode);
            if (!replace) return swapIn(from, target, units, crossing, S_ISDIR(ts.st_mode));
        }
    }
    if (move) {
        if (!step(from)) return ECANCELED;
        int r = renameTo(from, target, replace);
        if (r != EXDEV) {
            if (!r) m_done += units - 1;
            return r;
        }
        --m_done;
        if (!crossing) m_total += units;
    }
    if (int r = copyTree(from, target, move, replace)) return r;
    return move ? removeMoved(from, target) : 0;
}

// After a move's copy: the copy goes to the disk, then the original.
int Job::removeMoved(const std::string& from, const std::string& target)
{
    int dir = ::open(fs::path(target).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::syncfs(dir);
        ::close(dir);
    }
    return removeCopied(from);
}

// Replaces `target` (not a file replaced by a file) by `from`: the old item
// stays until the new one is whole beside it, then the two change places and
// the old one goes. On a failure the old item is as it was; a copy cut short
// is removed where it can be (it has a hidden name).
int Job::swapIn(const std::string& from, const std::string& target, long long units, bool crossing, bool folder)
{
    const bool move = m_op.func != FO_COPY;
    if (folder && isMountPoint(target)) return EXDEV;  // as its removal would say
    auto takePlace = [&](const std::string& fresh) {
        const std::string aside = freeHiddenName(target, "kvold");
        if (int r = RenameNoReplace(target, aside)) return r;
        if (int r = RenameNoReplace(fresh, target)) {
            RenameNoReplace(aside, target);
            return r;
        }
        return removeTree(aside);
    };
    if (move) {
        if (!step(from)) return ECANCELED;
        const std::string fresh = freeHiddenName(target, "kvnew");
        int r = RenameNoReplace(from, fresh);
        if (r != EXDEV) {
            if (r) return r;
            m_done += units - 1;
            if ((r = takePlace(fresh))) RenameNoReplace(fresh, from);
            return r;
        }
        --m_done;
        if (!crossing) m_total += units;
    }
    const std::string fresh = freeHiddenName(target, "kvnew");
    int r = copyTree(from, fresh, move, false);
    if (!r) r = takePlace(fresh);
    if (r) {
        RemoveTree(fresh);
        return r;
    }
    return move ? removeMoved(from, target) : 0;
}

int Job::run(bool* aborted)
{
    std::vector<std::string> from, to;
    for (const auto& v : m_op.from) {
        auto n = ToNative(v);
        if (!n || v.empty()) return fail(!n && errno == ENOTUNIQ ? ENOTUNIQ : ENOENT, "read", v, "Error");
        from.push_back(NormalizeNative(*n));
    }
    for (const auto& v : m_op.to) {
        auto n = ToNative(v);
        if (!n || v.empty()) return fail(!n && errno == ENOTUNIQ ? ENOTUNIQ : ENOENT, "write", v, "Error");
        to.push_back(NormalizeNative(*n));
    }
    if (from.empty()) return 0;
    // Only a progress dialog needs the count: one unit per entry, two for an
    // entry that a move copies to another mount and then removes.
    std::vector<long long> units(from.size(), 1);
    auto count = [&](std::size_t i) { return flag(FOF_SILENT) ? 1 : countOf(from[i]); };

    if (m_op.func == FO_DELETE) {
        for (std::size_t i = 0; i < from.size(); ++i) m_total += units[i] = count(i);
        if (!flag(FOF_NOCONFIRMATION)) {
            std::string what = from.size() == 1 ? "\"" + shownNameOf(from[0]) + "\"" : "these " + std::to_string(from.size()) + " items";
            std::string q = flag(FOF_ALLOWUNDO) ? "Are you sure you want to move " + what + " to the Trash?"
                                                : "Are you sure you want to permanently delete " + what + "?";
            if (!confirm(q, from.size() == 1 ? "Confirm File Delete" : "Confirm Multiple File Delete")) {
                if (aborted) *aborted = true;
                return kCancelled;
            }
        }
        for (std::size_t i = 0; i < from.size(); ++i) {
            int r = deleteItem(from[i], units[i]);
            if (r == ECANCELED) break;
            if (r) return fail(r, "delete", from[i], "Error Deleting File or Folder");
        }
    } else {
        if (to.empty()) return fail(ENOENT, "write", "", "Error");
        const char* verb = m_op.func == FO_COPY ? "copy" : m_op.func == FO_MOVE ? "move" : "rename";
        const std::string title = m_op.func == FO_COPY ? "Error Copying File or Folder"
                                  : m_op.func == FO_MOVE ? "Error Moving File or Folder"
                                                         : "Error Renaming File or Folder";
        std::error_code ec;
        bool multi = flag(FOF_MULTIDESTFILES) && to.size() > 1;
        bool intoFolder = !multi && m_op.func != FO_RENAME && (from.size() > 1 || fs::is_directory(to[0], ec));
        if (intoFolder && from.size() > 1) fs::create_directories(to[0], ec);
        std::vector<std::string> targets;
        std::vector<bool> crossing(from.size(), false);
        for (std::size_t i = 0; i < from.size(); ++i) {
            targets.push_back(multi        ? to[std::min(i, to.size() - 1)]
                              : intoFolder ? (fs::path(to[0]) / fs::path(from[i]).filename()).string()
                                           : to[0]);
            units[i] = count(i);
            if (!flag(FOF_SILENT) && m_op.func != FO_COPY && crossesMounts(from[i], targets[i])) {
                crossing[i] = true;
                units[i] *= 2;
            }
            m_total += units[i];
        }
        int failure = 0;
        for (std::size_t i = 0; i < from.size() && !failure; ++i) {
            int r = transfer(from[i], targets[i], units[i], crossing[i]);
            if (r == ECANCELED) break;
            if (r) failure = fail(r, verb, from[i], title);
        }
        if (!m_left.empty()) {
            std::string msg = std::to_string(m_left.size()) + (m_left.size() == 1 ? " item" : " items") +
                              " appeared or changed in the source during the move and " +
                              (m_left.size() == 1 ? "stays" : "stay") + " there:";
            for (std::size_t i = 0; i < m_left.size() && i < 3; ++i) msg += "\n" + ShortPath(ToVirtual(m_left[i]));
            if (m_left.size() > 3) msg += "\n...";
            tell(msg, "Items Not Moved");
        }
        if (failure) return failure;
    }
    if (m_cancelled || m_declined) {
        if (aborted) *aborted = true;
        return kCancelled;
    }
    return 0;
}

}  // namespace

int SHFileOperation(const FileOperation& op, bool* aborted)
{
    if (aborted) *aborted = false;
    Job job(op);
    return job.run(aborted);
}

std::vector<std::string> SplitPathList(std::string_view list)
{
    std::vector<std::string> paths;
    std::size_t i = 0;
    while (i < list.size() && list[i] != '\0') {
        std::size_t end = list.find('\0', i);
        if (end == std::string_view::npos) end = list.size();
        paths.emplace_back(list.substr(i, end - i));
        i = end + 1;
    }
    return paths;
}

FileOpUser SetFileOpUser(FileOpUser user) { return g_user.set(std::move(user)); }

}  // namespace rt
