// Helpers of the graphics tests: bitmaps bound to memory spaces, pixel probes
// at bottom-left coordinates, picture files and a resource table of our own.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <optional>
#include <vector>

#include "gra/Resources.h"
#include "gra/PresSpaceImpl.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpPresSpace.h"
#include "support/PictureBytes.h"

namespace gratest {

struct Canvas {
    rt::BitmapRef bmp;
    rt::PresSpaceRef ps;
};

// A w by h bitmap filled with one colour, bound to a memory space.
inline Canvas MakeCanvas(int w, int h, QRgb fill = qRgb(255, 255, 255))
{
    Canvas c{std::make_shared<rt::XbpBitmap>(), std::make_shared<rt::XbpPresSpace>()};
    c.bmp->create();
    c.ps->create();
    c.bmp->presSpace(c.ps);
    c.bmp->make(w, h);
    QImage img = rt::BitmapImage(*c.bmp);
    img.fill(fill);
    rt::SetBitmapImage(*c.bmp, img);
    return c;
}

// A bitmap holding `img` as it is, bound to a memory space.
inline Canvas CanvasOf(const QImage& img)
{
    Canvas c{std::make_shared<rt::XbpBitmap>(), std::make_shared<rt::XbpPresSpace>()};
    c.bmp->create();
    c.ps->create();
    c.bmp->presSpace(c.ps);
    rt::SetBitmapImage(*c.bmp, img);
    return c;
}

// The colour at {x, y} from the bottom-left corner, without alpha.
inline QRgb At(const QImage& img, int x, int y) { return img.pixelColor(x, img.height() - 1 - y).rgb() | 0xff000000; }
inline QRgb At(const rt::BitmapRef& bmp, int x, int y) { return At(rt::BitmapImage(*bmp), x, y); }

// A picture where every pixel has its own colour: red = x, green = y (bottom-left).
inline QImage Pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, h - 1 - y, qRgb(x, y, 100));
    return img;
}
inline QRgb PatternAt(int x, int y) { return qRgb(x, y, 100); }

using kvtest::Encoded;

// An icon file holding every picture given (each written by Qt, then joined).
inline QByteArray IconFile(const std::vector<QImage>& images)
{
    std::vector<QByteArray> parts;
    for (const QImage& img : images) parts.push_back(Encoded(img, "ICO"));
    auto put16 = [](QByteArray& b, int v) {
        b.append(char(v & 0xff));
        b.append(char((v >> 8) & 0xff));
    };
    auto put32 = [&](QByteArray& b, quint32 v) {
        put16(b, int(v & 0xffff));
        put16(b, int(v >> 16));
    };
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, int(parts.size()));
    quint32 offset = quint32(6 + 16 * parts.size());
    QByteArray data;
    for (const QByteArray& p : parts) {
        QByteArray entry = p.mid(6, 16);  // the single directory entry Qt wrote
        quint32 size = quint32(p.size() - 22);
        entry.truncate(8);
        put32(entry, size);
        put32(entry, offset);
        out.append(entry);
        data.append(p.mid(22));
        offset += size;
    }
    out.append(data);
    return out;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A resource table for the program made of the given entries; it lives until replaced.
class TestResources {
public:
    void add(int id, rt::ResourceKind kind, QByteArray bytes)
    {
        m_data.push_back(std::make_unique<QByteArray>(std::move(bytes)));
        m_entries.push_back({id, kind, reinterpret_cast<const unsigned char*>(m_data.back()->constData()),
                             std::size_t(m_data.back()->size())});
    }
    void install()
    {
        m_previous = rt::CurrentResourceTable();
        rt::SetResourceTable(m_entries.data(), m_entries.size());
    }
    ~TestResources()
    {
        if (m_previous) rt::SetResourceTable(m_previous->first, m_previous->second);
    }

private:
    std::vector<std::unique_ptr<QByteArray>> m_data;
    std::vector<rt::ResourceEntry> m_entries;
    std::optional<std::pair<const rt::ResourceEntry*, std::size_t>> m_previous;
};

}  // namespace gratest
