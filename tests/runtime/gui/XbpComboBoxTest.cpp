/*
 * Tests XbpComboBox in its three types: drop-down list, editable drop-down and simple. MonthBox
 * builds a single-mark drop-down list of the twelve months, numbered from 1. The tests check that
 * the size given covers the field and the list, with the field on top. They check that calls mark
 * items without callbacks while keys run the list part's itemMarked and itemSelected. Further
 * tests cover the data link holding an item number, typed text, bufferLength counted in
 * characters, and the field staying at the top when the font grows.
 */
#include <gtest/gtest.h>

#include "ControlWindow.h"
#include "gui/XbpComboBox.h"

using namespace rt;
using kvtest::ControlWindow;
using kvtest::MakePart;

namespace {
// In the box these are items 1 to 12, so getItem(3) is "March".
const char* kMonths[] = {"January", "February", "March", "April", "May", "June",
                         "July", "August", "September", "October", "November", "December"};

std::shared_ptr<XbpComboBox> MonthBox(const ControlWindow& w, Point pos = {20, -10}, Size size = {85, 190})
{
    auto box = MakePart<XbpComboBox>(w.da, pos, size, [](XbpComboBox& c) {
        c.type = XBPCOMBO_DROPDOWNLIST;
        c.markMode = XBPLISTBOX_MM_SINGLE;
        c.tabstop = true;
    });
    for (const char* m : kMonths) box->addItem(m);
    return box;
}
}  // namespace

TEST(XbpComboBox, DropDownListSizeIncludesTheListAndTheFieldSitsOnTop)
{
    ControlWindow w;
    w.da->setColorBG(GRA_CLR_YELLOW);
    auto box = MonthBox(w, {20, 20}, {85, 190});
    kvtest::PumpNative();
    // The size covers the whole box, list included, not just the field.
    EXPECT_EQ(box->currentSize(), (Size{85, 190}));
    int field = box->fieldHeight();
    EXPECT_GE(field, 18);
    EXPECT_LT(field, 30);
    // Below the field the parent shows until the list drops down.
    EXPECT_EQ(kvtest::Pixel(w.da, 60, 20 + 100), ColorRgb(GRA_CLR_YELLOW));
    // Pixel y counts from the bottom, so 20 + 190 is the box's top edge; 2 pixels below the field
    // the parent's yellow still shows.
    EXPECT_EQ(kvtest::Pixel(w.da, 60, 20 + 190 - field - 2), ColorRgb(GRA_CLR_YELLOW));
    // Halfway down the field the box itself is drawn.
    EXPECT_NE(kvtest::Pixel(w.da, 60, 20 + 190 - field / 2), ColorRgb(GRA_CLR_YELLOW));
    EXPECT_EQ(box->numItems(), 12);
    EXPECT_EQ(box->getItem(3), "March");
}

TEST(XbpComboBox, CallsMarkWithoutCallbacksAndTheKeyboardMarksWithThem)
{
    ControlWindow w;
    auto box = MonthBox(w);
    std::vector<int> marked, selected;
    auto list = box->listBox();
    list->itemMarked = [&](const Value& n, const Value&, XbpWindow*) { marked.push_back(n.toInt()); };
    list->itemSelected = [&](const Value&, const Value&, XbpWindow* self) {
        // The list part's data: the numbers of the marked items.
        selected.push_back(static_cast<XbpListBox*>(self)->getData().at(0).toInt());
    };
    EXPECT_EQ(list->getData().size(), 0u) << "a new drop-down list marks nothing";
    EXPECT_EQ(box->getData().toInt(), 0);
    // Marks item 3 by call; the dispatch lets any queued callback run, and none does.
    box->setData(3);
    kvtest::DispatchFor(20);
    EXPECT_EQ(box->editBuffer(), "March");
    EXPECT_EQ(box->getData().toInt(), 3);
    EXPECT_TRUE(marked.empty());

    SetAppFocus(box);
    // One key moves the mark from 3 to 4 and runs both itemMarked and itemSelected once.
    kvtest::SendKey(KEY_DOWN);
    kvtest::DispatchFor(40);
    EXPECT_EQ(marked, std::vector<int>{4});
    EXPECT_EQ(selected, std::vector<int>{4});
    EXPECT_EQ(box->editBuffer(), "April");
    EXPECT_EQ(list->getData().at(0).toInt(), 4);
}

TEST(XbpComboBox, DataLinkHoldsTheItemNumber)
{
    ControlWindow w;
    Value month = 6;
    auto box = MonthBox(w);
    // Same get/set convention: setData() reads 6 (June), and the Up key's new item 5 is written
    // back through it.
    box->dataLink = Value(Block([&](const Array& args) {
        if (!args.empty() && !args[0].isNil()) month = args[0];
        return month;
    }));
    box->setData();
    EXPECT_EQ(box->editBuffer(), "June");
    SetAppFocus(box);
    kvtest::SendKey(KEY_UP);
    kvtest::DispatchFor(40);
    EXPECT_EQ(box->getData().toInt(), 5);
    EXPECT_EQ(month.toInt(), 5);
    // A text marks the item of that text.
    box->setData("October");
    EXPECT_EQ(box->getData().toInt(), 10);
}

TEST(XbpComboBox, EditableAndSimpleTypesKeepATextField)
{
    ControlWindow w;
    auto editable = MakePart<XbpComboBox>(w.da, {10, 100}, {120, 150}, [](XbpComboBox& c) {
        // An editable drop-down keeps typed text, and getData returns that text rather than an
        // item number.
        c.type = XBPCOMBO_DROPDOWN;
    });
    editable->addItem("alpha");
    editable->addItem("beta");
    SetAppFocus(editable);
    kvtest::SendText("gamma");
    kvtest::DispatchFor(40);
    EXPECT_EQ(editable->editBuffer(), "gamma");
    EXPECT_EQ(editable->getData().text(), "gamma");

    auto simple = MakePart<XbpComboBox>(w.da, {200, 100}, {120, 150}, [](XbpComboBox& c) {
        c.type = XBPCOMBO_SIMPLE;
    });
    std::vector<int> marked;
    simple->listBox()->itemMarked = [&](const Value& n, const Value&, XbpWindow*) { marked.push_back(n.toInt()); };
    simple->addItem("one");
    simple->addItem("two");
    simple->addItem("three");
    SetAppFocus(simple);
    // Nothing is marked yet, so two downs mark items 1 and then 2.
    kvtest::SendKey(KEY_DOWN);
    kvtest::SendKey(KEY_DOWN);
    kvtest::DispatchFor(40);
    EXPECT_EQ(simple->editBuffer(), "two");
    EXPECT_EQ(marked, (std::vector<int>{1, 2}));
    // The list is always shown: a click on its third line marks it.
    int field = simple->fieldHeight();
    int rowsFromTop = 0;
    // Clicks start just below the field and step down 2 pixels at a time, with at most 200 tries,
    // stopping once "three" is marked, so the test does not depend on line height.
    for (int y = 150 - field - 2; y > 0 && rowsFromTop < 200; y -= 2, ++rowsFromTop) {
        kvtest::Click(simple, {20, y});
        kvtest::DispatchFor(5);
        if (simple->editBuffer() == "three") break;
    }
    EXPECT_EQ(simple->editBuffer(), "three");
}

TEST(XbpComboBox, BufferLengthCountsCharacters)
{
    const std::string smile = "\xF0\x9F\x98\x80";  // past U+FFFF: two units to Qt, one character
    ControlWindow w;
    for (int type : {XBPCOMBO_DROPDOWN, XBPCOMBO_SIMPLE}) {
        auto combo = MakePart<XbpComboBox>(w.da, {10, 100}, {120, 150}, [&](XbpComboBox& c) {
            c.type = type;
            // Three characters; a character past U+FFFF still counts as one, though Qt holds it as
            // two units.
            c.bufferLength = 3;
        });
        // Three such characters are six Qt units but fit, since the limit counts characters.
        combo->addItem(smile + smile + smile);
        combo->addItem(smile + "ab" + smile);
        SetAppFocus(combo);
        kvtest::SendKey(KEY_DOWN);
        kvtest::DispatchFor(40);
        EXPECT_EQ(combo->editBuffer(), smile + smile + smile) << type << ": three characters fit";
        kvtest::SendKey(KEY_DOWN);
        kvtest::DispatchFor(40);
        EXPECT_EQ(combo->editBuffer(), smile + "ab") << type << ": the fourth is cut";
        // Each type's box is destroyed before the next is made in the same place.
        combo->destroy();
    }
}

TEST(XbpComboBox, FieldKeepsToTheTopWhenTheFontChanges)
{
    ControlWindow w;
    w.da->setColorBG(GRA_CLR_YELLOW);
    auto box = MonthBox(w, {20, 20}, {120, 200});
    int small = box->fieldHeight();
    box->setFontCompoundName("16.Arial Bold");
    // A larger font gives a taller field; the checks below show that its top stays at 20 + 200 and
    // the total size does not change.
    int large = box->fieldHeight();
    kvtest::PumpNative();
    EXPECT_GT(large, small);
    // Two pixels inside the taller field's lower edge the box is drawn; two pixels below it the
    // parent shows.
    EXPECT_NE(kvtest::Pixel(w.da, 60, 20 + 200 - large + 2), ColorRgb(GRA_CLR_YELLOW));
    EXPECT_EQ(kvtest::Pixel(w.da, 60, 20 + 200 - large - 2), ColorRgb(GRA_CLR_YELLOW));
    EXPECT_EQ(box->currentSize(), (Size{120, 200}));
}
