// Decoded pictures are kept: the same resource or file at the same size is
// decoded once, a file that changes is decoded anew, and a resource table
// registered anew is read anew.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <functional>

#include "GraTestUtil.h"
#include "gra/ImageCache.h"
#include "gra/ImageIO.h"
#include "gra/XbpBitmap.h"
#include "win/WinImages.h"

using namespace rt;
using namespace gratest;

namespace {

std::uint64_t DecodesDuring(const std::function<void()>& use)
{
    const std::uint64_t before = ImageDecodeCount();
    use();
    return ImageDecodeCount() - before;
}

QImage Solid(QRgb colour)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

TEST(ImageCache, TheSameResourceAtTheSameSizeIsDecodedOnce)
{
    TestResources res;
    res.add(11001, ResourceKind::Bitmap, Encode(Pattern(32, 32), "BMP"));
    res.add(10000, ResourceKind::Icon, IconFile({Pattern(16, 16), Pattern(32, 32)}));
    res.install();
    struct Case {
        const char* what;
        std::function<bool()> use;
        std::uint64_t first;  // decodes at the first use; none at the next
    } cases[] = {
        {"bitmap object", [] { return XbpBitmap().load(11001); }, 1},
        {"bitmap picture", [] { return ResourceBitmapImage(11001).width() == 32; }, 0},
        {"icon at 32", [] { return ResourceIconImage(10000, 32, 32).width() == 32; }, 1},
        {"icon at 20", [] { return ResourceIconImage(10000, 20, 20).width() == 20; }, 1},
        {"icon handle at 32",
         [] {
             const WinHandle h = LoadIconA(GetModuleHandleA(""), 10000);
             return h != 0 && DestroyIcon(h);
         },
         0},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(DecodesDuring([&] { ok = c.use(); }), c.first) << c.what;
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(DecodesDuring([&] { ok = c.use(); }), 0u) << c.what << ", again";
        EXPECT_TRUE(ok) << c.what << ", again";
    }
}

TEST(ImageCache, AFileIsDecodedAgainWhenItChanges)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("pic.bmp").toStdString();
    ASSERT_TRUE(WriteFile(QString::fromStdString(path), Encode(Solid(qRgb(200, 0, 0)), "BMP")));
    XbpBitmap bmp;
    EXPECT_EQ(DecodesDuring([&] { EXPECT_TRUE(bmp.loadFile(path)); }), 1u);
    EXPECT_EQ(DecodesDuring([&] { EXPECT_TRUE(bmp.loadFile(path)); }), 0u);
    EXPECT_EQ(At(rt::BitmapImage(bmp), 3, 3), qRgb(200, 0, 0));

    // Another picture of the same byte size, written a second later.
    const auto written = std::filesystem::last_write_time(path);
    ASSERT_TRUE(WriteFile(QString::fromStdString(path), Encode(Solid(qRgb(0, 0, 200)), "BMP")));
    std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
    EXPECT_EQ(DecodesDuring([&] { EXPECT_TRUE(bmp.loadFile(path)); }), 1u);
    EXPECT_EQ(At(rt::BitmapImage(bmp), 3, 3), qRgb(0, 0, 200));

    std::filesystem::remove(path);
    EXPECT_FALSE(bmp.loadFile(path)) << "a file that is gone loads nothing";
}

TEST(ImageCache, AResourceTableRegisteredAnewIsReadAnew)
{
    for (QRgb colour : {qRgb(200, 0, 0), qRgb(0, 0, 200)}) {
        TestResources res;
        res.add(11001, ResourceKind::Bitmap, Encode(Solid(colour), "BMP"));
        res.install();
        XbpBitmap bmp;
        ASSERT_TRUE(bmp.load(11001));
        EXPECT_EQ(At(rt::BitmapImage(bmp), 3, 3), colour);
    }
}

}  // namespace
