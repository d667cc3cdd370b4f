// Layer only: the picture behind an icon or bitmap handle, for statics that show one.
#pragma once

#include <QImage>

#include "gra/WinImages.h"

namespace rt {

// Null for a handle that is no loaded icon or bitmap.
QImage HandleImage(WinHandle handle);

}  // namespace rt
