// A file that this process cannot delete, for tests of deletions that must
// stop: read-only for an ordinary user, immutable for root (who may delete
// read-only files). Made deletable again when the object goes.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace kvtest {

class Undeletable {
public:
    explicit Undeletable(std::string path) : m_path(std::move(path)) { set(true); }
    ~Undeletable() { set(false); }
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;
    // False when the file system cannot make it so (the test should be skipped).
    bool ok() const { return m_ok; }

private:
    void set(bool on)
    {
        if (::geteuid() != 0) {
            m_ok = ::chmod(m_path.c_str(), on ? 0444 : 0644) == 0;
            return;
        }
        int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        m_ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (m_ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            m_ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0) ::close(fd);
    }
    std::string m_path;
    bool m_ok = false;
};

}  // namespace kvtest
