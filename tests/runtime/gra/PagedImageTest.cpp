// Pictures on pages of their own: large pictures written whole are present
// at once and start on a large page, small ones are ordinary pictures,
// sparse ones read as transparent and take pages only where written; each
// keeps its pixels as long as any copy holds them.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "gra/PagedImage.h"

using namespace rt;

namespace {

bool OnLargePage(const QImage& img) { return reinterpret_cast<std::uintptr_t>(img.constBits()) % (2u << 20) == 0; }

// Every pixel written with its own value and read back, from a copy that outlives the picture.
bool HoldsWhatIsWritten(QImage img)
{
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) row[x] = quint32(y * 65536 + x) | 0xff000000u;
    }
    QImage copy = img;
    img = QImage();
    for (int y = 0; y < copy.height(); ++y)
        for (int x = 0; x < copy.width(); x += 97)
            if (reinterpret_cast<const quint32*>(copy.constScanLine(y))[x] != (quint32(y * 65536 + x) | 0xff000000u))
                return false;
    return true;
}

TEST(PagedImage, LargePicturesWrittenWholeStartOnALargePage)
{
    const struct {
        QSize size;
        bool largePage;
    } cases[] = {
        {{772, 600}, true},     // 1.8 MiB: most of one large page
        {{772, 492}, false},    // 1.5 MiB: a quarter of the page would lie unused
        {{1200, 1000}, true},   // 4.6 MiB: the whole large pages, the rest small
        {{100, 100}, false},    // small
    };
    for (const auto& c : cases) {
        QImage img = PagedImage(c.size, QImage::Format_ARGB32_Premultiplied, PageUse::Whole);
        ASSERT_FALSE(img.isNull()) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(img.size(), c.size);
        EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
#if defined(__SANITIZE_THREAD__)
        // The race detector's allocator hands blocks out from aligned regions: a small picture's
        // place tells nothing there.
        const bool placeTells = c.largePage;
#else
        const bool placeTells = true;
#endif
        if (placeTells) {
            EXPECT_EQ(OnLargePage(img), c.largePage) << c.size.width() << "x" << c.size.height();
        }
        EXPECT_TRUE(HoldsWhatIsWritten(std::move(img))) << c.size.width() << "x" << c.size.height();
    }
}

// Pages of the picture present in memory now.
std::size_t ResidentPages(const QImage& img)
{
    const auto start = reinterpret_cast<std::uintptr_t>(img.constBits()) & ~std::uintptr_t(4095);
    const auto end = reinterpret_cast<std::uintptr_t>(img.constBits()) + std::size_t(img.sizeInBytes());
    std::vector<unsigned char> present((end - start + 4095) / 4096);
    if (::mincore(reinterpret_cast<void*>(start), end - start, present.data()) != 0) return 0;
    return std::size_t(std::count_if(present.begin(), present.end(), [](unsigned char p) { return p & 1; }));
}

// A large picture written whole has its pages at once; a sparse one takes
// them only where written.
TEST(PagedImage, PagesArePresentAsThePictureIsUsed)
{
    void* probe = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(probe, MAP_FAILED);
    const bool populates = ::madvise(probe, 4096, 23 /* populate for writing */) == 0;
    ::munmap(probe, 4096);
    if (!populates) GTEST_SKIP() << "the kernel makes no pages present in advance";

    const QImage whole = PagedImage({640, 480}, QImage::Format_ARGB32_Premultiplied, PageUse::Whole);
    ASSERT_FALSE(whole.isNull());
    EXPECT_EQ(ResidentPages(whole), std::size_t(whole.sizeInBytes()) / 4096);

    QImage sparse = PagedImage({640, 480}, QImage::Format_ARGB32_Premultiplied, PageUse::Sparse);
    ASSERT_FALSE(sparse.isNull());
    EXPECT_EQ(ResidentPages(sparse), 0u);
    sparse.setPixel(10, 10, 0xff0000ffu);
    EXPECT_EQ(ResidentPages(sparse), 1u);
}

// A copy has pixels of its own, the same as the picture's, in any format.
TEST(PagedImage, CopiesHoldThePicturesPixels)
{
    for (const QSize size : {QSize(700, 500), QSize(13, 7)}) {
        QImage argb(size, QImage::Format_ARGB32_Premultiplied);
        argb.fill(0x80402010u);
        argb.setPixel(3, 4, 0xffffffffu);
        QImage indexed(size, QImage::Format_Indexed8);
        indexed.setColorTable({0xff000000u, 0xffff0000u});
        indexed.fill(1);
        for (const QImage& img : {argb, indexed}) {
            const QImage copy = PagedCopy(img);
            EXPECT_EQ(copy, img) << size.width() << "x" << size.height() << " format " << img.format();
            EXPECT_NE(copy.constBits(), img.constBits());
        }
    }
}

TEST(PagedImage, SparsePicturesStartTransparent)
{
    QImage img = PagedImage({772, 492}, QImage::Format_ARGB32_Premultiplied, PageUse::Sparse);
    ASSERT_FALSE(img.isNull());
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 5) ASSERT_EQ(img.pixel(x, y), 0u) << x << "," << y;
    EXPECT_TRUE(HoldsWhatIsWritten(std::move(img)));
    EXPECT_TRUE(PagedImage({0, 10}, QImage::Format_ARGB32_Premultiplied, PageUse::Sparse).isNull());
}

}  // namespace
