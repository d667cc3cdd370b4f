// The demonstration pages as the shell reaches them: by name, through one
// table. The pages sit above the shell, so they put their functions in at
// start-up (InstallPages, pages/Pages.h), before Main. A page function builds
// its page, runs the page's loop until it closes and answers true; `arg` is
// the static type of DemoST and the kind of SysIconST, 0 for the others.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace kvdemo {

// Every page, by the name of its function in pages/Pages.h: the one list of them.
inline constexpr const char* kPageNames[] = {"DemoDir", "BitmapPB",  "DemoST", "KvDemoGR",    "IconST",
                                             "BitmapST", "SysIconST", "TextST", "FrameST",    "TextPB",
                                             "MultiTextPB", "KvTools"};

// A page's name, checked when the program is compiled: a name that is not in
// the list does not compile.
class PageName {
public:
    consteval PageName(const char* name) : m_index(IndexOf(name)) {}
    std::size_t index() const { return m_index; }

private:
    static consteval std::size_t IndexOf(std::string_view name)
    {
        for (std::size_t i = 0; i < std::size(kPageNames); ++i)
            if (name == kPageNames[i]) return i;
        throw "no page of that name";  // not a constant: the call does not compile
    }
    std::size_t m_index;
};

using PageFunction = bool (*)(int arg);

struct PageHook {
    const char* name;
    PageFunction open;  // null while the page is not put in: its items do nothing
};

// The table, in the order of kPageNames. Tests put functions of their own in for a while.
PageHook* PageHooks(std::size_t& count);

// Puts a page's function in (null takes it out).
void SetPageHook(PageName name, PageFunction open);

// Opens the page; false when its function is not put in.
bool OpenPage(PageName name, int arg = 0);

}  // namespace kvdemo
