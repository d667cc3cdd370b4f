// Spaces on a device that draws through a painter of its own, measured in
// 0.1 mm, as printers are.
#include <gtest/gtest.h>

#include <QPainter>
#include <memory>

#include "GraTestUtil.h"
#include "gra/GraDevice.h"
#include "gra/Gra.h"

using namespace rt;
using namespace gratest;

namespace {

// A page of paper held as a picture, at a chosen number of dots per millimetre.
class PaperDevice : public GraDevice {
public:
    // The picture is width times dots per mm by height times dots per mm, cut to whole pixels;
    // e.g. 100 by 50 mm at 5 gives 500 by 250.
    PaperDevice(double widthMm, double heightMm, double dotsPerMm)
        : m_dpmm(dotsPerMm), m_page(int(widthMm * dotsPerMm), int(heightMm * dotsPerMm), QImage::Format_ARGB32_Premultiplied)
    {
        m_page.fill(Qt::white);
        // The image carries the same resolution as dotsPerMmX/Y, so its own metrics agree when it
        // is handed out by metricsDevice.
        m_page.setDotsPerMeterX(int(dotsPerMm * 1000));
        m_page.setDotsPerMeterY(int(dotsPerMm * 1000));
    }
    int pixelWidth() const override { return m_page.width(); }
    int pixelHeight() const override { return m_page.height(); }
    double dotsPerMmX() const override { return m_dpmm; }
    double dotsPerMmY() const override { return m_dpmm; }
    // Returns null while inDocument is false, which the last test uses to make drawing fail;
    // otherwise a new painter on the page is kept until endPaint resets it.
    QPainter* beginPaint() override
    {
        if (!inDocument) return nullptr;
        m_painter = std::make_unique<QPainter>(&m_page);
        return m_painter.get();
    }
    void endPaint() override { m_painter.reset(); }
    QPaintDevice* metricsDevice() override { return &m_page; }

    const QImage& page() const { return m_page; }
    bool inDocument = true;

private:
    double m_dpmm;
    QImage m_page;
    std::unique_ptr<QPainter> m_painter;
};

// Page size is given in tenths of a millimetre, so 100 by 50 mm becomes {1000, 500}.
PresSpaceRef PaperSpace(const std::shared_ptr<PaperDevice>& dev, double wMm, double hMm)
{
    auto ps = std::make_shared<XbpPresSpace>();
    ps->create(dev, {wMm * 10, hMm * 10}, GRA_PU_LOMETRIC);
    return ps;
}

TEST(DeviceSpace, TenthsOfAMillimetreBecomeDots)
{
    auto dev = std::make_shared<PaperDevice>(100, 50, 5);  // 500 by 250 dots
    PresSpaceRef ps = PaperSpace(dev, 100, 50);
    EXPECT_EQ(ps->pageUnit(), GRA_PU_LOMETRIC);
    EXPECT_EQ(ps->pageSize(), (GraSize{1000, 500}));
    EXPECT_EQ(ps->device(), dev);
    // 20 mm square from the bottom-left corner: 100 dots.
    ASSERT_TRUE(GraBox(ps, {0, 0}, {199, 199}, GRA_FILL));
    // Pixels 0 and 99 on each axis lie within the 100-dot square; 101 on either axis lies past it.
    EXPECT_EQ(At(dev->page(), 0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(At(dev->page(), 99, 99), qRgb(0, 0, 0));
    EXPECT_EQ(At(dev->page(), 101, 50), qRgb(255, 255, 255));
    EXPECT_EQ(At(dev->page(), 50, 101), qRgb(255, 255, 255));
}

TEST(DeviceSpace, TextKeepsItsSizeOnPaperWhateverTheResolution)
{
    double heights[2];
    double dpmm[2] = {5, 12};
    for (int i = 0; i < 2; ++i) {
        auto dev = std::make_shared<PaperDevice>(50, 30, dpmm[i]);
        PresSpaceRef ps = PaperSpace(dev, 50, 30);
        auto font = std::make_shared<XbpFont>(ps);
        ASSERT_TRUE(font->create("10.Courier New Bold"));
        GraSetFont(ps, font);
        auto box = GraQueryTextBox(ps, "Test");
        // The height is the difference in y of the box's first two points, in page units, so both
        // resolutions compare in tenths of a millimetre, not dots.
        heights[i] = box[0].y - box[1].y;
    }
    // 10 points is 3.5 mm; the box is a little taller.
    EXPECT_GT(heights[0], 35);
    EXPECT_LT(heights[0], 50);
    // Heights at 5 and 12 dots per mm may differ by at most 6 per cent of the second.
    EXPECT_NEAR(heights[0], heights[1], heights[1] * 0.06);
}

TEST(DeviceSpace, TextAndBitmapsReachThePage)
{
    auto dev = std::make_shared<PaperDevice>(100, 100, 4);
    PresSpaceRef ps = PaperSpace(dev, 100, 100);
    auto font = std::make_shared<XbpFont>(ps);
    ASSERT_TRUE(font->create("16.Times New Roman Bold"));
    GraSetFont(ps, font);
    GraSetColor(ps, 10);
    GraSetAttrString(ps, {.hAlign = GRA_HALIGN_CENTER});
    // {500, 800} is 50 mm across and 80 mm up; centred alignment puts the text's middle on x = 50
    // mm.
    ASSERT_TRUE(GraStringAt(ps, {500, 800}, "HEAD"));
    int dark = 0, left = 0;
    // At 4 dots per mm the whole 400 by 400 page is scanned; a pixel is dark when its green is
    // below 100, and left counts those in the first 200 columns.
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if (qGreen(At(dev->page(), x, y)) < 100) {
                ++dark;
                left += x < 200;
            }
    EXPECT_GT(dark, 50);
    EXPECT_NEAR(left, dark - left, dark / 6);  // centred on x = 50 mm

    // A 2 by 2 bitmap stretched over 10 mm squares.
    QImage quads(2, 2, QImage::Format_RGB32);
    quads.fill(qRgb(0, 0, 255));
    XbpBitmap bmp;
    rt::SetBitmapImage(bmp, quads);
    // 100 to 299 tenths of a mm is 10 to 30 mm, dots 40 to 120 at 4 per mm; 60 falls inside and 30
    // before it.
    ASSERT_TRUE(bmp.draw(ps, GraRect{100, 100, 299, 299}));
    EXPECT_EQ(At(dev->page(), 60, 60), qRgb(0, 0, 255));
    EXPECT_EQ(At(dev->page(), 30, 30), qRgb(255, 255, 255));

    // Outside a document the page takes nothing.
    dev->inDocument = false;
    EXPECT_FALSE(GraStringAt(ps, {10, 10}, "x"));
}

TEST(DeviceSpace, CopiesOntoThePageFromABitmap)
{
    auto dev = std::make_shared<PaperDevice>(40, 40, 5);  // 200 by 200 dots
    PresSpaceRef ps = PaperSpace(dev, 40, 40);
    Canvas src = CanvasOf(Pattern(10, 10));
    // The whole bitmap onto 10 by 10 mm at {10 mm, 10 mm}: 50 by 50 dots.
    ASSERT_TRUE(GraBitBlt(ps, src.ps, {100, 100, 199, 199}, {0, 0, 9, 9}));
    // The target spans dots 50 to 100, five dots per source pixel, so 52 takes pattern pixel 0, 97
    // takes pixel 9, and 47 lies before the copy.
    EXPECT_EQ(At(dev->page(), 52, 52), PatternAt(0, 0));
    EXPECT_EQ(At(dev->page(), 97, 97), PatternAt(9, 9));
    EXPECT_EQ(At(dev->page(), 47, 47), qRgb(255, 255, 255));
}

}  // namespace
