// Clicks that give no part the focus leave it where it is, with real input
// under a window manager: the menu bar opened and closed, an item chosen from
// it, the window's background. Also after a window it owns was given its
// native window before it showed (the runtime does so with the first window
// of each kind, to ask the window manager about its frame).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <functional>

#include "gui/App.h"
#include "gui/Native.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMenu.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpSLE.h"
#include "support/GuiTest.h"
#include "support/RealInput.h"

namespace {

using rt::Point;
using rt::Size;
using rt::Value;
namespace x = kvtest::x;

// Makes a 160 by 24 single-line field that Tab can reach, placed at pos in parent.
std::shared_ptr<rt::XbpSLE> Field(const rt::PartRef& parent, Point pos)
{
    auto f = std::make_shared<rt::XbpSLE>();
    f->tabstop = true;
    f->create(parent, {}, pos, Size{160, 24});
    return f;
}

// An owned window shown and closed, as a page is, whose native window was made before it showed.
void OwnedWindowCameAndWent(const std::shared_ptr<rt::XbpDialog>& owner)
{
    auto owned = std::make_shared<rt::XbpDialog>();
    owned->title = "Owned";
    owned->taskList = false;
    owned->create(rt::AppDesktop(), owner, Point{120, 200}, Size{260, 160}, {}, false);
    // Making the native window here, before show, is the condition the second pass of the test
    // depends on.
    rt::detail::WidgetOf(owned)->winId();
    owned->show();
    // The focus goes to the owned window, and the wait lasts until the manager has made it the
    // active window; only then is the window destroyed.
    rt::SetAppFocus(owned);
    const x::Window win = x::WindowOf(owned);
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::ActiveWindow() == win; }));
    owned->destroy();
    // The focus is handed back and the owner must be active again, so the cases that follow start
    // from the same active window as in the first pass.
    rt::SetAppFocus(owner);
    ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(owner); }));
}

TEST(RealInput, ClicksThatTakeNoFocusLeaveItWithThePart)
{
    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->title = "Focus stays";
    dlg->create(rt::AppDesktop(), {}, Point{80, 250}, Size{480, 320}, {}, false);
    // Holds the focus that the menu item's action saw; each case resets it to null, so a non-null
    // value means the action ran.
    rt::PartRef noted;
    auto bar = dlg->menuBar();
    auto menu = std::make_shared<rt::XbpMenu>();
    menu->title = "~Graphics";
    menu->create(bar);
    menu->addItem("~Icons", Value(rt::Block([&noted](const rt::Array&) {
                      // With no argument, SetAppFocus returns the current focus, so this records
                      // who had the focus while the item's action ran.
                      noted = rt::SetAppFocus();
                      return Value();
                  })));
    bar->addItem(Value(menu), Value());
    const rt::PartRef da = dlg->drawingArea();
    auto first = Field(da, {20, 200});
    auto button = std::make_shared<rt::XbpPushButton>();
    button->caption = "Showcase";
    button->tabstop = true;
    button->create(da, {}, Point{20, 140}, Size{120, 40});
    auto next = Field(da, {20, 80});
    dlg->show();
    const x::Window win = x::WindowOf(dlg);
    // A top frame extent above zero means the manager has framed the window, so the positions the
    // clicks below depend on are settled.
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::FrameExtents(win).top > 0; }));
    ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == win; }));

    const auto title = [&] {
        const x::Rect client = x::Geometry(win);
        // This point is 30 pixels in and 11 down from the client area's top-left corner, in the
        // menu bar, so one call opens the menu and a second call closes it again.
        x::MoveToScreen(client.x + 30, client.y + 11);
        x::ButtonDown();
        x::ButtonUp();
    };
    const auto popup = [] { return QApplication::activePopupWidget() != nullptr; };
    struct Case {
        const char* name;
        std::function<void()> click;
        bool choosesItem;
    } cases[] = {
        {"a menu opened and closed with the mouse",
         [&] {
             title();
             ASSERT_TRUE(x::WaitFor(popup)) << "the menu did not open";
             title();
         },
         false},
        {"an item chosen with the mouse",
         [&] {
             title();
             ASSERT_TRUE(x::WaitFor(popup)) << "the menu did not open";
             auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(shown, nullptr);
             // The centre of the menu's first action, in screen coordinates; "~Icons" is the only
             // item added.
             const QPoint at = shown->mapToGlobal(shown->actionGeometry(shown->actions().front()).center());
             x::MoveToScreen(at.x(), at.y());
             x::ButtonDown();
             x::ButtonUp();
         },
         true},
        {"a click on the window's background", [&] { x::Click(da, {400, 40}); }, false},
    };
    // The first pass runs with no owned window; the second runs after one was shown and closed.
    for (const bool afterOwned : {false, true}) {
        if (afterOwned) OwnedWindowCameAndWent(dlg);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (afterOwned ? ", after an owned window" : ""));
            noted = nullptr;
            // Waiting out the double-click time keeps the click on the field from pairing with the
            // previous case's last click.
            x::WaitDoubleClickTime();
            // The click on the field and then Tab put the focus on the button, so every case
            // starts with the button focused.
            x::Click(first, {60, 12});
            x::Key("Tab");
            ASSERT_TRUE(x::WaitFor([&] { return kvtest::HasFocus(button); })) << "Tab did not reach the button";

            c.click();
            // The popup must be closed and, when an item is chosen, its action must have run
            // before the focus is judged.
            ASSERT_TRUE(x::WaitFor([&] { return !popup() && (!c.choosesItem || noted); }));
            if (c.choosesItem) {
                EXPECT_EQ(noted, rt::PartRef(button)) << "the item's action saw another focus";
            }
            EXPECT_TRUE(x::WaitFor([&] { return kvtest::HasFocus(button); })) << "the button lost the focus";
            EXPECT_EQ(rt::SetAppFocus(), rt::PartRef(button));
            // Tab must go on from the button to the next field, so the focus chain also still
            // starts from the button.
            x::Key("Tab");
            EXPECT_TRUE(x::WaitFor([&] { return kvtest::HasFocus(next); })) << "Tab did not go on from the button";
        }
    }
    dlg->destroy();
}

}  // namespace
