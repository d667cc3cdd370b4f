// The compiled-in resource catalogue and the demonstration's data files:
// every id has the kind, size and colour depth the catalogue lists, ids it does not hold
// find nothing, and every picture decodes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "KvResourceIds.h"
#include "KvResources.h"
#include "gra/ImageIO.h"
#include "gra/Resources.h"

namespace {

using rt::FindResource;
using rt::ResourceKind;

// The size and colour depth that one bitmap resource must show in its header; bits is bits per
// pixel.
struct BitmapSpec {
    int id, width, height, bits;
};

// The 48 icon group ids the catalogue holds, in ascending order. Gaps such as 10004 and 10010 are
// ids it must not hold.
const std::vector<int> kIconIds = {
    10000, 10001, 10002, 10003, 10005, 10006, 10007, 10008, 10009, 10011, 10012, 10013,
    10015, 10016, 10017, 10018, 10019, 10021, 10022, 10023, 10031, 10032, 10033, 10041,
    10042, 10043, 10051, 10052, 10071, 10072, 10073, 10074, 10075, 10076, 10081, 10082,
    10083, 10084, 10085, 10086, 10089, 10091, 10092, 10093, 10094, 10095, 10096, 10099};

// Every bitmap id the catalogue holds. Only 11002 has 8 bits per pixel; all the others have 24.
const std::vector<BitmapSpec> kBitmaps = {
    {11001, 32, 32, 24}, {11002, 640, 480, 8}, {11011, 22, 32, 24}, {11012, 32, 33, 24},
    {11013, 32, 33, 24}, {11014, 32, 33, 24}, {11021, 23, 30, 24}, {11031, 32, 33, 24}};

// Little-endian readers over raw bytes: le16 of {0x34, 0x12} is 0x1234. le32 joins two le16
// halves, low half first, and sle32 reads the same bits as signed, since a bitmap header's height
// is a signed field.
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char* p) { return std::uint32_t(le16(p)) | std::uint32_t(le16(p + 2)) << 16; }
std::int32_t sle32(const unsigned char* p) { return std::int32_t(le32(p)); }

QByteArray bytesOf(const rt::ResourceEntry* e)
{
    // The QByteArray wraps the entry's bytes without copying them, so it stays valid only while
    // the table entry lives.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(e->data), qsizetype(e->size));
}

// Every image of a resource or file, decoded by Qt's own readers.
std::vector<QImage> decodeAll(const QByteArray& bytes, const char* format)
{
    // QImageReader reads from a device, so a buffer is opened read-only over a local copy of the
    // bytes.
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    std::vector<QImage> out;
    // imageCount may answer 0 for a format that cannot count its images, so at least one image is
    // always read. A failed jump to a later image ends the list early, and a failed read still
    // adds a null image.
    const int count = std::max(1, reader.imageCount());
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        out.push_back(reader.read());
    }
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which the callers' size checks then
    // reject.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ResourceCatalog : public ::testing::Test {
protected:
    // Other suites of this program install tables of their own: register ours for each test.
    void SetUp() override { KvRegisterResources(); }
};

// The named constants of the ids header must match the numbers the catalogue uses, so lookups by
// name reach the same entries as the ids below.
TEST_F(ResourceCatalog, NamedConstantsHaveTheCataloguesIds)
{
    EXPECT_EQ(ICON_FACTORY, 10000);
    EXPECT_EQ(ICON_FOLDER_MARKED, 10003);
    EXPECT_EQ(ICON_TREE, 10005);
    EXPECT_EQ(ICON_DESTROY, 10019);
    EXPECT_EQ(ICON_CDROM, 10021);
    EXPECT_EQ(ICON_NETDRIVE_MARKED, 10033);
    EXPECT_EQ(ICON_HARDDISK_OPEN, 10042);
    EXPECT_EQ(ICON_COMPUTER, 10051);
    EXPECT_EQ(ICON_BLANK, 10052);
    EXPECT_EQ(BITMAP_FACTORY, 11001);
    EXPECT_EQ(BITMAP_SKY, 11002);
    EXPECT_EQ(BITMAP_TREE, 11021);
    EXPECT_EQ(BITMAP_DESTROY, 11031);
}

TEST_F(ResourceCatalog, EveryIconGroupIsA32By32SixteenColourIcon)
{
    for (int id : kIconIds) {
        SCOPED_TRACE(id);
        const rt::ResourceEntry* e = FindResource(id, ResourceKind::Icon);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->id, id);
        // The entry must hold at least the 6-byte file header, one 16-byte directory entry and a
        // 40-byte bitmap header, so the reads below stay inside the data.
        ASSERT_GE(e->size, 6u + 16u + 40u);
        const unsigned char* p = e->data;
        EXPECT_EQ(le16(p), 0);      // reserved
        EXPECT_EQ(le16(p + 2), 1);  // icon
        const int count = le16(p + 4);
        // Only ICON_FACTORY holds two images, a 32 pixel one followed by a 16 pixel one. Every
        // other group holds a single 32 pixel image.
        EXPECT_EQ(count, id == ICON_FACTORY ? 2 : 1);
        for (int i = 0; i < count; ++i) {
            const unsigned char* d = p + 6 + 16 * i;
            const int size = i == 0 ? 32 : 16;
            EXPECT_EQ(d[0], size);   // width
            EXPECT_EQ(d[1], size);   // height
            EXPECT_EQ(d[2], 16);     // colours
            EXPECT_EQ(le16(d + 6), 4);  // bits per pixel
            // len and off give the image data's size and its place from the start of the entry.
            // off + len must lie inside the entry before bih is read.
            const std::uint32_t len = le32(d + 8), off = le32(d + 12);
            ASSERT_LE(std::size_t(off) + len, e->size);
            const unsigned char* bih = p + off;
            EXPECT_EQ(le32(bih), 40u);
            EXPECT_EQ(sle32(bih + 4), size);
            // An icon's bitmap header counts twice the height: the colour image plus the mask.
            EXPECT_EQ(sle32(bih + 8), 2 * size);  // colour image and mask
            EXPECT_EQ(le16(bih + 14), 4);
            // The expected length is a 40-byte header, 16 palette entries of 4 bytes, half a byte
            // per pixel, and a 1-bit mask whose rows pad to 4 bytes. For 32: 40 + 64 + 512 + 128 =
            // 744; for 16: 40 + 64 + 128 + 64 = 296.
            EXPECT_EQ(len, 40u + 16u * 4u + std::uint32_t(size * size / 2) + std::uint32_t(size * 4));
        }
        const std::vector<QImage> images = decodeAll(bytesOf(e), "ico");
        ASSERT_EQ(int(images.size()), count);
        EXPECT_EQ(images[0].size(), QSize(32, 32));
        // The decoded picture must carry an alpha channel, which comes from the mask.
        EXPECT_TRUE(images[0].hasAlphaChannel());
        if (count == 2) {
            EXPECT_EQ(images[1].size(), QSize(16, 16));
        }
    }
}

TEST_F(ResourceCatalog, IconsShareOnePaletteAndAreDistinctPictures)
{
    QByteArray palette;
    std::set<QByteArray> pictures;
    for (int id : kIconIds) {
        SCOPED_TRACE(id);
        const rt::ResourceEntry* e = FindResource(id, ResourceKind::Icon);
        ASSERT_NE(e, nullptr);
        // The 64-byte palette follows the first image's 40-byte header. Its offset is read from
        // the first directory entry, at 6 + 12.
        const QByteArray pal = bytesOf(e).mid(qsizetype(le32(e->data + 6 + 12)) + 40, 64);
        // The first icon's palette becomes the reference that every later icon must equal.
        if (palette.isEmpty()) palette = pal;
        EXPECT_EQ(pal, palette);
        const QImage img = decodeAll(bytesOf(e), "ico")[0].convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) opaque += qAlpha(img.pixel(x, y)) > 0;
        if (id == ICON_BLANK) {
            EXPECT_EQ(opaque, 0) << "the blank icon shows no picture";
        } else {
            // More than 120 of the 1024 pixels must be opaque, yet not all of them.
            EXPECT_GT(opaque, 120) << "a picture, not a speck";
            EXPECT_LT(opaque, 32 * 32) << "a picture on a transparent background";
        }
        // The raw ARGB32 pixels stand for the picture. Equal pixel bytes collapse into one entry
        // of the set, so a set size equal to the id count means no two icons look alike.
        pictures.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), kIconIds.size());
}

TEST_F(ResourceCatalog, EveryBitmapHasItsSizeAndDepth)
{
    for (const BitmapSpec& b : kBitmaps) {
        SCOPED_TRACE(b.id);
        const rt::ResourceEntry* e = FindResource(b.id, ResourceKind::Bitmap);
        ASSERT_NE(e, nullptr);
        // 54 bytes: a 14-byte file header and a 40-byte info header.
        ASSERT_GE(e->size, 54u);
        const unsigned char* p = e->data;
        EXPECT_EQ(std::memcmp(p, "BM", 2), 0);
        // The file size field must equal the entry size exactly, so the data has no trailing bytes
        // and is not cut short.
        EXPECT_EQ(le32(p + 2), e->size);
        const unsigned char* bih = p + 14;
        EXPECT_EQ(le32(bih), 40u);
        EXPECT_EQ(sle32(bih + 4), b.width);
        // The height is compared as signed against a positive number, so each bitmap must be
        // stored bottom-up.
        EXPECT_EQ(sle32(bih + 8), b.height);
        EXPECT_EQ(le16(bih + 14), b.bits);
        EXPECT_EQ(le32(bih + 16), 0u);  // uncompressed
        if (b.bits == 8) {
            // The colours-used field, at offset 32 of the info header, must be 65 for the 8-bit
            // bitmap.
            EXPECT_EQ(le32(bih + 32), 65u) << "palette of 65 colours";
        }
        const QImage img = QImage::fromData(bytesOf(e), "BMP");
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(b.width, b.height));
        // Only the sky is too wide for the bitmap gallery.
        EXPECT_EQ(b.width >= 250, b.id == BITMAP_SKY);
    }
}

TEST_F(ResourceCatalog, SmallBitmapsStandOnTheirKeyColour)
{
    for (const BitmapSpec& b : kBitmaps) {
        // The sky is a full picture with no key colour, so it is skipped.
        if (b.id == BITMAP_SKY) continue;
        SCOPED_TRACE(b.id);
        const QImage img = QImage::fromData(bytesOf(FindResource(b.id, ResourceKind::Bitmap)), "BMP");
        ASSERT_FALSE(img.isNull());
        // QImage rows run top-down, so {0, height - 1} is the bottom-left pixel, which is taken as
        // the key colour.
        const QRgb key = img.pixel(0, img.height() - 1);
        EXPECT_EQ(key, qRgb(192, 192, 192));
        int picture = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) picture += img.pixel(x, y) != key;
        // More than a third of the pixels must differ from the key; a 32 by 32 bitmap needs at
        // least 342.
        EXPECT_GT(picture, img.width() * img.height() / 3);
    }
}

TEST_F(ResourceCatalog, SkyIsABlueSkyWithClouds)
{
    const QImage sky = QImage::fromData(bytesOf(FindResource(BITMAP_SKY, ResourceKind::Bitmap)), "BMP");
    ASSERT_EQ(sky.size(), QSize(640, 480));
    EXPECT_LE(sky.colorCount(), 256);
    int blue = 0, white = 0;
    // Every fourth pixel in each direction is sampled: 160 by 120 samples, which is the n below.
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4) {
            const QColor c = sky.pixelColor(x, y);
            // A sample counts as blue where blue exceeds red by more than 40, and as white where
            // all three channels exceed 225.
            if (c.blue() > c.red() + 40) ++blue;
            if (c.red() > 225 && c.green() > 225 && c.blue() > 225) ++white;
        }
    const int n = 160 * 120;
    // More than half of the samples must be blue, and more than one in fifty, that is over 384,
    // must be white.
    EXPECT_GT(blue, n / 2) << "mostly sky";
    EXPECT_GT(white, n / 50) << "with clouds";
}

TEST_F(ResourceCatalog, KindsAreLookedUpSeparately)
{
    // An icon id looked up as a bitmap, and a bitmap id looked up as an icon, find nothing, so
    // lookups match the kind as well as the id. The system icon number 11 is neither an icon nor a
    // bitmap, and an icon id is no system icon.
    EXPECT_EQ(FindResource(ICON_FACTORY, ResourceKind::Bitmap), nullptr);
    EXPECT_EQ(FindResource(BITMAP_FACTORY, ResourceKind::Icon), nullptr);
    EXPECT_EQ(FindResource(11, ResourceKind::Icon), nullptr);
    EXPECT_EQ(FindResource(11, ResourceKind::Bitmap), nullptr);
    EXPECT_EQ(FindResource(ICON_FOLDER, ResourceKind::SysIcon), nullptr);
}

TEST_F(ResourceCatalog, IdsTheCatalogueDoesNotHoldFindNothing)
{
    EXPECT_EQ(FindResource(10004, ResourceKind::Icon), nullptr);
    EXPECT_EQ(FindResource(10010, ResourceKind::Icon), nullptr);
    EXPECT_EQ(FindResource(10004, ResourceKind::Bitmap), nullptr);
    EXPECT_EQ(FindResource(10010, ResourceKind::Bitmap), nullptr);
    // The icon gallery's candidates: exactly the 48 groups (10000 is no candidate).
    const std::set<int> icons(kIconIds.begin(), kIconIds.end());
    // Across 10000 to 10099, an icon must exist exactly where kIconIds lists one.
    for (int id = 10000; id <= 10099; ++id)
        EXPECT_EQ(FindResource(id, ResourceKind::Icon) != nullptr, icons.count(id) == 1) << id;
    // The bitmap gallery's candidates.
    std::set<int> bitmaps;
    for (const BitmapSpec& b : kBitmaps) bitmaps.insert(b.id);
    // The same holds for bitmaps across 11000 to 11059, against kBitmaps.
    for (int id = 11000; id <= 11059; ++id)
        EXPECT_EQ(FindResource(id, ResourceKind::Bitmap) != nullptr, bitmaps.count(id) == 1) << id;
}

TEST_F(ResourceCatalog, SystemIconsOneTo39Are32By32WithAlpha)
{
    std::set<QByteArray> pictures;
    // System icons are numbered 1 to 39, looked up under their own kind and stored as PNG data.
    for (int n = 1; n <= 39; ++n) {
        SCOPED_TRACE(n);
        const rt::ResourceEntry* e = FindResource(n, ResourceKind::SysIcon);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(std::memcmp(e->data, "\x89PNG", 4), 0);
        const QImage img = QImage::fromData(bytesOf(e), "PNG");
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(32, 32));
        EXPECT_TRUE(img.hasAlphaChannel());
        const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
        // The top-left pixel must be fully transparent.
        EXPECT_EQ(qAlpha(argb.pixel(0, 0)), 0) << "transparent corner";
        pictures.insert(QByteArray(reinterpret_cast<const char*>(argb.constBits()), argb.sizeInBytes()));
    }
    // The 39 pixel sets must all differ, so no two system icons look alike. The numbers 0 and 40,
    // just outside the range, must find nothing.
    EXPECT_EQ(pictures.size(), 39u);
    EXPECT_EQ(FindResource(0, ResourceKind::SysIcon), nullptr);
    EXPECT_EQ(FindResource(40, ResourceKind::SysIcon), nullptr);
}

TEST_F(ResourceCatalog, MessageIconsHaveTheirColours)
{
    // Takes one pixel of each system icon at x 8, y 20, with rows counted from the top.
    auto centreOf = [](int n) {
        const QImage img = QImage::fromData(bytesOf(FindResource(n, ResourceKind::SysIcon)), "PNG");
        return img.pixelColor(8, 20);
    };
    // 11 and 12 must be bluish and 13 reddish. For 14, both red and green must lie well above
    // blue.
    const QColor info = centreOf(11), question = centreOf(12), error = centreOf(13), warning = centreOf(14);
    EXPECT_GT(info.blue(), info.red() + 60);
    EXPECT_GT(question.blue(), question.red() + 60);
    EXPECT_GT(error.red(), error.blue() + 60);
    EXPECT_GT(warning.red(), warning.blue() + 60);
    EXPECT_GT(warning.green(), warning.blue() + 60);
}

TEST_F(ResourceCatalog, RegisteringAgainKeepsTheTable)
{
    // Registering again must keep the same table in force, so the entry keeps its address.
    const rt::ResourceEntry* before = FindResource(ICON_COMPUTER, ResourceKind::Icon);
    KvRegisterResources();
    EXPECT_EQ(FindResource(ICON_COMPUTER, ResourceKind::Icon), before);
}

TEST_F(ResourceCatalog, TheRuntimeLoadsThePicturesById)
{
    EXPECT_EQ(rt::ResourceIconImage(ICON_FACTORY, 32, 32).size(), QSize(32, 32));
    EXPECT_EQ(rt::ResourceIconImage(ICON_FACTORY, 16, 16).size(), QSize(16, 16));
    // The loader answers the size asked for, so a group holding only a 32 pixel image gives 60 by
    // 60.
    EXPECT_EQ(rt::ResourceIconImage(ICON_CDROM, 60, 60).size(), QSize(60, 60));
    EXPECT_EQ(rt::ResourceBitmapImage(BITMAP_SKY).size(), QSize(640, 480));
    EXPECT_EQ(rt::ResourceBitmapImage(BITMAP_DESTROY).size(), QSize(32, 33));
    EXPECT_EQ(rt::SysIconImage(14).size(), QSize(32, 32));
    // Ids the catalogue does not hold, and ids of the wrong kind, give null images.
    EXPECT_TRUE(rt::ResourceIconImage(10004).isNull());
    EXPECT_TRUE(rt::ResourceBitmapImage(ICON_FACTORY).isNull());
}

// ---- Data files staged in the run folder ----

QString runFile(const char* name) { return QString(KV_RUN_DIR "/") + name; }

// Checks for a 24-bit BMP whose shorter side is at least minSide and whose longer side is at most
// maxSide. Offset 28 is the bits-per-pixel field, 14 bytes into the info header.
void expectBmp24(const QByteArray& bytes, int minSide, int maxSide)
{
    ASSERT_GE(bytes.size(), 54);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    EXPECT_EQ(std::memcmp(p, "BM", 2), 0);
    EXPECT_EQ(le16(p + 14 + 14), 24);
    const QImage img = QImage::fromData(bytes, "BMP");
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(std::min(img.width(), img.height()), minSide);
    EXPECT_LE(std::max(img.width(), img.height()), maxSide);
}

TEST(RunFolderData, CabinIsA24BitBitmap)
{
    const QByteArray bytes = readFile(runFile("Cabin3.bmp"));
    expectBmp24(bytes, 100, 215);
    // Framed 8 wide, it fits right of the raised-frame page's small frames (x 500)
    // and under its flower frame (y 135), with room for its two-line caption.
    const QImage img = QImage::fromData(bytes, "BMP");
    EXPECT_LE(img.width(), 215);
    EXPECT_LE(img.height(), 109);
    EXPECT_GE(img.width(), 150);
}

TEST(RunFolderData, FlowerIsA24BitBitmap) { expectBmp24(readFile(runFile("Flower.bmp")), 150, 600); }

TEST(RunFolderData, FlowerBottomLeftColourIsUsedNowhereElse)
{
    // Shown transparent, the flower loses only its corner pixel.
    const QImage img = QImage::fromData(readFile(runFile("Flower.bmp")), "BMP");
    ASSERT_FALSE(img.isNull());
    // As with the catalogue bitmaps, the bottom-left pixel is the key, and exactly one pixel may
    // carry that colour.
    const QRgb key = img.pixel(0, img.height() - 1);
    int same = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) same += img.pixel(x, y) == key;
    EXPECT_EQ(same, 1);
}

TEST(RunFolderData, PhotoIsAJpeg)
{
    const QByteArray bytes = readFile(runFile("Photo3.jpg"));
    ASSERT_GE(bytes.size(), 1000);
    // A JPEG stream starts with the bytes FF D8 FF.
    EXPECT_EQ(std::memcmp(bytes.constData(), "\xff\xd8\xff", 3), 0);
    const std::vector<QImage> img = decodeAll(bytes, "jpeg");
    ASSERT_FALSE(img[0].isNull());
    EXPECT_GE(img[0].width(), 150);
    EXPECT_GE(img[0].height(), 100);
    // Its credit, in its bottom-left corner, clears the static-type page's list (x 395 to 515).
    EXPECT_LE(img[0].width(), 215);
}

TEST(RunFolderData, CrashIsAShortPcmSound)
{
    const QByteArray bytes = readFile(runFile("bCrash.wav"));
    ASSERT_GE(bytes.size(), 44);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    EXPECT_EQ(std::memcmp(p, "RIFF", 4), 0);
    // The RIFF size counts everything after the first 8 bytes.
    EXPECT_EQ(le32(p + 4), std::uint32_t(bytes.size() - 8));
    EXPECT_EQ(std::memcmp(p + 8, "WAVEfmt ", 8), 0);
    // The fmt chunk is 16 bytes: PCM, one channel, 22050 samples a second, 44100 bytes a second,
    // 2-byte blocks and 16 bits a sample.
    EXPECT_EQ(le32(p + 16), 16u);
    EXPECT_EQ(le16(p + 20), 1);  // PCM
    EXPECT_EQ(le16(p + 22), 1);  // mono
    EXPECT_EQ(le32(p + 24), 22050u);
    EXPECT_EQ(le32(p + 28), 44100u);
    EXPECT_EQ(le16(p + 32), 2);
    EXPECT_EQ(le16(p + 34), 16);
    // The data chunk follows directly at byte 36. Its samples start at byte 44 and run to the end
    // of the file.
    EXPECT_EQ(std::memcmp(p + 36, "data", 4), 0);
    const std::uint32_t dataSize = le32(p + 40);
    EXPECT_EQ(dataSize, std::uint32_t(bytes.size() - 44));
    // At two bytes a sample and 22050 samples a second, 22050 data bytes last half a second.
    const double seconds = dataSize / 2.0 / 22050.0;
    EXPECT_GE(seconds, 0.5);
    EXPECT_LE(seconds, 2.0);
    // Loud at the start, dying away at the end.
    auto rms = [&](std::uint32_t from, std::uint32_t count) {
        double sum = 0;
        // Root mean square over count samples starting at sample from, each read as a signed
        // 16-bit value.
        for (std::uint32_t i = from; i < from + count; ++i) {
            const double s = std::int16_t(le16(p + 44 + 2 * i));
            sum += s * s;
        }
        return std::sqrt(sum / count);
    };
    const std::uint32_t samples = dataSize / 2;
    // 2205 samples are a tenth of a second, taken from the start and from the end. The end must be
    // less than a quarter as loud as the start.
    EXPECT_GT(rms(0, 2205), 3000.0);
    EXPECT_LT(rms(samples - 2205, 2205), rms(0, 2205) / 4);
}

}  // namespace
