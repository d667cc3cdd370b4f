// Writes seed pictures for image_fuzz: small BMP (1, 4, 8 bits, run-length
// 8 bits, 24 and 32 bits), PNG, JPEG and ICO files made here, and a GIF.
//   image_seeds CORPUS_DIR
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void put(const std::filesystem::path& file, const QByteArray& bytes)
{
    std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
}

QByteArray saved(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

QImage sample(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixelColor(x, y, QColor(x * 255 / w, y * 255 / h, (x ^ y) & 255, 128 + x % 128));
    return img;
}

void le(QByteArray& b, unsigned v, int bytes)
{
    for (int i = 0; i < bytes; ++i) b += char((v >> (8 * i)) & 0xFF);
}

// A bottom-up BMP with a grey palette; `pixels` are the rows as stored.
QByteArray bmp(int w, int h, int bpp, unsigned compression, const QByteArray& pixels)
{
    int colours = bpp <= 8 ? 1 << bpp : 0;
    QByteArray b = "BM";
    le(b, unsigned(14 + 40 + colours * 4 + pixels.size()), 4);
    le(b, 0, 4);
    le(b, unsigned(14 + 40 + colours * 4), 4);
    le(b, 40, 4);
    le(b, unsigned(w), 4);
    le(b, unsigned(h), 4);
    le(b, 1, 2);
    le(b, unsigned(bpp), 2);
    le(b, compression, 4);
    le(b, unsigned(pixels.size()), 4);
    le(b, 2835, 4);
    le(b, 2835, 4);
    le(b, unsigned(colours), 4);
    le(b, 0, 4);
    for (int i = 0; i < colours; ++i) {
        int g = i * 255 / (colours - 1);
        le(b, unsigned(g | g << 8 | g << 16), 4);
    }
    return b + pixels;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: image_seeds CORPUS_DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);

    // 8 by 4 pixels at 1, 4 and 8 bits a pixel; rows padded to four bytes.
    put(dir / "bits1.bmp", bmp(8, 4, 1, 0, QByteArray("\xAA\0\0\0\x55\0\0\0\xF0\0\0\0\x0F\0\0\0", 16)));
    put(dir / "bits4.bmp", bmp(8, 4, 4, 0, QByteArray("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8).repeated(4)));
    put(dir / "bits8.bmp", bmp(8, 4, 8, 0, QByteArray("\x00\x20\x40\x60\x80\xA0\xC0\xFF", 8).repeated(4)));
    // Run-length 8 bits: a run, a literal stretch, end of line, ..., end of picture.
    QByteArray rle("\x08\x10\x00\x00"
                   "\x00\x04\x01\x02\x03\x04\x04\x05\x00\x00"
                   "\x08\x30\x00\x00"
                   "\x06\x40\x02\x41\x00\x01",
                   24);
    put(dir / "rle8.bmp", bmp(8, 4, 8, 1, rle));

    QImage picture = sample(24, 16);
    put(dir / "rgb24.bmp", saved(picture.convertToFormat(QImage::Format_RGB888), "BMP"));
    put(dir / "argb32.bmp", saved(picture, "BMP"));
    put(dir / "argb.png", saved(picture, "PNG"));
    put(dir / "indexed.png", saved(picture.convertToFormat(QImage::Format_Indexed8), "PNG"));
    put(dir / "photo.jpg", saved(picture.convertToFormat(QImage::Format_RGB32), "JPEG"));
    put(dir / "small.ico", saved(sample(16, 16), "ICO"));
    put(dir / "large.ico", saved(sample(32, 32), "ICO"));
    // One white pixel: header, screen, two-colour table, image, LZW data, end.
    put(dir / "pixel.gif", QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
                                      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                                      35));
    // The same pixel on a screen of 19018 by 1536: a picture bomb, refused.
    put(dir / "bomb.gif", QByteArray("GIF89a\x4A\x4A\x00\x06\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
                                     "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
                                     35));
    return 0;
}
