// Keeping a damaged file before a new one takes its place: it is renamed
// beside itself to <name>.damaged-<YYYYMMDD>-<HHMMSS>, with -2, -3, ... added
// when that name is taken, so an earlier copy is never replaced. A link is
// renamed itself, never followed.
#pragma once

#include <string>

namespace rt {

// 0 with the new name in `aside`, or an errno value (the file is then where it was).
int SetAside(const std::string& path, std::string& aside);

}  // namespace rt
