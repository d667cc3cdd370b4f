/*
 * Drives an XbpTreeView inside a test ControlWindow and checks its item tree, marking, scrolling,
 * hit testing and mouse and key handling. Each test builds a tree with MakeTree, which wires the
 * four item callbacks into an Events log. It then compares the log after the event loop has run
 * with kvtest::DispatchFor, and uses kvtest::PumpNative where only native layout must settle
 * before geometry is read. Positions given to itemFromPos count y upward, so in a 200-high view
 * the first line lies near y 199.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTreeWidget>

#include "ControlWindow.h"
#include "gui/Native.h"
#include "gui/XbpTreeView.h"

using namespace rt;
using kvtest::ControlWindow;
using kvtest::MakePart;

namespace {

// Collects one text per callback: the event word, then the item's caption, or "?" when the item
// value does not hold an XbpTreeViewItem.
struct Events {
    std::vector<std::string> log;  // "marked C:", "expanded SYSTEM", ...
    void attach(XbpTreeView& t)
    {
        // note builds one handler per event word. Both lambdas capture this, so the Events object
        // must outlive every tree it is attached to. The what argument points at a string literal
        // and stays valid.
        auto note = [this](const char* what) {
            return [this, what](const Value& item, const Value&, XbpWindow*) {
                auto i = item.as<XbpTreeViewItem>();
                log.push_back(std::string(what) + " " + (i ? i->caption().text() : "?"));
            };
        };
        t.itemMarked = note("marked");
        t.itemSelected = note("selected");
        t.itemExpanded = note("expanded");
        t.itemCollapsed = note("collapsed");
    }
};

// Places the tree at (10, 10) in w.da with lines, buttons and always-visible selection on, and
// hooks ev into it inside the setup callback. The default size is 250 by 250.
std::shared_ptr<XbpTreeView> MakeTree(const ControlWindow& w, Events& ev, Size size = {250, 250})
{
    return MakePart<XbpTreeView>(w.da, {10, 10}, size, [&](XbpTreeView& t) {
        t.hasLines = t.hasButtons = t.alwaysShowSelection = true;
        t.tabstop = true;
        ev.attach(t);
    });
}

}  // namespace

TEST(XbpTreeView, ItemsHoldCaptionsDataAndChildrenInOrder)
{
    ControlWindow w;
    Events ev;
    auto tree = MakeTree(w, ev);
    auto root = tree->rootItem();
    root->setData("C:\\start");
    // addItem takes the caption, three icons, an empty value and, last, the item's data. The
    // references it returns compare equal to those that getChildItems and getParentItem give back
    // later.
    auto sys = root->addItem("SYSTEM", ICON_COMPUTER, ICON_COMPUTER, ICON_COMPUTER, {}, "System");
    auto c = sys->addItem("C: Data", ICON_HARDDISK, ICON_HARDDISK_MARKED, ICON_HARDDISK_OPEN, {}, "C:");
    auto e = sys->addItem("E:", ICON_CDROM, ICON_CDROM_MARKED, ICON_CDROM_OPEN, {}, "E:");
    EXPECT_EQ(root->getData().text(), "C:\\start");
    EXPECT_EQ(sys->getChildItems(), (std::vector<TreeItemRef>{c, e}));
    EXPECT_EQ(c->getParentItem(), sys);
    EXPECT_EQ(sys->getParentItem(), root);
    EXPECT_EQ(root->getParentItem(), nullptr);
    EXPECT_EQ(c->getData().text(), "C:");
    c->setCaption("C: System");
    EXPECT_EQ(c->caption().text(), "C: System");
    EXPECT_TRUE(c->isDerivedFrom("XbpTreeViewItem"));
    // delItem returns true only once. A second delete of the same child finds nothing and returns
    // false.
    EXPECT_TRUE(sys->delItem(c));
    EXPECT_FALSE(sys->delItem(c));
    EXPECT_EQ(sys->getChildItems(), std::vector<TreeItemRef>{e});
    // A removed item is detached from the view, while its former sibling still reports the tree.
    EXPECT_EQ(c->treeView(), nullptr);
    EXPECT_EQ(e->treeView(), tree.get());
}

TEST(XbpTreeView, MarkingADeepItemOpensItsAncestorsAndReportsEachOpening)
{
    ControlWindow w;
    Events ev;
    auto tree = MakeTree(w, ev);
    auto sys = tree->rootItem()->addItem("SYSTEM");
    auto c = sys->addItem("C:");
    auto data = c->addItem("Data");
    auto letters = data->addItem("Letters");
    letters->addItem("2024");
    // Expanding through the item itself is not reported, and only sys opens: its child c stays
    // closed.
    sys->expand(true);  // an item's own expand reports nothing
    kvtest::DispatchFor(20);
    EXPECT_TRUE(ev.log.empty());
    EXPECT_FALSE(c->isExpanded());

    // setData marks letters and opens each closed ancestor on the way. The events are queued, so
    // the log stays empty until dispatch, then lists the openings from the top down, followed by
    // the mark.
    EXPECT_TRUE(tree->setData(letters));
    EXPECT_TRUE(ev.log.empty()) << "notifications wait for the loop";
    kvtest::DispatchFor(40);
    EXPECT_EQ(ev.log, (std::vector<std::string>{"expanded C:", "expanded Data", "marked Letters"}));
    EXPECT_TRUE(c->isExpanded());
    EXPECT_TRUE(data->isExpanded());
    // Only the ancestors open; the marked item keeps its own children hidden.
    EXPECT_FALSE(letters->isExpanded());
    EXPECT_EQ(tree->getData(), letters);

    // Marking a visible item opens nothing.
    ev.log.clear();
    tree->setData(c);
    kvtest::DispatchFor(30);
    EXPECT_EQ(ev.log, std::vector<std::string>{"marked C:"});
    // An item of another tree is refused.
    Events other;
    auto tree2 = MakeTree(w, other, {100, 100});
    // An item belonging to another tree is refused with false.
    EXPECT_FALSE(tree2->setData(letters));
}

// A marked item deep in a narrow view is brought in across as well as down:
// its caption starts inside the view, and going back up scrolls back.
TEST(XbpTreeView, MarkingADeepItemShowsItsCaption)
{
    ControlWindow w;
    Events ev;
    auto tree = MakeTree(w, ev, {150, 150});
    std::vector<TreeItemRef> chain{tree->rootItem()->addItem("Top")};
    // Builds a chain of 15 items, each the only child of the one before, so chain[k] is indented k
    // levels.
    for (int level = 1; level < 15; ++level) chain.push_back(chain.back()->addItem("Level " + std::to_string(level)));
    kvtest::PumpNative();
    auto* view = static_cast<QTreeWidget*>(detail::WidgetOf(tree));
    const int width = view->viewport()->width();
    // Where the item's icon and caption lie in the view, and whether all of them is in it.
    auto inView = [&](const TreeItemRef& item) {
        kvtest::PumpNative();
        const int left = view->visualItemRect(detail::NativeItemOf(item->native())).left();
        const int text = view->fontMetrics().horizontalAdvance(QString::fromStdString(item->caption().text()));
        return left >= 0 && left + view->iconSize().width() + text <= width;
    };
    // Makes sure the test means something: 14 indents must already exceed the 150-wide view's
    // viewport, or no scrolling would ever be needed.
    ASSERT_GT(XbpTreeView::kIndent * 14, width) << "the deepest caption lies right of the view unscrolled";

    ASSERT_TRUE(tree->setData(chain[4]));
    ASSERT_TRUE(inView(chain[4]));
    // Level 4 fits unscrolled, so marking it must leave the horizontal scroll bar at 0.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0) << "a caption that fits leaves the view as it is";
    ASSERT_TRUE(tree->setData(chain.back()));
    EXPECT_TRUE(inView(chain.back())) << "the deepest caption";
    ASSERT_TRUE(tree->setData(chain.front()));
    EXPECT_TRUE(inView(chain.front())) << "and the top one again";

    // Marked while its window is hidden, as a page builds before it shows: done at the show.
    w.dlg->hide();
    kvtest::PumpNative();
    ASSERT_TRUE(tree->setData(chain.back()));
    w.dlg->show();
    kvtest::DispatchFor(30);
    EXPECT_TRUE(inView(chain.back())) << "marked before the show";
}

TEST(XbpTreeView, ItemFromPosFindsTheItemOnEachLine)
{
    ControlWindow w;
    Events ev;
    auto tree = MakeTree(w, ev, {200, 200});
    auto a = tree->rootItem()->addItem("Alpha");
    auto b = tree->rootItem()->addItem("Beta");
    auto cc = tree->rootItem()->addItem("Gamma");
    auto a1 = a->addItem("Alpha one");
    kvtest::PumpNative();
    // From the top down: the items in tree order, then nothing.
    auto scan = [&](int x) {
        std::vector<TreeItemRef> lines;
        for (int y = 199; y >= 0; --y) {
            TreeItemRef i = tree->itemFromPos({x, y});
            if (lines.empty() ? i != nullptr : i != lines.back()) lines.push_back(i);
        }
        return lines;
    };
    EXPECT_EQ(scan(3 * XbpTreeView::kIndent), (std::vector<TreeItemRef>{a, b, cc, nullptr}));
    a->expand(true);
    kvtest::PumpNative();
    EXPECT_EQ(scan(2 * XbpTreeView::kIndent), (std::vector<TreeItemRef>{a, a1, b, cc, nullptr}));
    // A point above the view's height hits nothing.
    EXPECT_EQ(tree->itemFromPos({50, 500}), nullptr) << "outside the view";
    // Each line is the same height, the first at the top.
    int top = 199;
    while (top > 0 && tree->itemFromPos({40, top}) != a) --top;
    int bottom = top;
    while (bottom > 0 && tree->itemFromPos({40, bottom - 1}) == a) --bottom;
    int height = top - bottom + 1;
    EXPECT_GT(top, 199 - 5) << "the first line is at the top";
    EXPECT_EQ(height, XbpTreeView::kRowHeight);
    // With a expanded, the line order is a, a1, b, cc. So a1 spans bottom-height to bottom-1, b
    // the next height below, and cc the one after that; bottom-3*height-1 falls below cc. The x
    // values 2 and 180 show that the whole width of a line counts.
    EXPECT_EQ(tree->itemFromPos({180, bottom - 1}), a1);
    EXPECT_EQ(tree->itemFromPos({2, bottom - height}), a1);
    EXPECT_EQ(tree->itemFromPos({40, bottom - height - 1}), b);
    EXPECT_EQ(tree->itemFromPos({40, bottom - 3 * height - 1}), nullptr) << "below the last line";

    // Items put first, between others and past the end stand there on screen too.
    auto first = tree->rootItem()->insItem(0, "Aardvark");
    auto between = tree->rootItem()->insItem(2, "Bee");
    auto last = tree->rootItem()->insItem(99, "Omega");
    // a is closed again so the scan sees only the top-level lines.
    a->expand(false);
    kvtest::PumpNative();
    EXPECT_EQ(tree->rootItem()->getChildItems(), (std::vector<TreeItemRef>{first, a, between, b, cc, last}));
    EXPECT_EQ(scan(3 * XbpTreeView::kIndent), (std::vector<TreeItemRef>{first, a, between, b, cc, last, nullptr}));
}

TEST(XbpTreeView, MouseAndKeysMarkOpenCloseAndSelect)
{
    ControlWindow w;
    Events ev;
    auto tree = MakeTree(w, ev, {200, 200});
    auto a = tree->rootItem()->addItem("Alpha");
    auto b = tree->rootItem()->addItem("Beta");
    a->addItem("Alpha one");
    kvtest::PumpNative();
    // y 190 lies on the first line of the 200-high view, and x 30 on its caption.
    kvtest::Click(tree, {30, 190});  // the first line's caption
    kvtest::DispatchFor(40);
    EXPECT_EQ(ev.log, std::vector<std::string>{"marked Alpha"});
    ev.log.clear();
    // Keys go to the focused window, so the tree takes focus before any key is sent.
    SetAppFocus(tree);
    kvtest::SendKey(KEY_RIGHT);
    kvtest::DispatchFor(30);
    kvtest::SendKey(KEY_LEFT);
    kvtest::DispatchFor(30);
    kvtest::SendKey(KEY_DOWN);
    kvtest::SendKey(KEY_ENTER);
    kvtest::DispatchFor(40);
    EXPECT_EQ(ev.log, (std::vector<std::string>{"expanded Alpha", "collapsed Alpha", "marked Beta", "selected Beta"}));
}

TEST(XbpTreeView, RightButtonLeavesTheMarkingToItsCallback)
{
    ControlWindow w;
    Events ev;
    auto tree = MakeTree(w, ev, {200, 200});
    auto a = tree->rootItem()->addItem("Alpha");
    auto b = tree->rootItem()->addItem("Beta");
    // Alpha's mark is dispatched and the log cleared, so only effects of the right button are
    // logged below.
    tree->setData(a);
    kvtest::DispatchFor(20);
    ev.log.clear();
    // Find a point on Beta's line.
    Point onBeta{-1, -1};
    for (int y = 199; y >= 0 && onBeta.x < 0; --y)
        if (tree->itemFromPos({60, y}) == b) onBeta = {60, y};
    ASSERT_GE(onBeta.x, 0);
    Point seen{-1, -1};
    bool markOnRight = false;
    // Records the position it receives and, only when markOnRight is set, marks the item there
    // itself.
    tree->rbDown = [&](const Value& pos, const Value&, XbpWindow* self) {
        PointFrom(pos, seen);
        auto t = static_cast<XbpTreeView*>(self);
        if (markOnRight)
            if (auto item = t->itemFromPos(seen)) t->setData(item);
    };
    kvtest::Press(tree, onBeta, true);
    kvtest::Release(tree, onBeta, true);
    kvtest::DispatchFor(40);
    EXPECT_EQ(seen, onBeta);
    // A right press and release alone neither changes the mark nor logs anything.
    EXPECT_EQ(tree->getData(), a) << "the right button marked by itself";
    markOnRight = true;
    kvtest::Press(tree, onBeta, true);
    kvtest::Release(tree, onBeta, true);
    kvtest::DispatchFor(40);
    EXPECT_EQ(tree->getData(), b);
    EXPECT_EQ(ev.log, std::vector<std::string>{"marked Beta"});
}

TEST(XbpTreeView, ItemsAddedBeforeCreateAppearAndItemsOutliveTheView)
{
    Events ev;
    // Built without a window: the items, their data and the expanded state are held before create
    // and shown once the native view exists.
    auto tree = std::make_shared<XbpTreeView>();
    auto early = tree->rootItem()->addItem("early", {}, {}, {}, {}, 7);
    early->addItem("child");
    early->expand(true);
    TreeItemRef kept;
    {
        ControlWindow w;
        tree->create(w.da, {}, Point{10, 10}, Size{150, 150});
        kvtest::PumpNative();
        EXPECT_EQ(tree->itemFromPos({40, 145}), early);
        EXPECT_TRUE(early->isExpanded());
        kept = early->getChildItems().front();
        // The view is destroyed inside the block, before its window goes out of scope.
        tree->destroy();
    }
    // An item reference outlives the destroyed view and keeps its caption.
    EXPECT_EQ(kept->caption().text(), "child");
    tree.reset();
    // Once the last reference to the tree is gone, leftover items report no tree but still hold
    // their data.
    EXPECT_EQ(kept->treeView(), nullptr);
    EXPECT_EQ(early->getData().toInt(), 7);
}
