/*
 * Tests the runtime's Windows-style image calls on top of Qt: module handles, loading icons and
 * bitmaps from resources and files, releasing them, and system colours. For each test, the fixture
 * installs an icon resource 10000 holding three solid pictures and a bitmap resource 11001, then
 * looks up the program's module handle that the loaders take. Each handle is read back through
 * HandleImage to check its size and colour. LoadedImageCount, compared with its value before a
 * test, checks that every handle loaded is released by the call for its own kind.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "gra/Colors.h"
#include "gra/HandleImage.h"
#include "gra/WinImages.h"
#include "runtime/gra/GraTestUtil.h"
#include "sys/System.h"

using namespace rt;
using namespace gratest;

namespace {

// Fills with one opaque colour; ARGB32 gives the icon pictures an alpha channel.
QImage Solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

class WinImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Each size has its own colour (16 red, 32 green, 48 blue), so a test reading a centre
        // pixel can tell which picture was picked before any scaling.
        m_res.add(10000, ResourceKind::Icon,
                  IconFile({Solid(16, 16, qRgb(255, 0, 0)), Solid(32, 32, qRgb(0, 255, 0)),
                            Solid(48, 48, qRgb(0, 0, 255))}));
        m_res.add(11001, ResourceKind::Bitmap, Encoded(Pattern(32, 32), "BMP"));
        m_res.install();
        // The name carries a trailing NUL byte, and ModuleHandleOfTheProgramOnly expects a nonzero
        // handle from it, so the lookup must tolerate that byte.
        m_module = GetModuleHandleA(AppName(true) + std::string(1, '\0'));
    }
    // The path is returned even when the write fails; the failure is recorded and the load under
    // test then fails on its own.
    std::string file(const char* name, const QByteArray& bytes)
    {
        EXPECT_TRUE(WriteFile(m_dir.filePath(name), bytes));
        return m_dir.filePath(name).toStdString();
    }

    QTemporaryDir m_dir;
    TestResources m_res;
    // A handle of 0 means no handle; every loader here returns 0 on failure.
    WinHandle m_module = 0;
};

TEST_F(WinImages, ModuleHandleOfTheProgramOnly)
{
    EXPECT_NE(m_module, 0);
    // The empty name, the bare program name and the name with ".EXE" all give the same handle; any
    // other module gives 0.
    EXPECT_EQ(GetModuleHandleA(""), m_module);
    EXPECT_EQ(GetModuleHandleA(AppName()), m_module);
    EXPECT_EQ(GetModuleHandleA(AppName() + ".EXE"), m_module);
    EXPECT_EQ(GetModuleHandleA("Other.dll"), 0);
}

TEST_F(WinImages, IconAndBitmapResourcesByKind)
{
    WinHandle icon = LoadIconA(m_module, 10000);
    ASSERT_NE(icon, 0);
    EXPECT_TRUE(IsIconHandle(icon));
    QImage img = HandleImage(icon);
    EXPECT_EQ(img.size(), QSize(32, 32));
    // ORing in 0xff000000 makes the alpha full, so the compare against an opaque qRgb only checks
    // the colour.
    EXPECT_EQ(img.pixelColor(5, 5).rgb() | 0xff000000, qRgb(0, 255, 0));  // the 32 picture, not a scaled one
    // A bitmap id, an absent id and module 0 each make LoadIconA fail.
    EXPECT_EQ(LoadIconA(m_module, 11001), 0);
    EXPECT_EQ(LoadIconA(m_module, 10004), 0);
    EXPECT_EQ(LoadIconA(0, 10000), 0);

    WinHandle bmp = LoadBitmapA(m_module, 11001);
    ASSERT_NE(bmp, 0);
    EXPECT_TRUE(IsBitmapHandle(bmp));
    EXPECT_EQ(HandleImage(bmp).size(), QSize(32, 32));
    EXPECT_EQ(LoadBitmapA(m_module, 10000), 0);
    EXPECT_NE(icon, bmp);
}

TEST_F(WinImages, IconResourcePicksTheNearestSizeAndScales)
{
    // Each request picks the nearest picture and scales it to cx by cy: 45 and 60 are nearest 48
    // (blue), 24 is 8 from both 16 and 32 and takes 32 (green), and 0 by 0 keeps the picture's own
    // 32.
    struct Want {
        int cx, cy;
        QSize size;
        QRgb color;
    } wants[] = {
        {16, 16, {16, 16}, qRgb(255, 0, 0)},
        {45, 45, {45, 45}, qRgb(0, 0, 255)},
        {60, 60, {60, 60}, qRgb(0, 0, 255)},
        {24, 24, {24, 24}, qRgb(0, 255, 0)},  // a tie between 16 and 32 takes the larger
        {0, 0, {32, 32}, qRgb(0, 255, 0)},
    };
    for (const Want& w : wants) {
        WinHandle h = LoadImageA(m_module, 10000, kImageIcon, w.cx, w.cy, 0);
        ASSERT_NE(h, 0) << w.cx;
        QImage img = HandleImage(h);
        EXPECT_EQ(img.size(), w.size) << w.cx;
        EXPECT_EQ(img.pixelColor(img.width() / 2, img.height() / 2).rgb() | 0xff000000, w.color) << w.cx;
    }
    // A "#" followed by digits names the resource by number; a plain word finds nothing.
    EXPECT_NE(LoadImageA(m_module, "#10000", kImageIcon, 0, 0, 0), 0);
    EXPECT_EQ(LoadImageA(m_module, "abc", kImageIcon, 0, 0, 0), 0);
}

TEST_F(WinImages, FilesLoadOnlyAsTheirKind)
{
    std::string ico = file("a.ico", IconFile({Solid(32, 32, qRgb(1, 2, 3))}));
    std::string bmp = file("b.bmp", Encoded(Pattern(20, 10), "BMP"));
    std::string png = file("c.png", Encoded(Pattern(20, 10), "PNG"));
    const unsigned flags = kLrLoadFromFile | kLrLoadTransparent;

    // A path with a trailing NUL byte still loads.
    EXPECT_NE(LoadImageA(0, ico + std::string(1, '\0'), kImageIcon, 0, 0, flags), 0);
    // A file loads only as its own kind: an icon file only as an icon, a BMP only as a bitmap, a
    // PNG as neither.
    EXPECT_EQ(LoadImageA(0, bmp, kImageIcon, 0, 0, flags), 0);
    EXPECT_EQ(LoadImageA(0, png, kImageIcon, 0, 0, flags), 0);
    EXPECT_NE(LoadImageA(0, bmp, kImageBitmap, 0, 0, flags), 0);
    EXPECT_EQ(LoadImageA(0, ico, kImageBitmap, 0, 0, flags), 0);
    EXPECT_EQ(LoadImageA(0, png, kImageBitmap, 0, 0, flags), 0);
    // A missing file, an empty file and an empty name each give 0.
    EXPECT_EQ(LoadImageA(0, m_dir.filePath("none.ico").toStdString(), kImageIcon, 0, 0, flags), 0);
    EXPECT_EQ(LoadImageA(0, file("empty.ico", {}), kImageIcon, 0, 0, flags), 0);
    EXPECT_EQ(LoadImageA(0, "", kImageIcon, 0, 0, flags), 0);

    // Spaces around the path are tolerated, and the 32 picture is scaled to the 45 asked for.
    WinHandle sized = LoadImageA(0, "  " + ico + "  ", kImageIcon, 45, 45, flags);
    ASSERT_NE(sized, 0);
    EXPECT_EQ(HandleImage(sized).size(), QSize(45, 45));
}

TEST_F(WinImages, LoadTransparentClearsTheBottomLeftColour)
{
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(qRgb(255, 0, 255));
    pic.setPixel(1, 1, qRgb(0, 0, 255));
    std::string bmp = file("t.bmp", Encoded(pic, "BMP"));
    // The bottom-left pixel (0,3) is magenta, like (0,0). With kLrLoadTransparent every magenta
    // pixel becomes fully clear while the blue one stays opaque. Without the flag, alpha is kept.
    QImage clear = HandleImage(LoadImageA(0, bmp, kImageBitmap, 0, 0, kLrLoadFromFile | kLrLoadTransparent));
    QImage kept = HandleImage(LoadImageA(0, bmp, kImageBitmap, 0, 0, kLrLoadFromFile));
    EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(clear.pixel(1, 1)), 255);
    EXPECT_EQ(qAlpha(kept.pixel(0, 0)), 255);
}

TEST_F(WinImages, ReleaseByKind)
{
    // Counts are taken relative to before, so images held elsewhere do not matter.
    int before = LoadedImageCount();
    WinHandle icon = LoadIconA(m_module, 10000);
    WinHandle bmp = LoadBitmapA(m_module, 11001);
    EXPECT_EQ(LoadedImageCount(), before + 2);
    // Releasing through the other kind's call fails and leaves the handle alive, which the later
    // successful calls rely on.
    EXPECT_FALSE(DestroyIcon(bmp));
    EXPECT_FALSE(DeleteObject(icon));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(HandleImage(icon).isNull());
    EXPECT_EQ(LoadedImageCount(), before);
    EXPECT_FALSE(DestroyIcon(m_module));
}

TEST_F(WinImages, HandlesFromManyThreadsStayApart)
{
    int before = LoadedImageCount();
    std::vector<std::thread> threads;
    std::vector<std::vector<WinHandle>> got(4);
    std::atomic<int> failures{0};
    // Four threads each load 100 icons and then destroy them. 400 distinct handles means no value
    // was handed out twice, even while other threads were freeing theirs.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                WinHandle h = LoadIconA(m_module, 10000);
                if (h == 0 || HandleImage(h).isNull()) ++failures;
                got[std::size_t(t)].push_back(h);
            }
            for (WinHandle h : got[std::size_t(t)])
                if (!DestroyIcon(h)) ++failures;
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, 0);
    std::set<WinHandle> all;
    for (auto& v : got) all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), 400u);
    EXPECT_EQ(LoadedImageCount(), before);
}

TEST(GetSysColor, SameShadesAsTheColourTable)
{
    // Index 15 is the face of buttons, the runtime's colour -53.
    Rgb face = ColorRgb(-53);
    // The expected value packs red in the low byte, then green, then blue.
    EXPECT_EQ(GetSysColor(15), std::uint32_t(face.r) | (std::uint32_t(face.g) << 8) | (std::uint32_t(face.b) << 16));
    EXPECT_EQ(GetSysColor(5), 0x00FFFFFFu);  // window background
    EXPECT_EQ(GetSysColor(8), 0u);           // window text
}

}  // namespace
