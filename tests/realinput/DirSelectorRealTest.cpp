// The folder tree selector's pop-up menu under a real window manager: a real
// right click marks the item under the pointer and opens the menu there;
// Esc closes it, and an item chosen by keys acts on the item clicked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "Kv.h"
#include "files/KvDirSelector.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/RealInput.h"

namespace {

namespace x = kvtest::x;
using rt::TreeItemRef;

TreeItemRef ChildNamed(const TreeItemRef& item, const std::string& caption)
{
    for (const auto& c : item->getChildItems())
        if (c->caption().isText() && c->caption().text() == caption) return c;
    return nullptr;
}

}  // namespace

TEST(RealInput, DirSelectorMenuMarksTheClickedItemAndRefreshesIt)
{
    systest::TempDir tmp;
    std::filesystem::create_directories(tmp / "Alpha/One");
    std::filesystem::create_directories(tmp / "Beta");
    systest::DriveTableScope drives({{'C', tmp.path(), rt::DriveKind::Fixed, "DATA", ""}});
    ASSERT_EQ(::chdir(tmp.path().c_str()), 0);

    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->title = "Folders";
    dlg->create(rt::AppDesktop(), {}, rt::Point{80, 120}, rt::Size{300, 460}, {}, false);
    auto s = rt::New<kv::KvDirSelector>();
    s->startDir = "C:\\Beta";
    s->create(dlg->drawingArea(), {}, rt::Point{10, 10}, rt::Size{250, 400});
    dlg->show();
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(dlg)); }));
    x::Settle(100);

    auto cdrive = s->XbpTreeView->rootItem()->getChildItems().at(0)->getChildItems().at(0);
    auto alpha = ChildNamed(cdrive, "Alpha");
    ASSERT_TRUE(alpha);
    ASSERT_EQ(s->getData(), "C:\\Beta");
    auto r = s->getItemRect(alpha);
    const rt::Point on{r[0] + 8, r[1] + 9};

    x::Click(s->XbpTreeView, on, 3);
    ASSERT_TRUE(x::WaitFor([&] { return s->oPopMenu->isVisible(); })) << "no menu";
    EXPECT_EQ(s->getData(), "C:\\Alpha") << "the right click marks the item under the pointer";
    EXPECT_EQ(s->oPopMenu->defaultItem(), 2);
    x::Key("Escape");
    EXPECT_TRUE(x::WaitFor([&] { return !s->oPopMenu->isVisible(); })) << "Esc closes the menu";

    // A folder made behind the selector's back shows after "~Refresh" on its parent.
    std::filesystem::create_directories(tmp / "Alpha/Two");
    x::WaitDoubleClickTime();  // a second right click, not a double click that opens no menu
    x::Click(s->XbpTreeView, on, 3);
    ASSERT_TRUE(x::WaitFor([&] { return s->oPopMenu->isVisible(); }));
    x::Key("Down");
    x::Key("Return");
    EXPECT_TRUE(x::WaitFor([&] { return alpha->getChildItems().size() == 2u; })) << "refreshed";
    EXPECT_TRUE(ChildNamed(alpha, "Two"));
    dlg->destroy();
}
