#include "gra/XbpPresSpace.h"

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

#include "gra/FontMap.h"
#include "gra/PagedImage.h"
#include "gra/PresSpaceImpl.h"
#include "gra/StylePainter.h"
#include "gra/WindowDevice.h"

namespace rt {

XbpPresSpace::XbpPresSpace() : m_d(std::make_unique<Impl>())
{
    m_d->qfont = QFontFromCompound(kDefaultCompoundName, QFont());
}

XbpPresSpace::~XbpPresSpace() = default;

XbpPresSpace& XbpPresSpace::create()
{
    m_d->created = true;
    m_d->device.reset();
    m_d->deviceLink.reset();
    m_d->page = {};
    m_d->unit = GRA_PU_PIXEL;
    return *this;
}

XbpPresSpace& XbpPresSpace::create(const std::shared_ptr<GraDevice>& device, GraSize pageSize, int unit)
{
    create();
    m_d->device = device;
    m_d->page = {std::max(0.0, pageSize.w), std::max(0.0, pageSize.h)};
    m_d->unit = unit;
    return *this;
}

void XbpPresSpace::destroy()
{
    m_d->created = false;
    m_d->device.reset();
    m_d->deviceLink.reset();
    m_d->bitmap.reset();
}

bool XbpPresSpace::isCreated() const { return m_d->created; }

std::shared_ptr<GraDevice> XbpPresSpace::device() const { return m_d->dev(); }

GraSize XbpPresSpace::pageSize() const
{
    Surface s = m_d->surface(false);
    return m_d->effectivePage(s);
}

int XbpPresSpace::pageUnit() const { return m_d->unit; }

GraRect XbpPresSpace::setViewPort(const GraRect& viewport)
{
    GraRect old = viewPort();
    m_d->viewport = viewport;
    return old;
}

GraRect XbpPresSpace::viewPort() const
{
    Surface s = m_d->surface(false);
    PageMapping m = m_d->mapping(s);
    GraSize page = m_d->effectivePage(s);
    double x1 = m.ox, y1 = s.height - m.oy;
    return {x1, y1, x1 + page.w * m.sx, y1 + page.h * m.sy};
}

Rgb XbpPresSpace::setColorIndex(int index, Rgb rgb)
{
    Rgb old = colorIndex(index);
    if (index >= 0 && index <= 255) m_d->colorSlots[index] = rgb;
    return old;
}

Rgb XbpPresSpace::colorIndex(int index) const
{
    auto it = m_d->colorSlots.find(index);
    if (it != m_d->colorSlots.end()) return it->second;
    return ColorRgb(index);
}

// --- Impl

Surface XbpPresSpace::Impl::surface(bool forWriting)
{
    Surface s;
    if (!created) return s;
    if (auto d = dev()) {
        s.device = d.get();
        s.image = d->surface();
        s.width = d->pixelWidth();
        s.height = d->pixelHeight();
        s.dotsPerMmX = d->dotsPerMmX();
        s.dotsPerMmY = d->dotsPerMmY();
    } else if (bitmap && !bitmap->image.isNull()) {
        if (forWriting) bitmap->makeWritable();
        s.image = &bitmap->image;
        s.width = bitmap->image.width();
        s.height = bitmap->image.height();
    }
    return s;
}

QPaintDevice* XbpPresSpace::Impl::metricsDevice() const
{
    if (auto d = dev()) return d->metricsDevice();
    return Screen96Device();
}

GraSize XbpPresSpace::Impl::effectivePage(const Surface& s) const
{
    if (page.w > 0 && page.h > 0) return page;
    if (unit == GRA_PU_LOMETRIC) return {s.width / s.dotsPerMmX * 10, s.height / s.dotsPerMmY * 10};
    return {double(s.width), double(s.height)};
}

PageMapping XbpPresSpace::Impl::mapping(const Surface& s) const
{
    GraSize pg = effectivePage(s);
    GraRect vp;
    if (viewport) {
        vp = *viewport;
    } else if (unit == GRA_PU_LOMETRIC) {
        vp = {0, 0, pg.w * s.dotsPerMmX / 10, pg.h * s.dotsPerMmY / 10};
    } else {
        vp = {0, 0, pg.w, pg.h};
    }
    PageMapping m;
    m.sx = pg.w > 0 ? (vp.x2 - vp.x1) / pg.w : 1;
    m.sy = pg.h > 0 ? (vp.y2 - vp.y1) / pg.h : 1;
    m.ox = vp.x1;
    m.oy = s.height - vp.y1;
    return m;
}

bool XbpPresSpace::Impl::color(int n, QColor& out) const
{
    auto it = colorSlots.find(n);
    Rgb rgb;
    if (it != colorSlots.end())
        rgb = it->second;
    else if (!ColorToRgb(n, rgb))
        return false;
    out = QtColor(rgb);
    return true;
}

bool XbpPresSpace::Impl::blitImage(const GraRect& target, const QImage& src, QRectF srcRect, detail::BlitOp op,
                                   std::optional<QRgb> key, bool smooth)
{
    if (!created || src.isNull()) return false;
    Surface s = surface(true);
    if (!s.valid()) return false;
    PageMapping m = mapping(s);
    QRectF dst = m.mapInclusive(target);
    if (!detail::ClipToSource(dst, srcRect, src.size())) return true;
    if (s.image && !smooth) {
        detail::StretchBlit(*s.image, dst, src, srcRect, op, key);
    } else {
        QImage img = src;
        QRectF to = dst, from = srcRect;
        if (!smooth && dynamic_cast<WindowDevice*>(s.device)) {
            // A painter picks a stretch's source pixels its own way: on a
            // window they are picked as on a bitmap, then copied one to one.
            QPoint at;
            img = detail::Stretched(QSize(s.width, s.height), dst, src, srcRect, at);
            if (img.isNull()) return true;
            to = QRectF(at, img.size());
            from = img.rect();
        }
        if (key) img = ClearColor(img, *key);
        auto draw = [&](QPainter& p) {
            using CM = QPainter::CompositionMode;
            CM mode = CM::CompositionMode_SourceOver;
            switch (op) {
            case detail::BlitOp::Copy: mode = CM::CompositionMode_Source; break;
            case detail::BlitOp::Or: mode = CM::RasterOp_SourceOrDestination; break;
            case detail::BlitOp::And: mode = CM::RasterOp_SourceAndDestination; break;
            case detail::BlitOp::Xor: mode = CM::RasterOp_SourceXorDestination; break;
            case detail::BlitOp::NotCopy: mode = CM::RasterOp_NotSource; break;
            case detail::BlitOp::Over: break;
            }
            p.setCompositionMode(mode);
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            p.drawImage(to, img, from);
        };
        if (s.image) {
            QPainter p(s.image);
            draw(p);
        } else {
            QPainter* p = s.device->beginPaint();
            if (!p) return false;
            p->save();
            draw(*p);
            p->restore();
            s.device->endPaint();
        }
    }
    if (s.device) s.device->changed(dst.toAlignedRect());
    return true;
}

namespace {
// Whether a row holds the pixel. Read whole, without stopping at the first
// match: most rows hold no key at all, and a loop without an early exit is
// compared many pixels at a time.
bool RowHolds(const QRgb* row, int width, QRgb px)
{
    unsigned found = 0;
    for (int x = 0; x < width; ++x) found |= unsigned(row[x] == px);
    return found != 0;
}

// The key as a picture holds it: only opaque pixels of its colour are keyed.
QRgb OpaqueKey(QRgb key) { return 0xff000000 | (key & 0xffffff); }
}  // namespace

QImage ClearColor(const QImage& img, QRgb key)
{
    // Pictures are shown at every paint: the answer for one picture and key
    // is kept (a picture changed since has another cache key).
    struct Made {
        qint64 source;
        QRgb key;
        QImage out;
    };
    static std::mutex mutex;
    static std::deque<Made> made;
    constexpr std::size_t kKept = 4;
    constexpr qsizetype kLargest = 4 << 20;
    const QRgb opaqueKey = OpaqueKey(key);
    {
        std::lock_guard lock(mutex);
        for (const Made& m : made)
            if (m.source == img.cacheKey() && m.key == opaqueKey) return m.out;
    }
    QImage out = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Rows without the key are read only: a picture without it is not copied.
    for (int y = 0; y < out.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(out.constScanLine(y));
        if (!RowHolds(row, out.width(), opaqueKey)) continue;
        if (out.cacheKey() == img.cacheKey()) {
            out = PagedCopy(out);
            if (out.isNull()) return img;  // no memory for a copy: shown with its key colour
        }
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::replace(line, line + out.width(), opaqueKey, QRgb(0));
    }
    if (out.sizeInBytes() > kLargest) return out;
    std::lock_guard lock(mutex);
    made.push_front({img.cacheKey(), opaqueKey, out});
    if (made.size() > kKept) made.pop_back();
    return out;
}

void DrawKeyed(QPainter& p, QPoint at, const QImage& img, QRgb key)
{
    // A picture whose key colour lies in a few rows is drawn in bands around
    // them, and those rows in runs between its key pixels: no copy of the
    // picture is made to clear a few pixels. Where the key is spread wide, or
    // the painter does more than move and blend, the cleared copy is drawn.
    constexpr int kMostPieces = 64;
    const QRgb opaqueKey = OpaqueKey(key);
    const auto isKey = [opaqueKey](QRgb px) { return px == opaqueKey; };
    const QTransform& t = p.worldTransform();
    const bool banded = t.type() <= QTransform::TxTranslate && t.dx() == std::trunc(t.dx()) &&
                        t.dy() == std::trunc(t.dy()) &&
                        p.compositionMode() == QPainter::CompositionMode_SourceOver &&
                        img.format() == QImage::Format_ARGB32_Premultiplied;
    std::vector<QRect> pieces;
    int band = 0;  // the first row of the band of rows without the key
    for (int y = 0; banded && y < img.height() && int(pieces.size()) <= kMostPieces; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        const QRgb* end = row + img.width();
        if (!RowHolds(row, img.width(), opaqueKey)) continue;
        if (y > band) pieces.emplace_back(0, band, img.width(), y - band);
        band = y + 1;
        for (const QRgb* from = row; from != end;) {
            const QRgb* to = std::find_if(from, end, isKey);
            if (to != from) pieces.emplace_back(int(from - row), y, int(to - from), 1);
            from = std::find_if_not(to, end, isKey);
        }
    }
    if (band < img.height()) pieces.emplace_back(0, band, img.width(), img.height() - band);
    if (!banded || int(pieces.size()) > kMostPieces) {
        p.drawImage(at, ClearColor(img, key));
        return;
    }
    for (const QRect& r : pieces) p.drawImage(at + r.topLeft(), img, r);
}

}  // namespace rt
