// File and folder functions of the runtime over virtual paths (Paths.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

namespace rt {

// One row of a directory listing.
struct DirEntry {
    std::string name;        // as on disk, as a virtual path writes it (sys/Paths.h)
    std::uint64_t size = 0;  // bytes; 0 for folders
    Date date;               // last write, local time
    std::string time;        // last write "hh:mm:ss"
    std::string attributes;  // letters in the order R H S A D, or "V"
};

// Directory(mask, attributes): the entries of one folder that match the mask.
//
// mask: a virtual path whose last name may hold the wildcards of Mask.h; ""
// is "*.*" in the current folder, a mask ending in a backslash or a bare
// drive "X:" gets "*.*" appended, trailing blanks are dropped. A last name
// without wildcards is looked up as one entry (without regard to case), so
// Directory("c:\progra~1\file.txt", "DHS") finds that entry with its name as
// on disk; a drive root itself is no entry.
//
// attributes (any case, any order): ordinary files always come; "D" adds
// folders (and "." and ".." in a folder that is not a drive's root, first,
// when the mask matches them), "H" hidden entries (names that begin with a
// dot), "S" system entries (fifos, sockets, devices). "V" alone decides: the
// result is the one volume entry {label, 0, date, time, "V"} of the mask's
// drive (the current drive for a mask without one), with the mount point's
// date, or nothing when the drive has no medium.
//
// Row attributes: "R" not writable by this user, "H" hidden, "S" system, "A"
// an ordinary file, "D" a folder. Symbolic links are listed as what they point
// to; a dangling link as an ordinary file of size 0.
//
// Rows come sorted by name without regard to case (then by bytes), "." and
// ".." first: a stable order, as NTFS gives. A folder that does not exist or
// cannot be read gives no rows.
std::vector<DirEntry> ListDirectory(std::string_view mask = {}, std::string_view attributes = {});
// The same as an array of rows {name, size, date, time, attributes}.
Value Directory(std::string_view mask = {}, std::string_view attributes = {});
// The names of the folders ListDirectory(mask, "D", or "DH" when `hidden`)
// gives, in its order, without "." and "..": a folder's entries are not
// looked at one by one unless they are links (a tree reading ahead lists
// thousands of folders).
std::vector<std::string> FolderNames(std::string_view mask, bool hidden = false);

// One entry of a native folder as ReadNativeFolder gives it.
struct NativeEntry {
    std::string name;     // the native name, bytes as on disk
    bool folder = false;  // a folder, or a link to one
    bool system = false;  // a fifo, socket or device (not a dangling link, which is a file)
};
// The entries of a native folder in the folder's order, without "." and
// "..", and names beginning with a dot only when `hidden`: the folder read
// once, entries stated only when they are links or of a kind the folder does
// not tell (as FolderNames does). 0, or the errno when the folder cannot be read.
int ReadNativeFolder(const std::string& native, bool hidden, std::vector<NativeEntry>& out);

// Does a file exist? Wildcards are allowed in the last name. Hidden and
// system files count; folders only with "D" in attributes.
bool File(std::string_view name, std::string_view attributes = {});

// The Windows error code of the last failed file function of this thread (0
// after success): 2 file not found, 3 path not found, 5 access denied (also
// for a refused deletion), 8 not enough memory (a file too large to read), 17 other device, 19 write-protected, 32 in use, 80
// file exists, 112 disk full, 145 folder not empty, 31 any other failure.
int FError();

// Erases one file (no wildcards): 0, or -1 with FError set. A folder and a
// read-only file (one that Directory shows with "R") are refused (5); a
// symbolic link is removed itself, never what it points to.
int FErase(std::string_view name);
// Renames or moves a file or folder: 0, or -1 with FError set. An existing
// target is not replaced; a target that differs from the name only in
// letter case changes its case. A drive's root, the working folder and a
// folder that holds it are refused (5), as a delete refuses them.
int FRename(std::string_view from, std::string_view to);

// MemoRead takes files up to this size.
inline constexpr std::uint64_t kMemoReadLimit = std::uint64_t(256) << 20;

// The whole file's bytes ("" when it cannot be read, FError set); a text
// file's go through FileText (sys/Text.h). One trailing end-of-file byte
// (CHR(26)) is dropped. Only a regular file is read: a fifo or a device is
// refused (5) without waiting on it, a file larger than kMemoReadLimit too (8).
std::string MemoRead(std::string_view name);
// Writes the text as the whole file, atomically: the text goes to a new
// temporary file in the same folder, which is synced and then renamed over
// the file, so readers see the old content or the new one, never a part;
// when anything fails the temporary file is removed, the old file stays as it
// was and the answer is .F. (FError set). An existing file keeps its
// permissions; a read-only one is not replaced (5); a symbolic link is written
// through (its target is replaced). No end-of-file byte is added. The
// temporary files that writers of the same file left when they were killed
// mid-write are removed first (never one whose writer still runs).
bool MemoWrit(std::string_view name, std::string_view text);

// Folders: 0 or the Windows error code (also set as FError).
// DirMake answers 183 when the name exists already.
int DirMake(std::string_view path);
// Removes an empty folder; a drive's root and the working folder are refused (5).
int DirRemove(std::string_view path);
// Removes a folder with everything in it, or a single file. Never a drive's
// root, the file-system root, the working folder nor a folder that holds it
// (5); symbolic links are removed, never followed; a mount inside the tree,
// a bind mount of the same file system included, stops the removal (17), as
// does a folder that is itself a mount point; a read-only file stops it (5).
// Stops at the first failure: what was removed stays removed, the rest is
// untouched. 0 or the Windows error code.
int DeleteTree(std::string_view path);

}  // namespace rt
