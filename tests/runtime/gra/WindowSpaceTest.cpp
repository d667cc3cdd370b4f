/*
 * Tests WindowDevice, which carries drawing from a presentation space onto a Qt widget. The
 * widget's paint fills the background and then has the device replay what was drawn. Drawings made
 * between lockPS and unlockPS outside a paint are kept and replayed at every paint. When a paint
 * callback is set, the paint calls it, and its drawings last for that paint only. Tests grab shots
 * of the window and compare which pixels are drawn against the same drawing on a white bitmap.
 * They also cover repaint requests, nested locks, resizing, copying from the window, viewport
 * stretching and a destroyed widget.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>
#include <functional>

#include "GraTestUtil.h"
#include "gra/Gra.h"
#include "gra/WindowDevice.h"
#include "gra/XbpFont.h"

using namespace rt;
using namespace gratest;

namespace {

// The green background differs from the drawing colours, where index 3 shows as kRed and 2 as
// kBlue, so drawn pixels can be told apart.
const QRgb kGreen = qRgb(0, 128, 0), kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255);

// A window as a part makes it: its background, then the retained drawings.
class PartWindow : public QWidget {
public:
    PartWindow(int w, int h)
    {
        resize(w, h);
        device = std::make_shared<WindowDevice>(this);
    }
    // Detaching before the widget goes leaves the device without a window;
    // AGoneWindowTakesNoDrawing expects a zero width and failing draws after this.
    ~PartWindow() override { device->detach(); }
    // The background is filled first so the replayed drawings land on top; paints lets
    // DrawingAsksForARepaint see that a paint happened.
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter p(this);
        p.fillRect(rect(), QColor(kGreen));
        device->paint(p, callback);
    }
    // grab runs paintEvent even when the widget is not shown, so each shot is exactly one paint,
    // which is how PaintCallbackDrawsAnewAtEveryPaint counts callback calls.
    QImage shot() { return grab().toImage(); }

    WindowDeviceRef device;
    std::function<void()> callback;
    int paints = 0;
};

// The box includes both corners: {0,0} to {9,9} covers pixel 9,9 but not 10,10. A failed ASSERT
// returns only from Box.
void Box(const PresSpaceRef& ps, int color, GraPoint a, GraPoint b)
{
    GraSetAttrArea(ps, {.color = color});
    ASSERT_TRUE(GraBox(ps, a, b, GRA_FILL));
}

TEST(WindowSpace, LockedDrawingsSurviveRepaints)
{
    PartWindow w(40, 30);
    PresSpaceRef ps = w.device->lockPS();
    EXPECT_EQ(ps->device(), w.device);
    // The page of a locked window space is the widget's size in pixels.
    EXPECT_EQ(ps->pageSize(), (GraSize{40, 30}));
    Box(ps, 3, {0, 0}, {9, 9});
    w.device->unlockPS();
    EXPECT_EQ(w.device->lockCount(), 0);
    EXPECT_TRUE(w.device->hasDrawings());

    for (int i = 0; i < 3; ++i) {  // every repaint shows them again
        QImage img = w.shot();
        EXPECT_EQ(At(img, 0, 0), kRed);
        EXPECT_EQ(At(img, 9, 9), kRed);
        EXPECT_EQ(At(img, 10, 10), kGreen);
    }
    // clear drops the kept drawings, so only the background shows.
    w.device->clear();
    EXPECT_EQ(At(w.shot(), 0, 0), kGreen);
}

TEST(WindowSpace, DrawingAsksForARepaint)
{
    PartWindow w(20, 20);
    w.show();
    // The first paint is done and counted before drawing. The loop then gives the queued repaint
    // up to 20 rounds to arrive.
    QCoreApplication::processEvents();
    int before = w.paints;
    PresSpaceRef ps = w.device->lockPS();
    Box(ps, 3, {0, 0}, {4, 4});
    w.device->unlockPS();
    for (int i = 0; i < 20 && w.paints == before; ++i) QCoreApplication::processEvents();
    EXPECT_GT(w.paints, before);
}

TEST(WindowSpace, LocksNestAndKeepAttributes)
{
    PartWindow w(20, 20);
    PresSpaceRef a = w.device->lockPS();
    GraSetColor(a, 3);
    PresSpaceRef b = w.device->lockPS();
    // A nested lock returns the same space and raises the count; unlocks past zero leave it at
    // zero. The colour set through the first lock is still there after a later lock.
    EXPECT_EQ(a, b);
    EXPECT_EQ(w.device->lockCount(), 2);
    w.device->unlockPS();
    w.device->unlockPS();
    w.device->unlockPS();  // one too many does no harm
    EXPECT_EQ(w.device->lockCount(), 0);
    EXPECT_EQ(GraSetColor(w.device->lockPS()).fg, 3);
}

TEST(WindowSpace, PaintCallbackDrawsAnewAtEveryPaint)
{
    PartWindow w(30, 30);
    int calls = 0;
    w.callback = [&] {
        ++calls;
        PresSpaceRef ps = w.device->lockPS();
        Box(ps, 2, {20, 20}, {29, 29});
        w.device->unlockPS();
    };
    // Drawn outside the callback: gone at the next paint, which the callback owns.
    Box(w.device->lockPS(), 3, {0, 0}, {4, 4});
    w.device->unlockPS();
    QImage img = w.shot();
    // One shot, one paint, one callback call. The box drawn outside the callback is gone, and only
    // the callback's blue box shows.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(At(img, 25, 25), kBlue);
    EXPECT_EQ(At(img, 2, 2), kGreen);
    img = w.shot();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(At(img, 25, 25), kBlue);
}

// Writes an angled text in red at `at`, in 30 points.
void AngledText(const PresSpaceRef& ps, GraPoint at)
{
    auto font = std::make_shared<XbpFont>(ps);
    ASSERT_TRUE(font->create("30.Arial Bold"));
    GraSetFont(ps, font);
    GraSetAttrString(ps, {.color = 3, .angle = GraPoint{100, 100}});
    ASSERT_TRUE(GraStringAt(ps, at, "$149.00"));
}

// The pixels where the window's shot differs from its background, and where
// the same drawing on a bitmap of its size differs from white, are the same.
int Mismatches(const QImage& shot, const std::function<void(const PresSpaceRef&)>& draw)
{
    // Only whether a pixel is drawn is compared, not its exact colour. A pixel drawn in the shot
    // but white in the reference, or the reverse, adds 1.
    Canvas c = MakeCanvas(shot.width(), shot.height());
    draw(c.ps);
    const QImage ref = BitmapImage(*c.bmp);
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            n += (At(shot, x, y) != kGreen) != (At(ref, x, y) != qRgb(255, 255, 255));
    return n;
}

TEST(WindowSpace, AWindowShowsItsDrawingsWholeAndOnlyThem)
{
    PartWindow w(300, 240);
    // The callback takes `at` by reference, so each paint draws at its current value.
    GraPoint at{40, 30};
    w.callback = [&] {
        AngledText(w.device->lockPS(), at);
        w.device->unlockPS();
    };
    const auto draw = [&](const PresSpaceRef& ps) { AngledText(ps, at); };
    EXPECT_EQ(Mismatches(w.shot(), draw), 0);
    at = {150, 100};  // drawn elsewhere at the next paint: nothing stays where it was
    EXPECT_EQ(Mismatches(w.shot(), draw), 0);
    // A callback's drawings are its paints' alone: without it the window shows none.
    w.callback = {};
    EXPECT_EQ(Mismatches(w.shot(), [](const PresSpaceRef&) {}), 0);

    // Drawings outside a callback stay and add up, a box over the text too.
    draw(w.device->lockPS());
    Box(w.device->lockPS(), 2, {0, 0}, {19, 9});
    w.device->unlockPS();
    w.device->unlockPS();
    EXPECT_EQ(Mismatches(w.shot(),
                         [&](const PresSpaceRef& ps) {
                             draw(ps);
                             Box(ps, 2, {0, 0}, {19, 9});
                         }),
              0);
}

// Glyphs that reach past their advance and their font's box show whole.
TEST(WindowSpace, OverhangingGlyphsShowWhole)
{
    PartWindow w(300, 240);
    const auto overhanging = [](const PresSpaceRef& ps) {
        auto font = std::make_shared<XbpFont>(ps);
        ASSERT_TRUE(font->create("40.Times New Roman Italic"));
        GraSetFont(ps, font);
        GraSetAttrString(ps, {.color = 3, .angle = GraPoint{100, 30}});
        ASSERT_TRUE(GraStringAt(ps, {10, 60}, "fff/jjj"));
    };
    w.callback = [&] {
        overhanging(w.device->lockPS());
        w.device->unlockPS();
    };
    EXPECT_EQ(Mismatches(w.shot(), overhanging), 0);
}

TEST(WindowSpace, DrawingsStayAtTheBottomLeftWhenTheWindowGrows)
{
    PartWindow w(40, 30);
    Box(w.device->lockPS(), 3, {0, 0}, {4, 4});
    w.device->unlockPS();
    // Kept drawings stay at the bottom-left of the larger window. The top area, including 0,25,
    // shows only the background.
    w.resize(60, 50);
    QImage img = w.shot();
    EXPECT_EQ(img.size(), QSize(60, 50));
    EXPECT_EQ(At(img, 0, 0), kRed);
    EXPECT_EQ(At(img, 4, 4), kRed);
    EXPECT_EQ(At(img, 0, 25), kGreen);
    // Drawing after the change uses the new size.
    Box(w.device->lockPS(), 2, {50, 40}, {59, 49});
    w.device->unlockPS();
    img = w.shot();
    EXPECT_EQ(At(img, 55, 45), kBlue);
    EXPECT_EQ(At(img, 2, 2), kRed);
}

TEST(WindowSpace, CopiesFromTheWindowAsItShows)
{
    PartWindow w(40, 30);
    Box(w.device->lockPS(), 3, {0, 0}, {4, 4});
    Canvas c = MakeCanvas(40, 30);
    // Copying from the window reads what it shows: the kept red box over the green background. The
    // half-size copy maps 40 by 30 onto 20 by 15, so pixel 1,1 comes from the red 2,2.
    ASSERT_TRUE(GraBitBlt(c.ps, w.device->lockPS(), {0, 0, 39, 29}, {0, 0, 39, 29}));
    EXPECT_EQ(At(c.bmp, 2, 2), kRed);
    EXPECT_EQ(At(c.bmp, 20, 20), kGreen);
    // Half size.
    Canvas half = MakeCanvas(20, 15);
    ASSERT_TRUE(GraBitBlt(half.ps, w.device->lockPS(), {0, 0, 19, 14}, {0, 0, 39, 29}));
    EXPECT_EQ(At(half.bmp, 1, 1), kRed);
    EXPECT_EQ(At(half.bmp, 10, 10), kGreen);
}

TEST(WindowSpace, PageStretchedOntoTheWindowByTheViewport)
{
    PartWindow w(64, 32);
    auto ps = std::make_shared<XbpPresSpace>();
    // A page of 2 by 2 is stretched onto 64 by 32 pixels, so each page pixel covers 32 by 16. The
    // picture's bottom row (blue, black) fills y 0 to 15 and its top row (red, green) fills y 16
    // to 31.
    ps->create(w.device, {2, 2});
    ps->setViewPort({0, 0, 64, 32});
    EXPECT_EQ(ps->pageSize(), (GraSize{2, 2}));
    QImage quads(2, 2, QImage::Format_RGB32);
    quads.setPixel(0, 0, kRed);   // top-left
    quads.setPixel(1, 0, kGreen);
    quads.setPixel(0, 1, kBlue);  // bottom-left
    quads.setPixel(1, 1, qRgb(0, 0, 0));
    XbpBitmap bmp;
    rt::SetBitmapImage(bmp, quads);
    ASSERT_TRUE(bmp.draw(ps));
    QImage img = w.shot();
    EXPECT_EQ(At(img, 0, 0), kBlue);
    EXPECT_EQ(At(img, 31, 15), kBlue);
    EXPECT_EQ(At(img, 32, 0), qRgb(0, 0, 0));
    EXPECT_EQ(At(img, 0, 16), kRed);
    EXPECT_EQ(At(img, 63, 31), kGreen);
}

TEST(WindowSpace, AGoneWindowTakesNoDrawing)
{
    auto w = std::make_unique<PartWindow>(20, 20);
    WindowDeviceRef dev = w->device;
    PresSpaceRef ps = dev->lockPS();
    // The device and space outlive the widget through their shared pointers. Once the destructor
    // has detached them, every draw and copy returns false.
    w.reset();
    EXPECT_EQ(dev->pixelWidth(), 0);
    EXPECT_FALSE(GraBox(ps, {0, 0}, {3, 3}));
    EXPECT_FALSE(GraStringAt(ps, {0, 0}, "x"));
    Canvas c = MakeCanvas(4, 4);
    EXPECT_FALSE(GraBitBlt(c.ps, ps, {0, 0, 3, 3}, {0, 0, 3, 3}));
}

}  // namespace
