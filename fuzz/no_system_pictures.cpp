// The image target decodes what it is given; the runtime's built-in pictures
// (made by the resource generator in a normal build) are not among them.
#include <cstddef>

#include "gra/Resources.h"

namespace rt::detail {
const ResourceEntry* SystemPictures(std::size_t* count)
{
    *count = 0;
    return nullptr;
}
}  // namespace rt::detail
