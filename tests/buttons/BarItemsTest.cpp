// The one-call bar items and the pop-up menu of a menu button.
#include "PbMenuBarTestSupport.h"

#include "buttons/KvBarItems.h"
#include "buttons/ToolBar.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpSLE.h"

using namespace rt;
using bartest::BarTest;
using bartest::Pair;

// Uses the BarTest fixture and adds no members of its own.
class BarItems : public BarTest {};

// A caption array is read as text, then alignment or options, then font. A nil or empty array, or
// an element that is 0 or "", leaves the default: left-aligned and no font. Each field must also
// come out enabled, editable and unchanged.
TEST_F(BarItems, EntryFieldsAndTextsTakeWhatTheirCaptionArrayGives)
{
    auto area = App({400, 300})->drawingArea();
    struct Field {
        const char* name;
        Value caption;
        std::string text;
        int align;
        Value font;
    } fields[] = {
        {"nil", Value(), "", XBPSLE_LEFT, Value("")},
        {"empty", Value(Array{}), "", XBPSLE_LEFT, Value("")},
        {"empty elements", Value::list({"Shown", 0, ""}), "Shown", XBPSLE_LEFT, Value("")},
        {"all", Value::list({"Right", XBPSLE_RIGHT, "9.Arial Bold"}), "Right", XBPSLE_RIGHT, Value("9.Arial Bold")},
        {"text only", Value::list({"Short"}), "Short", XBPSLE_LEFT, Value("")},
    };
    for (const Field& c : fields) {
        SCOPED_TRACE(c.name);
        auto f = kv::KvSLE(area, {}, Point{10, 10}, Size{150, 20}, {}, {}, c.caption);
        EXPECT_EQ(f->editBuffer(), c.text);
        EXPECT_EQ(f->align, c.align);
        EXPECT_EQ(f->setFontCompoundName(), c.font);
        EXPECT_TRUE(f->isEnabled());
        EXPECT_TRUE(f->editable);
        EXPECT_FALSE(f->changed());
        // Each part is destroyed before the next case, so one case never sees another case's
        // parts.
        f->destroy();
    }

    struct Text {
        const char* name;
        Value caption;
        Value text;
        int options;
        Value font;
    } texts[] = {
        {"nil", Value(), "", 0, Value("")},
        {"options only", Value::list({"", XBPSTATIC_TEXT_VCENTER}), "", XBPSTATIC_TEXT_VCENTER, Value("")},
        {"all", Value::list({"Label", 1, "9.Arial Bold"}), "Label", 1, Value("9.Arial Bold")},
    };
    for (const Text& c : texts) {
        SCOPED_TRACE(c.name);
        auto t = kv::KvText(area, {}, Point{10, 40}, Size{150, 15}, {}, {}, c.caption);
        EXPECT_EQ(t->className(), "XbpStatic");
        EXPECT_EQ(t->type, XBPSTATIC_TYPE_TEXT);
        EXPECT_EQ(t->caption, c.text);
        EXPECT_EQ(t->options, c.options);
        EXPECT_EQ(t->setFontCompoundName(), c.font);
        t->destroy();
    }
}

TEST_F(BarItems, VerticalAndHorizontalLinesAreTheSame)
{
    auto area = App({400, 300})->drawingArea();
    // Two shapes are tried, a tall 3 by 40 and a wide 120 by 3, and KvVline and KvHline must give
    // the same part for each.
    for (const Size size : {Size{3, 40}, Size{120, 3}}) {
        auto v = kv::KvVline(area, {}, Point{20, 20}, size, {}, true);
        auto h = kv::KvHline(area, {}, Point{60, 20}, size, {}, true);
        for (const auto& line : {v, h}) {
            EXPECT_EQ(line->className(), "KvStatic");
            EXPECT_EQ(line->type, XBPSTATIC_TYPE_RECESSEDRECT);
            EXPECT_EQ(line->currentSize(), size);
        }
        // Native events are pumped first so that both lines have painted before they are grabbed.
        kvtest::PumpNative();
        const auto a = kvtest::Grab(v), b = kvtest::Grab(h);
        EXPECT_EQ(a.pixels, b.pixels) << "drawn alike";
        // A recessed line: darker above and left than below and right.
        EXPECT_NE(a.at(0, size.h - 1), a.at(size.w - 1, 0));
        v->destroy();
        h->destroy();
    }
}

// The pop-up's loop runs until some part's close is dispatched: a choice
// runs its block in that loop and does not end it. The menu it made is gone
// then. An empty menu waits all the same.
TEST_F(BarItems, PopMenuWaitsForACloseAndDestroysItsMenu)
{
    auto area = App({400, 300})->drawingArea();
    auto owner = std::make_shared<XbpStatic>();
    owner->create(area, {}, Point{50, 50}, Size{80, 30});
    // Reached only by a loop that goes on after the choice; it then closes.
    bool reachedAfterChoice = false;
    // Clicking closer posts a close to the owner. close() only posts that click, so the close
    // arrives two dispatches after the choice, and only if the pop-up's loop keeps running.
    auto closer = std::make_shared<XbpStatic>();
    closer->create(area, {}, Point{0, 0}, Size{1, 1});
    closer->lbClick = [&](const Value&, const Value&, XbpWindow*) {
        reachedAfterChoice = true;
        PostAppEvent(EVENT_CLOSE, {}, {}, owner);
    };
    auto close = [&] { PostAppEvent(EVENT_LBCLICK, Pair(0, 0), {}, closer); };

    struct Case {
        std::vector<const char*> captions;
        int downs;  // Down presses before Enter; 0 chooses nothing
        std::string chosen;
    } cases[] = {{{"One", "Two"}, 2, "Two"}, {{}, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.captions.size()) + " items");
        std::string chosen;
        int open = -1;
        rt::Array pairs;
        for (const char* caption : c.captions)
            pairs.push_back(Value::list({caption, Value(Block([&, caption](const Array&) {
                                             chosen = caption;
                                             open = bartest::MenusOf(owner);
                                             close();
                                             return Value();
                                         }))}));
        reachedAfterChoice = false;
        int shown = -1;
        // The callback gets the popped-up menu. It counts the items, then sends the keys, or
        // closes at once when no item is to be chosen.
        InsideMenuOf(owner, [&](XbpMenu& menu) {
            shown = menu.numItems();
            for (int i = 0; i < c.downs; ++i) kvtest::SendKey(KEY_DOWN, menu.self());
            if (c.downs)
                kvtest::SendKey(KEY_ENTER, menu.self());
            else
                close();
        });
        EXPECT_TRUE(kv::popmenu(owner, Value(pairs)));
        EXPECT_EQ(shown, int(c.captions.size()));
        EXPECT_EQ(chosen, c.chosen);
        // open stays -1 when no block ran.
        EXPECT_EQ(open, c.downs ? 1 : -1) << "the menu is kept while its loop runs";
        EXPECT_TRUE(reachedAfterChoice) << "the loop ended before the close";
        // Once popmenu returns, no menu is left on the owner.
        EXPECT_EQ(bartest::MenusOf(owner), 0);
    }
}

// Without an owner the menu pops up over the part that has the focus.
TEST_F(BarItems, PopMenuWithoutOwnerUsesTheFocus)
{
    auto area = App({400, 300})->drawingArea();
    auto field = kv::KvSLE(area, {}, Point{20, 20}, Size{100, 20}, {}, {});
    SetAppFocus(field);
    // Dispatching for a while lets the focus settle on the field before the pop-up looks for it.
    kvtest::DispatchFor(10);
    bool seen = false;
    InsideMenuOf(field, [&](XbpMenu& menu) {
        seen = menu.setParent() == field;
        PostAppEvent(EVENT_CLOSE);
    });
    // The owner is left empty. The only item has no action, and the posted close ends the loop
    // without a choice.
    EXPECT_TRUE(kv::popmenu({}, Value::list({Value::list({"Only", Value()})})));
    EXPECT_TRUE(seen);
    EXPECT_EQ(bartest::MenusOf(field), 0);
}

// ToolBar tells the user of its attempt and of its failure, one modal box
// after the other, and makes no window.
TEST_F(BarItems, ToolBarTellsOfTheAttemptAndTheFailure)
{
    auto app = App({400, 300});
    const auto windowsBefore = AppDesktop()->childList().size();
    std::vector<std::string> messages;
    std::vector<bool> modal;
    std::vector<std::weak_ptr<XbpDialog>> seen;
    auto driver = std::make_shared<XbpStatic>();
    driver->create(app->drawingArea(), {}, Point{0, 0}, Size{1, 1});
    // Inside each box's loop: read its text, press its OK button, then wait for the next box.
    driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
        std::shared_ptr<XbpDialog> box;
        for (const PartRef& p : AppDesktop()->childList())
            if (auto d = std::dynamic_pointer_cast<XbpDialog>(p); d && d != app && d->isVisible()) box = d;
        // With no box showing, the chain stops and no further click is posted.
        if (!box) return;
        if (std::any_of(seen.begin(), seen.end(), [&](const auto& w) { return w.lock() == box; })) {
            PostAppEvent(EVENT_LBCLICK, Pair(0, 0), {}, driver);  // still closing
            return;
        }
        seen.push_back(box);
        // Each box is recorded once: whether it is application-modal, and the text of each of its
        // statics in order. Enter on its push button closes it.
        modal.push_back(box->modalState() == XBP_DISP_APPMODAL);
        for (const PartRef& p : box->drawingArea()->childList()) {
            if (auto s = std::dynamic_pointer_cast<XbpStatic>(p)) messages.push_back(s->caption.text());
            if (auto ok = std::dynamic_pointer_cast<XbpPushButton>(p)) kvtest::SendKey(KEY_ENTER, ok);
        }
        PostAppEvent(EVENT_LBCLICK, Pair(0, 0), {}, driver);
    };
    // The first click is posted before ToolBar is called, so it is dispatched inside the first
    // box's loop.
    PostAppEvent(EVENT_LBCLICK, Pair(0, 0), {}, driver);
    EXPECT_TRUE(kv::ToolBar());
    EXPECT_EQ(messages, (std::vector<std::string>{"Attempting to create a ToolBar", "ToolBar wasn't created"}));
    EXPECT_EQ(modal, (std::vector<bool>{true, true}));
    // Closed boxes get time to go before the desktop's windows are counted again.
    kvtest::DispatchFor(20);
    EXPECT_EQ(AppDesktop()->childList().size(), windowsBefore) << "a window was left behind";
}
