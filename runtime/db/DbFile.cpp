/*
 * Wraps one POSIX file descriptor for the table engine. It offers positional reads and writes that
 * retry when interrupted, size changes, syncs and byte-range locks, and it raises every failure as
 * a DBFNTX RuntimeError that carries the OS error number. Each write, truncate and sync first
 * passes through a process-wide step counter, which the crash tests arm with DbCrashAt to kill or
 * stop the process at a chosen step. placeWhole makes a whole file through the durable write
 * helper and reuses the same write path. DbFileName and DbSiblingName turn a caller's name into a
 * real path: trim, resolve, add the extension, then match the case of an existing file.
 */
#include "db/DbFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <utility>

#include "core/Ascii.h"
#include "core/Value.h"
#include "db/DbError.h"

#include "sys/NativeFiles.h"
#include "sys/Paths.h"
#include "sys/RegularFile.h"

namespace rt {

namespace {

// Guards g_resolver, which DbFileName reads and DbSetPathResolver replaces, possibly from
// different threads.
std::mutex g_resolverMutex;
std::function<std::string(std::string_view)> g_resolver;

// Steps counted since the last DbCrashAt; a g_crashAt of 0 means no crash is armed.
std::atomic<std::uint64_t> g_steps{0};
std::atomic<std::uint64_t> g_crashAt{0};
std::atomic<bool> g_torn{false};
std::atomic<int> g_signal{SIGKILL};

// One step of the crash tests (DbCrashAt); a write passes its bytes, so that a
// torn crash can write the part before the first page end.
void step(int fd = -1, std::uint64_t offset = 0, const void* buf = nullptr, std::size_t n = 0)
{
    // The counter advances on every call, armed or not, so DbSteps also measures how many steps an
    // operation takes; with DbCrashAt(3) the third step fires.
    if (++g_steps != g_crashAt.load() || g_crashAt.load() == 0) return;
    // The end of the 4096-byte page holding the first byte: offset 5000 with n 4000 gives 8192, so
    // a torn crash writes 3192 bytes.
    const std::uint64_t pageEnd = (offset / 4096 + 1) * 4096;
    // Only a write that crosses its page end is cut; a shorter one is simply not made.
    if (g_torn.load() && fd >= 0 && offset + n > pageEnd) (void)::pwrite(fd, buf, pageEnd - offset, off_t(offset));
    ::kill(::getpid(), g_signal.load());
    // After SIGKILL to itself the process waits here, so no code past the step runs before the
    // signal lands; with SIGSTOP the step carries on once the process is continued.
    if (g_signal.load() == SIGKILL)
        for (;;) ::pause();
}

// Eight tables, so that the checksum takes eight bytes a step: an index page
// is summed at every shared change, where it was the larger part of the time.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
// Slicing-by-8 tables: t[0] is the bytewise table of the reflected polynomial, and each t[k]
// pushes t[k-1] through one more byte, so DbCrc32 can fold eight input bytes per round.
constexpr CrcTables makeCrcTables()
{
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}
// Computed at compile time, so no table setup happens at run time and no lock is needed for it.
constexpr CrcTables kCrc = makeCrcTables();

// The strerror text is added to the description, and err is passed on as the osCode.
[[noreturn]] void ioError(int code, const std::string& what, const std::string& path, int err)
{
    dbError(code, what + " (" + std::strerror(err) + ")", path, err);
}

const char* const kAmbiguous = "the name fits several files that differ only in letter case";

// The path with its last name as its folder spells it, found by the runtime's
// one rule (sys/Paths.h); as given when there is no such name. A name that
// fits case twins and neither exactly is refused: it would make a third.
std::string findCaseless(const std::filesystem::path& path)
{
    const std::filesystem::path dir = path.parent_path();
    // A bare name has an empty parent, which is searched as the current folder.
    const FoundName found = FindNativeName(dir.empty() ? "." : dir.string(), path.filename().string());
    if (found.ambiguous)
        dbError(dbcode::Open, kAmbiguous, path.string(), ENOTUNIQ);
    // Without a match the caller's spelling is kept, so a file that is about to be made gets
    // exactly that name.
    return found.name.empty() ? path.string() : (dir / found.name).string();
}

}  // namespace

DbFile::DbFile(std::string path, Mode mode) : m_path(std::move(path))
{
    int flags = 0;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    // O_NOFOLLOW makes a symbolic link in the last position fail with ELOOP, which is turned into
    // the Create error below.
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_NOFOLLOW; break;
    // O_EXCL fails with EEXIST on any existing entry, a link included, without following it.
    case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    m_fd = OpenRegularFile(m_path.c_str(), flags, 0666);
    // These errno values are reported as "not a regular file" without an osCode, before the
    // general message below.
    if (m_fd < 0 && (errno == ENXIO || errno == EISDIR)) dbError(dbcode::Open, "not a regular file", m_path);
    if (m_fd < 0 && errno == ELOOP && mode == Mode::Create)
        dbError(dbcode::Create, "is a symbolic link: a file is not made through one", m_path, ELOOP);
    // Any other failure is a Create error for the two creating modes and an Open error otherwise,
    // with errno as the osCode.
    if (m_fd < 0)
        ioError(mode == Mode::Create || mode == Mode::CreateNew ? dbcode::Create : dbcode::Open, "cannot open file",
                m_path, errno);
    // Read-only handles are never synced (see sync).
    m_writable = mode != Mode::Read;
    std::error_code ec;
    // The absolute name is fixed at open, so a later change of folder does not change what
    // stillAtPath compares; if absolute() fails the name stays empty and stillAtPath answers
    // false.
    m_absolute = std::filesystem::absolute(m_path, ec).string();
}

DbFile::~DbFile()
{
    if (m_fd >= 0) ::close(m_fd);
}

// The source is left with fd -1, so its destructor closes nothing.
DbFile::DbFile(DbFile&& o) noexcept
    : m_fd(std::exchange(o.m_fd, -1)),
      m_writable(o.m_writable),
      m_path(std::move(o.m_path)),
      m_absolute(std::move(o.m_absolute))
{
}

DbFile& DbFile::operator=(DbFile&& o) noexcept
{
    if (this != &o) {
        // The descriptor held so far is closed before the other one is taken, so no descriptor is
        // leaked.
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(o.m_fd, -1);
        m_writable = o.m_writable;
        m_path = std::move(o.m_path);
        m_absolute = std::move(o.m_absolute);
    }
    return *this;
}

bool DbFile::stillAtPath() const
{
    struct stat open {}, named {};
    // Device and inode of the open descriptor are compared with those the name resolves to now;
    // stat follows links, so a link to the same file still counts as the same.
    if (m_fd < 0 || m_absolute.empty() || ::fstat(m_fd, &open) != 0) return false;
    if (::stat(m_absolute.c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::uint64_t DbFile::size() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) ioError(dbcode::Read, "cannot query file", m_path, errno);
    return std::uint64_t(st.st_size);
}

std::size_t DbFile::readSome(std::uint64_t offset, void* buf, std::size_t n) const
{
    auto* p = static_cast<char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        // Short reads and EINTR are retried; a result of 0 means end of file, so fewer than n
        // bytes can be returned.
        ssize_t r = ::pread(m_fd, p + done, n - done, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            ioError(dbcode::Read, "read failed", m_path, errno);
        }
        if (r == 0) break;
        done += std::size_t(r);
    }
    return done;
}

void DbFile::readAt(std::uint64_t offset, void* buf, std::size_t n) const
{
    // A short read becomes Corruption rather than an I/O error, since the file is shorter than its
    // own structure says.
    if (readSome(offset, buf, n) != n) dbError(dbcode::Corruption, "file is truncated", m_path);
}

void DbFile::writeAt(std::uint64_t offset, const void* buf, std::size_t n)
{
    // The step comes before any byte is written, so an armed crash leaves the write undone, or
    // torn at the page end.
    step(m_fd, offset, buf, n);
    const auto* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::pwrite(m_fd, p + done, n - done, off_t(offset + done));
        if (r < 0) {
            if (errno == EINTR) continue;
            ioError(dbcode::Write, "write failed", m_path, errno);
        }
        done += std::size_t(r);
    }
}

void DbFile::truncate(std::uint64_t size)
{
    // Each size change is one crash step.
    step();
    int r;
    do {
        r = ::ftruncate(m_fd, off_t(size));
    } while (r < 0 && errno == EINTR);
    if (r < 0) ioError(dbcode::Write, "cannot change the file's size", m_path, errno);
}

void DbFile::sync()
{
    step();
    // Closed and read-only handles skip the sync; EINVAL, which fdatasync gives for descriptors
    // that cannot be synced, is not treated as a failure.
    if (m_fd >= 0 && m_writable && ::fdatasync(m_fd) < 0 && errno != EINVAL)
        ioError(dbcode::Write, "cannot flush file", m_path, errno);
}

void DbFile::close()
{
    // Calling close twice is harmless, because the descriptor is set to -1.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void DbFile::placeWhole(const std::string& path, std::string_view bytes, bool replace)
{
    struct stat st {};
    // lstat sees a link itself rather than its target, so the link check below can refuse it.
    const bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && !replace) ioError(dbcode::Create, "cannot create file", path, EEXIST);
    if (exists && S_ISLNK(st.st_mode))
        dbError(dbcode::Create, "is a symbolic link: a file is not made through one", path, ELOOP);
    // An existing regular file keeps its permission bits; a new one gets 0666 less the umask, so a
    // umask of 022 gives 0644.
    const mode_t mode = exists && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : (0666 & ~ProcessUmask());
    // An error inside the callback is caught and kept, and EIO is reported to DurableWrite; the
    // error is rethrown after DurableWrite returns, so the caller sees the original message.
    std::exception_ptr failure;
    const int err = DurableWrite(
        path,
        [&](int fd) {
            // A temporary DbFile borrows the descriptor, so writeAt's retries and crash steps
            // apply here as well.
            DbFile file;
            file.m_fd = fd;
            file.m_writable = true;
            file.m_path = path;
            try {
                if (::fchmod(fd, mode) != 0) ioError(dbcode::Create, "cannot create file", path, errno);
                file.writeAt(0, bytes.data(), bytes.size());
                // A new table is synced too: the durable write leaves that to
                // the caller when nothing is replaced.
                file.sync();
                step();
            } catch (...) {
                failure = std::current_exception();
            }
            // The descriptor is detached before the temporary's destructor runs, so it is not
            // closed twice.
            file.m_fd = -1;  // the durable write closes it
            return failure ? EIO : 0;
        },
        replace);
    if (failure) std::rethrow_exception(failure);
    // An error with no kept exception came from DurableWrite itself.
    if (err) ioError(dbcode::Create, "cannot create file", path, err);
}

bool DbFile::lock(std::uint64_t offset, std::uint64_t len, bool exclusive, bool wait)
{
    struct flock fl {};
    fl.l_type = short(exclusive ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(len);
    for (;;) {
        // F_OFD_* locks belong to the open file description, so closing another descriptor of the
        // same file does not drop them.
        if (::fcntl(m_fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EINTR) continue;
        // Without wait, both EAGAIN and EACCES mean that another holder has the range.
        if (!wait && (errno == EAGAIN || errno == EACCES)) return false;
        // Any other errno, in either mode, is raised as an AppendLock error.
        ioError(dbcode::AppendLock, "lock failed", m_path, errno);
    }
}

void DbFile::unlock(std::uint64_t offset, std::uint64_t len)
{
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(len);
    // Only EINTR is retried; other unlock failures are ignored.
    while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

std::uint32_t DbCrc32(const void* data, std::size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    // Reads little-endian words bytewise, so the result does not depend on the host's byte order.
    auto le32 = [](const unsigned char* q) { return q[0] | q[1] << 8 | q[2] << 16 | std::uint32_t(q[3]) << 24; };
    std::uint32_t c = 0xFFFFFFFFu;
    for (; n >= 8; n -= 8, p += 8) {
        // The running CRC is folded into the first four bytes, and the eight table lookups advance
        // it over all eight bytes at once.
        const std::uint32_t lo = c ^ le32(p), hi = le32(p + 4);
        c = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^ kCrc[4][lo >> 24] ^
            kCrc[3][hi & 0xFF] ^ kCrc[2][(hi >> 8) & 0xFF] ^ kCrc[1][(hi >> 16) & 0xFF] ^ kCrc[0][hi >> 24];
    }
    // The remaining 0 to 7 bytes are done one at a time with the plain table.
    for (; n > 0; --n, ++p) c = kCrc[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void DbCrashAt(std::uint64_t step, bool torn, int signal)
{
    // The counter is reset before the target is stored, so the armed step is counted from this
    // call.
    g_steps = 0;
    g_torn = torn;
    g_signal = signal;
    g_crashAt = step;
}

std::uint64_t DbSteps() { return g_steps.load(); }

std::string DbFileName(std::string_view name, std::string_view defaultExt)
{
    std::string given(name);
    while (!given.empty() && given.back() == ' ') given.pop_back();
    {
        std::lock_guard lock(g_resolverMutex);
        if (g_resolver) {
            // A set resolver replaces the virtual-path mapping entirely.
            given = g_resolver(given);
        } else if ((given.size() >= 2 && given[1] == ':') || given.find('\\') != std::string::npos) {
            // A drive-letter or backslash name is a virtual path of the program's.
            auto native = ToNative(given);
            // A mapping that fails for any reason other than ambiguity empties the name, which
            // then fails below as "no file name given".
            if (!native && errno == ENOTUNIQ) dbError(dbcode::Open, kAmbiguous, given, ENOTUNIQ);
            given = native.value_or(std::string());
        }
    }
    if (given.empty()) dbError(dbcode::Open, "no file name given");
    std::filesystem::path path(given);
    // "cust" becomes "cust.dbf"; "cust.old" keeps its own extension.
    if (!path.has_extension()) path += std::string(defaultExt);
    return findCaseless(path);
}

std::string DbSiblingName(const std::string& path, std::string_view ext)
{
    std::filesystem::path p(path);
    // A new file takes the case of the given file's extension (KTOOL.DBF:
    // KTOOL.DBT), where other readers look for it; an existing one is found in any case.
    const std::string own = p.extension().string();
    // Uppercase only when the extension has at least one capital letter and no small one: ".DBF"
    // gives ".DBT", while ".Dbf" and ".001" leave ext as given.
    const bool upper = std::any_of(own.begin(), own.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
                       std::none_of(own.begin(), own.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    std::string e(ext);
    if (upper) e = AsciiUpper(e);
    p.replace_extension(e);
    // An existing sibling is still found in any case; the case chosen above only matters for a new
    // file.
    return findCaseless(p);
}

void DbSetPathResolver(std::function<std::string(std::string_view)> resolver)
{
    std::lock_guard lock(g_resolverMutex);
    g_resolver = std::move(resolver);
}

}  // namespace rt
