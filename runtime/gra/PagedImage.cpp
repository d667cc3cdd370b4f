#include "gra/PagedImage.h"

#include <sys/mman.h>

#include <cstdint>

namespace rt {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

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
// (the mapping then starts on a large page); null when none are had.
void* MapPages(std::size_t bytes, std::size_t large)
{
    if (large == 0) {
        void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return data == MAP_FAILED ? nullptr : data;
    }
    // Mapped with a large page's room to spare, then trimmed to the aligned range.
    const std::size_t span = bytes + kLargePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::size_t tail = start + span - (aligned + bytes);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    void* data = reinterpret_cast<void*>(aligned);
    // Only advice: where the system has no large pages the picture is made of small ones.
    ::madvise(data, large, MADV_HUGEPAGE);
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
        // Large pages where the picture fills at least three quarters of the
        // last one (the rest of it is resident memory nobody uses), else for
        // the whole large pages it spans and small ones after.
        const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        const bool fillsLast = rounded - bytes <= bytes / 4;
        if (fillsLast) mapped = rounded;
        large = fillsLast ? rounded : bytes / kLargePage * kLargePage;
        if (large == 0) return QImage(size, format);
    }
    void* data = MapPages(mapped, large);
    if (!data) return {};
    return QImage(static_cast<uchar*>(data), size.width(), size.height(), bpl, format, Unmap,
                  new Mapping{data, mapped});
}

}  // namespace rt
