// A dialog's position and size are its outer edge as the window manager shows
// it, frame included, and they follow the window when the user moves it.
#include <gtest/gtest.h>

#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "support/RealInput.h"

namespace {

using rt::Point;
using rt::Size;
namespace x = kvtest::x;

struct Kind {
    const char* name;
    int border;
    bool titleBar, sysMenu;
    bool owned = false;  // a dialog window of another window, as pages and boxes are
};
const Kind kKinds[] = {
    {"sizing border, title bar and system menu", rt::XbpDialog::BorderSizing, true, true},
    {"fixed border, title bar and system menu", 12, true, true},
    {"owned, fixed border, title bar and system menu", 12, true, true, true},
    {"title bar without system menu", 9, true, false},
    {"no title bar", 9, false, false},
};

// Owned kinds get an owner of their own, destroyed with them, so that no
// window outlives the test (a later test looks for the desktop's dialogs).
struct Made {
    std::shared_ptr<rt::XbpDialog> owner, dlg;
    void close()
    {
        if (dlg) dlg->destroy();
        if (owner) owner->destroy();
        dlg = owner = nullptr;
    }
    ~Made() { close(); }
};

Made Make(const Kind& k, Point pos, Size size)
{
    std::shared_ptr<rt::XbpDialog> owner;
    if (k.owned) {
        owner = std::make_shared<rt::XbpDialog>();
        owner->create(rt::AppDesktop(), {}, Point{700, 100}, Size{200, 100});
    }
    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->title = "Frame";
    dlg->border = k.border;
    dlg->titleBar = k.titleBar;
    dlg->sysMenu = k.sysMenu;
    dlg->create(rt::AppDesktop(), k.owned ? rt::PartRef(owner) : rt::PartRef(), pos, size, {}, false);
    dlg->show();
    return {owner, dlg};
}

// The outer edge on the screen, bottom-up as positions are: the client area
// the server reports plus the frame the manager reports.
struct Outer {
    Point pos;
    Size size;
};
Outer OnScreen(x::Window w)
{
    const x::Rect c = x::Geometry(w);
    const x::Extents e = x::FrameExtents(w);
    const int deskH = rt::AppDesktop()->currentSize().h;
    const Size size{c.w + e.left + e.right, c.h + e.top + e.bottom};
    return {{c.x - e.left, deskH - (c.y - e.top) - size.h}, size};
}

bool Shown(x::Window w, const Kind& k)
{
    return x::Viewable(w) && (x::FrameExtents(w).top > 0) == (k.titleBar && k.sysMenu);
}

}  // namespace

TEST(FrameReal, OuterEdgeIsTheFrameTheManagerDraws)
{
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.name);
        Made made = Make(k, {100, 300}, {400, 250});
        const auto dlg = made.dlg;
        const x::Window win = x::WindowOf(dlg);
        ASSERT_TRUE(x::WaitFor([&] { return Shown(win, k); }));
        // The manager may place the frame after it shows it, and the program learns its extents after.
        EXPECT_TRUE(x::WaitFor([&] {
            const Outer o = OnScreen(win);
            const x::Extents e = x::FrameExtents(win);
            return o.pos == Point{100, 300} && o.size == Size{400, 250} &&
                   dlg->managerFrame() == rt::Margins{e.left, e.right, e.top, e.bottom};
        })) << "the frame never settled where it was asked for";
        const Outer o = OnScreen(win);
        EXPECT_EQ(o.pos, (Point{100, 300})) << o.pos.x << "," << o.pos.y;
        EXPECT_EQ(o.size, (Size{400, 250})) << o.size.w << "x" << o.size.h;
        const x::Extents e = x::FrameExtents(win);
        EXPECT_EQ(dlg->managerFrame(), (rt::Margins{e.left, e.right, e.top, e.bottom}));
        // The drawing area is what the frames leave, once the program has taken the new size.
        const rt::Margins own = dlg->ownFrame();
        const x::Rect c = x::Geometry(win);
        const Size left{c.w - own.left - own.right, c.h - own.top - own.bottom};
        EXPECT_TRUE(x::WaitFor([&] { return dlg->drawingArea()->currentSize() == left; }))
            << dlg->drawingArea()->currentSize().w << "x" << dlg->drawingArea()->currentSize().h;
        made.close();
        x::Settle(50);
    }
}

// Dragged away by its title bar and back, a window reads the position it had,
// and what it reads is where the screen shows it.
TEST(FrameReal, MoveAndMoveBackGiveTheSamePosition)
{
    for (const Kind& k : kKinds) {
        if (!k.titleBar) continue;
        SCOPED_TRACE(k.name);
        Made made = Make(k, {240, 200}, {400, 250});
        const auto dlg = made.dlg;
        const x::Window win = x::WindowOf(dlg);
        ASSERT_TRUE(x::WaitFor([&] { return Shown(win, k); }));
        x::Settle(100);
        // The middle of the title bar: the manager's above the client area, or the window's own inside it.
        const x::Rect c = x::Geometry(win);
        const int titleY = k.sysMenu ? c.y - x::FrameExtents(win).top / 2
                                     : c.y + dlg->ownFrame().top - rt::XbpDialog::kOwnTitleHeight / 2;
        const int titleX = c.x + c.w / 2;

        x::Drag(titleX, titleY, titleX + 130, titleY + 70);
        EXPECT_TRUE(x::WaitFor([&] { return dlg->currentPos() == Point{370, 130}; }))
            << dlg->currentPos().x << "," << dlg->currentPos().y;
        EXPECT_EQ(OnScreen(win).pos, dlg->currentPos());
        EXPECT_EQ(dlg->currentSize(), (Size{400, 250}));

        x::Drag(titleX + 130, titleY + 70, titleX, titleY);
        EXPECT_TRUE(x::WaitFor([&] { return dlg->currentPos() == Point{240, 200}; }))
            << dlg->currentPos().x << "," << dlg->currentPos().y;
        EXPECT_EQ(OnScreen(win).pos, (Point{240, 200}));
        made.close();
        x::Settle(50);
    }
}

// A window made hidden takes events before it shows (a page whose building
// opens a modal box): among them the manager's answer to the frame question,
// asked of the first window of each kind itself. It still shows where and as
// large as it was asked, whatever its kind.
TEST(FrameReal, AWindowMadeHiddenShowsWhereItWasAskedAfterEvents)
{
    for (int kind = 0; kind < 32; ++kind) {
        const bool sizing = kind & 1, taskList = kind & 2, minButton = kind & 4, maxButton = kind & 8, owned = kind & 16;
        SCOPED_TRACE(testing::Message() << "sizing " << sizing << ", task list " << taskList << ", minimise "
                                        << minButton << ", maximise " << maxButton << ", owned " << owned);
        std::shared_ptr<rt::XbpDialog> owner;
        if (owned) {
            owner = std::make_shared<rt::XbpDialog>();
            owner->create(rt::AppDesktop(), {}, Point{700, 100}, Size{200, 100});
        }
        auto dlg = std::make_shared<rt::XbpDialog>();
        dlg->title = "Hidden first";
        dlg->border = sizing ? rt::XbpDialog::BorderSizing : 12;
        dlg->taskList = taskList;
        dlg->minButton = minButton;
        dlg->maxButton = maxButton;
        dlg->create(rt::AppDesktop(), owned ? rt::PartRef(owner) : rt::PartRef(), Point{150, 250}, Size{420, 260}, {},
                    false);
        const Size inside = dlg->drawingArea()->currentSize();
        x::Settle(150);
        EXPECT_EQ(dlg->currentSize(), (Size{420, 260})) << "while hidden";
        dlg->show();
        const x::Window win = x::WindowOf(dlg);
        EXPECT_TRUE(x::WaitFor([&] {
            return x::Viewable(win) && OnScreen(win).pos == Point{150, 250} && OnScreen(win).size == Size{420, 260};
        })) << OnScreen(win).pos.x << "," << OnScreen(win).pos.y << " " << OnScreen(win).size.w << "x"
            << OnScreen(win).size.h;
        EXPECT_EQ(dlg->drawingArea()->currentSize(), inside);
        dlg->destroy();
        if (owner) owner->destroy();
        x::Settle(30);
    }
}

// The manager shows a window's title; an empty title is an empty title bar,
// not the program's name.
TEST(FrameReal, EmptyTitleShowsNoText)
{
    for (const char* title : {"", "Frame"}) {
        SCOPED_TRACE(title);
        auto dlg = std::make_shared<rt::XbpDialog>();
        dlg->title = title;
        dlg->create(rt::AppDesktop(), {}, Point{100, 300}, Size{300, 200});
        const x::Window win = x::WindowOf(dlg);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win); }));
        EXPECT_EQ(x::Title(win), *title ? title : " ");
        dlg->setTitle("Later");
        EXPECT_TRUE(x::WaitFor([&] { return x::Title(win) == "Later"; }));
        dlg->setTitle("");
        EXPECT_TRUE(x::WaitFor([&] { return x::Title(win) == " "; })) << x::Title(win);
        dlg->destroy();
    }
}
