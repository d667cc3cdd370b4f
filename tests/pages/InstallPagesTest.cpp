// The program puts every page of the shell's list into its table, so no
// item or button that names a page is dead: each opens its own page.
#include <functional>
#include <map>

#include "pages/PageTest.h"
#include "pages/Pages.h"
#include "runtime/sys/SysTestSupport.h"
#include "shell/Pages.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {

class InstallPages : public kvtest::PageTest {
protected:
    // What the user sees of the page `open` opens: its title and its drawing area.
    struct Seen {
        std::string title;
        kvtest::Picture picture;
    };
    Seen look(const std::function<bool()>& open)
    {
        Seen seen;
        EXPECT_TRUE(Open(open, [&](const std::shared_ptr<XbpDialog>& page) {
            seen = {page->title, kvtest::Grab(page->drawingArea())};
        }));
        return seen;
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
    // The directory page's tree shows the drives' folders: on a drive of its
    // own, started in a folder of it, it shows nothing other programs change
    // between the two looks.
    systest::TempDir drive;
    ASSERT_EQ(::mkdir((drive / "start").c_str(), 0755), 0);
    systest::DriveTableScope drives({{'C', drive.path(), rt::DriveKind::Fixed, "", ""}});
    ASSERT_EQ(::chdir((drive / "start").c_str()), 0);
    kvdemo::InstallPages();
    std::size_t count = 0;
    const kvdemo::PageHook* hooks = kvdemo::PageHooks(count);
    ASSERT_EQ(count, pages.size());
    std::vector<kvtest::Picture> shown;
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(hooks[i].name);
        ASSERT_TRUE(hooks[i].open);
        const auto& [arg, page] = pages.at(hooks[i].name);
        const Seen viaHook = look([&, arg = arg] { return hooks[i].open(arg); });
        const Seen direct = look(page);
        ASSERT_GT(direct.picture.w * direct.picture.h, 0);
        EXPECT_EQ(viaHook.title, direct.title);
        EXPECT_EQ(viaHook.picture.w, direct.picture.w);
        EXPECT_EQ(viaHook.picture.h, direct.picture.h);
        EXPECT_TRUE(viaHook.picture.pixels == direct.picture.pixels) << "the page looks different";
        // The pages differ from each other, so the comparison tells them apart.
        for (const auto& other : shown) EXPECT_FALSE(other.pixels == direct.picture.pixels) << "looks like another page";
        shown.push_back(direct.picture);
    }
}
