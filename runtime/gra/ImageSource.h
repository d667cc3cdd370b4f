// Layer-private: the picture behind a value that names a bitmap.
#pragma once

#include <QImage>

#include "core/Value.h"

namespace rt {

// Objects other than bitmaps that hold a picture answer it here.
class ImageHolder {
public:
    virtual ~ImageHolder() = default;
    virtual QImage image() const = 0;
};

// A bitmap resource id, a bitmap (its transparent colour cleared) or an
// object holding a picture; a null image otherwise.
QImage ImageOfBitmapValue(const Value& v);
// An icon resource id at the size asked for (the nearest image, scaled).
QImage IconImage(int id, int size = 32);

}  // namespace rt
