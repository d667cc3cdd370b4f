// Pictures on pages of their own: large pictures written whole start on a
// large page, small ones are ordinary pictures, sparse ones read as
// transparent; each keeps its pixels as long as any copy holds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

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
        EXPECT_EQ(OnLargePage(img), c.largePage) << c.size.width() << "x" << c.size.height();
        EXPECT_TRUE(HoldsWhatIsWritten(std::move(img))) << c.size.width() << "x" << c.size.height();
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
