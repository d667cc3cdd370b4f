// The colour dialog under a window manager: the custom-colour part, opened
// with a click, keeps the grown dialog on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "dialogs/KvColorDialog.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "support/RealInput.h"

namespace {
namespace x = kvtest::x;

bool FrameInside(const x::Rect& client, const x::Extents& frame, const QRect& room)
{
    return client.x - frame.left >= room.left() && client.y - frame.top >= room.top() &&
           client.x + client.w + frame.right <= room.right() + 1 &&
           client.y + client.h + frame.bottom <= room.bottom() + 1;
}

}  // namespace

// Over an owner that sticks out past the screen's right edge the dialog
// opens at that edge and grows to the right; it moves in, as far as needed.
// Away from the edge it grows where it stands.
TEST(ColorDialogReal, OpeningTheCustomPartKeepsTheDialogOnTheScreen)
{
    const struct Case {
        const char* where;
        int ownerX;
        bool atEdge;
    } cases[] = {{"owner past the right edge", 700, true}, {"owner at the left", 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto app = std::make_shared<rt::XbpDialog>();
        app->title = "Owner";
        app->create(rt::AppDesktop(), {}, rt::Point{c.ownerX, 150}, rt::Size{900, 500});
        rt::SetAppWindow(app);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(app)); }));
        const QRect room = QApplication::primaryScreen()->availableGeometry();
        const x::Rect owner = x::Geometry(x::WindowOf(app));
        ASSERT_EQ(owner.x + owner.w > room.right() + 1, c.atEdge) << "the owner is not where the case needs it";

        x::Rect before, after;
        x::Extents frame;
        bool opened = false, inside = false;
        QTimer::singleShot(0, [&] {
            QColorDialog* dlg = nullptr;
            x::WaitFor([&] { return (dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) != nullptr; });
            if (!dlg) return;
            const x::Window win = x::Window(dlg->winId());
            auto* open = dlg->findChild<QPushButton*>(QStringLiteral("defineCustomColors"));
            if (open && open->isEnabled() && x::WaitFor([&] { return x::ActiveWindow() == win; })) {
                before = x::Geometry(win);
                const QPoint at = open->mapToGlobal(open->rect().center());
                x::MoveToScreen(at.x(), at.y());
                x::ButtonDown();
                x::ButtonUp();
                opened = x::WaitFor([&] { return x::Geometry(win).w > before.w; });
                inside = x::WaitFor([&] {
                    after = x::Geometry(win);
                    frame = x::FrameExtents(win);
                    return FrameInside(after, frame, room);
                });
            }
            dlg->reject();
        });
        kv::KvColorDialog(rt::Value::list({0, 0, 0}), nullptr, 0, 11);
        EXPECT_TRUE(opened) << "the click did not open the custom part";
        EXPECT_TRUE(inside) << "the grown dialog reaches x " << after.x + after.w << " on a screen "
                            << room.right() + 1 << " wide";
        if (c.atEdge) {
            // The toolkit may learn the manager's frame a moment late: a pixel or two either way.
            EXPECT_NEAR(after.x + after.w + frame.right, room.right() + 1, 2) << "moved in no further than needed";
        } else {
            EXPECT_EQ(after.x, before.x) << "a dialog that fits is not moved";
        }
        EXPECT_EQ(after.y, before.y);
        app->destroy();
    }
}
