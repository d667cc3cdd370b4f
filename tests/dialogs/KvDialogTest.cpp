// The dialog factory, the sibling helpers and the modal pattern.
#include "KvMsgBoxTestSupport.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/KvDialog.h"
#include "dialogs/KvMsgBox.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpSLE.h"

using namespace rt;
using boxtest::BoxTest;

// Runs the dialog tests on the window, main button and driver of the message-box fixture.
class Dialogs : public BoxTest {
protected:
    // Makes a 60 by 22 part of type T at pos inside parent, to serve as a sibling or a field.
    template <class T>
    std::shared_ptr<T> Make(const PartRef& parent, Point pos)
    {
        auto p = std::make_shared<T>();
        p->create(parent, {}, pos, Size{60, 22});
        return p;
    }
    // The loop of a dialog made by KvDialog, run through its modal object as the library's boxes run it.
    static Value RunLoop(const std::shared_ptr<XbpDialog>& dlg)
    {
        rt::ModalDialog modal(dlg);
        return kv::KvModalLoop(modal);
    }
};

TEST_F(Dialogs, DefaultDialogLiesOverTheApplicationWindowModalWithTheFocus)
{
    // With no arguments the dialog takes the application window's place and size.
    auto dlg = kv::KvDialog();
    EXPECT_EQ(dlg->status(), XBP_STAT_CREATE);
    EXPECT_EQ(dlg->currentPos(), m_app->currentPos());
    EXPECT_EQ(dlg->currentSize(), m_app->currentSize());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->modalState(), XBP_DISP_APPMODAL);
    EXPECT_EQ(dlg->setParent(), AppDesktop());
    EXPECT_EQ(dlg->setOwner(), PartRef(m_app));
    EXPECT_TRUE(dlg->titleBar);
    EXPECT_TRUE(dlg->sysMenu);
    EXPECT_FALSE(dlg->taskList);
    EXPECT_EQ(dlg->border, 12);
    // The new dialog takes the input focus.
    EXPECT_EQ(SetAppFocus(), PartRef(dlg));
    // Esc closes it and the focus goes back.
    kvtest::SendKey(KEY_ESC, dlg);
    // Esc ends the loop with nil, since nothing was given to done().
    EXPECT_TRUE(RunLoop(dlg).isNil()) << "nothing was given to done()";
    EXPECT_EQ(dlg->status(), XBP_STAT_INIT);
    EXPECT_EQ(dlg->modalState(), XBP_DISP_MODELESS);
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

TEST_F(Dialogs, TitleBarAndBorderFollowTheArguments)
{
    // A title of blanks alone gives no title bar, like an empty one, while a task list or a system
    // menu gives one even with no title; no border argument gives 12 and a border of 0 gives the
    // runtime's BorderSizing.
    struct Case {
        std::optional<bool> taskList, sysMenu;
        std::string title;
        Value border;
        bool titleBar;
        int wantBorder;
    } cases[] = {
        {false, false, "", {}, false, 12},
        {false, false, "   ", {}, false, 12},
        {false, false, "Title", {}, true, 12},
        {true, false, "", {}, true, 12},
        {false, true, "", 9, true, 9},
        {{}, {}, "", 0, true, XbpDialog::BorderSizing},  // 0: the runtime's own border
    };
    for (const auto& c : cases) {
        auto dlg = kv::KvDialog({}, {}, Point{0, 0}, Size{200, 100}, {}, false, c.title, false, c.taskList, c.sysMenu,
                                c.border);
        EXPECT_EQ(dlg->titleBar, c.titleBar) << "title '" << c.title << "'";
        EXPECT_EQ(dlg->border, c.wantBorder) << "title '" << c.title << "'";
        // Dialogs made with these arguments are not shown.
        EXPECT_FALSE(dlg->isVisible());
        dlg->destroy();
    }
}

TEST_F(Dialogs, ModalDialogIgnoresTheParentAndOwnerGiven)
{
    auto other = std::make_shared<XbpDialog>();
    other->create(AppDesktop(), {}, Point{0, 0}, Size{300, 200});
    // A parent and owner are passed; the checks below show the dialog still goes on the desktop,
    // owned by the application window, while its position is kept.
    auto dlg = kv::KvDialog(other->drawingArea(), other, Point{5, 5}, Size{100, 80});
    EXPECT_EQ(dlg->setParent(), AppDesktop());
    EXPECT_EQ(dlg->setOwner(), PartRef(m_app));
    EXPECT_EQ(dlg->currentPos(), (Point{5, 5}));
    // Nothing of the application window was disabled: the dialog is a desktop child.
    EXPECT_TRUE(m_mainButton->isEnabled());
    // The close is queued first, so the loop ends as soon as it dispatches it.
    PostAppEvent(EVENT_CLOSE, {}, {}, dlg);
    RunLoop(dlg);
    other->destroy();
}

TEST_F(Dialogs, ModalDialogTakesTheInputFromOtherWindows)
{
    auto dlg = kv::KvDialog({}, {}, Point{100, 100}, Size{200, 150});
    int dialogKeys = 0;
    auto inner = std::make_shared<XbpSLE>();
    inner->create(dlg->drawingArea(), {}, Point{10, 10}, Size{100, 22});
    inner->keyboard = [&](const Value&, const Value&, XbpWindow*) { ++dialogKeys; };
    // The click on the main button and the key for the field are queued before the loop runs, so
    // the counts below show which of them it delivered.
    kvtest::Click(m_mainButton, {5, 5});
    kvtest::SendKey('x', inner);
    PostAppEvent(EVENT_CLOSE, {}, {}, dlg);
    RunLoop(dlg);
    EXPECT_EQ(m_mainClicks, 0);
    EXPECT_EQ(dialogKeys, 1);
}

TEST_F(Dialogs, OnlyEscClosesThroughTheKeyboard)
{
    auto dlg = kv::KvDialog({}, {}, Point{100, 100}, Size{200, 150});
    std::vector<int> seen;
    // Plain text, Enter and F1 are each sent to the dialog and must all leave it open.
    for (int key : {int('a'), KEY_ENTER, KEY_F1}) {
        kvtest::SendKey(key, dlg);
        Value mp1, mp2;
        PartRef target;
        // Drains the queue by hand, dispatching each event to its target, until AppEvent gives 0
        // within its wait of 5.
        for (int n; (n = AppEvent(mp1, mp2, target, 5)) != 0;) {
            seen.push_back(n);
            target->handleEvent(n, mp1, mp2);
        }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), EVENT_CLOSE), 0);
    EXPECT_EQ(dlg->status(), XBP_STAT_CREATE);
    kvtest::SendKey(KEY_ESC, dlg);
    RunLoop(dlg);
    EXPECT_EQ(dlg->status(), XBP_STAT_INIT);
}

TEST_F(Dialogs, FocusComesBackEvenAfterItMovedInside)
{
    auto dlg = kv::KvDialog({}, {}, Point{100, 100}, Size{200, 150});
    auto field = std::make_shared<XbpSLE>();
    field->create(dlg->drawingArea(), {}, Point{10, 10}, Size{100, 22});
    // The focus is moved to a field inside the dialog before it closes.
    SetAppFocus(field);
    kvtest::DispatchFor(10);
    ASSERT_EQ(SetAppFocus(), PartRef(field));
    PostAppEvent(EVENT_CLOSE, {}, {}, dlg);
    RunLoop(dlg);
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

TEST_F(Dialogs, SiblingHelpersWorkInsideAParentButNotOnTheDesktop)
{
    auto area = m_app->drawingArea();
    auto a = Make<XbpSLE>(area, {10, 100});
    auto b = Make<XbpSLE>(area, {10, 130});
    // Disabling a part's siblings leaves the part itself enabled and disables every other child of
    // its parent, the main button included.
    kv::KvDisableSiblings(a);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(m_mainButton->isEnabled());
    kv::KvEnableSiblings(a);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_TRUE(m_mainButton->isEnabled());

    auto lone = std::make_shared<XbpDialog>();
    lone->create(AppDesktop(), {}, Point{0, 0}, Size{100, 100});
    // A dialog on the desktop has the application window as a sibling, yet that window stays
    // enabled.
    kv::KvDisableSiblings(lone);
    EXPECT_TRUE(m_app->isEnabled());
    lone->destroy();
}

TEST_F(Dialogs, ClosingAModelessDialogEnablesItsSiblings)
{
    auto area = m_app->drawingArea();
    auto field = Make<XbpSLE>(area, {10, 100});
    // The field starts disabled so its enabling on close can be seen.
    field->disable();
    // Made with a parent and no modal flag, the dialog lies in the window's drawing area and is
    // modeless.
    auto dlg = kv::KvDialog(area, {}, Point{100, 100}, Size{200, 150}, {}, true, "", false);
    EXPECT_EQ(dlg->setParent(), area);
    EXPECT_EQ(dlg->modalState(), XBP_DISP_MODELESS);
    EXPECT_FALSE(field->isEnabled()) << "making it disables nothing";
    EXPECT_TRUE(m_mainButton->isEnabled());
    PostAppEvent(EVENT_CLOSE, {}, {}, dlg);
    // A modeless dialog has no loop of its own, so the test runs the application's loop to deliver
    // the close.
    RunEventLoop();
    EXPECT_TRUE(field->isEnabled()) << "closing it enables every sibling";
}

TEST_F(Dialogs, ModalPatternShowsASmallDialogUntilEsc)
{
    std::shared_ptr<XbpDialog> seen;
    Inside([&] {
        // The dialog shown by KvModal holds the focus, which is how the test finds it.
        seen = std::dynamic_pointer_cast<XbpDialog>(SetAppFocus());
        if (seen) kvtest::SendKey(KEY_ESC, seen);
    });
    kv::KvModal("");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->currentSize(), (Size{200, 100}));
    EXPECT_EQ(seen->currentPos(), m_app->currentPos());
    EXPECT_FALSE(seen->sysMenu);
    EXPECT_EQ(seen->status(), XBP_STAT_INIT);
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

TEST_F(Dialogs, LoopEndsOnTheFirstCloseWhateverItWasFor)
{
    auto dlg = kv::KvDialog({}, {}, Point{100, 100}, Size{200, 150});
    // Three events are queued around a close that has no target; the loop must eat the first, stop
    // at the close, and leave the last in the queue.
    PostAppEvent(EVENT_USER + 1, {}, {}, m_app);
    PostAppEvent(EVENT_CLOSE);  // no target: the desktop's
    PostAppEvent(EVENT_USER + 2, {}, {}, m_app);
    {
        rt::ModalDialog modal(dlg);
        kv::KvModalLoop(modal);
        EXPECT_EQ(dlg->status(), XBP_STAT_CREATE) << "a close for another part leaves the dialog";
        Value mp1, mp2;
        PartRef target;
        EXPECT_EQ(AppEvent(mp1, mp2, target, 5), EVENT_USER + 2);
    }
    // No modal dialog outlives the call that showed it: input would stay shut out with no loop of its own.
    EXPECT_NE(dlg->status(), XBP_STAT_CREATE);
    EXPECT_EQ(dlg->modalState(), XBP_DISP_MODELESS);
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

// An error out of another part's callback while a box is up is shown over
// the box; the box stays, modal, takes the keys again and answers, and then
// goes with the focus given back.
TEST_F(Dialogs, AnErrorOutOfACallbackUnderABoxLeavesTheBoxWorking)
{
    // A button whose action throws; its activation is posted while a message box is up.
    auto thrower = Make<XbpPushButton>(m_app->drawingArea(), {10, 100});
    thrower->activate = [](const Value&, const Value&, XbpWindow*) { throw std::runtime_error("from a callback"); };
    std::shared_ptr<XbpDialog> box;
    std::vector<std::string> shown;
    bool boxModalAfter = false, answered = false;
    // Each call does one stage and then posts a click on the driver to be called again by
    // whichever loop is running: the message box's, then the error box's, then the message box's
    // once more.
    std::function<void()> step = [&] {
        if (!box) {  // in the box's loop: the error comes
            box = boxtest::Look().dlg;
            PostAppEvent(EVENT_ACTIVATE, {}, {}, thrower);
        } else if (shown.empty()) {  // in the error box's loop, once it shows
            if (const PartRef err = kvtest::ShownBox("Error", &shown)) PostAppEvent(EVENT_CLOSE, {}, {}, err);
        } else {  // back in the box's loop
            const boxtest::BoxView v = boxtest::Look();
            // Records whether the message box came back as the box up, modal again.
            boxModalAfter = v.dlg == box && box->modalState() == XBP_DISP_APPMODAL;
            if (v.dlg == box && !v.buttons.empty()) {
                answered = true;
                boxtest::Key(v, KEY_ENTER);
                return;
            }
        }
        // Waiting is done by posting the driver's click again, so the stages take turns with the
        // events they caused.
        PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver);  // look again
    };
    Inside(step);
    kv::KvMsgBox("Anything");
    ASSERT_TRUE(box);
    // The error box is expected to show this one line of text.
    EXPECT_EQ(shown, std::vector<std::string>{"A run-time error stopped a button's action: from a callback"});
    EXPECT_TRUE(boxModalAfter) << "the box is modal again once the error box is closed";
    EXPECT_TRUE(answered);
    EXPECT_NE(box->status(), XBP_STAT_CREATE);
    EXPECT_EQ(box->modalState(), XBP_DISP_MODELESS);
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
    // A click after the box goes must reach the main button again, showing input is no longer shut
    // out.
    kvtest::Click(m_mainButton, {5, 5});
    EXPECT_TRUE(kvtest::RunUntil([&] { return m_mainClicks == 1; })) << "the application takes input again";
}
