// The folder tree selector's pop-up menu under a real window manager: a real
// right click marks the item under the pointer and opens the menu there;
// Esc closes it, and an item chosen by keys acts on the item clicked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <utility>

#include "Kv.h"
#include "files/KvDirSelector.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpSLE.h"
#include "gui/XbpStatic.h"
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

// The application window a picker opens over, and a part of it whose click
// handler runs the picker inside the event loop.
std::pair<std::shared_ptr<rt::XbpDialog>, std::shared_ptr<rt::XbpStatic>> PickerOwner()
{
    auto app = std::make_shared<rt::XbpDialog>();
    app->title = "Picker owner";
    app->create(rt::AppDesktop(), {}, rt::Point{40, 40}, rt::Size{600, 560});
    rt::SetAppWindow(app);
    auto driver = std::make_shared<rt::XbpStatic>();
    driver->create(app->drawingArea(), {}, rt::Point{500, 10}, rt::Size{4, 4});
    return {app, driver};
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

// Typed with real keys into the folder picker as soon as it shows where it
// starts: a path typed over an emptied field, or the rest of a path typed on
// after the folder shown (the caret waits at its end), marks that folder, a
// name with a dot that the tree does not list included; the field takes the
// keys typed, goes quiet, and Enter answers the folder.
TEST(RealInput, FolderPickerTakesATypedFolderTheTreeLacks)
{
    systest::TempDir tmp;
    std::filesystem::create_directories(tmp / "Data/Letters");
    std::filesystem::create_directories(tmp / "Data/py3.11");
    systest::DriveTableScope drives({{'C', tmp.path(), rt::DriveKind::Fixed, "DATA", ""}});
    ASSERT_EQ(::chdir((tmp / "Data").c_str()), 0);
    const auto [app, driver] = PickerOwner();
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(app)); }));

    const struct Case {
        const char* name;
        bool emptied;
        const char* typed;
        const char* field;
        const char* chosen;
    } cases[] = {
        {"a whole path over an emptied field", true, "C:\\Data\\py3.11", "C:\\Data\\Py3.11", "C:\\Data\\py3.11"},
        {"typed on after the folder shown", false, "\\Letters", "C:\\Data\\Letters", "C:\\Data\\Letters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int keys = -1, quietKeys = -1;
        std::string shown, field;
        driver->lbClick = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) {
            auto sle = std::dynamic_pointer_cast<rt::XbpSLE>(rt::SetAppFocus());
            ASSERT_TRUE(sle) << "the picker starts in its entry field";
            ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(sle); }));
            ASSERT_TRUE(x::WaitFor([&] { return !sle->editBuffer().empty(); })) << "no folder shown";
            shown = sle->editBuffer();
            // A watchdog on the field's keys: typed back to itself the field
            // never stops, and past the limit the keys are no longer passed on.
            int count = 0;
            auto original = sle->keyboard;
            sle->keyboard = [&count, original](const rt::Value& a, const rt::Value& b, rt::XbpWindow* w) {
                if (++count <= 300) original(a, b, w);
            };
            if (c.emptied) sle->setData("");
            x::Type(c.typed);
            x::Settle(300);
            keys = count;
            x::Settle(300);
            quietKeys = count - keys;
            field = sle->editBuffer();
            const x::LeaveToLoop leave;
            x::Key("Return");
        };
        rt::PostAppEvent(EVENT_LBCLICK, rt::Value::list({0, 0}), {}, driver);
        const x::LoopWatchdog watchdog;
        const std::string chosen = kv::KvGetFolder();
        EXPECT_FALSE(watchdog.fired()) << "Enter did not end the picker";
        EXPECT_EQ(shown, "C:\\Data") << "the picker starts in the current folder";
        EXPECT_EQ(quietKeys, 0) << "the field went on typing to itself";
        EXPECT_LE(keys, 40);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(chosen, c.chosen);
    }
    app->destroy();
}

// Enter typed with real keys into the picker's in-place rename box reaches the
// picker, whose close ends the rename instead of the picker: a later Esc still
// answers nothing, Enter the renamed folder.
TEST(RealInput, FolderPickerCountsOnlyTheEnterThatClosesIt)
{
    systest::TempDir tmp;
    systest::DriveTableScope drives({{'C', tmp.path(), rt::DriveKind::Fixed, "DATA", ""}});
    const auto [app, driver] = PickerOwner();
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(app)); }));

    const struct Case {
        const char* closing;
        const char* chosen;
    } cases[] = {{"Escape", ""}, {"Return", "C:\\Data\\Notes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closing);
        std::filesystem::remove_all(tmp / "Data");
        std::filesystem::create_directories(tmp / "Data/Letters");
        ASSERT_EQ(::chdir((tmp / "Data").c_str()), 0);
        int phase = 0;
        bool renamed = false;
        driver->lbClick = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) {
            const rt::Value at0 = rt::Value::list({0, 0});
            switch (phase++) {
            case 0: {  // the picker's loop: rename Letters in place
                auto s = std::dynamic_pointer_cast<kv::KvDirSelector>(rt::SetAppFocus()->setParent());
                ASSERT_TRUE(s);
                ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(s); }));
                auto letters = ChildNamed(s->XbpTreeView->getData(), "Letters");
                ASSERT_TRUE(letters);
                s->XbpTreeView->setData(letters);
                rt::PostAppEvent(EVENT_LBCLICK, at0, {}, driver);
                s->rename(letters);
                renamed = std::filesystem::exists(tmp / "Data/Notes");
                rt::PostAppEvent(EVENT_LBCLICK, at0, {}, driver);
                break;
            }
            case 1: {  // the rename's loop
                x::Type("Notes");
                const x::LeaveToLoop leave;
                x::Key("Return");
                break;
            }
            case 2: {  // the picker's loop, still up
                const x::LeaveToLoop leave;
                x::Key(c.closing);
                break;
            }
            }
        };
        rt::PostAppEvent(EVENT_LBCLICK, rt::Value::list({0, 0}), {}, driver);
        const x::LoopWatchdog watchdog;
        const std::string chosen = kv::KvGetFolder();
        EXPECT_FALSE(watchdog.fired()) << "the picker did not close";
        EXPECT_EQ(phase, 3) << "Enter in the rename box closed the picker";
        EXPECT_TRUE(renamed);
        EXPECT_EQ(chosen, c.chosen);
    }
    app->destroy();
}
