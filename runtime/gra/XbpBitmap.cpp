/*
 * Keeps a bitmap's picture in a shared BitmapData store that a memory presentation space can also
 * point at, so drawing on that space lands in the bitmap. presSpace binds and unbinds that store,
 * and destroy swaps in a fresh one. The loaders and make replace the picture only when they
 * succeed. draw and the free display helpers use transparentClr as a colour key through KeyOf.
 */
#include "gra/XbpBitmap.h"

#include <cmath>

#include "gra/Colors.h"
#include "gra/ImageIO.h"
#include "gra/PagedImage.h"
#include "gra/PresSpaceImpl.h"
#include "sys/Paths.h"

namespace rt {

namespace {
// Limits checked by NewBitmapImage: each side at most 32767 pixels and the area at most 67,108,864
// pixels, so 10000 by 10000 is refused although each side fits.
constexpr double kMaxSide = 32767;
constexpr double kMaxBitmapPixels = 64.0 * 1024 * 1024;

// The colour a bitmap is drawn without, if it has one.
std::optional<QRgb> KeyOf(const XbpBitmap& bitmap)
{
    Rgb rgb;
    // An unset colour, or one ColorToRgb cannot convert, gives no key.
    if (!bitmap.transparentClr || !ColorToRgb(*bitmap.transparentClr, rgb)) return std::nullopt;
    return qRgb(rgb.r, rgb.g, rgb.b);
}
}  // namespace

XbpBitmap::XbpBitmap() : m_data(std::make_shared<BitmapData>()) {}

XbpBitmap::~XbpBitmap() = default;

XbpBitmap& XbpBitmap::create(const std::shared_ptr<XbpPresSpace>& ps)
{
    if (ps) presSpace(ps);
    return *this;
}

void XbpBitmap::destroy()
{
    // The space's link is cleared only if it still holds this bitmap's store.
    if (m_ps && m_ps->impl().bitmap == m_data) m_ps->impl().bitmap.reset();
    m_ps.reset();
    // A fresh store, so a space that still holds the old one keeps nothing of ours.
    m_data->image = QImage();
    m_data = std::make_shared<BitmapData>();
}

std::shared_ptr<XbpPresSpace> XbpBitmap::presSpace(const std::shared_ptr<XbpPresSpace>& ps)
{
    auto old = m_ps;
    // The old space is unlinked only when a different space is bound and it still holds our store;
    // binding the same space again keeps the link.
    if (old && old != ps && old->impl().bitmap == m_data) old->impl().bitmap.reset();
    m_ps = ps;
    // A space on a device gets no store and is only remembered in m_ps.
    if (ps && !ps->impl().dev()) ps->impl().bitmap = m_data;
    return old;
}

std::shared_ptr<XbpPresSpace> XbpBitmap::presSpace() const { return m_ps; }

bool XbpBitmap::load(int resourceId)
{
    QImage img = ResourceBitmapImage(resourceId);
    // Failure returns before the assignment, so the old picture stays.
    if (img.isNull()) return false;
    m_data->image = img;
    return true;
}

bool XbpBitmap::loadFile(std::string_view path)
{
    // Names are the program's (drive letters, backslashes, any case).
    std::string native = ToNative(path).value_or(std::string(path));
    QImage img = FileImage(native);
    if (img.isNull()) return false;
    m_data->image = img;
    return true;
}

bool XbpBitmap::make(double width, double height)
{
    QImage img = NewBitmapImage(width, height);
    if (img.isNull()) return false;
    // In premultiplied ARGB, all bits set is opaque white.
    img.fill(0xffffffff);
    m_data->image = img;
    return true;
}

int XbpBitmap::xSize() const { return m_data->image.width(); }
int XbpBitmap::ySize() const { return m_data->image.height(); }
bool XbpBitmap::isEmpty() const { return m_data->image.isNull(); }

std::optional<int> XbpBitmap::getDefaultBGColor() const
{
    const QImage& img = m_data->image;
    if (img.isNull()) return std::nullopt;
    // The bottom-left pixel, the same corner WinImages keys on.
    QColor c = img.pixelColor(0, img.height() - 1);
    // A see-through corner is no background colour: keyed, it would clear
    // every opaque pixel of its colour (black, for a clear one).
    if (c.alpha() != 255) return std::nullopt;
    return RgbColor(c.red(), c.green(), c.blue());
}

bool XbpBitmap::draw(const std::shared_ptr<XbpPresSpace>& ps, std::optional<GraRect> target) const
{
    if (!ps || m_data->image.isNull()) return false;
    const QImage src = m_data->image;
    // Corners are inclusive, so a 100 by 50 picture defaults to {0, 0, 99, 49}.
    GraRect r = target ? *target : GraRect{0, 0, double(src.width() - 1), double(src.height() - 1)};
    return ps->impl().blitImage(r, src, QRectF(0, 0, src.width(), src.height()), detail::BlitOp::Over, KeyOf(*this));
}

QImage NewBitmapImage(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height)) return {};
    // Fractions are cut off: 10.9 gives 10, and 0.5 gives 0, which is refused below.
    double w = std::trunc(width), h = std::trunc(height);
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || w * h > kMaxBitmapPixels) return {};
    QImage img = PagedImage(QSize(int(w), int(h)), QImage::Format_ARGB32_Premultiplied, PageUse::Whole);
    if (img.isNull()) return {};
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

QImage BitmapImage(const XbpBitmap& bitmap) { return bitmap.data()->image; }

QImage DisplayImage(const XbpBitmap& bitmap)
{
    const QImage& image = bitmap.data()->image;
    const auto key = KeyOf(bitmap);
    // Without a key, the picture is only converted to the display format.
    if (image.isNull() || !key) return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return ClearColor(image, *key);
}

void DrawDisplayImage(QPainter& p, QPoint at, const XbpBitmap& bitmap)
{
    const QImage& image = bitmap.data()->image;
    if (image.isNull()) return;
    // A keyed picture goes through DrawKeyed, which can avoid copying it.
    if (const auto key = KeyOf(bitmap))
        DrawKeyed(p, at, image, *key);
    else
        p.drawImage(at, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void SetBitmapImage(XbpBitmap& bitmap, const QImage& image) { bitmap.data()->image = NormalizedImage(image); }

}  // namespace rt
