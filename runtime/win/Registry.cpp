/*
 * Emulates the Windows registry calls on a text store file shared by the user's processes; one
 * Store per process keeps the parsed tree, the open handles and the tie to the file. Each call
 * builds a Call, which takes the store's mutex, resolves the handle, refreshes the tree from the
 * file and finds the key; reads answer from that tree. Changes go through Store::mutate, which
 * under an flock rereads the file when needed, edits a copy and replaces the file, then steps a
 * change counter mapped from the lock file. With no usable file the tree lives in memory only.
 */
#include "win/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "sys/NativeFiles.h"
#include "sys/RegularFile.h"
#include "sys/SetAside.h"
#include "win/RegistryStore.h"

namespace rt {

namespace {

constexpr const char* kStoreName = "registry.txt";
constexpr const char* kLockName = "registry.lock";
// 16u << 20 is 16,777,216 bytes; RegSetValueExA refuses larger data with ERROR_INVALID_PARAMETER.
constexpr DWORD kMaxDataSize = 16u << 20;  // keeps the store file a sane size
// The largest store read or written, in MB: it is read whole and parsed on
// the calling thread (a GUI call among them), so a store of gigabytes would
// exhaust memory or freeze the program.
constexpr unsigned kStoreLimitMB = 64;
// How long a reader trusts the change counter alone: edits made to the store
// file from outside (by hand, by an older program) are seen after this.
constexpr auto kRecheck = std::chrono::milliseconds(100);
// Generic rights that normaliseAccess maps onto key rights.
constexpr DWORD kGenericRead = 0x80000000u, kGenericWrite = 0x40000000u, kGenericAll = 0x10000000u;

// The store file's identity and state when last read or written: device, inode, size and
// modification time together tell whether the file on disk is still the one the tree came from.
// Two ids are equal only when both are valid, so an empty id never matches.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    bool valid = false;

    static FileId of(const struct stat& st)
    {
        return FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim, true};
    }
    bool operator==(const FileId& o) const
    {
        return valid && o.valid && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// Errno values map to three registry answers; any value not listed is an I/O failure.
LSTATUS fromErrno(int e)
{
    switch (e) {
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    default: return ERROR_REGISTRY_IO_FAILED;
    }
}

std::string envOr(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// KV_REGISTRY_DIR wins; else XDG_CONFIG_HOME when absolute, else HOME/.config, with the password
// entry's home when HOME is unset: HOME=/home/u gives /home/u/.config/kvlib/registry. No home at
// all gives "".
std::string defaultFolder()
{
    std::string dir = envOr("KV_REGISTRY_DIR");
    if (!dir.empty()) return dir;
    std::string config = envOr("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        std::string home = envOr("HOME");
        if (home.empty())
            if (const passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir ? pw->pw_dir : "";
        if (home.empty()) return {};
        config = home + "/.config";
    }
    return config + "/kvlib/registry";
}

bool makeFolders(const std::string& dir)
{
    if (dir.empty()) return false;
    // Makes each prefix ending before a slash, then the whole path, with mode 0700, an existing
    // level being no error: /a/b makes /a, then /a/b.
    for (std::size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        std::string part = dir.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    // An existing non-folder at the path counts as failure.
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void putLE32(std::string& s, std::size_t at, std::int32_t v)
{
    // Writes v as four little-endian bytes at `at`; -12 becomes F4 FF FF FF.
    for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
}

// Splits the 64-bit time into FILETIME's low and high halves.
FILETIME toFileTime(std::uint64_t t) { return FILETIME{DWORD(t & 0xFFFFFFFFu), DWORD(t >> 32)}; }

DWORD normaliseAccess(DWORD sam)
{
    // Only key rights and KEY_NOTIFY are kept; MAXIMUM_ALLOWED and the generic bits widen to whole
    // key rights, so kGenericRead alone becomes KEY_READ.
    DWORD a = sam & (KEY_ALL_ACCESS | KEY_NOTIFY);
    if (sam & (MAXIMUM_ALLOWED | kGenericAll)) a |= KEY_ALL_ACCESS;
    if (sam & kGenericRead) a |= KEY_READ;
    if (sam & kGenericWrite) a |= KEY_WRITE;
    return a;
}

// A handle names its key by hive and path.
struct Handle {
    // hive and path locate the key; access holds the rights granted at open; predefined marks a
    // hive handle made for one call.
    int hive = -1;
    std::vector<std::string> path;
    DWORD access = 0;
    bool predefined = false;
    reg::Key* cached = nullptr;  // valid while the tree's generation is `cachedGen`
    std::uint64_t cachedGen = 0;
};

bool predefinedHive(HKEY h, int& hive)
{
    // Predefined handles are 0x800000nn with the hive number in the low byte: 0x80000001 is hive
    // 1, which seededTree treats as HKEY_CURRENT_USER; only hives the store keeps count.
    if ((h & 0xFFFFFF00u) != 0x80000000u) return false;
    hive = int(h & 0xFF);
    return reg::IsStoredHive(hive);
}

// A new tree: each stored hive stamped now, plus WindowMetrics under hive 1 holding the six
// default font records.
reg::Tree seededTree()
{
    reg::Tree tree;
    std::uint64_t now = reg::FileTimeNow();
    for (int i = 0; i < reg::kHiveCount; ++i)
        if (reg::IsStoredHive(i)) tree.hive(i).lastWrite = now;
    reg::Key* k = &tree.hive(1);  // HKEY_CURRENT_USER
    for (const char* n : {"Control Panel", "Desktop", "WindowMetrics"}) {
        k = &k->addChild(n);
        k->lastWrite = now;
    }
    for (const char* n : {"CaptionFont", "SmCaptionFont", "MenuFont", "StatusFont", "MessageFont", "IconFont"})
        k->setValue(n, REG_BINARY, RegistryDefaultFontRecord(n));
    return tree;
}

class Store {
public:

    std::string storeFile() const { return m_folder + "/" + kStoreName; }
    // Megabytes to bytes: the default 64 gives 67,108,864.
    off_t limitBytes() const { return off_t(m_limitMB) << 20; }
    std::string lockFile() const { return m_folder + "/" + kLockName; }

    // The folder is fixed at the first call after a reset, from the override when one is set.
    void chooseFolder()
    {
        if (m_folderChosen) return;
        m_folder = m_overridden ? m_override : defaultFolder();
        m_folderChosen = true;
    }

    void mapCounter()
    {
        // Mapped once; without a folder or lock file the counter stays null, count() answers 0 and
        // refresh stats the file on every call.
        if (m_counter || m_folder.empty() || !makeFolders(m_folder)) return;
        int fd = openLock();
        if (fd < 0) return;
        // The counter's bytes must be on the disk before they are mapped: a
        // page the disk cannot give kills the process at the first touch.
        // Reserving them keeps what others wrote there.
        bool sized = ::fallocate(fd, 0, 0, 8) == 0;
        // Where fallocate is not offered, the file is grown to 8 bytes with ftruncate unless it
        // already has them.
        if (!sized && (errno == EOPNOTSUPP || errno == ENOSYS)) {
            struct stat st;
            sized = ::fstat(fd, &st) == 0 && (st.st_size >= 8 || ::ftruncate(fd, 8) == 0);
        }
        void* p = sized ? ::mmap(nullptr, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
        ::close(fd);
        if (p != MAP_FAILED) m_counter = static_cast<std::uint64_t*>(p);
    }

    std::uint64_t count() const
    {
        // atomic_ref, because other processes step the same eight bytes.
        return m_counter ? std::atomic_ref<std::uint64_t>(*m_counter).load(std::memory_order_acquire) : 0;
    }

    void bump()
    {
        if (m_counter) std::atomic_ref<std::uint64_t>(*m_counter).fetch_add(1, std::memory_order_acq_rel);
    }

    // Forgets all that belongs to the current folder, handles included, and steps the generation
    // so no cached key pointer is used again.
    void reset()
    {
        if (m_counter) ::munmap(m_counter, 8);
        m_counter = nullptr;
        m_seenCount = 0;
        m_lastCheck = {};
        m_swept = false;
        m_handles.clear();
        m_tree = reg::Tree();
        m_loaded = false;
        m_memoryOnly = false;
        m_id = FileId{};
        m_folderChosen = false;
        ++m_generation;
    }

    // Every new m_tree steps m_generation, which makes keyOf look keys up again.
    void install(reg::Tree t, FileId fid)
    {
        m_tree = std::move(t);
        m_id = fid;
        m_loaded = true;
        m_memoryOnly = false;
        ++m_generation;
    }

    // Makes sure `tree` is what the store file holds now.
    LSTATUS refresh()
    {
        chooseFolder();
        if (m_memoryOnly) return ERROR_SUCCESS;
        mapCounter();
        if (!m_swept) sweep();
        const auto now = std::chrono::steady_clock::now();
        const std::uint64_t c = count();
        // Fast path: loaded, counter mapped, count unchanged and the last check under kRecheck
        // ago; otherwise the file is stat'ed, which catches hand edits within 100 ms.
        if (m_loaded && m_counter && c == m_seenCount && now - m_lastCheck < kRecheck) return ERROR_SUCCESS;
        LSTATUS r = refreshByStat();
        // Count and time are remembered only after a successful check against the file.
        if (r == ERROR_SUCCESS && !m_memoryOnly) {
            m_seenCount = c;
            m_lastCheck = now;
        }
        return r;
    }

    LSTATUS refreshByStat()
    {
        struct stat st;
        if (::stat(storeFile().c_str(), &st) == 0) {
            // A file with an unchanged FileId is not read again.
            if (m_loaded && FileId::of(st) == m_id) return ERROR_SUCCESS;
            return readStore(false);
        }
        if (errno == ENOENT) return startStore();
        // A file that cannot be stat'ed for another reason leaves a loaded tree as it is; only
        // before the first load does the store go to memory.
        if (!m_loaded) runInMemory(std::strerror(errno));
        return ERROR_SUCCESS;
    }

    // Reads the store file; a damaged one is put aside and replaced (under the
    // lock when `locked`, else the lock is taken for that).
    LSTATUS readStore(bool locked)
    {
        int fd = OpenRegularFile(storeFile().c_str(), O_RDONLY);
        if (fd < 0) {
            // A missing file leaves the tree as it is under the lock; without the lock a new store
            // is started.
            if (errno == ENOENT) return locked ? ERROR_SUCCESS : startStore();
            int e = errno;
            if (!m_loaded) runInMemory(std::strerror(e));
            // Reading callers get success and keep what they have; a caller holding the lock gets
            // the error.
            return locked ? fromErrno(e) : ERROR_SUCCESS;
        }
        struct stat st;
        std::string text;
        bool ok = ::fstat(fd, &st) == 0;
        // An oversized file is never read, and is reported once per file state; a caller holding
        // the lock gets ERROR_REGISTRY_IO_FAILED.
        if (ok && st.st_size > limitBytes()) {
            ::close(fd);
            report(FileId::of(st), "is larger than " + std::to_string(m_limitMB) +
                                       " MB, the most a store may hold; it is left as it is and the registry is kept "
                                       "in memory only");
            runInMemory({});
            return locked ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS;
        }
        if (ok) {
            text.resize(std::size_t(st.st_size));
            std::size_t got = 0;
            while (got < text.size()) {
                ssize_t n = ::read(fd, text.data() + got, text.size() - got);
                // EINTR retries; a read of 0 (the file shrank meanwhile) ends the loop, and the
                // size test below then fails.
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                got += std::size_t(n);
            }
            ok = got == text.size();
        }
        int e = errno;
        ::close(fd);
        if (!ok) {
            if (!m_loaded) runInMemory(std::strerror(e));
            return locked ? fromErrno(e) : ERROR_SUCCESS;
        }
        reg::Tree parsed;
        std::string why;
        if (reg::Parse(text, parsed, why)) {
            install(std::move(parsed), FileId::of(st));
            return ERROR_SUCCESS;
        }
        // A file that does not parse is set aside and replaced, yet this call still answers
        // ERROR_REGISTRY_CORRUPT.
        putAside(FileId::of(st), why, locked);
        return ERROR_REGISTRY_CORRUPT;
    }

    // No store file yet: a new one with the seeded keys.
    LSTATUS startStore()
    {
        int lock = takeLock();
        if (lock < 0) {
            runInMemory(std::strerror(errno));
            return ERROR_SUCCESS;
        }
        LSTATUS r = startStoreLocked();
        releaseLock(lock);
        return r;
    }

    LSTATUS startStoreLocked()
    {
        struct stat st;
        if (::stat(storeFile().c_str(), &st) == 0) return readStore(true);  // another process was first
        reg::Tree t = seededTree();
        FileId fid;
        // fresh gives the new file mode 0600.
        int e = writeStore(t, fid, true);
        if (e != 0) {
            // A store that cannot be written still answers success; the seeded tree then lives in
            // memory.
            runInMemory(std::strerror(e));
            return ERROR_SUCCESS;
        }
        install(std::move(t), fid);
        return ERROR_SUCCESS;
    }

    void putAside(const FileId& seen, const std::string& why, bool locked)
    {
        int lock = locked ? -1 : takeLock();
        if (!locked && lock < 0) {
            report(seen, "cannot be read (" + why + ") and cannot be replaced (" + std::strerror(errno) +
                             "); it is left as it is and the registry is kept in memory only");
            runInMemory({});
            return;
        }
        struct stat st;
        std::string file = storeFile();
        // Set aside only while the file is still the damaged one seen, compared by FileId.
        if (::stat(file.c_str(), &st) == 0 && FileId::of(st) == seen) {
            std::string aside;
            if (int e = SetAside(file, aside); e == 0) {
                report(seen, "cannot be read (" + why + "); it was kept as " + aside + " and a new store was started");
                startStoreLocked();
            } else {
                report(seen, "cannot be read (" + why + ") and cannot be put aside (" + std::strerror(e) +
                                 "); it is left as it is and the registry is kept in memory only");
                runInMemory({});
            }
        } else {
            readStore(true);  // replaced meanwhile by another process: take that one
        }
        if (!locked) releaseLock(lock);
    }

    void report(const FileId& fid, const std::string& what)
    {
        // The tuple holds FileId's fields, so each file state is reported once however often it is
        // read.
        if (!m_reported.insert({fid.dev, fid.ino, fid.size, fid.mtime.tv_sec, fid.mtime.tv_nsec}).second) return;
        std::fprintf(stderr, "kvlib: the registry store %s %s\n", storeFile().c_str(), what.c_str());
    }

    void runInMemory(const std::string& why)
    {
        // Printed only before anything is loaded and memory mode is on; an empty why stays silent.
        if (!why.empty() && !m_memoryOnly && !m_loaded)
            std::fprintf(stderr, "kvlib: the registry store in %s cannot be used (%s); settings are kept in memory only\n",
                         m_folder.empty() ? "(no folder)" : m_folder.c_str(), why.c_str());
        // A loaded tree is kept; only a store with nothing yet starts from the seeded tree.
        if (!m_loaded) {
            m_tree = seededTree();
            ++m_generation;
        }
        m_loaded = true;
        m_memoryOnly = true;
        m_id = FileId{};
    }

    // The lock file is never a link: another user's link must not make us
    // create or lock a file elsewhere.
    int openLock() const { return ::open(lockFile().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600); }

    int takeLock()
    {
        if (!makeFolders(m_folder)) return -1;
        int fd = openLock();
        if (fd < 0) return -1;
        // Waits for the exclusive lock; a signal retries, any other error closes the descriptor
        // and keeps errno for the caller.
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        return fd;
    }

    static void releaseLock(int fd)
    {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }

    // The temporary stores of writers killed mid-write go; while a writer
    // that runs has one, a later call looks again.
    void sweep()
    {
        // m_swept stays false while RemoveStaleTemporaries answers false, so the next refresh or
        // mutate tries again.
        if (!m_folder.empty()) m_swept = RemoveStaleTemporaries(m_folder);
    }

    // Writes the tree durably in place of the store; 0 or an errno value.
    // The store is the user's file: one made read-only is refused, a link
    // to it keeps leading there, and a new one is the user's alone.
    int writeStore(const reg::Tree& t, FileId& fid, bool fresh = false)
    {
        std::string text = reg::Serialize(t);
        // A text over the limit is not written, since readStore would refuse it.
        if (off_t(text.size()) > limitBytes()) return EFBIG;  // no store that could not be read back
        if (int e = ReplaceUserFile(storeFile(), [&](int fd) {
                if (fresh && ::fchmod(fd, 0600) != 0) return errno;
                return WriteAll(fd, text);
            }, false))
            return e;
        // Stepped only once the new file is in place, so a reader seeing the new count finds the
        // new file.
        bump();
        struct stat st;
        // The id comes from the new file, so this process does not read back what it just wrote.
        if (::stat(storeFile().c_str(), &st) != 0) return errno;
        fid = FileId::of(st);
        return 0;
    }

    // Runs `change` on a copy of the store as it is on disk now, under the
    // lock, and writes the result when `change` succeeded and changed it.
    LSTATUS mutate(const std::function<LSTATUS(reg::Tree&, bool& changed)>& change)
    {
        chooseFolder();
        int lock = takeLock();
        if (lock < 0) return fromErrno(errno);
        if (!m_swept) sweep();
        LSTATUS r = ERROR_SUCCESS;
        struct stat st;
        if (::stat(storeFile().c_str(), &st) == 0) {
            // Read again under the lock unless the tree came from exactly this file, so the change
            // applies to what is on disk now.
            if (!m_loaded || m_memoryOnly || !(FileId::of(st) == m_id)) r = readStore(true);
        } else if (errno == ENOENT) {
            r = startStoreLocked();
        } else {
            r = fromErrno(errno);
        }
        // Memory-only mode refuses every change with ERROR_ACCESS_DENIED.
        if (r == ERROR_SUCCESS && m_memoryOnly) r = ERROR_ACCESS_DENIED;
        if (r == ERROR_SUCCESS) {
            // The change works on a clone: when it or the write fails, m_tree stays as it was.
            reg::Tree work = m_tree.clone();
            bool changed = false;
            r = change(work, changed);
            if (r == ERROR_SUCCESS && changed) {
                FileId fid;
                int e = writeStore(work, fid);
                if (e == 0) install(std::move(work), fid);
                else r = fromErrno(e);
            }
        }
        releaseLock(lock);
        return r;
    }

    // ---- handles

    HKEY addHandle(Handle h)
    {
        // The first free slot is reused and a handle is its index plus 1, so 0 is never a handle:
        // with slots {A, free, B} the next handle is 2.
        for (std::size_t i = 0; i < m_handles.size(); ++i)
            if (!m_handles[i]) {
                m_handles[i] = std::move(h);
                return HKEY(i + 1);
            }
        m_handles.push_back(std::move(h));
        return HKEY(m_handles.size());
    }

    // The handle behind hKey, or null with the code to answer.
    Handle* handle(HKEY hKey, Handle& scratch, LSTATUS& err)
    {
        int hive = -1;
        if (predefinedHive(hKey, hive)) {
            // A hive handle becomes a full-access handle with an empty path, made afresh each
            // call.
            scratch = Handle{hive, {}, KEY_ALL_ACCESS, true, nullptr, 0};
            return &scratch;
        }
        // Handles past the list or in a freed slot are invalid.
        if (hKey == 0 || hKey > m_handles.size() || !m_handles[hKey - 1]) {
            err = ERROR_INVALID_HANDLE;
            return nullptr;
        }
        return &*m_handles[hKey - 1];
    }

    reg::Key* keyOf(Handle& h)
    {
        // The cached pointer counts only in the generation it was found in; each install, reset or
        // new memory tree invalidates it.
        if (h.cached && h.cachedGen == m_generation) return h.cached;
        h.cached = m_tree.find(h.hive, h.path);
        h.cachedGen = m_generation;
        return h.cached;
    }

    std::mutex& mutex() { return m_mutex; }
    reg::Tree& tree() { return m_tree; }
    // Another folder for the store, read afresh at the next call ("" for the default).
    void useFolder(std::string_view folder)
    {
        reset();
        m_override = std::string(folder);
        m_overridden = !folder.empty();
    }
    // 0 restores the default 64 MB.
    void setLimit(unsigned megabytes) { m_limitMB = megabytes ? megabytes : kStoreLimitMB; }
    int openHandles() const
    {
        return int(std::count_if(m_handles.begin(), m_handles.end(), [](const auto& h) { return h.has_value(); }));
    }
    LSTATUS closeHandle(HKEY hKey)
    {
        if (hKey == 0 || hKey > m_handles.size() || !m_handles[hKey - 1]) return ERROR_INVALID_HANDLE;
        m_handles[hKey - 1].reset();
        while (!m_handles.empty() && !m_handles.back()) m_handles.pop_back();
        return ERROR_SUCCESS;
    }

private:
    std::mutex m_mutex;

    // ---- state, all under `m_mutex`
    std::string m_override;
    bool m_overridden = false;
    std::string m_folder;
    bool m_folderChosen = false;
    reg::Tree m_tree;
    bool m_loaded = false;
    bool m_memoryOnly = false;  // no store file could be made: reads work, writes fail
    FileId m_id;
    // Starts at 1, so a new handle's cachedGen of 0 never matches.
    std::uint64_t m_generation = 1;
    std::vector<std::optional<Handle>> m_handles;
    // The store files told of, by their state too: a file made later under a
    // number the system gave again is another file.
    std::set<std::tuple<dev_t, ino_t, off_t, time_t, long>> m_reported;
    // A change counter that every process shares through the first eight
    // bytes of the lock file: a writer steps it after each rename, so a
    // reader whose count is current needs no stat of the store file.
    std::uint64_t* m_counter = nullptr;
    std::uint64_t m_seenCount = 0;
    std::chrono::steady_clock::time_point m_lastCheck{};
    bool m_swept = false;  // the temporary files of dead writers are gone

    unsigned m_limitMB = kStoreLimitMB;
};

Store& store()
{
    // One store per process, made at first use.
    static Store s;
    return s;
}

// The common start of a call on an open key: the handle, the store read
// afresh, the access checked and the key found.
struct Call {
    Store& s = store();
    // Held for the whole call, so the tree and the handle and key pointers stay valid until it
    // returns.
    std::unique_lock<std::mutex> lock{s.mutex()};
    Handle scratch;
    Handle* h = nullptr;
    reg::Key* key = nullptr;

    LSTATUS begin(HKEY hKey, DWORD needAccess)
    {
        LSTATUS err = ERROR_SUCCESS;
        h = s.handle(hKey, scratch, err);
        if (!h) return err;
        // Every bit of needAccess must be granted; begin(h, 0) checks none.
        if ((h->access & needAccess) != needAccess) return ERROR_ACCESS_DENIED;
        if (LSTATUS r = s.refresh(); r != ERROR_SUCCESS) return r;
        key = s.keyOf(*h);
        // A handle whose key was deleted, here or by another process, answers ERROR_KEY_DELETED.
        return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
    }
};

// Copies a name into a caller's buffer counted in characters with the zero.
LSTATUS copyName(const std::string& name, char* buf, DWORD* cch)
{
    if (!buf || !cch) return ERROR_INVALID_PARAMETER;
    // The zero must fit too; on success *cch is the length without it: "Run" needs *cch of 4 or
    // more and leaves 3.
    if (name.size() + 1 > *cch) return ERROR_MORE_DATA;
    std::memcpy(buf, name.data(), name.size());
    buf[name.size()] = '\0';
    *cch = DWORD(name.size());
    return ERROR_SUCCESS;
}

LSTATUS copyData(const std::string& data, unsigned char* buf, DWORD* cb)
{
    // Without a size pointer only a null buffer is allowed, and nothing is reported.
    if (!cb) return buf ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    DWORD need = DWORD(data.size());
    // A null buffer only asks the size; a short one gets the size needed and ERROR_MORE_DATA, with
    // nothing copied.
    if (buf && *cb < need) {
        *cb = need;
        return ERROR_MORE_DATA;
    }
    if (buf && need) std::memcpy(buf, data.data(), need);
    *cb = need;
    return ERROR_SUCCESS;
}

std::string textOf(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

// ---- keys ---------------------------------------------------------------------

LSTATUS RegOpenKeyExA(HKEY hKey, const char* lpSubKey, DWORD, DWORD samDesired, HKEY* phkResult)
{
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = 0;
    // *phkResult stays 0 on every failure after this.
    Call c;
    if (LSTATUS r = c.begin(hKey, 0); r != ERROR_SUCCESS) return r;
    std::vector<std::string> names;
    if (!reg::SplitPath(textOf(lpSubKey), names)) return ERROR_BAD_PATHNAME;
    // The new handle starts at the base key with the rights asked for, not those of the base
    // handle.
    Handle h{c.h->hive, c.h->path, normaliseAccess(samDesired), false, nullptr, 0};
    reg::Key* k = c.key;
    for (const std::string& n : names) {
        k = k->child(n);
        if (!k) return ERROR_FILE_NOT_FOUND;
        // The store's spelling of each name is kept, not the caller's.
        h.path.push_back(k->name);
    }
    *phkResult = c.s.addHandle(std::move(h));
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY hKey, const char* lpSubKey, DWORD Reserved, const char* lpClass, DWORD,
                        DWORD samDesired, const void*, HKEY* phkResult, DWORD* lpdwDisposition)
{
    if (!phkResult || Reserved != 0) return ERROR_INVALID_PARAMETER;
    *phkResult = 0;
    std::string cls = textOf(lpClass);
    if (cls.size() > reg::kMaxClassLength) return ERROR_INVALID_PARAMETER;
    Call c;
    if (LSTATUS r = c.begin(hKey, 0); r != ERROR_SUCCESS) return r;
    std::vector<std::string> names;
    // The base path and the new names together may not pass kMaxKeyDepth.
    if (!reg::SplitPath(textOf(lpSubKey), names) || c.h->path.size() + names.size() > reg::kMaxKeyDepth)
        return ERROR_BAD_PATHNAME;
    Handle h{c.h->hive, c.h->path, normaliseAccess(samDesired), false, nullptr, 0};

    // An existing key opens without the lock.
    reg::Key* k = c.key;
    for (const std::string& n : names)
        if (k) k = k->child(n);
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    if (!k) {
        // Creating needs KEY_CREATE_SUB_KEY on the base handle; opening an existing key needs no
        // right.
        if (!(c.h->access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
        Handle base = *c.h;
        bool made = false;
        // The walk runs again on the fresh copy inside mutate, since another process may have made
        // or removed keys since the walk above.
        LSTATUS r = c.s.mutate([&](reg::Tree& tree, bool& changed) {
            reg::Key* key = tree.find(base.hive, base.path);
            if (!key) return ERROR_KEY_DELETED;
            std::uint64_t now = reg::FileTimeNow();
            for (const std::string& n : names) {
                if (reg::Key* sub = key->child(n)) {
                    key = sub;
                    continue;
                }
                key->lastWrite = now;
                key = &key->addChild(n);
                key->lastWrite = now;
                changed = true;
            }
            // Once one key is created all later ones are new, so the class goes only on a key
            // created by this call.
            if (changed) key->cls = cls;
            made = changed;
            return ERROR_SUCCESS;
        });
        if (r != ERROR_SUCCESS) return r;
        if (made) disposition = REG_CREATED_NEW_KEY;
    }
    // The handle keeps the names as the store spells them.
    k = c.s.tree().find(h.hive, h.path);
    // mutate installed a new tree, so the walk uses it; a key removed meanwhile answers
    // ERROR_KEY_DELETED.
    for (const std::string& n : names) {
        k = k ? k->child(n) : nullptr;
        if (!k) return ERROR_KEY_DELETED;
        h.path.push_back(k->name);
    }
    *phkResult = c.s.addHandle(std::move(h));
    if (lpdwDisposition) *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY hKey)
{
    int hive = -1;
    // Closing a hive handle does nothing and succeeds.
    if (predefinedHive(hKey, hive)) return ERROR_SUCCESS;
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex());
    return s.closeHandle(hKey);
}

LSTATUS RegQueryInfoKeyA(HKEY hKey, char* lpClass, DWORD* lpcchClass, DWORD* lpReserved, DWORD* lpcSubKeys,
                         DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues,
                         DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor,
                         FILETIME* lpftLastWriteTime)
{
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    Call c;
    if (LSTATUS r = c.begin(hKey, 0); r != ERROR_SUCCESS) return r;
    const reg::Key& k = *c.key;
    if (lpClass) {
        if (!lpcchClass) return ERROR_INVALID_PARAMETER;
        // An empty class fits any buffer, even one counted as 0.
        if (k.cls.empty()) {
            // Nothing is written into a buffer counted as 0.
            if (*lpcchClass > 0) lpClass[0] = '\0';
            *lpcchClass = 0;
        } else if (LSTATUS r = copyName(k.cls, lpClass, lpcchClass); r != ERROR_SUCCESS) {
            return r;
        }
    } else if (lpcchClass) {
        *lpcchClass = DWORD(k.cls.size());
    }
    DWORD maxSub = 0, maxClass = 0, maxName = 0, maxData = 0;
    // The maxima are byte lengths without the zero, over direct subkeys and values only.
    for (const auto& s : k.subkeys) {
        maxSub = std::max<DWORD>(maxSub, DWORD(s->name.size()));
        maxClass = std::max<DWORD>(maxClass, DWORD(s->cls.size()));
    }
    for (const auto& v : k.values) {
        maxName = std::max<DWORD>(maxName, DWORD(v.name.size()));
        maxData = std::max<DWORD>(maxData, DWORD(v.data.size()));
    }
    if (lpcSubKeys) *lpcSubKeys = DWORD(k.subkeys.size());
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = maxClass;
    if (lpcValues) *lpcValues = DWORD(k.values.size());
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = toFileTime(k.lastWrite);
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD* lpReserved, char* lpClass,
                      DWORD* lpcchClass, FILETIME* lpftLastWriteTime)
{
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    Call c;
    if (LSTATUS r = c.begin(hKey, KEY_ENUMERATE_SUB_KEYS); r != ERROR_SUCCESS) return r;
    // The index is the subkey's place in the key's list; past the end, ERROR_NO_MORE_ITEMS ends
    // the enumeration.
    if (dwIndex >= c.key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const reg::Key& sub = *c.key->subkeys[dwIndex];
    if (LSTATUS r = copyName(sub.name, lpName, lpcchName); r != ERROR_SUCCESS) return r;
    if (lpClass)
        if (LSTATUS r = copyName(sub.cls, lpClass, lpcchClass); r != ERROR_SUCCESS) return r;
    if (lpftLastWriteTime) *lpftLastWriteTime = toFileTime(sub.lastWrite);
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteKeyA(HKEY hKey, const char* lpSubKey)
{
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    Call c;
    if (LSTATUS r = c.begin(hKey, 0); r != ERROR_SUCCESS) return r;
    std::vector<std::string> names;
    if (!reg::SplitPath(lpSubKey, names)) return ERROR_BAD_PATHNAME;
    std::vector<std::string> path = c.h->path;
    path.insert(path.end(), names.begin(), names.end());
    // The full path is the base path plus names; an empty one is the hive, which cannot be
    // deleted.
    if (path.empty()) return ERROR_ACCESS_DENIED;  // a hive
    int hive = c.h->hive;
    return c.s.mutate([&](reg::Tree& tree, bool& changed) {
        std::vector<std::string> parentPath(path.begin(), path.end() - 1);
        reg::Key* parent = tree.find(hive, parentPath);
        reg::Key* target = parent ? parent->child(path.back()) : nullptr;
        // ERROR_KEY_DELETED when the handle's own key was the target (no names given), else
        // ERROR_FILE_NOT_FOUND.
        if (!target) return names.empty() ? ERROR_KEY_DELETED : ERROR_FILE_NOT_FOUND;
        // Only a key without subkeys can be deleted.
        if (!target->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->removeChild(path.back());
        parent->lastWrite = reg::FileTimeNow();
        changed = true;
        return ERROR_SUCCESS;
    });
}

// ---- values -------------------------------------------------------------------

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                      DWORD* lpType, unsigned char* lpData, DWORD* lpcbData)
{
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    Call c;
    if (LSTATUS r = c.begin(hKey, KEY_QUERY_VALUE); r != ERROR_SUCCESS) return r;
    if (dwIndex >= c.key->values.size()) return ERROR_NO_MORE_ITEMS;
    const reg::Value& v = c.key->values[dwIndex];
    if (LSTATUS r = copyName(v.name, lpValueName, lpcchValueName); r != ERROR_SUCCESS) return r;
    if (lpType) *lpType = v.type;
    return copyData(v.data, lpData, lpcbData);
}

LSTATUS RegQueryValueExA(HKEY hKey, const char* lpValueName, DWORD* lpReserved, DWORD* lpType,
                         unsigned char* lpData, DWORD* lpcbData)
{
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    Call c;
    if (LSTATUS r = c.begin(hKey, KEY_QUERY_VALUE); r != ERROR_SUCCESS) return r;
    const reg::Value* v = c.key->value(textOf(lpValueName));
    if (!v) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = v->type;
    return copyData(v->data, lpData, lpcbData);
}

LSTATUS RegSetValueExA(HKEY hKey, const char* lpValueName, DWORD Reserved, DWORD dwType, const unsigned char* lpData,
                       DWORD cbData)
{
    std::string name = textOf(lpValueName);
    // Null data with a nonzero size, data over 16 MB or a name over kMaxValueNameLength are
    // refused before the lock is taken.
    if (Reserved != 0 || (!lpData && cbData) || cbData > kMaxDataSize || name.size() > reg::kMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    Call c;
    if (LSTATUS r = c.begin(hKey, KEY_SET_VALUE); r != ERROR_SUCCESS) return r;
    // The bytes are copied before mutate; with null lpData the value is empty.
    std::string data(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    Handle h = *c.h;
    return c.s.mutate([&](reg::Tree& tree, bool& changed) {
        reg::Key* key = tree.find(h.hive, h.path);
        if (!key) return ERROR_KEY_DELETED;
        // changed is always set, so even the same data rewrites the file and updates lastWrite.
        key->setValue(name, dwType, std::move(data));
        key->lastWrite = reg::FileTimeNow();
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueA(HKEY hKey, const char* lpValueName)
{
    std::string name = textOf(lpValueName);
    Call c;
    if (LSTATUS r = c.begin(hKey, KEY_SET_VALUE); r != ERROR_SUCCESS) return r;
    Handle h = *c.h;
    return c.s.mutate([&](reg::Tree& tree, bool& changed) {
        reg::Key* key = tree.find(h.hive, h.path);
        if (!key) return ERROR_KEY_DELETED;
        // A missing value answers ERROR_FILE_NOT_FOUND, and the file is not written.
        if (!key->removeValue(name)) return ERROR_FILE_NOT_FOUND;
        key->lastWrite = reg::FileTimeNow();
        changed = true;
        return ERROR_SUCCESS;
    });
}

// ---- the store ----------------------------------------------------------------

std::string RegistryStoreFile()
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex());
    // Fixes the folder choice if not yet made, so the answer is where the next call will look.
    s.chooseFolder();
    return s.storeFile();
}

void RegistryUseFolder(std::string_view folder)
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex());
    // Resets the whole store, so every handle opened until now becomes invalid.
    s.useFolder(folder);
}

void RegistrySetStoreLimit(unsigned megabytes)
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex());
    s.setLimit(megabytes);
}

int RegistryOpenHandleCount()
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex());
    return s.openHandles();
}

std::string RegistryDefaultFontRecord(std::string_view valueName)
{
    static constexpr std::string_view names[] = {"CaptionFont", "SmCaptionFont", "MenuFont",
                                                 "StatusFont",  "MessageFont",   "IconFont"};
    // Names match as reg::NameEquals decides; an unknown name gives an empty record.
    auto it = std::find_if(std::begin(names), std::end(names), [&](std::string_view n) { return reg::NameEquals(n, valueName); });
    if (it == std::end(names)) return {};
    bool bold = it - std::begin(names) < 2;  // the two title-bar fonts
    // LOGFONTW: five 32-bit numbers, eight bytes, 32 UTF-16 units of face name.
    std::string rec(92, '\0');
    // lfHeight -12: 9 points × 96 / 72 = 12 pixels, negative as LOGFONT asks for a character
    // height.
    putLE32(rec, 0, -12);  // 9 points at 96 dots per inch
    // lfWeight at offset 16: 700 for the two caption fonts, 400 for the others.
    putLE32(rec, 16, bold ? 700 : 400);
    const std::string_view face = "Arial";
    // Each ASCII letter becomes a little-endian UTF-16 unit from offset 28, its high byte left
    // zero.
    for (std::size_t i = 0; i < face.size(); ++i) rec[28 + 2 * i] = face[i];
    return rec;
}

}  // namespace rt
