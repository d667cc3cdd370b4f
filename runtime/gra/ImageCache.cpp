#include "gra/ImageCache.h"

#include <map>
#include <mutex>
#include <utility>

namespace rt {

namespace {

// Enough for every picture of the demonstration many times over.
constexpr qsizetype kBudgetBytes = 64LL * 1024 * 1024;

struct Entry {
    QImage image;
    std::vector<QImage> set;  // an icon's pictures
    std::uint64_t lastUse = 0;

    qsizetype bytes() const
    {
        qsizetype n = image.sizeInBytes();
        for (const QImage& i : set) n += i.sizeInBytes();
        return n;
    }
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
            bytes -= oldest->second.bytes();
            entries.erase(oldest);
        }
    }

    void add(const ImageKey& key, Entry entry)
    {
        auto [it, added] = entries.try_emplace(key, std::move(entry));
        it->second.lastUse = ++clock;
        if (added) {
            bytes += it->second.bytes();
            trim();
        }
    }
};

Cache& cache()
{
    static Cache c;
    return c;
}

// Made pictures nobody holds are kept up to this many bytes, the last let go
// kept longest: a page that opens again over the same sky finds its stretched
// copy, where making it anew (fresh memory written whole) cost more than the
// rest of the page's paint.
constexpr qsizetype kKeptBytes = 8LL * 1024 * 1024;

// One made picture: the pixels, and how many answers still hold them. The
// answers are read-only views of `pixels`; Qt calls ReleaseMade as the last
// copy of each view goes.
struct Made {
    MadeImageKey key;
    QImage pixels;
    int views = 0;
    std::uint64_t letGo = 0;  // when the last view went
};

struct MadeCache {
    std::mutex mutex;
    std::map<MadeImageKey, Made*> entries;
    qsizetype bytes = 0;  // of the pictures held
    std::size_t held = 0;
    qsizetype keptBytes = 0;  // of those kept for another use
    std::uint64_t clock = 0;

    // One more view of the picture: one that was kept is held again.
    void hold(Made* m)
    {
        if (m->views++ > 0) return;
        if (m->letGo) keptBytes -= m->pixels.sizeInBytes();
        bytes += m->pixels.sizeInBytes();
        ++held;
    }

    // Answers the pictures let go of for the budget; the caller deletes them outside the lock.
    std::vector<Made*> trimKept()
    {
        std::vector<Made*> gone;
        while (keptBytes > kKeptBytes) {
            Made* oldest = nullptr;
            for (const auto& [key, m] : entries)
                if (m->views == 0 && (!oldest || m->letGo < oldest->letGo)) oldest = m;
            keptBytes -= oldest->pixels.sizeInBytes();
            entries.erase(oldest->key);
            gone.push_back(oldest);
        }
        return gone;
    }
};

// Never destroyed: a picture held by a static object may be let go after the cache would be.
MadeCache& madeCache()
{
    static auto* c = new MadeCache;
    return *c;
}

void ReleaseMade(void* info)
{
    auto* m = static_cast<Made*>(info);
    MadeCache& c = madeCache();
    std::vector<Made*> gone;
    {
        std::lock_guard lock(c.mutex);
        if (--m->views > 0) return;
        c.bytes -= m->pixels.sizeInBytes();
        --c.held;
        m->letGo = ++c.clock;
        c.keptBytes += m->pixels.sizeInBytes();
        gone = c.trimKept();
    }
    for (Made* g : gone) delete g;
}

// Built outside the lock: a view that had to copy would release at once.
QImage View(Made* m)
{
    const QImage& p = m->pixels;
    QImage view(p.constBits(), p.width(), p.height(), p.bytesPerLine(), p.format(), ReleaseMade, m);
    // Alone with its data, the view takes these without copying the pixels.
    view.setDotsPerMeterX(p.dotsPerMeterX());
    view.setDotsPerMeterY(p.dotsPerMeterY());
    return view;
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
    if (!image.isNull()) c.add(key, Entry{image, {}, 0});
    return image;
}

std::vector<QImage> CachedIconSet(const ImageKey& key, const std::function<std::vector<QImage>()>& decode)
{
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        auto it = c.entries.find(key);
        if (it != c.entries.end()) {
            it->second.lastUse = ++c.clock;
            return it->second.set;
        }
    }
    std::vector<QImage> set = decode();
    std::lock_guard lock(c.mutex);
    if (!set.empty()) c.add(key, Entry{{}, set, 0});
    return set;
}

QImage SharedMadeImage(const MadeImageKey& key, const std::function<QImage()>& make)
{
    MadeCache& c = madeCache();
    Made* m = nullptr;
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.entries.find(key); it != c.entries.end()) {
            m = it->second;
            c.hold(m);
        }
    }
    if (m) return View(m);
    QImage image = make();
    // Pictures with a colour table are not shared: a view could not take the table without copying.
    if (image.isNull() || image.colorCount() > 0) return image;
    {
        std::lock_guard lock(c.mutex);
        // Another thread may have made the same picture meanwhile: its copy is shared.
        auto [it, added] = c.entries.try_emplace(key, nullptr);
        if (added) it->second = new Made{key, image, 0};
        m = it->second;
        c.hold(m);
    }
    return View(m);
}

std::size_t SharedImageCount()
{
    MadeCache& c = madeCache();
    std::lock_guard lock(c.mutex);
    return c.held;
}

qsizetype SharedImageBytes()
{
    MadeCache& c = madeCache();
    std::lock_guard lock(c.mutex);
    return c.bytes;
}

std::uint64_t ImageDecodeCount()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.decodes;
}

std::vector<ImageKey> CachedImageKeys()
{
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    std::vector<ImageKey> keys;
    keys.reserve(c.entries.size());
    for (const auto& [key, entry] : c.entries) keys.push_back(key);
    return keys;
}

}  // namespace rt
