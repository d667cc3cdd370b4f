/*
 * Keeps one process-wide drive table in a State that is loaded on first use and guarded by a
 * mutex. The table is built from the KV_DRIVES text by DrivesFromSpec or from the
 * /proc/self/mounts text by DrivesFromMounts, then normalised and installed. Each public function
 * locks the mutex and then calls ensureLoaded, or syncCurrent, which calls it. The current letter
 * is worked out again from the working folder by syncCurrent on every query. CurDrive and
 * DirChange store, per letter, the folder being left before each chdir so that a later switch back
 * returns there. RescanDrives compares the source text with madeFrom, so an unchanged mount table
 * is not rebuilt.
 */
#include "sys/Drives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include <dirent.h>

#include "core/Ascii.h"
#include "core/Error.h"
#include "sys/Paths.h"

namespace rt {

namespace {

// Drops trailing slashes but keeps a lone "/": "/mnt/cd//" becomes "/mnt/cd" and "/" stays "/".
std::string trimSlashes(std::string p)
{
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Is `path` the mount point or below it? Both normalised.
bool under(std::string_view path, std::string_view mount)
{
    // The root mount holds every absolute path; the general test below would ask for a second
    // slash after "/".
    if (mount == "/") return !path.empty() && path[0] == '/';
    // A prefix alone is not enough, since "/mnt/cd" must not hold "/mnt/cdrom", so the character
    // after the prefix has to be a slash or the end.
    if (path.size() < mount.size() || path.substr(0, mount.size()) != mount) return false;
    return path.size() == mount.size() || path[mount.size()] == '/';
}

// Example: "/mnt/cd/a/b" under "/mnt/cd" gives "a/b", and the mount point itself gives "". For the
// root mount the whole path is kept before its leading slash is stripped. Callers test under()
// first.
std::string restBelow(std::string_view path, std::string_view mount)
{
    std::string_view rest = path.substr(mount == "/" ? 0 : mount.size());
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    return std::string(rest);
}

std::string workingFolder()
{
    // Returns an empty string when getcwd fails; under() then matches no drive, because it needs a
    // leading slash even for "/".
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) return buf;
    return {};
}

bool isFolder(const std::string& native)
{
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Read with plain calls, not streams: the first stream of a program sets up
// the C++ locales, a good part of a millisecond of every start.
std::string readText(const char* file)
{
    // Reads to the end of the file and retries reads that a signal interrupted; any other error
    // ends the text where it stopped. A file that cannot be opened gives "", which callers treat
    // as absent.
    std::string out;
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, std::size_t(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    return out;
}

std::string readFirstLine(const std::string& file)
{
    std::string text = readText(file.c_str());
    // find gives npos when there is no newline, so min keeps the whole text.
    text.resize(std::min(text.find('\n'), text.size()));
    return text;
}

// The next blank-separated field of `line`, taken off it; empty at its end.
std::string_view nextField(std::string_view& line)
{
    // Leading blanks are skipped. Example: for " ext4 /" the field is "ext4" and line becomes "
    // /". On an all-blank line start equals the size and the field is empty.
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::size_t start = std::min(line.find_first_not_of(blanks), line.size());
    const std::size_t end = std::min(line.find_first_of(blanks, start), line.size());
    const std::string_view field = line.substr(start, end - start);
    line.remove_prefix(end);
    return field;
}

std::string realPath(const std::string& p)
{
    char buf[PATH_MAX];
    // Follows links and ".." parts. A path that cannot be resolved, such as a missing one, is
    // returned unchanged, so comparisons still work on its text.
    if (::realpath(p.c_str(), buf)) return buf;
    return p;
}

std::string baseName(std::string_view p)
{
    // Returns the text after the last slash: "/dev/sdb1" gives "sdb1", and a path ending in a
    // slash gives "".
    auto slash = p.rfind('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

// Decodes the octal escapes of /proc/self/mounts ("\040" is a blank).
std::string unescapeMount(std::string_view s)
{
    auto octal = [](char ch) { return ch >= '0' && ch <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash is decoded only when three octal digits follow it; the digits weigh 64, 8
        // and 1. Any other backslash is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && octal(s[i + 1]) && octal(s[i + 2]) && octal(s[i + 3])) {
            out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += s[i];
    }
    return out;
}

// Decodes udev's "\x20" escapes in /dev/disk/by-label names.
std::string unescapeUdev(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            // The two hex digits after "\x" become one byte; a backslash without them is copied as
            // it stands.
            out += char(std::stoi(std::string(s.substr(i + 2, 2)), nullptr, 16));
            i += 3;
            continue;
        }
        out += s[i];
    }
    return out;
}

bool sysfsRemovable(const std::string& device)
{
    // Follows the /dev link to the kernel's name and reads its sysfs removable flag. A partition
    // has no such file of its own, so the parent disk's flag is read instead. Anything but "1",
    // including an unreadable file, counts as not removable.
    std::string name = baseName(realPath(device));
    if (name.empty()) return false;
    std::string own = readFirstLine("/sys/class/block/" + name + "/removable");
    if (own.empty()) own = readFirstLine("/sys/class/block/" + name + "/../removable");  // a partition
    return own == "1";
}

std::string udevLabel(const std::string& device)
{
    // Scans /dev/disk/by-label for the link that resolves to the same node as the device. The
    // first match gives the label, unescaped; no match or no such folder gives "".
    std::string target = realPath(device);
    DIR* dir = ::opendir("/dev/disk/by-label");
    if (!dir) return {};
    std::string label;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (realPath("/dev/disk/by-label/" + name) == target) {
            label = unescapeUdev(name);
            break;
        }
    }
    ::closedir(dir);
    return label;
}

// DrivesFromMounts gives these types Remote and CdRom. Types are compared whole, so "fuse.sshfs"
// needs its own entry beside "sshfs".
const char* const networkTypes[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "sshfs", "fuse.sshfs", "9p",
                                    "davfs", "fuse.davfs2", "afs", "ceph", "glusterfs", "fuse.glusterfs", "fuse.rclone",
                                    "virtiofs"};
const char* const opticalTypes[] = {"iso9660", "udf"};

template <std::size_t N>
bool oneOf(const std::string& s, const char* const (&list)[N])
{
    return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

// True only for mounts strictly below a root: "/mnt" itself does not count, "/mnt/usb" does.
bool mountedBelow(const std::string& mount, std::initializer_list<const char*> roots)
{
    for (const char* r : roots)
        if (under(mount, r) && mount != r) return true;
    return false;
}

// The code here reaches this only through state() and only with the mutex held. install fills
// roots index for index with table, and IsDriveRoot depends on that. current is 0 until
// syncCurrent picks a letter.
struct State {
    std::mutex mutex;
    bool loaded = false;
    bool system = false;     // the system's table, not one a program set
    std::string madeFrom;    // the KV_DRIVES text or the mount table it was made from
    std::vector<Drive> table;
    std::vector<std::string> roots;  // the mount points with links resolved, as the table was made
    char current = 0;
    // Each value is the rest below the mount point as restBelow gives it: '/'-separated, with no
    // leading slash.
    std::map<char, std::string> folders;  // remembered rest below the mount point, per drive
};

State& state()
{
    // A function-local static, built once on the first call.
    static State s;
    return s;
}

// Skips entries whose letter is not an ASCII letter, upper-cases the rest and turns an empty mount
// point into "/". The map keeps the last entry for a repeated letter and gives the drives in
// letter order: {d, C, D} yields C, then the second D.
std::vector<Drive> normalise(std::vector<Drive> drives)
{
    std::map<char, Drive> byLetter;
    for (Drive& d : drives) {
        if (!IsAsciiLetter(d.letter)) continue;
        d.letter = AsciiUpper(d.letter);
        d.mountPoint = trimSlashes(NormalizeNative(d.mountPoint.empty() ? "/" : d.mountPoint));
        byLetter[d.letter] = std::move(d);
    }
    std::vector<Drive> out;
    for (auto& [letter, d] : byLetter) out.push_back(std::move(d));
    return out;
}

// Each mount point is resolved once, when the table is installed, so IsDriveRoot compares against
// paths whose links are already followed.
void install(State& s, std::vector<Drive> table)
{
    s.roots.clear();
    for (const Drive& d : table) s.roots.push_back(realPath(d.mountPoint));
    s.table = std::move(table);
    s.loaded = true;
}

// What the system table is made from now: the KV_DRIVES text, else the mount table.
std::string systemSource()
{
    // The prefix lets one string both choose the parser in systemDrives and serve as madeFrom for
    // spotting changes. An empty variable counts as unset.
    if (const char* spec = std::getenv("KV_DRIVES"); spec && *spec) return std::string("KV_DRIVES=") + spec;
    return readText("/proc/self/mounts");
}

std::vector<Drive> systemDrives(const std::string& source)
{
    constexpr std::string_view spec = "KV_DRIVES=";
    if (source.starts_with(spec)) return DrivesFromSpec(std::string_view(source).substr(spec.size()));
    return DrivesFromMounts(source);
}

void installSystem(State& s, std::vector<Drive> table, std::string source)
{
    install(s, std::move(table));
    s.system = true;
    s.madeFrom = std::move(source);
}

void ensureLoaded(State& s)
{
    // Only the first caller builds the table here; SetDriveTable, ResetDriveTable and RescanDrives
    // replace it later.
    if (s.loaded) return;
    std::string source = systemSource();
    // Read before the source is moved on: arguments are made in no fixed order.
    auto drives = normalise(systemDrives(source));
    installSystem(s, std::move(drives), std::move(source));
}

const Drive* find(const State& s, char letter)
{
    // Case-insensitive, because normalise stores every letter upper-case.
    letter = AsciiUpper(letter);
    for (const Drive& d : s.table)
        if (d.letter == letter) return &d;
    return nullptr;
}

// The drive holding a normalised absolute path: the longest mount point, the
// preferred letter on a tie.
const Drive* locate(const State& s, std::string_view path, char prefer)
{
    // Example: with C: = "/" and E: = "/media/usb", the path "/media/usb/x" lies under both, and
    // E: wins by length. When two drives share a mount point, the preferred letter takes it;
    // otherwise the first in table order stays.
    const Drive* best = nullptr;
    for (const Drive& d : s.table) {
        if (!under(path, d.mountPoint)) continue;
        if (!best || d.mountPoint.size() > best->mountPoint.size() ||
            (d.mountPoint.size() == best->mountPoint.size() && d.letter == prefer))
            best = &d;
    }
    return best;
}

// Brings s.current in line with the working folder `cwd`; answers the current drive.
const Drive* syncCurrent(State& s, const std::string& cwd)
{
    ensureLoaded(s);
    // Preferring s.current on a tie keeps the letter a program chose when two letters share one
    // mount point.
    if (const Drive* d = locate(s, cwd, s.current)) {
        s.current = d->letter;
        return d;
    }
    // The working folder lies on no drive (a test table without "/").
    if (const Drive* cur = find(s, s.current)) return cur;
    const Drive* d = find(s, 'C');
    if (!d && !s.table.empty()) d = &s.table.front();
    if (d) s.current = d->letter;
    return d;
}

const Drive* syncCurrent(State& s) { return syncCurrent(s, workingFolder()); }

// Puts a path into the backslash form that is compared with network sources.
std::string toBackslashes(std::string s)
{
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

// Never returns, so CurDrive leaves current unchanged when it raises this.
[[noreturn]] void notReady(char letter)
{
    throw RuntimeError("BASE", 21, std::string("Drive not ready: ") + letter + ":", "CurDrive", 21);
}

[[noreturn]] void invalidDrive(char letter)
{
    throw RuntimeError("BASE", 21, std::string("Invalid drive: ") + letter + ":", "CurDrive", 15);
}

// The working folder `cwd` below the current drive's mount point, as CurDir gives it.
std::string folderBelow(const std::string& cwd, const Drive& cur)
{
    // Gives "" when cwd is not under the mount point, for example after getcwd failed. VirtualRest
    // turns the '/'-separated rest into the form CurDir answers.
    return under(cwd, cur.mountPoint) ? VirtualRest(restBelow(cwd, cur.mountPoint)) : std::string();
}

}  // namespace

std::vector<Drive> DrivesFromMounts(std::string_view mounts, const std::function<bool(const std::string&)>& isRemovable,
                                    const std::function<std::string(const std::string&)>& labelOf)
{
    // A callback the caller passes takes precedence; an empty std::function falls back to the
    // sysfs and udev lookups.
    auto removable = [&](const std::string& dev) { return isRemovable ? isRemovable(dev) : sysfsRemovable(dev); };
    auto label = [&](const std::string& dev) { return labelOf ? labelOf(dev) : udevLabel(dev); };

    // C: is in every result, even when the text has no "/" line; a "/" line only fills in C:'s
    // source and label.
    Drive c{'C', "/", DriveKind::Fixed, "", ""};
    std::vector<Drive> extra;
    while (!mounts.empty()) {
        // Takes one line per pass; a last line without a newline is taken whole.
        const std::size_t eol = std::min(mounts.find('\n'), mounts.size());
        std::string_view line = mounts.substr(0, eol);
        mounts.remove_prefix(std::min(eol + 1, mounts.size()));
        const std::string_view srcField = nextField(line), mntField = nextField(line);
        const std::string type(nextField(line));
        // Skips lines with fewer than three fields.
        if (type.empty()) continue;
        std::string src = unescapeMount(srcField);
        std::string mnt = trimSlashes(unescapeMount(mntField));
        // Only sources under /dev/ are asked about with sysfs and udev; sources such as "tmpfs" or
        // "server:/export" are not.
        bool device = src.rfind("/dev/", 0) == 0;
        // Every "/" line overwrites C:'s source and label, so the last one counts.
        if (mnt == "/") {
            c.source = src;
            c.label = device ? label(src) : std::string();
            continue;
        }
        DriveKind kind;
        // The first rule that fits wins: an optical type, then a network type, then a removable
        // block device, then any other block device strictly below /media, /run/media or /mnt.
        // Every other mount gets no letter.
        if (oneOf(type, opticalTypes))
            kind = DriveKind::CdRom;
        else if (oneOf(type, networkTypes))
            kind = DriveKind::Remote;
        else if (device && removable(src))
            kind = DriveKind::Removable;
        else if (device && mountedBelow(mnt, {"/media", "/run/media", "/mnt"}))
            kind = DriveKind::Fixed;
        else
            continue;
        // Uses the udev label for a device, else the mount point's last name: "/media/usb" gives
        // "usb".
        std::string name = device ? label(src) : std::string();
        if (name.empty()) name = baseName(mnt);
        // A later mount on the same point hides the earlier one.
        extra.erase(std::remove_if(extra.begin(), extra.end(), [&](const Drive& d) { return d.mountPoint == mnt; }),
                    extra.end());
        // Letter 0 is a placeholder; the letters are handed out after the loop.
        extra.push_back({0, mnt, kind, name, src});
    }
    std::vector<Drive> out{c};
    // Letters go out from D: in the order of extra. D to Z is 23 letters, so mounts past the 23rd
    // are dropped.
    char letter = 'D';
    for (Drive& d : extra) {
        if (letter > 'Z') break;
        d.letter = letter++;
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<Drive> DrivesFromSpec(std::string_view spec)
{
    std::vector<Drive> out;
    std::size_t pos = 0;
    // After the last entry pos runs one past the end, so a final entry without a comma is still
    // read. Empty entries between commas fail the length test.
    while (pos <= spec.size()) {
        std::size_t comma = spec.find(',', pos);
        std::string_view entry = spec.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        pos = comma == std::string_view::npos ? spec.size() + 1 : comma + 1;
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        if (entry.size() < 3 || !IsAsciiLetter(entry[0]) || entry[1] != '=') continue;
        std::string_view rest = entry.substr(2);
        // The label follows the last colon and the kind sits between the last two, so a mount
        // point may contain colons: "X=/a:b:4:NET" gives mount "/a:b", kind 4 and label "NET".
        auto lastColon = rest.rfind(':');
        if (lastColon == std::string_view::npos || lastColon == 0) continue;
        auto kindColon = rest.rfind(':', lastColon - 1);
        if (kindColon == std::string_view::npos) continue;
        std::string kindText(rest.substr(kindColon + 1, lastColon - kindColon - 1));
        // The kind must be one digit from 0 to 6, the range of DriveKind.
        if (kindText.size() != 1 || kindText[0] < '0' || kindText[0] > '6') continue;
        std::string mount(rest.substr(0, kindColon));
        if (mount.empty() || mount[0] != '/') continue;
        // The source is left empty; the mount point is not normalised here.
        out.push_back({AsciiUpper(entry[0]), mount, DriveKind(kindText[0] - '0'), std::string(rest.substr(lastColon + 1)), ""});
    }
    return out;
}

std::vector<std::string> MountPoints()
{
    // Reads the table again on every call, keeps the second field of each line, unescaped, and
    // does no filtering by type.
    const std::string table = readText("/proc/self/mounts");
    std::string_view mounts = table;
    std::vector<std::string> points;
    while (!mounts.empty()) {
        const std::size_t eol = std::min(mounts.find('\n'), mounts.size());
        std::string_view line = mounts.substr(0, eol);
        mounts.remove_prefix(std::min(eol + 1, mounts.size()));
        nextField(line);
        if (std::string point = unescapeMount(nextField(line)); !point.empty()) points.push_back(std::move(point));
    }
    return points;
}

// Builds the table without installing it and without normalise.
std::vector<Drive> SystemDrives() { return systemDrives(systemSource()); }

std::vector<Drive> DriveTable()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoaded(s);
    // Returns a copy, so the caller holds no reference into the locked state.
    return s.table;
}

void SetDriveTable(std::vector<Drive> drives)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    install(s, normalise(std::move(drives)));
    // Clearing s.system stops RescanDrives from replacing a table a program set.
    s.system = false;
    s.folders.clear();
    // The current letter stays only if the new table still has it; 0 lets syncCurrent choose
    // again.
    if (!find(s, s.current)) s.current = 0;
}

void ResetDriveTable()
{
    // The table is built before the lock is taken, so the lookups in /dev and /sys do not hold up
    // other callers. Unlike RescanDrives, letters are handed out anew and every remembered folder
    // is dropped.
    std::string source = systemSource();
    auto drives = normalise(systemDrives(source));
    State& s = state();
    std::lock_guard lock(s.mutex);
    installSystem(s, std::move(drives), std::move(source));
    s.folders.clear();
    if (!find(s, s.current)) s.current = 0;
}

void RescanDrives()
{
    State& s = state();
    std::string source = systemSource();
    {
        std::lock_guard lock(s.mutex);
        // This cheap check is made under the lock. There is nothing to do when a program's table
        // is in place, or when the source text equals the text the current system table was made
        // from.
        if (s.loaded && (!s.system || s.madeFrom == source)) return;
    }
    // Labels are looked up outside the lock.
    auto drives = normalise(systemDrives(source));
    std::lock_guard lock(s.mutex);
    // Checked again because the lock was released during the scan.
    if (s.loaded && !s.system) return;  // a program set its own meanwhile
    const std::vector<Drive> before = s.table;
    // KV_DRIVES names its letters itself.
    if (!source.starts_with("KV_DRIVES=")) drives = KeepDriveLetters(before, std::move(drives));
    installSystem(s, std::move(drives), std::move(source));
    // A folder remembered for a letter that now names another mount point is that drive's no more.
    std::erase_if(s.folders, [&](const auto& entry) {
        const Drive* now = find(s, entry.first);
        const auto was = std::find_if(before.begin(), before.end(), [&](const Drive& d) { return d.letter == entry.first; });
        return !now || was == before.end() || was->mountPoint != now->mountPoint;
    });
    if (!find(s, s.current)) s.current = 0;
}

std::vector<Drive> KeepDriveLetters(const std::vector<Drive>& before, std::vector<Drive> now)
{
    std::set<char> used;
    std::vector<Drive*> fresh;
    for (Drive& d : now) {
        // used makes sure each old letter is given out once: if two new drives share a mount point
        // that had one letter, the first takes it and the second counts as fresh.
        const auto was = std::find_if(before.begin(), before.end(), [&](const Drive& b) {
            return b.mountPoint == d.mountPoint && !used.contains(b.letter);
        });
        if (was == before.end()) {
            fresh.push_back(&d);
            continue;
        }
        d.letter = was->letter;
        used.insert(d.letter);
    }
    char next = 'D';
    for (Drive* d : fresh) {
        while (next <= 'Z' && used.contains(next)) ++next;
        // Fresh drives take the lowest free letters from D: on, in their order in now. When no
        // letter is left, letter 0 marks them for removal below.
        d->letter = next <= 'Z' ? next++ : 0;
    }
    std::erase_if(now, [](const Drive& d) { return d.letter == 0; });
    // Letter order is restored, since kept letters can come out of order.
    std::sort(now.begin(), now.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return now;
}

std::optional<Drive> FindDrive(char letter)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoaded(s);
    if (const Drive* d = find(s, letter)) return *d;
    return std::nullopt;
}

int QueryDriveType(std::string_view root)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (root.empty()) {
        // For an empty path the current drive is found through the working folder.
        const Drive* d = syncCurrent(s);
        return d ? int(d->kind) : int(DriveKind::NoRootDir);
    }
    ensureLoaded(s);
    // A path starting with two slashes of either kind is a network path. Only Remote drives are
    // compared, with the path in backslash form.
    if (root.size() >= 2 && (root[0] == '\\' || root[0] == '/') && (root[1] == '\\' || root[1] == '/')) {
        std::string unc = toBackslashes(std::string(root));
        for (const Drive& d : s.table)
            if (d.kind == DriveKind::Remote && MatchesNetworkSource(unc, d.source)) return int(d.kind);
        return int(DriveKind::NoRootDir);
    }
    if (root.size() >= 2 && IsAsciiLetter(root[0]) && root[1] == ':') {
        std::string_view tail = root.substr(2);
        // Example: "C:\" and "C:" pass, while "C:\dos" answers NoRootDir.
        if (!tail.empty() && tail != "\\" && tail != "/") return int(DriveKind::NoRootDir);  // not a root
        const Drive* d = find(s, root[0]);
        return d ? int(d->kind) : int(DriveKind::NoRootDir);
    }
    // Any other text, such as a relative or native path, has no root.
    return int(DriveKind::NoRootDir);
}

std::string CurDrive()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Drive* d = syncCurrent(s);
    // Falls back to "C" when the table is empty.
    return d ? std::string(1, d->letter) : std::string("C");
}

std::string CurDrive(std::string_view drive)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Drive* cur = syncCurrent(s);
    // Both the query and the change answer this letter.
    std::string previous = cur ? std::string(1, cur->letter) : std::string("C");
    std::size_t i = 0;
    while (i < drive.size() && drive[i] == ' ') ++i;
    // Leading blanks are skipped, and only the first character after them counts, so "d:\x"
    // selects D:.
    if (i == drive.size()) return previous;  // nothing asked: a query
    char letter = AsciiUpper(drive[i]);
    const Drive* target = IsAsciiLetter(letter) ? find(s, letter) : nullptr;
    if (!target) invalidDrive(letter);
    // A drive is ready when its mount point is a folder the process may enter, which needs execute
    // permission.
    if (!isFolder(target->mountPoint) || ::access(target->mountPoint.c_str(), X_OK) != 0) notReady(letter);
    // Choosing the drive that is already current changes no folder.
    if (cur && cur->letter == target->letter) return previous;

    std::string cwd = workingFolder();
    // The folder being left is stored before chdir so that a later switch back returns there.
    // Nothing is stored when cwd lies outside the current drive.
    if (cur && under(cwd, cur->mountPoint)) s.folders[cur->letter] = restBelow(cwd, cur->mountPoint);

    // Tries the remembered folder first and falls back to the mount point when that folder has
    // gone; on the root mount the path is built without a doubled slash. The drive counts as not
    // ready only when both chdir calls fail, and then current stays as it was.
    std::string folder = target->mountPoint;
    if (auto f = s.folders.find(target->letter); f != s.folders.end() && !f->second.empty())
        folder = (target->mountPoint == "/" ? "" : target->mountPoint) + "/" + f->second;
    if (::chdir(folder.c_str()) != 0 && ::chdir(target->mountPoint.c_str()) != 0) notReady(letter);
    s.current = target->letter;
    return previous;
}

std::string CurDir(std::string_view drive)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // The working folder is read once and passed to syncCurrent, so the drive and the folder come
    // from the same look.
    const std::string cwd = workingFolder();
    const Drive* cur = syncCurrent(s, cwd);
    std::size_t i = 0;
    while (i < drive.size() && drive[i] == ' ') ++i;
    // Another drive's folder comes only from what was stored when that drive was left. A drive
    // never left, and an unknown letter, both answer "".
    if (i < drive.size() && (!cur || AsciiUpper(drive[i]) != cur->letter)) {
        const Drive* d = find(s, drive[i]);
        if (!d) return {};
        auto f = s.folders.find(d->letter);
        return f == s.folders.end() ? std::string() : VirtualRest(f->second);
    }
    return cur ? folderBelow(cwd, *cur) : std::string();
}

CurrentPlace CurrentFolder()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    const std::string cwd = workingFolder();
    const Drive* cur = syncCurrent(s, cwd);
    CurrentPlace place;
    // Without a current drive the place keeps "/" and an empty folder.
    if (!cur) return place;
    place.mountPoint = cur->mountPoint;
    place.folder = folderBelow(cwd, *cur);
    return place;
}

int DirChange(std::string_view path)
{
    auto native = ToNative(path);
    if (!native) {
        // When the path cannot be made native, an "X:" prefix that names no drive gives 15, and
        // any other failure gives 3.
        char letter = path.size() >= 2 && path[1] == ':' ? AsciiUpper(path[0]) : 0;
        return letter && !FindDrive(letter) ? 15 : 3;
    }
    // Called before the lock is taken, as FindDrive above is, because both lock the same
    // std::mutex and it is not recursive.
    auto loc = LocateNative(*native);
    State& s = state();
    std::lock_guard lock(s.mutex);
    const Drive* cur = syncCurrent(s);
    if (loc) {
        const Drive* target = find(s, loc->letter);
        // A drive whose mount point is not a folder answers 21 before the stat below could answer
        // 3.
        if (target && !isFolder(target->mountPoint)) return 21;
    }
    struct stat st;
    if (::stat(native->c_str(), &st) != 0) return errno == EACCES ? 5 : 3;
    if (!S_ISDIR(st.st_mode)) return 3;
    std::string cwd = workingFolder();
    // Stores the folder being left, as CurDrive does.
    if (cur && under(cwd, cur->mountPoint)) s.folders[cur->letter] = restBelow(cwd, cur->mountPoint);
    if (::chdir(native->c_str()) != 0) return errno == EACCES ? 5 : 3;
    // A path on no drive changes the folder but not the letter; the next syncCurrent works the
    // letter out from the working folder.
    if (loc) s.current = loc->letter;
    return 0;
}

std::optional<DriveLocation> LocateNative(std::string_view path)
{
    // Normalised first, so the rest is measured against the normalised mount points. Ties go to
    // the current letter, as in syncCurrent.
    std::string p = NormalizeNative(path);
    State& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoaded(s);
    const Drive* d = locate(s, p, s.current);
    if (!d) return std::nullopt;
    return DriveLocation{d->letter, restBelow(p, d->mountPoint)};
}

bool IsDriveRoot(std::string_view nativePath)
{
    std::string p = NormalizeNative(nativePath);
    // The root is answered without the lock or the table. Comparing both the text and the resolved
    // path also catches a mount point reached through a link.
    if (p == "/") return true;
    std::string real = realPath(p);
    if (real == "/") return true;
    State& s = state();
    std::lock_guard lock(s.mutex);
    ensureLoaded(s);
    for (std::size_t i = 0; i < s.table.size(); ++i)
        if (s.table[i].mountPoint == p || s.roots[i] == real) return true;
    return false;
}

}  // namespace rt
