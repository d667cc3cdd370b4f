// The colour dialog: what it asks the system dialog, what it answers, and
// the custom colours it keeps from call to call.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <set>

#include "dialogs/KvColorDialog.h"
#include "gra/Colors.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "support/GuiTest.h"
#include "support/ScriptedAnswers.h"

using namespace rt;
using kvtest::ScriptedDialogs;

namespace {

// A custom colour table with every entry set to c.
CustomColors Filled(ColorRef c)
{
    CustomColors t;
    t.fill(c);
    return t;
}

// The table the tests expect whenever the dialog builds its custom colours from the standard set,
// as with content 12 or a negative content.
CustomColors Standard()
{
    return {0xFFFFFF, 0xFF0000, 0x0000FF, 0xB8B8FF, 0x00C800, 0xFFFF00, 0x00FFFF, 0xC0C0C0,
            0x000000, 0x800000, 0x000080, 0x6868FF, 0x008000, 0xC0C000, 0x0080C0, 0x808080};
}

class ColorDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test runs with this dialog as the application window, so a request made without a
        // parent can be checked against its drawing area.
        m_app = std::make_shared<XbpDialog>();
        m_app->create(AppDesktop(), {}, Point{10, 20}, Size{400, 300});
        SetAppWindow(m_app);
    }
    void TearDown() override { m_app->destroy(); }
    std::shared_ptr<XbpDialog> m_app;
};

}  // namespace

TEST_F(ColorDialog, AnswersTheChosenColourOrTheStartColourAfterCancel)
{
    // Records each request made to the system dialog and answers it with what was queued before
    // the call.
    ScriptedDialogs dialogs;
    struct Case {
        Value start;
        bool ok;
        ColorRef chosen;
        ColorRef askedStart;
        int result;
    } cases[] = {
        {Value::list({0, 0, 0}), false, 0, 0, RgbColor(0, 0, 0)},
        {Value::list({10, 20, 30}), false, 0, 0x1E140A, RgbColor(10, 20, 30)},
        {Value(0x1E140A), false, 0, 0x1E140A, RgbColor(10, 20, 30)},
        {Value(RgbColor(1, 2, 3)), false, 0, 0x030201, RgbColor(1, 2, 3)},
        {Value(), false, 0, 0, RgbColor(0, 0, 0)},
        {Value(), true, 0x0080FF, 0, RgbColor(255, 128, 0)},
        {Value::list({255, 255, 255}), true, 0x000001, 0xFFFFFF, RgbColor(1, 0, 0)},
    };
    // The start colour may be an RGB list or a packed number, and the request carries it packed
    // with red in the lowest byte: {10, 20, 30} is asked as 0x1E140A. A cancel returns the start
    // colour; an accepted 0x0080FF comes back as RgbColor(255, 128, 0).
    for (const Case& c : cases) {
        // Filled(0x123456) only fills the answer's custom table, which this test leaves unchecked.
        dialogs.answer(c.ok ? DialogAnswer::chooseColor(c.chosen, Filled(0x123456)) : DialogAnswer::cancel());
        EXPECT_EQ(kv::KvColorDialog(c.start, {}, {}, 10), c.result);
        const DialogRequest r = dialogs.requests().back();
        EXPECT_EQ(r.kind, DialogKind::Color);
        EXPECT_EQ(r.color, c.askedStart);
        // With no parent passed, the request is owned by the application window's drawing area.
        EXPECT_EQ(r.owner, PartRef(m_app->drawingArea()));
    }
}

TEST_F(ColorDialog, FullOpenOpensForbidsOrLeavesTheCustomPart)
{
    ScriptedDialogs dialogs;
    const struct {
        Value nFullOpen;
        int part;
    } cases[] = {{1, 1}, {-1, -1}, {0, 0}, {Value(), 0}, {2, 0}, {-2, 0}};
    // nFullOpen 1 and -1 pass through as the custom part; none, 0, 2 and -2 all give 0.
    for (const auto& c : cases) {
        kv::KvColorDialog({}, {}, c.nFullOpen);
        EXPECT_EQ(dialogs.requests().back().customPart, c.part);
    }
}

TEST_F(ColorDialog, CustomColoursAreBuiltKeptAndRebuilt)
{
    ScriptedDialogs dialogs;
    // The custom table sent with the latest request.
    const auto asked = [&] { return dialogs.requests().back().customColors; };
    CustomColors user = Standard();
    user[3] = 0x010203;

    kv::KvColorDialog({}, {}, {}, 12);  // rebuilt with the standard colours
    EXPECT_EQ(asked(), Standard());
    // The answer queued here serves the next call, whose request still carries the standard table;
    // the table it answers with is kept for later calls.
    dialogs.answer(DialogAnswer::chooseColor(0, user));
    kv::KvColorDialog({}, {}, {}, 0);  // kept; the user defines one
    EXPECT_EQ(asked(), Standard());
    kv::KvColorDialog({}, {}, {}, 2);  // the kept set, whatever the content asked
    EXPECT_EQ(asked(), user);
    dialogs.answer(DialogAnswer::cancel());
    // After a cancel, the next call with content 1 still sends the kept table.
    kv::KvColorDialog({}, {}, {}, 1);
    EXPECT_EQ(asked(), user);

    // The system colours: ascending, a repeated one white.
    kv::KvColorDialog({}, {}, {}, 11);
    const CustomColors system = asked();
    EXPECT_TRUE(std::is_sorted(system.begin(), system.end()));
    std::set<ColorRef> distinct;
    for (int n = 1; n <= 16; ++n) distinct.insert(GetSysColor(n));
    // The white count below tests the rule only if GetSysColor 1 to 16 repeats some colour.
    ASSERT_LT(distinct.size(), 16u) << "the runtime's scheme repeats colours";
    const auto whites = std::count(system.begin(), system.end(), 0xFFFFFFu);
    // Expected whites: one for each repeat (16 less the distinct count), plus one when white is
    // itself a system colour.
    EXPECT_EQ(std::size_t(whites), 16 - distinct.size() + distinct.count(0xFFFFFF));
    // Every distinct system colour still appears in the table.
    for (ColorRef c : distinct) EXPECT_NE(std::find(system.begin(), system.end(), c), system.end()) << c;

    // Contents of no meaning discard the table and build white.
    for (int content : {3, 9, 13, 25, -4}) {
        // A rebuild with 12 before each content makes the table being discarded a known one.
        kv::KvColorDialog({}, {}, {}, 12);
        kv::KvColorDialog({}, {}, {}, content);
        EXPECT_EQ(asked(), content < 0 ? Standard() : Filled(0xFFFFFF)) << content;
    }
}

// The real dialog: closed or open custom part, the custom colours shown, and
// what the user leaves in them kept for the next call.
TEST_F(ColorDialog, TheRealDialogShowsAndKeepsTheCustomColours)
{
    struct Seen {
        bool pickerVisible = false, defineEnabled = false, defineFound = false;
        QColor custom3, custom5, current;
    };
    // Queues a check for 50 ms later, inside the modal dialog's loop. It finds the visible
    // QColorDialog, records its picker, define button, custom boxes 3 and 5 and current colour,
    // then writes 9, 8, 7 into box 5. Last, it sets the picked colour and accepts or rejects.
    const auto answerOnce = [](Seen& seen, bool accept, QColor pick) {
        QTimer::singleShot(50, [&seen, accept, pick] {
            QColorDialog* dlg = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QColorDialog*>(w); d && d->isVisible()) dlg = d;
            if (!dlg) return;
            for (QWidget* w : dlg->findChildren<QWidget*>())
                if (QByteArray(w->metaObject()->className()).endsWith("QColorPicker"))
                    seen.pickerVisible = w->isVisible();
            if (auto* b = dlg->findChild<QPushButton*>(QStringLiteral("defineCustomColors"))) {
                seen.defineFound = true;
                seen.defineEnabled = b->isEnabled();
            }
            seen.custom3 = QColorDialog::customColor(3);
            seen.custom5 = QColorDialog::customColor(5);
            seen.current = dlg->currentColor();
            // Box 5 changes in every run, so the last part can tell which table the next dialog
            // shows.
            QColorDialog::setCustomColor(5, QColor(9, 8, 7));
            dlg->setCurrentColor(pick);
            if (accept) dlg->accept();
            else dlg->reject();
        });
    };
    Seen basic, full, forbidden;
    answerOnce(basic, true, QColor(200, 100, 50));
    // Content 12 builds the standard table, and nFullOpen 0 leaves the custom part closed but
    // allowed.
    EXPECT_EQ(kv::KvColorDialog(Value::list({1, 2, 3}), {}, 0, 12), RgbColor(200, 100, 50));
    EXPECT_EQ(basic.current, QColor(1, 2, 3));
    // Qt counts its boxes down the columns: its fourth is the second of the lower row, box 10.
    EXPECT_EQ(basic.custom3, QColor(0, 0, 128)) << "the standard dark blue";
    EXPECT_FALSE(basic.pickerVisible);
    EXPECT_TRUE(basic.defineFound && basic.defineEnabled);

    answerOnce(full, false, QColor(0, 0, 0));
    // A cancel returns the start colour; with the custom part opened, the define button is gone.
    EXPECT_EQ(kv::KvColorDialog(Value::list({4, 5, 6}), {}, 1, 0), RgbColor(4, 5, 6));
    EXPECT_TRUE(full.pickerVisible);
    EXPECT_FALSE(full.defineFound);

    // The colour the user defined in the confirmed dialog is shown again,
    // from the library's table, not from what the system dialog remembers.
    QColorDialog::setCustomColor(5, Qt::white);
    answerOnce(forbidden, false, QColor(0, 0, 0));
    kv::KvColorDialog({}, {}, -1, 0);
    EXPECT_FALSE(forbidden.pickerVisible);
    EXPECT_TRUE(forbidden.defineFound);
    EXPECT_FALSE(forbidden.defineEnabled);
    EXPECT_EQ(forbidden.custom5, QColor(9, 8, 7));
}

// The custom part opened with its button (which takes the focus and is then
// disabled): Enter still confirms the colour the user picked.
TEST_F(ColorDialog, EnterAfterOpeningTheCustomPartConfirmsTheColour)
{
    bool okFocusedBeforeEnter = false;
    QTimer::singleShot(50, [&okFocusedBeforeEnter] {
        QColorDialog* dlg = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QColorDialog*>(w); d && d->isVisible()) dlg = d;
        if (!dlg) return;
        auto* open = dlg->findChild<QPushButton*>(QStringLiteral("defineCustomColors"));
        QWidget* target = nullptr;
        if (open) {
            dlg->activateWindow();
            // Focusing the button as a click would, then pressing it, opens the custom part.
            open->setFocus(Qt::MouseFocusReason);  // as a click gives it
            open->click();
            dlg->setCurrentColor(QColor(77, 23, 74));
            // Return goes to whichever widget holds the focus once the button is disabled; the
            // test expects the OK button.
            target = QApplication::focusWidget();
        }
        if (target) {
            if (auto* box = dlg->findChild<QDialogButtonBox*>())
                okFocusedBeforeEnter = target == box->button(QDialogButtonBox::Ok);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        }
        // If Return did not close the dialog, rejecting it lets the modal call return.
        if (dlg->isVisible()) dlg->reject();
    });
    EXPECT_EQ(kv::KvColorDialog(Value::list({0, 0, 0}), {}, 0, 12), RgbColor(77, 23, 74));
    EXPECT_TRUE(okFocusedBeforeEnter);
}
