// Native-path helpers shared by the runtime's file functions (Files.h), the
// shell's file operation (win/ShellFileOp.h) and the folder selector: the one
// tree walk behind every delete, the rules of what is never deleted, the one
// durable write that replaces a file and the one rename that never replaces.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// Renames a native path, never replacing what has the new name: a name that
// is taken, or taken meanwhile by another process, answers EEXIST and both
// stay as they were. renameat2(RENAME_NOREPLACE) where the file system has
// it; elsewhere a link and an unlink, or for a folder (or where there are no
// links) a rename over an empty entry made for it. 0, or the errno.
int RenameNoReplace(const std::string& from, const std::string& to);

// What a durable write puts in its new file, given the descriptor (mode 0600,
// the mode, owner and times are the writer's to set there): 0, or an errno
// that ends the write.
using DurableContent = std::function<int(int fd)>;

// The one way a file takes the place of another: whole or not at all. A new
// temporary file beside `target` gets the content, goes to the disk (fsync),
// takes the target's name and the folder goes to the disk, so after a crash
// or a power cut the target is the old file or the new one, whole, never a
// part. On any failure the temporary file goes and the target is as it was.
// 0, or the errno.
//
// With `replace` false a name that is taken (or taken meanwhile) is never
// replaced (EEXIST). Nothing is at stake then, so the two syncs, which a copy
// of many files could not afford, are left out: a process killed still leaves
// no part under the name, and a caller that removes an original after such a
// write syncs the file system first (as a move does).
//
// The temporary file is named "." + the target's name + ".kvtmp-" + this
// process's id + six letters and locked while written; with `sweep`, the
// temporary files of the same target whose writers were killed go first.
int DurableWrite(const std::string& target, const DurableContent& content, bool replace = true, bool sweep = true);
// A user's file replaced whole through DurableWrite: a link there is
// followed to the file it names (a dangling one answers its errno); a folder
// (EISDIR), another kind of entry or a read-only file (EACCES) is never
// replaced. The file keeps its mode (and owner, for root); a new one gets
// 0666 less the umask. `sweep` as for DurableWrite. 0, or the errno.
int ReplaceUserFile(const std::string& native, const DurableContent& content, bool sweep = true);
// Whether ReplaceUserFile could replace it, asked before its content is
// made: 0, or the errno (also for a folder it cannot make a file in).
int UserFileReplaceable(const std::string& native);
// Writes all of `data` where the file stands: 0, or the errno (a write that
// takes nothing counts as a full disk).
int WriteAll(int fd, std::string_view data);

// The process's umask, read without changing it (new files get 0666 less it).
mode_t ProcessUmask();

// Removes the temporary files of every target in a folder whose writers were
// killed: for a writer of many files there, once rather than per file. True
// when none is left there (none of a writer that still runs either).
bool RemoveStaleTemporaries(const std::string& folder);

namespace detail {
// The steps of a durable write, for tests that stop a writer at one of them.
enum class DurableStep { Written, Synced, Renamed, Done };
using DurableProbe = std::function<void(DurableStep)>;
// Answers the probe it replaces.
DurableProbe SetDurableProbe(DurableProbe probe);
// The rename without replacing of file systems that lack the flag.
int RenameNoReplaceByLink(const std::string& from, const std::string& to);
}  // namespace detail

// The last name of a native path, and the folder that holds it ("." for a
// bare name, "/" for a name at the root); and a name in a folder.
std::string NativeName(const std::string& native);
std::string NativeParent(const std::string& native);
std::string NativeChild(const std::string& folder, std::string_view name);

// The process's working folder; "/" when it cannot be told.
std::string NativeWorkingFolder();
// The running program's file; "" when it cannot be told.
const std::string& NativeProgramFile();

// A folder's identity and times. Read again while they are the same, and
// settled (the last change two seconds ago or more: another change in the
// same tick of the file system's clock would not show in them), the folder
// holds the same names.
struct FolderState {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    bool known = false;  // false when the folder could not be stated

    static FolderState of(const struct stat& st);
    // Of a native path, links followed.
    static FolderState at(const std::string& native);
    bool operator==(const FolderState& o) const;
    bool settled() const;
};

// A short sentence for an errno, as the user reads it in a message box:
// "There is not enough space on the disk." for a full disk or quota.
std::string FileErrorText(int err);

}  // namespace rt
