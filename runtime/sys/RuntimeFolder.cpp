#include "sys/RuntimeFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace rt {

namespace {

// Of an open folder: this user's own, closed to everyone else, and on a file
// system that takes writes. In a read-only one no lock could be made, and
// every copy of the program would take itself for the only one.
bool privateFolder(int fd)
{
    struct stat st;
    struct statvfs fs;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) == 0700 &&
           ::fstatvfs(fd, &fs) == 0 && !(fs.f_flag & ST_RDONLY);
}

// `path` made as a private folder, or taken when it is one.
bool makeOrTake(const std::string& path)
{
    const bool made = ::mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // A umask may have taken bits away from a folder made here.
    if (made) ::fchmod(fd, 0700);
    const bool ok = privateFolder(fd);
    ::close(fd);
    return ok;
}

}  // namespace

bool IsPrivateFolder(const std::string& native)
{
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = privateFolder(fd);
    ::close(fd);
    return ok;
}

std::string RuntimeFolder()
{
    return detail::RuntimeFolderIn("/tmp");
}

namespace detail {

std::string RuntimeFolderIn(const std::string& tmp)
{
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/' && IsPrivateFolder(run)) return run;
    const std::string own = "kvrt-" + std::to_string(::geteuid());
    if (makeOrTake(tmp + "/" + own)) return tmp + "/" + own;
    // The name is taken by someone else: every copy of the program takes the
    // same folder of its own instead (the first by name), so that one-copy
    // locks still meet. Nobody else can make a folder that is ours.
    const std::string prefix = own + "-";
    std::string first;
    if (DIR* dir = ::opendir(tmp.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            const std::string_view name = e->d_name;
            if (name.substr(0, prefix.size()) == prefix && (first.empty() || name < first) &&
                IsPrivateFolder(tmp + "/" + e->d_name))
                first = e->d_name;
        }
        ::closedir(dir);
    }
    if (!first.empty()) return tmp + "/" + first;
    std::string made = tmp + "/" + prefix + "XXXXXX";
    return ::mkdtemp(made.data()) ? made : std::string();
}

}  // namespace detail

}  // namespace rt
