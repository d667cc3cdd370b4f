// Virtual (Windows-style) paths and their native counterparts.
//
// A virtual path is "X:\a\b" (a drive of the drive table, Drives.h), "X:a\b"
// (below drive X's current folder), "\a\b" (on the current drive), "a\b"
// (below the current folder) or "\\server\share\a" (a network drive whose
// mounted source is that share). Forward slashes count as backslashes,
// doubled separators as one, "." and ".." are resolved by text (".." at a
// drive's root stays there, so a path never leaves its drive by text).
//
// Names are found without regard to case, by one rule for every caller: each
// name that exists with exactly the given spelling is taken; otherwise the
// folder is searched for the one name that differs only in case (Unicode case
// folding, CaseKey in Strings.h); otherwise, as Windows does, the name without
// trailing blanks and dots is tried. A name that is not found ends the search
// and the rest of the path is kept as typed (a file to be created). A name
// that fits two names there case-blindly (case twins, "Proj" and "proj") and
// neither exactly is ambiguous: it is never taken for one of them, and the
// path names nothing (ToNative refuses it with ENOTUNIQ).
//
// A Linux name may hold what a virtual path cannot carry as it is: a
// backslash (the separator), bytes that are no UTF-8 (texts are UTF-8 in the
// runtime, and a stray byte would come back as another character), control
// characters such as a line feed, the characters that masks and drive letters
// read (* ? : " < >) and blanks at either end (callers trim paths). In a
// virtual path each such byte is written "|HH", two hex digits, and "|"
// itself "|7C"; so every name the file system allows goes to a virtual path
// and back unchanged, and an operation on the path reaches that name and no
// other. Reading, "|HH" (hex digits in any case) is the byte only for the
// bytes above; any other "|" is itself, and a name without such bytes reads
// as it always did. An escaped name is taken as written: it is found without
// regard to case, but its trailing blanks and dots are never dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The native absolute path of a virtual path; empty, with errno set, when the
// drive letter has no drive or a network path matches no network drive
// (ENOENT) or a name of it is ambiguous (ENOTUNIQ). "" is the current folder.
std::optional<std::string> ToNative(std::string_view virtualPath);

// ToNative, telling whether the path was found there: every name of it
// resolved to one in its folder when it was looked up; or that the search
// stopped at an ambiguous name (the path is then as written from there).
struct NativePath {
    std::string path;
    bool found = false;
    bool ambiguous = false;
};
std::optional<NativePath> ResolveNative(std::string_view virtualPath);

// One name in a native folder by the rule above (its trailing blanks and dots
// its own): its spelling there, or an empty name, ambiguous when case twins fit it.
struct FoundName {
    std::string name;
    bool ambiguous = false;
};
FoundName FindNativeName(const std::string& nativeFolder, std::string_view name);

// The virtual form "X:\a\b" of a native path (relative ones taken from the
// working folder), on the drive with the longest mount point that holds it;
// "" when no drive holds it. A drive's root gives "X:\".
std::string ToVirtual(std::string_view nativePath);

// A native path made absolute (from the working folder) with ".", ".." and
// doubled or trailing slashes resolved by text; "/" for the root.
std::string NormalizeNative(std::string_view nativePath);

// Does the network path "\\server\share\..." name the share that `source`
// (a mount source: "//server/share", "server:/export/share",
// "user@server:/share") mounts? Server and share compare without case; the
// share matches the source's path or its last name.
bool MatchesNetworkSource(std::string_view unc, std::string_view source);

// A long path cut in its middle to at most `most` characters ("C:\a\...\z"),
// for a message box, which must stay on the screen.
std::string ShortPath(std::string_view path, int most = 120);

// One name as a virtual path carries it, and back (see above). NameFromVirtual
// never gives a '/' or a NUL.
std::string VirtualName(std::string_view nativeName);
std::string NameFromVirtual(std::string_view virtualName);
// The byte an escape "|HH" at s[i] stands for; -1 when none begins there.
int EscapedByte(std::string_view s, std::size_t i);
// A native path below a mount point ("a/b/c") as the virtual names "a\b\c".
std::string VirtualRest(std::string_view nativeRest);

}  // namespace rt
