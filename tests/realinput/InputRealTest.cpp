// Input under a window manager: pointer grabs against modal and inactive
// windows and other programs, the first click on a push button, a press
// dragged off a button, and pop-up menus in modal dialogs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMenu.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpSLE.h"
#include "support/GuiTest.h"
#include "support/RealInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using rt::Point;
using rt::Size;
using rt::Value;
namespace x = kvtest::x;

struct TopWindow {
    std::shared_ptr<rt::XbpDialog> dlg;
    rt::PartRef da;
    TopWindow(const char* title, Point pos, Size size = {320, 220})
    {
        dlg = std::make_shared<rt::XbpDialog>();
        dlg->title = title;
        dlg->create(rt::AppDesktop(), {}, pos, size, {}, false);
        da = dlg->drawingArea();
    }
    ~TopWindow() { dlg->destroy(); }
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;
    void show()
    {
        dlg->show();
        const x::Window win = x::WindowOf(dlg);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(win) && x::FrameExtents(win).top > 0; }));
    }
};

kv::KvPushButtonRef KvButton(const rt::PartRef& parent, Point pos, int* activations)
{
    auto b = rt::New<kv::KvPushButton>();
    b->type = KV_3D;
    b->caption = "Rest here";
    b->create(parent, {}, pos, Size{120, 40});
    b->activate = [activations](const Value&, const Value&, rt::XbpWindow*) { ++*activations; };
    return b;
}

std::shared_ptr<rt::XbpPushButton> Button(const rt::PartRef& parent, Point pos, int* activations)
{
    auto b = std::make_shared<rt::XbpPushButton>();
    b->caption = "Go";
    b->activate = [activations](const Value&, const Value&, rt::XbpWindow*) { ++*activations; };
    b->create(parent, {}, pos, Size{80, 30});
    return b;
}

std::shared_ptr<rt::XbpSLE> Field(const rt::PartRef& parent, Point pos)
{
    auto f = std::make_shared<rt::XbpSLE>();
    f->tabstop = true;
    f->create(parent, {}, pos, Size{180, 24});
    return f;
}

// Whether a client holds the pointer grab: a grab of our own then fails.
bool PointerGrabbed()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const int r = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0, 0,
                               CurrentTime);
    if (r == GrabSuccess) XUngrabPointer(d, CurrentTime);
    XCloseDisplay(d);
    return r == AlreadyGrabbed;
}

// The pointer resting on a self-drawn button gives its face the capture;
// then another window must still get every click and key.
TEST(RealInput, RestingOnAButtonNeverLocksOutAModalOrNewlyActiveWindow)
{
    for (const bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "a modal window opens" : "another window becomes active");
        TopWindow main("Main", {60, 400});
        int restClicks = 0;
        auto rest = KvButton(main.da, {20, 20}, &restClicks);
        main.show();
        x::MoveTo(rest, {60, 20});
        ASSERT_TRUE(x::WaitFor([&] { return rest->captured; })) << "the face took no capture";

        TopWindow other(modal ? "Modal" : "Other", {420, 300});
        int clicks = 0;
        auto go = Button(other.da, {20, 20}, &clicks);
        auto field = Field(other.da, {20, 120});
        if (modal) other.dlg->setModalState(XBP_DISP_APPMODAL);
        other.show();
        rt::SetAppFocus(field);
        EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(other.dlg); }));
        EXPECT_TRUE(x::WaitFor([&] { return !PointerGrabbed(); })) << "the grab outlived the switch";

        x::Click(go, {40, 15});
        EXPECT_TRUE(x::WaitFor([&] { return clicks == 1; })) << "the click did not reach the other window";
        x::Click(field, {20, 12});
        x::Type("ok");
        EXPECT_TRUE(x::WaitFor([&] { return field->editBuffer() == "ok"; })) << field->editBuffer();
        EXPECT_EQ(restClicks, 0);
        if (modal) other.dlg->setModalState(XBP_DISP_MODELESS);
    }
}

// Another program's window: not managed, where it is asked to be, telling of the presses it gets.
struct ForeignWindow {
    Display* d = XOpenDisplay(nullptr);
    ::Window w = 0;
    ForeignWindow(int x, int y, int width, int height)
    {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = WhitePixel(d, DefaultScreen(d));
        a.event_mask = ButtonPressMask;
        w = XCreateWindow(d, DefaultRootWindow(d), x, y, unsigned(width), unsigned(height), 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
        XMapRaised(d, w);
        XSync(d, False);
    }
    ~ForeignWindow()
    {
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;
    // Whether a press reached the window within a second, without the program taking an event meanwhile.
    bool pressed()
    {
        for (int waited = 0; waited < 1000; waited += 10) {
            XSync(d, False);
            XEvent e;
            if (XCheckTypedWindowEvent(d, w, ButtonPress, &e)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// A button under a resting pointer takes no pointer grab: another program's
// window gets a click at once, even while this program takes no events, and
// the button under the pointer is not activated by it.
TEST(RealInput, RestingOnAButtonLeavesOtherProgramsThePointer)
{
    TopWindow main("Main", {60, 400});
    int clicks = 0;
    auto rest = KvButton(main.da, {20, 20}, &clicks);
    main.show();
    ForeignWindow other(900, 100, 200, 150);
    x::MoveTo(rest, {60, 20});
    ASSERT_TRUE(x::WaitFor([&] { return rest->captured; }));
    EXPECT_FALSE(PointerGrabbed()) << "resting on the button grabs the pointer";

    // Straight over to the other window and a click, while the program is busy.
    XTestFakeMotionEvent(other.d, -1, 1000, 175, CurrentTime);
    XTestFakeButtonEvent(other.d, 1, True, CurrentTime);
    XTestFakeButtonEvent(other.d, 1, False, CurrentTime);
    EXPECT_TRUE(other.pressed()) << "the click went to the program instead";
    x::Settle(200);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(rest->captured) << "the face kept the capture after the pointer left the window";
}

// A press on a bordered button dragged off it and let go elsewhere posts
// nothing, whether the program saw the pointer leave before the release or
// both came at once; a click on the button afterwards still activates it.
TEST(RealInput, PressDraggedOffAButtonActivatesNothing)
{
    for (const bool paced : {true, false}) {
        SCOPED_TRACE(paced ? "at a user's pace" : "leaving and letting go at once");
        TopWindow w("Drag", {420, 300});  // no double click with the last test's click
        int clicks = 0;
        auto b = KvButton(w.da, {20, 20}, &clicks);
        w.show();
        x::MoveTo(b, {60, 20});
        x::ButtonDown();
        ASSERT_TRUE(x::WaitFor([&] { return b->status == 2; }));
        const Point away = x::ScreenPoint(w.da, {250, 160});
        if (paced) {
            x::MoveToScreen(away.x, away.y);
            x::Settle(100);
            x::ButtonUp();
        } else {
            Display* d = XOpenDisplay(nullptr);
            XTestFakeMotionEvent(d, -1, away.x, away.y, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
            XSync(d, False);
            XCloseDisplay(d);
        }
        x::Settle(300);
        EXPECT_EQ(clicks, 0) << "the release outside activated the button";

        x::Click(b, {60, 20});
        EXPECT_TRUE(x::WaitFor([&] { return clicks == 1; }));
    }
}

// The window moves while the button is held and the pointer stays: a button
// no longer under the pointer lets it go, as if the pointer had left it.
TEST(RealInput, WindowMovedFromUnderAHeldButtonActivatesNothing)
{
    struct Case {
        const char* name;
        int dx;
        int clicks;
    } cases[] = {{"moved away from the pointer", 300, 0}, {"moved a little, still under it", 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TopWindow w("Moved", {420, 300});
        int clicks = 0;
        auto b = KvButton(w.da, {20, 20}, &clicks);
        w.show();
        const x::Window win = x::WindowOf(w.dlg);
        x::MoveTo(b, {60, 20});
        x::ButtonDown();
        ASSERT_TRUE(x::WaitFor([&] { return b->status == 2; }));
        const int left = x::Geometry(win).x;
        const Point at = w.dlg->currentPos();
        w.dlg->setPos({at.x + c.dx, at.y});
        ASSERT_TRUE(x::WaitFor([&] { return x::Geometry(win).x == left + c.dx; })) << "the window did not move";
        EXPECT_TRUE(x::WaitFor([&] { return b->captured == (c.clicks == 1); }));
        x::ButtonUp();
        x::Settle(300);
        EXPECT_EQ(clicks, c.clicks);
        x::WaitDoubleClickTime();
    }
}

// Clicking focuses the button before the press arrives: the press still shows.
TEST(RealInput, FirstClickOnAnUnfocusedKvPushButtonShowsThePress)
{
    TopWindow w("Press", {60, 400});
    auto field = Field(w.da, {20, 150});
    int clicks = 0;
    auto b = KvButton(w.da, {20, 20}, &clicks);
    w.show();
    rt::SetAppFocus(field);
    ASSERT_TRUE(x::WaitDrawn(b)) << "the button never showed";
    const rt::Rgb shadow = rt::ColorRgb(SYSCLR_SHADOW);
    const rt::Rgb hilite = rt::ColorRgb(SYSCLR_HILITE);
    ASSERT_EQ(x::Grab(b).at(0, 20), hilite) << "the released look first";

    x::MoveTo(b, {60, 20});
    x::ButtonDown();
    EXPECT_TRUE(x::WaitFor([&] { return x::Grab(b).at(0, 20) == shadow; })) << "no pressed look";
    EXPECT_EQ(b->frameLine(kv::HighlightLeft)->setColorBG().toInt(), SYSCLR_SHADOW);
    x::ButtonUp();
    EXPECT_TRUE(x::WaitFor([&] { return clicks == 1; }));
    EXPECT_TRUE(x::WaitFor([&] { return x::Grab(b).at(0, 20) == hilite; })) << "released again";
}

// A runtime button's caption marks a letter with "&": Alt with that letter
// activates it, once, as a click or Space does; the plain letter is the
// focused field's, and a button of an inactive window stays untouched.
TEST(RealInput, AltWithAButtonsUnderlinedLetterActivatesIt)
{
    TopWindow w("Letters", {60, 80});
    TopWindow other("Behind", {500, 80});
    auto field = Field(w.da, {20, 150});
    int yes = 0, no = 0, behind = 0;
    auto yesButton = Button(w.da, {20, 20}, &yes);
    auto noButton = Button(w.da, {120, 20}, &no);
    auto otherButton = Button(other.da, {20, 20}, &behind);
    yesButton->setCaption("&Yes");
    noButton->setCaption("&No");
    otherButton->setCaption("&Yes");
    other.show();
    w.show();
    const x::Window win = x::WindowOf(w.dlg);
    ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == win; }));
    rt::SetAppFocus(field);
    ASSERT_TRUE(x::WaitFor([&] { return kvtest::HasFocus(field); }));

    x::Key("y");
    EXPECT_TRUE(x::WaitFor([&] { return field->editBuffer() == "y"; })) << "the letter was not typed";
    EXPECT_EQ(yes, 0) << "a plain letter is typed, not a button's";

    x::Key("alt+y");
    EXPECT_TRUE(x::WaitFor([&] { return yes == 1; })) << "Alt+Y did not activate \"&Yes\"";
    x::Key("alt+n");
    EXPECT_TRUE(x::WaitFor([&] { return no == 1; })) << "Alt+N did not activate \"&No\"";
    x::Settle(300);
    EXPECT_EQ(yes, 1) << "activated more than once";
    EXPECT_EQ(behind, 0) << "the inactive window's button was activated";

    // A click and Space are still one activation each, not one of their own and one of the toolkit's.
    x::Click(yesButton, {40, 15});
    EXPECT_TRUE(x::WaitFor([&] { return yes == 2; }));
    rt::SetAppFocus(yesButton);
    ASSERT_TRUE(x::WaitFor([&] { return kvtest::HasFocus(yesButton); }));
    x::Key("space");
    EXPECT_TRUE(x::WaitFor([&] { return yes == 3; }));
    x::Settle(300);
    EXPECT_EQ(yes, 3);
}

// A key the server still sends to the window behind, once a modal window is
// up but before it is active (an Esc typed right after the key that opened
// it), is the modal window's: the field behind gets nothing.
TEST(RealInput, AKeyTypedAheadOfAModalWindowReachesIt)
{
    TopWindow main("Main", {60, 450});
    auto field = Field(main.da, {20, 100});
    main.show();
    rt::SetAppFocus(field);
    ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(main.dlg); }));
    TopWindow modal("Modal", {200, 350});
    std::vector<int> keys;
    modal.dlg->keyboard = [&](const Value& key, const Value&, rt::XbpWindow*) { keys.push_back(key.toInt()); };
    modal.dlg->setModalState(XBP_DISP_APPMODAL);
    x::Key("Escape");
    x::Type("a");
    EXPECT_TRUE(x::WaitFor([&] { return keys.size() >= 2; })) << "the modal window got no key";
    EXPECT_EQ(keys, (std::vector<int>{KEY_ESC, 'a'}));
    EXPECT_EQ(field->editBuffer(), "");
    modal.dlg->setModalState(XBP_DISP_MODELESS);
}

// A menu popped up from a part of an application-modal dialog takes clicks and keys.
TEST(RealInput, PopUpMenuInsideAModalDialogTakesClicksAndKeys)
{
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "chosen by keys" : "chosen by a click");
        TopWindow main("Main", {60, 450});
        main.show();
        TopWindow modal("Modal", {200, 350});
        auto field = Field(modal.da, {20, 100});
        auto menu = std::make_shared<rt::XbpMenu>();
        menu->create(field);
        int chosen = 0;
        menu->addItem("~First", Value(rt::Block([&](const rt::Array& args) {
                          chosen = args.at(0).toInt();
                          return Value();
                      })));
        menu->addItem("~Second", Value(rt::Block([&](const rt::Array& args) {
                          chosen = args.at(0).toInt();
                          return Value();
                      })));
        field->rbDown = [&](const Value& pos, const Value&, rt::XbpWindow*) {
            menu->popup(field, {pos.at(0).toInt(), pos.at(1).toInt()});
        };
        modal.dlg->setModalState(XBP_DISP_APPMODAL);
        modal.show();
        x::Settle(100);

        x::Click(field, {30, 12}, 3);
        ASSERT_TRUE(x::WaitFor([&] { return menu->isVisible(); })) << "no menu";
        if (byKey) {
            x::Key("Down");
            x::Key("Down");
            x::Key("Return");
        } else {
            // The menu opens with its top-left corner at the pointer; its second item is one row lower.
            const Point at = x::ScreenPoint(field, {30, 12});
            x::MoveToScreen(at.x + 25, at.y + 12);
            x::Settle(50);
            x::MoveToScreen(at.x + 30, at.y + 12 + 22);
            x::Settle(50);
            x::ButtonDown();
            x::ButtonUp();
        }
        EXPECT_TRUE(x::WaitFor([&] { return chosen == 2; })) << "chosen " << chosen;
        modal.dlg->setModalState(XBP_DISP_MODELESS);
    }
}

// A second right click soon after the first is a press like the first (Qt
// makes it a double click): the part hears it and its menu opens again, also
// when the first menu was just closed with Esc.
// Two quick clicks on a button are two activations, on a self-drawn face
// as on the runtime's own button.
TEST(RealInput, QuickSecondClickOnAButtonActivatesToo)
{
    TopWindow w("Twice", {420, 300});
    int own = 0, runtime = 0;
    auto kvButton = KvButton(w.da, {20, 20}, &own);
    auto button = Button(w.da, {20, 100}, &runtime);
    w.show();
    struct Case {
        const char* kind;
        rt::PartRef button;
        const int& activations;
    } cases[] = {{"self-drawn", kvButton, own}, {"runtime's", button, runtime}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        x::WaitDoubleClickTime();
        x::Click(c.button, {40, 15});
        x::Click(c.button, {40, 15});
        EXPECT_TRUE(x::WaitFor([&] { return c.activations == 2; })) << "activations: " << c.activations;
    }
}

TEST(RealInput, QuickSecondRightClickIsAPressToo)
{
    TopWindow w("Right", {420, 300});
    auto field = Field(w.da, {20, 100});
    auto menu = std::make_shared<rt::XbpMenu>();
    menu->create(field);
    menu->addItem("~First", Value(rt::Block([](const rt::Array&) { return Value(); })));
    int downs = 0;
    bool popUp = false;
    field->rbDown = [&](const Value& pos, const Value&, rt::XbpWindow*) {
        ++downs;
        if (popUp) menu->popup(field, {pos.at(0).toInt(), pos.at(1).toInt()});
    };
    w.show();
    x::WaitDoubleClickTime();

    x::Click(field, {30, 12}, 3);
    x::Click(field, {30, 12}, 3);
    EXPECT_TRUE(x::WaitFor([&] { return downs == 2; })) << "presses heard: " << downs;

    x::WaitDoubleClickTime();
    popUp = true;
    x::Click(field, {30, 12}, 3);
    ASSERT_TRUE(x::WaitFor([&] { return menu->isVisible(); })) << "no menu";
    x::Key("Escape");
    ASSERT_TRUE(x::WaitFor([&] { return !menu->isVisible(); }));
    x::Click(field, {30, 12}, 3);
    EXPECT_TRUE(x::WaitFor([&] { return menu->isVisible(); })) << "no menu on the second right click";
    x::Key("Escape");
    EXPECT_EQ(downs, 4);
}

}  // namespace
