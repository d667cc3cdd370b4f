/*
 * Exercises the spin button through the event queue: value limits, arrow keys and arrow clicks,
 * the endSpin and keyboard callbacks, the data link, the value kept after destroy, and a master
 * entry field that shows the value. MakeSpin builds a focused button whose endSpin appends each
 * reported value to Spin::ends, so tests check both the value and the sequence of spin ends.
 */
#include <gtest/gtest.h>

#include "ControlWindow.h"
#include "gui/XbpSLE.h"
#include "gui/XbpSpinButton.h"

using namespace rt;
using kvtest::ControlWindow;
using kvtest::MakePart;

namespace {
// The button's endSpin holds a raw pointer into this struct, so it lives on the heap behind a
// unique_ptr to keep its address fixed while the test runs.
struct Spin {
    std::shared_ptr<XbpSpinButton> part;
    std::vector<int> ends;
};

std::unique_ptr<Spin> MakeSpin(const ControlWindow& w, int min, int max, int value)
{
    auto s = std::make_unique<Spin>();
    s->part = MakePart<XbpSpinButton>(w.da, {100, 37}, {60, 22}, [&](XbpSpinButton& b) {
        b.tabstop = true;
        b.endSpin = [raw = s.get()](const Value& v, const Value&, XbpWindow*) { raw->ends.push_back(v.toInt()); };
    });
    // Limits are set before the value, so a start value of 15 with limits 0 to 10 is cut to 10.
    s->part->setNumLimits(min, max);
    s->part->setData(value);
    SetAppFocus(s->part);
    kvtest::DispatchFor(10);
    return s;
}
}  // namespace

TEST(XbpSpinButton, ValuesStayWithinTheLimits)
{
    ControlWindow w;
    auto s = MakeSpin(w, 0, 10, 15);
    EXPECT_EQ(s->part->getData(), 10) << "a value above the limit is cut to it";
    s->part->setData(-3);
    EXPECT_EQ(s->part->getData(), 0);
    s->part->setData(10);
    kvtest::SendKey(KEY_UP);
    kvtest::DispatchFor(30);
    EXPECT_EQ(s->part->getData(), 10);
    // At the upper limit KEY_UP changes nothing and reports no end.
    EXPECT_TRUE(s->ends.empty()) << "no spin happened at the limit";
    kvtest::SendKey(KEY_DOWN);
    kvtest::SendKey(KEY_DOWN);
    kvtest::DispatchFor(30);
    EXPECT_EQ(s->part->getData(), 8);
    // Each key step ends its own spin: 10 to 9 to 8 reports {9, 8}.
    EXPECT_EQ(s->ends, (std::vector<int>{9, 8}));
    // Limits set later pull the value in.
    s->part->setNumLimits(1980, 2100);
    // The old value 8 is below the new lower limit and is pulled up to 1980.
    EXPECT_EQ(s->part->getData(), 1980);
}

TEST(XbpSpinButton, ArrowClickSpinsAndEndsTheSpinOnRelease)
{
    ControlWindow w;
    auto s = MakeSpin(w, 0, 10, 4);
    Size size = s->part->currentSize();
    // The up arrow is hit near the full height at the right edge; the down arrow is hit at y = 4.
    Point up{size.w - 5, size.h - 5};
    kvtest::Press(s->part, up);
    kvtest::DispatchFor(20);
    EXPECT_EQ(s->part->getData(), 5);
    // Pressing steps the value at once, but endSpin waits for the release.
    EXPECT_TRUE(s->ends.empty()) << "the spin is still going on";
    kvtest::Release(s->part, up);
    kvtest::DispatchFor(30);
    EXPECT_EQ(s->ends, std::vector<int>{5});
    Point down{size.w - 5, 4};
    kvtest::Click(s->part, down);
    kvtest::DispatchFor(30);
    EXPECT_EQ(s->part->getData(), 4);
    EXPECT_EQ(s->ends, (std::vector<int>{5, 4}));
}

TEST(XbpSpinButton, TypedDigitsReachTheKeyboardCallbackNotEndSpin)
{
    ControlWindow w;
    auto s = MakeSpin(w, 1980, 2100, 2024);
    std::vector<int> buffers;
    s->part->keyboard = [&](const Value&, const Value&, XbpWindow* self) {
        buffers.push_back(static_cast<XbpSpinButton*>(self)->editBuffer());
    };
    // END and two backspaces turn 2024 into 20, then "3" and "1" give 2031; the callback records
    // the buffer after each of the five keys.
    kvtest::SendKey(KEY_END);
    kvtest::SendKey(KEY_BACKSPACE);
    kvtest::SendKey(KEY_BACKSPACE);
    kvtest::SendText("31");
    kvtest::DispatchFor(50);
    EXPECT_EQ(s->part->editBuffer(), 2031);
    EXPECT_EQ(s->part->getData(), 2031);
    // Typing is not spinning, so endSpin never runs.
    EXPECT_TRUE(s->ends.empty());
    ASSERT_EQ(buffers.size(), 5u);
    EXPECT_EQ(buffers, (std::vector<int>{2024, 202, 20, 203, 2031})) << "the callback sees the digits with its key";
}

TEST(XbpSpinButton, DataLinkAndValueAfterDestroy)
{
    ControlWindow w;
    Value level = 3;
    auto s = MakeSpin(w, 0, 10, 0);
    s->part->dataLink = Value(Block([&](const Array& args) {
        if (!args.empty() && !args[0].isNil()) level = args[0];
        return level;
    }));
    s->part->setData();
    EXPECT_EQ(s->part->editBuffer(), 3);
    kvtest::SendKey(KEY_UP);
    kvtest::DispatchFor(30);
    s->part->destroy();
    // getData still answers after destroy and writes 4 through the link.
    EXPECT_EQ(s->part->getData(), 4) << "the last value outlives the window";
    EXPECT_EQ(level.toInt(), 4);
}

TEST(XbpSpinButton, MasterFieldShowsTheValuePaddedWithZeros)
{
    ControlWindow w;
    auto field = MakePart<XbpSLE>(w.da, {10, 37}, {40, 22});
    auto spin = MakePart<XbpSpinButton>(w.da, {60, 37}, {60, 22}, [&](XbpSpinButton& b) {
        b.padWithZeros = true;
        b.master = field;
    });
    spin->setNumLimits(0, 99);
    spin->setData(5);
    // With padWithZeros and limits 0 to 99, the value 5 shows in the master field as "05".
    EXPECT_EQ(field->editBuffer(), "05");
    SetAppFocus(spin);
    kvtest::SendKey(KEY_UP);
    kvtest::DispatchFor(30);
    EXPECT_EQ(field->editBuffer(), "06");
    EXPECT_EQ(spin->editBuffer(), 6);
}
