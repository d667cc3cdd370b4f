/*
 * Tests the runtime's application event queue: events posted with PostAppEvent and taken with
 * AppEvent, nested loops, posting from another thread, modal windows holding input back, the
 * focus, and the message and yes/no boxes. Each test makes a dialog with MakeWindow and drives it
 * with posted events or with native input from the kvtest helpers. It then dispatches for a few
 * milliseconds, checks what the callbacks saw, and destroys the dialog. RunLoop has the shape of
 * an application's own loop. Tests that need a box to run its own loop post a click to a small
 * driver static first; the driver's callback runs inside that inner loop and answers the box from
 * there.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <thread>

#include <QDialog>
#include <QMenu>
#include <QWindow>

#include "gui/App.h"
#include "gui/Native.h"
#include "gui/WorkBoxes.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMenu.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpSLE.h"
#include "gui/XbpStatic.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {

// The dialog, and its drawing area, which is the parent for the parts a test puts on the window.
struct Window {
    std::shared_ptr<XbpDialog> dlg;
    std::shared_ptr<XbpIWindow> da;
};

// The dispatch happens before the dialog is handed back, so a new window's own notices are out of
// the queue before the test posts or counts anything.
Window MakeWindow(Point pos = {10, 10}, Size size = {300, 200})
{
    Window w;
    w.dlg = std::make_shared<XbpDialog>();
    w.dlg->title = "test";
    w.dlg->create(AppDesktop(), {}, pos, size);
    w.da = w.dlg->drawingArea();
    kvtest::DispatchFor(10);  // the focus notices of the new window
    return w;
}

// A part of type T made with no step between new and create. A part that needs a setting before
// create, such as tabstop, is made by hand instead, as TabMovesAmongTabstopParts does.
template <class T>
std::shared_ptr<T> Make(const PartRef& parent, Point pos, Size size)
{
    auto p = std::make_shared<T>();
    p->create(parent, {}, pos, size);
    return p;
}

// A loop of the library's shape: take, dispatch, stop on EVENT_CLOSE.
void RunLoop(std::vector<int>* seen = nullptr)
{
    Value mp1, mp2;
    PartRef target;
    int n = 0;
    // n starts at 0, so the loop runs at least once. The close is recorded and dispatched before
    // the test ends the loop, so a close callback still runs.
    while (n != EVENT_CLOSE) {
        n = AppEvent(mp1, mp2, target);
        if (seen) seen->push_back(n);
        // An event that has no target is only recorded, never dispatched.
        if (target) target->handleEvent(n, mp1, mp2);
    }
}

// The process's user plus system CPU time, in seconds, from getrusage. For example, 0 s of user
// time with 30000 µs and 0 s of system time with 20000 µs gives 0.05.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

TEST(EventLoop, NestedLoopEndsOnCloseAndOuterLoopGoesOn)
{
    Window w = MakeWindow();
    auto button = Make<XbpPushButton>(w.da, {10, 10}, {80, 24});
    std::vector<int> inner;
    bool innerDone = false;
    // When this runs, the queue already holds EVENT_USER+2 and the first close from below. The two
    // events posted here go behind them, so the inner loop ends on the outer close and leaves
    // EVENT_USER+1 and this close to the outer loop.
    button->activate = [&](const Value&, const Value&, XbpWindow*) {
        PostAppEvent(EVENT_USER + 1, {}, {}, w.dlg);
        PostAppEvent(EVENT_CLOSE, {}, {}, w.dlg);
        RunLoop(&inner);
        innerDone = true;
    };
    PostAppEvent(EVENT_ACTIVATE, {}, {}, button);
    PostAppEvent(EVENT_USER + 2, {}, {}, w.dlg);
    PostAppEvent(EVENT_CLOSE, {}, {}, w.dlg);
    std::vector<int> outer;
    RunLoop(&outer);
    // innerDone is set only after the inner RunLoop returned, so it shows that the nested loop
    // ended rather than hung.
    ASSERT_TRUE(innerDone);
    // The innermost loop takes every event, in order, up to the first close;
    // the outer loop then goes on with the rest.
    EXPECT_EQ(inner, (std::vector<int>{EVENT_USER + 2, EVENT_CLOSE}));
    EXPECT_EQ(outer, (std::vector<int>{EVENT_ACTIVATE, EVENT_USER + 1, EVENT_CLOSE}));
    w.dlg->destroy();
}

TEST(EventLoop, EventsFromAnotherThreadArriveCompleteAndInOrder)
{
    Window w = MakeWindow();
    constexpr int kCount = 2000;
    std::thread worker([&] {
        // Each event carries its index twice, once as mp1 and once inside a list in mp2, so a
        // lost, reordered or torn event shows in the checks below.
        for (int i = 0; i < kCount; ++i) PostAppEvent(EVENT_USER + 5, i, Value::list({i, "x"}), w.dlg);
        PostAppEvent(EVENT_CLOSE, {}, {}, w.dlg);
    });
    int expected = 0;
    bool complete = true;
    Value mp1, mp2;
    PartRef target;
    // Events other than EVENT_USER+5, such as the window's own notices, are skipped. expected
    // counts only the worker's events, so it reaches kCount only if none was lost.
    for (int n = 0; n != EVENT_CLOSE;) {
        n = AppEvent(mp1, mp2, target);
        if (n != EVENT_USER + 5) continue;
        complete = complete && target == w.dlg && mp1.number() == expected && mp2.at(0).number() == expected &&
                   mp2.at(1).text() == "x";
        ++expected;
    }
    // The loop ended on the worker's close, which it posts after all 2000 events, so the join does
    // not wait on posting.
    worker.join();
    EXPECT_EQ(expected, kCount);
    EXPECT_TRUE(complete);
    w.dlg->destroy();
}

TEST(EventLoop, WaitingForAnEventUsesNoCpu)
{
    Window w = MakeWindow();
    double before = CpuSeconds();
    Value mp1, mp2;
    PartRef target;
    int n = AppEvent(mp1, mp2, target, 50);  // half a second with nothing to do
    double used = CpuSeconds() - before;
    // 0 with an empty target is what AppEvent answers when its wait runs out with nothing queued.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(target, nullptr);
    // The bound is a tenth of the half second waited. A wait that polled instead of blocking would
    // use most of that time.
    EXPECT_LT(used, 0.05) << "the wait spun";
    w.dlg->destroy();
}

TEST(EventLoop, KeyReachesFieldOnlyThroughHandleEvent)
{
    Window w = MakeWindow();
    auto field = Make<XbpSLE>(w.da, {10, 100}, {150, 22});
    SetAppFocus(field);
    kvtest::PumpNative();
    // A loop that takes the key and does not hand it on.
    kvtest::SendText("ab", field);
    Value mp1, mp2;
    PartRef target;
    int swallowed = 0;
    // Drains the queue until AppEvent answers 0 on its timeout, counting keyboard events but never
    // calling handleEvent. "ab" gives two EVENT_KEYBOARD events, and the field's buffer stays
    // empty.
    for (int n; (n = AppEvent(mp1, mp2, target, 5)) != 0;) swallowed += n == EVENT_KEYBOARD;
    EXPECT_EQ(swallowed, 2);
    EXPECT_EQ(field->editBuffer(), "");
    // Handed on, it arrives.
    kvtest::SendText("cd", field);
    // DispatchFor hands each event on, so "cd" reaches the field through handleEvent.
    kvtest::DispatchFor(50);
    EXPECT_EQ(field->editBuffer(), "cd");
    w.dlg->destroy();
}

TEST(EventLoop, KeyboardCallbackSeesCodesBeforeTheField)
{
    Window w = MakeWindow();
    auto field = Make<XbpSLE>(w.da, {10, 100}, {150, 22});
    std::vector<int> keys;
    field->keyboard = [&](const Value& key, const Value&, XbpWindow*) { keys.push_back(key.toInt()); };
    SetAppFocus(field);
    kvtest::SendKey('x', field);
    kvtest::SendKey(KEY_END, field);
    kvtest::SendKey(KEY_CTRL_ALT_E, field);
    // A shifted Esc in the 65536-offset range. The callback gets the same code unchanged, which
    // the expectation below writes with Esc as 27.
    kvtest::SendKey(KEY_ESC + 65536 + KEY_SHIFT_FLAG, field);
    kvtest::DispatchFor(50);
    EXPECT_EQ(keys, (std::vector<int>{'x', KEY_END, KEY_CTRL_ALT_E, 65536 + 27 + KEY_SHIFT_FLAG}));
    // Only the printable 'x' lands in the buffer. End moves the cursor, and the other two codes
    // insert nothing.
    EXPECT_EQ(field->editBuffer(), "x");
    w.dlg->destroy();
}

TEST(EventLoop, ApplicationModalDialogBlocksInputToOtherWindows)
{
    Window main = MakeWindow({0, 0}, {400, 300});
    auto mainButton = Make<XbpPushButton>(main.da, {10, 10}, {80, 24});
    int mainClicks = 0;
    mainButton->activate = [&](const Value&, const Value&, XbpWindow*) { ++mainClicks; };
    Window modal = MakeWindow({50, 50}, {200, 150});
    auto modalButton = Make<XbpPushButton>(modal.da, {10, 10}, {80, 24});
    int modalClicks = 0;
    modalButton->activate = [&](const Value&, const Value&, XbpWindow*) { ++modalClicks; };
    modal.dlg->setModalState(XBP_DISP_APPMODAL);

    // The click and the close box on the main window come while the other window is
    // application-modal, so both are refused. The click on the modal window's own button gets
    // through.
    kvtest::Click(mainButton, {5, 5});
    kvtest::CloseBox(main.dlg);
    kvtest::Click(modalButton, {5, 5});
    kvtest::DispatchFor(80);
    EXPECT_EQ(mainClicks, 0);
    EXPECT_EQ(modalClicks, 1);
    // The blocked window still paints.
    EXPECT_EQ(kvtest::Pixel(main.da, 200, 200), ColorRgb(SYSCLR_FACE));

    // Going back to modeless lifts the block without destroying the window, and the main button
    // answers again.
    modal.dlg->setModalState(XBP_DISP_MODELESS);
    kvtest::Click(mainButton, {5, 5});
    kvtest::DispatchFor(80);
    EXPECT_EQ(mainClicks, 1);
    modal.dlg->destroy();
    main.dlg->destroy();
}

// Input the user gave before a modal window opened, still queued when it
// opens (the second click of a double click on what opens it, keys typed
// ahead), stays out of the windows it holds back: a key goes to the modal
// window instead. Afterwards input comes again.
TEST(EventLoop, InputQueuedBeforeAModalWindowOpensStaysOutOfTheWindowsItHoldsBack)
{
    Window main = MakeWindow({0, 0}, {400, 300});
    auto face = Make<XbpStatic>(main.da, {10, 10}, {80, 24});
    std::vector<int> seen;
    const auto note = [&seen](int n) {
        return [&seen, n](const Value&, const Value&, XbpWindow*) { seen.push_back(n); };
    };
    face->lbDown = note(EVENT_LBDOWN);
    face->lbDblClick = note(EVENT_LBDBLCLICK);
    face->wheel = note(EVENT_WHEEL);
    std::shared_ptr<XbpDialog> modal;
    std::vector<int> modalKeys;
    // Only the first release opens the modal window. The guard keeps the double click's second
    // release from opening another.
    face->lbUp = [&](const Value&, const Value&, XbpWindow*) {
        seen.push_back(EVENT_LBUP);
        if (modal) return;
        modal = std::make_shared<XbpDialog>();
        modal->create(AppDesktop(), {}, Point{50, 50}, Size{200, 150});
        modal->keyboard = [&](const Value& key, const Value&, XbpWindow*) { modalKeys.push_back(key.toInt()); };
        modal->setModalState(XBP_DISP_APPMODAL);
    };
    auto field = Make<XbpSLE>(main.da, {10, 60}, {120, 22});
    field->keyboard = note(EVENT_KEYBOARD);
    SetAppFocus(field);
    kvtest::DispatchFor(20);
    // Drops whatever the callbacks saw while the focus was set up, so only the input below is
    // counted.
    seen.clear();

    // All three go into the queue before any is dispatched. The double click's second press, the
    // wheel and the key are still waiting when the first release opens the modal window.
    kvtest::DoubleClick(face, {5, 5});
    kvtest::Wheel(face, {5, 5}, 120);
    kvtest::SendKey('x', field);
    kvtest::DispatchFor(80);
    ASSERT_TRUE(modal);
    EXPECT_EQ(seen, (std::vector<int>{EVENT_LBDOWN, EVENT_LBUP})) << "only the click that opened it";
    EXPECT_EQ(field->editBuffer(), "");
    EXPECT_EQ(modalKeys, std::vector<int>{'x'}) << "the key typed ahead goes to the modal window";

    // Once the modal window is gone, a fresh click reaches face in full.
    modal->destroy();
    seen.clear();
    kvtest::Click(face, {5, 5});
    kvtest::DispatchFor(50);
    EXPECT_EQ(seen, (std::vector<int>{EVENT_LBDOWN, EVENT_LBUP}));
    main.dlg->destroy();
}

// A menu item chosen twice before the window its first choice opens has
// come up (typed ahead) runs once; chosen from the modal window's own menu
// it still runs.
TEST(EventLoop, AMenuChoiceQueuedBeforeAModalWindowOpensStaysOutOfTheWindowsItHoldsBack)
{
    Window main = MakeWindow({0, 0}, {400, 300});
    std::vector<std::shared_ptr<XbpDialog>> opened;
    int modalChoices = 0;
    auto menu = std::make_shared<XbpMenu>();
    menu->create(main.da);
    menu->addItem("~Settings");
    // Each choice that runs opens a new application-modal dialog, so the size of opened counts the
    // choices that got through.
    menu->itemSelected = [&](const Value&, const Value&, XbpWindow*) {
        auto modal = opened.emplace_back(std::make_shared<XbpDialog>());
        modal->create(AppDesktop(), {}, Point{50, 50}, Size{200, 150});
        modal->setModalState(XBP_DISP_APPMODAL);
    };
    // Triggers the menu's first action directly on its QMenu, with no pointer or key involved.
    const auto choose = [](const std::shared_ptr<XbpMenu>& m) {
        qobject_cast<QMenu*>(detail::WidgetOf(m.get()))->actions().at(0)->trigger();
    };
    // Both choices are made before any dispatch, so the second is already waiting when the first
    // opens the modal window.
    choose(menu);
    choose(menu);
    kvtest::DispatchFor(80);
    ASSERT_EQ(opened.size(), 1u);

    auto own = std::make_shared<XbpMenu>();
    // This menu belongs to the modal dialog itself, so its choice is not among the windows the
    // dialog holds back.
    own->create(opened[0]->drawingArea());
    own->addItem("~Reset");
    own->itemSelected = [&](const Value&, const Value&, XbpWindow*) { ++modalChoices; };
    choose(own);
    kvtest::DispatchFor(50);
    EXPECT_EQ(modalChoices, 1);

    opened[0]->destroy();
    // The first dialog is destroyed, so no modal window is left and this choice opens a second
    // one.
    choose(menu);
    kvtest::DispatchFor(50);
    EXPECT_EQ(opened.size(), 2u) << "once the modal window is gone the menu works again";
    for (const auto& modal : opened) modal->destroy();
    main.dlg->destroy();
}

TEST(EventLoop, EscReachesDialogWhileItsButtonHasTheFocus)
{
    Window w = MakeWindow();
    auto button = Make<XbpPushButton>(w.da, {10, 10}, {80, 24});
    int escapes = 0, activations = 0;
    w.dlg->keyboard = [&](const Value& key, const Value&, XbpWindow*) {
        if (key.toInt() == KEY_ESC) ++escapes;
    };
    button->activate = [&](const Value&, const Value&, XbpWindow*) { ++activations; };
    SetAppFocus(button);
    kvtest::PumpNative();
    // Without the focus on the button, the Esc below would not show routing past a focused part.
    ASSERT_TRUE(kvtest::HasFocus(button));
    kvtest::SendKey(KEY_ESC);
    kvtest::DispatchFor(50);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(activations, 0);
    // Enter goes to the focused button and activates it once. The escape count stays at 1.
    kvtest::SendKey(KEY_ENTER);
    kvtest::DispatchFor(50);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(escapes, 1);
    w.dlg->destroy();
}

TEST(EventLoop, CloseBoxOnlyPostsClose)
{
    Window w = MakeWindow();
    int closes = 0;
    w.dlg->close = [&](const Value&, const Value&, XbpWindow*) { ++closes; };
    kvtest::CloseBox(w.dlg);
    kvtest::PumpNative();
    EXPECT_TRUE(w.dlg->isVisible()) << "the close box closed the window by itself";
    EXPECT_EQ(closes, 0);
    Value mp1, mp2;
    PartRef target;
    // The close box only queued EVENT_CLOSE for the dialog. Handing it on below runs the close
    // callback, which here only counts, so the window stays shown; closing is left to the
    // callback.
    EXPECT_EQ(AppEvent(mp1, mp2, target, 10), EVENT_CLOSE);
    EXPECT_EQ(target, w.dlg);
    target->handleEvent(EVENT_CLOSE, mp1, mp2);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(w.dlg->isVisible());
    w.dlg->destroy();
}

TEST(EventLoop, EventsForDestroyedPartsAreDropped)
{
    Window w = MakeWindow();
    int hits = 0;
    {
        auto doomed = Make<XbpStatic>(w.da, {0, 0}, {20, 20});
        doomed->lbDown = [&](const Value&, const Value&, XbpWindow*) { ++hits; };
        // A native press and a posted event are both queued for doomed before it is destroyed.
        kvtest::Press(doomed, {1, 1});
        PostAppEvent(EVENT_USER, {}, {}, doomed);
        doomed->destroy();
    }
    PostAppEvent(EVENT_USER + 9, {}, {}, w.dlg);
    Value mp1, mp2;
    PartRef target;
    // AppEvent passes over both and answers the later event for the dialog. hits stays 0, so the
    // press never reached the callback.
    EXPECT_EQ(AppEvent(mp1, mp2, target, 20), EVENT_USER + 9);
    EXPECT_EQ(hits, 0);
    w.dlg->destroy();
}

TEST(EventLoop, DialogMayDestroyItselfInItsCloseCallback)
{
    Window w = MakeWindow();
    auto child = Make<XbpStatic>(w.da, {0, 0}, {20, 20});
    // The dialog destroys itself from inside the handling of its own close.
    w.dlg->close = [](const Value&, const Value&, XbpWindow* self) { self->destroy(); };
    std::weak_ptr<XbpDialog> weak = w.dlg;
    PostAppEvent(EVENT_CLOSE, {}, {}, w.dlg);
    PostAppEvent(EVENT_USER, {}, {}, child);
    // Drops the test's strong references, so weak can only expire if the runtime also let the
    // dialog go.
    w = {};
    RunLoop();
    Value mp1, mp2;
    PartRef target;
    // The event for the child was posted after the close. By the time it would come up, the child
    // was destroyed with its dialog, so it is dropped.
    EXPECT_EQ(AppEvent(mp1, mp2, target, 5), 0) << "an event for a destroyed child was delivered";
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(child->status(), XBP_STAT_INIT);
}

TEST(EventLoop, PostWithoutTargetGoesToTheDesktopAndClosesNothing)
{
    Window w = MakeWindow();
    int closes = 0;
    w.dlg->close = [&](const Value&, const Value&, XbpWindow*) { ++closes; };
    SetAppWindow(w.dlg);
    // With no target, the close is delivered to no part. The app window set above is not closed:
    // RunLoop sees the event, but the dialog's close callback never runs.
    PostAppEvent(EVENT_CLOSE);
    std::vector<int> seen;
    RunLoop(&seen);
    EXPECT_EQ(seen, std::vector<int>{EVENT_CLOSE});
    EXPECT_EQ(closes, 0);
    w.dlg->destroy();
}

TEST(EventLoop, LastAppEventIsReadableFromAnotherThread)
{
    Window w = MakeWindow();
    PostAppEvent(EVENT_USER + 3, "a", "b", w.dlg);
    Value mp1, mp2;
    PartRef target;
    ASSERT_EQ(AppEvent(mp1, mp2, target, 10), EVENT_USER + 3);
    // ThreadID answers 1 on the GUI thread, and that number names this thread's last event for
    // LastAppEvent below.
    int gui = ThreadID();
    EXPECT_EQ(gui, 1);
    std::atomic<int> seen{0};
    std::string text;
    PartRef seenTarget;
    std::thread([&] {
        Value a, b;
        // Reads, from another thread, the last event the GUI thread took, with both parameters and
        // the target. The join comes before the checks, so text and seenTarget are already
        // written.
        seen = LastAppEvent(a, b, seenTarget, gui);
        text = a.text() + b.text();
    }).join();
    EXPECT_EQ(seen, EVENT_USER + 3);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(seenTarget, w.dlg);
    w.dlg->destroy();
}

TEST(EventLoop, MotionWithoutButtonsAndCaptureOutsideThePart)
{
    Window w = MakeWindow();
    auto a = Make<XbpStatic>(w.da, {10, 10}, {40, 40});
    auto b = Make<XbpStatic>(w.da, {100, 10}, {40, 40});
    std::vector<std::pair<int, int>> moves;
    a->motion = [&](const Value& pos, const Value&, XbpWindow*) {
        moves.emplace_back(pos.at(0).toInt(), pos.at(1).toInt());
    };
    kvtest::Move(a, {5, 6});
    // Motion with no button down still reaches a's motion callback, in a's own coordinates.
    kvtest::DispatchFor(30);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(5, 6));
    a->captureMouse(true);
    // Under capture, motion over b is reported to a in a's coordinates. b's origin at x 100 less
    // a's at 10 gives 90, and both sit at y 10, giving 0.
    kvtest::Move(b, {0, 0});  // 90 pixels right of a's origin
    kvtest::DispatchFor(30);
    a->captureMouse(false);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1], std::make_pair(90, 0));
    w.dlg->destroy();
}

TEST(EventLoop, SetAppFocusAnswersThePreviousFocus)
{
    Window w = MakeWindow();
    auto one = Make<XbpPushButton>(w.da, {10, 10}, {80, 24});
    auto two = Make<XbpPushButton>(w.da, {100, 10}, {80, 24});
    SetAppFocus(one);
    EXPECT_EQ(SetAppFocus(two), one);
    // Called with no part, SetAppFocus answers the current focus. Other tests use it this way to
    // find a box's focused button.
    EXPECT_EQ(SetAppFocus(), two);
    w.dlg->destroy();
}

TEST(EventLoop, TabMovesAmongTabstopParts)
{
    Window w = MakeWindow();
    auto first = std::make_shared<XbpPushButton>();
    // tabstop must be set before create, so this part is made by hand instead of with Make.
    first->tabstop = true;
    first->create(w.da, {}, Point{10, 10}, Size{80, 24});
    // No tabstop, so Tab skips this button.
    auto skipped = Make<XbpPushButton>(w.da, {100, 10}, {80, 24});
    auto third = std::make_shared<XbpSLE>();
    third->tabstop = true;
    third->create(w.da, {}, Point{10, 60}, Size{80, 24});
    SetAppFocus(first);
    kvtest::SendKey(KEY_TAB);
    kvtest::DispatchFor(30);
    EXPECT_TRUE(kvtest::HasFocus(third));
    // A Tab posted to the dialog moves on as well.
    PostAppEvent(EVENT_KEYBOARD, KEY_TAB, {}, w.dlg);
    kvtest::DispatchFor(30);
    EXPECT_TRUE(kvtest::HasFocus(first));
    // Shift+Tab in the 65536-offset range goes backwards from first and wraps around to third.
    kvtest::SendKey(65536 + KEY_TAB + KEY_SHIFT_FLAG);
    kvtest::DispatchFor(30);
    EXPECT_TRUE(kvtest::HasFocus(third));
    w.dlg->destroy();
}

TEST(EventLoop, DestroyingAPartInsideAModalDialogKeepsItModal)
{
    Window main = MakeWindow({0, 0}, {400, 300});
    auto mainButton = Make<XbpPushButton>(main.da, {10, 10}, {80, 24});
    int mainClicks = 0;
    mainButton->activate = [&](const Value&, const Value&, XbpWindow*) { ++mainClicks; };
    Window modal = MakeWindow({50, 50}, {200, 150});
    modal.dlg->setModalState(XBP_DISP_APPMODAL);
    // A part made and destroyed again, as a measuring static is.
    auto inner = Make<XbpStatic>(modal.da, {10, 40}, {80, 20});
    inner->destroy();

    kvtest::Click(mainButton, {5, 5});
    kvtest::DispatchFor(80);
    EXPECT_EQ(mainClicks, 0);
    // Destroying a part made inside the modal dialog leaves the dialog's modal state as it was.
    EXPECT_EQ(modal.dlg->modalState(), XBP_DISP_APPMODAL);
    modal.dlg->setModalState(XBP_DISP_MODELESS);
    modal.dlg->destroy();
    main.dlg->destroy();
}

// A box asked while a toolkit dialog is the innermost modal window (a file
// dialog asking whether to delete) is that dialog's, not the main window's.
TEST(EventLoop, ABoxAskedOverAToolkitDialogIsOwnedByIt)
{
    Window w = MakeWindow();
    // Keeps the current app window so it can be put back at the end.
    const PartRef app = SetAppWindow();
    SetAppWindow(w.dlg);
    auto* toolkit = new QDialog(detail::WidgetOf(w.dlg)->window());  // goes with the window
    toolkit->show();
    // Registers the toolkit dialog as the innermost modal window, so the box AskYesNo opens takes
    // it as its owner.
    detail::PushModalWindow(toolkit);
    QWindow* ownerOfBox = nullptr;
    QWindow* ownerOfPlainBox = nullptr;
    auto driver = Make<XbpStatic>(w.da, {200, 10}, {10, 10});
    // Runs inside AskYesNo's loop. SetAppFocus answers the box's focused button, and the owner is
    // read as the transient parent of that button's top-level window. The first run fills
    // ownerOfBox and the second ownerOfPlainBox. Enter presses the focused No button, which is why
    // both asks answer false.
    driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
        const PartRef no = SetAppFocus();
        if (!no) return;
        QWindow*& owner = ownerOfBox ? ownerOfPlainBox : ownerOfBox;
        owner = detail::WidgetOf(no)->window()->windowHandle()->transientParent();
        kvtest::SendKey(KEY_ENTER, no);
    };
    // Posted before AskYesNo, so the click is waiting when the box's loop starts.
    PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
    EXPECT_FALSE(detail::AskYesNo("Delete it?", "Confirm", true));
    detail::RemoveModalWindow(toolkit);
    toolkit->hide();
    // Without one, the box is the main window's as before.
    PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
    EXPECT_FALSE(detail::AskYesNo("Delete it?", "Confirm", true));
    EXPECT_EQ(ownerOfBox, toolkit->windowHandle());
    EXPECT_EQ(ownerOfPlainBox, detail::WidgetOf(w.dlg)->window()->windowHandle());
    SetAppWindow(app);
    w.dlg->destroy();
}

// The yes/no box answers a plain Y or N, as the system's own boxes do,
// whichever button has the focus; Esc is No.
TEST(EventLoop, AYesNoBoxTakesTheAnswersLetter)
{
    Window w = MakeWindow();
    auto driver = Make<XbpStatic>(w.da, {200, 10}, {10, 10});
    int key = 0;
    // Esc behind the letter: a letter not taken leaves the box to end as No.
    driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
        if (const PartRef button = SetAppFocus()) {
            kvtest::SendKey(key, button);
            kvtest::SendKey(KEY_ESC, button);
        }
    };
    struct Case {
        int key;
        bool focusNo, answer;
    } cases[] = {{'y', true, true}, {'Y', true, true}, {'n', false, false}, {'N', false, false}, {KEY_ESC, false, false}};
    for (const Case& c : cases) {
        key = c.key;
        PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
        // char(c.key) only names the case in a failure message.
        EXPECT_EQ(detail::AskYesNo("Delete it?", "Confirm", c.focusNo), c.answer) << char(c.key);
    }
    w.dlg->destroy();
}

TEST(EventLoop, MsgBoxRunsItsOwnModalLoopUntilOkAndGivesTheFocusBack)
{
    Window w = MakeWindow();
    auto mainButton = Make<XbpPushButton>(w.da, {10, 10}, {80, 24});
    int mainClicks = 0;
    mainButton->activate = [&](const Value&, const Value&, XbpWindow*) { ++mainClicks; };
    SetAppFocus(mainButton);
    // Runs inside the box's loop: the box's OK button has the focus then.
    PartRef boxButton;
    auto driver = Make<XbpStatic>(w.da, {200, 10}, {10, 10});
    driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
        kvtest::Click(mainButton, {5, 5});  // blocked: the box is application-modal
        // Inside the box's loop, the focus is on its OK button.
        boxButton = SetAppFocus();
        if (boxButton) kvtest::SendKey(KEY_ENTER, boxButton);
    };
    PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
    MsgBox("Hello from the runtime", "Box");
    ASSERT_TRUE(boxButton);
    EXPECT_TRUE(boxButton->isDerivedFrom("XbpPushButton"));
    // The button's status is back to XBP_STAT_INIT once MsgBox returns, so the box was destroyed.
    EXPECT_EQ(boxButton->status(), XBP_STAT_INIT) << "the box went away";
    // Gives a click still held back a chance to run. mainClicks must stay 0, so the click was
    // refused, not merely delayed.
    kvtest::DispatchFor(30);
    EXPECT_EQ(mainClicks, 0);
    // The focus returns to the part that had it before the box opened.
    EXPECT_EQ(SetAppFocus(), mainButton);
    w.dlg->destroy();
}
