#include "gra/ImageIO.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "gra/ImageCache.h"
#include "gra/Resources.h"
#include "sys/RegularFile.h"

namespace rt {

namespace {

constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
// 128 MB at 32 bits a pixel: Qt's own limit for its readers, which its GIF
// reader does not keep to.
constexpr qint64 kMaxPixels = 32LL * 1024 * 1024;
// A picture up to this size costs little whatever its file holds; a larger
// one must have the bytes that its format needs for that many pixels (below).
// An icon's picture may not be larger (16 times what an icon's directory can name).
constexpr qint64 kCheapPixels = 1LL << 20;

std::uint32_t le32(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size()) return 0;
    auto u = [&](qsizetype i) { return std::uint32_t(std::uint8_t(b[at + i])); };
    return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}
std::uint16_t le16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size()) return 0;
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}
std::uint32_t be32(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size()) return 0;
    auto u = [&](qsizetype i) { return std::uint32_t(std::uint8_t(b[at + i])); };
    return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);
}

// w by h, each side cut to 2^30 so that the product cannot overflow.
qint64 area(std::int64_t w, std::int64_t h)
{
    constexpr std::int64_t side = std::int64_t(1) << 30;
    return std::clamp<std::int64_t>(w, 0, side) * std::clamp<std::int64_t>(h, 0, side);
}

// Run-length rows (RLE8, RLE4) must reach the end-of-picture mark, or end
// every row, within the file: Qt's reader leaves what a cut file lacks
// unwritten, so it would show whatever the memory held.
bool rleComplete(const QByteArray& b, qsizetype at, std::int64_t h, bool four)
{
    std::int64_t rows = 0;
    while (at + 2 <= b.size()) {
        const int count = std::uint8_t(b[at]), code = std::uint8_t(b[at + 1]);
        at += 2;
        if (count > 0) continue;  // a run of one colour
        if (code == 1) return true;  // the end of the picture
        if (code == 0) {
            if (++rows >= h) return true;
        } else if (code == 2) {  // a jump right and up
            if (at + 2 > b.size()) return false;
            rows += std::uint8_t(b[at + 1]);
            at += 2;
            if (rows >= h) return true;
        } else {  // `code` pixels as they are, padded to a whole word
            const qsizetype bytes = four ? (code + 1) / 2 : code;
            at += (bytes + 1) / 2 * 2;
        }
    }
    return false;
}

bool isRunLength(const QByteArray& b)
{
    const std::uint32_t compression = le32(b, 14) >= 40 ? le32(b, 30) : 0;
    return compression == 1 || compression == 2;
}

// Uncompressed pixel rows must all be there; Qt's reader fills a short file
// up silently.
bool bmpComplete(const QByteArray& b)
{
    if (b.size() < 26) return false;
    std::uint32_t offBits = le32(b, 10);
    std::uint32_t hdr = le32(b, 14);
    std::int64_t w, h;
    unsigned bpp, compression = 0;
    if (hdr == 12) {
        w = le16(b, 18);
        h = std::int16_t(le16(b, 20));
        bpp = le16(b, 24);
    } else if (hdr >= 40) {
        if (b.size() < 14 + 40) return false;
        w = std::int32_t(le32(b, 18));
        h = std::int32_t(le32(b, 22));
        bpp = le16(b, 28);
        compression = le32(b, 30);
    } else {
        return false;
    }
    if (w <= 0 || h == 0 || offBits >= std::uint32_t(b.size())) return false;
    h = std::llabs(h);
    if (w * h > kMaxPixels) return false;
    if (compression == 0 || compression == 3 || compression == 6) {
        std::int64_t stride = ((w * bpp + 31) / 32) * 4;
        return std::int64_t(offBits) + stride * h <= b.size();
    }
    if (compression == 1 || compression == 2) return rleComplete(b, offBits, h, compression == 2);
    return true;
}

// Entropy-coded data never holds FF D9, so a file cut short has no end marker
// after its first scan.
bool jpegComplete(const QByteArray& b)
{
    qsizetype sos = b.indexOf(QByteArray("\xFF\xDA", 2), 2);
    if (sos < 0) return false;
    return b.indexOf(QByteArray("\xFF\xD9", 2), sos + 2) >= 0;
}

bool pngComplete(const QByteArray& b) { return b.lastIndexOf("IEND") > 8; }

bool gifComplete(const QByteArray& b)
{
    qsizetype i = b.size() - 1;
    while (i > 0 && b[i] == 0) --i;
    return i > 6 && b[i] == 0x3B;
}

// Every picture the directory names must lie within the file.
bool icoComplete(const QByteArray& b)
{
    int count = le16(b, 4);
    if (count <= 0 || b.size() < 6 + 16 * count) return false;
    for (int i = 0; i < count; ++i) {
        qsizetype e = 6 + 16 * i;
        std::uint64_t size = le32(b, e + 8), offset = le32(b, e + 12);
        if (size == 0 || offset < std::uint64_t(6 + 16 * count) || offset + size > std::uint64_t(b.size()))
            return false;
    }
    return true;
}

bool complete(const QByteArray& b, ImageFormat f)
{
    switch (f) {
    case ImageFormat::Bmp: return bmpComplete(b);
    case ImageFormat::Jpeg: return jpegComplete(b);
    case ImageFormat::Png: return pngComplete(b);
    case ImageFormat::Gif: return gifComplete(b);
    case ImageFormat::Ico: return icoComplete(b);
    case ImageFormat::None: return false;
    }
    return false;
}

const char* qtFormat(ImageFormat f)
{
    switch (f) {
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::Ico: return "ico";
    case ImageFormat::Jpeg: return "jpeg";
    case ImageFormat::Png: return "png";
    case ImageFormat::Gif: return "gif";
    case ImageFormat::None: break;
    }
    return "";
}

// The most pixels that one byte of a file of the format can stand for. A file
// declaring more is a picture bomb: a few bytes that would take seconds and
// hundreds of megabytes to decode.
qint64 maxPixelsPerByte(ImageFormat f)
{
    switch (f) {
    case ImageFormat::Gif: return 2731;  // an LZW code of b bits stands for at most 2^b pixels: 4096 in 12 bits
    case ImageFormat::Jpeg: return 512;  // every 8 by 8 block takes at least one bit
    case ImageFormat::Png: return 8256;  // deflate expands at most 1032 times, and a pixel takes at least a bit
    // Run-length data, which may skip pixels, so no bound holds; encoders stay
    // far below this. Whole rows are checked exactly (bmpComplete).
    case ImageFormat::Bmp: return 4096;
    case ImageFormat::Ico:  // never more than kCheapPixels
    case ImageFormat::None: break;
    }
    return 0;
}

bool pixelsAcceptable(qint64 pixels, ImageFormat f, qint64 bytes)
{
    return pixels <= kMaxPixels && (pixels <= kCheapPixels || pixels <= maxPixelsPerByte(f) * bytes);
}

// The largest picture a GIF can make: as wide as its screen or its widest
// frame, as high as its screen or its highest frame (a side of 0 on the
// screen takes the frames'). Qt's reader tells neither right before it
// decodes: it mixes the screen's and a frame's sizes.
qint64 gifPixels(const QByteArray& b)
{
    auto byteAt = [&](qsizetype at) { return at < b.size() ? int(std::uint8_t(b[at])) : -1; };
    auto colourTable = [](int flags) { return flags & 0x80 ? qsizetype(3) << ((flags & 7) + 1) : 0; };
    std::int64_t w = le16(b, 6), h = le16(b, 8);
    qsizetype i = 13 + colourTable(std::max(byteAt(10), 0));
    auto skipSubBlocks = [&] {
        for (int n; (n = byteAt(i)) > 0;) i += n + 1;
        ++i;
    };
    for (;;) {
        const int kind = byteAt(i);
        if (kind == 0x21) {  // an extension: its label, then its data
            i += 2;
            skipSubBlocks();
        } else if (kind == 0x2C) {  // a frame: place and size, its colours, the LZW data
            w = std::max<std::int64_t>(w, le16(b, i + 1) + le16(b, i + 5));
            h = std::max<std::int64_t>(h, le16(b, i + 3) + le16(b, i + 7));
            const int flags = byteAt(i + 9);
            if (flags < 0) break;
            i += 10 + colourTable(flags) + 1;
            skipSubBlocks();
        } else {
            break;  // the trailer, or the end of what is there
        }
    }
    return area(w, h);
}

// What the data of icon i declares: a PNG its header's size, a bitmap its
// header's width and half its height (the mask is the other half). Qt's
// reader tells only the directory's size, and decodes the data's.
qint64 icoPixels(const QByteArray& b, int i)
{
    const qsizetype e = 6 + 16 * qsizetype(i);
    auto side = [&](qsizetype at) { return b.size() > at && b[at] ? std::int64_t(std::uint8_t(b[at])) : 256; };
    const qint64 listed = area(side(e), side(e + 1));
    const qsizetype at = le32(b, e + 12);
    if (SniffImageFormat(b.mid(at, 8)) == ImageFormat::Png)
        return std::max(listed, area(be32(b, at + 16), be32(b, at + 20)));
    const std::int64_t w = std::llabs(std::int32_t(le32(b, at + 4))), h = std::llabs(std::int32_t(le32(b, at + 8)));
    return std::max(listed, area(w, h / 2));
}

// Most programs that write 32-bit bitmaps leave the fourth byte of every
// pixel 0, also where the head names it as opacity: read as such, the picture
// would be shown as nothing. A picture that is clear all over is taken as
// opaque; one whose fourth byte varies keeps it.
QImage OpaqueUnlessItSaysOtherwise(QImage img)
{
    if (img.format() != QImage::Format_ARGB32) return img;
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        if (std::any_of(row, row + img.width(), [](QRgb px) { return qAlpha(px) != 0; })) return img;
    }
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) row[x] |= 0xff000000;
    }
    return img;
}

}  // namespace

ImageFormat SniffImageFormat(const QByteArray& b)
{
    if (b.startsWith("BM")) return ImageFormat::Bmp;
    if (b.startsWith(QByteArray("\xFF\xD8\xFF", 3))) return ImageFormat::Jpeg;
    if (b.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8))) return ImageFormat::Png;
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return ImageFormat::Gif;
    if (b.size() >= 6 && le16(b, 0) == 0 && le16(b, 2) == 1 && le16(b, 4) > 0) return ImageFormat::Ico;
    return ImageFormat::None;
}

std::vector<QImage> DecodeIconSet(const QByteArray& bytes)
{
    std::vector<QImage> set;
    if (SniffImageFormat(bytes) != ImageFormat::Ico || !icoComplete(bytes)) return set;
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf, "ico");
    r.setDecideFormatFromContent(false);
    int n = r.imageCount();
    for (int i = 0; i < n; ++i) {
        if (!r.jumpToImage(i)) break;
        if (std::max(area(r.size().width(), r.size().height()), icoPixels(bytes, i)) > kCheapPixels) continue;
        QImage img = r.read();
        if (!img.isNull()) set.push_back(NormalizedImage(std::move(img)));
    }
    return set;
}

QImage DecodeImage(const QByteArray& bytes, ImageFormat only)
{
    if (bytes.isEmpty()) return {};
    ImageFormat f = SniffImageFormat(bytes);
    if (f == ImageFormat::None || (only != ImageFormat::None && f != only)) return {};
    if (!complete(bytes, f)) return {};
    if (f == ImageFormat::Ico) {
        QImage best;
        for (const QImage& img : DecodeIconSet(bytes))
            if (best.isNull() || qint64(img.width()) * img.height() > qint64(best.width()) * best.height())
                best = img;
        return best;
    }
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf, qtFormat(f));
    r.setDecideFormatFromContent(false);
    // The size from the header, before anything is allocated.
    const QSize declared = r.size();
    qint64 pixels = declared.isValid() ? area(declared.width(), declared.height()) : 0;
    if (f == ImageFormat::Gif) pixels = std::max(pixels, gifPixels(bytes));
    if (!pixelsAcceptable(pixels, f, bytes.size())) return {};
    if (f == ImageFormat::Bmp && declared.isValid() && isRunLength(bytes)) {
        // Run-length rows may skip pixels (a jump, an early end): Qt's reader
        // leaves them unwritten, so they start as colour 0, not as leftover memory.
        QImage img(declared, QImage::Format_Indexed8);
        if (img.isNull()) return {};
        img.fill(0);
        if (!r.read(&img)) return {};
        return NormalizedImage(std::move(img));
    }
    QImage img = r.read();
    if (f == ImageFormat::Bmp) img = OpaqueUnlessItSaysOtherwise(std::move(img));
    return NormalizedImage(std::move(img));
}

QImage NormalizedImage(QImage img)
{
    if (img.isNull()) return img;
    if (img.format() == QImage::Format_Indexed8 || img.format() == QImage::Format_ARGB32_Premultiplied) return img;
    // In place where the layout allows (a decoded RGB32 picture is one already).
    return std::move(img).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage PickIcon(const std::vector<QImage>& set, int w, int h)
{
    if (set.empty()) return {};
    bool natural = w <= 0 || h <= 0;
    int tw = natural ? 32 : w, th = natural ? 32 : h;
    const QImage* best = nullptr;
    auto distance = [&](const QImage& i) { return std::abs(i.width() - tw) + std::abs(i.height() - th); };
    for (const QImage& img : set) {
        if (!best) {
            best = &img;
            continue;
        }
        int d = distance(img), bd = distance(*best);
        // On a tie the larger picture shrinks better than the smaller grows;
        // then the deeper colours win.
        if (d < bd || (d == bd && (img.width() > best->width() || (img.width() == best->width() && img.depth() > best->depth()))))
            best = &img;
    }
    if (natural || (best->width() == w && best->height() == h)) return *best;
    return NormalizedImage(best->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool ReadFileBytes(std::string_view path, QByteArray& out)
{
    out.clear();
    if (path.empty()) return false;
    int fd = OpenRegularFile(std::string(path).c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= kMaxFileBytes) {
        out.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        while (got < out.size()) {
            ssize_t n = ::read(fd, out.data() + got, std::size_t(out.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += n;
        }
        out.resize(got);
    }
    ::close(fd);
    return !out.isEmpty();
}

namespace {

QByteArray bytesOf(const ResourceEntry* e)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(e->data), qsizetype(e->size));
}

const ResourceEntry* resource(int id, ResourceKind kind)
{
    const ResourceEntry* e = FindResource(id, kind);
    return e && e->data && e->size > 0 ? e : nullptr;
}

// A table registered anew never answers with a picture of the one before.
ImageKey resourceKey(DecodeAs as, int id)
{
    ImageKey key;
    key.as = as;
    key.table = ResourceTableGeneration();
    key.id = id;
    return key;
}

// The state of a regular file of a readable size; false for anything else.
bool fileKey(std::string_view path, DecodeAs as, ImageKey& key)
{
    if (path.empty()) return false;
    key.path = std::string(path);
    struct stat st {};
    if (::stat(key.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size <= 0 || st.st_size > kMaxFileBytes) return false;
    key.as = as;
    key.stamp = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    key.size = st.st_size;
    key.inode = std::int64_t(st.st_ino);
    return true;
}

}  // namespace

QImage ResourceBitmapImage(int id)
{
    const ImageKey key = resourceKey(DecodeAs::Picture, id);
    const ResourceEntry* e = resource(id, ResourceKind::Bitmap);
    if (!e) return {};
    return CachedImage(key, [e] { return DecodeImage(bytesOf(e)); });
}

QImage ResourceIconImage(int id, int w, int h)
{
    ImageKey key = resourceKey(DecodeAs::Icon, id);
    key.w = w;
    key.h = h;
    const ResourceEntry* e = resource(id, ResourceKind::Icon);
    if (!e) return {};
    return CachedImage(key, [e, id, w, h] {
        return PickIcon(CachedIconSet(resourceKey(DecodeAs::IconSet, id), [e] { return DecodeIconSet(bytesOf(e)); }),
                        w, h);
    });
}

QImage SysIconImage(int n)
{
    const ImageKey key = resourceKey(DecodeAs::SysIcon, n);
    const ResourceEntry* e = resource(n, ResourceKind::SysIcon);
    if (!e) return {};
    return CachedImage(key, [e] {
        QImage img = DecodeImage(bytesOf(e));
        if (!img.isNull() && img.format() != QImage::Format_ARGB32_Premultiplied)
            img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return img;
    });
}

QImage FileImage(std::string_view path, ImageFormat only)
{
    ImageKey key;
    if (!fileKey(path, DecodeAs::Picture, key)) return {};
    key.only = only;
    return CachedImage(key, [&] {
        QByteArray bytes;
        return ReadFileBytes(key.path, bytes) ? DecodeImage(bytes, only) : QImage();
    });
}

QImage FileIconImage(std::string_view path, int w, int h)
{
    ImageKey key;
    if (!fileKey(path, DecodeAs::Icon, key)) return {};
    key.w = w;
    key.h = h;
    ImageKey setKey = key;
    setKey.as = DecodeAs::IconSet;
    setKey.w = setKey.h = 0;
    return CachedImage(key, [&] {
        return PickIcon(CachedIconSet(setKey,
                                      [&] {
                                          QByteArray bytes;
                                          return ReadFileBytes(key.path, bytes) ? DecodeIconSet(bytes)
                                                                                : std::vector<QImage>();
                                      }),
                        w, h);
    });
}

}  // namespace rt
