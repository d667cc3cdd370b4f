#include <gtest/gtest.h>

#include <stdexcept>

#include "gui/App.h"
#include "gui/ModalLoop.h"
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

TEST(ModalLoop, ScopeUndoesModalitySiblingsAndFocusWhenACallbackThrows)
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
        ModalScope modal(dlg, SetAppFocus());
        SetAppFocus(thrower);
        EXPECT_EQ(dlg->modalState(), XBP_DISP_APPMODAL);
        EXPECT_FALSE(sibling->isEnabled()) << "the dialog's siblings are disabled while it is modal";
        PostAppEvent(EVENT_ACTIVATE, {}, {}, thrower);
        RunEventLoop();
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

TEST(ModalLoop, ScopeEndsOnceAndSkipsAFocusThatIsGone)
{
    auto main = MakeDialog(AppDesktop(), {0, 0}, {400, 300});
    auto gone = MakeButton(main->drawingArea(), {10, 10});
    auto dlg = MakeDialog(AppDesktop(), {100, 50}, {200, 150});
    auto stay = MakeButton(dlg->drawingArea(), {10, 10});
    {
        ModalScope modal(dlg, gone);
        gone->destroy();
        SetAppFocus(main);
        modal.end();
        EXPECT_NE(dlg->status(), XBP_STAT_CREATE);
        EXPECT_EQ(SetAppFocus(), PartRef(main)) << "a destroyed part gets no focus";
        SetAppFocus(main->drawingArea());
    }  // the destructor does nothing more
    EXPECT_EQ(SetAppFocus(), PartRef(main->drawingArea()));
    main->destroy();
}
