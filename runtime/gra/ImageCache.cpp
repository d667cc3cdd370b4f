#include "gra/ImageCache.h"

#include <map>
#include <mutex>

namespace rt {

namespace {

// Enough for every picture of the demonstration many times over.
constexpr qsizetype kBudgetBytes = 64LL * 1024 * 1024;

struct Entry {
    QImage image;
    std::uint64_t lastUse = 0;
};

struct Cache {
    std::mutex mutex;
    std::map<ImageKey, Entry> entries;
    qsizetype bytes = 0;
    std::uint64_t clock = 0;
    std::uint64_t decodes = 0;

    void trim()
    {
        while (bytes > kBudgetBytes && entries.size() > 1) {
            auto oldest = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->second.lastUse < oldest->second.lastUse) oldest = it;
            bytes -= oldest->second.image.sizeInBytes();
            entries.erase(oldest);
        }
    }
};

Cache& cache()
{
    static Cache c;
    return c;
}

}  // namespace

QImage CachedImage(const ImageKey& key, const std::function<QImage()>& decode)
{
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        auto it = c.entries.find(key);
        if (it != c.entries.end()) {
            it->second.lastUse = ++c.clock;
            return it->second.image;
        }
    }
    // Decoded outside the lock: two threads may decode the same picture
    // once each, and both get the same result.
    QImage image = decode();
    std::lock_guard lock(c.mutex);
    ++c.decodes;
    if (image.isNull()) return image;
    auto [it, added] = c.entries.try_emplace(key, Entry{image, 0});
    it->second.lastUse = ++c.clock;
    if (added) {
        c.bytes += image.sizeInBytes();
        c.trim();
    }
    return image;
}

std::uint64_t ImageDecodeCount()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.decodes;
}

}  // namespace rt
