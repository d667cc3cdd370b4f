/*
 * Tests how GraBitBlt maps a source rectangle of one presentation space onto a target rectangle of
 * another. A table of cases checks every target pixel both on a bitmap canvas and, through
 * CopyingWindow's paint callback, on a window; single tests cover fractional stretching, indexed
 * sources, copies within one bitmap, smoothing, raster operations and spaces without a picture.
 * The expected colour of a pixel is PatternAt at the source position its case's Expect gives, or
 * the background.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>
#include <functional>
#include <optional>

#include "GraTestUtil.h"
#include "gra/Gra.h"
#include "gra/WindowDevice.h"

using namespace rt;
using namespace gratest;

namespace {

// Every target starts in this colour, and a pixel whose Expect gives no point must still hold it.
const QRgb kBackground = qRgb(255, 255, 255);

// Which source pixel a target pixel should hold after the copy; none keeps the background.
using Expect = std::function<std::optional<QPoint>(int x, int y)>;

struct BltCase {
    const char* name;
    QSize src, dst;
    GraRect target, source;
    Expect expect;
};

// Wraps a point in the optional an Expect returns, so case lambdas can write at(x, y).
std::optional<QPoint> at(int x, int y) { return QPoint(x, y); }

// Lets googletest name each parameterised case by its name field.
void PrintTo(const BltCase& c, std::ostream* os) { *os << c.name; }

class GraBitBltMapping : public ::testing::TestWithParam<BltCase> {};

// A window whose paint callback copies onto it, over its background.
class CopyingWindow : public QWidget {
public:
    // The device is made over this widget once it has its size; the destructor detaches it before
    // the widget itself is torn down.
    CopyingWindow(QSize size, std::function<void(const PresSpaceRef&)> draw) : m_draw(std::move(draw))
    {
        resize(size);
        m_device = std::make_shared<WindowDevice>(this);
    }
    ~CopyingWindow() override { m_device->detach(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(kBackground));
        // What the window painted before leaves the copy as it would be on a fresh painter.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(0.5);
        // The callback locks the window's presentation space for the draw and unlocks it right
        // after, inside the device's paint over this painter.
        m_device->paint(p, [this] {
            m_draw(m_device->lockPS());
            m_device->unlockPS();
        });
    }

private:
    std::function<void(const PresSpaceRef&)> m_draw;
    WindowDeviceRef m_device;
};

TEST_P(GraBitBltMapping, EveryTargetPixelTakesTheExpectedSourcePixel)
{
    const BltCase& c = GetParam();
    Canvas src = CanvasOf(Pattern(c.src.width(), c.src.height()));
    Canvas dst = MakeCanvas(c.dst.width(), c.dst.height(), kBackground);
    // GRA_STRETCH_NOSMOOTH gives each target pixel exactly one source pixel, which the exact
    // per-pixel comparison below needs.
    ASSERT_TRUE(GraBitBlt(dst.ps, src.ps, c.target, c.source, GRA_ROP_SRCCOPY, GRA_STRETCH_NOSMOOTH));
    // The same on a window, from its paint callback.
    CopyingWindow window(c.dst, [&](const PresSpaceRef& ps) {
        EXPECT_TRUE(GraBitBlt(ps, src.ps, c.target, c.source, GRA_ROP_SRCCOPY, GRA_STRETCH_NOSMOOTH));
    });
    // grab() renders the widget, running paintEvent and so the copy, into an image compared pixel
    // by pixel below.
    const QImage shown = window.grab().toImage();
    for (int y = 0; y < c.dst.height(); ++y) {
        for (int x = 0; x < c.dst.width(); ++x) {
            std::optional<QPoint> from = c.expect(x, y);
            QRgb want = from ? PatternAt(from->x(), from->y()) : kBackground;
            // ASSERT stops at the first wrong pixel, so a failing case reports one position rather
            // than every pixel.
            ASSERT_EQ(At(dst.bmp, x, y), want) << c.name << " at " << x << "," << y;
            ASSERT_EQ(At(shown, x, y), want) << c.name << " on a window at " << x << "," << y;
        }
    }
}

// Rectangles are inclusive {x1, y1, x2, y2}, as identity's {0, 0, 3, 2} for a 4 by 3 bitmap shows.
// In stretch_twice target x = 3 takes 3 / 2 = 1; in shrink_half target centre 0.5 scales to source
// 1.0, between pixels 0 and 1, so it takes 1, and target 1 takes 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraBitBltMapping,
    ::testing::Values(
        BltCase{"identity", {4, 3}, {4, 3}, {0, 0, 3, 2}, {0, 0, 3, 2}, [](int x, int y) { return at(x, y); }},
        BltCase{"stretch_twice", {2, 2}, {4, 4}, {0, 0, 3, 3}, {0, 0, 1, 1},
                [](int x, int y) { return at(x / 2, y / 2); }},
        BltCase{"stretch_width_only", {2, 2}, {6, 2}, {0, 0, 5, 1}, {0, 0, 1, 1},
                [](int x, int y) { return at(x / 3, y); }},
        // Shrinking drops rows and columns; a centre on a boundary takes the pixel after it, on both axes.
        BltCase{"shrink_half", {4, 4}, {2, 2}, {0, 0, 1, 1}, {0, 0, 3, 3},
                [](int x, int y) { return at(2 * x + 1, 2 * y + 1); }},
        BltCase{"offset_target", {2, 2}, {4, 4}, {1, 1, 2, 2}, {0, 0, 1, 1},
                [](int x, int y) -> std::optional<QPoint> {
                    // Only pixels 1 and 2 of the 4 by 4 target are covered; each takes the source
                    // pixel one less on both axes, and the rest keep the background.
                    if (x < 1 || x > 2 || y < 1 || y > 2) return std::nullopt;
                    return at(x - 1, y - 1);
                }},
        BltCase{"target_past_top_right", {4, 4}, {3, 3}, {1, 1, 4, 4}, {0, 0, 3, 3},
                [](int x, int y) -> std::optional<QPoint> {
                    // The target runs to 4 in a 3-pixel bitmap but keeps one source pixel per
                    // target pixel, so only the part inside is drawn: target 2 takes source 1.
                    if (x < 1 || y < 1) return std::nullopt;
                    return at(x - 1, y - 1);
                }},
        BltCase{"target_past_bottom_left", {4, 4}, {4, 4}, {-2, -2, 1, 1}, {0, 0, 3, 3},
                [](int x, int y) -> std::optional<QPoint> {
                    // From -2 to 1 the scale stays 1:1, so visible target 0 takes source 2; the
                    // clipped part is cut off, not squeezed in.
                    if (x > 1 || y > 1) return std::nullopt;
                    return at(x + 2, y + 2);
                }},
        // Both rectangles twice as large as their bitmaps: the picture lands stretched in proportion.
        BltCase{"source_and_target_past_the_edges", {4, 4}, {8, 8}, {0, 0, 15, 15}, {0, 0, 7, 7},
                [](int x, int y) { return at(x / 2, y / 2); }},
        BltCase{"source_left_of_the_picture", {4, 4}, {6, 4}, {0, 0, 5, 3}, {-2, 0, 3, 3},
                [](int x, int y) -> std::optional<QPoint> {
                    // Source -2 to 3 is 6 wide onto a 6-wide target, so the two columns left of
                    // the picture leave the first two target columns as background.
                    if (x < 2) return std::nullopt;
                    return at(x - 2, y);
                }},
        BltCase{"target_wholly_outside", {2, 2}, {4, 4}, {10, 10, 12, 12}, {0, 0, 1, 1},
                [](int, int) -> std::optional<QPoint> { return std::nullopt; }}));

TEST(GraBitBlt, EnlargesByAFractionLikeAStretchedBackground)
{
    // 640 by 480 onto 800 by 600: rectangles from {0, 0} to one pixel short of
    // 1.25 times the result, so the source reaches past its picture too.
    Canvas src = CanvasOf(Pattern(64, 48));
    Canvas dst = MakeCanvas(80, 60, kBackground);
    // Both axes scale by 1.25 although only target 0 to 79 and source 0 to 63 exist: target 79
    // takes 79 / 1.25 = 63.2, so 63, and 40 takes 32; every target pixel must still be drawn.
    ASSERT_TRUE(GraBitBlt(dst.ps, src.ps, {0, 0, 99, 74}, {0, 0, 79, 59}));
    EXPECT_EQ(At(dst.bmp, 0, 0), PatternAt(0, 0));
    EXPECT_EQ(At(dst.bmp, 79, 59), PatternAt(63, 47));
    EXPECT_EQ(At(dst.bmp, 40, 30), PatternAt(32, 24));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) ASSERT_NE(At(dst.bmp, x, y), kBackground) << x << "," << y;
}

TEST(GraBitBlt, EightBitSourceCopiesLikeItsColours)
{
    QImage pattern = Pattern(8, 6);
    // ThresholdDither converts without scattering dither pixels, and the expectations below
    // compare against this indexed image itself, not the original pattern.
    QImage indexed = pattern.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    Canvas src = CanvasOf(indexed);
    ASSERT_EQ(rt::BitmapImage(*src.bmp).format(), QImage::Format_Indexed8);
    Canvas dst = MakeCanvas(16, 12);
    ASSERT_TRUE(GraBitBlt(dst.ps, src.ps, {0, 0, 15, 11}, {0, 0, 7, 5}));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(At(dst.bmp, x, y), At(indexed, x / 2, y / 2)) << x << "," << y;
    // The source stays as it was loaded.
    EXPECT_EQ(rt::BitmapImage(*src.bmp).format(), QImage::Format_Indexed8);
}

TEST(GraBitBlt, CopyWithinOneBitmapReadsThePixelsAsTheyWere)
{
    Canvas c = CanvasOf(Pattern(4, 2));
    // Source columns 0 to 2 and target columns 1 to 3 overlap in one bitmap; the target must hold
    // the original columns, not ones already shifted by the copy, and column 0 outside the target
    // stays.
    ASSERT_TRUE(GraBitBlt(c.ps, c.ps, {1, 0, 3, 1}, {0, 0, 2, 1}));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(At(c.bmp, 0, y), PatternAt(0, y));
        for (int x = 1; x < 4; ++x) EXPECT_EQ(At(c.bmp, x, y), PatternAt(x - 1, y)) << x << "," << y;
    }
}

TEST(GraBitBlt, SmoothingModeBlendsWhereTheDefaultModeRepeats)
{
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(0, 0, 0));
    two.setPixel(1, 0, qRgb(255, 255, 255));
    // A red channel strictly between 10 and 245 counts as a blend of the black and white source
    // pixels.
    auto grey = [](QRgb c) { return qRed(c) > 10 && qRed(c) < 245; };

    Canvas src = CanvasOf(two);
    Canvas plain = MakeCanvas(16, 1);
    Canvas smooth = MakeCanvas(16, 1);
    ASSERT_TRUE(GraBitBlt(plain.ps, src.ps, {0, 0, 15, 0}, {0, 0, 1, 0}, GRA_ROP_SRCCOPY, GRA_STRETCH_NOSMOOTH));
    ASSERT_TRUE(GraBitBlt(smooth.ps, src.ps, {0, 0, 15, 0}, {0, 0, 1, 0}, GRA_ROP_SRCCOPY, GRA_STRETCH_SMOOTH));
    int plainGreys = 0, smoothGreys = 0;
    // Two pixels over 16 repeat each 8 times without smoothing, so no grey may appear, while
    // smoothing must produce at least one.
    for (int x = 0; x < 16; ++x) {
        plainGreys += grey(At(plain.bmp, x, 0));
        smoothGreys += grey(At(smooth.bmp, x, 0));
    }
    EXPECT_EQ(plainGreys, 0);
    EXPECT_GT(smoothGreys, 0);
}

TEST(GraBitBlt, RasterOperations)
{
    QImage one(1, 1, QImage::Format_RGB32);
    one.setPixel(0, 0, qRgb(0x0f, 0xf0, 0x33));
    Canvas src = CanvasOf(one);
    struct Op {
        int rop;
        QRgb want;  // over a target of 0x55aa55
    } ops[] = {
        {GRA_ROP_SRCCOPY, qRgb(0x0f, 0xf0, 0x33)},
        {GRA_ROP_SRCPAINT, qRgb(0x5f, 0xfa, 0x77)},
        {GRA_ROP_SRCAND, qRgb(0x05, 0xa0, 0x11)},
        {GRA_ROP_SRCINVERT, qRgb(0x5a, 0x5a, 0x66)},
        {GRA_ROP_NOTSRCCOPY, qRgb(0xf0, 0x0f, 0xcc)},
    };
    // Each expected colour is bitwise per channel on the red 0x0f over 0x55: SRCPAINT 0x0f | 0x55
    // = 0x5f, SRCAND 0x0f & 0x55 = 0x05, SRCINVERT 0x0f ^ 0x55 = 0x5a, NOTSRCCOPY ~0x0f = 0xf0.
    for (const Op& op : ops) {
        // A fresh target for each operation, so every result starts from 0x55aa55.
        Canvas dst = MakeCanvas(1, 1, qRgb(0x55, 0xaa, 0x55));
        ASSERT_TRUE(GraBitBlt(dst.ps, src.ps, {0, 0, 0, 0}, {0, 0, 0, 0}, op.rop));
        EXPECT_EQ(At(dst.bmp, 0, 0), op.want) << std::hex << op.rop;
    }
    Canvas dst = MakeCanvas(1, 1);
    // A code outside the named operations makes GraBitBlt return false.
    EXPECT_FALSE(GraBitBlt(dst.ps, src.ps, {0, 0, 0, 0}, {0, 0, 0, 0}, 12345));
}

TEST(GraBitBlt, RefusesSpacesWithoutPictures)
{
    Canvas dst = MakeCanvas(4, 4);
    auto bare = std::make_shared<XbpPresSpace>();
    EXPECT_FALSE(GraBitBlt(dst.ps, bare, {0, 0, 3, 3}, {0, 0, 3, 3}));  // never created
    bare->create();
    EXPECT_FALSE(GraBitBlt(dst.ps, bare, {0, 0, 3, 3}, {0, 0, 3, 3}));  // no bitmap bound
    // A null target space is refused as well.
    EXPECT_FALSE(GraBitBlt(nullptr, dst.ps, {0, 0, 3, 3}, {0, 0, 3, 3}));
    Canvas src = CanvasOf(Pattern(4, 4));
    // A space that held a pattern but has since been destroyed is refused as a source.
    src.ps->destroy();
    EXPECT_FALSE(GraBitBlt(dst.ps, src.ps, {0, 0, 3, 3}, {0, 0, 3, 3}));
}

}  // namespace
