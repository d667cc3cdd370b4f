// Native-path helpers shared by the runtime's file functions (Files.h), the
// shell's file operation (win/ShellFileOp.h) and the folder selector: the one
// tree walk behind every delete, the rules of what is never deleted, and the
// temporary files of writers that must never leave a part under a real name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

namespace rt {

// Which mount a file lies on: the mount id where the kernel tells it (a bind
// mount of the same file system has its own), else only the device.
struct MountOf {
    dev_t device = 0;
    std::uint64_t id = 0;
    bool hasId = false;

    // Of an open file; false (errno set) when it cannot be told.
    static bool of(int fd, MountOf& m);
    // Of a native path: a link itself, or what it points to when `follow`.
    static bool at(const std::string& native, MountOf& m, bool follow = false);
    bool same(const MountOf& o) const { return device == o.device && (!hasId || !o.hasId || id == o.id); }
};

// A mount point below a native folder (not the folder itself), what a rename
// of the folder would carry along with it; "" when none lies there.
std::string MountInside(const std::string& native);

// The file-system root, a drive's root (also through links), the working
// folder or a folder that holds it: never deleted nor moved away. A link given
// itself counts only when it is a drive's mount point.
bool ProtectedFromDelete(const std::string& native);

// "R" as a listing for this user shows it (not for root): such a file is
// neither erased nor replaced.
bool ReadOnlyFor(const struct stat& st, uid_t uid, gid_t gid);
bool ReadOnlyForUs(const struct stat& st);

// What a removal's check answers to leave an entry where it is.
inline constexpr int kKeepEntry = -1;
// Asked for every entry before anything is done to it (a folder before it is
// entered), with its native path and lstat: 0 removes it, kKeepEntry leaves it
// (and the folders above it, which is no failure), any errno stops the walk.
using RemovalCheck = std::function<int(const std::string& native, const struct stat& st)>;

// Removes a native path with everything in it. Links are removed, never
// followed; no folder on another mount than the path's parent, nor a drive's
// root, is entered or removed (EXDEV: a bind mount of the same file system
// counts, and so does a path that is itself a mount point); a read-only file
// stops it (EACCES). Entries that appear in a folder while it is emptied are
// taken too (or put to the check). Stops at the first failure: what was
// removed stays removed. Callers ask ProtectedFromDelete of the path first
// (the working folder, a link that is a drive's mount point).
// 0, or the errno; `failed` gets the native path that failed.
int RemoveTree(const std::string& native, const RemovalCheck& check = {}, std::string* failed = nullptr);

// A new temporary file beside `target`, named "." + its name + ".kvtmp-" +
// this process's id + six letters, mode 0600 and locked while the caller
// holds it open; with `sweep`, the temporary files of the same target whose
// writers were killed are removed first. The descriptor, or -1 with errno;
// `path` gets the name. The caller renames it over the target when complete,
// or unlinks it.
int OpenTemporaryBeside(const std::string& target, std::string& path, bool sweep = true);
// Removes the temporary files of every target in a folder whose writers were
// killed: for a writer of many files there, once rather than per file.
void RemoveStaleTemporaries(const std::string& folder);

// The last name of a native path, and the folder that holds it ("." for a
// bare name, "/" for a name at the root).
std::string NativeName(const std::string& native);
std::string NativeParent(const std::string& native);

// A short sentence for an errno, as the user reads it in a message box:
// "There is not enough space on the disk." for a full disk or quota.
std::string FileErrorText(int err);

}  // namespace rt
