// Opening a file that the runtime reads or writes as data. Opening a fifo
// waits for its other end, and a device may never end: the file is opened with
// O_NONBLOCK, looked at with fstat and refused unless it is a regular file.
// The descriptor then blocks as usual.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rt {

// A descriptor (close-on-exec), or -1 with errno: as open(2) sets it, EISDIR
// for a folder, ENXIO (open(2)'s answer for special files it cannot use) for
// any other file that is not a regular one.
inline int OpenRegularFile(const char* path, int flags, mode_t mode = 0666)
{
    int fd;
    do {
        fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    int refused = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? ENXIO : 0;
    if (refused) {
        ::close(fd);
        errno = refused;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace rt
