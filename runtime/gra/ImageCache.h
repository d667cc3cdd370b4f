// Layer only: decoded pictures kept for reuse. A picture named by the same
// resource or the same file, asked for at the same size, is decoded once;
// a file is known by its state (modification time, size, inode), so a file
// that changes is decoded anew. The least recently used pictures go first
// when the cache grows past its budget. Pictures made from others (scaled
// copies) are shared while in use instead, and the last few let go are kept
// for another use. Safe to use from any thread.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gra/ImageIO.h"

namespace rt {

// How a picture is made from its bytes: the whole picture (of any format, or
// of `only`), an icon's picture nearest the size asked for, a system icon, or
// all the pictures of an icon file.
enum class DecodeAs { Picture, Icon, SysIcon, IconSet };

struct ImageKey {
    DecodeAs as = DecodeAs::Picture;
    ImageFormat only = ImageFormat::None;
    std::uint64_t table = 0;  // a resource: the table it is in (Resources.h) and its id
    int id = 0;
    std::string path;  // a file, with its state below
    std::int64_t stamp = 0, size = 0, inode = 0;
    int w = 0, h = 0;  // the size asked for; 0 by 0 is the picture's own
    auto operator<=>(const ImageKey&) const = default;
};

// The picture kept under `key`, else what `decode` gives (kept unless null).
QImage CachedImage(const ImageKey& key, const std::function<QImage()>& decode);

// The pictures of an icon kept under `key` (as IconSet, no size), else what
// `decode` gives (kept unless empty): an icon asked for at several sizes is
// read once.
std::vector<QImage> CachedIconSet(const ImageKey& key, const std::function<std::vector<QImage>()>& decode);

// How many pictures have been made through CachedImage so far (decoded, or
// picked from a kept icon's pictures).
std::uint64_t ImageDecodeCount();

// The keys of the pictures kept now (icon sets included), so that what a
// piece of work decoded can be told apart from what was there before it.
std::vector<ImageKey> CachedImageKeys();

// A picture made from another: `source` is that picture's QImage::cacheKey,
// `how` the numbers that decide the result (sizes, rectangles, mode).
struct MadeImageKey {
    qint64 source = 0;
    std::vector<double> how;
    auto operator<=>(const MadeImageKey&) const = default;
};

// The picture made under `key` while anyone still holds one or it is still
// kept, else what `make` gives (shared unless null). Every answer shares one
// set of pixels, kept a while after the last copy goes (up to a few MiB of
// such pictures, the last let go kept longest); writing to a copy gives that
// copy pixels of its own.
QImage SharedMadeImage(const MadeImageKey& key, const std::function<QImage()>& make);

// The made pictures held now (not those only kept), and the bytes of their pixels.
std::size_t SharedImageCount();
qsizetype SharedImageBytes();

}  // namespace rt
