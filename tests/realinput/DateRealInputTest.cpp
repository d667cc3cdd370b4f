// The date picker and the date field under a window manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialogs/DatePickerTestSupport.h"
#include "dialogs/KvCalendar.h"
#include "dialogs/KvGetDate.h"
#include "dialogs/KvMsgBoxTestSupport.h"
#include "gui/XbpSLE.h"
#include "support/RealInput.h"
#include "sys/Dates.h"
#include "win/Locale.h"

namespace {

namespace x = kvtest::x;
using datetest::CellOfDay;
using datetest::LookAtPicker;
using datetest::Picker;

class DateRealInput : public boxtest::BoxTest {
protected:
    void SetUp() override
    {
        rt::SetDesktopWeekOverride(rt::LocaleWeek{1, {6, 7}});
        BoxTest::SetUp();
        m_app->show();
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(m_app)); }));
    }
    void TearDown() override
    {
        BoxTest::TearDown();
        rt::SetDesktopWeekOverride(std::nullopt);
    }
};

}  // namespace

// A click or Tab into the field opens the picker just below it, as a modal
// dialog of the application window that the window manager makes active; a
// picked day shows in the field, Cancel leaves it, and the field gives up the
// focus each time so that the next click opens the picker again.
TEST_F(DateRealInput, DateFieldOpensThePickerBelowItself)
{
    const rt::Date start = rt::DateFromYMD(2026, 6, 1);
    auto field = kv::KvDateBox(m_app->drawingArea(), {200, 300}, {100, 20}, "", start);
    x::Settle(100);
    const rt::Callback opensPicker = field->setInputFocus;
    int opened = 0;
    bool running = false;
    struct Seen {
        x::Rect picker, fieldOnScreen;
        x::Window window = 0;
        bool transient = false, active = false, modal = false;
    } seen;
    auto watch = [&](bool pick) {
        field->setInputFocus = [&, pick](const rt::Value& a, const rt::Value& b, rt::XbpWindow* self) {
            if (running) {  // the field got the focus again while its picker is up
                opensPicker(a, b, self);
                return;
            }
            ++opened;
            Inside([&, pick] {
                Picker p = LookAtPicker();
                ASSERT_TRUE(p.dlg && p.cal && p.ok);
                const x::Window w = x::WindowOf(p.dlg), app = x::WindowOf(m_app);
                ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(w) && x::ActiveWindow() == w; }));
                const rt::Point bottomLeft = x::ScreenPoint(field, {0, 0});
                seen.fieldOnScreen = {bottomLeft.x, bottomLeft.y, 100, 20};
                // Where the manager shows it once it placed it: just below the field.
                x::WaitFor([&] {
                    const x::Rect g = x::Geometry(w);
                    return std::abs(g.y - (bottomLeft.y + 1)) <= 8 && std::abs(g.x - (bottomLeft.x + 4)) <= 8;
                });
                seen.picker = x::Geometry(w);
                seen.window = w;
                seen.transient = x::TransientFor(w) == app;
                seen.active = x::ActiveWindow() == w;
                // Input to the application window is refused while the picker is up.
                x::Click(m_mainButton, {10, 10});
                seen.modal = m_mainClicks == 0 && x::Viewable(w);
                if (pick) {
                    x::Click(CellOfDay(*p.cal, 20), {5, 5});
                    x::Click(p.ok, {40, 10});
                } else {
                    // The harness dispatches what its input causes, so a key would never
                    // reach the picker's own loop; Esc is tested headless.
                    x::Click(p.cancel, {40, 10});
                }
            });
            running = true;
            opensPicker(a, b, self);
            running = false;
        };
    };

    watch(true);
    x::Click(field, {10, 10});
    ASSERT_TRUE(x::WaitFor([&] { return opened == 1 && rt::SetAppFocus() == rt::PartRef(m_app); }));
    EXPECT_TRUE(x::WaitFor([&] { return !x::Viewable(seen.window); })) << "the picker stays on the screen";
    EXPECT_EQ(field->editBuffer(), rt::DtoC(rt::DateFromYMD(2026, 6, 20)));
    EXPECT_TRUE(seen.transient);
    EXPECT_TRUE(seen.active);
    EXPECT_TRUE(seen.modal);
    // Just below the field: the picker's top within a few pixels of the field's bottom edge, 4 to the right.
    EXPECT_NEAR(seen.picker.y, seen.fieldOnScreen.y + 1, 8) << "picker top " << seen.picker.y;
    EXPECT_NEAR(seen.picker.x, seen.fieldOnScreen.x + 4, 8);
    EXPECT_EQ(opened, 1) << "the picker opened once";

    watch(false);
    x::Key("Tab");  // the field is the window's only tab stop
    ASSERT_TRUE(x::WaitFor([&] { return opened == 2 && rt::SetAppFocus() == rt::PartRef(m_app); }));
    EXPECT_TRUE(x::WaitFor([&] { return !x::Viewable(seen.window); })) << "the picker stays on the screen";
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(field->editBuffer(), rt::DtoC(rt::DateFromYMD(2026, 6, 20))) << "Cancel leaves the text";

    watch(false);
    x::Click(field, {10, 10});
    ASSERT_TRUE(x::WaitFor([&] { return opened == 3; })) << "the next click opens it again";
    x::Settle(200);
    field->destroy();
}

// After the user moved the application window, the picker still opens just
// below the field (the main window's field: 18 high, in a window with a sizing
// border), not over it.
TEST_F(DateRealInput, PickerOpensBelowItsFieldAfterTheWindowMoved)
{
    auto field = kv::KvDateBox(m_app->drawingArea(), {180, 288}, {65, 18});
    const x::Window app = x::WindowOf(m_app);
    x::Settle(100);
    const x::Rect c = x::Geometry(app);
    const int titleY = c.y - x::FrameExtents(app).top / 2;
    x::Drag(c.x + 300, titleY, c.x + 400, titleY - 40);
    ASSERT_TRUE(x::WaitFor([&] { return m_app->currentPos() == rt::Point{110, 60}; }))
        << m_app->currentPos().x << "," << m_app->currentPos().y;

    const rt::Callback opensPicker = field->setInputFocus;
    bool looked = false;
    x::Rect picker;
    rt::Point fieldBottomLeft;
    field->setInputFocus = [&](const rt::Value& a, const rt::Value& b, rt::XbpWindow* self) {
        if (!looked) {
            looked = true;
            Inside([&] {
                Picker p = LookAtPicker();
                ASSERT_TRUE(p.dlg && p.cancel);
                const x::Window w = x::WindowOf(p.dlg);
                ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(w); }));
                picker = x::Geometry(w);  // no frame of the manager's
                fieldBottomLeft = x::ScreenPoint(field, {0, 0});
                // The press on the field opened the picker; its release is still to come.
                x::ButtonUp();
                x::Click(p.cancel, {40, 10});
            });
        }
        opensPicker(a, b, self);
    };
    x::Click(field, {10, 10});
    ASSERT_TRUE(x::WaitFor([&] { return looked && rt::SetAppFocus() == rt::PartRef(m_app); }));
    EXPECT_NEAR(picker.y, fieldBottomLeft.y + 1, 1) << "the picker's top edge against the field's bottom edge";
    EXPECT_GE(picker.x, fieldBottomLeft.x);
    EXPECT_LE(picker.x, fieldBottomLeft.x + 4);
    field->destroy();
}

// With the focus saved the picker has a title bar of its own, which shows no
// title, and hands the focus back.
TEST_F(DateRealInput, TitledPickerGivesTheFocusBack)
{
    bool titled = false;
    int titleTextPixels = -1;
    Inside([&] {
        Picker p = LookAtPicker();
        ASSERT_TRUE(p.dlg);
        const x::Window w = x::WindowOf(p.dlg);
        ASSERT_TRUE(x::WaitDrawn(p.dlg)) << "the picker never showed";
        // The title bar the picker draws: above its drawing area, below its frame.
        const rt::Margins own = p.dlg->ownFrame();
        const x::Rect c = x::Geometry(w);
        const x::Shot bar = x::Grab(x::Rect{c.x + own.left, c.y + own.left, c.w - own.left - own.right,
                                            rt::XbpDialog::kOwnTitleHeight});
        const rt::Rgb fill = bar.at(1, 1);
        titled = x::FrameExtents(w).top == 0 && fill.b > fill.r + 60;
        titleTextPixels = 0;
        for (int y = 0; y < bar.rect.h; ++y)
            for (int px = 0; px < bar.rect.w; ++px) titleTextPixels += bar.at(px, y) != fill;
        x::Click(p.cancel, {40, 10});
    });
    rt::Point at{40, 40};
    EXPECT_TRUE(kv::KvGetDate(m_app->drawingArea(), at).isEmpty());
    EXPECT_TRUE(titled);
    EXPECT_EQ(titleTextPixels, 0) << "the title bar shows a title";
    EXPECT_TRUE(x::WaitFor([&] { return kvtest::HasFocus(m_mainButton); }));
}
