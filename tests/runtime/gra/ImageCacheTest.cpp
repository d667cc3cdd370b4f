// Decoded pictures are kept: the same resource or file at the same size is
// decoded once, a file that changes is decoded anew, and a resource table
// registered anew is read anew; an icon is read once for all its sizes.
// Copies made alike from one picture share their pixels while held, and the
// last let go are kept for another use within a budget.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "GraTestUtil.h"
#include "gra/Gra.h"
#include "gra/ImageCache.h"
#include "gra/ImageIO.h"
#include "gra/WinImages.h"
#include "gra/XbpBitmap.h"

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
    res.add(11001, ResourceKind::Bitmap, Encoded(Pattern(32, 32), "BMP"));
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

TEST(ImageCache, AnIconIsReadOnceForAllItsSizes)
{
    TestResources res;
    res.add(10000, ResourceKind::Icon, IconFile({Pattern(16, 16), Pattern(32, 32)}));
    res.install();
    const std::vector<ImageKey> before = CachedImageKeys();
    for (int side : {20, 24, 32, 16}) EXPECT_EQ(ResourceIconImage(10000, side, side).width(), side);
    // What the sizes made is told apart from what was kept before: four pictures and the set.
    std::vector<std::pair<DecodeAs, int>> made;
    for (const ImageKey& k : CachedImageKeys())
        if (std::find(before.begin(), before.end(), k) == before.end()) made.emplace_back(k.as, k.w);
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::pair<DecodeAs, int>>{
                        {DecodeAs::Icon, 16}, {DecodeAs::Icon, 20}, {DecodeAs::Icon, 24}, {DecodeAs::Icon, 32},
                        {DecodeAs::IconSet, 0}}));

    ImageKey pictures;
    pictures.as = DecodeAs::IconSet;
    pictures.table = ResourceTableGeneration();
    pictures.id = 10000;
    int reads = 0;
    const std::vector<QImage> kept = CachedIconSet(pictures, [&] {
        ++reads;
        return std::vector<QImage>{};
    });
    EXPECT_EQ(reads, 0) << "the pictures were kept from the first size";
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].width(), 32);
}

TEST(ImageCache, AFileIsDecodedAgainWhenItChanges)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("pic.bmp").toStdString();
    ASSERT_TRUE(WriteFile(QString::fromStdString(path), Encoded(Solid(qRgb(200, 0, 0)), "BMP")));
    XbpBitmap bmp;
    EXPECT_EQ(DecodesDuring([&] { EXPECT_TRUE(bmp.loadFile(path)); }), 1u);
    EXPECT_EQ(DecodesDuring([&] { EXPECT_TRUE(bmp.loadFile(path)); }), 0u);
    EXPECT_EQ(At(rt::BitmapImage(bmp), 3, 3), qRgb(200, 0, 0));

    // Another picture of the same byte size, written a second later.
    const auto written = std::filesystem::last_write_time(path);
    ASSERT_TRUE(WriteFile(QString::fromStdString(path), Encoded(Solid(qRgb(0, 0, 200)), "BMP")));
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
        res.add(11001, ResourceKind::Bitmap, Encoded(Solid(colour), "BMP"));
        res.install();
        XbpBitmap bmp;
        ASSERT_TRUE(bmp.load(11001));
        EXPECT_EQ(At(rt::BitmapImage(bmp), 3, 3), colour);
    }
}

TEST(ImageCache, CopiesMadeAlikeShareTheirPixelsWhileHeld)
{
    XbpBitmap src, other;
    SetBitmapImage(src, Pattern(32, 32));
    SetBitmapImage(other, Pattern(32, 32));
    const GraRect whole{0, 0, 31, 31}, grown{0, 0, 63, 63};
    const std::size_t copies = SharedImageCount();
    const qsizetype bytes = SharedImageBytes();

    BitmapRef a = GraCopyBitmap(src, 64, 64, grown, whole);
    // As the copy was made before it was shared.
    Canvas made = MakeCanvas(64, 64);
    ASSERT_TRUE(GraBitBlt(made.ps, CanvasOf(Pattern(32, 32)).ps, grown, whole));
    EXPECT_EQ(BitmapImage(*a), BitmapImage(*made.bmp));
    EXPECT_EQ(At(a, 63, 63), PatternAt(31, 31));

    BitmapRef same = GraCopyBitmap(src, 64, 64, grown, whole);
    EXPECT_NE(a, same) << "a bitmap of its own";
    EXPECT_EQ(BitmapImage(*a).constBits(), BitmapImage(*same).constBits()) << "one set of pixels";
    EXPECT_EQ(SharedImageCount(), copies + 1);
    EXPECT_EQ(SharedImageBytes(), bytes + 64 * 64 * 4);

    struct Case {
        const char* what;
        BitmapRef copy;
    } apart[] = {
        {"another size", GraCopyBitmap(src, 48, 64, grown, whole)},
        {"another target", GraCopyBitmap(src, 64, 64, GraRect{0, 0, 47, 63}, whole)},
        {"another part of the source", GraCopyBitmap(src, 64, 64, grown, GraRect{0, 0, 15, 31})},
        {"smoothed", GraCopyBitmap(src, 64, 64, grown, whole, GRA_STRETCH_SMOOTH)},
        {"another picture", GraCopyBitmap(other, 64, 64, grown, whole)},
    };
    for (const auto& c : apart)
        EXPECT_NE(BitmapImage(*c.copy).constBits(), BitmapImage(*a).constBits()) << c.what;
    EXPECT_EQ(SharedImageCount(), copies + 1 + std::size(apart));
    for (auto& c : apart) c.copy.reset();
    EXPECT_EQ(SharedImageCount(), copies + 1) << "each goes with its last holder";

    // Drawing into one copy leaves the other as made.
    auto ps = std::make_shared<XbpPresSpace>();
    ps->create();
    same->presSpace(ps);
    GraSetAttrArea(ps, {.color = 1});  // black
    ASSERT_TRUE(GraBox(ps, {0, 0}, {63, 63}, GRA_FILL));
    EXPECT_EQ(At(same, 10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(BitmapImage(*a), BitmapImage(*made.bmp));
    EXPECT_EQ(SharedImageCount(), copies + 1);

    a.reset();
    EXPECT_EQ(SharedImageCount(), copies) << "the last holder drew its own: the shared one is gone";
    EXPECT_EQ(SharedImageBytes(), bytes);
}

// A made picture let go by its last holder is kept: made again alike, it is
// not made anew. The kept ones stay within a few MiB, the last let go kept
// longest; one larger than that is not kept at all.
TEST(ImageCache, MadePicturesLetGoAreKeptWithinABudget)
{
    const qint64 source = Solid(qRgb(1, 2, 3)).cacheKey();
    int made = 0;
    auto make = [&](int mib) {
        return SharedMadeImage({source, {double(mib)}}, [&] {
            ++made;
            QImage img(512, mib * 512, QImage::Format_ARGB32_Premultiplied);  // mib MiB
            img.fill(qRgb(9, 9, 9));
            return img;
        });
    };
    const std::size_t held = SharedImageCount();
    const qsizetype bytes = SharedImageBytes();
    const uchar* bits = nullptr;
    {
        QImage first = make(3);
        bits = first.constBits();
    }
    EXPECT_EQ(SharedImageCount(), held) << "only kept, no longer held";
    EXPECT_EQ(SharedImageBytes(), bytes);
    {
        QImage again = make(3);
        EXPECT_EQ(made, 1) << "the kept picture is taken again";
        EXPECT_EQ(again.constBits(), bits);
        EXPECT_EQ(again.pixel(5, 5), qRgb(9, 9, 9));
        EXPECT_EQ(SharedImageCount(), held + 1);
    }

    // 3 + 4 MiB fit; 2 more let the oldest go.
    make(4);
    make(2);
    EXPECT_EQ(made, 3);
    make(4);
    make(2);
    EXPECT_EQ(made, 3) << "the last two let go are still kept";
    make(3);
    EXPECT_EQ(made, 4) << "the first let go went for the budget";

    make(9);
    make(9);
    EXPECT_EQ(made, 6) << "larger than the budget: not kept";
}

}  // namespace
