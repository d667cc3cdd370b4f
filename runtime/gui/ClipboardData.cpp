/*
 * Chooses which clipboard format to take and decodes a picture from it. PictureFormat and
 * HoldsText look only at the list of formats already fetched. ClipboardPicture reads the chosen
 * format and reports the size its header declares, so a caller can test that size with
 * TooLargeToRead when the read fails.
 */
#include "gui/ClipboardData.h"

#include <QBuffer>
#include <QImageReader>

namespace rt::detail {

namespace {
// What Qt's clipboard lists for a picture it holds as a QImage.
const QLatin1String kQtImage("application/x-qt-image");
}  // namespace

QString PictureFormat(const QStringList& formats)
{
    // PNG wins even when other picture formats come before it in the list.
    const QLatin1String png("image/png");
    if (formats.contains(png)) return png;
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& f : formats)
        if (f.startsWith(QLatin1String("image/")) && readable.contains(f.toLatin1())) return f;
    return formats.contains(kQtImage) ? QString(kQtImage) : QString();
}

bool HoldsText(const QStringList& formats)
{
    return formats.contains(QLatin1String("text/plain")) || formats.contains(QLatin1String("text/plain;charset=utf-8")) ||
           formats.contains(QLatin1String("text/uri-list"));
}

bool TooLargeToRead(QSize size)
{
    // The limit is in megabytes, so shifting by 20 gives bytes (512 becomes 536870912); a limit of
    // 0 means none.
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    // Four bytes per pixel: 11585 x 11585 x 4 = 536848900 still fits under 512 MB.
    return limit > 0 && size.isValid() && qint64(size.width()) * size.height() * 4 > limit;
}

QImage ClipboardPicture(const QMimeData& data, const QString& format, QSize* declared)
{
    if (declared) *declared = {};
    // This format carries no encoded bytes to read, so the image comes straight from imageData().
    if (format == kQtImage) return qvariant_cast<QImage>(data.imageData());
    QByteArray bytes = data.data(format);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // size() reads only the header, so the declared size is known even when read() fails.
    if (declared) *declared = reader.size();
    return reader.read();
}

}  // namespace rt::detail
