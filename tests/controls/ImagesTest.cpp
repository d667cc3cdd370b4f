/*
 * Exercises the kv image helpers: the probes that tell icons from bitmaps and read their sizes,
 * the builders that place icons, bitmaps and framed pictures as statics, the stretching of a
 * bitmap, and the KvBitmap control. Each test builds what it needs on the fixture's dialog, then
 * checks types, places, sizes, the sizes written back into a caller's array, and pixels read
 * through At or Shot. LoadedImageCount, read before and after, checks that probes and destroyed
 * statics give back the pictures they load.
 */
#include <gtest/gtest.h>
#include <QImage>

#include "ControlsTest.h"
#include "controls/KvBitmap.h"
#include "controls/KvImages.h"
#include "gra/WinImages.h"
#include "gra/XbpBitmap.h"
#include "support/LocaleScope.h"

using namespace rt;
using namespace ctltest;
using kv::KvStatic;

namespace {

// Has no helpers of its own; the tests use Area, At and Shot from StaticsTest.
class ImagesTest : public StaticsTest {};

TEST_F(ImagesTest, ProbesTellIconsFromBitmaps)
{
    const Files& f = TestFiles();
    const int imagesBefore = LoadedImageCount();
    // Each value goes through all four probes. Resources and files that load give their kind and,
    // for bitmaps, their size. An id that is neither kind, absent files, text files, a nil, an
    // empty list and a logical all give false, {0, 0} and type 0.
    struct Case {
        Value image;
        bool icon, bitmap;
        Size bitmapSize;
        int type;
    } cases[] = {
        {10000, true, false, {0, 0}, XBPSTATIC_TYPE_ICON},
        {10019, true, false, {0, 0}, XBPSTATIC_TYPE_ICON},
        {11001, false, true, {32, 32}, XBPSTATIC_TYPE_BITMAP},
        {11002, false, true, {640, 480}, XBPSTATIC_TYPE_BITMAP},
        {kMissingId, false, false, {0, 0}, 0},
        {f.bmp100, false, true, {100, 100}, XBPSTATIC_TYPE_BITMAP},
        // The runtime's bitmaps read icon files too; as an image it is an icon first.
        {f.ico, true, true, {32, 32}, XBPSTATIC_TYPE_ICON},
        {f.missing, false, false, {0, 0}, 0},
        {f.text, false, false, {0, 0}, 0},
        {f.fakeBmp, false, false, {0, 0}, 0},
        {Value(), false, false, {0, 0}, 0},
        {Value::list({}), false, false, {0, 0}, 0},
        {true, false, false, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kv::IsIcon(c.image), c.icon) << c.image;
        EXPECT_EQ(kv::IsBitmap(c.image), c.bitmap) << c.image;
        EXPECT_EQ(kv::BitmapSize(c.image), c.bitmapSize) << c.image;
        EXPECT_EQ(kv::ImageType(c.image), c.type) << c.image;
    }
    EXPECT_EQ(LoadedImageCount(), imagesBefore) << "the probes keep nothing";
}

TEST_F(ImagesTest, IconProbesTestTheUntrimmedNameAndLoadTheTrimmedOne)
{
    // A trailing blank: the name is found (as Windows finds it) and loaded without the blank.
    const std::string padded = TestFiles().ico + "  ";
    EXPECT_TRUE(kv::IsIcon(padded));
    EXPECT_EQ(kv::ImageType(padded), XBPSTATIC_TYPE_ICON);
    // 10000 was built by Ico(32, ...), hence 32 by 32.
    EXPECT_EQ(kv::IconSize(10000), (Size{32, 32}));
}

TEST_F(ImagesTest, AddImageTakesIconsAsIconsAndCompletesBitmapSizes)
{
    auto da = Area({700, 500});
    // An icon given no place or size lands at {0, 0} at the icon's own size, with a transparent
    // background.
    auto icon = kv::addImage(da, {}, {}, 10000);
    auto ks = std::dynamic_pointer_cast<KvStatic>(icon);
    ASSERT_TRUE(ks);
    EXPECT_EQ(ks->type, XBPSTATIC_TYPE_ICON);
    EXPECT_EQ(ks->currentPos(), (Point{0, 0}));
    EXPECT_EQ(ks->currentSize(), kv::IconSize(10000));
    EXPECT_EQ(ks->baseColorBG(), SYSCLR_TRANSPARENT);

    // A size with one zero is completed at the bitmap's 640 by 480 aspect and written back: 64
    // wide gives 64 × 480 / 640 = 48 high, and 96 high gives 128 wide. Zero by zero or nil keep
    // the natural size and show the bitmap object itself in a bitmap static. Any given size makes
    // a text static that scales the picture.
    struct Case {
        Value size;     // what the caller passes
        Value after;    // the caller's array afterwards
        Size created;
        bool object;    // natural size: the bitmap object itself
    } cases[] = {
        {Value::list({64, 0}), Value::list({64, 48}), {64, 48}, false},
        {Value::list({0, 96}), Value::list({128, 96}), {128, 96}, false},
        {Value::list({0, 0}), Value::list({0, 0}), {640, 480}, true},
        {Value::list({100, 100}), Value::list({100, 100}), {100, 100}, false},
        {Value(), Value(), {640, 480}, true},
    };
    for (const auto& c : cases) {
        auto s = std::dynamic_pointer_cast<KvStatic>(kv::addImage(da, Value::list({5, 6}), c.size, 11002));
        ASSERT_TRUE(s);
        // Only an array can be written back, so a nil size has nothing to compare.
        if (c.size.isArray()) {
            EXPECT_EQ(c.size.at(0), c.after.at(0));
            EXPECT_EQ(c.size.at(1), c.after.at(1));
        }
        EXPECT_EQ(s->currentPos(), (Point{5, 6}));
        EXPECT_EQ(s->currentSize(), c.created);
        EXPECT_EQ(s->type, c.object ? XBPSTATIC_TYPE_BITMAP : XBPSTATIC_TYPE_TEXT);
        EXPECT_EQ(s->XbpStatic::caption.as<XbpBitmap>() != nullptr, c.object);
        s->destroy();
    }
    // An image that fails makes no static at all: addImage returns null and the area's child count
    // stays the same.
    const auto before = da->childList().size();
    EXPECT_EQ(kv::addImage(da, {}, {}, kMissingId), nullptr);
    EXPECT_EQ(kv::addImage(da, {}, {}, TestFiles().text), nullptr);
    EXPECT_EQ(da->childList().size(), before) << "nothing created";
}

TEST_F(ImagesTest, AddImageOfAnIconFileUsesTheRuntimeIconStatic)
{
    auto da = Area();
    // An icon file goes to the runtime's own XbpStatic rather than to a KvStatic. Its caption
    // holds the icon handle as a number, and the icon is drawn at the requested 48 by 48, so {34,
    // 34} is its middle.
    auto s = kv::addImage(da, Value::list({10, 10}), Value::list({48, 48}), TestFiles().ico);
    ASSERT_TRUE(s);
    EXPECT_FALSE(std::dynamic_pointer_cast<KvStatic>(s));
    EXPECT_EQ(s->type, XBPSTATIC_TYPE_ICON);
    EXPECT_TRUE(IsIconHandle(WinHandle(s->caption.toInt())));
    EXPECT_EQ(s->currentSize(), (Size{48, 48}));
    EXPECT_EQ(At(34, 34), (Rgb{255, 0, 0})) << "the red icon file";

    auto none = kv::AddIcon(da, Value::list({100, 10}), Value::list({32, 32}), TestFiles().missing);
    EXPECT_TRUE(none->caption.isNil()) << "a missing file still makes the static, empty";
}

TEST_F(ImagesTest, AddIconReleasesAnIconFromAFileWithItsStatic)
{
    auto da = Area();
    struct Case {
        const char* how;
        bool withParent;
    } cases[] = {{"destroyed itself", false}, {"destroyed with its parent", true}};
    // Each case loads the red icon file through AddIcon inside a holder static, which adds one
    // loaded image. It then destroys either the icon static or the holder, and either way the
    // handle must stop being an icon and the count must return.
    for (const auto& c : cases) {
        const int before = LoadedImageCount();
        auto holder = std::make_shared<XbpStatic>();
        holder->create(da, nullptr, Point{0, 0}, Size{100, 100});
        auto s = kv::AddIcon(holder, Value::list({10, 10}), Value::list({32, 32}), TestFiles().ico);
        const auto icon = WinHandle(s->caption.toInt());
        EXPECT_TRUE(IsIconHandle(icon)) << c.how;
        EXPECT_EQ(LoadedImageCount(), before + 1) << c.how;
        if (c.withParent) holder->destroy();
        else s->destroy();
        EXPECT_FALSE(IsIconHandle(icon)) << c.how;
        EXPECT_EQ(LoadedImageCount(), before) << c.how;
        // Clears away the holder that the first case leaves behind.
        holder->destroy();
    }
    const int before = LoadedImageCount();
    kv::AddIcon(da, Value::list({10, 10}), Value::list({32, 32}), 10000)->destroy();
    EXPECT_EQ(LoadedImageCount(), before) << "a resource icon holds nothing to release";
}

// configure makes the static again: it shows the same icon, and destroying it still lets the icon go.
TEST_F(ImagesTest, AddIconFromAFileKeepsItsIconWhenConfigured)
{
    auto da = Area();
    struct Case {
        const char* how;
        std::function<void(XbpStatic&)> configure;
        Point probe;
    } cases[] = {
        {"as it was", [](XbpStatic& s) { s.configure(); }, {26, 26}},
        {"moved", [&](XbpStatic& s) { s.configure(da, nullptr, Point{60, 10}); }, {76, 26}},
    };
    // configure makes the static again. The probe is the middle of the 32 by 32 icon: 10 + 16 = 26
    // where it was, and 60 + 16 = 76 after the move.
    for (const auto& c : cases) {
        const int before = LoadedImageCount();
        auto s = kv::AddIcon(da, Value::list({10, 10}), Value::list({32, 32}), TestFiles().ico);
        const auto icon = WinHandle(s->caption.toInt());
        c.configure(*s);
        EXPECT_EQ(s->status(), XBP_STAT_CREATE) << c.how;
        EXPECT_TRUE(IsIconHandle(icon)) << c.how;
        EXPECT_EQ(At(c.probe.x, c.probe.y), (Rgb{255, 0, 0})) << c.how << ": the red icon file";
        s->destroy();
        EXPECT_FALSE(IsIconHandle(icon)) << c.how;
        EXPECT_EQ(LoadedImageCount(), before) << c.how;
    }
}

// A long session loads and lets go of many pictures (every probe loads one);
// a picture still held never takes the number of a resource, so a static
// captioned with that resource keeps showing the resource.
TEST_F(ImagesTest, ResourcesShowThemselvesWhateverPicturesAreHeld)
{
    auto da = Area();
    struct Case {
        const char* what;
        int type, id;
        std::string file;
        int fileType;
        Point probe;
        Rgb shown;
    } cases[] = {
        {"icon", XBPSTATIC_TYPE_ICON, 10019, TestFiles().ico, kImageIcon, {16, 16}, Rgb{0, 255, 0}},
        {"bitmap", XBPSTATIC_TYPE_BITMAP, 11001, TestFiles().bmp100, kImageBitmap, {116, 16}, kBlack},
    };
    std::vector<WinHandle> held;
    for (const auto& c : cases) {
        // Load and release as the probes do until the numbers pass the
        // resource's, holding any picture numbered as the resource.
        for (int i = 0; i < 12000; ++i) {
            // Loads the file as the probes do. A handle equal to the resource id is kept, every
            // other handle is freed at once, and the loop stops once the handles reach the id.
            const WinHandle h = LoadImageA(0, c.file, c.fileType, 0, 0, kLrLoadFromFile);
            ASSERT_NE(h, 0) << c.what;
            if (h == c.id) held.push_back(h);
            else if (c.fileType == kImageIcon) DestroyIcon(h);
            else DeleteObject(h);
            if (h >= c.id) break;
        }
    }
    // Each static is captioned with the bare id while a loaded picture may hold that same number.
    // The probe must show the resource (green for icon 10019, the black middle of framed bitmap
    // 11001), not the red icon file or the quadrants.
    for (const auto& c : cases) {
        auto s = rt::New<KvStatic>();
        s->type = c.type;
        s->caption = c.id;
        // Placed so the probe falls in its middle, 16 from its left and bottom.
        s->create(da, nullptr, Point{c.probe.x - 16, 0}, Size{32, 32});
        EXPECT_EQ(At(c.probe.x, c.probe.y), c.shown) << c.what << " " << c.id;
    }
    // Each held handle is freed as an icon, or as a bitmap when that fails.
    for (WinHandle h : held)
        if (!DestroyIcon(h)) DeleteObject(h);
}

TEST_F(ImagesTest, AddPictureFramesTheBitmapAtItsAspect)
{
    auto da = Area({700, 600});
    // With the default border of 4 the frame adds 8 to each dimension, so nil or 640 by 480 gives
    // 648 by 488. A width of 208 leaves 200 for the picture, which is 200 × 480 / 640 = 150 high,
    // hence 158 whatever height is asked. A height of 170 with border 10 leaves 150, so 200 wide
    // plus 20.
    struct Case {
        Value size;
        Value width;
        Size created;
    } cases[] = {
        {Value(), Value(), {648, 488}},
        {Value::list({208, 0}), Value(), {208, 158}},
        {Value::list({208, 500}), Value(), {208, 158}},
        {Value::list({0, 170}), 10, {220, 170}},
        {Value::list({640, 480}), Value(), {648, 488}},
    };
    for (const auto& c : cases) {
        auto s = kv::addPicture(da, {}, c.size, 11002, c.width);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->currentSize(), c.created) << c.size;
        EXPECT_EQ(s->currentPos(), (Point{0, 0}));
        EXPECT_EQ(s->type, KVSTATIC_RAISEDFRAME);
        EXPECT_FALSE(s->transParent);
        EXPECT_EQ(s->nBorderWidth, c.width.isNil() ? 4 : c.width.toInt());
        if (c.size.isArray()) {
            EXPECT_EQ(c.size.at(0).toInt(), c.created.w) << "written into the caller's array";
            EXPECT_EQ(c.size.at(1).toInt(), c.created.h);
        }
        s->destroy();
    }
    EXPECT_EQ(kv::addPicture(da, {}, {}, TestFiles().missing), nullptr);
    EXPECT_EQ(kv::addPicture(da, {}, {}, 10000), nullptr) << "an icon is no bitmap";
}

// addPicture's toFront moves the frame to the bottom of its siblings' order (the
// swap of a static that does not clip), where it paints last: in front of them.
TEST_F(ImagesTest, AddPictureComesInFrontOfItsSiblingsAndTakesTheFrameColour)
{
    auto da = Area({400, 300});
    auto label = rt::New<KvStatic>();
    label->transParent = false;
    // A green 30 by 30 static at the origin, made before the picture; the picture also lands at
    // the origin, with a red frame 10 wide.
    label->create(da, nullptr, Point{0, 0}, Size{30, 30}, {{XBP_PP_BGCLR, GRA_CLR_GREEN}});
    auto s = kv::addPicture(da, {}, Value::list({208, 0}), 11002, 10, GRA_CLR_RED);
    EXPECT_EQ(s->nColorFrame, GRA_CLR_RED);
    EXPECT_EQ(At(5, 5), Shade(GRA_CLR_RED)) << "the frame's band over the earlier static";
    EXPECT_EQ(At(100, 5), Shade(GRA_CLR_RED)) << "the bottom band";
}

TEST_F(ImagesTest, SysIconIsA32PixelKvStatic)
{
    auto da = Area();
    // Given only a place, the system icon is sized 32 by 32.
    auto s = kv::KvSysIcon(da, KV_WARNING, Value::list({10, 10}));
    EXPECT_EQ(s->type, XBPSTATIC_TYPE_SYSICON);
    EXPECT_EQ(s->caption, KV_WARNING);
    EXPECT_EQ(s->currentPos(), (Point{10, 10}));
    EXPECT_EQ(s->currentSize(), (Size{32, 32}));
    EXPECT_EQ(s->baseColorBG(), SYSCLR_TRANSPARENT);
}

TEST_F(ImagesTest, AddBitmapShowsTheBitmapObjectOrLeavesScalingToTheStatic)
{
    auto da = Area();
    // 11001 at its natural size shows the bitmap object with its bottom-left grey as the
    // transparent colour, so the corner shows the window and the middle stays black.
    auto natural = kv::AddBitmap(da, {}, {}, 11001);
    auto object = natural->XbpStatic::caption.as<XbpBitmap>();
    ASSERT_TRUE(object);
    EXPECT_EQ(natural->currentSize(), (Size{32, 32}));
    EXPECT_EQ(natural->currentPos(), (Point{0, 0}));
    ASSERT_TRUE(object->transparentClr.has_value());
    EXPECT_EQ(*object->transparentClr, RgbColor(192, 192, 192));
    EXPECT_EQ(At(1, 1), Shade(GRA_CLR_WHITE)) << "the key colour shows the window";
    EXPECT_EQ(At(16, 16), kBlack);

    // Passing false keeps the key colour opaque: at {50, 0}, the corner pixel {51, 1} stays grey.
    auto opaque = kv::AddBitmap(da, Value::list({50, 0}), {}, 11001, false);
    EXPECT_FALSE(opaque->XbpStatic::caption.as<XbpBitmap>()->transparentClr.has_value());
    EXPECT_EQ(At(51, 1), kKey);

    // With a size given, the static scales the bitmap itself whatever the transparency argument.
    // 64 by 64, less 2 on each side, leaves a 60 by 60 area at {102, 2}; its middle {132, 32} is
    // black, and its corner shows the window through the key colour.
    for (const Value& t : {Value(true), Value(false)}) {
        auto scaled = kv::AddBitmap(da, Value::list({100, 0}), Value::list({64, 64}), 11001, t);
        EXPECT_EQ(scaled->bitmap, 11001);
        EXPECT_EQ(scaled->type, XBPSTATIC_TYPE_TEXT) << "scaled by the static";
        EXPECT_TRUE(scaled->transParent) << "the static's own default governs";
        EXPECT_EQ(scaled->drawingArea->currentSize(), (Size{60, 60}));
        EXPECT_EQ(At(100 + 2 + 30, 2 + 30), kBlack);
        EXPECT_EQ(At(100 + 3, 3), Shade(GRA_CLR_WHITE));
        scaled->destroy();
    }
}

// The runtime's version, read as a number, offers the key colour in a locale
// that writes numbers with a comma too.
TEST_F(ImagesTest, BitmapsKeepTheirKeyColourWhereTheLocaleWritesAComma)
{
    // Skips the test where the German locale cannot be set.
    const kvtest::LocaleScope german("de_DE.UTF-8");
    if (!german.failure().empty()) GTEST_SKIP() << german.failure();
    auto da = Area();
    auto natural = kv::AddBitmap(da, {}, {}, 11001);
    auto object = natural->XbpStatic::caption.as<XbpBitmap>();
    ASSERT_TRUE(object);
    ASSERT_TRUE(object->transparentClr.has_value());
    EXPECT_EQ(*object->transparentClr, RgbColor(192, 192, 192));
    EXPECT_EQ(At(1, 1), Shade(GRA_CLR_WHITE)) << "the key colour shows the window";
    EXPECT_EQ(At(16, 16), kBlack);
}

TEST_F(ImagesTest, StretchImageCoversTheSizeAtTheBitmapsAspect)
{
    // The bitmap is scaled by the larger of the two ratios to 640 by 480, and only when that ratio
    // exceeds 1. 200 by 600 gives 600 / 480 = 1.25, so 800 by 600; 772 by 540 gives 772 / 640 ≈
    // 1.206, so 772 by 579. Sizes no larger than the bitmap, and nil, return the id unchanged.
    struct Case {
        Value size;
        Size result;  // {0, 0}: the id itself comes back
    } cases[] = {
        {Value::list({800, 600}), {800, 600}},
        {Value::list({200, 600}), {800, 600}},
        {Value::list({772, 540}), {772, 579}},
        {Value::list({320, 240}), {0, 0}},
        {Value::list({640, 480}), {0, 0}},
        {Value(), {0, 0}},
    };
    for (const auto& c : cases) {
        Value r = kv::KvStretchImage(11002, c.size);
        if (c.result == Size{}) {
            EXPECT_EQ(r, 11002) << c.size;
            continue;
        }
        auto b = r.as<XbpBitmap>();
        ASSERT_TRUE(b) << c.size;
        EXPECT_EQ((Size{b->xSize(), b->ySize()}), c.result) << c.size;
        EXPECT_FALSE(b->transparentClr.has_value());
    }
    // Empty ids, and ids or files that hold no bitmap, give nil.
    for (const Value& empty : {Value(), Value(0), Value("")})
        EXPECT_TRUE(kv::KvStretchImage(empty, Value::list({800, 600})).isNil()) << empty;
    EXPECT_TRUE(kv::KvStretchImage(kMissingId, Value::list({800, 600})).isNil()) << "no bitmap, nothing to stretch";
    EXPECT_TRUE(kv::KvStretchImage(TestFiles().missing, Value::list({800, 600})).isNil());

    // A file needing no enlargement comes back loaded at its own size.
    auto file = kv::KvStretchImage(TestFiles().bmp100, Value::list({50, 50})).as<XbpBitmap>();
    ASSERT_TRUE(file);
    EXPECT_EQ((Size{file->xSize(), file->ySize()}), (Size{100, 100}));
}

TEST_F(ImagesTest, StretchedImageHoldsTheWholePicture)
{
    auto da = Area({800, 600});
    // 200 by 600 stretches 11002 to 800 by 600. Shown in an 800 by 600 bitmap static, the
    // quadrants meet at {400, 300}, and the key block keeps its grey in the corner, since the
    // stretched copy has no transparent colour.
    auto stretched = kv::KvStretchImage(11002, Value::list({200, 600}));
    auto bmp = std::make_shared<XbpStatic>();
    bmp->type = XBPSTATIC_TYPE_BITMAP;
    bmp->caption = stretched;
    bmp->create(da, nullptr, Point{0, 0}, Size{800, 600});
    // The quadrants meet in the middle of the 800 by 600 bitmap.
    EXPECT_EQ(At(390, 290), kRed);
    EXPECT_EQ(At(410, 290), kGreen);
    EXPECT_EQ(At(390, 310), kBlue);
    EXPECT_EQ(At(799, 599), kYellow);
    EXPECT_EQ(At(0, 0), kKey);
}

TEST_F(ImagesTest, KvBitmapStretchesItsBitmapToItsSize)
{
    auto da = Area({700, 300});
    // KvBitmap stretches to its size without keeping the aspect: at 320 by 240 the quadrants meet
    // at {160, 120}, and at 640 by 120 they meet at {320, 60}. The framed 11001 at 64 by 32 has
    // its black middle half from x 16 to 48, and its key colour shows the white window at x 10.
    struct Case {
        Value bitmap;
        Size size;
        std::vector<std::pair<Point, Rgb>> probes;
    } cases[] = {
        {11002, {320, 240}, {{{100, 100}, kRed}, {{220, 100}, kGreen}, {{100, 140}, kBlue}, {{220, 140}, kYellow}}},
        {11002, {640, 120}, {{{300, 50}, kRed}, {{340, 50}, kGreen}, {{300, 70}, kBlue}, {{340, 70}, kYellow}}},
        {11001, {64, 32}, {{{20, 16}, kBlack}, {{44, 16}, kBlack}, {{10, 16}, Shade(GRA_CLR_WHITE)}}},
    };
    for (const auto& c : cases) {
        auto b = rt::New<kv::KvBitmap>();
        b->Bitmap = c.bitmap;
        ASSERT_TRUE(b->create(da, nullptr, Point{0, 0}, c.size, {{XBP_PP_BGCLR, GRA_CLR_RED}}));
        // BitmapSize holds the bitmap's own size, as the probe reports it.
        EXPECT_EQ(b->BitmapSize, kv::BitmapSize(c.bitmap));
        EXPECT_EQ(b->setColorBG(), SYSCLR_TRANSPARENT) << "whatever the caller asked";
        for (const auto& [p, rgb] : c.probes) EXPECT_EQ(At(p.x, p.y), rgb) << c.size << " at " << p;
        b->destroy();
    }
    // A zero, or a file that does not exist, gives no bitmap: create returns null, no window is
    // made, and oBitmap stays empty.
    for (const Value& none : {Value(0), Value(TestFiles().missing)}) {
        auto b = rt::New<kv::KvBitmap>();
        b->Bitmap = none;
        EXPECT_EQ(b->create(da, nullptr, Point{0, 0}, Size{50, 50}), nullptr);
        EXPECT_EQ(b->status(), XBP_STAT_INIT) << "no window";
        EXPECT_FALSE(b->oBitmap);
    }
    auto natural = rt::New<kv::KvBitmap>();
    natural->Bitmap = 11001;
    natural->create(da, nullptr, Point{0, 0});
    EXPECT_EQ(natural->currentSize(), (Size{32, 32})) << "no size: the bitmap's own";
}

// A picture file that brings its own transparency (clear corners) has no
// background colour to leave out: its black pixels stay black.
TEST_F(ImagesTest, PictureWithClearCornersKeepsItsBlackPixels)
{
    auto da = Area({200, 120}, GRA_CLR_RED);
    // A 40 by 40 PNG, clear except for a black square from 10 to 30, saved into the shared folder.
    QImage logo(40, 40, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) logo.setPixel(x, y, qRgb(0, 0, 0));
    const std::string path = (TestFiles().dir / "logo.png").string();
    ASSERT_TRUE(logo.save(QString::fromStdString(path), "PNG"));

    // KvBitmap stretches the picture twice over, to 80 by 80, so black spans 20 to 60. AddBitmap
    // shows it at natural size at {100, 0}, black from 110 to 130. Clear pixels show the red
    // window in both.
    auto stretched = rt::New<kv::KvBitmap>();
    stretched->Bitmap = path;
    ASSERT_TRUE(stretched->create(da, nullptr, Point{0, 0}, Size{80, 80}));
    ASSERT_TRUE(kv::AddBitmap(da, Value::list({100, 0}), Value(), path, Value()));
    // One grab of the whole area serves every probe below.
    const auto shot = Shot();
    struct Probe {
        Point at;
        Rgb rgb;
    } probes[] = {
        {{40, 40}, kBlack}, {{22, 22}, kBlack}, {{4, 4}, Shade(GRA_CLR_RED)}, {{75, 75}, Shade(GRA_CLR_RED)},
        {{120, 20}, kBlack}, {{111, 11}, kBlack}, {{102, 2}, Shade(GRA_CLR_RED)}, {{138, 38}, Shade(GRA_CLR_RED)},
    };
    for (const Probe& p : probes) EXPECT_EQ(shot.at(p.at.x, p.at.y), p.rgb) << p.at;
}

}  // namespace
