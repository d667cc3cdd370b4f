// The program puts every page of the shell's list into its table, so no
// item or button that names a page is dead: each opens its own page.
#include <functional>
#include <map>

#include "pages/PageTest.h"
#include "pages/Pages.h"
#include "shell/Pages.h"

using namespace rt;

namespace {

class InstallPages : public kvtest::PageTest {
protected:
    // The classes of the parts on the page `open` opens, in order.
    std::vector<std::string> partsOf(const std::function<bool()>& open)
    {
        std::vector<std::string> parts;
        EXPECT_TRUE(Open(open, [&](const std::shared_ptr<XbpDialog>& page) {
            for (const auto& part : page->drawingArea()->childList()) parts.push_back(part->className());
        }));
        return parts;
    }
};

}  // namespace

TEST_F(InstallPages, EveryPageOfTheShellsListOpensItsPage)
{
    // Each page with the argument its items give it: a static type, the basic system icon page.
    const std::map<std::string, std::pair<int, std::function<bool()>>> pages = {
        {"DemoDir", {0, kvdemo::DemoDir}},
        {"BitmapPB", {0, kvdemo::BitmapPB}},
        {"DemoST", {XBPSTATIC_TYPE_RAISEDBOX, [] { return kvdemo::DemoST(XBPSTATIC_TYPE_RAISEDBOX); }}},
        {"KvDemoGR", {0, kvdemo::KvDemoGR}},
        {"IconST", {0, kvdemo::IconST}},
        {"BitmapST", {0, kvdemo::BitmapST}},
        {"SysIconST", {1, [] { return kvdemo::SysIconST(1); }}},
        {"TextST", {0, kvdemo::TextST}},
        {"FrameST", {0, kvdemo::FrameST}},
        {"TextPB", {0, kvdemo::TextPB}},
        {"MultiTextPB", {0, kvdemo::MultiTextPB}},
        {"KvTools", {0, kvdemo::KvTools}}};
    kvdemo::InstallPages();
    std::size_t count = 0;
    const kvdemo::PageHook* hooks = kvdemo::PageHooks(count);
    ASSERT_EQ(count, pages.size());
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(hooks[i].name);
        ASSERT_TRUE(hooks[i].open);
        const auto& [arg, page] = pages.at(hooks[i].name);
        const auto parts = partsOf([&, arg = arg] { return hooks[i].open(arg); });
        EXPECT_FALSE(parts.empty());
        EXPECT_EQ(parts, partsOf(page));
    }
}
