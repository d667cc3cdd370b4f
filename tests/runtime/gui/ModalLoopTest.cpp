#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QTimer>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Error.h"
#include "gui/App.h"
#include "gui/ModalLoop.h"
#include "gui/Native.h"
#include "gui/Thread.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMenu.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {

std::shared_ptr<XbpDialog> MakeDialog(const PartRef& parent, Point pos, Size size)
{
    auto dlg = std::make_shared<XbpDialog>();
    dlg->title = "test";
    dlg->create(parent, {}, pos, size);
    kvtest::DispatchFor(10);  // the focus notices of the new window
    return dlg;
}

std::shared_ptr<XbpPushButton> MakeButton(const PartRef& parent, Point pos)
{
    auto b = std::make_shared<XbpPushButton>();
    b->create(parent, {}, pos, Size{80, 24});
    return b;
}

// Reads the runtime's error boxes from inside their loops and closes them: a
// click on a hidden part, taken by whatever loop runs, looks for a shown box
// and comes again until it found one.
class ErrorBoxes {
public:
    ErrorBoxes()
    {
        m_driver->create(AppDesktop(), {}, Point{0, 0}, Size{1, 1}, {}, false);
        m_driver->lbClick = [this](const Value&, const Value&, XbpWindow*) {
            if (const auto box = std::dynamic_pointer_cast<XbpDialog>(kvtest::ShownBox("Error", &texts))) {
                focusInBox = SetAppFocus() && SetAppFocus()->setParent() == box->drawingArea();
                PostAppEvent(EVENT_CLOSE, {}, {}, box);
                if (then) PostAppEvent(EVENT_USER + 1, {}, {}, then);  // for the loop the box was over
                return;
            }
            look();
        };
    }
    ~ErrorBoxes() { m_driver->destroy(); }
    void look() { PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver); }

    std::vector<std::string> texts;
    bool focusInBox = false;
    PartRef then;  // gets EVENT_USER + 1 once the box is closed

private:
    std::shared_ptr<XbpStatic> m_driver = std::make_shared<XbpStatic>();
};

// Takes whatever is still queued, so that one case leaves nothing to the next.
void Drain()
{
    PostAppEvent(EVENT_USER + 99);
    RunEventLoop({.until = [](const LoopEvent& ev) { return ev.nEvent == EVENT_USER + 99; }});
}

}  // namespace

TEST(ModalLoop, RulesDecideWhereTheLoopEnds)
{
    auto dlg = MakeDialog(AppDesktop(), {10, 10}, {300, 200});
    std::vector<int> handled;  // what the dialog's handleEvent was given
    dlg->keyboard = [&](const Value& key, const Value&, XbpWindow*) { handled.push_back(key.toInt()); };
    dlg->close = [&](const Value&, const Value&, XbpWindow*) { handled.push_back(EVENT_CLOSE); };
    const auto esc = [](const LoopEvent& ev) { return ev.isKey(KEY_ESC); };
    struct Case {
        const char* name;
        LoopRules rules;
        std::vector<int> handled;  // in the order they reached the dialog
        int answer;
    } cases[] = {
        {"plain: ends once a close is handed on", {}, {'a', KEY_ESC, 'b', EVENT_CLOSE}, EVENT_CLOSE},
        {"until: Esc ends it once handed on", {.until = esc}, {'a', KEY_ESC}, EVENT_KEYBOARD},
        {"intercept: Esc ends it and reaches no part", {.intercept = esc}, {'a'}, EVENT_KEYBOARD},
        {"beforeTake: false takes nothing", {.beforeTake = [] { return false; }}, {}, 0},
        {"until true at the start takes nothing", {.until = [](const LoopEvent&) { return true; }}, {}, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        handled.clear();
        for (int key : {int('a'), KEY_ESC, int('b')}) PostAppEvent(EVENT_KEYBOARD, key, {}, dlg);
        PostAppEvent(EVENT_CLOSE, {}, {}, dlg);
        EXPECT_EQ(RunEventLoop(c.rules), c.answer);
        EXPECT_EQ(handled, c.handled);
        Drain();
    }
    dlg->destroy();
}

TEST(ModalLoop, AfterSeesEachHandledEventAndSharedVariablesOutliveTheLoop)
{
    auto dlg = MakeDialog(AppDesktop(), {10, 10}, {300, 200});
    std::vector<int> after;
    PostAppEvent(EVENT_USER + 1, 7, {}, dlg);
    PostAppEvent(EVENT_CLOSE, {}, {}, dlg);
    LoopEvent shared;
    RunEventLoop({.after = [&](const LoopEvent& ev) { after.push_back(ev.nEvent); }}, &shared);
    EXPECT_EQ(after, (std::vector<int>{EVENT_USER + 1, EVENT_CLOSE}));
    EXPECT_EQ(shared.nEvent, EVENT_CLOSE);
    EXPECT_EQ(shared.target, PartRef(dlg));

    // A loop handed variables whose last event is a close has nothing to do.
    PostAppEvent(EVENT_USER + 2, {}, {}, dlg);
    EXPECT_EQ(RunEventLoop({}, &shared), 0);
    Drain();
    dlg->destroy();
}

// An error that leaves the loop itself (one of its rules; a callback's error
// is shown and the loop goes on) ends the dialog on its way out.
TEST(ModalLoop, ModalDialogUndoesModalitySiblingsAndFocusWhenAnErrorLeavesTheLoop)
{
    auto main = MakeDialog(AppDesktop(), {0, 0}, {400, 300});
    const PartRef da = main->drawingArea();
    auto sibling = MakeButton(da, {10, 10});
    auto dlg = MakeDialog(da, {100, 50}, {200, 150});
    auto thrower = MakeButton(dlg->drawingArea(), {10, 10});
    SetAppFocus(sibling);

    bool threw = false;
    try {
        ModalDialog modal(dlg, SetAppFocus());
        SetAppFocus(thrower);
        EXPECT_EQ(dlg->modalState(), XBP_DISP_APPMODAL);
        EXPECT_FALSE(sibling->isEnabled()) << "the dialog's siblings are disabled while it is modal";
        PostAppEvent(EVENT_ACTIVATE, {}, {}, thrower);
        modal.exec({.after = [](const LoopEvent& ev) {
            if (ev.nEvent == EVENT_ACTIVATE) throw std::runtime_error("from the loop's rule");
        }});
    } catch (const std::runtime_error&) {
        threw = true;
    }
    ASSERT_TRUE(threw);
    EXPECT_EQ(dlg->modalState(), XBP_DISP_MODELESS);
    EXPECT_NE(dlg->status(), XBP_STAT_CREATE) << "the dialog is destroyed";
    EXPECT_TRUE(sibling->isEnabled());
    EXPECT_EQ(SetAppFocus(), PartRef(sibling)) << "the focus goes back";

    // The application takes input again: a click on the sibling is a click.
    int clicks = 0;
    sibling->activate = [&](const Value&, const Value&, XbpWindow*) { ++clicks; };
    kvtest::Click(sibling, {5, 5});
    kvtest::DispatchFor(80);
    EXPECT_EQ(clicks, 1);
    main->destroy();
}

TEST(ModalLoop, ModalDialogEndsOnceAndSkipsAFocusThatIsGone)
{
    auto main = MakeDialog(AppDesktop(), {0, 0}, {400, 300});
    auto gone = MakeButton(main->drawingArea(), {10, 10});
    auto dlg = MakeDialog(AppDesktop(), {100, 50}, {200, 150});
    auto stay = MakeButton(dlg->drawingArea(), {10, 10});
    {
        ModalDialog modal(dlg, gone);
        gone->destroy();
        SetAppFocus(main);
        modal.end();
        EXPECT_TRUE(modal.ended());
        EXPECT_NE(dlg->status(), XBP_STAT_CREATE);
        EXPECT_EQ(SetAppFocus(), PartRef(main)) << "a destroyed part gets no focus";
        SetAppFocus(main->drawingArea());
    }  // the destructor does nothing more
    EXPECT_EQ(SetAppFocus(), PartRef(main->drawingArea()));
    main->destroy();
}

// An error that leaves a callback is shown in the runtime's error box and
// written to stderr; the loop goes on with the part that had the focus.
TEST(ModalLoop, AnErrorOutOfACallbackIsShownAndTheLoopGoesOn)
{
    auto dlg = MakeDialog(AppDesktop(), {10, 10}, {300, 200});
    auto button = MakeButton(dlg->drawingArea(), {10, 10});
    auto menu = std::make_shared<XbpMenu>();
    menu->create(dlg->menuBar());
    menu->addItem("~Item", Value(Block([](const Array&) -> Value {
        throw RuntimeError("BASE", 1003, "no free name for a temporary table", "Asciinf");
    })));
    const RuntimeError tableError("BASE", 1003, "no free name for a temporary table", "Asciinf");
    struct Case {
        const char* name;
        std::function<void()> post;
        std::string shown;
    } cases[] = {
        {"a button's action",
         [&] {
             button->activate = [](const Value&, const Value&, XbpWindow*) { throw std::runtime_error("bad state"); };
             PostAppEvent(EVENT_ACTIVATE, {}, {}, button);
         },
         "A run-time error stopped a button's action: bad state"},
        {"a menu item's block", [&] { PostAppEvent(EVENT_MENUSELECT, 1, {}, menu); },
         std::string("A run-time error stopped a menu item's action: ") + tableError.what()},
        {"a key, an error of no known kind",
         [&] {
             button->keyboard = [](const Value&, const Value&, XbpWindow*) { throw 42; };
             PostAppEvent(EVENT_KEYBOARD, 'x', {}, button);
         },
         "A run-time error stopped the handling of a key: an error of unknown kind"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorBoxes boxes;
        boxes.then = dlg;
        SetAppFocus(button);
        c.post();
        boxes.look();
        std::vector<int> after;
        testing::internal::CaptureStderr();
        RunEventLoop({.until = [](const LoopEvent& ev) { return ev.nEvent == EVENT_USER + 1; },
                      .after = [&](const LoopEvent& ev) { after.push_back(ev.nEvent); }});
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.shown});
        EXPECT_TRUE(boxes.focusInBox) << "the box has the focus while it shows";
        EXPECT_EQ(err, "kvlib: " + c.shown + "\n");
        EXPECT_EQ(after.back(), EVENT_USER + 1) << "the loop went on to the next event";
        EXPECT_EQ(SetAppFocus(), PartRef(button)) << "the focus is back where it was";
        Drain();
    }
    dlg->destroy();
}

// A paint callback runs inside the toolkit's paint, where no box may run its
// loop: the box follows, once however often the window is painted.
TEST(ModalLoop, AnErrorOutOfAPaintCallbackIsShownOnceAfterThePaint)
{
    auto dlg = MakeDialog(AppDesktop(), {10, 10}, {300, 200});
    auto face = std::make_shared<XbpStatic>();
    int paints = 0;
    face->paint = [&](const Value&, const Value&, XbpWindow*) {
        ++paints;
        throw std::runtime_error("no picture");
    };
    face->create(dlg->drawingArea(), {}, Point{10, 10}, Size{100, 50});
    dlg->show();
    ErrorBoxes boxes;
    testing::internal::CaptureStderr();
    boxes.look();
    ASSERT_TRUE(kvtest::RunUntil([&] { return !boxes.texts.empty(); }));
    for (int i = 0; i < 3; ++i) {
        const int before = paints;
        face->invalidateRect();
        ASSERT_TRUE(kvtest::RunUntil([&] { return paints > before; }));
    }
    kvtest::DispatchFor(50);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kvlib: A run-time error stopped the painting of a window: no picture\n");
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"A run-time error stopped the painting of a window: no picture"});
    Drain();
    dlg->destroy();
}

// Work handed to the GUI thread is the calling thread's: its error comes back
// there, as from a call of its own, and no box shows it in its place.
TEST(ModalLoop, AnErrorOfWorkHandedToTheGuiThreadReachesTheCaller)
{
    std::string caught;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            RunOnGui([] { throw RuntimeError("BASE", 2001, "from the GUI thread"); });
        } catch (const RuntimeError& e) {
            caught = e.what();
        }
        done = true;
    });
    const bool finished = kvtest::RunUntil([&] { return done.load(); });
    if (!finished) worker.detach();  // still waiting for the GUI thread: the test has failed
    ASSERT_TRUE(finished);
    worker.join();
    EXPECT_EQ(caught, "BASE/2001 from the GUI thread");
    for (const PartRef& p : AppDesktop()->childList()) {
        auto box = std::dynamic_pointer_cast<XbpDialog>(p);
        EXPECT_FALSE(box && box->title == "Error") << "shown in a box in the caller's place";
    }
}

namespace {
class Failing : public Thread {
    RT_CLASS(Failing, Thread)
protected:
    void execute(const Value&) override { throw RuntimeError("DBFNTX", 1001, "open error", "TIPS.DBF"); }
    void atEnd(const Value&) override { ended = true; }

public:
    std::atomic<bool> ended{false};
};
}  // namespace

// An error that leaves a thread's work ends that thread, not the program; the
// user sees it as any other.
TEST(ModalLoop, AnErrorThatEndsAThreadsWorkIsShown)
{
    ErrorBoxes boxes;
    boxes.look();
    auto worker = std::make_shared<Failing>();
    testing::internal::CaptureStderr();
    worker->start();
    ASSERT_TRUE(kvtest::RunUntil([&] { return !worker->active(); }, 5000));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string shown = "A run-time error stopped the work of the thread Failing: DBFNTX/1001 open error: TIPS.DBF";
    EXPECT_EQ(boxes.texts, std::vector<std::string>{shown});
    EXPECT_EQ(err, "kvlib: " + shown + "\n");
    EXPECT_TRUE(worker->ended) << "its end runs all the same";
    worker->synchronize();
    Drain();
}

// What ends a modal dialog's loop, what ends the dialog, and what exec() answers.
TEST(ModalLoop, ModalDialogEndsOnItsCloseOrWithItsObjectAndAnswersDone)
{
    auto main = MakeDialog(AppDesktop(), {0, 0}, {400, 300});
    auto before = MakeButton(main->drawingArea(), {10, 10});
    const auto ownClose = [](ModalDialog& m, const PartRef&) { PostAppEvent(EVENT_CLOSE, {}, {}, m.dialog()); };
    struct Case {
        const char* name;
        bool closeEnds;
        std::function<void(ModalDialog&, const PartRef& other)> act;  // before the loop
        bool endedByLoop;  // the dialog has ended when exec() returns
        Value answer;
    } cases[] = {
        {"its own close (Esc, the close box) ends it", true, ownClose, true, {}},
        {"its own close ends the loop; the dialog waits to be read", false, ownClose, false, {}},
        {"done(result): closed, the result answered", true, [](ModalDialog& m, const PartRef&) { m.done(6); }, true, 6},
        {"done() twice: the last result", true, [](ModalDialog& m, const PartRef&) { m.done(1), m.done(2); }, true, 2},
        {"done(result) read after the loop", false, [](ModalDialog& m, const PartRef&) { m.done("a"); }, false, "a"},
        {"a close for another part ends the loop, not the dialog", true,
         [](ModalDialog&, const PartRef& other) { PostAppEvent(EVENT_CLOSE, {}, {}, other); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto other = MakeDialog(AppDesktop(), {300, 10}, {100, 80});
        other->close = [](const Value&, const Value&, XbpWindow*) {};
        auto dlg = MakeDialog(AppDesktop(), {100, 50}, {200, 150});
        SetAppFocus(before);
        {
            ModalDialog modal(dlg, SetAppFocus());
            if (c.closeEnds) modal.closeEnds();
            SetAppFocus(MakeButton(dlg->drawingArea(), {10, 10}));
            c.act(modal, other);
            EXPECT_EQ(modal.exec(), c.answer);
            EXPECT_EQ(modal.ended(), c.endedByLoop);
            EXPECT_EQ(dlg->status() == XBP_STAT_CREATE, !c.endedByLoop);
            if (!c.endedByLoop) {
                EXPECT_EQ(dlg->modalState(), XBP_DISP_APPMODAL) << "still up while the caller reads it";
            }
        }
        EXPECT_NE(dlg->status(), XBP_STAT_CREATE) << "gone with its object";
        EXPECT_EQ(dlg->modalState(), XBP_DISP_MODELESS);
        EXPECT_EQ(SetAppFocus(), PartRef(before));
        other->destroy();
        Drain();
    }
    main->destroy();
}

// A dialog begun for a caller with a loop of its own: its close alone ends
// it; a later object takes it over, and only a begun dialog can be taken over.
TEST(ModalLoop, ABegunDialogEndsOnItsCloseAndCanBeTakenOver)
{
    auto main = MakeDialog(AppDesktop(), {0, 0}, {400, 300});
    const PartRef da = main->drawingArea();
    auto sibling = MakeButton(da, {10, 10});
    SetAppFocus(sibling);

    auto inside = MakeDialog(da, {100, 50}, {200, 150});
    ModalDialog::Begin(inside, sibling);
    EXPECT_EQ(inside->modalState(), XBP_DISP_APPMODAL);
    EXPECT_FALSE(sibling->isEnabled());
    PostAppEvent(EVENT_CLOSE, {}, {}, inside);
    RunEventLoop();
    EXPECT_NE(inside->status(), XBP_STAT_CREATE);
    EXPECT_TRUE(sibling->isEnabled());
    EXPECT_EQ(SetAppFocus(), PartRef(sibling));

    auto taken = MakeDialog(AppDesktop(), {100, 50}, {200, 150});
    ModalDialog::Begin(taken, sibling);
    {
        ModalDialog modal(taken);
        EXPECT_FALSE(modal.ended());
        modal.done("yes");
        EXPECT_EQ(modal.exec(), Value("yes"));
        EXPECT_NE(taken->status(), XBP_STAT_CREATE);
    }

    auto plain = MakeDialog(AppDesktop(), {100, 50}, {200, 150});
    EXPECT_THROW(ModalDialog{plain}, std::logic_error);
    EXPECT_EQ(plain->modalState(), XBP_DISP_MODELESS);
    plain->destroy();
    main->destroy();
}

// A modal dialog opened from inside another's loop: the inner one is the
// modal window while it is up, its loop dispatches the outer dialog's events
// too, and each ends in turn.
TEST(ModalLoop, NestedModalDialogsEndInTurn)
{
    auto outerDlg = MakeDialog(AppDesktop(), {50, 50}, {300, 200});
    auto opener = MakeButton(outerDlg->drawingArea(), {10, 10});
    ModalDialog outer(outerDlg, SetAppFocus());
    outer.closeEnds();
    std::vector<std::string> seen;
    std::shared_ptr<XbpDialog> innerDlg;
    opener->activate = [&](const Value&, const Value&, XbpWindow*) {
        innerDlg = MakeDialog(AppDesktop(), {80, 80}, {200, 100});
        ModalDialog inner(innerDlg, SetAppFocus());
        inner.closeEnds();
        seen.push_back(detail::InnermostModal() == detail::WidgetOf(innerDlg)->window() ? "inner is modal" : "?");
        PostAppEvent(EVENT_USER + 5, {}, {}, outerDlg);  // reaches the outer dialog from the inner loop
        PostAppEvent(EVENT_CLOSE, {}, {}, innerDlg);
        inner.exec({.after = [&](const LoopEvent& ev) {
            if (ev.nEvent == EVENT_USER + 5) seen.push_back("outer's event");
        }});
        seen.push_back(inner.ended() ? "inner ended" : "?");
        outer.done(3);
    };
    PostAppEvent(EVENT_ACTIVATE, {}, {}, opener);
    EXPECT_EQ(outer.exec(), Value(3));
    EXPECT_EQ(seen, (std::vector<std::string>{"inner is modal", "outer's event", "inner ended"}));
    EXPECT_TRUE(outer.ended());
    EXPECT_EQ(detail::InnermostModal(), nullptr);
}

// A toolkit dialog's loop (a system dialog's) that ends while a callback of
// the program takes events returns at once, not at its next event.
TEST(ModalLoop, AToolkitDialogEndedWhileTheProgramTakesEventsReturnsAtOnce)
{
    QDialog dlg;
    QTimer guard;  // only a bound for a failing run: nothing else would wake the loop
    guard.setSingleShot(true);
    bool guardEnded = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardEnded = true;
        dlg.reject();
    });
    QTimer::singleShot(0, &dlg, [&] {
        dlg.reject();
        Value mp1, mp2;
        PartRef target;
        AppEvent(mp1, mp2, target, 1);
        guard.start(20000);
    });
    dlg.exec();
    EXPECT_FALSE(guardEnded) << "the dialog's loop slept through its own end";
}

// A program waiting for its events inside a toolkit dialog's loop rests until
// one comes: waking that loop is for the way out, not for every turn.
TEST(ModalLoop, TheProgramWaitingInsideAToolkitDialogsLoopRests)
{
    QDialog dlg;
    int turns = -1;
    QTimer::singleShot(0, &dlg, [&] {
        int n = 0;
        const auto counting = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                                               [&n] { ++n; });
        Value mp1, mp2;
        PartRef target;
        AppEvent(mp1, mp2, target, 20);  // nothing comes for 0.2 s
        QObject::disconnect(counting);
        turns = n;
        dlg.reject();
    });
    dlg.exec();
    // Resting, the loop turns for other timers only (a few, some hundreds at most when earlier cases left
    // some running); without rest it turns tens of thousands of times (thousands under a sanitizer).
    ASSERT_GE(turns, 0);
    EXPECT_LT(turns, 1000) << "the wait went round without rest";
}
