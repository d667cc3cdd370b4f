#include "win/ShellFileOp.h"

#include <QApplication>
#include <QProgressDialog>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Kv.h"
#include "core/Hook.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/QtText.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"
#include "sys/Drives.h"
#include "sys/Paths.h"
#include "sys/Strings.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

constexpr int kCancelled = 1223;

detail::Hook<FileOpUser> g_user;

// A yes/no box in the runtime's own parts, like MsgBox.
bool askYesNo(const std::string& text, const std::string& title)
{
    bool yes = false;
    RunOnGui([&] {
        auto box = detail::MakeTextBox(text, title, 220);
        auto da = box.dialog->drawingArea();
        int w = box.w;
        std::weak_ptr<XbpDialog> weak = box.dialog;
        auto button = [&](const char* caption, bool answer, int x) {
            auto b = std::make_shared<XbpPushButton>();
            b->caption = caption;
            b->tabstop = true;
            b->activate = [weak, &yes, answer](const Value&, const Value&, XbpWindow*) {
                yes = answer;
                if (auto d = weak.lock()) PostAppEvent(EVENT_CLOSE, {}, {}, d);
            };
            b->keyboard = [weak](const Value& key, const Value&, XbpWindow*) {
                if (auto d = weak.lock(); d && key.toInt() == KEY_ESC) PostAppEvent(EVENT_CLOSE, {}, {}, d);
            };
            b->create(da, {}, Point{x, 10}, Size{80, 24});
            return b;
        };
        auto yesButton = button("&Yes", true, w / 2 - 85);
        button("&No", false, w / 2 + 5);
        detail::RunTextBox(*box.dialog, yesButton);
    });
    return yes;
}

std::string reasonOf(int err)
{
    switch (err) {
    case ENOENT: return "The system cannot find the file specified.";
    case EACCES:
    case EPERM: return "Access is denied.";
    case ENOSPC: return "There is not enough space on the disk.";
    case EROFS: return "The media is write protected.";
    case EBUSY: return "The file is in use.";
    case ENOTEMPTY: return "The folder is not empty.";
    case EINVAL: return "The destination folder is a subfolder of the source folder.";
    case EXDEV: return "The folder holds another drive.";
    default: return std::error_code(err, std::generic_category()).message() + ".";
    }
}

int windowsCode(int err)
{
    switch (err) {
    case ENOENT: return 2;
    case EACCES:
    case EPERM: return 5;
    case ENOSPC: return 112;
    case EROFS: return 19;
    case EBUSY: return 32;
    case ENOTEMPTY: return 145;
    case EEXIST: return 80;
    case EXDEV: return 17;
    default: return 31;
    }
}

std::string nameOf(const std::string& native) { return fs::path(native).filename().string(); }

// Read-only as the runtime's listings show it ("R"): never deleted.
bool isReadOnlyFile(const struct stat& st)
{
    if (!S_ISREG(st.st_mode) || ::geteuid() == 0) return false;
    if (st.st_uid == ::geteuid()) return !(st.st_mode & S_IWUSR);
    if (st.st_gid == ::getegid()) return !(st.st_mode & S_IWGRP);
    return !(st.st_mode & S_IWOTH);
}

// A drive root, "/", the working folder or a folder above it.
bool untouchable(const std::string& native)
{
    std::string n = NormalizeNative(native);
    if (n == "/" || IsDriveRoot(n)) return true;
    std::error_code ec;
    std::string cwd = fs::current_path(ec).string();
    return !ec && (cwd == n || cwd.starts_with(n + "/"));
}

class Job {
public:
    Job(const FileOperation& op) : m_op(op), m_user(g_user.get()), m_start(clock::now()) {}
    ~Job()
    {
        if (m_dialog) RunOnGui([this] { m_dialog.reset(); });
    }

    int run(bool* aborted);

private:
    using clock = std::chrono::steady_clock;

    const FileOperation& m_op;
    FileOpUser m_user;
    clock::time_point m_start;
    long long m_total = 0, m_done = 0;
    bool m_cancelled = false;
    std::unique_ptr<QProgressDialog> m_dialog;

    bool flag(int f) const { return (m_op.flags & f) != 0; }
    bool confirm(const std::string& q, const std::string& title)
    {
        return m_user.confirm ? m_user.confirm(q, title) : askYesNo(q, title);
    }
    int fail(int err, const std::string& what, const std::string& native, const std::string& title)
    {
        std::string msg = "Cannot " + what + " " + nameOf(native) + ": " + reasonOf(err);
        if (m_user.error)
            m_user.error(msg, title);
        else
            MsgBox(msg, title);
        return windowsCode(err);
    }
    // One more item done; false when the user cancelled.
    bool step(const std::string& native);
    long long countOf(const std::string& native);
    int copyTree(const std::string& from, const std::string& to, bool move);
    int removeTree(const std::string& native, const struct stat* known = nullptr);
    int trash(const std::string& native, bool* gone);
    std::string freeName(const std::string& target) const;
    int deleteItem(const std::string& native);
    int transfer(const std::string& from, std::string target);
};

bool Job::step(const std::string& native)
{
    ++m_done;
    if (flag(FOF_SILENT) || m_cancelled) return !m_cancelled;
    // Runtime time, like Sleep: the runtime's time scale shortens it in tests.
    if (clock::now() - m_start < std::chrono::duration<double, std::milli>(500 * TimeScale())) return true;
    if (m_user.progress) {
        m_cancelled = !m_user.progress(m_done, m_total, native);
        return !m_cancelled;
    }
    if (!qApp) return true;
    RunOnGui([&] {
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>();
            m_dialog->setWindowTitle(m_op.func == FO_DELETE ? "Deleting..." : m_op.func == FO_COPY ? "Copying..."
                                                                                                   : "Moving...");
            m_dialog->setCancelButtonText("Cancel");
            m_dialog->setMinimumDuration(0);
            m_dialog->setWindowModality(Qt::ApplicationModal);
        }
        m_dialog->setMaximum(int(std::min<long long>(m_total, 1 << 30)));
        m_dialog->setValue(int(std::min<long long>(m_done, 1 << 30)));
        m_dialog->setLabelText(detail::QText(nameOf(native)));
        QCoreApplication::processEvents();
        m_cancelled = m_dialog->wasCanceled();
    });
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

int Job::copyTree(const std::string& from, const std::string& to, bool move)
{
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (!step(from)) return ECANCELED;
    std::error_code ec;
    if (S_ISLNK(st.st_mode)) {
        fs::copy_symlink(from, to, ec);
    } else if (S_ISDIR(st.st_mode)) {
        fs::create_directory(to, ec);
        if (ec) return ec.value();
        std::vector<fs::path> names;
        for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            names.push_back(it->path().filename());
        if (ec) return ec.value();
        for (const auto& n : names)
            if (int r = copyTree((fs::path(from) / n).string(), (fs::path(to) / n).string(), move)) return r;
        fs::permissions(to, fs::perms(st.st_mode & 07777), ec);
        ec.clear();
    } else if (S_ISREG(st.st_mode)) {
        fs::copy_file(from, to, fs::copy_options::none, ec);
    } else {
        return EACCES;  // fifos, sockets and devices are not copied
    }
    return ec ? ec.value() : 0;
}

// Removes a tree without following links; never another file system's.
int Job::removeTree(const std::string& native, const struct stat* known)
{
    struct stat st;
    if (known)
        st = *known;
    else if (::lstat(native.c_str(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode)) {
        if (IsDriveRoot(native)) return EXDEV;
        std::error_code ec;
        std::vector<std::string> children;
        for (auto it = fs::directory_iterator(native, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            children.push_back(it->path().string());
        if (ec) return ec.value();
        for (const auto& c : children) {
            struct stat cs;
            if (::lstat(c.c_str(), &cs) != 0) return errno;
            if (S_ISDIR(cs.st_mode) && cs.st_dev != st.st_dev) return EXDEV;  // another mount
            if (int r = removeTree(c, &cs)) return r;
        }
        if (!step(native)) return ECANCELED;
        return ::rmdir(native.c_str()) == 0 ? 0 : errno;
    }
    if (isReadOnlyFile(st)) return EACCES;
    if (!step(native)) return ECANCELED;
    return ::unlink(native.c_str()) == 0 ? 0 : errno;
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

std::string homeTrash()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/Trash";
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? std::string(home) + "/.local/share/Trash" : std::string();
}

// The top of the file system that holds the path: the last folder up with the same device.
std::string topDirOf(const std::string& native)
{
    fs::path p = fs::path(NormalizeNative(native)).parent_path();
    dev_t dev = deviceOf(native);
    while (p != p.parent_path() && deviceOf(p.parent_path().string()) == dev) p = p.parent_path();
    return p.string();
}

bool makeTrashDirs(const std::string& trash)
{
    std::error_code ec;
    fs::create_directories(trash + "/files", ec);
    fs::create_directories(trash + "/info", ec);
    struct stat st;
    return ::lstat((trash + "/files").c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::lstat((trash + "/info").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string TrashFor(const std::string& nativePath)
{
    dev_t dev = deviceOf(nativePath);
    std::string home = homeTrash();
    if (!home.empty() && deviceOf(home) == dev && makeTrashDirs(home)) return home;
    std::string top = topDirOf(nativePath);
    std::string trash = (top == "/" ? "" : top) + "/.Trash-" + std::to_string(::getuid());
    struct stat st;
    if (::lstat(trash.c_str(), &st) != 0) {
        if (::mkdir(trash.c_str(), 0700) != 0) return {};
    } else if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return {};
    }
    return makeTrashDirs(trash) ? trash : std::string();
}

namespace {

// Moves one item to the Trash; *gone false when no Trash could be had.
int Job::trash(const std::string& native, bool* gone)
{
    *gone = false;
    std::string trash = TrashFor(native);
    if (trash.empty()) return 0;
    std::string top = fs::path(trash).parent_path().string();
    bool inHome = trash == homeTrash();
    std::string recorded = native;
    if (!inHome && top != "/" && native.starts_with(top + "/")) recorded = native.substr(top.size() + 1);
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
            return 0;
        }
        bool written = ::write(fd, record.data(), record.size()) == ssize_t(record.size());
        ::close(fd);
        std::string target = trash + "/files/" + name;
        struct stat st;
        if (written && ::lstat(target.c_str(), &st) != 0 && ::rename(native.c_str(), target.c_str()) == 0) {
            *gone = true;
            return 0;
        }
        int e = errno;
        ::unlink(info.c_str());
        if (!written || e == EXDEV) return 0;
        if (e == EEXIST || e == 0) continue;
        return e;
    }
    return 0;
}

int Job::deleteItem(const std::string& native)
{
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) return errno;
    if (!S_ISLNK(st.st_mode) && untouchable(native)) return EACCES;
    if (isReadOnlyFile(st)) return EACCES;
    if (flag(FOF_ALLOWUNDO)) {
        bool gone = false;
        long long count = countOf(native);
        if (!step(native)) return ECANCELED;
        if (int r = trash(native, &gone)) return r;
        if (gone) {
            m_done += count - 1;
            return 0;
        }
        --m_done;
    }
    return removeTree(native);
}

// Copies or moves one item to its target; the target's collisions settled here.
int Job::transfer(const std::string& from, std::string target)
{
    const bool move = m_op.func != FO_COPY;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return errno;
    if (move && !S_ISLNK(st.st_mode) && untouchable(from)) return EACCES;
    std::string nf = NormalizeNative(from), nt = NormalizeNative(target);
    if (S_ISDIR(st.st_mode) && nt.starts_with(nf + "/")) return EINVAL;
    if (nf == nt && m_op.func == FO_RENAME) return 0;  // the name it has already
    struct stat ts;
    if (::lstat(target.c_str(), &ts) == 0) {
        if (flag(FOF_RENAMEONCOLLISION) || nf == nt) {
            target = freeName(target);
        } else {
            if (!flag(FOF_NOCONFIRMATION) &&
                !confirm("This folder already contains an item named \"" + nameOf(target) + "\".\n" +
                             "Do you want to replace it?",
                         "Confirm Replace"))
                return 0;  // skipped
            if (int r = removeTree(target)) return r;
        }
    }
    if (move) {
        if (!step(from)) return ECANCELED;
        if (::rename(from.c_str(), target.c_str()) == 0) {
            m_done += countOf(target) - 1;
            return 0;
        }
        if (errno != EXDEV) return errno;
        --m_done;
    }
    if (int r = copyTree(from, target, move)) return r;
    return move ? removeTree(from) : 0;
}

int Job::run(bool* aborted)
{
    std::vector<std::string> from, to;
    for (const auto& v : m_op.from) {
        auto n = ToNative(v);
        if (!n || v.empty()) return fail(ENOENT, "read", v, "Error");
        from.push_back(NormalizeNative(*n));
    }
    for (const auto& v : m_op.to) {
        auto n = ToNative(v);
        if (!n || v.empty()) return fail(ENOENT, "write", v, "Error");
        to.push_back(NormalizeNative(*n));
    }
    if (from.empty()) return 0;
    if (!flag(FOF_SILENT))  // only a progress dialog needs the count
        for (const auto& f : from) m_total += countOf(f);

    if (m_op.func == FO_DELETE) {
        if (!flag(FOF_NOCONFIRMATION)) {
            std::string what = from.size() == 1 ? "\"" + nameOf(from[0]) + "\"" : "these " + std::to_string(from.size()) + " items";
            std::string q = flag(FOF_ALLOWUNDO) ? "Are you sure you want to move " + what + " to the Trash?"
                                                : "Are you sure you want to permanently delete " + what + "?";
            if (!confirm(q, from.size() == 1 ? "Confirm File Delete" : "Confirm Multiple File Delete")) {
                if (aborted) *aborted = true;
                return kCancelled;
            }
        }
        for (const auto& f : from) {
            int r = deleteItem(f);
            if (r == ECANCELED) break;
            if (r) return fail(r, "delete", f, "Error Deleting File or Folder");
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
        for (std::size_t i = 0; i < from.size(); ++i) {
            std::string target = multi ? to[std::min(i, to.size() - 1)]
                                 : intoFolder ? (fs::path(to[0]) / fs::path(from[i]).filename()).string()
                                              : to[0];
            int r = transfer(from[i], target);
            if (r == ECANCELED) break;
            if (r) return fail(r, verb, from[i], title);
        }
    }
    if (m_cancelled) {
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
