// A mount for the time of a test: a bind mount of a folder, or a tmpfs of a
// given size (a second file system, or a full one). Mounting needs root (or a
// mount namespace of one's own): where it is not permitted, ok() is false and
// the test skips with skipReason().
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kvtest {

class TestMount {
public:
    static TestMount Bind(const std::string& source, const std::string& point)
    {
        return TestMount(point, ::mount(source.c_str(), point.c_str(), nullptr, MS_BIND, nullptr));
    }
    // A bind mount that refuses every write, root's included.
    static TestMount BindReadOnly(const std::string& source, const std::string& point)
    {
        TestMount m = Bind(source, point);
        if (m.ok() && ::mount(nullptr, point.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            m.m_error = errno;
            ::umount2(point.c_str(), MNT_DETACH);
        }
        return m;
    }
    static TestMount Tmpfs(const std::string& point, std::size_t bytes)
    {
        std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        return TestMount(point, ::mount("kvtest", point.c_str(), "tmpfs", 0, options.c_str()));
    }
    TestMount(TestMount&& o) noexcept : m_point(std::move(o.m_point)), m_error(o.m_error) { o.m_error = -1; }
    TestMount(const TestMount&) = delete;
    TestMount& operator=(const TestMount&) = delete;
    ~TestMount()
    {
        if (m_error == 0) ::umount2(m_point.c_str(), MNT_DETACH);
    }

    bool ok() const { return m_error == 0; }
    std::string skipReason() const
    {
        return "mounting is not permitted here (" + std::string(std::strerror(m_error)) +
               "): run the tests as root to check what crosses mounts";
    }

private:
    TestMount(std::string point, int result) : m_point(std::move(point)), m_error(result == 0 ? 0 : errno) {}
    std::string m_point;
    int m_error;
};

// A tmpfs of a few pages at `point` (made when missing), full once fill()
// has taken its last byte, with room again after free().
class SmallDisk {
public:
    SmallDisk(const std::string& point, std::size_t bytes)
        : m_filler(point + "/filler"), m_mount(mountAt(point, bytes))
    {
    }
    bool ok() const { return m_mount.ok(); }
    std::string skipReason() const { return m_mount.skipReason(); }
    void fill()
    {
        const int fd = ::open(m_filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {}
        while (::write(fd, "x", 1) > 0) {}
        ::close(fd);
    }
    void free() { ::unlink(m_filler.c_str()); }

private:
    static TestMount mountAt(const std::string& point, std::size_t bytes)
    {
        ::mkdir(point.c_str(), 0755);
        return TestMount::Tmpfs(point, bytes);
    }
    std::string m_filler;
    TestMount m_mount;
};

}  // namespace kvtest
