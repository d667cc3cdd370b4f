#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/App.h"
#include "gui/ModalLoop.h"
#include "gui/Native.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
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

TEST(ModalLoop, ModalDialogUndoesModalitySiblingsAndFocusWhenACallbackThrows)
{
    auto main = MakeDialog(AppDesktop(), {0, 0}, {400, 300});
    const PartRef da = main->drawingArea();
    auto sibling = MakeButton(da, {10, 10});
    auto dlg = MakeDialog(da, {100, 50}, {200, 150});
    auto thrower = MakeButton(dlg->drawingArea(), {10, 10});
    thrower->activate = [](const Value&, const Value&, XbpWindow*) { throw std::runtime_error("from a callback"); };
    SetAppFocus(sibling);

    bool threw = false;
    try {
        ModalDialog modal(dlg, SetAppFocus());
        SetAppFocus(thrower);
        EXPECT_EQ(dlg->modalState(), XBP_DISP_APPMODAL);
        EXPECT_FALSE(sibling->isEnabled()) << "the dialog's siblings are disabled while it is modal";
        PostAppEvent(EVENT_ACTIVATE, {}, {}, thrower);
        modal.exec();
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
