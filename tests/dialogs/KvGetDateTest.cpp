/*
 * Drives the date picker of KvGetDate and the date field of KvDateBox in the message-box fixture
 * with today fixed at 2026-12-14 and a fixed desktop week. Each test queues a look at the picker
 * with Inside, answers it through Give, and then checks the date returned, the picker's place and
 * size, and where the focus went. Give chooses one of the answers in Answer by clicking OK or
 * Cancel, sending Esc from a given part, picking the 20th, or posting a close before OK.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Kv.h"
#include "DatePickerTestSupport.h"
#include "dialogs/KvCalendar.h"
#include "dialogs/KvGetDate.h"
#include "dialogs/KvMsgBoxTestSupport.h"
#include "gui/XbpSLE.h"
#include "sys/Dates.h"
#include "win/Locale.h"

using datetest::CellOfDay;
using datetest::LookAtPicker;
using datetest::Picker;
using kv::KvCalendar;
using kv::KvGetDate;
using rt::Date;

namespace {

class GetDateTest : public boxtest::BoxTest {
protected:
    void SetUp() override
    {
        // The overrides are set before the fixture's own set-up and cleared after its tear-down,
        // so the fixture's windows are made and destroyed under the fixed clock and week.
        rt::SetNowOverride(rt::LocalNow{rt::DateFromYMD(2026, 12, 14), 0});
        rt::SetDesktopWeekOverride(rt::LocaleWeek{1, {6, 7}});
        BoxTest::SetUp();
    }
    void TearDown() override
    {
        BoxTest::TearDown();
        rt::SetDesktopWeekOverride(std::nullopt);
        rt::SetNowOverride(std::nullopt);
    }
};

// The ways a shown picker is answered; each value is carried out in Give.
enum class Answer { Ok, Cancel, EscOnOk, EscOnCalendar, EscOnYear, PickTwentiethThenOk, CloseThenOk };

void Give(const Picker& p, Answer a)
{
    switch (a) {
    // OK and Cancel are clicked at a point inside the button, 40 by 10.
    case Answer::Ok: kvtest::Click(p.ok, {40, 10}); break;
    case Answer::Cancel: kvtest::Click(p.cancel, {40, 10}); break;
    case Answer::EscOnOk: kvtest::SendKey(KEY_ESC, p.ok); break;
    case Answer::EscOnCalendar:
        // The focus is moved to the calendar before Esc is sent to it, as a user would have it
        // there.
        rt::SetAppFocus(p.cal->Calendar);
        kvtest::SendKey(KEY_ESC, p.cal->Calendar);
        break;
    case Answer::EscOnYear:
        rt::SetAppFocus(p.cal->YearSpin);
        kvtest::SendKey(KEY_ESC, p.cal->YearSpin);
        break;
    case Answer::PickTwentiethThenOk:
        // CellOfDay finds the calendar's cell for day 20 of the shown month.
        kvtest::Click(CellOfDay(*p.cal, 20), {5, 5});
        kvtest::Click(p.ok, {40, 10});
        break;
    case Answer::CloseThenOk:
        // A close is posted before OK; the case table expects OK's date back, so the close does
        // not end the picker as a cancel.
        rt::PostAppEvent(EVENT_CLOSE, {}, {}, p.dlg);
        kvtest::Click(p.ok, {40, 10});
        break;
    }
}

}  // namespace

TEST_F(GetDateTest, OkCancelAndEsc)
{
    // start is the date the picker opens on, with none meaning today; result is the date expected
    // back, with the empty date for Cancel and every Esc.
    struct Case {
        std::optional<Date> start;
        Answer answer;
        Date result;
    } cases[] = {
        {std::nullopt, Answer::Ok, rt::DateFromYMD(2026, 12, 14)},
        {rt::DateFromYMD(2025, 3, 9), Answer::Ok, rt::DateFromYMD(2025, 3, 9)},
        {rt::DateFromYMD(2025, 3, 9), Answer::PickTwentiethThenOk, rt::DateFromYMD(2025, 3, 20)},
        {rt::DateFromYMD(2025, 3, 9), Answer::Cancel, Date{}},
        {rt::DateFromYMD(2025, 3, 9), Answer::EscOnOk, Date{}},
        {rt::DateFromYMD(2025, 3, 9), Answer::EscOnCalendar, Date{}},
        {rt::DateFromYMD(2025, 3, 9), Answer::EscOnYear, Date{}},
        {rt::DateFromYMD(2025, 3, 9), Answer::CloseThenOk, rt::DateFromYMD(2025, 3, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        bool looked = false;
        Inside([&] {
            Picker p = LookAtPicker();
            // The picker must have its dialog, calendar and both buttons before it can be
            // answered.
            ASSERT_TRUE(p.dlg && p.cal && p.ok && p.cancel);
            EXPECT_EQ(p.focus, rt::PartRef(p.ok)) << "the focus starts on OK";
            EXPECT_EQ(p.dlg->modalState(), XBP_DISP_APPMODAL);
            looked = true;
            Give(p, c.answer);
        });
        // The position is given as a variable because KvGetDate rewrites it, as the next test
        // checks.
        rt::Point at{30, 40};
        EXPECT_EQ(KvGetDate(m_app->drawingArea(), at, "", c.start), c.result);
        EXPECT_TRUE(looked);
        EXPECT_TRUE(kvtest::HasFocus(m_mainButton)) << "the focus goes back";
    }
}

TEST_F(GetDateTest, TitleBarSizePositionAndTitle)
{
    struct Case {
        std::optional<bool> saveFocus;
        std::string title;
        bool titleBar;
        std::string groupTitle;
    } cases[] = {
        {std::nullopt, "", true, " Date "},
        {true, "   ", true, " Date "},
        {false, " Due ", false, " Due "},
    };
    for (const auto& c : cases) {
        // dialogSize is held as a point so width and height compare as one value.
        rt::Point dialogPos, dialogSize;
        rt::Size inner;
        bool titleBar = false;
        std::string group;
        Inside([&] {
            Picker p = LookAtPicker();
            ASSERT_TRUE(p.dlg);
            dialogPos = p.dlg->currentPos();
            dialogSize = {p.dlg->currentSize().w, p.dlg->currentSize().h};
            inner = p.da->currentSize();
            titleBar = p.dlg->titleBar;
            EXPECT_FALSE(p.dlg->sysMenu);
            EXPECT_EQ(p.dlg->title, "") << "the picker has no title text, with a title bar or without";
            EXPECT_EQ(p.cal->currentPos(), (rt::Point{0, 30}));
            EXPECT_EQ(p.cal->currentSize(), (rt::Size{210, 205}));
            EXPECT_EQ(p.ok->currentPos(), (rt::Point{23, 10}));
            EXPECT_EQ(p.cancel->currentPos(), (rt::Point{103, 10}));
            // The group box is the calendar's first child, and its caption shows the title given,
            // or " Date " when the title is empty or blank.
            auto box = std::dynamic_pointer_cast<rt::XbpStatic>(p.cal->childList().front());
            group = box ? box->caption.text() : "";
            Give(p, Answer::Cancel);
        });
        rt::Point at{30, 40};
        // A blank title with saveFocus keeps the title bar, while " Due " with saveFocus false
        // drops it.
        KvGetDate(m_app->drawingArea(), at, c.title, {}, c.saveFocus);
        // The drawing area's own offset in the window is not added: the window's position is.
        const rt::Point want{30 + m_app->currentPos().x, 40 + m_app->currentPos().y};
        EXPECT_EQ(at, want) << "the caller's position becomes the desktop position";
        EXPECT_EQ(dialogPos, want);
        EXPECT_EQ(titleBar, c.titleBar);
        // The title bar adds 20 to the height, 255 against 235, and the width is 216 either way.
        EXPECT_EQ(dialogSize, (rt::Point{216, c.titleBar ? 255 : 235}));
        EXPECT_EQ(inner, (rt::Size{210, 229})) << "the calendar has the same room either way";
        EXPECT_EQ(group, c.groupTitle);
    }
}

TEST_F(GetDateTest, DateFieldOpensThePickerOnFocus)
{
    const rt::Point fieldPos{200, 300};
    const rt::Size fieldSize{100, 20};
    // The field starts on 2026-06-01 and shows it in DtoC form once its events have run.
    auto field = kv::KvDateBox(m_app->drawingArea(), fieldPos, fieldSize, "", rt::DateFromYMD(2026, 6, 1));
    kvtest::DispatchFor(20);
    EXPECT_EQ(field->editBuffer(), rt::DtoC(rt::DateFromYMD(2026, 6, 1)));

    struct Case {
        Answer answer;
        Date startsOn;  // the picker's first date
        std::string text;  // the field afterwards
    } cases[] = {
        {Answer::PickTwentiethThenOk, rt::DateFromYMD(2026, 6, 1), rt::DtoC(rt::DateFromYMD(2026, 6, 20))},
        {Answer::Ok, rt::DateFromYMD(2026, 6, 20), rt::DtoC(rt::DateFromYMD(2026, 6, 20))},
        {Answer::Cancel, rt::DateFromYMD(2026, 6, 20), rt::DtoC(rt::DateFromYMD(2026, 6, 20))},
        // After a cancel the next pick starts from the first date again.
        {Answer::EscOnCalendar, rt::DateFromYMD(2026, 6, 1), rt::DtoC(rt::DateFromYMD(2026, 6, 20))},
        {Answer::Ok, rt::DateFromYMD(2026, 6, 1), rt::DtoC(rt::DateFromYMD(2026, 6, 1))},
    };
    // The field's own focus callback opens the picker; it is kept so the wrapper below can count
    // each opening and queue the look before calling it.
    const rt::Callback opensPicker = field->setInputFocus;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        int opened = 0;
        field->setInputFocus = [&](const rt::Value& a, const rt::Value& b, rt::XbpWindow* self) {
            ++opened;
            Inside([&] {
                Picker p = LookAtPicker();
                ASSERT_TRUE(p.dlg && p.cal);
                EXPECT_FALSE(p.dlg->titleBar);
                EXPECT_EQ(p.cal->getData(), c.startsOn);
                const rt::Point app = m_app->currentPos();
                // The picker opens 4 to the right of the field's left edge and 212 below the
                // field's lower edge, counted from the window's position: with the field at
                // 200,300 and 20 high, that is the window position plus 204,68.
                EXPECT_EQ(p.dlg->currentPos(),
                          (rt::Point{app.x + fieldPos.x + 4, app.y + fieldPos.y - fieldSize.h - 212}));
                Give(p, c.answer);
            });
            opensPicker(a, b, self);
        };
        // Headless, no window manager activates the window again when the
        // picker goes: the test does (real input checks the rest).
        rt::SetAppFocus(m_app);
        kvtest::DispatchFor(10);
        kvtest::SendKey(KEY_TAB, m_app);  // the field is the window's only tab stop
        // The picker has come and gone once the field has been opened once and no longer holds the
        // focus.
        ASSERT_TRUE(kvtest::RunUntil([&] { return opened == 1 && !kvtest::HasFocus(field); }));
        // Further events must not open the picker a second time.
        kvtest::DispatchFor(50);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(field->editBuffer(), c.text);
        EXPECT_EQ(rt::SetAppFocus(), rt::PartRef(m_app)) << "the window takes the focus, so the next click opens it again";
    }
}

