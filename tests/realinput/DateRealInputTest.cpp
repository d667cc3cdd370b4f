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
                x::Settle(100);
                seen.picker = x::Geometry(w);
                const rt::Point bottomLeft = x::ScreenPoint(field, {0, 0});
                seen.fieldOnScreen = {bottomLeft.x, bottomLeft.y, 100, 20};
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
    x::Settle(200);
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
    x::Settle(200);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(field->editBuffer(), rt::DtoC(rt::DateFromYMD(2026, 6, 20))) << "Cancel leaves the text";

    watch(false);
    x::Click(field, {10, 10});
    ASSERT_TRUE(x::WaitFor([&] { return opened == 3; })) << "the next click opens it again";
    x::Settle(200);
    field->destroy();
}

// With the focus saved the picker has a title bar and hands the focus back.
TEST_F(DateRealInput, TitledPickerGivesTheFocusBack)
{
    bool titled = false;
    Inside([&] {
        Picker p = LookAtPicker();
        ASSERT_TRUE(p.dlg);
        const x::Window w = x::WindowOf(p.dlg);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(w); }));
        x::Settle(100);
        titled = x::FrameExtents(w).top > x::FrameExtents(w).bottom;
        x::Click(p.cancel, {40, 10});
    });
    rt::Point at{40, 40};
    EXPECT_TRUE(kv::KvGetDate(m_app->drawingArea(), at).isEmpty());
    EXPECT_TRUE(titled);
    EXPECT_TRUE(x::WaitFor([&] { return kvtest::HasFocus(m_mainButton); }));
}
