// Layer only: reading pictures from files and from the program's resource
// table. Every reader refuses what is missing, empty, cut short or no picture,
// or declares a size larger than 32 megapixels or than its bytes can hold
// (ImageIO.cpp), by answering a null image; none of them throws.
#pragma once

#include <QByteArray>
#include <QImage>
#include <string_view>
#include <vector>

namespace rt {

enum class ImageFormat { None, Bmp, Ico, Jpeg, Png, Gif };

// The format the bytes start like.
ImageFormat SniffImageFormat(const QByteArray& bytes);

// The picture in the bytes; with `only`, null unless the bytes are of that
// format. An icon file gives its largest picture. Pictures come back 32-bit
// premultiplied, or 8-bit indexed when stored so.
QImage DecodeImage(const QByteArray& bytes, ImageFormat only = ImageFormat::None);
// Every picture of an icon file, in file order; empty when it is not one.
std::vector<QImage> DecodeIconSet(const QByteArray& bytes);
// The picture nearest to w by h, scaled to it; w or h 0 takes the size of the
// picture nearest to 32 by 32 unscaled.
QImage PickIcon(const std::vector<QImage>& set, int w, int h);
// In the two formats pictures are kept in: 8-bit indexed stays, anything
// else becomes 32-bit premultiplied (in place where the layout allows).
QImage NormalizedImage(QImage img);

// The whole file; false when it cannot be read, is empty or is unreasonably large.
bool ReadFileBytes(std::string_view path, QByteArray& out);

// The pictures below are decoded once and then kept (ImageCache.h).

// A picture file (with `only`, of that format alone); null for anything else.
QImage FileImage(std::string_view path, ImageFormat only = ImageFormat::None);
// The picture of an icon file nearest w by h, as PickIcon chooses it.
QImage FileIconImage(std::string_view path, int w, int h);

// Resources of the program by id.
QImage ResourceBitmapImage(int id);
QImage ResourceIconImage(int id, int w = 32, int h = 32);
// System icon n (1..39) for statics of the system-icon type; null when there is none.
QImage SysIconImage(int n);

}  // namespace rt
