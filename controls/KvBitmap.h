// KvBitmap: a static that shows one bitmap stretched to its own size (width
// and height independently), drawn anew at every paint rather than copied.
#pragma once

#include <memory>
#include <optional>

#include "core/Value.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpPresSpace.h"
#include "gui/XbpStatic.h"

namespace kv {

class KvBitmap : public rt::XbpStatic {
    RT_CLASS(KvBitmap, rt::XbpStatic)

public:
    rt::BitmapRef oBitmap;
    // A bitmap resource id or a bitmap file name; read at create.
    rt::Value Bitmap = 0;
    // The bitmap's own size, set by create.
    rt::Size BitmapSize;

protected:
    void doInit(const rt::CreateArgs& args) override;
    // Null, and nothing created, when Bitmap gives no bitmap. The background
    // is always transparent; without a size the bitmap's own size is taken.
    rt::PartRef doCreate(const rt::CreateArgs& args) override;
};

}  // namespace kv
