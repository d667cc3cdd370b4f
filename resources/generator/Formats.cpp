/*
 * Produces the exact bytes of icon, bitmap, PNG, JPEG and WAV resources. The u8/u16/u32 writers
 * append little-endian fields, and infoHeader writes the 40-byte bitmap info header that both icon
 * image bodies and BMP files use. encodeIco4 builds every body with icoImage first, so it can
 * place the directory, with its sizes and offsets, ahead of them. PNG and JPEG go through Qt's
 * image writers into memory. Failures surface as std::runtime_error.
 */
#include "Formats.h"

#include <QBuffer>

#include <stdexcept>
#include <string>

namespace gen {

namespace {

// Each writer keeps only the low bits it has room for and writes the low half first, so u32(b,
// 0x12345678) appends 78 56 34 12.
void u8(QByteArray& b, unsigned v) { b.append(char(v & 0xff)); }
void u16(QByteArray& b, unsigned v)
{
    u8(b, v);
    u8(b, v >> 8);
}
void u32(QByteArray& b, std::uint32_t v)
{
    u16(b, v & 0xffff);
    u16(b, v >> 16);
}

// Linear search, so the position in pal::kAll is the nibble stored for a pixel, and the order of
// pal::kAll fixes what every icon index means.
int paletteIndex(QRgb c)
{
    for (std::size_t i = 0; i < pal::kAll.size(); ++i)
        if (pal::kAll[i] == c) return int(i);
    throw std::runtime_error("icon pixel is not a palette colour: #" + std::to_string(c));
}

void infoHeader(QByteArray& b, int w, int h, int bits, std::uint32_t imageSize, std::uint32_t colours)
{
    u32(b, 40);
    u32(b, std::uint32_t(w));
    u32(b, std::uint32_t(h));
    u16(b, 1);
    u16(b, unsigned(bits));
    u32(b, 0);  // BI_RGB
    u32(b, imageSize);
    u32(b, 3780);  // 96 dpi
    u32(b, 3780);
    u32(b, colours);
    u32(b, 0);
}

// The header height counts the XOR and AND bitmaps together, hence 2 * h. Rows pad to 4 bytes: for
// w = 32 the XOR stride is ((128 + 31) / 32) * 4 = 16 and the AND stride is 4, so the image data
// is 20 * 32 = 640 bytes.
QByteArray icoImage(const Canvas& c)
{
    const int w = c.width(), h = c.height();
    const int xorStride = ((w * 4 + 31) / 32) * 4;
    const int andStride = ((w + 31) / 32) * 4;
    QByteArray b;
    infoHeader(b, w, 2 * h, 4, std::uint32_t((xorStride + andStride) * h), 0);
    for (QRgb p : pal::kAll) {
        u8(b, qBlue(p));
        u8(b, qGreen(p));
        u8(b, qRed(p));
        u8(b, 0);
    }
    // Rows go bottom-up. Even x fills the high nibble, so indices 5 then 3 give 0x53. Pixels with
    // zero alpha store index 0 and rely on the mask.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(xorStride, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb p = c.at(x, y);
            const int idx = qAlpha(p) ? paletteIndex(p) : 0;
            row[x / 2] = char(row[x / 2] | (x % 2 ? idx : idx << 4));
        }
        b.append(row);
    }
    // One bit per pixel, with the leftmost pixel in the top bit. A set bit marks a transparent
    // pixel.
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(andStride, '\0');
        for (int x = 0; x < w; ++x)
            if (!qAlpha(c.at(x, y))) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        b.append(row);
    }
    return b;
}

QByteArray fileHeader(std::uint32_t fileSize, std::uint32_t offset)
{
    QByteArray b;
    b.append("BM", 2);
    u32(b, fileSize);
    u32(b, 0);
    u32(b, offset);
    return b;
}

QByteArray encodeWith(const QImage& img, const char* format, int quality)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, format, quality)) throw std::runtime_error(std::string("cannot encode ") + format);
    return out;
}

}  // namespace

// Bodies start after 6 + 16 bytes per image (38 for two images), and each later offset adds the
// previous body's size. Width and height are single bytes, so a 256-wide canvas is written as 0.
QByteArray encodeIco4(const std::vector<const Canvas*>& images)
{
    std::vector<QByteArray> bodies;
    for (const Canvas* c : images) bodies.push_back(icoImage(*c));
    QByteArray b;
    u16(b, 0);
    u16(b, 1);
    u16(b, unsigned(images.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        u8(b, unsigned(images[i]->width()));
        u8(b, unsigned(images[i]->height()));
        u8(b, 16);
        u8(b, 0);
        u16(b, 1);
        u16(b, 4);
        u32(b, std::uint32_t(bodies[i].size()));
        u32(b, offset);
        offset += std::uint32_t(bodies[i].size());
    }
    for (const QByteArray& body : bodies) b.append(body);
    return b;
}

// Converting to RGB32 lets each scanline be read as QRgb. Three bytes per pixel are padded: w = 5
// gives 15, rounded up to 16. Pixel data follows the 14 + 40 header bytes.
QByteArray encodeBmp24(const QImage& src)
{
    const QImage img = src.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const int stride = ((w * 3 + 3) / 4) * 4;
    const std::uint32_t imageSize = std::uint32_t(stride * h);
    QByteArray b = fileHeader(54 + imageSize, 54);
    infoHeader(b, w, h, 24, imageSize, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            row[3 * x] = char(qBlue(line[x]));
            row[3 * x + 1] = char(qGreen(line[x]));
            row[3 * x + 2] = char(qRed(line[x]));
        }
        b.append(row);
    }
    return b;
}

// The palette sits between the headers and the pixels, so 256 colours put the data at 54 + 1024 =
// 1078. pixels is read row-major from the top and written bottom-up.
QByteArray encodeBmp8(const Indexed& pic)
{
    const int w = pic.width, h = pic.height;
    const int stride = ((w + 3) / 4) * 4;
    const std::uint32_t imageSize = std::uint32_t(stride * h);
    const std::uint32_t offset = 54 + 4 * std::uint32_t(pic.palette.size());
    QByteArray b = fileHeader(offset + imageSize, offset);
    infoHeader(b, w, h, 8, imageSize, std::uint32_t(pic.palette.size()));
    for (QRgb p : pic.palette) {
        u8(b, qBlue(p));
        u8(b, qGreen(p));
        u8(b, qRed(p));
        u8(b, 0);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) row[x] = char(pic.pixels[std::size_t(y) * w + x]);
        b.append(row);
    }
    return b;
}

QByteArray encodePng(const QImage& img) { return encodeWith(img, "PNG", -1); }

QByteArray encodeJpeg(const QImage& img, int quality)
{
    return encodeWith(img.convertToFormat(QImage::Format_RGB32), "JPG", quality);
}

// The RIFF size is the file size less 8. For 16-bit mono the byte rate is rate * 2 and the block
// align is 2. Negative samples are stored as two's complement through the uint16 cast.
QByteArray encodeWav(const std::vector<std::int16_t>& samples, int rate)
{
    const std::uint32_t dataSize = std::uint32_t(samples.size() * 2);
    QByteArray b;
    b.append("RIFF", 4);
    u32(b, 36 + dataSize);
    b.append("WAVEfmt ", 8);
    u32(b, 16);
    u16(b, 1);  // PCM
    u16(b, 1);  // mono
    u32(b, std::uint32_t(rate));
    u32(b, std::uint32_t(rate * 2));
    u16(b, 2);
    u16(b, 16);
    b.append("data", 4);
    u32(b, dataSize);
    for (std::int16_t s : samples) u16(b, std::uint16_t(s));
    return b;
}

}  // namespace gen
