/*
 * Registers every page function with the shell under its own name; each hook takes an int that
 * only DemoST and SysIconST pass on as their type, while the rest ignore it.
 */
#include "pages/Pages.h"

#include "shell/Pages.h"

namespace kvdemo {

void InstallPages()
{
    SetPageHook("DemoDir", [](int) { return DemoDir(); });
    SetPageHook("BitmapPB", [](int) { return BitmapPB(); });
    SetPageHook("DemoST", [](int type) { return DemoST(type); });
    SetPageHook("KvDemoGR", [](int) { return KvDemoGR(); });
    SetPageHook("IconST", [](int) { return IconST(); });
    SetPageHook("BitmapST", [](int) { return BitmapST(); });
    // SysIconST gets the shell's int directly, so its default of 1 applies only to direct calls.
    SetPageHook("SysIconST", [](int kind) { return SysIconST(kind); });
    SetPageHook("TextST", [](int) { return TextST(); });
    SetPageHook("FrameST", [](int) { return FrameST(); });
    SetPageHook("TextPB", [](int) { return TextPB(); });
    SetPageHook("MultiTextPB", [](int) { return MultiTextPB(); });
    SetPageHook("KvTools", [](int) { return KvTools(); });
}

}  // namespace kvdemo
