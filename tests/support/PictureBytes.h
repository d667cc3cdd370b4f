// Pictures as the bytes of their files, for clipboards and files of tests.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace kvtest {

// A picture as its bytes in `format` ("PNG").
inline QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The head of a BMP file that declares w x h pixels of 24 bits, and no pixels.
inline QByteArray BmpHead(int w, int h)
{
    QByteArray b(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54 + quint32(w) * 3 * quint32(h));
    put32(10, 54);  // where the pixels start
    put32(14, 40);  // the size of the info head
    put32(18, quint32(w));
    put32(22, quint32(h));
    b[26] = 1;   // planes
    b[28] = 24;  // bits a pixel
    return b;
}

}  // namespace kvtest
