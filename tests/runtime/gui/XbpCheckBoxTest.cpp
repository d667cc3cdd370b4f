/*
 * Tests check boxes and radio buttons built with MakePart in a ControlWindow. User actions (a
 * click or the space key) flip the state and run `selected` with the new state. setData and
 * getData move the state without callbacks, and a data-link block is read by setData() and written
 * by getData. Radio buttons with one parent clear each other when one is chosen.
 */
#include <gtest/gtest.h>

#include "ControlWindow.h"
#include "gui/XbpCheckBox.h"
#include "gui/XbpRadioButton.h"

using namespace rt;
using kvtest::ControlWindow;
using kvtest::MakePart;

TEST(XbpCheckBox, ClickAndSpaceToggleAndRunSelectedWithTheNewState)
{
    ControlWindow w;
    std::vector<bool> states;
    // MakePart's last argument sets properties before the part is created, as the selection set at
    // 444 shows.
    auto box = MakePart<XbpCheckBox>(w.da, {10, 40}, {100, 20}, [&](XbpCheckBox& b) {
        b.caption = "Update File";
        b.tabstop = true;
        // Pushes the state passed in, so a click then a space give {true, false}.
        b.selected = [&](const Value& state, const Value&, XbpWindow*) { states.push_back(state.logical()); };
    });
    EXPECT_FALSE(box->editBuffer()) << "starts unchecked";
    kvtest::Click(box, {5, 10});
    kvtest::DispatchFor(40);
    EXPECT_TRUE(box->editBuffer());
    SetAppFocus(box);
    kvtest::SendKey(KEY_SPACE);
    kvtest::DispatchFor(40);
    EXPECT_FALSE(box->editBuffer());
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    // Calls set the state without running the callback.
    box->setData(true);
    kvtest::DispatchFor(20);
    EXPECT_TRUE(box->getData());
    EXPECT_EQ(states.size(), 2u);
    EXPECT_TRUE(box->isDerivedFrom("XbpCheckBox"));
}

TEST(XbpCheckBox, SelectionSetBeforeCreateAndDataLink)
{
    ControlWindow w;
    Value linked = false;
    auto box = MakePart<XbpCheckBox>(w.da, {10, 40}, {100, 20}, [&](XbpCheckBox& b) {
        b.selection = true;
        // The block works as get/set: a non-nil argument is stored, and the current value is
        // always returned, so setData() reads `linked` and getData writes the state into it.
        b.dataLink = Value(Block([&](const Array& args) {
            if (!args.empty() && !args[0].isNil()) linked = args[0];
            return linked;
        }));
    });
    EXPECT_TRUE(box->editBuffer());
    EXPECT_TRUE(box->getData());
    EXPECT_TRUE(linked.logical());
    linked = false;
    // With no argument, setData reads false from the link and unchecks the box.
    box->setData();
    EXPECT_FALSE(box->editBuffer());
}

TEST(XbpRadioButton, RadioButtonsOfOneParentExcludeEachOther)
{
    ControlWindow w;
    int selections = 0;
    auto make = [&](int y, bool on) {
        return MakePart<XbpRadioButton>(w.da, {10, y}, {100, 20}, [&](XbpRadioButton& r) {
            r.caption = "choice";
            r.selection = on;
            r.selected = [&](const Value& state, const Value&, XbpWindow*) { selections += state.logical(); };
        });
    };
    // a starts checked; the click on b must clear it.
    auto a = make(100, true), b = make(70, false), c = make(40, false);
    kvtest::Click(b, {5, 10});
    kvtest::DispatchFor(40);
    EXPECT_FALSE(a->editBuffer());
    EXPECT_TRUE(b->editBuffer());
    EXPECT_FALSE(c->editBuffer());
    // Adds only true states, so 1 means exactly one `selected` call with the new state on.
    EXPECT_EQ(selections, 1);
    EXPECT_TRUE(b->isDerivedFrom("XbpRadioButton"));
    EXPECT_FALSE(b->isDerivedFrom("XbpCheckBox"));
}
