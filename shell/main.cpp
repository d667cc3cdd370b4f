#include <cstdio>
#include <string>

#include "KvResources.h"
#include "gui/App.h"
#include "pages/Pages.h"
#include "shell/KvDemo.h"
#include "shell/Pages.h"

namespace {
// The pages sit above the shell: the program hands them to its table.
void InstallPages()
{
    using kvdemo::SetPageHook;
    SetPageHook("DemoDir", [](int) { return kvdemo::DemoDir(); });
    SetPageHook("BitmapPB", [](int) { return kvdemo::BitmapPB(); });
    SetPageHook("DemoST", [](int type) { return kvdemo::DemoST(type); });
    SetPageHook("KvDemoGR", [](int) { return kvdemo::KvDemoGR(); });
    SetPageHook("IconST", [](int) { return kvdemo::IconST(); });
    SetPageHook("BitmapST", [](int) { return kvdemo::BitmapST(); });
    SetPageHook("SysIconST", [](int kind) { return kvdemo::SysIconST(kind); });
    SetPageHook("TextST", [](int) { return kvdemo::TextST(); });
    SetPageHook("FrameST", [](int) { return kvdemo::FrameST(); });
    SetPageHook("TextPB", [](int) { return kvdemo::TextPB(); });
    SetPageHook("MultiTextPB", [](int) { return kvdemo::MultiTextPB(); });
    SetPageHook("KvTools", [](int) { return kvdemo::KvTools(); });
}
}  // namespace

int main(int argc, char** argv)
{
    if (const std::string why = rt::NoGraphicalSession(); !why.empty()) {
        std::fprintf(stderr, "kvdemo: %s\n", why.c_str());
        return 1;
    }
    rt::RuntimeInit(argc, argv);
    KvRegisterResources();
    InstallPages();
    kvdemo::AppSys();
    kvdemo::Main();
    return 0;
}
