// A file of the table engine: exact reads and writes at offsets, and byte-range
// locks of the open file description (fcntl F_OFD_SETLK), which conflict between
// two opens in one process as well as between processes. Every failure is an
// rt::RuntimeError naming the file.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rt {

class DbFile {
public:
    // Create: read-write, made when missing (not emptied); a symbolic link of
    // that name is not followed but refused (ELOOP), so that making a file
    // never writes over the one the link points at. CreateNew: made here and
    // now; an existing file or link of that name fails with EEXIST.
    enum class Mode { Read, ReadWrite, Create, CreateNew };

    DbFile() = default;
    DbFile(std::string path, Mode mode);
    ~DbFile();
    DbFile(DbFile&& o) noexcept;
    DbFile& operator=(DbFile&& o) noexcept;
    DbFile(const DbFile&) = delete;
    DbFile& operator=(const DbFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool writable() const { return m_writable; }
    const std::string& path() const { return m_path; }
    // Whether the open file is still the one its path names: false once it
    // was moved, removed or replaced by another file (whatever the current
    // folder is now).
    bool stillAtPath() const;

    std::uint64_t size() const;
    // Reads exactly n bytes; a file that ends before is reported as truncated.
    void readAt(std::uint64_t offset, void* buf, std::size_t n) const;
    // Reads up to n bytes; returns how many were there.
    std::size_t readSome(std::uint64_t offset, void* buf, std::size_t n) const;
    void writeAt(std::uint64_t offset, const void* buf, std::size_t n);
    void truncate(std::uint64_t size);
    void sync();
    void close();

    // Makes the file `path` with `bytes` as its whole content, or nothing,
    // through the one durable write (over an existing file only with replace;
    // otherwise EEXIST). The new file is synced either way. A writer killed
    // meanwhile leaves no part under the name; its temporary file is swept by
    // the next one.
    static void placeWhole(const std::string& path, std::string_view bytes, bool replace);

    // Byte-range locks; exclusive needs a file open for writing. With wait the
    // call blocks until the lock is free; without, it answers false at once.
    bool lock(std::uint64_t offset, std::uint64_t len, bool exclusive, bool wait);
    void unlock(std::uint64_t offset, std::uint64_t len);

private:
    int m_fd = -1;
    bool m_writable = false;
    std::string m_path;
    std::string m_absolute;  // the path as it was meant when the file was opened
};

// CRC-32 (the zip polynomial) of the engine's checksums.
std::uint32_t DbCrc32(const void* data, std::size_t n);

// Crash tests. Every write, sync, size change and rename of the engine's files
// is a step, counted process-wide from 1. With DbCrashAt(n) the process sends
// itself the signal (SIGKILL; SIGSTOP lets a test look, then go on) at step n:
// before it runs, or, torn, after a write that crosses a 4 KiB page of the
// file has written up to that page's end, as the kernel may leave a write
// whose writer was killed. 0 turns it off.
void DbCrashAt(std::uint64_t step, bool torn = false, int signal = SIGKILL);
std::uint64_t DbSteps();

// The file name the engine uses for a name given by a caller: the default
// extension added when the name has none, the path passed through the resolver
// (DbSetPathResolver), and an existing file of the same name in another case
// taken when the exact name does not exist.
std::string DbFileName(std::string_view name, std::string_view defaultExt);

// The same base name with another extension (memo beside table), matched as
// above; a name not there yet takes the case of the path's extension.
std::string DbSiblingName(const std::string& path, std::string_view ext);

// Maps the names callers give (for example virtual Windows paths) to real paths.
// The default leaves them unchanged. Process-wide; set it before tables are used.
void DbSetPathResolver(std::function<std::string(std::string_view)> resolver);

}  // namespace rt
