// The drive table: Windows drive letters over the Linux file tree, the current
// drive and each drive's current folder.
//
// A drive is a letter with a mount point (a native folder), a kind (the
// numbers of Windows' GetDriveType) and a volume label. The system table has
// C: = "/" (fixed; label: the root device's file-system label, else empty) and
// then, from D: on in the order of /proc/self/mounts, one letter for each
// optical (iso9660, udf), network (nfs, cifs, smb3, sshfs, 9p, ...) and
// removable mount (a block device that sysfs marks removable) and for each
// other block device mounted under /media, /run/media or /mnt; their labels are
// the file-system label (/dev/disk/by-label), else the mount point's last name.
// The environment variable KV_DRIVES, when set, replaces the system table:
// comma-separated entries LETTER=MOUNTPOINT:KIND:LABEL, e.g.
// "A=/mnt/floppy:2:,C=/:3:DATA,E=/media/cd:5:". Tests set a table with
// SetDriveTable.
//
// The current drive and folder are the process's working folder: the current
// drive is the drive that holds it (the longest mount point that is a prefix;
// the last drive made current wins a tie), CurDir is the working folder below
// that drive's mount point. Changing the drive changes the working folder to
// the folder last current on that drive (Windows keeps one per drive), so
// relative native paths (fopen("KTOOL.DBF")) and virtual ones agree.
// All functions are thread-safe; the working folder is process-wide, as the
// current drive was on Windows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class DriveKind : int {
    Unknown = 0,
    NoRootDir = 1,  // no such drive
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct Drive {
    char letter = 'C';       // 'A' to 'Z'
    std::string mountPoint;  // native absolute folder; "/" for the default C:
    DriveKind kind = DriveKind::Fixed;
    std::string label;   // volume label, may be empty
    std::string source;  // what is mounted ("/dev/sdb1", "//server/share", "host:/export"), may be empty
};

// The table in letter order.
std::vector<Drive> DriveTable();
// Replaces the table (tests, or a program's own configuration). Letters are
// upper-cased; for a letter given twice the last entry counts; mount points
// lose trailing slashes. The current drive stays when its letter is still in
// the table; the remembered folders of other drives are forgotten.
void SetDriveTable(std::vector<Drive> drives);
// Back to the system table (KV_DRIVES or /proc/self/mounts), scanned anew.
void ResetDriveTable();
// The system table read again when what it is made from changed since (never
// a table set by SetDriveTable): drives mounted since join, those gone leave,
// and the others keep their letters and remembered folders.
void RescanDrives();
// The drives of `now`, each with the letter `before` gave its mount point;
// the others take the free letters from D: on, in their order. So a drive
// keeps its letter while others come and go.
std::vector<Drive> KeepDriveLetters(const std::vector<Drive>& before, std::vector<Drive> now);

// The system table as ResetDriveTable builds it.
std::vector<Drive> SystemDrives();
// The drives the mount table text (the format of /proc/self/mounts) gives,
// after C: = "/". isRemovable(device) and labelOf(device) answer for a block
// device source such as "/dev/sdb1"; without them sysfs and /dev/disk/by-label
// are asked.
std::vector<Drive> DrivesFromMounts(std::string_view mounts,
                                    const std::function<bool(const std::string&)>& isRemovable = {},
                                    const std::function<std::string(const std::string&)>& labelOf = {});
// Every mount point of this process's mount table (/proc/self/mounts), as it
// names them; the file systems under drives and every other one.
std::vector<std::string> MountPoints();
// The drives of a KV_DRIVES text; malformed entries are skipped.
std::vector<Drive> DrivesFromSpec(std::string_view spec);

std::optional<Drive> FindDrive(char letter);  // any case

// GetDriveTypeA: the kind number of the drive of a root path such as "C:\"
// (also "C:", "c:/"), of a network path "\\server\share\" through a network
// drive with that source, or of the current drive for an empty path; 1 (no
// root folder) for a letter with no drive. A drive whose mount point is
// missing still answers its kind, as an empty CD drive does on Windows.
int QueryDriveType(std::string_view rootPath);

// The current drive's letter, "C" for example.
std::string CurDrive();
// Makes the drive of the first letter of `drive` current and answers the
// previous letter. Raises rt::RuntimeError: genCode 21 (open error) and osCode
// 21 (device not ready) when the drive's mount point is missing or is no
// folder that can be entered; genCode 21 and osCode 15 (invalid drive) when the
// letter has no drive. The current drive is then unchanged.
std::string CurDrive(std::string_view drive);
// The current folder of a drive (the current drive when none is given) without
// drive, leading and trailing backslash, with backslashes between the names
// and the names as on disk: "" at the root, "home\ann\docs" below.
std::string CurDir(std::string_view drive = {});
// Both at once, for resolving a relative path: the current drive's mount point
// ("/" without drives) and CurDir(), from one look at the working folder.
struct CurrentPlace {
    std::string mountPoint = "/";
    std::string folder;
};
CurrentPlace CurrentFolder();
// Makes a folder the current folder (and its drive the current drive). A
// virtual path, relative ones taken from the current folder. Answers 0, or the
// Windows error code: 3 path not found, 5 access denied, 15 invalid drive,
// 21 drive not ready.
int DirChange(std::string_view path);

// Where a native absolute path lies: its drive and the rest below the mount
// point ('/'-separated, no leading slash). Empty when no drive holds it.
struct DriveLocation {
    char letter = 0;
    std::string rest;
};
std::optional<DriveLocation> LocateNative(std::string_view absoluteNativePath);

// True when the native path is the mount point of a drive of the table (or
// "/"), also when either is reached through symbolic links (the mount points
// are resolved when the table is made): such folders are never deleted by the
// runtime.
bool IsDriveRoot(std::string_view nativePath);

}  // namespace rt
