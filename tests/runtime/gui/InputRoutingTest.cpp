// How input reaches parts: typed-ahead keys, the wheel, and the focus while
// pop-ups are open.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "ControlWindow.h"
#include "gui/InputRoute.h"
#include "gui/XbpCheckBox.h"
#include "gui/XbpComboBox.h"
#include "gui/XbpListBox.h"
#include "gui/XbpMLE.h"
#include "gui/XbpMenu.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpSLE.h"
#include "gui/XbpSpinButton.h"
#include "gui/XbpTreeView.h"

using namespace rt;
using kvtest::ControlWindow;
using kvtest::MakePart;

namespace {
// An entry field 120 by 22 at pos, with tabstop set before create so that Tab and Shift+Tab stop
// on it.
std::shared_ptr<XbpSLE> Field(const ControlWindow& w, Point pos)
{
    return MakePart<XbpSLE>(w.da, pos, {120, 22}, [](XbpSLE& f) { f.tabstop = true; });
}

// Counts the focus callbacks a part gets. watch replaces the part's setInputFocus and
// killInputFocus with counters that capture this, so the log must outlive the part's use of those
// callbacks.
struct FocusLog {
    int gained = 0, lost = 0;
    void watch(XbpWindow& part)
    {
        part.setInputFocus = [this](const Value&, const Value&, XbpWindow*) { ++gained; };
        part.killInputFocus = [this](const Value&, const Value&, XbpWindow*) { ++lost; };
    }
};
}  // namespace

TEST(InputRouting, KeysTypedAheadGoToThePartFocusedWhenTheyAreDispatched)
{
    ControlWindow w;
    auto first = Field(w, {10, 200});
    auto second = Field(w, {10, 150});
    auto aside = Field(w, {10, 100});
    SetAppFocus(first);
    kvtest::DispatchFor(10);
    // A slow callback: everything below is typed before the first key is handled.
    first->keyboard = [](const Value&, const Value&, XbpWindow*) { Sleep(1); };
    // Keys sent with no part go to whatever holds the focus when each is dispatched. "abc" goes to
    // first, Tab moves on to second, and "def" follows it there, though all of it was queued while
    // first had the focus.
    kvtest::SendText("abc");
    kvtest::SendKey(KEY_TAB);
    kvtest::SendText("def");
    // Sent to a part that does not have the focus: it stays with that part.
    kvtest::SendText("x", aside);
    kvtest::DispatchFor(50);
    EXPECT_EQ(first->editBuffer(), "abc");
    EXPECT_EQ(second->editBuffer(), "def");
    EXPECT_EQ(aside->editBuffer(), "x");
    EXPECT_TRUE(kvtest::HasFocus(second));
}

TEST(InputRouting, WheelSpinsASpinButtonOverItsDigitsAndItsArrows)
{
    ControlWindow w;
    const Size size{60, 22};
    auto spin = MakePart<XbpSpinButton>(w.da, {100, 37}, size, [](XbpSpinButton& b) { b.tabstop = true; });
    std::vector<int> ends;
    spin->endSpin = [&](const Value& v, const Value&, XbpWindow*) { ends.push_back(v.toInt()); };
    spin->setNumLimits(0, 100);
    spin->setData(50);
    struct Case {
        const char* where;
        Point at;
        int delta, value;
    };
    // The cases run in order on the same spin button, each starting from the last value. One notch
    // of 120 over the digits takes 50 to 51, and two notches down (-240) take it to 49. One notch
    // up over the arrows takes it back to 50. endSpin fires once per wheel event with its final
    // value, not once per notch.
    const Case cases[] = {
        {"digits, away", {10, 11}, 120, 51},
        {"digits, towards", {10, 11}, -240, 49},
        {"arrows, away", {size.w - 5, 15}, 120, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ends.clear();
        kvtest::Wheel(spin, c.at, c.delta);
        kvtest::DispatchFor(20);
        EXPECT_EQ(spin->getData(), c.value);
        EXPECT_EQ(ends, std::vector<int>{c.value});
    }
}

TEST(InputRouting, ClosedComboBoxChangesByWheelOnlyWithTheFocus)
{
    for (const int type : {XBPCOMBO_DROPDOWNLIST, XBPCOMBO_DROPDOWN}) {
        SCOPED_TRACE(type == XBPCOMBO_DROPDOWN ? "with a field" : "list only");
        ControlWindow w;
        auto other = Field(w, {10, 250});
        auto box = MakePart<XbpComboBox>(w.da, {150, 20}, {90, 200}, [type](XbpComboBox& c) {
            c.type = type;
            c.tabstop = true;
        });
        for (const char* m : {"one", "two", "three", "four"}) box->addItem(m);
        // Selects the second item, "two".
        box->setData(2);
        // The point is 200, the box's height, less half the field's height, which puts it on the
        // closed field's middle row.
        const Point field{20, 200 - box->fieldHeight() / 2};
        SetAppFocus(other);
        kvtest::DispatchFor(10);
        // One notch towards the next item. Without the focus, the box must not change.
        kvtest::Wheel(box, field, -120);
        kvtest::DispatchFor(20);
        EXPECT_EQ(box->editBuffer(), "two") << "scrolled over without the focus";
        SetAppFocus(box);
        kvtest::DispatchFor(10);
        kvtest::Wheel(box, field, -120);
        kvtest::DispatchFor(20);
        // With the focus, one notch moves from "two" to "three".
        EXPECT_EQ(box->editBuffer(), "three");
    }
}

TEST(InputRouting, PopUpsOpenedFromAPartLeaveItsFocusAlone)
{
    ControlWindow w;
    auto box = MakePart<XbpComboBox>(w.da, {150, 20}, {90, 200}, [](XbpComboBox& c) {
        c.type = XBPCOMBO_DROPDOWN;
        c.tabstop = true;
    });
    for (const char* m : {"one", "two", "three"}) box->addItem(m);
    auto field = Field(w, {10, 250});
    auto menu = std::make_shared<XbpMenu>();
    menu->create(field);
    menu->addItem("~Rename");
    FocusLog boxLog, fieldLog;
    boxLog.watch(*box);
    fieldLog.watch(*field);

    SetAppFocus(box);
    kvtest::DispatchFor(20);
    // Resets the counts after the focus reached the box, so only what dropping and closing the
    // list did is counted.
    boxLog = {};
    boxLog.watch(*box);
    kvtest::SendKey(65536 + 115);  // F4 drops the list
    kvtest::DispatchFor(20);
    kvtest::SendKey(KEY_ESC);
    kvtest::DispatchFor(20);
    // Dropping the list and closing it with Esc must neither take the focus from the box nor give
    // it back.
    EXPECT_EQ(boxLog.gained, 0);
    EXPECT_EQ(boxLog.lost, 0);

    SetAppFocus(field);
    kvtest::DispatchFor(20);
    fieldLog = {};
    fieldLog.watch(*field);
    // Opens the context menu over the field. Esc closes it, and the field must still hold the
    // focus with no focus callbacks run.
    menu->popup(field, {10, 10});
    kvtest::DispatchFor(20);
    kvtest::SendKey(KEY_ESC);
    kvtest::DispatchFor(20);
    EXPECT_EQ(fieldLog.gained, 0);
    EXPECT_EQ(fieldLog.lost, 0);
    EXPECT_TRUE(kvtest::HasFocus(field));
}

// A keyboard callback that rewrites its field from what the field holds (as
// the folder selector does with a typed path, or getData() in a spin button)
// must find every key already there.
TEST(InputRouting, EntryFieldCallbacksRunAfterTheKeyReachedTheField)
{
    struct Case {
        const char* kind;
        std::function<PartRef(const ControlWindow&)> make;
        std::function<std::string(XbpWindow&)> rewrite;  // the callback; answers the field's text
        std::vector<int> keys;
        std::string expected;
    };
    // The cast to unsigned char keeps std::toupper from getting a negative char.
    auto upper = [](std::string s) {
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    // Each rewrite uppercases what the field holds when its key's callback runs. If a callback ran
    // before its key reached the field, the last letter would stay lower case, giving "ABc", not
    // "ABC".
    const Case cases[] = {
        {"entry field", [](const ControlWindow& w) -> PartRef { return Field(w, {10, 200}); },
         [&](XbpWindow& p) {
             auto& f = static_cast<XbpSLE&>(p);
             f.setData(upper(f.editBuffer()));
             return f.editBuffer();
         },
         {'a', 'b', 'c'}, "ABC"},
        {"multi-line field",
         [](const ControlWindow& w) -> PartRef { return MakePart<XbpMLE>(w.da, {10, 150}, {150, 60}); },
         [&](XbpWindow& p) {
             auto& f = static_cast<XbpMLE&>(p);
             f.setData(upper(f.editBuffer()));
             // Puts an empty mark one past the rewritten text's length, so the next key is typed
             // at its end.
             f.setMarked(int(f.editBuffer().size()) + 1, int(f.editBuffer().size()) + 1);
             return f.editBuffer();
         },
         {'a', 'b', 'c'}, "ABC"},
        {"combo box field",
         [](const ControlWindow& w) -> PartRef {
             return MakePart<XbpComboBox>(w.da, {10, 20}, {120, 120},
                                          [](XbpComboBox& c) { c.type = XBPCOMBO_DROPDOWN; });
         },
         [&](XbpWindow& p) {
             auto& c = static_cast<XbpComboBox&>(p);
             c.setData(upper(c.editBuffer()));
             return c.editBuffer();
         },
         {'a', 'b', 'c'}, "ABC"},
        {"spin button",
         [](const ControlWindow& w) -> PartRef {
             auto s = MakePart<XbpSpinButton>(w.da, {200, 200}, {60, 22});
             // The limits take in both 2024 and 2031, so neither the start value nor the typed one
             // is clamped.
             s->setNumLimits(1980, 2100);
             s->setData(2024);
             return s;
         },
         [](XbpWindow& p) { return std::to_string(static_cast<XbpSpinButton&>(p).getData()); },
         {KEY_END, KEY_BACKSPACE, KEY_BACKSPACE, '3', '1'}, "2031"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ControlWindow w;
        PartRef part = c.make(w);
        std::string last;
        // last keeps only what the final key's callback answered.
        part->keyboard = [&](const Value&, const Value&, XbpWindow* self) { last = c.rewrite(*self); };
        SetAppFocus(part);
        kvtest::DispatchFor(10);
        for (int key : c.keys) kvtest::SendKey(key);
        kvtest::DispatchFor(50);
        EXPECT_EQ(last, c.expected);
    }
}

// Where Enter goes: to the part's own selection or action, or on up to the
// dialog's keyboard callback when the part leaves it.
TEST(InputRouting, EnterGoesToThePartsOwnActionOrOnToTheDialog)
{
    struct Case {
        const char* kind;
        std::function<PartRef(const ControlWindow&, int& own)> make;
        bool own, dialog;
    };
    // Answers a callback that counts into the case's own counter.
    auto counting = [](int& own) {
        return [&own](const Value&, const Value&, XbpWindow*) { ++own; };
    };
    const Case cases[] = {
        {"push button",
         [&](const ControlWindow& w, int& own) -> PartRef {
             auto b = MakePart<XbpPushButton>(w.da, {10, 10}, {80, 24});
             b->activate = counting(own);
             return b;
         },
         true, false},
        {"list box",
         [&](const ControlWindow& w, int& own) -> PartRef {
             auto l = MakePart<XbpListBox>(w.da, {10, 10}, {120, 100});
             l->addItem("one");
             // Selects the only item, so Enter has a selection to report.
             l->setData(1);
             l->itemSelected = counting(own);
             return l;
         },
         true, false},
        {"tree view",
         [&](const ControlWindow& w, int& own) -> PartRef {
             auto t = MakePart<XbpTreeView>(w.da, {10, 10}, {120, 100});
             // Adds an item under the root and selects it, so Enter has a selection to report.
             t->setData(t->rootItem()->addItem("one"));
             t->itemSelected = counting(own);
             return t;
         },
         true, false},
        {"multi-line field",
         [&](const ControlWindow& w, int& own) -> PartRef {
             auto m = MakePart<XbpMLE>(w.da, {10, 10}, {120, 100});
             // Counts Enter as kept by the field only if the buffer is then exactly "\r\n", the
             // line break it inserted into the empty field. It captures the raw pointer, so the
             // part's callback does not hold a shared_ptr to its own part.
             m->keyboard = [&own, m = m.get()](const Value&, const Value&, XbpWindow*) {
                 own += m->editBuffer() == "\r\n";
             };
             return m;
         },
         true, false},
        {"entry field", [](const ControlWindow& w, int&) -> PartRef { return Field(w, {10, 10}); }, false, true},
        {"spin button",
         [](const ControlWindow& w, int&) -> PartRef { return MakePart<XbpSpinButton>(w.da, {10, 10}, {60, 22}); },
         false, true},
        {"closed combo box",
         [](const ControlWindow& w, int&) -> PartRef {
             auto c = MakePart<XbpComboBox>(w.da, {10, 10}, {100, 100},
                                            [](XbpComboBox& b) { b.type = XBPCOMBO_DROPDOWNLIST; });
             // One item, so the closed box has a selection it could act on.
             c->addItem("one");
             return c;
         },
         false, true},
        {"check box",
         [](const ControlWindow& w, int&) -> PartRef { return MakePart<XbpCheckBox>(w.da, {10, 10}, {100, 22}); },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ControlWindow w;
        int own = 0, dialog = 0;
        // The dialog counts only Enter; whether any other key reaches it does not matter here.
        w.dlg->keyboard = [&](const Value& key, const Value&, XbpWindow*) { dialog += key.toInt() == KEY_ENTER; };
        PartRef part = c.make(w, own);
        SetAppFocus(part);
        kvtest::DispatchFor(10);
        kvtest::SendKey(KEY_ENTER);
        kvtest::DispatchFor(30);
        // Compared as flags, so a count above one still passes.
        EXPECT_EQ(own > 0, c.own);
        EXPECT_EQ(dialog > 0, c.dialog);
    }
}

// The push button presses and releases itself: a click activates it once,
// a release away from it does not.
TEST(InputRouting, PushButtonActivatesWhenReleasedOverIt)
{
    struct Case {
        const char* what;
        Point release;
        int activations;
    };
    const Case cases[] = {{"released over it", {40, 12}, 1}, {"released beside it", {120, 12}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlWindow w;
        auto b = MakePart<XbpPushButton>(w.da, {10, 10}, {80, 24});
        int activations = 0;
        b->activate = [&](const Value&, const Value&, XbpWindow*) { ++activations; };
        // The press lands inside the 80 by 24 button, and the activation must wait for the
        // release.
        kvtest::Press(b, {40, 12});
        kvtest::DispatchFor(20);
        EXPECT_EQ(activations, 0);
        // 120 lies past the button's width of 80, so that release is beside it.
        kvtest::Release(b, c.release);
        kvtest::DispatchFor(20);
        EXPECT_EQ(activations, c.activations);
    }
}

// What the input filter does with each kind of event, by what it saw.
TEST(InputRouteDecision, EachEventGoesByWhatTheFilterSaw)
{
    using detail::DecideRoute;
    using detail::RouteDecision;
    using detail::RouteSeen;
    using A = detail::RouteAction;
    // Builds what the filter saw, with the event type and part set and every other field at its
    // default. A case's set function changes only the fields it needs.
    const auto seen = [](QEvent::Type t, const std::function<void(RouteSeen&)>& set = {}) {
        RouteSeen s;
        s.type = t;
        s.part = true;  // on a part that takes input, unless a case says otherwise
        if (set) set(s);
        return s;
    };
    struct Case {
        const char* name;
        RouteSeen seen;
        RouteDecision want;
    } cases[] = {
        {"a part's container resized", seen(QEvent::Resize, [](RouteSeen& s) { s.partContainer = true; }), {A::Resized}},
        {"another widget resized", seen(QEvent::Resize), {A::PassOn}},
        {"the capture's window deactivated", seen(QEvent::WindowDeactivate, [](RouteSeen& s) { s.captureWindow = true; }),
         {A::ReleaseCapture}},
        {"a window behind the modal one activated", seen(QEvent::WindowActivate, [](RouteSeen& s) { s.blocked = true; }),
         {A::KeepModalActive}},
        {"a window activated otherwise: noted as the last active", seen(QEvent::WindowActivate), {A::NoteActive}},
        {"focus to a part", seen(QEvent::FocusIn, [](RouteSeen& s) { s.exactPart = true; }), {A::FocusChange}},
        {"focus to a widget inside a part", seen(QEvent::FocusIn), {A::PassOn}},
        {"focus taken by a pop-up", seen(QEvent::FocusOut, [](RouteSeen& s) {
             s.exactPart = true;
             s.reason = Qt::PopupFocusReason;
         }), {A::PassOn}},
        {"focus taken by the menu bar", seen(QEvent::FocusOut, [](RouteSeen& s) {
             s.exactPart = true;
             s.reason = Qt::MenuBarFocusReason;
         }), {A::PassOn}},
        {"focus lost while a pop-up is open", seen(QEvent::FocusOut, [](RouteSeen& s) {
             // exactPart and popupOpen are both set, so only the open pop-up separates this case
             // from a plain loss of focus.
             s.exactPart = s.popupOpen = true;
         }), {A::PassOn}},
        {"focus in the runtime's own window", seen(QEvent::FocusIn, [](RouteSeen& s) { s.exactPart = s.ownWindow = true; }),
         {A::PassOn}},
        {"focus behind the modal window", seen(QEvent::FocusIn, [](RouteSeen& s) { s.exactPart = s.blocked = true; }),
         {A::ShutOut}},
        {"that focus goes again", seen(QEvent::FocusOut, [](RouteSeen& s) { s.exactPart = s.shutOut = s.blocked = true; }),
         {A::EndShutOut}},
        {"a part behind the modal window loses a focus it had", seen(QEvent::FocusOut, [](RouteSeen& s) {
             s.exactPart = s.blocked = true;
         }), {A::FocusChange}},
        {"the pointer left", seen(QEvent::Leave), {A::PointerLeft}},
        {"the capture, or its window, moved", seen(QEvent::Move, [](RouteSeen& s) { s.captureMoved = true; }),
         {A::CaptureMoved}},
        {"another widget moved", seen(QEvent::Move), {A::PassOn}},
        {"a click on a window's background while a part there has the focus",
         seen(QEvent::MouseButtonPress, [](RouteSeen& s) { s.windowPress = s.pressTakesNoFocus = s.focusInside = true; }),
         {A::KeepFocus}},
        {"a double click there too",
         seen(QEvent::MouseButtonDblClick, [](RouteSeen& s) { s.windowPress = s.pressTakesNoFocus = s.focusInside = true; }),
         {A::KeepFocus}},
        {"a click on a window's background while the focus is elsewhere",
         seen(QEvent::MouseButtonPress, [](RouteSeen& s) { s.windowPress = s.pressTakesNoFocus = true; }), {A::PassOn}},
        {"a click on a part that takes the focus", seen(QEvent::MouseButtonPress, [](RouteSeen& s) {
             s.windowPress = s.focusInside = true;
         }), {A::PassOn}},
        {"no input (a paint)", seen(QEvent::Paint), {A::PassOn}},
        {"a key on its way up the widgets, even behind the modal window", seen(QEvent::KeyPress, [](RouteSeen& s) {
             // propagation outweighs blocked: a key on its way up is handed back, not refused as
             // the blocked key below is.
             s.propagation = s.blocked = true;
         }), {A::HandBack}},
        {"a key for a part", seen(QEvent::KeyPress), {A::Post}},
        {"a key while another part holds the capture", seen(QEvent::KeyPress, [](RouteSeen& s) { s.capture = true; }),
         {A::Post}},
        {"the pointer over the part that holds the capture", seen(QEvent::MouseMove, [](RouteSeen& s) {
             s.capture = s.overCapture = true;
         }), {A::Post, false, true}},
        {"the pointer over another part while one holds the capture: that part noted for watchers",
         seen(QEvent::MouseMove, [](RouteSeen& s) { s.capture = true; }), {A::Post, false, true, true}},
        {"a press on another part while one holds the capture", seen(QEvent::MouseButtonPress, [](RouteSeen& s) {
             s.capture = true;
         }), {A::Post, false, true}},
        {"a press while the capturing part is shut out", seen(QEvent::MouseButtonPress, [](RouteSeen& s) {
             // Differs from the press above only by captureStale, and the expected decision
             // differs in its two flags.
             s.capture = s.captureStale = true;
         }), {A::Post, true, false}},
        {"a click behind the modal window", seen(QEvent::MouseButtonPress, [](RouteSeen& s) { s.blocked = true; }),
         {A::Refuse}},
        {"a close behind the modal window", seen(QEvent::Close, [](RouteSeen& s) { s.blocked = true; }), {A::Refuse}},
        {"a key behind the active modal window", seen(QEvent::KeyPress, [](RouteSeen& s) { s.blocked = true; }),
         {A::Refuse}},
        // Sent there before the new modal window is active: an Esc meant for it.
        {"a key behind a modal window not yet active", seen(QEvent::KeyPress, [](RouteSeen& s) {
             // With the modal window coming but not yet active, the press goes to it. The release
             // with the same flags is refused just below, so only the press is handed over.
             s.blocked = s.modalComing = true;
         }), {A::ToModal}},
        {"a key's release behind it", seen(QEvent::KeyRelease, [](RouteSeen& s) {
             s.blocked = s.modalComing = true;
         }), {A::Refuse}},
        {"the modal window comes before the runtime's own", seen(QEvent::KeyPress, [](RouteSeen& s) {
             s.blocked = s.ownWindow = true;
         }), {A::Refuse}},
        {"a key in the runtime's own window", seen(QEvent::KeyPress, [](RouteSeen& s) { s.ownWindow = true; }),
         {A::OwnWindow}},
        {"a key while the menu bar is walked", seen(QEvent::KeyPress, [](RouteSeen& s) { s.menuBar = true; }),
         {A::PassOn}},
        {"a click on the menu bar", seen(QEvent::MouseButtonPress, [](RouteSeen& s) { s.menuBar = true; }), {A::Post}},
        {"input for no part", seen(QEvent::KeyPress, [](RouteSeen& s) { s.part = false; }), {A::PassOn}},
        {"the pointer over a disabled part", seen(QEvent::MouseMove, [](RouteSeen& s) { s.takesInput = false; }),
         {A::WatchOnly}},
        {"the pointer over a disabled part while another holds the capture: the capture hears of it",
         seen(QEvent::MouseMove, [](RouteSeen& s) {
             // Disabled, yet posted because another part holds the capture. The wheel in the same
             // state is swallowed a few cases below.
             s.takesInput = false;
             s.capture = true;
         }), {A::Post, false, true, true}},
        {"a press on a disabled part while another holds the capture", seen(QEvent::MouseButtonPress, [](RouteSeen& s) {
             s.takesInput = false;
             s.capture = true;
         }), {A::Post, false, true}},
        {"the wheel over a disabled part while another holds the capture", seen(QEvent::Wheel, [](RouteSeen& s) {
             s.takesInput = false;
             s.capture = true;
         }), {A::Swallow}},
        {"the pointer over a disabled part while the capturing part is shut out", seen(QEvent::MouseMove, [](RouteSeen& s) {
             // With the capturing part shut out, the motion is only watched, as over any disabled
             // part.
             s.takesInput = false;
             s.capture = s.captureStale = true;
         }), {A::WatchOnly, true, false}},
        {"a key for a disabled part", seen(QEvent::KeyPress, [](RouteSeen& s) { s.takesInput = false; }), {A::Swallow}},
        {"a disabled window's close box", seen(QEvent::Close, [](RouteSeen& s) { s.takesInput = false; }), {A::Post}},
        {"a shortcut asked for", seen(QEvent::ShortcutOverride), {A::PassOn}},
        {"a key let go", seen(QEvent::KeyRelease), {A::Swallow}},
        {"a context menu asked for", seen(QEvent::ContextMenu), {A::Swallow}},
        {"the wheel", seen(QEvent::Wheel), {A::Post}},
    };
    // No window is made: each case is decided from its RouteSeen alone. The failure message prints
    // the action and the three flags, so a mismatch shows which of them differs.
    for (const Case& c : cases) {
        const RouteDecision got = DecideRoute(c.seen);
        EXPECT_EQ(got, c.want) << c.name << ": action " << int(got.action) << " release " << got.releaseStaleCapture
                               << " to capture " << got.toCapture << " noted under " << got.noteUnder;
    }
}
