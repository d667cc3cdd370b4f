/*
 * Resolves values naming a bitmap to pictures, trying a resource id, then a bitmap, then any
 * object that holds an image.
 */
#include "gra/ImageSource.h"

#include "gra/ImageIO.h"
#include "gra/PresSpaceImpl.h"
#include "gra/XbpBitmap.h"

namespace rt {

QImage ImageOfBitmapValue(const Value& v)
{
    if (v.isNumber()) return ResourceBitmapImage(v.toInt());
    if (auto bitmap = v.as<XbpBitmap>()) return DisplayImage(*bitmap);
    if (auto* holder = dynamic_cast<const ImageHolder*>(v.object().get())) return holder->image();
    // Anything else answers a null image.
    return {};
}

QImage IconImage(int id, int size) { return ResourceIconImage(id, size, size); }

}  // namespace rt
