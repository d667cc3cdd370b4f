// The shell's file operation (SHELL32 SHFileOperation): copy, move, rename
// and delete lists of files and folders, done on the file system here.
//
// Paths are virtual (sys/Paths.h) and absolute. Copies and moves take whole
// trees, across file systems too (a move there is a copy, then a removal of
// exactly what was copied: what appeared or changed in the source meanwhile
// stays there, and the user is told). Copies keep modification times and
// permissions, as a move within one file system does (a move also keeps the
// owner where it may); a file is written under a temporary name and takes its
// own only when whole, so a full disk, Cancel or a crash leaves no part of it
// under that name, and one that replaces a file is on the disk before it
// does (the durable write of sys/NativeFiles.h), so a power cut leaves the
// old file or the new one. With FOF_RENAMEONCOLLISION a target that exists is never
// replaced: the item gets the first free name "Name (2).ext", "Name (3).ext",
// ...; without it the user is asked before a replacement (unless
// FOF_NOCONFIRMATION). Deletes with FOF_ALLOWUNDO go to the user's Trash (the
// freedesktop layout: files/ plus an info/*.trashinfo record, on the home
// Trash when the item lies on its file system, else on the file system's own
// $topdir/.Trash-$uid); an item that no Trash can take is deleted for good
// only when the user says so, asked even with FOF_NOCONFIRMATION. Every
// delete walks the tree as rt::RemoveTree does (sys/NativeFiles.h): drive
// roots, the working folder and the folders that hold it, read-only files and
// other mounts are never deleted; links are never followed.
//
// Unless FOF_NOCONFIRMATION is set the user confirms a delete; unless
// FOF_SILENT is set, work running longer than half a second (times the
// runtime's TimeScale) shows a progress dialog with a Cancel button, one bar
// over the whole work. The first error stops the operation and is shown in a
// message box naming the file and the reason; items already done stay done,
// the rest are untouched.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

inline constexpr int FO_MOVE = 1;
inline constexpr int FO_COPY = 2;
inline constexpr int FO_DELETE = 3;
inline constexpr int FO_RENAME = 4;

inline constexpr int FOF_MULTIDESTFILES = 0x1;
inline constexpr int FOF_SILENT = 0x4;
inline constexpr int FOF_RENAMEONCOLLISION = 0x8;
inline constexpr int FOF_NOCONFIRMATION = 0x10;
inline constexpr int FOF_ALLOWUNDO = 0x40;

struct FileOperation {
    int func = FO_COPY;
    std::vector<std::string> from;  // virtual absolute paths
    std::vector<std::string> to;    // empty for FO_DELETE
    int flags = 0;
};

// 0 when everything was done, else the Windows error code of the first
// failure (1223 when the user cancelled or said no, also to deleting for good
// an item the Trash could not take). `aborted`, when given, tells whether
// anything was left undone on the user's word.
int SHFileOperation(const FileOperation& op, bool* aborted = nullptr);

// A shell path list ("a\0b\0\0"; a single "a\0" too) split into its paths.
std::vector<std::string> SplitPathList(std::string_view list);

// What the user sees. Tests install their own answers; an empty member gets
// the runtime's own box or dialog back.
struct FileOpUser {
    std::function<bool(const std::string& question, const std::string& title)> confirm;  // true: yes
    // An error, or what the user must know (what a move left in its source).
    std::function<void(const std::string& message, const std::string& title)> error;
    // Called from half a second on (not with FOF_SILENT); false cancels.
    std::function<bool(long long done, long long total, const std::string& item)> progress;
};
// Installs the answers; answers the previous ones.
FileOpUser SetFileOpUser(FileOpUser user);

// The Trash folder (native) that a native path would go to; "" when none can be had.
std::string TrashFor(const std::string& nativePath);

}  // namespace rt
