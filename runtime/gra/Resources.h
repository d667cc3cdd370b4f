// The executable's own pictures, looked up by id. The program registers its
// compiled-in table once at start; the runtime only reads it. The runtime has
// pictures of its own built in, which every program finds: the system icons,
// and the icons the library's parts show (the folder tree's, the push-button
// bar's tools). A program's table is looked in first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace rt {

enum class ResourceKind { Icon, Bitmap, SysIcon };

struct ResourceEntry {
    int id;
    ResourceKind kind;
    const unsigned char* data;  // a whole .ico (icons), .bmp (bitmaps) or .png (system icons) file
    std::size_t size;
};

void SetResourceTable(const ResourceEntry* entries, std::size_t count);
// Counts the tables set so far, so that what was read from an earlier table
// is known as such.
std::uint64_t ResourceTableGeneration();
// The table set now, so that a caller can put it back.
std::pair<const ResourceEntry*, std::size_t> CurrentResourceTable();
// Null when neither the program's table nor the runtime's own holds a
// resource of that id and kind.
const ResourceEntry* FindResource(int id, ResourceKind kind);

}  // namespace rt
