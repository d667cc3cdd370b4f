// A disk that can lose its power: an ext4 file system in an image file, on a
// loop device, for tests of what a write leaves after a power cut. cut()
// copies the image as the device holds it at that moment (what the kernel
// has written to it, nothing of what it still keeps in memory) and mounts
// the copy read-only, its journal replayed as at the next start.
//
// Mounted without the guess with which ext4 writes a file renamed over
// another before the rename (other file systems make none) and with the
// journal committed only when something asks for it, so a test decides what
// reaches the disk. Needs root, loop devices and mkfs.ext4: where one is
// missing, ok() is false and the test skips with skipReason().
#pragma once

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/RunQuietly.h"

namespace kvtest {

class PowerCutDisk {
public:
    // `work`: a folder of the test's own for the images and mount points.
    explicit PowerCutDisk(const std::string& work) : m_work(work)
    {
        const std::string image = work + "/disk.img";
        if (!sized(image) || !makeFileSystem(image)) return;
        ::mkdir(path().c_str(), 0755);
        ::mkdir(cutPath().c_str(), 0755);
        m_mounted = mount(image, path(), 0, "noauto_da_alloc,commit=600");
    }
    ~PowerCutDisk()
    {
        if (m_cutMounted) ::umount2(cutPath().c_str(), MNT_DETACH);
        if (m_mounted) ::umount2(path().c_str(), MNT_DETACH);
    }
    PowerCutDisk(const PowerCutDisk&) = delete;
    PowerCutDisk& operator=(const PowerCutDisk&) = delete;

    bool ok() const { return m_mounted; }
    std::string skipReason() const { return "no disk to cut the power of: " + m_why + " (run the tests as root)"; }
    // Where the file system is mounted.
    std::string path() const { return m_work + "/disk"; }

    // The file system as a power cut now would leave it, mounted read-only
    // until the next cut: its path, or "" (ADD_FAILURE'd by the caller).
    std::string cut()
    {
        if (m_cutMounted && ::umount2(cutPath().c_str(), 0) != 0) return {};
        m_cutMounted = false;
        const std::string copy = m_work + "/cut.img";
        if (!copyFile(m_work + "/disk.img", copy)) return {};
        m_cutMounted = mount(copy, cutPath(), MS_RDONLY, "");
        return m_cutMounted ? cutPath() : std::string();
    }

private:
    std::string cutPath() const { return m_work + "/cut"; }

    bool fail(const std::string& why)
    {
        m_why = why + ": " + std::strerror(errno);
        return false;
    }

    bool sized(const std::string& image)
    {
        const int fd = ::open(image.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool ok = fd >= 0 && ::ftruncate(fd, 32 << 20) == 0;
        if (fd >= 0) ::close(fd);
        return ok || fail("cannot make the image");
    }

    bool makeFileSystem(const std::string& image)
    {
        std::string program = "mkfs.ext4";
        for (const char* at : {"/usr/sbin/mkfs.ext4", "/sbin/mkfs.ext4"})
            if (::access(at, X_OK) == 0) program = at;
        if (RunQuietly({program, "-q", "-F", image}) != 0) {
            errno = EIO;
            return fail("mkfs.ext4 did not make the file system");
        }
        return true;
    }

    // The image on a free loop device, mounted; the device goes when the
    // mount does.
    bool mount(const std::string& image, const std::string& point, unsigned long flags, const char* options)
    {
        const int file = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        bool mounted = false;
        if (file < 0 || control < 0) fail("no loop devices");
        for (int tries = 0; file >= 0 && control >= 0 && tries < 50 && !mounted; ++tries) {
            const int n = ::ioctl(control, LOOP_CTL_GET_FREE);
            if (n < 0) {
                fail("no free loop device");
                break;
            }
            const std::string device = "/dev/loop" + std::to_string(n);
            const int loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
            if (loop < 0) {
                fail("cannot open " + device);
                break;
            }
            loop_config config{};
            config.fd = std::uint32_t(file);
            config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
            if (::ioctl(loop, LOOP_CONFIGURE, &config) == 0) {
                mounted = ::mount(device.c_str(), point.c_str(), "ext4", flags, options) == 0 || fail("cannot mount");
                ::close(loop);
                break;
            }
            const bool taken = errno == EBUSY;  // another process took it meanwhile
            ::close(loop);
            if (!taken) {
                fail("cannot set up " + device);
                break;
            }
        }
        if (file >= 0) ::close(file);
        if (control >= 0) ::close(control);
        return mounted;
    }

    static bool copyFile(const std::string& from, const std::string& to)
    {
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool ok = in >= 0 && out >= 0;
        while (ok) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 20, 0);
            if (n == 0) break;
            ok = n > 0 || errno == EINTR;
        }
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
        return ok;
    }

    std::string m_work, m_why;
    bool m_mounted = false, m_cutMounted = false;
};

}  // namespace kvtest
