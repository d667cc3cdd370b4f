// The runtime folder: a program's one-copy locks and sockets and the viewers'
// temporary tables, in a folder only this user may enter. A folder another
// local user made first (open to all, or holding links of that user's
// choosing) is never used: the program makes a private one of its own.
#pragma once

#include <string>

namespace rt {

// A real folder (a link is not followed) of this user's own, mode 0700, on a
// file system mounted for writing: no one else may enter, read or write it,
// and this user may make files in it.
bool IsPrivateFolder(const std::string& native);

// $XDG_RUNTIME_DIR when it is a private folder; else /tmp/kvrt-<uid>, made
// with mode 0700, or taken when it is a private folder already; when that
// name is somebody else's, a link or open to others, the first private
// folder /tmp/kvrt-<uid>-XXXXXX there (the same for every copy of the
// program), made when there is none. Native, without a trailing slash; ""
// with errno set when no folder can be made.
std::string RuntimeFolder();

namespace detail {
// RuntimeFolder with `tmp` in place of /tmp, for tests.
std::string RuntimeFolderIn(const std::string& tmp);
}  // namespace detail

}  // namespace rt
