// A push button under the pointer, the mouse buttons and the keys.
#include "KvPushButtonTestSupport.h"

#include <chrono>

using namespace rt;
using kv::KvPushButton;
using pbtest::ButtonTest;
using pbtest::Count;
using pbtest::Dispatch;
using pbtest::LineColours;
using pbtest::PosOf;
using pbtest::Shade;

namespace {

using Clock = std::chrono::steady_clock;
// A nil Value, used for the line slots a flyover leaves unset.
const Value nil;

// Packs the eight frame-line colours in the order LineColours returns them.
std::vector<Value> Bordered(Value l1, Value l2, Value l3, Value l4, Value l5, Value l6, Value l7, Value l8)
{
    return {l1, l2, l3, l4, l5, l6, l7, l8};
}
// The four lines of a flyover: left, top, bottom, right.
std::vector<Value> Flyover(Value left, Value top, Value bottom, Value right)
{
    // A flyover only sets slots 0, 2, 5 and 7 of the eight; the rest stay nil.
    return {left, nil, top, nil, nil, bottom, nil, right};
}

}  // namespace

class PushButtonInput : public ButtonTest {
protected:
    // Pointer in, button down, button up, all at one point of the face.
    void ClickAt(const kv::KvPushButtonRef& b, Point p)
    {
        kvtest::Move(b->drawingArea, p);
        // Each step is dispatched before the next is sent, so the move has taken the capture
        // before the press arrives.
        Dispatch(20);
        kvtest::Press(b->drawingArea, p);
        Dispatch(20);
        kvtest::Release(b->drawingArea, p);
    }
};

TEST_F(PushButtonInput, FrameColoursOfEachLookReleasedAndPressed)
{
    auto area = Area({400, 300}, GRA_CLR_CYAN);
    struct Case {
        const char* name;
        int type;
        PresParams pp;
        std::vector<Value> before, held, after;
        int statusAfter;
    } cases[] = {
        {"3D", KV_3D, {},
         Bordered(-55, -53, -55, -53, -52, -39, -52, -39), Bordered(-52, -39, -52, -39, -52, -55, -52, -55),
         Bordered(-55, -53, -55, -53, -52, -39, -52, -39), 1},
        {"raised on red", KV_RAISED, {{XBP_PP_BGCLR, GRA_CLR_RED}},
         Bordered(-55, 3, -55, 3, -52, 11, -52, 11), Bordered(-52, -39, -52, -39, -52, -55, -52, -55),
         Bordered(-55, 3, -55, 3, -52, 11, -52, 11), 1},
        {"raised on the face colour", KV_RAISED, {{XBP_PP_BGCLR, SYSCLR_FACE}},
         Bordered(-55, -53, -55, -53, -52, -52, -52, -52), Bordered(-52, -39, -52, -39, -52, -55, -52, -55),
         Bordered(-55, -53, -55, -53, -52, -52, -52, -52), 1},
        // A flyover is raised as the pointer enters and keeps its face colours after the click.
        {"flyover", KV_FLYOVER, {}, Flyover(-55, -55, -52, -52), Flyover(-52, -52, -55, -55),
         Flyover(GRA_CLR_CYAN, GRA_CLR_CYAN, GRA_CLR_CYAN, GRA_CLR_CYAN), 1},
        {"flat", KV_FLAT, {}, std::vector<Value>(8, nil), std::vector<Value>(8, nil), std::vector<Value>(8, nil), 1},
    };
    // Each look goes through the same sequence: the pointer enters (capture taken), the button
    // goes down (status 2), then the button comes up (status back to 1).
    for (const auto& c : cases) {
        auto b = Button(area, c.type, {80, 30}, "OK", c.pp);
        kvtest::Move(b->drawingArea, {40, 15});
        Dispatch(20);
        EXPECT_TRUE(b->captured) << c.name;
        EXPECT_EQ(LineColours(*b), c.before) << c.name;
        kvtest::Press(b->drawingArea, {40, 15});
        Dispatch(20);
        EXPECT_EQ(b->status, 2) << c.name;
        EXPECT_EQ(LineColours(*b), c.held) << c.name;
        kvtest::Release(b->drawingArea, {40, 15});
        Dispatch(20);
        EXPECT_EQ(LineColours(*b), c.after) << c.name;
        EXPECT_EQ(b->status, c.statusAfter) << c.name;
        // Each case destroys its button so the next is built on a clear area.
        b->destroy();
    }
}

TEST_F(PushButtonInput, PixelsShowTheFrameAsItChanges)
{
    auto area = Area({400, 300}, GRA_CLR_CYAN);
    // A raised button on red; the probes sit on the outer and inner frame rows and columns plus
    // one point in the face.
    auto raised = Button(area, KV_RAISED, {80, 30}, "OK", {{XBP_PP_BGCLR, GRA_CLR_RED}});
    struct Probe {
        Point at;
        int released, pressed;
    } probes[] = {
        {{0, 15}, SYSCLR_HILITE, SYSCLR_SHADOW},      {{1, 15}, GRA_CLR_RED, SYSCLR_DARKSHADOW},
        {{40, 29}, SYSCLR_HILITE, SYSCLR_SHADOW},     {{40, 28}, GRA_CLR_RED, SYSCLR_DARKSHADOW},
        {{40, 1}, SYSCLR_SHADOW, SYSCLR_SHADOW},      {{40, 0}, GRA_CLR_DARKPINK, SYSCLR_HILITE},
        {{78, 15}, SYSCLR_SHADOW, SYSCLR_SHADOW},     {{79, 15}, GRA_CLR_DARKPINK, SYSCLR_HILITE},
        {{20, 20}, GRA_CLR_RED, GRA_CLR_RED},
    };
    // At reads a pixel in the button's own coordinates; the same probes are checked released,
    // pressed and released again.
    for (const auto& p : probes) EXPECT_EQ(At(raised, p.at.x, p.at.y), Shade(p.released)) << p.at;
    // The capture flag is set by hand, as a held press would leave it, before the pressed look is
    // drawn.
    raised->captured = true;
    raised->invert();
    for (const auto& p : probes) EXPECT_EQ(At(raised, p.at.x, p.at.y), Shade(p.pressed)) << p.at;
    raised->revert();
    for (const auto& p : probes) EXPECT_EQ(At(raised, p.at.x, p.at.y), Shade(p.released)) << p.at;

    // A flyover: invisible on its parent at rest, raised under the pointer.
    auto fly = Button(area, KV_FLYOVER, {80, 30});
    // Moved clear of the raised button so its pixels are its own.
    fly->setPos({150, 10});
    EXPECT_EQ(At(fly, 0, 15), Shade(GRA_CLR_CYAN));
    EXPECT_EQ(At(fly, 79, 15), Shade(GRA_CLR_CYAN));
    EXPECT_EQ(At(fly, 40, 20), Shade(GRA_CLR_CYAN));
    // raise draws the raised frame; flatten puts back the parent's colour and status 3.
    fly->raise();
    EXPECT_EQ(At(fly, 0, 15), Shade(SYSCLR_HILITE));
    EXPECT_EQ(At(fly, 40, 29), Shade(SYSCLR_HILITE));
    EXPECT_EQ(At(fly, 40, 0), Shade(SYSCLR_SHADOW));
    EXPECT_EQ(At(fly, 79, 15), Shade(SYSCLR_SHADOW));
    fly->flatten();
    EXPECT_EQ(fly->status, 3);
    EXPECT_EQ(At(fly, 0, 15), Shade(GRA_CLR_CYAN));
    EXPECT_EQ(At(fly, 40, 0), Shade(GRA_CLR_CYAN));
}

TEST_F(PushButtonInput, PressShiftsEveryCaptionButTheLastOnePixel)
{
    auto area = Area();
    struct Case {
        const char* name;
        Value bitmap, icon;
        // Only the last entry stays still; a button whose only caption is its text therefore never
        // shifts.
        std::vector<bool> shifted;  // per entry of oCaptions
    } cases[] = {
        {"text only never shifts", "", 0, {false}},
        {"text and a second text", "CD", 0, {true, false}},
        {"three rows", "CD", ICON_FACTORY, {true, true, false}},
    };
    for (const auto& c : cases) {
        auto b = rt::New<KvPushButton>();
        b->type = KV_3D;
        b->caption = "Go";
        b->captionPos = Value::list({10, 8});
        b->captionSize = Value::list({30, 16});
        b->Bitmap = c.bitmap;
        b->bitmapPos = Value::list({50, 8});
        b->bitmapSize = Value::list({30, 16});
        b->Icon = c.icon;
        b->iconPos = Value::list({90, 5});
        b->iconSize = Value::list({20, 20});
        b->create(area, {}, Point{10, 10}, Size{120, 40});
        ASSERT_EQ(b->oCaptions.size(), c.shifted.size()) << c.name;
        // The stored position from aCaptions is what each caption returns to on release.
        auto stored = [&](std::size_t i) { return PosOf(b->aCaptions()[i].pos); };
        // Pressing at 5,20 lands on the bare face, left of every caption.
        kvtest::Move(b->drawingArea, {5, 20});
        kvtest::Press(b->drawingArea, {5, 20});
        Dispatch(20);
        ASSERT_EQ(b->status, 2) << c.name;
        for (std::size_t i = 0; i < c.shifted.size(); ++i) {
            Point want = stored(i);
            // A shift is one pixel: x grows by 1 and y falls by 1.
            if (c.shifted[i]) want = {want.x + 1, want.y - 1};
            EXPECT_EQ(b->oCaptions[i]->currentPos(), want) << c.name << " caption " << i;
        }
        // A second press look does not add up.
        b->invert();
        if (c.shifted[0]) {
            EXPECT_EQ(b->oCaptions[0]->currentPos(), (Point{11, 7})) << c.name;
        }
        kvtest::Release(b->drawingArea, {5, 20});
        Dispatch(20);
        // After the release every caption is back at its stored position.
        for (std::size_t i = 0; i < c.shifted.size(); ++i)
            EXPECT_EQ(b->oCaptions[i]->currentPos(), stored(i)) << c.name << " caption " << i;
        b->destroy();
    }
}

TEST_F(PushButtonInput, PointerTrackingTakesTheCaptureInsideTheInnerArea)
{
    auto area = Area();
    // No caption part and no frame line: the face gets the pointer. (Over a
    // part, the position is the part's own.)
    auto b = Button(area, KV_FLAT, {80, 30}, "");
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        {{0, 15}, false},  {{1, 15}, true},  {{79, 15}, true}, {{80, 15}, false}, {{40, 2}, false},
        {{40, 3}, true},   {{40, 27}, true}, {{40, 28}, false}, {{40, -4}, false}, {{120, 15}, false},
    };
    for (const auto& c : cases) {
        kvtest::Move(b->drawingArea, c.p);
        Dispatch(15);
        EXPECT_EQ(b->captured, c.inside) << c.p;
        // Out again: the capture goes with the pointer.
        kvtest::Move(b->drawingArea, {-30, -30});
        Dispatch(15);
        EXPECT_FALSE(b->captured) << c.p;
    }
}

TEST_F(PushButtonInput, FlyoverRisesUnderThePointerAndFlattensAsItLeaves)
{
    auto area = Area({400, 300}, GRA_CLR_YELLOW);
    auto b = Button(area, KV_FLYOVER, {80, 30});
    auto other = Button(area, KV_3D, {80, 30});
    other->setPos({200, 10});
    kvtest::Move(b->drawingArea, {40, 15});
    Dispatch(20);
    EXPECT_TRUE(b->captured);
    EXPECT_EQ(b->status, 1);
    EXPECT_EQ(LineColours(*b), Flyover(-55, -55, -52, -52));
    // While captured, motion over another part still reaches the button.
    kvtest::Move(other->drawingArea, {40, 15});
    Dispatch(20);
    EXPECT_FALSE(b->captured);
    EXPECT_EQ(b->status, 3);
    EXPECT_EQ(LineColours(*b), Flyover(GRA_CLR_YELLOW, GRA_CLR_YELLOW, GRA_CLR_YELLOW, GRA_CLR_YELLOW));
    EXPECT_FALSE(other->captured) << "the motion went to the button holding the capture";
}

TEST_F(PushButtonInput, ClickPostsOneActivateThatRunsWhenALoopDispatchesIt)
{
    auto area = Area();
    auto b = Button(area, KV_3D, {80, 30});
    int activations = 0;
    b->activate = [&](const Value&, const Value&, XbpWindow*) { ++activations; };
    ClickAt(b, {40, 15});
    // Take the input by hand: the button-up only posts.
    Value mp1, mp2;
    PartRef target;
    std::vector<int> taken;
    // Events are taken by hand, waiting at most 5 ms each, until the activate appears or the queue
    // is empty.
    for (int n; (n = AppEvent(mp1, mp2, target, 5)) != 0 && n != EVENT_ACTIVATE;) {
        taken.push_back(n);
        // Each taken event is handled, so the button-up runs and posts the activate.
        target->handleEvent(n, mp1, mp2);
    }
    ASSERT_NE(std::find(taken.begin(), taken.end(), EVENT_LBUP), taken.end());
    EXPECT_EQ(activations, 0) << "activate ran inside the mouse callback";
    // The activate is aimed at the button itself and carries nil parameters.
    EXPECT_EQ(target, PartRef(b));
    EXPECT_TRUE(mp1.isNil());
    EXPECT_TRUE(mp2.isNil());
    target->handleEvent(EVENT_ACTIVATE, mp1, mp2);
    EXPECT_EQ(activations, 1);
    // Handling the activate must not post another one.
    EXPECT_EQ(Count(Dispatch(30), EVENT_ACTIVATE), 0) << "a second activate was posted";
    EXPECT_EQ(b->status, 1);
}

// Two quick clicks are two presses, on the bare face and on a caption alike.
TEST_F(PushButtonInput, EachClickOfADoubleClickActivates)
{
    auto area = Area();
    auto b = Button(area, KV_3D, {80, 30});
    ASSERT_FALSE(b->oCaptions.empty());
    const PartRef caption = b->oCaptions[0];
    // The midpoint of the caption part, from its position and half its size.
    const Point captionMid{caption->currentPos().x + caption->currentSize().w / 2,
                           caption->currentPos().y + caption->currentSize().h / 2};
    struct Case {
        const char* where;
        Point at;
    } cases[] = {{"face", {6, 6}}, {"caption", captionMid}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        kvtest::Move(b->drawingArea, c.at);
        Dispatch(20);
        kvtest::DoubleClick(b->drawingArea, c.at);
        // Each half of the double click counts as a full press and release, giving two activates.
        EXPECT_EQ(Count(Dispatch(30), EVENT_ACTIVATE), 2);
        EXPECT_EQ(b->status, 1);
    }
}

TEST_F(PushButtonInput, ButtonUpAfterDraggingOutPostsNothingUntilItReachesTheButton)
{
    auto area = Area();
    auto b = Button(area, KV_3D, {80, 30});
    auto elsewhere = Button(area, KV_3D, {80, 30}, "Else");
    elsewhere->setPos({200, 10});
    kvtest::Move(b->drawingArea, {40, 15});
    kvtest::Press(b->drawingArea, {40, 15});
    Dispatch(20);
    // At y 60 the pointer is above a 30-pixel-high button, so the capture is dropped, while status
    // 2 and the pressed frame remain.
    kvtest::Move(b->drawingArea, {40, 60});  // dragged out: the capture goes
    Dispatch(20);
    EXPECT_FALSE(b->captured);
    EXPECT_EQ(b->status, 2);
    EXPECT_EQ(LineColours(*b), Bordered(-52, -39, -52, -39, -52, -55, -52, -55)) << "still looks pressed";
    // Qt hands the release to the face that took the press, wherever the pointer is.
    kvtest::Release(b->drawingArea, {40, 60});
    EXPECT_EQ(Count(Dispatch(30), EVENT_ACTIVATE), 0) << "the release outside reached the button";
    // A release over a different button does not activate this one either.
    kvtest::Release(elsewhere->drawingArea, {40, 15});
    EXPECT_EQ(Count(Dispatch(30), EVENT_ACTIVATE), 0);
    // The next button-up that reaches it activates it.
    kvtest::Release(b->drawingArea, {40, 15});
    auto seen = Dispatch(30);
    ASSERT_EQ(Count(seen, EVENT_ACTIVATE), 1);
    for (const auto& t : seen) {
        if (t.n == EVENT_ACTIVATE) {
            EXPECT_EQ(t.target, PartRef(b));
        }
    }
}

// The pointer resting on a button holds the capture for its face: once the
// button, or the window it lies on, is disabled, a click there is no click.
TEST_F(PushButtonInput, DisabledButtonTakesNoClickUntilEnabledAgain)
{
    auto area = Area({400, 300}, GRA_CLR_YELLOW);
    struct Case {
        const char* name;
        int type;
        bool window;       // the window is disabled, not the button
        bool heldFirst;    // pressed before it is disabled, released after
    } cases[] = {
        {"3D", KV_3D, false, false},         {"flyover", KV_FLYOVER, false, false},
        {"flat", KV_FLAT, false, false},     {"3D on a disabled window", KV_3D, true, false},
        {"3D held, then disabled", KV_3D, false, true},
        {"flyover held, then disabled", KV_FLYOVER, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = Button(area, c.type, {80, 30});
        // Either the dialog or the button is disabled, depending on the case.
        const PartRef off = c.window ? PartRef(m_dlg) : PartRef(b);
        kvtest::Move(b->drawingArea, {40, 15});
        Dispatch(20);
        // The frame colours with the pointer resting on the button, before any press.
        const auto before = LineColours(*b);
        if (c.heldFirst) {
            kvtest::Press(b->drawingArea, {40, 15});
            Dispatch(20);
        }
        off->disable();
        if (!c.heldFirst) {
            kvtest::Press(b->drawingArea, {40, 15});
            Dispatch(20);
            // A press on a disabled button neither sets status 2 nor draws.
            EXPECT_NE(b->status, 2);
            EXPECT_EQ(LineColours(*b), before) << "a disabled button drew its press";
        }
        kvtest::Release(b->drawingArea, {40, 15});
        // No activate follows, even when the press came before the disable.
        EXPECT_EQ(Count(Dispatch(30), EVENT_ACTIVATE), 0) << "a disabled button was activated";
        // Enabled again, the same click is one activation.
        off->enable();
        // After enabling, a fresh move to a new point starts the click so the capture is taken
        // again.
        kvtest::Move(b->drawingArea, {41, 15});
        Dispatch(20);
        kvtest::Press(b->drawingArea, {41, 15});
        Dispatch(20);
        kvtest::Release(b->drawingArea, {41, 15});
        EXPECT_EQ(Count(Dispatch(30), EVENT_ACTIVATE), 1);
        b->destroy();
        // Pending events are drained before the next case builds its button.
        Dispatch(5);
    }
}

TEST_F(PushButtonInput, FlyoverAfterAClickKeepsItsFaceColoursAndTheCaptureFlag)
{
    auto area = Area({400, 300}, GRA_CLR_YELLOW);
    auto b = Button(area, KV_FLYOVER, {80, 30});
    ClickAt(b, {40, 15});
    auto seen = Dispatch(30);
    EXPECT_EQ(Count(seen, EVENT_ACTIVATE), 1);
    // The frame is drawn in the button's own background colour, not the yellow of the area behind
    // it.
    const Value face = b->nColorBG();
    EXPECT_EQ(LineColours(*b), Flyover(face, face, face, face));
    EXPECT_EQ(b->status, 1);
    EXPECT_TRUE(b->captured);
    // The next motion that reaches it outside flattens it.
    kvtest::Move(b->drawingArea, {40, 1});
    Dispatch(20);
    EXPECT_FALSE(b->captured);
    EXPECT_EQ(b->status, 3);
    EXPECT_EQ(LineColours(*b), Flyover(GRA_CLR_YELLOW, GRA_CLR_YELLOW, GRA_CLR_YELLOW, GRA_CLR_YELLOW));
}

TEST_F(PushButtonInput, EnterFlashesThenPostsOneActivateAndSpacePostsNone)
{
    auto area = Area();
    struct Case {
        const char* name;
        int type;
        int key;
        int activates;
    } cases[] = {
        {"3D, Enter", KV_3D, KEY_ENTER, 1}, {"flat, Enter", KV_FLAT, KEY_ENTER, 1},
        {"flyover, Enter", KV_FLYOVER, KEY_ENTER, 1}, {"3D, Space", KV_3D, KEY_SPACE, 0},
        {"flyover, Space", KV_FLYOVER, KEY_SPACE, 0}, {"3D, another key", KV_3D, 'a', 0},
    };
    for (const auto& c : cases) {
        auto b = Button(area, c.type, {80, 30});
        int activations = 0;
        b->activate = [&](const Value&, const Value&, XbpWindow*) { ++activations; };
        SetAppFocus(b);
        Dispatch(20);
        const int status = b->status;
        const bool captured = b->captured;
        const auto colours = LineColours(*b);
        // The clock runs from the key through a 60 ms dispatch; Enter and Space must take at least
        // 200 ms, so the pause happens while the key is being handled.
        const auto start = Clock::now();
        kvtest::SendKey(c.key, b);
        auto seen = Dispatch(60);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_EQ(Count(seen, EVENT_ACTIVATE), c.activates) << c.name;
        EXPECT_EQ(activations, c.activates) << c.name;
        // Any other key gives no pause.
        if (c.key != 'a') {
            EXPECT_GE(took, 200) << c.name << ": no pause with the pressed look";
        }
        if (c.key == KEY_ENTER) {
            // Enter leaves status and the capture flag as they were before the key.
            EXPECT_EQ(b->status, status) << c.name;
            EXPECT_EQ(b->captured, captured) << c.name;
        }
        // Flyovers are left out of the colour check, since focus alone raises them.
        if (c.type != KV_FLYOVER) {
            EXPECT_EQ(LineColours(*b), colours) << c.name;
        }
        EXPECT_TRUE(kvtest::HasFocus(b)) << c.name;
        b->destroy();
    }
}

TEST_F(PushButtonInput, PressedLookIsPaintedBeforeThePause)
{
    auto area = Area();
    auto b = rt::New<KvPushButton>();
    b->type = KV_3D;
    b->caption = "Go";
    b->Bitmap = "CD";
    b->bitmapPos = Value::list({50, 5});
    b->bitmapSize = Value::list({25, 20});
    b->create(area, {}, Point{10, 10}, Size{80, 30});
    Dispatch(20);
    struct Paint {
        Clock::time_point at;
        Value colour;
        Point captionPos;
    };
    std::vector<Paint> lines, captions;
    // Paint hooks record when each colour of the left highlight line and each caption position
    // reach the screen.
    const auto& left = b->frameLine(kv::HighlightLeft);
    left->paint = [&](const Value&, const Value&, XbpWindow* self) {
        lines.push_back({Clock::now(), self->setColorBG(), {}});
    };
    b->oCaption->paint = [&](const Value&, const Value&, XbpWindow* self) {
        captions.push_back({Clock::now(), {}, self->currentPos()});
    };
    kvtest::SendKey(KEY_ENTER, b);
    Dispatch(30);
    // -52 is the held colour and -55 the released one of a 3D button, as in the frame-colour table
    // above.
    auto pressed = std::find_if(lines.begin(), lines.end(), [](const Paint& p) { return p.colour == Value(-52); });
    ASSERT_NE(pressed, lines.end()) << "the pressed colour was never painted";
    auto released = std::find_if(pressed, lines.end(), [](const Paint& p) { return p.colour == Value(-55); });
    ASSERT_NE(released, lines.end());
    // The released colour comes at least 195 ms after the pressed one, a small margin under the
    // 200 ms pause.
    EXPECT_GE(released->at - pressed->at, std::chrono::milliseconds(195));
    auto shifted = std::find_if(captions.begin(), captions.end(),
                                [](const Paint& p) { return p.captionPos == Point{6, 4}; });
    ASSERT_NE(shifted, captions.end()) << "the caption shift was never painted";
    EXPECT_GE(released->at - shifted->at, std::chrono::milliseconds(195));
    // The caption ends back at its resting position.
    EXPECT_EQ(b->oCaption->currentPos(), (Point{5, 5}));
}

TEST_F(PushButtonInput, EnterWhileHeldDownStillFlashes)
{
    auto area = Area();
    auto b = Button(area, KV_3D, {80, 30});
    kvtest::Move(b->drawingArea, {40, 15});
    kvtest::Press(b->drawingArea, {40, 15});
    Dispatch(20);
    ASSERT_EQ(b->status, 2);
    std::vector<Value> painted;
    b->frameLine(kv::HighlightLeft)->paint = [&](const Value&, const Value&, XbpWindow* self) {
        painted.push_back(self->setColorBG());
    };
    // keyActivate paints the pressed and then the released colour within the call, leaves status
    // at 2, and posts one activate.
    b->keyActivate();
    EXPECT_EQ(painted, (std::vector<Value>{-52, -55}));
    EXPECT_EQ(b->status, 2);
    EXPECT_EQ(Count(Dispatch(20), EVENT_ACTIVATE), 1);
}

TEST_F(PushButtonInput, FocusMakesAPlainButtonReadyWithoutDrawing)
{
    auto area = Area();
    auto b = Button(area, KV_3D, {80, 30});
    const auto colours = LineColours(*b);
    SetAppFocus(b);
    Dispatch(20);
    // Focus sets status 2 while leaving the frame colours unchanged.
    EXPECT_EQ(b->status, 2);
    EXPECT_EQ(LineColours(*b), colours);
    // A button-up alone activates it now.
    kvtest::Release(b->drawingArea, {40, 15});
    EXPECT_EQ(Count(Dispatch(30), EVENT_ACTIVATE), 1);
    // Losing the focus clears the capture flag.
    b->captured = true;
    SetAppFocus(area);
    Dispatch(20);
    EXPECT_FALSE(b->captured);
}

// The button with the focus shows a dotted frame 4 pixels inside its edge; a
// flyover button shows the focus by its raised look alone.
TEST_F(PushButtonInput, FocusShowsADottedFrameInsideTheEdge)
{
    auto area = Area();
    // The frame's top edge, row 25 of a button 30 high.
    auto row = [&](const kv::KvPushButtonRef& b) {
        std::vector<Rgb> v;
        // x 8 to 71 is 64 pixels, so every other pixel changing makes 32.
        for (int x = 8; x < 72; ++x) v.push_back(At(b, x, 25));
        return v;
    };
    for (const int type : {KV_3D, KV_RAISED, KV_FLAT, KV_FLYOVER}) {
        SCOPED_TRACE(type);
        auto b = Button(area, type, {80, 30}, "");
        const std::vector<Rgb> plain = row(b);
        auto dots = [&] {
            const std::vector<Rgb> now = row(b);
            int n = 0;
            // Counts the pixels that differ from the unfocused row.
            for (std::size_t i = 0; i < now.size(); ++i) n += !(now[i] == plain[i]);
            return n;
        };
        SetAppFocus(b);
        Dispatch(20);
        EXPECT_EQ(dots(), type == KV_FLYOVER ? 0 : 32) << "every other pixel";
        SetAppFocus(area);
        Dispatch(20);
        EXPECT_EQ(dots(), 0) << "the mark outlived the focus";
        b->destroy();
    }
}

TEST_F(PushButtonInput, FocusFlattensTheFlyoverSiblingsAndRaisesItself)
{
    auto area = Area({400, 300}, GRA_CLR_GREEN);
    auto first = Button(area, KV_FLYOVER, {80, 30});
    auto second = Button(area, KV_FLYOVER, {80, 30});
    second->setPos({100, 10});
    auto bordered = Button(area, KV_3D, {80, 30});
    bordered->setPos({200, 10});
    const auto borderedColours = LineColours(*bordered);
    first->raise();
    bordered->captured = true;
    // The bordered button is put into its pressed look, which the focus change must not touch.
    bordered->invert();
    const auto pressedColours = LineColours(*bordered);
    SetAppFocus(second);
    Dispatch(20);
    const Value g = GRA_CLR_GREEN;
    // The raised first flyover is flattened to the green of the area, with status 3.
    EXPECT_EQ(LineColours(*first), Flyover(g, g, g, g));
    EXPECT_EQ(first->status, 3);
    // The focused flyover is raised, with status 1.
    EXPECT_EQ(LineColours(*second), Flyover(-55, -55, -52, -52));
    EXPECT_EQ(second->status, 1);
    EXPECT_EQ(LineColours(*bordered), pressedColours) << "a bordered sibling is left alone";
    EXPECT_NE(pressedColours, borderedColours);
}

// The button swaps toFront and toBack when it does not clip its siblings, and
// such siblings paint in the reverse of their order: it comes forward either way.
TEST_F(PushButtonInput, ToFrontBringsTheButtonForwardWhetherItClipsOrNot)
{
    auto area = Area();
    // Both buttons are created without being moved, so they overlap at the probed point; blue,
    // made second, shows there first.
    auto red = Button(area, KV_FLAT, {80, 30}, "", {{XBP_PP_BGCLR, GRA_CLR_RED}});
    auto blue = Button(area, KV_FLAT, {80, 30}, "", {{XBP_PP_BGCLR, GRA_CLR_BLUE}});
    auto top = [&] {
        // Native painting is pumped before the area pixel is read.
        kvtest::PumpNative();
        return kvtest::Pixel(area, 50, 25);
    };
    ASSERT_EQ(top(), Shade(GRA_CLR_BLUE));
    for (const bool clips : {false, true}) {
        SCOPED_TRACE(clips ? "clipping" : "not clipping");
        // The same toFront and toBack sequence is run with sibling clipping off and on.
        red->clipSiblings = clips;
        red->toFront();
        EXPECT_EQ(top(), Shade(GRA_CLR_RED));
        red->toBack();
        EXPECT_EQ(top(), Shade(GRA_CLR_BLUE));
    }
}

TEST_F(PushButtonInput, DestroyTakesTheFaceAlongAndConfigureBuildsItAgain)
{
    auto area = Area();
    auto b = Button(area, KV_3D, {80, 30});
    auto face = b->drawingArea;
    auto text = b->oCaption;
    kvtest::Move(b->drawingArea, {40, 15});
    Dispatch(20);
    ASSERT_TRUE(b->captured);
    b->destroy();
    // The base XbpWindow status shows that destroy took the face and the text part back to the
    // init state.
    EXPECT_EQ(face->XbpWindow::status(), XBP_STAT_INIT);
    EXPECT_EQ(text->XbpWindow::status(), XBP_STAT_INIT);
    // configure builds the face again and restores its mouse callbacks, so a click activates once
    // more.
    b->configure(area, {}, Point{10, 10}, Size{80, 30});
    EXPECT_EQ(face->XbpWindow::status(), XBP_STAT_CREATE);
    ClickAt(b, {40, 15});
    EXPECT_EQ(Count(Dispatch(30), EVENT_ACTIVATE), 1) << "the callbacks came back with create";
}
