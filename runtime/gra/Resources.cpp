#include "gra/Resources.h"

#include <atomic>

namespace rt {

namespace {
std::atomic<const ResourceEntry*> g_entries{nullptr};
std::atomic<std::size_t> g_count{0};
std::atomic<std::uint64_t> g_generation{0};
}  // namespace

void SetResourceTable(const ResourceEntry* entries, std::size_t count)
{
    g_count = 0;
    g_entries = entries;
    g_count = count;
    ++g_generation;
}

std::uint64_t ResourceTableGeneration() { return g_generation.load(); }

std::pair<const ResourceEntry*, std::size_t> CurrentResourceTable() { return {g_entries.load(), g_count.load()}; }

const ResourceEntry* FindResource(int id, ResourceKind kind)
{
    const ResourceEntry* e = g_entries;
    std::size_t n = g_count;
    // The table is small and sorted by the generator; a linear scan is fast enough.
    for (std::size_t i = 0; i < n; ++i)
        if (e[i].id == id && e[i].kind == kind) return &e[i];
    return nullptr;
}

}  // namespace rt
