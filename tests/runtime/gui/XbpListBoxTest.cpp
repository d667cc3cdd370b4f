/*
 * Tests XbpListBox. Items are numbered from 1: insItem inserts before the given item, and addItem,
 * insItem and delItem return the new count. setData marks without callbacks, while a click and the
 * keyboard run itemMarked, and Enter runs itemSelected. In multiple mark mode several items stay
 * marked, and the marks pass through the data link.
 */
#include <gtest/gtest.h>

#include "ControlWindow.h"
#include "gui/XbpListBox.h"

using namespace rt;
using kvtest::ControlWindow;
using kvtest::MakePart;

TEST(XbpListBox, ItemsAreNumberedFromOne)
{
    ControlWindow w;
    auto list = MakePart<XbpListBox>(w.da, {10, 10}, {150, 200});
    EXPECT_EQ(list->addItem("b"), 1);
    EXPECT_EQ(list->addItem("d"), 2);
    // Inserted before item 1, giving a, b, d and a count of 3; the next insert before item 3 gives
    // a, b, c, d.
    EXPECT_EQ(list->insItem(1, "a"), 3);
    EXPECT_EQ(list->insItem(3, "c"), 4);
    EXPECT_EQ(list->getItem(1), "a");
    EXPECT_EQ(list->getItem(3), "c");
    // A number past the last item gives an empty text.
    EXPECT_EQ(list->getItem(9), "");
    // Removes b, leaving a, c, d.
    EXPECT_EQ(list->delItem(2), 3);
    EXPECT_EQ(list->getItem(2), "c");
    EXPECT_TRUE(list->setItem(2, "C"));
    EXPECT_EQ(list->getItem(2), "C");
    EXPECT_EQ(list->numItems(), 3);
    list->clear();
    EXPECT_EQ(list->numItems(), 0);
}

TEST(XbpListBox, UserMarkingRunsItemMarkedAndEnterItemSelected)
{
    ControlWindow w;
    std::vector<int> marked, selected;
    auto list = MakePart<XbpListBox>(w.da, {10, 10}, {150, 200}, [&](XbpListBox& l) {
        l.tabstop = true;
        l.itemMarked = [&](const Value& n, const Value&, XbpWindow*) { marked.push_back(n.toInt()); };
        l.itemSelected = [&](const Value& n, const Value&, XbpWindow*) { selected.push_back(n.toInt()); };
    });
    for (const char* s : {"one", "two", "three", "four"}) list->addItem(s);
    list->setData(2);
    kvtest::DispatchFor(20);
    EXPECT_TRUE(marked.empty()) << "a call runs no callback";
    // y counts from the bottom, so 195 in a 200-high list is on its first line.
    kvtest::Click(list, {20, 195});  // the first line
    kvtest::DispatchFor(40);
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked.back(), 1);
    EXPECT_EQ(list->getData().at(0).toInt(), 1);
    SetAppFocus(list);
    // Down moves the mark from 1 to 2, and Enter selects item 2.
    kvtest::SendKey(KEY_DOWN);
    kvtest::SendKey(KEY_ENTER);
    kvtest::DispatchFor(40);
    EXPECT_EQ(marked.back(), 2);
    EXPECT_EQ(selected, std::vector<int>{2});
}

TEST(XbpListBox, MultipleMarkModeKeepsSeveralItems)
{
    ControlWindow w;
    Value linked;
    auto list = MakePart<XbpListBox>(w.da, {10, 10}, {150, 200}, [&](XbpListBox& l) {
        l.markMode = XBPLISTBOX_MM_MULTIPLE;
        l.dataLink = Value(Block([&](const Array& args) {
            if (!args.empty() && !args[0].isNil()) linked = args[0];
            return linked;
        }));
    });
    for (const char* s : {"one", "two", "three", "four"}) list->addItem(s);
    // Marked in the order 4, 1; getData lists them ascending, and the data link receives both.
    list->setData(Value::list({4, 1}));
    Value got = list->getData();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got.at(0).toInt(), 1);
    EXPECT_EQ(got.at(1).toInt(), 4);
    EXPECT_EQ(linked.size(), 2u);
    linked = Value::list({3});
    // With no argument the marks are read from the link, so only 3 stays marked.
    list->setData();
    EXPECT_EQ(list->getData().at(0).toInt(), 3);
}
