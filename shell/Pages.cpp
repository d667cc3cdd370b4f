/*
 * Keeps one hook per name in kPageNames, in the same order, each named when statics are set up and
 * holding no function. SetPageHook fills or clears a slot by its name's index, and OpenPage calls
 * that slot.
 */
#include "shell/Pages.h"

#include <array>

namespace kvdemo {

namespace {
std::array<PageHook, std::size(kPageNames)> MakeTable()
{
    std::array<PageHook, std::size(kPageNames)> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i].name = kPageNames[i];
    return table;
}
std::array<PageHook, std::size(kPageNames)> kPages = MakeTable();
}  // namespace

PageHook* PageHooks(std::size_t& count)
{
    count = kPages.size();
    return kPages.data();
}

void SetPageHook(PageName name, PageFunction open) { kPages[name.index()].open = open; }

bool OpenPage(PageName name, int arg)
{
    const PageHook& page = kPages[name.index()];
    // A slot with no function answers false without being called.
    return page.open && page.open(arg);
}

}  // namespace kvdemo
