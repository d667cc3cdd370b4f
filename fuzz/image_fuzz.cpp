// libFuzzer target for picture decoding as the runtime reads files and
// resources: BMP, JPEG, PNG, GIF and ICO, told apart by their first bytes.
// Whatever the input, a picture comes back in one of the two promised formats
// or none does, an icon set holds only pictures, and the icon picked for a
// size has that size. The checks before the decoders are instrumented; the
// decoders themselves are Qt's.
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
    if (!img.isNull() && (format == rt::ImageFormat::None || !promisedFormat(img))) std::abort();
    std::vector<QImage> set = rt::DecodeIconSet(bytes);
    for (const QImage& icon : set)
        if (icon.isNull() || !promisedFormat(icon)) std::abort();
    QImage picked = rt::PickIcon(set, 16, 16);
    if (!set.empty() && picked.size() != QSize(16, 16)) std::abort();
    return 0;
}
