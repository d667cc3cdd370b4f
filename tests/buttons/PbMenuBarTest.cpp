// The push-button bar: its place on the application window, its default
// items, the item kinds, tip keys, actions and pop-up menus.
#include "PbMenuBarTestSupport.h"

#include "buttons/KvPushButton.h"
#include "buttons/ToolHelpLabel.h"
#include "controls/KvStatic.h"
#include <filesystem>
#include <fstream>

#include "gui/XbpSLE.h"
#include "support/PathScope.h"
#include "support/ScriptedAnswers.h"

using namespace rt;
using bartest::BarTest;
using bartest::Counter;
using bartest::Pair;

namespace {

std::string KeyOf(const PartRef& p) { return p->cargo.isText() ? p->cargo.text() : std::string(); }
bool Tagged(const PartRef& p) { return p->helpLink.as<kv::ToolHelpLabel>() != nullptr; }

// Presses and releases the left button on a push button's face.
void ClickButton(const PartRef& button)
{
    // The cast fails for any part that is not a KvPushButton, and ASSERT_TRUE then returns only
    // from this void helper, so the calling test goes on with no click sent.
    auto b = std::dynamic_pointer_cast<kv::KvPushButton>(button);
    ASSERT_TRUE(b);
    // The pointer is first moved to the same point, {10, 10} on the face's drawing area, so the
    // click lands where the pointer already is.
    kvtest::Move(b->drawingArea, {10, 10});
    kvtest::Click(b->drawingArea, {10, 10});
}

}  // namespace

// A fixture with nothing of its own; App, Bar and InsideMenuOf used below come from BarTest.
class PbMenuBar : public BarTest {};

TEST_F(PbMenuBar, CreateTakesTheBarsHeightOffTheTopOfTheDrawingArea)
{
    // Each case gives the bar's inputs and the height and XbpStatic type it should end with.
    // Traced: without defaults nHeight 32 stays 32, with defaults 32 becomes 48, and with defaults
    // 60 stays 60.
    struct Case {
        bool defaults;
        int nHeight, type;
        bool withArguments;  // create's arguments change nothing
        int height, staticType;
    } cases[] = {
        {false, 32, 15, false, 32, XBPSTATIC_TYPE_RECESSEDBOX},
        {true, 32, 15, false, 48, XBPSTATIC_TYPE_RECESSEDBOX},
        {true, 60, 2, false, 60, XBPSTATIC_TYPE_RAISEDBOX},
        {false, 32, 3, false, 32, XBPSTATIC_TYPE_TEXT},
        {false, 40, 7, true, 40, XBPSTATIC_TYPE_TEXT},
    };
    // App is called anew for every case, so each bar is measured against its own 772 by 540
    // window.
    for (const Case& c : cases) {
        SCOPED_TRACE("defaults " + std::to_string(c.defaults) + ", nHeight " + std::to_string(c.nHeight) +
                     ", type " + std::to_string(c.type));
        auto app = App({772, 540});
        auto area = app->drawingArea();
        auto bar = kv::KvPbMenuBar::New();
        bar->lDefaults = c.defaults;
        bar->nHeight = c.nHeight;
        bar->type = c.type;
        // Here create gets the drawing area, position {7, 7}, size {10, 10} and a red background,
        // yet the expectations below are the same: with nHeight 40 the bar still sits at {0, 500}
        // sized {772, 40}.
        if (c.withArguments)
            bar->create(area, area, Point{7, 7}, Size{10, 10}, {{XBP_PP_BGCLR, GRA_CLR_RED}}, false);
        else
            bar->create();

        EXPECT_EQ(bar->nHeight, c.height);
        EXPECT_EQ(bar->type, c.type) << "the bar's own look stays";
        // The bar's own type and the XbpStatic base's type are separate fields. In these cases 15
        // gives a recessed box, 2 a raised box, and 3 and 7 plain text.
        EXPECT_EQ(bar->XbpStatic::type, c.staticType);
        EXPECT_EQ(area->currentPos(), (Point{0, 0}));
        // The drawing area keeps its origin and loses exactly the bar's height. A 48-high bar
        // leaves it {772, 492}, so the bar covers rows 492 to 539.
        EXPECT_EQ(area->currentSize(), (Size{772, 540 - c.height}));
        EXPECT_EQ(bar->setParent(), PartRef(app)) << "on the window, not its drawing area";
        // With y counted up from the bottom, the bar's origin is 540 less its height, which puts
        // its top row on the window's top row.
        EXPECT_EQ(bar->currentPos(), (Point{0, 540 - c.height}));
        EXPECT_EQ(bar->currentSize(), (Size{772, c.height}));
        EXPECT_TRUE(bar->isVisible());
        // Cargo starts as an empty array; ItemsOfAItems below shows it gaining one element per
        // aItems entry.
        ASSERT_TRUE(bar->cargo.isArray());
        EXPECT_EQ(bar->cargo.size(), 0u);
        // What the window shows at its top edge is the bar.
        kvtest::PumpNative();
        // Row 539 is the window's top row and c.height - 1 is the bar's. Row 540 - c.height - 1 is
        // the drawing area's top row, just under the bar, so both edges of the bar are checked.
        EXPECT_EQ(kvtest::Pixel(app, 100, 539), kvtest::Pixel(bar, 100, c.height - 1));
        EXPECT_EQ(kvtest::Pixel(app, 100, 540 - c.height - 1), kvtest::Pixel(area, 100, 540 - c.height - 1));
    }
}

// The company and user fields show their texts whole: each looks otherwise
// than with its text's last letter taken off, and no letter reaches the
// field's right edge.
TEST_F(PbMenuBar, DefaultFieldsShowTheirTextsWhole)
{
    App({780, 400});
    auto bar = Bar(true, 32);
    for (const auto& part : bar->childList()) {
        auto field = std::dynamic_pointer_cast<XbpSLE>(part);
        if (!field) continue;
        // The field's full text is kept so it can be restored after the cut and empty grabs.
        const std::string text = field->editBuffer();
        SCOPED_TRACE(text);
        kvtest::PumpNative();
        // Three pictures of one field: the whole text, the text less its last letter, and an empty
        // field. All three are taken at the same size, so pixels compare point by point.
        const kvtest::Picture whole = kvtest::Grab(field);
        field->setData(text.substr(0, text.size() - 1));
        kvtest::PumpNative();
        const kvtest::Picture cut = kvtest::Grab(field);
        field->setData("");
        kvtest::PumpNative();
        const kvtest::Picture none = kvtest::Grab(field);
        field->setData(text);
        // differ counts the pixels that the last letter changes. lastInk is the rightmost column
        // where the whole text differs from the empty field, which is where the text's ink ends.
        int differ = 0, lastInk = -1;
        for (int y = 0; y < whole.h; ++y)
            for (int x = 0; x < whole.w; ++x) {
                differ += !(whole.at(x, y) == cut.at(x, y));
                if (!(whole.at(x, y) == none.at(x, y))) lastInk = std::max(lastInk, x);
            }
        EXPECT_GT(differ, 10) << "the last letter does not show";
        // Ink must end at least four columns short of the edge; for a 175-wide field that is
        // before column 171.
        EXPECT_LT(lastInk, whole.w - 4) << "the text runs to the field's edge";
    }
}

TEST_F(PbMenuBar, DefaultItemsFillTheRightEndByWidth)
{
    struct Item {
        const char* kind;
        int dx, y, w, h;  // x is the width less dx; h 0 for the separator height
        std::string key;  // "" for none
        Value content;    // the button's image, the field's text
    };
    // The fields 10 wider than 165, to hold the company's name, and the rest 10 further left.
    const std::vector<Item> wide = {
        {"KvStatic", 364, 4, 3, 0, "", {}},
        {"KvPushButton", 359, 3, 40, 42, "PBMENU2", ICON_CLIPBOARD},
        {"KvPushButton", 317, 3, 42, 42, "PBMENU3", ICON_FILECABINET},
        {"KvPushButton", 275, 3, 42, 42, "PBMENU4", ICON_PRINTER},
        {"KvStatic", 230, 4, 3, 0, "", {}},
        {"KvPushButton", 223, 3, 38, 42, "PBMENU6", ICON_CALCULATOR},
        {"KvStatic", 187, 4, 3, 0, "", {}},
        {"XbpSLE", 180, 24, 175, 20, "PBMENU8", " Company: Korvane Software"},
        {"XbpSLE", 180, 4, 175, 20, "PBMENU9", " User: Demonstration"},
    };
    // The narrower list drops the three leftmost buttons and the separator before them. Keys
    // follow child positions, so the calculator's key changes from PBMENU6 to PBMENU2.
    const std::vector<Item> narrow = {
        {"KvStatic", 230, 4, 3, 0, "", {}},
        {"KvPushButton", 223, 3, 38, 42, "PBMENU2", ICON_CALCULATOR},
        {"KvStatic", 187, 4, 3, 0, "", {}},
        {"XbpSLE", 180, 24, 175, 20, "PBMENU4", " Company: Korvane Software"},
        {"XbpSLE", 180, 4, 175, 20, "PBMENU5", " User: Demonstration"},
    };
    struct Case {
        int width, nHeight;
        const std::vector<Item>* items;
    } cases[] = {{601, 32, &wide}, {772, 60, &wide}, {600, 48, &narrow}};

    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + ", nHeight " + std::to_string(c.nHeight));
        App({c.width, 400});
        auto bar = Bar(true, c.nHeight);
        // Items whose h is 0 take the bar's height less 8, with the height raised to at least 48.
        // nHeight 32 gives 40 and nHeight 60 gives 52.
        const int h = std::max(c.nHeight, 48);
        const auto children = bar->childList();
        ASSERT_EQ(children.size(), c.items->size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            const Item& want = (*c.items)[i];
            const PartRef& part = children[i];
            SCOPED_TRACE("item " + std::to_string(i + 1));
            EXPECT_EQ(part->className(), want.kind);
            // Positions are measured from the bar's right edge. At width 772 the first separator
            // sits at 772 - 364 = 408, and at width 601 it sits at 237.
            EXPECT_EQ(part->currentPos(), (Point{c.width - want.dx, want.y}));
            // Buttons grow to hold their image and its margins.
            EXPECT_EQ(part->currentSize(), (Size{want.w, want.h ? want.h : h - 8}));
            EXPECT_EQ(KeyOf(part), want.key);
            // A part carries a ToolHelpLabel exactly when it carries a tip key; separators carry
            // neither.
            EXPECT_EQ(Tagged(part), !want.key.empty());
            if (auto line = std::dynamic_pointer_cast<kv::KvStatic>(part)) {
                EXPECT_EQ(line->type, XBPSTATIC_TYPE_RECESSEDRECT);
            }
            if (auto b = std::dynamic_pointer_cast<kv::KvPushButton>(part)) {
                EXPECT_EQ(b->type, KV_FLYOVER);
                EXPECT_EQ(b->Bitmap, want.content);
                EXPECT_EQ(b->caption, Value(""));
                // Default buttons are flyover buttons showing only an image, each with an activate
                // callback set.
                EXPECT_TRUE(bool(b->activate));
            }
            if (auto f = std::dynamic_pointer_cast<XbpSLE>(part)) {
                EXPECT_EQ(f->editBuffer(), want.content.text());
                EXPECT_FALSE(f->isEnabled());
                EXPECT_EQ(f->setFontCompoundName(), Value("9.Arial Bold"));
            }
        }
        // The next item follows the defaults.
        auto next = bar->addItem("PB", Value::list({bar, {}, Pair(3, 3), Pair(60, 30)}));
        EXPECT_EQ(KeyOf(next), "PBMENU" + std::to_string(c.items->size() + 1));
    }
}

// The kind is chosen from the upper-cased type, so "kvPb" and "vline" match. NIL also makes a push
// button, while leading or trailing spaces and unknown names make nothing.
TEST_F(PbMenuBar, AddItemMakesEachKindByItsUpperCasedName)
{
    struct Case {
        Value cType;
        const char* kind;  // nullptr: nothing is made
        bool tip;
    } cases[] = {
        {"PB", "KvPushButton", true},  {"KVPB", "KvPushButton", true}, {Value(), "KvPushButton", true},
        {"kvPb", "KvPushButton", true}, {"TXT", "XbpStatic", false},    {"vline", "KvStatic", false},
        {"HLine", "KvStatic", false},   {"SLE", "XbpSLE", true},       {" PB", nullptr, false},
        {"PB ", nullptr, false},        {"BUTTON", nullptr, false},
    };
    App({772, 540});
    auto bar = Bar(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cType.isNil() ? std::string("NIL") : "\"" + c.cType.text() + "\"");
        // The child count before the call fixes the key, PBMENU(before + 1), so numbering follows
        // all children, keyed or not.
        const std::size_t before = bar->childList().size();
        const Value args = Value::list({bar, {}, Pair(10, 5), Pair(60, 20)});
        PartRef item = bar->addItem(c.cType, args);
        // This is checked before the nothing-made branch, so the argument array grows to nine even
        // when addItem returns null.
        EXPECT_EQ(args.size(), 9u) << "the caller's array grows to nine";
        if (!c.kind) {
            EXPECT_EQ(item, nullptr);
            EXPECT_EQ(bar->childList().size(), before);
            continue;
        }
        ASSERT_TRUE(item);
        EXPECT_EQ(item->className(), c.kind);
        EXPECT_EQ(bar->childList().size(), before + 1);
        EXPECT_EQ(bar->childList().back(), item);
        EXPECT_EQ(item->currentPos(), (Point{10, 5}));
        // Only the push-button kinds and SLE get tip keys; TXT, vline and HLine get none.
        EXPECT_EQ(KeyOf(item), c.tip ? "PBMENU" + std::to_string(before + 1) : "");
        EXPECT_EQ(Tagged(item), c.tip);
        // Of the kinds made here, only the SLE field comes out disabled.
        EXPECT_EQ(item->isEnabled(), c.kind != std::string("XbpSLE")) << "the bar's fields are read-only";
    }

    // A text's caption array; the caller's seven elements become nine.
    const Value text = Value::list({bar, {}, Pair(140, 24), Pair(250, 15), {}, {},
                                    Value::list({"This is a bar", XBPSTATIC_TEXT_VCENTER, "9.Arial Bold"})});
    // The seventh element is a caption array of text, options and font, and the label takes each
    // of the three.
    auto label = std::dynamic_pointer_cast<XbpStatic>(bar->addItem("TXT", text));
    ASSERT_TRUE(label);
    EXPECT_EQ(text.size(), 9u);
    // The two elements added to the caller's array, the eighth and ninth, are left NIL.
    EXPECT_TRUE(text.at(7).isNil() && text.at(8).isNil());
    EXPECT_EQ(label->caption, Value("This is a bar"));
    EXPECT_EQ(label->options, XBPSTATIC_TEXT_VCENTER);
    EXPECT_EQ(label->setFontCompoundName(), Value("9.Arial Bold"));
}

TEST_F(PbMenuBar, ItemsOfAItemsFollowTheDefaultsAndFillTheCargo)
{
    App({772, 540});
    Counter first;
    auto bar = kv::KvPbMenuBar::New();
    // The entry is laid out as type, argument array, action, four NIL places, then "one" in the
    // eighth place; that value becomes the bar's first cargo element.
    const Value one = Value::list({"KVPB", Value::list({bar, {}, Pair(3, 3), Pair(60, 30)}), first.block(), {}, {},
                                   {}, {}, "one"});
    const Value two = Value::list({"TXT", Value::list({bar, {}, Pair(80, 10), Pair(60, 15)})});
    bar->lDefaults = true;
    bar->aItems = Value::list({one, two});
    bar->create();

    const auto children = bar->childList();
    // Nine default items plus two from aItems make eleven, so the first aItems button is child 10
    // and gets PBMENU10.
    ASSERT_EQ(children.size(), 11u);
    EXPECT_EQ(children[9]->className(), "KvPushButton");
    EXPECT_EQ(KeyOf(children[9]), "PBMENU10");
    EXPECT_EQ(children[10]->className(), "XbpStatic");
    EXPECT_EQ(one.size(), 12u);
    // Both entries grow to twelve elements. The second has no eighth element, so its cargo slot is
    // NIL.
    EXPECT_EQ(two.size(), 12u);
    ASSERT_EQ(bar->cargo.size(), 2u);
    EXPECT_EQ(bar->cargo.at(0), Value("one"));
    EXPECT_TRUE(bar->cargo.at(1).isNil());

    ClickButton(children[9]);
    EXPECT_TRUE(kvtest::RunUntil([&] { return first.runs == 1; }));
}

// Item descriptions name the bar as their parent: once destroyed, the bar,
// its buttons and their actions are let go all the same.
TEST_F(PbMenuBar, ADestroyedBarIsLetGoThoughItsItemsNameIt)
{
    App({772, 540});
    // A weak_ptr watches the bar without keeping it alive, so expired() shows whether every strong
    // owner let go.
    std::weak_ptr<kv::KvPbMenuBar> gone;
    {
        Counter counter;
        auto bar = kv::KvPbMenuBar::New();
        bar->lDefaults = true;
        // The argument array holds the bar itself, and the bar holds it back through aItems; the
        // test checks that this loop does not keep the bar alive.
        bar->aItems = Value::list({Value::list({"KVPB", Value::list({bar, {}, Pair(3, 3), Pair(60, 30)}),
                                                counter.block()})});
        bar->create();
        gone = bar;
        bar->destroy();
    }
    // Events queued by destroy are dispatched before expiry is checked.
    kvtest::DispatchFor(5);
    EXPECT_TRUE(gone.expired());
}

// The action of a button gets the activate callback's three values; a
// button without one does nothing.
TEST_F(PbMenuBar, ButtonActionsRunWhenTheButtonIsClicked)
{
    App({772, 540});
    auto bar = Bar(false);
    Counter counter;
    struct Case {
        const char* name;
        Value action;
        int runs;
    } cases[] = {{"block", counter.block(), 1}, {"nil", Value(), 0}, {"number", Value(7), 0}};
    // Each new button starts 70 to the right, which keeps these 60-wide buttons apart.
    int x = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counter = {};
        // The seventh argument is the raised look and the eighth is a caption array of text,
        // position, size and an empty string.
        auto b = bar->addItem("PB", Value::list({bar, {}, Pair(x, 3), Pair(60, 30), {}, {}, KV_RAISED,
                                                 Value::list({c.name, Pair(4, 5), Pair(50, 20), ""})}),
                              c.action);
        x += 70;
        ClickButton(b);
        kvtest::DispatchFor(60);
        EXPECT_EQ(counter.runs, c.runs);
        if (c.runs) {
            ASSERT_EQ(counter.last.size(), 3u);
            EXPECT_EQ(counter.last[2], Value(b)) << "the button comes third";
        }
    }
}

// Each menu button pops up its own menu, wherever it sits on the bar and
// however it came there (after the default items, from aItems or added);
// a choice runs its block, and the menu goes when the pop-up's loop ends.
TEST_F(PbMenuBar, EachMenuButtonPopsUpItsOwnMenu)
{
    App({772, 540});
    std::string chosen;
    auto bar = kv::KvPbMenuBar::New();
    bar->lDefaults = true;
    bar->aItems = Value::list({Value::list({"PB",
                                            Value::list({bar, {}, Pair(3, 3), Pair(60, 30), {}, {}, KV_RAISED,
                                                         Value::list({"Menu", Pair(4, 5), Pair(50, 20), ""})}),
                                            bartest::Menu({"Alpha", "Beta"}, chosen)})});
    bar->create();
    // Index 9 is the first child after the nine default items, which is the button from aItems.
    auto listed = bar->childList().at(9);
    auto added = bar->addItem("PB", Value::list({bar, {}, Pair(70, 3), Pair(60, 30), {}, {}, KV_RAISED,
                                                 Value::list({"More", Pair(4, 5), Pair(50, 20), ""})}),
                              bartest::Menu({"Gamma", "Delta", "Epsilon"}, chosen));
    struct Case {
        PartRef button;
        std::vector<std::string> captions;
        std::string second;
    } cases[] = {{listed, {"Alpha", "Beta"}, "Beta"}, {added, {"Gamma", "Delta", "Epsilon"}, "Delta"}};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        chosen.clear();
        std::vector<std::string> shown;
        bool closed = false;
        // The callback reads every caption (items count from 1), moves down twice and presses
        // Enter, which picks the second item: Beta or Delta. It then posts EVENT_CLOSE to end the
        // pop-up's loop.
        InsideMenuOf(c.button, [&](XbpMenu& menu) {
            for (int i = 1; i <= menu.numItems(); ++i) shown.push_back(menu.getItem(i).caption.text());
            kvtest::SendKey(KEY_DOWN, menu.self());
            kvtest::SendKey(KEY_DOWN, menu.self());
            kvtest::SendKey(KEY_ENTER, menu.self());
            ASSERT_TRUE(kvtest::RunUntil([&] { return !chosen.empty(); })) << "no choice ran";
            PostAppEvent(EVENT_CLOSE);
        });
        ClickButton(c.button);
        // closed holds only once the button has no menu left and a choice has run.
        closed = kvtest::RunUntil([&] { return bartest::MenusOf(c.button) == 0 && !chosen.empty(); });
        EXPECT_EQ(shown, c.captions);
        EXPECT_EQ(chosen, c.second);
        EXPECT_TRUE(closed) << "the menu outlived its pop-up";
    }

    // An empty menu pops up nothing and the click returns at once.
    auto empty = bar->addItem("PB", Value::list({bar, {}, Pair(140, 3), Pair(60, 30)}), Value(Array{}));
    ClickButton(empty);
    kvtest::DispatchFor(60);
    EXPECT_EQ(bartest::MenusOf(empty), 0);
}

TEST_F(PbMenuBar, DisabledBarIgnoresInput)
{
    App({772, 540});
    auto bar = Bar(false);
    Counter counter;
    auto b = bar->addItem("PB", Value::list({bar, {}, Pair(3, 3), Pair(60, 26)}), counter.block());
    // disable and enable each return the bar itself, so calls can be chained.
    EXPECT_EQ(&bar->disable(), bar.get());
    EXPECT_FALSE(bar->isEnabled());
    ClickButton(b);
    kvtest::DispatchFor(80);
    EXPECT_EQ(counter.runs, 0);

    EXPECT_EQ(&bar->enable(), bar.get());
    ClickButton(b);
    EXPECT_TRUE(kvtest::RunUntil([&] { return counter.runs == 1; }));
}

// Code that holds the bar as a plain part reaches the bar's own init, disable
// and enable: the defaults set anew, the state changed and a repaint asked for.
TEST_F(PbMenuBar, BasePartReachesTheBarsOwnMethods)
{
    // The subclass counts repaint requests and still passes each one on to the bar's own
    // doInvalidateRect.
    struct RepaintCounting : kv::KvPbMenuBar {
        int repaints = 0;
        bool doInvalidateRect() override
        {
            ++repaints;
            return KvPbMenuBar::doInvalidateRect();
        }
    };
    App({772, 540});
    auto bar = std::make_shared<RepaintCounting>();
    // All calls go through an XbpWindow reference, so they reach the bar only through virtual
    // dispatch.
    rt::XbpWindow& part = *bar;
    bar->nHeight = 60;
    bar->lDefaults = true;
    // init sets the fields back, 32 and no defaults, overwriting the values set just before.
    part.init();
    EXPECT_EQ(bar->nHeight, 32);
    EXPECT_FALSE(bar->lDefaults);
    bar->create();
    // Repaints made during create are left out of the count.
    const int before = bar->repaints;

    struct Step {
        bool (rt::XbpWindow::*call)();
        bool enabled;
        int repaints;
    } steps[] = {{&rt::XbpWindow::disable, false, 1}, {&rt::XbpWindow::enable, true, 2}};
    for (const Step& s : steps) {
        EXPECT_TRUE((part.*s.call)());
        EXPECT_EQ(bar->isEnabled(), s.enabled);
        EXPECT_EQ(bar->repaints - before, s.repaints);
    }
}

// The bar keeps its own height whatever size it is given; the window sets its width.
TEST_F(PbMenuBar, ResizeKeepsTheBarsHeight)
{
    App({772, 540});
    auto bar = Bar(true, 32);
    const auto before = bar->childList();
    std::vector<Point> positions;
    for (const PartRef& p : before) positions.push_back(p->currentPos());

    struct Case {
        Size given, kept;
    } cases[] = {{{900, 20}, {900, 48}}, {{500, 48}, {500, 48}}, {{772, 100}, {772, 48}}};
    for (const Case& c : cases) {
        bar->setSize(c.given);
        kvtest::DispatchFor(30);
        EXPECT_EQ(bar->currentSize(), c.kept);
    }
    // Items keep their places: nothing moves them when the bar changes size.
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i]->currentPos(), positions[i]);
}

// The file button asks for the open dialog and opens the chosen file; the
// print button keeps the window disabled while the listing dialog runs and
// gives it the focus afterwards; the calculator button starts a calculator.
TEST_F(PbMenuBar, DefaultButtonsDoTheirJobs)
{
    auto app = App({772, 540});
    auto bar = Bar(true);
    const auto items = bar->childList();
    kvtest::PathScope path;  // holds the chosen file and the calculator
    const std::string chosen = (path.dir() / "notes.txt").string();
    // The file is written first because the open request asks for a file that must exist.
    std::ofstream(chosen) << "x";
    {
        kvtest::ScriptedDialogs script({DialogAnswer::choose({chosen})});
        kvtest::RecordedPrograms programs;
        // In the wide list, item 2 is the file-cabinet button, item 3 the printer button and item
        // 5 the calculator button.
        ClickButton(items[2]);
        EXPECT_TRUE(kvtest::RunUntil([&] { return !script.requests().empty(); }));
        kvtest::DispatchFor(20);
        ASSERT_EQ(script.requests().size(), 1u);
        EXPECT_EQ(script.requests()[0].kind, DialogKind::FileOpen);
        EXPECT_TRUE(script.requests()[0].fileMustExist);
        ASSERT_EQ(programs.started().size(), 1u);
        EXPECT_EQ(programs.started()[0].argv, (std::vector<std::string>{"xdg-open", chosen}));
    }

    bool enabledWhileListing = true;
    int listed = 0;
    // The hooks are copied here and put back at the end, so the stubbed printListing does not
    // reach later tests.
    const auto saved = kv::PbMenuHooks();
    kv::PbMenuHooks().printListing = [&] {
        ++listed;
        // The window's state is read inside the listing call, while the print button's work is
        // still running.
        enabledWhileListing = app->isEnabled();
    };
    ClickButton(items[3]);
    EXPECT_TRUE(kvtest::RunUntil([&] { return listed == 1; }));
    kvtest::DispatchFor(20);
    EXPECT_FALSE(enabledWhileListing);
    EXPECT_TRUE(app->isEnabled());
    EXPECT_EQ(SetAppFocus(), PartRef(app));
    kv::PbMenuHooks() = saved;

    {
        path.Stub("xcalc");
        kvtest::RecordedPrograms programs;
        ClickButton(items[5]);
        EXPECT_TRUE(kvtest::RunUntil([&] { return !programs.started().empty(); }));
        // The calculator is found through the stubbed directory, so the recorded command is that
        // stub's full path.
        EXPECT_EQ(programs.started().at(0).argv, (std::vector<std::string>{(path.dir() / "xcalc").string()}));
    }
}
