// Every public part method called from a runtime thread of its own, while the
// GUI thread runs its loop: the parts hand their work to the GUI thread, so
// the results are right and the race checker finds nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

#include "gui/App.h"
#include "gui/Thread.h"
#include "gui/XbpCheckBox.h"
#include "gui/XbpComboBox.h"
#include "gui/XbpCrt.h"
#include "gui/XbpDialog.h"
#include "gui/XbpListBox.h"
#include "gui/XbpMLE.h"
#include "gui/XbpMenu.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpRadioButton.h"
#include "gui/XbpSLE.h"
#include "gui/XbpSpinButton.h"
#include "gui/XbpStatic.h"
#include "gui/XbpTreeView.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {

// The methods every part has, on a part made and created by the worker.
void DriveBase(const PartRef& part, const PartRef& parent, const PartRef& otherParent, const std::string& what)
{
    // Labels every failure inside with the part kind.
    SCOPED_TRACE(what);
    // init only records parent, position and size; the part stays in the init state until create.
    part->init(parent, {}, Point{4, 4}, Size{80, 30});
    EXPECT_EQ(part->status(), XBP_STAT_INIT);
    // A background set before create must survive it, as checked right after create.
    part->setColorBG(GRA_CLR_RED);  // set before create: it holds
    EXPECT_EQ(part->create(), part);
    EXPECT_EQ(part->status(), XBP_STAT_CREATE);
    // With no argument, setParent and setOwner only report; both give back the parent passed to
    // init.
    EXPECT_EQ(part->setParent(), parent);
    EXPECT_EQ(part->setOwner(), parent);
    EXPECT_EQ(part->setColorBG().number(), GRA_CLR_RED);
    EXPECT_EQ(part->effectiveColorBG(), GRA_CLR_RED);
    // Setting a foreground here returns nil, and the effective foreground then follows the new
    // colour.
    EXPECT_TRUE(part->setColorFG(GRA_CLR_BLUE).isNil());
    EXPECT_EQ(part->effectiveColorFG(), GRA_CLR_BLUE);
    part->setFontCompoundName("10.Arial Bold");
    EXPECT_EQ(part->effectiveFontName(), "10.Arial Bold");
    EXPECT_TRUE(part->setPos({6, 8}));
    EXPECT_TRUE(part->setSize({90, 40}));
    // Read after setSize, so a resize must leave the position set just before unchanged.
    EXPECT_EQ(part->currentPos(), (Point{6, 8}));
    EXPECT_TRUE(part->setPosAndSize({10, 12}, {100, 44}));
    EXPECT_EQ(part->currentPos(), (Point{10, 12}));
    EXPECT_EQ(part->currentSize(), (Size{100, 44}));
    EXPECT_TRUE(part->hide());
    EXPECT_FALSE(part->isVisible());
    EXPECT_TRUE(part->show());
    EXPECT_TRUE(part->disable());
    EXPECT_FALSE(part->isEnabled());
    EXPECT_TRUE(part->enable());
    EXPECT_TRUE(part->isEnabled());
    EXPECT_TRUE(part->toBack());
    EXPECT_TRUE(part->toFront());
    EXPECT_TRUE(part->lockUpdate(true));
    EXPECT_TRUE(part->lockUpdate(false));
    EXPECT_TRUE(part->invalidateRect());
    part->setEventMask(1, true);
    EXPECT_TRUE(part->captureMouse(true));
    EXPECT_TRUE(part->captureMouse(false));
    // Only parts that report a window device are asked for a presentation space, and each lock is
    // paired with an unlock.
    if (part->winDevice()) {
        EXPECT_NE(part->lockPS(), nullptr);
        part->unlockPS();
    }
    // setParent with an argument returns the parent it replaces; the two calls move the part to
    // `other` and back, leaving it under `parent` again.
    EXPECT_EQ(part->setParent(otherParent), parent);
    EXPECT_EQ(part->setParent(parent), otherParent);
    // Reconfiguring returns the part, keeps it created and keeps the background set before create.
    EXPECT_EQ(part->configure(), part);
    EXPECT_EQ(part->status(), XBP_STAT_CREATE);
    EXPECT_EQ(part->setColorBG().number(), GRA_CLR_RED);
}

// Makes parts of every kind on its own thread and calls their methods.
class PartWorker : public Thread {
public:
    // Read by the GUI thread once the worker ends. A failed ASSERT returns from execute early, so
    // `done` stays false and partsDriven shows how far it got.
    std::atomic<bool> done{false};
    std::atomic<int> partsDriven{0};

protected:
    void execute(const Value&) override
    {
        auto dlg = std::make_shared<XbpDialog>();
        dlg->setTitle("worker parts");
        // The dialog is made and changed entirely on the worker thread, so every call below goes
        // through the hand-over to the GUI thread.
        dlg->create(AppDesktop(), {}, Point{30, 30}, Size{420, 320}, {}, false);
        dlg->setSize({440, 330});
        dlg->setModalState(XBP_DISP_MODELESS);
        auto menu = dlg->menuBar();
        ASSERT_NE(menu, nullptr);
        auto da = dlg->drawingArea();
        // `other` is the second parent for DriveBase's setParent round trip. As a child of `da` it
        // counts in the child total checked after the loop.
        auto other = New<XbpStatic>(da, nullptr, Point{200, 100}, Size{150, 150});
        other->create();

        // This order fixes the indices used in the casts below: 0 static, 1 push button, 2 entry
        // field, and so on to 9 tree view. The radio button at 8 gets only the base calls.
        const std::vector<std::pair<const char*, std::function<PartRef()>>> kinds = {
            {"static", [] { return New<XbpStatic>(); }},
            {"push button", [] { return New<XbpPushButton>(); }},
            {"entry field", [] { return New<XbpSLE>(); }},
            {"multi-line field", [] { return New<XbpMLE>(); }},
            {"spin button", [] { return New<XbpSpinButton>(); }},
            {"combo box", [] { return New<XbpComboBox>(); }},
            {"list box", [] { return New<XbpListBox>(); }},
            {"check box", [] { return New<XbpCheckBox>(); }},
            {"radio button", [] { return New<XbpRadioButton>(); }},
            {"tree view", [] { return New<XbpTreeView>(); }},
        };
        std::vector<PartRef> parts;
        for (const auto& [what, make] : kinds) {
            PartRef p = make();
            DriveBase(p, da, other, what);
            parts.push_back(p);
            ++partsDriven;
        }
        // The ten parts plus `other`. It holds only if every setParent round trip returned its
        // part to `da`.
        EXPECT_EQ(da->childList().size(), kinds.size() + 1);

        // static_pointer_cast does no check; it is right only while `kinds` keeps its order.
        auto st = std::static_pointer_cast<XbpStatic>(parts[0]);
        EXPECT_TRUE(st->setCaption("caption"));
        EXPECT_GT(st->captionSize().w, 0);
        auto pb = std::static_pointer_cast<XbpPushButton>(parts[1]);
        EXPECT_TRUE(pb->setCaption("OK"));

        auto sle = std::static_pointer_cast<XbpSLE>(parts[2]);
        EXPECT_TRUE(sle->setData("hello"));
        EXPECT_EQ(sle->editBuffer(), "hello");
        EXPECT_EQ(sle->getData().text(), "hello");
        // setData leaves the changed flag clear; only setChanged sets it.
        EXPECT_FALSE(sle->changed());
        sle->setChanged(true);
        EXPECT_TRUE(sle->changed());
        sle->setEditable(false);
        // Marking still works after the field is made read-only; queryMarked gives back the start
        // and end that were set.
        sle->setMarked(2, 4);
        EXPECT_EQ(sle->queryMarked().at(0).toInt(), 2);
        EXPECT_EQ(sle->queryMarked().at(1).toInt(), 4);

        auto mle = std::static_pointer_cast<XbpMLE>(parts[3]);
        // The CR LF pair must come back exactly as given.
        EXPECT_TRUE(mle->setData("one\r\ntwo"));
        EXPECT_EQ(mle->editBuffer(), "one\r\ntwo");
        mle->setMarked(1, 3);
        mle->setChanged(true);
        EXPECT_TRUE(mle->changed());
        mle->setEditable(false);

        auto spin = std::static_pointer_cast<XbpSpinButton>(parts[4]);
        spin->setNumLimits(1, 9);
        // setData reports success for 12 although it lies above the limits; both getData and
        // editBuffer then give the upper limit, 9.
        EXPECT_TRUE(spin->setData(12));
        EXPECT_EQ(spin->getData(), 9);
        EXPECT_EQ(spin->editBuffer(), 9);

        auto combo = std::static_pointer_cast<XbpComboBox>(parts[5]);
        // Item positions count from 1: the first item added is 1, the second is 2.
        EXPECT_EQ(combo->addItem("red"), 1);
        EXPECT_EQ(combo->addItem("green"), 2);
        EXPECT_TRUE(combo->setData("green"));
        EXPECT_EQ(combo->editBuffer(), "green");
        EXPECT_GT(combo->fieldHeight(), 0);

        auto list = std::static_pointer_cast<XbpListBox>(parts[6]);
        EXPECT_EQ(list->addItem("b"), 1);
        // Inserting makes two items, so item 2 exists for setItem and getItem.
        EXPECT_EQ(list->insItem(1, "a"), 2);
        EXPECT_TRUE(list->setItem(2, "c"));
        EXPECT_EQ(list->getItem(2), "c");
        EXPECT_TRUE(list->setData(2));
        EXPECT_EQ(list->getData().at(0).toInt(), 2);
        EXPECT_TRUE(list->setTopItem(1));
        EXPECT_EQ(list->getTopItem(), 1);
        // After deleting one item, clear must leave the list with no items.
        EXPECT_EQ(list->delItem(1), 1);
        EXPECT_TRUE(list->clear());
        EXPECT_EQ(list->numItems(), 0);

        auto check = std::static_pointer_cast<XbpCheckBox>(parts[7]);
        EXPECT_TRUE(check->setCaption("check"));
        EXPECT_TRUE(check->setData(true));
        EXPECT_TRUE(check->getData());
        EXPECT_TRUE(check->editBuffer());

        auto tree = std::static_pointer_cast<XbpTreeView>(parts[9]);
        auto item = tree->rootItem()->addItem("item");
        auto child = item->addItem("child");
        EXPECT_TRUE(item->expand());
        EXPECT_TRUE(item->isExpanded());
        EXPECT_TRUE(child->setCaption("renamed"));
        EXPECT_EQ(item->getChildItems().size(), 1u);
        EXPECT_TRUE(tree->setData(child));
        EXPECT_EQ(tree->getData(), child);
        // The result is unused; the call only has to run from the worker.
        tree->itemFromPos({2, 2});
        EXPECT_TRUE(item->delItem(child));

        // The popup is created on the drawing area and then added to the dialog's menu bar; its
        // first item gets position 1.
        auto popup = New<XbpMenu>();
        popup->create(da);
        EXPECT_EQ(popup->addItem(Value("~Open")), 1);
        menu->addItem(Value(popup));

        // The console window is created, written to, read, cleared and destroyed within this one
        // turn.
        auto crt = std::make_shared<XbpCrt>(2, 10);
        crt->create(AppDesktop(), {}, Point{10, 10}, {}, {}, false);
        crt->setTitle("console");
        crt->dispOutAt(0, 0, "abc");
        EXPECT_EQ(crt->rowText(0).substr(0, 3), "abc");
        crt->clear();
        EXPECT_GT(crt->cellSize().w, 0);
        crt->destroy();

        // Parts go before `other` and the dialog. A destroyed dialog returns to the init state.
        for (const auto& p : parts) p->destroy();
        other->destroy();
        dlg->destroy();
        EXPECT_EQ(dlg->status(), XBP_STAT_INIT);
        // Set last, so it is true only if execute ran to its end.
        done = true;
    }
};

// Owns a push button and dispatches its input until the button is activated.
class ButtonWorker : public Thread {
public:
    // Assigned before `created` is set, so a GUI thread that has seen `created` finds the pointer
    // filled.
    std::shared_ptr<XbpPushButton> button;
    std::atomic<bool> created{false};
    std::atomic<bool> activated{false};

protected:
    void execute(const Value&) override
    {
        auto dlg = std::make_shared<XbpDialog>();
        dlg->create(AppDesktop(), {}, Point{20, 20}, Size{200, 120});
        auto b = New<XbpPushButton>(dlg->drawingArea(), nullptr, Point{10, 10}, Size{80, 30});
        b->create();
        // The callback sets the flag that ends the event loop below.
        b->activate = [this](const Value&, const Value&, XbpWindow*) { activated = true; };
        button = b;
        created = true;
        Value mp1, mp2;
        PartRef target;
        // Events are taken from the worker's own queue and handled on the worker. The loop ends on
        // activation, or when AppEvent returns 0 because no event came within its wait.
        for (int n; !activated && (n = AppEvent(mp1, mp2, target, 3000)) != 0;)
            if (target) target->handleEvent(n, mp1, mp2);
        // Whichever way the loop ended, the dialog is destroyed on the worker that made it.
        dlg->destroy();
    }
};

}  // namespace

// A worker's button tests the release against its size where the size is
// kept: the GUI thread, which changes it meanwhile (the race checker sees it).
TEST(Threads, AWorkersButtonReadsItsSizeOnTheGuiThread)
{
    auto worker = std::make_shared<ButtonWorker>();
    ASSERT_TRUE(worker->start());
    ASSERT_TRUE(kvtest::RunUntil([&] { return worker->created.load(); }, 3000));
    // The click lands inside the 80 by 30 button, so its release counts as an activation.
    kvtest::Click(worker->button, {20, 15});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The width alternates between 80 and 81 from the GUI thread while the worker handles the
    // click, so the size changes overlap the release check. After 10 seconds the loop gives up and
    // the check below fails.
    for (int i = 0; !worker->activated && std::chrono::steady_clock::now() < end; ++i) {
        worker->button->setSize({80 + i % 2, 30});
        kvtest::PumpNative();
    }
    EXPECT_TRUE(worker->activated.load());
    ASSERT_TRUE(kvtest::RunUntil([&] { return !worker->active(); }, 5000));
    worker->synchronize();
}

TEST(Threads, EveryPublicPartMethodWorksFromAWorkerThread)
{
    auto worker = std::make_shared<PartWorker>();
    ASSERT_TRUE(worker->start());
    // The wait is long because the worker creates and drives ten kinds of part, each call handed
    // to the GUI thread.
    ASSERT_TRUE(kvtest::RunUntil([&] { return !worker->active(); }, 20000));
    worker->synchronize();
    EXPECT_TRUE(worker->done.load());
    // One count per entry in `kinds`; a lower number shows where the worker stopped.
    EXPECT_EQ(worker->partsDriven.load(), 10);
}
