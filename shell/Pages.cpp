#include "shell/Pages.h"

#include <iterator>

namespace kvdemo {

namespace {
PageHook kPages[] = {
    {"DemoDir", nullptr}, {"BitmapPB", nullptr}, {"DemoST", nullptr},      {"KvDemoGR", nullptr},
    {"IconST", nullptr},  {"BitmapST", nullptr}, {"SysIconST", nullptr},   {"TextST", nullptr},
    {"FrameST", nullptr}, {"TextPB", nullptr},   {"MultiTextPB", nullptr}, {"KvTools", nullptr},
};
}  // namespace

PageHook* PageHooks(std::size_t& count)
{
    count = std::size(kPages);
    return kPages;
}

bool SetPageHook(std::string_view name, PageFunction open)
{
    for (auto& page : kPages)
        if (name == page.name) {
            page.open = open;
            return true;
        }
    return false;
}

bool OpenPage(std::string_view name, int arg)
{
    for (const auto& page : kPages)
        if (name == page.name) return page.open && page.open(arg);
    return false;
}

}  // namespace kvdemo
