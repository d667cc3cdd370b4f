#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include "GraTestUtil.h"
#include "gra/Colors.h"
#include "gra/Gra.h"
#include "gra/ImageIO.h"
#include "gra/PresSpaceImpl.h"
#include "gra/XbpBitmap.h"

using namespace rt;
using namespace gratest;

namespace {

class BitmapFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::string write(const char* name, const QByteArray& bytes) const
    {
        EXPECT_TRUE(WriteFile(m_dir.filePath(name), bytes));
        return path(name);
    }

    QTemporaryDir m_dir;
};

struct FormatCase {
    const char* file;
    const char* format;
    bool indexed;
    int tolerance;  // JPEG is lossy
};

class BitmapFormats : public BitmapFiles, public ::testing::WithParamInterface<FormatCase> {};

QImage Blocks()
{
    // Four flat blocks that survive JPEG's losses.
    QImage img(32, 16, QImage::Format_RGB32);
    img.fill(qRgb(200, 30, 30));
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) img.setPixel(x, y, y < 8 ? qRgb(30, 30, 200) : qRgb(30, 200, 30));
    return img;
}

bool Near(QRgb a, QRgb b, int tol)
{
    return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
           std::abs(qBlue(a) - qBlue(b)) <= tol;
}

TEST_P(BitmapFormats, LoadsWithItsSizeAndColours)
{
    const FormatCase& c = GetParam();
    QImage src = c.indexed ? Blocks().convertToFormat(QImage::Format_Indexed8) : Blocks();
    std::string file = write(c.file, Encoded(src, c.format));
    XbpBitmap bmp;
    bmp.create();
    ASSERT_TRUE(bmp.loadFile(file)) << c.file;
    EXPECT_EQ(bmp.xSize(), 32);
    EXPECT_EQ(bmp.ySize(), 16);
    // Bottom-left is red, top-right blue, bottom-right green.
    EXPECT_TRUE(Near(At(rt::BitmapImage(bmp), 4, 4), qRgb(200, 30, 30), c.tolerance));
    EXPECT_TRUE(Near(At(rt::BitmapImage(bmp), 28, 12), qRgb(30, 30, 200), c.tolerance));
    EXPECT_TRUE(Near(At(rt::BitmapImage(bmp), 28, 3), qRgb(30, 200, 30), c.tolerance));
    if (c.indexed) {
        EXPECT_EQ(rt::BitmapImage(bmp).format(), QImage::Format_Indexed8);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, BitmapFormats,
                         ::testing::Values(FormatCase{"a.bmp", "BMP", false, 0}, FormatCase{"b.bmp", "BMP", true, 0},
                                           FormatCase{"c.png", "PNG", false, 0},
                                           FormatCase{"d.jpg", "JPEG", false, 12},
                                           FormatCase{"e.ico", "ICO", false, 0}),
                         [](const auto& info) { return std::string(info.param.format) + (info.param.indexed ? "8" : ""); });

TEST_F(BitmapFiles, FormatIsToldByContentNotByName)
{
    std::string file = write("really_a_png.bmp", Encoded(Blocks(), "PNG"));
    XbpBitmap bmp;
    EXPECT_TRUE(bmp.loadFile(file));
    EXPECT_EQ(bmp.xSize(), 32);
}

TEST_F(BitmapFiles, AnIconFileGivesItsLargestPicture)
{
    QImage small(16, 16, QImage::Format_ARGB32), large(48, 48, QImage::Format_ARGB32);
    small.fill(Qt::red);
    large.fill(Qt::blue);
    std::string file = write("set.ico", IconFile({small, large}));
    XbpBitmap bmp;
    ASSERT_TRUE(bmp.loadFile(file));
    EXPECT_EQ(bmp.xSize(), 48);
    EXPECT_EQ(At(rt::BitmapImage(bmp), 10, 10), qRgb(0, 0, 255));
}

struct BrokenCase {
    const char* name;
    std::function<QByteArray()> bytes;  // null: no file at all
};

class BrokenFiles : public BitmapFiles, public ::testing::WithParamInterface<BrokenCase> {};

QByteArray Cut(const char* format, double keep)
{
    QByteArray b = Encoded(Blocks(), format);
    return b.left(qsizetype(b.size() * keep));
}

// A GIF whose one pixel lies in a frame of fw by fh on a screen of w by h,
// with a palette of two colours.
QByteArray GifScreen(int w, int h, int fw = 1, int fh = 1)
{
    auto le16 = [](int v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); };
    return "GIF89a" + le16(w) + le16(h) + QByteArray("\x80\x00\x00" "\x00\x00\x00\xFF\xFF\xFF", 9) +
           "," + le16(0) + le16(0) + le16(fw) + le16(fh) + QByteArray(1, '\0') +
           QByteArray("\x02\x02\x44\x01\x00;", 6);  // codes clear, 0 and end, 3 bits each; the trailer
}

// An icon file whose directory names a picture of 16 by 16 and whose data is
// a PNG of 5000 by 5000 at one bit a pixel, in a few kilobytes.
QByteArray IconOfAHugePng()
{
    QImage mono(5000, 5000, QImage::Format_Mono);
    mono.fill(0);
    const QByteArray png = Encoded(mono, "PNG");
    auto le32 = [](quint32 v) {
        QByteArray b;
        for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
        return b;
    };
    return QByteArray("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14) + le32(quint32(png.size())) + le32(22) + png;
}

// A run-length BMP (RLE8, or RLE4 with `four`) of w by h pixels with the
// given rows; palette entry 0 is black, 1 grey 200.
QByteArray RunLengthFile(int w, int h, const QByteArray& data, bool four = false)
{
    auto le = [](quint32 v, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i) b += char((v >> (8 * i)) & 0xFF);
        return b;
    };
    QByteArray palette = le(0, 4) + le(0x00C8C8C8, 4);
    const quint32 off = 14 + 40 + quint32(palette.size());
    QByteArray info = le(40, 4) + le(quint32(w), 4) + le(quint32(h), 4) + le(1, 2) + le(four ? 4 : 8, 2) +
                      le(four ? 2 : 1, 4) + le(quint32(data.size()), 4) + le(2835, 4) + le(2835, 4) + le(2, 4) + le(0, 4);
    return "BM" + le(off + quint32(data.size()), 4) + le(0, 4) + le(off, 4) + info + palette + data;
}

// Every row one run of grey and an end of row, then the end of the picture
// unless `noEnd`.
QByteArray RunLengthBmp(int w, int h, bool four = false, bool noEnd = false)
{
    QByteArray data;
    for (int y = 0; y < h; ++y) data += QByteArray(1, char(w)) + QByteArray(1, four ? '\x11' : '\x01') + QByteArray(2, '\0');
    if (!noEnd) data += QByteArray("\0\1", 2);
    return RunLengthFile(w, h, data, four);
}

TEST_P(BrokenFiles, LoadNothingAndKeepThePictureBefore)
{
    const BrokenCase& c = GetParam();
    std::string good = write("good.png", Encoded(Pattern(5, 7), "PNG"));
    XbpBitmap bmp;
    ASSERT_TRUE(bmp.loadFile(good));
    std::string file = c.bytes ? write("broken.img", c.bytes()) : path("missing.bmp");
    EXPECT_FALSE(bmp.loadFile(file)) << c.name;
    EXPECT_EQ(bmp.xSize(), 5);
    EXPECT_EQ(bmp.ySize(), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Broken, BrokenFiles,
    ::testing::Values(BrokenCase{"missing", nullptr}, BrokenCase{"empty", [] { return QByteArray(); }},
                      BrokenCase{"text", [] { return QByteArray("just some words, no picture\r\n"); }},
                      BrokenCase{"bmp_half", [] { return Cut("BMP", 0.5); }},
                      BrokenCase{"bmp_header_only", [] { return Cut("BMP", 0.02); }},
                      BrokenCase{"bmp8_almost", [] {
                                     QByteArray b = Encoded(Blocks().convertToFormat(QImage::Format_Indexed8), "BMP");
                                     return b.left(b.size() - 3);
                                 }},
                      BrokenCase{"png_almost", [] { return Cut("PNG", 0.9); }},
                      BrokenCase{"png_half", [] { return Cut("PNG", 0.5); }},
                      BrokenCase{"jpeg_almost", [] { return Cut("JPEG", 0.9); }},
                      BrokenCase{"jpeg_half", [] { return Cut("JPEG", 0.5); }},
                      BrokenCase{"ico_almost", [] { return Cut("ICO", 0.9); }},
                      BrokenCase{"ico_directory_only", [] { return Cut("ICO", 0.005); }},
                      // 35 bytes that would take half a gigabyte and seconds to decode.
                      BrokenCase{"gif_bomb", [] { return GifScreen(19018, 1536); }},
                      // A screen without height takes its frame's.
                      BrokenCase{"gif_bomb_frame", [] { return GifScreen(19018, 0, 1, 1536); }},
                      BrokenCase{"ico_bomb", IconOfAHugePng},
                      // Run-length rows cut short: the rest would be whatever the memory held.
                      BrokenCase{"bmp_rle8_cut", [] { return RunLengthBmp(64, 64).chopped(120); }},
                      BrokenCase{"bmp_rle4_cut", [] { return RunLengthBmp(64, 64, true).chopped(120); }},
                      BrokenCase{"bmp_huge_claim", [] {
                                     // A header claiming 100000 by 100000 pixels.
                                     QByteArray b = Encoded(Blocks(), "BMP");
                                     const char big[4] = {char(0xA0), char(0x86), 0x01, 0x00};
                                     b.replace(18, 4, QByteArray(big, 4));
                                     b.replace(22, 4, QByteArray(big, 4));
                                     return b;
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BitmapFiles, LargePicturesWhoseFilesCanHoldThemLoad)
{
    XbpBitmap bmp;
    ASSERT_TRUE(bmp.loadFile(write("screen.gif", GifScreen(1000, 1000)))) << "a small screen costs little";
    EXPECT_EQ(bmp.xSize(), 1000);
    QImage flat(1600, 1000, QImage::Format_RGB32);
    flat.fill(qRgb(10, 120, 200));
    const QByteArray png = Encoded(flat, "PNG");
    ASSERT_LT(png.size(), 20000) << "a picture that compresses well";
    ASSERT_TRUE(bmp.loadFile(write("flat.png", png)));
    EXPECT_EQ(bmp.xSize(), 1600);
    EXPECT_EQ(At(rt::BitmapImage(bmp), 1500, 900), qRgb(10, 120, 200));
}

TEST_F(BitmapFiles, RunLengthPicturesLoadWhole)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"rle8", RunLengthBmp(64, 48)},
        {"rle4", RunLengthBmp(64, 48, true)},
        {"rle8_rows_only", RunLengthBmp(64, 48, false, true)},  // every row ended, no end mark
    };
    for (const Case& c : cases) {
        XbpBitmap bmp;
        ASSERT_TRUE(bmp.loadFile(write(c.name, c.bytes))) << c.name;
        EXPECT_EQ(bmp.xSize(), 64) << c.name;
        EXPECT_EQ(bmp.ySize(), 48) << c.name;
        const QImage img = rt::BitmapImage(bmp);
        int grey = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) grey += img.pixel(x, y) == qRgb(200, 200, 200);
        EXPECT_EQ(grey, 64 * 48) << c.name;
    }
}

// A jump and an early end skip pixels: they are colour 0, not what the
// memory held before.
TEST_F(BitmapFiles, PixelsARunLengthPictureSkipsAreColourZero)
{
    // Jump 16 right and 32 up, 16 grey pixels, the end.
    const QByteArray data("\0\2\x10\x20\x10\1\0\1", 8);
    const std::string file = write("jumps.bmp", RunLengthFile(64, 64, data));
    {
        QImage used(64, 64, QImage::Format_Indexed8);  // leaves its memory behind
        used.fill(7);
    }
    XbpBitmap bmp;
    ASSERT_TRUE(bmp.loadFile(file));
    const QImage img = rt::BitmapImage(bmp);
    int grey = 0, black = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            grey += img.pixel(x, y) == qRgb(200, 200, 200);
            black += img.pixel(x, y) == qRgb(0, 0, 0);
        }
    EXPECT_EQ(grey, 16);
    EXPECT_EQ(black, 64 * 64 - 16);
    EXPECT_EQ(At(img, 16, 32), qRgb(200, 200, 200));
}

// A 32-bit BMP whose head declares a fourth byte of opacity: 4 by 2 pixels,
// red along the bottom row and blue along the top, each pixel's fourth byte `alpha`.
QByteArray Bmp32WithAlpha(int alpha)
{
    QByteArray b;
    auto put16 = [&](quint32 v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
    auto put32 = [&](quint32 v) { put16(v & 0xFFFF), put16(v >> 16); };
    const int w = 4, h = 2, head = 108;
    b += "BM";
    put32(14 + head + w * h * 4);
    put32(0);
    put32(14 + head);
    put32(head);
    put32(w);
    put32(h);
    put16(1);
    put16(32);
    put32(3);  // bit fields
    put32(w * h * 4);
    put32(3780);
    put32(3780);
    put32(0);
    put32(0);
    put32(0x00FF0000), put32(0x0000FF00), put32(0x000000FF), put32(0xFF000000);
    put32(0x73524742);  // the sRGB colour space
    b += QByteArray(36 + 12, '\0');  // end points and gammas
    for (int y = 0; y < h; ++y)  // bottom row first
        for (int x = 0; x < w; ++x) put32((quint32(alpha) << 24) | (y == 0 ? 0xC80000u : 0x0000C8u));
    return b;
}

// Most programs that write 32-bit bitmaps leave the fourth byte 0 although the
// head names it as opacity; such a picture is shown whole, not as nothing.
TEST_F(BitmapFiles, ThirtyTwoBitBitmapWithoutOpacityShowsItsColours)
{
    struct Case {
        const char* what;
        int alpha;
        int shownAlpha;
    } cases[] = {
        {"fourth byte 0 throughout", 0, 255},
        {"fourth byte half", 128, 128},
        {"fourth byte full", 255, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XbpBitmap bmp;
        ASSERT_TRUE(bmp.loadFile(write("alpha.bmp", Bmp32WithAlpha(c.alpha))));
        const QImage img = rt::BitmapImage(bmp);
        const QColor bottom = img.pixelColor(1, 1), top = img.pixelColor(2, 0);
        EXPECT_EQ(bottom.alpha(), c.shownAlpha);
        // Kept premultiplied: a half-opaque colour comes back within rounding.
        EXPECT_TRUE(Near(bottom.rgb(), qRgb(200, 0, 0), 2)) << bottom.name().toStdString();
        EXPECT_TRUE(Near(top.rgb(), qRgb(0, 0, 200), 2)) << top.name().toStdString();
    }
}

TEST_F(BitmapFiles, AFolderIsNoPicture)
{
    XbpBitmap bmp;
    EXPECT_FALSE(bmp.loadFile(m_dir.path().toStdString()));
    EXPECT_FALSE(bmp.loadFile(""));
    EXPECT_TRUE(bmp.isEmpty());
}

TEST(XbpBitmap, MakeCutsFractionsAndRefusesNonsense)
{
    XbpBitmap bmp;
    ASSERT_TRUE(bmp.make(10.9, 5.2));
    EXPECT_EQ(bmp.xSize(), 10);
    EXPECT_EQ(bmp.ySize(), 5);
    EXPECT_EQ(At(rt::BitmapImage(bmp), 0, 0), qRgb(255, 255, 255));
    EXPECT_FALSE(bmp.make(0, 5));
    EXPECT_FALSE(bmp.make(5, -1));
    EXPECT_FALSE(bmp.make(0.9, 5));
    EXPECT_FALSE(bmp.make(100000, 100000));
    EXPECT_FALSE(bmp.make(std::nan(""), 4));
    EXPECT_EQ(bmp.xSize(), 10);  // a refused make leaves the picture
}

TEST(XbpBitmap, DefaultBackgroundIsTheBottomLeftPixel)
{
    QImage img = Pattern(6, 4);
    img.setPixel(0, 3, qRgb(1, 2, 3));  // bottom-left
    XbpBitmap bmp;
    EXPECT_FALSE(bmp.getDefaultBGColor());
    rt::SetBitmapImage(bmp, img);
    ASSERT_TRUE(bmp.getDefaultBGColor());
    EXPECT_EQ(*bmp.getDefaultBGColor(), RgbColor(1, 2, 3));
    EXPECT_FALSE(bmp.transparentClr);
    // A corner that is clear or half clear is no colour to leave out.
    for (QRgb corner : {qRgba(0, 0, 0, 0), qRgba(40, 50, 60, 128)}) {
        QImage see(6, 4, QImage::Format_ARGB32);
        see.fill(qRgb(9, 9, 9));
        see.setPixel(0, 3, corner);
        rt::SetBitmapImage(bmp, see);
        EXPECT_FALSE(bmp.getDefaultBGColor()) << qAlpha(corner);
    }
}

TEST(XbpBitmap, LoadsBitmapResourcesById)
{
    TestResources res;
    res.add(11001, ResourceKind::Bitmap, Encoded(Pattern(32, 32), "BMP"));
    res.add(11002, ResourceKind::Bitmap, Encoded(Pattern(64, 48).convertToFormat(QImage::Format_Indexed8), "BMP"));
    res.add(10000, ResourceKind::Icon, Encoded(Pattern(32, 32), "ICO"));
    res.add(11003, ResourceKind::Bitmap, QByteArray("BM broken"));
    res.install();

    XbpBitmap bmp;
    ASSERT_TRUE(bmp.load(nullptr, 11001));
    EXPECT_EQ(bmp.xSize(), 32);
    ASSERT_TRUE(bmp.load(11002));
    EXPECT_EQ(bmp.xSize(), 64);
    EXPECT_EQ(bmp.ySize(), 48);
    EXPECT_FALSE(bmp.load(10000));  // an icon, not a bitmap
    EXPECT_FALSE(bmp.load(10004));  // no such resource
    EXPECT_FALSE(bmp.load(11003));
    EXPECT_EQ(bmp.xSize(), 64);
}

TEST(XbpBitmap, TransparentColourLeavesTheBackgroundShowing)
{
    const QRgb magenta = qRgb(255, 0, 255), blue = qRgb(0, 0, 255), green = qRgb(0, 128, 0);
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(magenta);
    pic.setPixel(1, 1, blue);
    pic.setPixel(2, 2, blue);

    auto drawn = [&](std::optional<int> clr) {
        Canvas target = MakeCanvas(4, 4, green);
        XbpBitmap bmp;
        rt::SetBitmapImage(bmp, pic);
        bmp.transparentClr = clr;
        EXPECT_TRUE(bmp.draw(target.ps));
        return rt::BitmapImage(*target.bmp);
    };
    QImage keyed = drawn(RgbColor(255, 0, 255));
    EXPECT_EQ(At(keyed, 0, 0), green);
    EXPECT_EQ(At(keyed, 3, 3), green);
    EXPECT_EQ(At(keyed, 1, 2), blue);  // image row 1 is y = 2 from the bottom
    QImage plain = drawn(std::nullopt);
    EXPECT_EQ(At(plain, 0, 0), magenta);

    XbpBitmap bmp;
    rt::SetBitmapImage(bmp, pic);
    bmp.transparentClr = bmp.getDefaultBGColor();
    QImage shown = rt::DisplayImage(bmp);
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(1, 1)), 255);
}

// What a keyed picture shows follows its pixels as they change, and a picture
// without the key colour shows as it is.
TEST(XbpBitmap, KeyedPictureShowsItsPixelsAsTheyAreNow)
{
    const QRgb magenta = qRgb(255, 0, 255), blue = qRgb(0, 0, 255);
    Canvas pic = MakeCanvas(4, 4, blue);
    pic.bmp->transparentClr = RgbColor(255, 0, 255);
    for (int round = 0; round < 2; ++round) {
        QImage shown = rt::DisplayImage(*pic.bmp);
        EXPECT_EQ(shown.pixel(0, 0), blue) << round;
        EXPECT_EQ(shown.pixel(3, 3), blue) << round;
    }
    // A drawing on the bitmap puts the key colour in its top row.
    Canvas key = MakeCanvas(4, 4, magenta);
    ASSERT_TRUE(GraBitBlt(pic.ps, key.ps, {0, 3, 3, 3}, {0, 0, 3, 0}));
    for (int round = 0; round < 2; ++round) {
        QImage shown = rt::DisplayImage(*pic.bmp);
        EXPECT_EQ(qAlpha(shown.pixel(2, 0)), 0) << round;
        EXPECT_EQ(shown.pixel(2, 1), blue) << round;
    }
    // And back: the key colour gone, nothing is cleared.
    Canvas plain = MakeCanvas(4, 4, blue);
    ASSERT_TRUE(GraBitBlt(pic.ps, plain.ps, {0, 0, 3, 3}, {0, 0, 3, 3}));
    EXPECT_EQ(rt::DisplayImage(*pic.bmp).pixel(2, 0), blue);
}

// A bitmap drawn where it shows (in bands around its key pixels) gives the
// pixels its cleared picture gives, wherever the key lies and however the
// painter is set.
TEST(XbpBitmap, DrawnAsShownGivesThePixelsOfItsClearedPicture)
{
    const QRgb key = qRgb(255, 0, 255), back = qRgb(0, 128, 0);
    const struct {
        const char* name;
        int keys;      // key pixels, spread over the rows from this one on
        int firstRow;
        bool keyBand;  // and whole rows of the key
        QPoint shift;
        QPainter::CompositionMode mode;
    } cases[] = {
        {"no key", 0, 39, false, {}, QPainter::CompositionMode_SourceOver},
        {"one corner pixel", 1, 39, false, {}, QPainter::CompositionMode_SourceOver},
        {"one pixel in the row above the last", 1, 38, false, {}, QPainter::CompositionMode_SourceOver},
        {"a few rows and a band", 5, 39, true, {3, 2}, QPainter::CompositionMode_SourceOver},
        {"spread over every row", 200, 39, false, {}, QPainter::CompositionMode_SourceOver},
        {"copied, not blended", 5, 39, false, {}, QPainter::CompositionMode_Source},
    };
    for (const auto& c : cases) {
        QImage pic(60, 40, QImage::Format_RGB32);
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x) pic.setPixel(x, y, qRgb(x * 4, y * 6, 90));
        for (int i = 0; i < c.keys; ++i) pic.setPixel((i * 37) % pic.width(), (i * 7 + c.firstRow) % pic.height(), key);
        if (c.keyBand)
            for (int y : {10, 11})
                for (int x = 0; x < pic.width(); ++x) pic.setPixel(x, y, key);
        XbpBitmap bmp;
        rt::SetBitmapImage(bmp, pic);
        bmp.transparentClr = RgbColor(255, 0, 255);

        auto painted = [&](bool asShown) {
            QImage out(80, 60, QImage::Format_ARGB32_Premultiplied);
            out.fill(back);
            QPainter p(&out);
            p.translate(c.shift);
            p.setCompositionMode(c.mode);
            if (asShown)
                rt::DrawDisplayImage(p, QPoint(5, 7), bmp);
            else
                p.drawImage(QPoint(5, 7), rt::DisplayImage(bmp));
            return out;
        };
        const QImage shown = painted(true);
        EXPECT_EQ(shown, painted(false)) << c.name;
        if (c.keys > 0 && c.mode == QPainter::CompositionMode_SourceOver) {
            EXPECT_EQ(shown.pixel(QPoint(5, 7 + c.firstRow) + c.shift), back) << c.name;
        }
    }
}

TEST(XbpBitmap, DrawStretchesOntoARectangleAndThroughAViewport)
{
    QImage quads(2, 2, QImage::Format_RGB32);
    quads.setPixel(0, 0, qRgb(255, 0, 0));  // top-left
    quads.setPixel(1, 0, qRgb(0, 255, 0));
    quads.setPixel(0, 1, qRgb(0, 0, 255));  // bottom-left
    quads.setPixel(1, 1, qRgb(0, 0, 0));
    XbpBitmap bmp;
    rt::SetBitmapImage(bmp, quads);

    Canvas target = MakeCanvas(8, 8);
    ASSERT_TRUE(bmp.draw(target.ps, GraRect{0, 0, 7, 7}));
    EXPECT_EQ(At(target.bmp, 0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(At(target.bmp, 3, 3), qRgb(0, 0, 255));
    EXPECT_EQ(At(target.bmp, 4, 4), qRgb(0, 255, 0));
    EXPECT_EQ(At(target.bmp, 7, 7), qRgb(0, 255, 0));
    EXPECT_EQ(At(target.bmp, 0, 7), qRgb(255, 0, 0));

    // The bitmap's page of 8 by 8 mapped onto 24 by 8 device pixels: drawn
    // at its natural size, the bitmap stretches with the viewport, each axis
    // by its own factor.
    Canvas vp = MakeCanvas(8, 8);
    vp.ps->setViewPort({0, 0, 24, 8});
    EXPECT_EQ(vp.ps->pageSize(), (GraSize{8, 8}));
    EXPECT_EQ(vp.ps->viewPort(), (GraRect{0, 0, 24, 8}));
    ASSERT_TRUE(bmp.draw(vp.ps));
    EXPECT_EQ(At(vp.bmp, 0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(At(vp.bmp, 2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(At(vp.bmp, 3, 0), qRgb(0, 0, 0));
    EXPECT_EQ(At(vp.bmp, 5, 1), qRgb(0, 255, 0));
    EXPECT_EQ(At(vp.bmp, 0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(At(vp.bmp, 6, 0), qRgb(255, 255, 255));
    EXPECT_EQ(At(vp.bmp, 0, 2), qRgb(255, 255, 255));
}

TEST(XbpBitmap, DestroyedBitmapDrawsNothingAndUnbinds)
{
    Canvas c = MakeCanvas(4, 4);
    Canvas target = MakeCanvas(4, 4);
    EXPECT_EQ(c.bmp->presSpace(), c.ps);
    c.bmp->destroy();
    EXPECT_EQ(c.bmp->xSize(), 0);
    EXPECT_FALSE(c.bmp->presSpace());
    EXPECT_FALSE(c.bmp->draw(target.ps));
    EXPECT_FALSE(GraBox(c.ps, {0, 0}, {3, 3}));  // the space has nothing to draw on
}

TEST(XbpBitmap, MemorySpaceDrawsIntoTheBoundBitmap)
{
    auto ps = std::make_shared<XbpPresSpace>();
    ps->create();
    auto bmp = std::make_shared<XbpBitmap>();
    bmp->create(ps);
    EXPECT_EQ(bmp->presSpace(), ps);
    EXPECT_FALSE(ps->device());
    ASSERT_TRUE(bmp->make(6, 6));
    EXPECT_EQ(ps->pageSize(), (GraSize{6, 6}));
    GraSetAttrArea(ps, {.color = 2});
    ASSERT_TRUE(GraBox(ps, {0, 0}, {2, 2}, GRA_FILL));
    EXPECT_EQ(At(bmp, 1, 1), qRgb(0, 0, 255));
    EXPECT_EQ(At(bmp, 4, 4), qRgb(255, 255, 255));

    // An 8-bit picture becomes drawable when drawn on.
    rt::SetBitmapImage(*bmp, Pattern(6, 6).convertToFormat(QImage::Format_Indexed8));
    ASSERT_TRUE(GraBox(ps, {0, 0}, {2, 2}, GRA_FILL));
    EXPECT_EQ(At(bmp, 1, 1), qRgb(0, 0, 255));
}

TEST(SysIconImage, ReadsTheGeneratedSystemIcons)
{
    TestResources res;
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(qRgba(10, 20, 30, 255));
    res.add(11, ResourceKind::SysIcon, Encoded(icon, "PNG"));
    res.add(12, ResourceKind::SysIcon, QByteArray("\x89PNG\r\n\x1A\n broken", 15));
    res.install();
    QImage img = SysIconImage(11);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(img.pixelColor(5, 5).rgb() | 0xff000000, qRgb(10, 20, 30));
    EXPECT_TRUE(SysIconImage(12).isNull());
    EXPECT_TRUE(SysIconImage(40).isNull());
}

}  // namespace
