// libFuzzer target for picture decoding as the runtime reads files and
// resources: BMP, JPEG, PNG, GIF and ICO, told apart by their first bytes.
// Whatever the input, a picture comes back in one of the two promised formats
// or none does, an icon set holds only pictures, and the icon picked for a
// size has that size. No picture is larger than its bytes can stand for: past
// a megapixel, a format's bytes hold only so many pixels (an icon's pictures
// never pass it), so a bomb that a check lets through to the decoder stops
// the run even where the decoder is quick. The checks before the decoders
// are instrumented; the decoders themselves are Qt's.
#include <QByteArray>
#include <QImage>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gra/ImageIO.h"

namespace {

bool promisedFormat(const QImage& img)
{
    return img.format() == QImage::Format_ARGB32_Premultiplied || img.format() == QImage::Format_Indexed8;
}

bool fitsItsBytes(const QImage& img, rt::ImageFormat f, std::size_t size)
{
    using F = rt::ImageFormat;
    const qint64 perByte = f == F::Gif ? 2731 : f == F::Jpeg ? 512 : f == F::Png ? 8256 : f == F::Bmp ? 4096 : 0;
    const qint64 pixels = qint64(img.width()) * img.height();
    return pixels <= (qint64(1) << 20) || pixels <= perByte * qint64(size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});  // the decoders' complaints
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    rt::ImageFormat format = rt::SniffImageFormat(bytes);
    QImage img = rt::DecodeImage(bytes);
    if (!img.isNull() && (format == rt::ImageFormat::None || !promisedFormat(img) || !fitsItsBytes(img, format, size)))
        std::abort();
    std::vector<QImage> set = rt::DecodeIconSet(bytes);
    for (const QImage& icon : set)
        if (icon.isNull() || !promisedFormat(icon) || !fitsItsBytes(icon, rt::ImageFormat::Ico, size)) std::abort();
    QImage picked = rt::PickIcon(set, 16, 16);
    if (!set.empty() && picked.size() != QSize(16, 16)) std::abort();
    return 0;
}
