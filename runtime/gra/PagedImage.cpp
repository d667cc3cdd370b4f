#include "gra/PagedImage.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rt {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;
// Smaller pictures written whole come from the heap, whose pages are mostly
// in use already.
constexpr std::size_t kMappedFrom = 256 << 10;
// Makes the pages present in one call rather than one fault each (kernels
// before 5.14 refuse it, and the pages fault in as they are written).
#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

struct Mapping {
    void* data;
    std::size_t bytes;
};

void Unmap(void* p)
{
    auto* m = static_cast<Mapping*>(p);
    ::munmap(m->data, m->bytes);
    delete m;
}

// Mapped pages, the first `large` bytes of them advised to be large pages
// (the mapping then starts on a large page), all of them made present at
// once when `populate`; null when none are had.
void* MapPages(std::size_t bytes, std::size_t large, bool populate)
{
    // For large pages, mapped with a large page's room to spare and trimmed to the aligned range.
    const std::size_t span = large ? bytes + kLargePage : bytes;
    void* data = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return nullptr;
    if (large) {
        const auto start = reinterpret_cast<std::uintptr_t>(data);
        const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
        if (aligned > start) ::munmap(data, aligned - start);
        const std::size_t tail = start + span - (aligned + bytes);
        if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
        data = reinterpret_cast<void*>(aligned);
        // Only advice: where the system has no large pages the picture is made of small ones.
        ::madvise(data, large, MADV_HUGEPAGE);
    }
    if (populate) ::madvise(data, bytes, kPopulateWrite);
    return data;
}

}  // namespace

QImage PagedImage(QSize size, QImage::Format format, PageUse use)
{
    if (size.isEmpty()) return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bpl = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const std::size_t bytes = std::size_t(bpl) * std::size_t(size.height());
    std::size_t mapped = bytes, large = 0;
    if (use == PageUse::Whole) {
        if (bytes < kMappedFrom) return QImage(size, format);
        // Large pages where the picture fills at least three quarters of the
        // last one (the rest of it is resident memory nobody uses), else for
        // the whole large pages it spans and small ones after.
        const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        const bool fillsLast = rounded - bytes <= bytes / 4;
        if (fillsLast) mapped = rounded;
        large = fillsLast ? rounded : bytes / kLargePage * kLargePage;
    }
    void* data = MapPages(mapped, large, use == PageUse::Whole);
    if (!data) return {};
    return QImage(static_cast<uchar*>(data), size.width(), size.height(), bpl, format, Unmap,
                  new Mapping{data, mapped});
}

QImage PagedCopy(const QImage& image)
{
    QImage copy = PagedImage(image.size(), image.format(), PageUse::Whole);
    if (copy.isNull() || image.isNull()) return copy;
    const auto row = std::size_t(std::min(image.bytesPerLine(), copy.bytesPerLine()));
    for (int y = 0; y < image.height(); ++y) std::memcpy(copy.scanLine(y), image.constScanLine(y), row);
    copy.setColorTable(image.colorTable());
    copy.setDotsPerMeterX(image.dotsPerMeterX());
    copy.setDotsPerMeterY(image.dotsPerMeterY());
    return copy;
}

}  // namespace rt
