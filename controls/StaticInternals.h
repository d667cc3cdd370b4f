// Internals shared by the static and image helpers; not part of the library's interface.
#pragma once

#include <optional>

#include "core/Value.h"
#include "gra/GraTypes.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpPresSpace.h"
#include "gui/XbpWindow.h"

namespace kv::detail {

// Transparent bitmap colours exist from runtime version 1.7 on.
bool TransparentColorsOffered();

// A bitmap bound to its own memory space.
struct SpaceBitmap {
    rt::BitmapRef bmp;
    rt::PresSpaceRef ps;
    void destroy();
};
SpaceBitmap NewSpaceBitmap();

// Loads a bitmap named by a resource id or a file name: an existing file by
// its name, anything else as a resource. Empty (bmp null) when nothing loads.
SpaceBitmap LoadSpaceBitmap(const rt::Value& bitmap);

// The scaled copy of `src`: a new bitmap of w by h with src's rectangle
// copied onto the target rectangle. With `transparent`, the copy takes the
// source's transparent colour. Statics showing the same picture alike share
// the copy's pixels (GraCopyBitmap). A copy too large to be made is cut to
// `shown`, the part of it from its bottom-left corner that its static shows.
rt::BitmapRef ScaledCopy(const SpaceBitmap& src, double w, double h, const rt::GraRect& target,
                         const rt::GraRect& source, bool transparent, std::optional<rt::Size> shown = {});

// The two copies a shadow text is drawn with, on `on` (a transparent text
// static): the text at {0, 0} and, under it, its shadow `offset` right and
// down, in `shadow` when one is given. Both take their font, and the text
// its colour, from `on`.
void AddShadowCopies(const rt::PartRef& on, const rt::Value& caption, rt::Size size, int offset,
                     std::optional<int> shadow);

}  // namespace kv::detail
