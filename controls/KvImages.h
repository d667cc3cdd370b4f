// Image helpers: probes that tell icons from bitmaps and measure them, and
// functions that put an image on a window in one call.
//
// An image is named by a number, the id of one of the program's resources
// (icon groups from 10000, bitmaps from 11001), or by a text, the name of an
// icon or bitmap file, which counts only when a file of that name exists.
// Sizes and positions are {x, y} / {w, h} arrays as the rest of the library
// passes them; NIL takes the default.
#pragma once

#include <memory>

#include "controls/KvStatic.h"
#include "core/Value.h"
#include "gui/XbpStatic.h"

namespace kv {

// Whether a text names an existing file (the name as given): only then is it an image's name.
bool IsImageFile(const rt::Value& name);

// Probes: every failure answers false, {0, 0} or 0.
bool IsIcon(const rt::Value& icon);
// The size the runtime's icon static takes for this caption.
rt::Size IconSize(const rt::Value& id);
bool IsBitmap(const rt::Value& id);
rt::Size BitmapSize(const rt::Value& id);
// XBPSTATIC_TYPE_ICON for an icon, XBPSTATIC_TYPE_BITMAP for a bitmap, 0 for
// neither; an image that is both counts as an icon.
int ImageType(const rt::Value& image);

// An icon or a bitmap at aPos (default {0, 0}). Without aSize the image's own
// size; a bitmap size with one 0 is completed by the bitmap's aspect, written
// into the caller's array. Null when the image is neither.
std::shared_ptr<rt::XbpStatic> addImage(const rt::PartRef& oDa, const rt::Value& aPos = {},
                                        const rt::Value& aSize = {}, const rt::Value& image = {},
                                        const rt::Value& transparent = {});
// A bitmap in a raised frame of nFrameWidth (default 4) in nFrameColor. The
// picture keeps its aspect: the width wins, the height follows (written into
// the caller's array); an empty size is the natural size plus the frame.
// Null when the image is no bitmap.
KvStaticRef addPicture(const rt::PartRef& oDa, const rt::Value& aPos = {}, const rt::Value& aSize = {},
                       const rt::Value& image = {}, const rt::Value& nFrameWidth = {},
                       const rt::Value& nFrameColor = {});
// The runtime's icon static; an icon file is loaded at aSize (required then).
std::shared_ptr<rt::XbpStatic> AddIcon(const rt::PartRef& oDa, const rt::Value& aPos, const rt::Value& aSize,
                                       const rt::Value& icon);
// One of the system icons (KV_INFO, KV_QUESTION, KV_ERROR, KV_WARNING) at 32 by 32.
KvStaticRef KvSysIcon(const rt::PartRef& oDa, int nIcon, const rt::Value& aPos = {});
// A bitmap: at its natural size as a bitmap object (its background colour
// transparent unless `transparent` is false), at any other size scaled.
KvStaticRef AddBitmap(const rt::PartRef& oDa, const rt::Value& aPos = {}, const rt::Value& aSize = {},
                      const rt::Value& bitmap = {}, const rt::Value& transparent = {});

// A background for a window of aSize (default: the bitmap's own size): the
// bitmap enlarged at its aspect until it covers the size, as a new bitmap
// object; when no enlargement is needed the resource id itself, or for a
// file the bitmap loaded from it. NIL for an empty value or a bitmap that
// does not load. Never shrinks.
rt::Value KvStretchImage(const rt::Value& bitmap, const rt::Value& aSize = {});

}  // namespace kv
