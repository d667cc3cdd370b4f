// The demonstration pages as the shell reaches them: by name, through one
// table. The pages sit above the shell, so they put their functions in at
// start-up, before Main. A page function builds its page, runs the page's
// loop until it closes and answers true; `arg` is the static type of DemoST
// and the kind of SysIconST, 0 for the others.
#pragma once

#include <cstddef>
#include <string_view>

namespace kvdemo {

using PageFunction = bool (*)(int arg);

struct PageHook {
    const char* name;
    PageFunction open;  // null while the page does not exist: its items do nothing
};

// DemoDir, BitmapPB, DemoST, KvDemoGR, IconST, BitmapST, SysIconST, TextST,
// FrameST, TextPB, MultiTextPB, KvTools.
// Tests put functions of their own in for a while.
PageHook* PageHooks(std::size_t& count);

// Puts a page's function in (null takes it out); false for a name not in the table.
bool SetPageHook(std::string_view name, PageFunction open);

// Opens the page; false when it does not exist yet.
bool OpenPage(std::string_view name, int arg = 0);

}  // namespace kvdemo
