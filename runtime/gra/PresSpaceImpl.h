// Layer only: the state of a presentation space and the mapping of its page
// onto the surface it draws on.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <map>
#include <memory>
#include <optional>

#include "gra/Blit.h"
#include "gra/GraDevice.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpFont.h"
#include "gra/XbpPresSpace.h"

namespace rt {

// A bitmap's picture as held (32-bit premultiplied, or 8-bit indexed as
// loaded), the picture with the transparent colour cleared, and replacing the picture.
QImage BitmapImage(const XbpBitmap& bitmap);
QImage DisplayImage(const XbpBitmap& bitmap);
// Draws the bitmap with its top-left corner at `at` as DisplayImage(bitmap) is drawn there.
void DrawDisplayImage(QPainter& p, QPoint at, const XbpBitmap& bitmap);
void SetBitmapImage(XbpBitmap& bitmap, const QImage& image);
// The picture XbpBitmap::make() makes, its pixels not yet set; null for a size make() refuses.
QImage NewBitmapImage(double width, double height);

// What a font draws with.
struct FontAccess {
    static const QFont& qfont(const XbpFont& font);
};
inline const QFont& QFontOf(const XbpFont& font) { return FontAccess::qfont(font); }

// The picture of a bitmap, shared with the memory space bound to it.
struct BitmapData {
    QImage image;
    // Makes the picture one that QPainter and the copy routines can write,
    // at the screen's 96 DPI so that point sizes come out as on a window.
    void makeWritable()
    {
        if (image.isNull()) return;
        if (image.format() != QImage::Format_ARGB32_Premultiplied)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.dotsPerMeterX() != 3780 || image.dotsPerMeterY() != 3780) {
            image.setDotsPerMeterX(3780);
            image.setDotsPerMeterY(3780);
        }
    }
};

// Page units to device pixels: x' = ox + x * sx, y' (top-down) = oy - y * sy.
struct PageMapping {
    double ox = 0, oy = 0, sx = 1, sy = 1;

    QPointF map(GraPoint p) const { return {ox + p.x * sx, oy - p.y * sy}; }
    // A rectangle with both corners inside: the page area [min, max + 1).
    QRectF mapInclusive(const GraRect& r) const
    {
        double xl = std::min(r.x1, r.x2), xr = std::max(r.x1, r.x2) + 1;
        double yb = std::min(r.y1, r.y2), yt = std::max(r.y1, r.y2) + 1;
        return QRectF(QPointF(ox + xl * sx, oy - yt * sy), QPointF(ox + xr * sx, oy - yb * sy));
    }
};

// What a space draws on at this moment.
struct Surface {
    QImage* image = nullptr;    // a bitmap's picture or a window's retained drawings
    GraDevice* device = nullptr;
    int width = 0, height = 0;  // device pixels
    double dotsPerMmX = 96 / 25.4, dotsPerMmY = 96 / 25.4;
    bool valid() const { return width > 0 && height > 0 && (image || device); }
};

struct XbpPresSpace::Impl {
    bool created = false;
    std::shared_ptr<GraDevice> device;      // owned device
    std::weak_ptr<GraDevice> deviceLink;    // device that owns this space (a window's lockPS space)
    std::shared_ptr<BitmapData> bitmap;     // memory spaces only
    GraSize page;                           // {0, 0}: the whole surface
    int unit = GRA_PU_PIXEL;
    std::optional<GraRect> viewport;
    std::map<int, Rgb> colorSlots;

    int fg = 1, bg = 0;  // black on white
    int lineColor = 1, areaColor = 1, stringColor = 1;
    GraPoint direction{1, 0};
    int hAlign = GRA_HALIGN_LEFT;
    FontRef font;
    QFont qfont;
    bool symbolFont = false;

    std::shared_ptr<GraDevice> dev() const { return device ? device : deviceLink.lock(); }
    // Where text is measured: the device's resolution, 96 DPI for bitmaps.
    QPaintDevice* metricsDevice() const;
    // With forWriting, a bitmap's picture is first made writable; otherwise
    // it may be 8-bit and must only be read.
    Surface surface(bool forWriting = true);
    PageMapping mapping(const Surface& s) const;
    // The page size in page units as it stands now.
    GraSize effectivePage(const Surface& s) const;
    // A colour number in this space; false for the transparent colour and unknown numbers.
    bool color(int n, QColor& out) const;
    // Runs f(painter, mapping, surface) on the surface; false when there is
    // nothing to draw on. f answers the device pixels it may have touched.
    template <class F>
    bool paint(F&& f);
    // Copies srcRect (pixels, top-left origin) of src onto the page rectangle
    // target (corners inside); the parts outside either picture are left out.
    bool blitImage(const GraRect& target, const QImage& src, QRectF srcRect, detail::BlitOp op,
                   std::optional<QRgb> key = {}, bool smooth = false);
};

// A 96 DPI paint device for measuring text as the screen does.
QPaintDevice* Screen96Device();

// img with the pixels of the opaque colour key made transparent (a copy only
// when it holds such pixels).
QImage ClearColor(const QImage& img, QRgb key);
// Draws `img` at `at` as ClearColor(img, key) is drawn there.
void DrawKeyed(QPainter& p, QPoint at, const QImage& img, QRgb key);

template <class F>
bool XbpPresSpace::Impl::paint(F&& f)
{
    if (!created) return false;
    Surface s = surface();
    if (!s.valid()) return false;
    PageMapping m = mapping(s);
    QRectF area;
    if (s.image) {
        QPainter p(s.image);
        area = f(p, m, s);
    } else {
        QPainter* p = s.device->beginPaint();
        if (!p) return false;
        p->save();
        area = f(*p, m, s);
        p->restore();
        s.device->endPaint();
    }
    if (s.device) s.device->changed(area.toAlignedRect());
    return true;
}

}  // namespace rt
