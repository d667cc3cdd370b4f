/*
 * Builds the push-button bar. create shrinks the application window's drawing area by the bar's
 * height and places the bar in the freed strip. It then adds the default tools when lDefaults is
 * set, followed by the entries of aItems, each through addItem. addItem reads the six leading
 * creation values of an item array (CreationOf) and passes them to the matching factory. Buttons
 * get an activate callback from ActionOf, and buttons and entry fields get a tooltip key.
 * PbMenuHooks holds the open-file and listing actions that the default buttons call.
 */
#include "files/KvPbMenuBar.h"

#include <string>

#include "Kv.h"
#include "buttons/KvBarItems.h"
#include "buttons/KvPshBtn.h"
#include "buttons/ToolHelpLabel.h"
#include "files/FileDialog.h"
#include "files/KvListProg.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "sys/Strings.h"
#include "win/RunShell.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;

namespace {

// The six creation arguments at the head of an item's argument array.
struct Creation {
    PartRef parent, owner;
    std::optional<Point> pos;
    std::optional<Size> size;
    rt::PresParams pp;
    std::optional<bool> visible;
};

Creation CreationOf(const Value& a)
{
    Creation c;
    c.parent = a.at(0).as<rt::XbpWindow>();
    c.owner = a.at(1).as<rt::XbpWindow>();
    // Position and size are set only when the value converts. Any other value leaves them empty,
    // and the factory's own default applies.
    if (Point p; rt::PointFrom(a.at(2), p)) c.pos = p;
    if (Size s; rt::SizeFrom(a.at(3), s)) c.size = s;
    for (std::size_t i = 0; i < a.at(4).size(); ++i) {
        const Value pair = a.at(4).at(i);
        // Presentation pairs with fewer than two elements are skipped.
        if (pair.size() >= 2) c.pp.emplace_back(pair.at(0).toInt(), pair.at(1));
    }
    // Visibility is set only by a logical value; anything else leaves it unset.
    if (a.at(5).isLogical()) c.visible = a.at(5).logical();
    return c;
}

void PadTo(const Value& array, std::size_t n)
{
    auto& items = *array.array();
    // Grows the shared array in place with NIL elements and never shrinks it, so later at() reads
    // up to n-1 find an element.
    if (items.size() < n) items.resize(n);
}

// A button's activate callback from an item's action. The menu of a menu
// button is kept with the button's own callback, so each button pops up its
// own menu whatever its place on the bar; an empty menu pops up nothing.
rt::Callback ActionOf(const Value& action)
{
    if (action.isBlock())
        return [action](const Value& mp1, const Value& mp2, rt::XbpWindow* self) {
            action.eval({mp1, mp2, Value(self->self())});
        };
    if (action.isArray())
        return [action](const Value&, const Value&, rt::XbpWindow* self) {
            // The menu pops up on the button that was pressed.
            if (!rt::Empty(action)) popmenu(self->self(), action);
        };
    // Any other action gives no callback, so the button does nothing.
    return {};
}

Value Pair(int a, int b) { return Value::list({a, b}); }

Value Action(std::function<void()> f)
{
    return Value(rt::Block([f = std::move(f)](const rt::Array&) {
        f();
        return Value();
    }));
}

}  // namespace

PbMenuServices& PbMenuHooks()
{
    // Built once, on the first call; replacing a member changes what later presses run.
    static PbMenuServices services{[] { KvFileOpen({}, true); }, [] { KvListProg(); }};
    return services;
}

std::shared_ptr<KvPbMenuBar> KvPbMenuBar::New()
{
    auto bar = std::make_shared<KvPbMenuBar>();
    bar->init();
    return bar;
}

void KvPbMenuBar::doInit(const rt::CreateArgs&)
{
    XbpStatic::doInit({});
    aItems = rt::Array{};
    nHeight = 32;
    type = 15;
    lDefaults = false;
}

void KvPbMenuBar::doDestroy()
{
    XbpStatic::doDestroy();
    aItems = rt::Array{};
}

PartRef KvPbMenuBar::doCreate(const rt::CreateArgs&)
{
    const PartRef app = rt::SetAppWindow();
    const auto dialog = std::dynamic_pointer_cast<rt::XbpDialog>(app);
    const PartRef area = dialog ? PartRef(dialog->drawingArea()) : app;
    const Point areaPos = area->currentPos();
    const Size areaSize = area->currentSize();
    // A non-array value is replaced by an empty one. The default items do not go into aItems, so
    // given counts only the caller's entries.
    if (!aItems.isArray()) aItems = rt::Array{};
    const std::size_t given = aItems.size();

    // The default tools are 40 pixels high and set 3 pixels up, so they need at least 48.
    if (lDefaults && nHeight < 48) nHeight = 48;
    // Example: a drawing area 800 high and a bar 32 high leave the area 768 high, and the bar is
    // placed at y 768 in the freed top strip.
    area->setSize({areaSize.w, areaSize.h - nHeight});

    switch (type) {
    case 2: XbpStatic::type = XBPSTATIC_TYPE_RAISEDBOX; break;
    case 15: XbpStatic::type = XBPSTATIC_TYPE_RECESSEDBOX; break;
    default: XbpStatic::type = XBPSTATIC_TYPE_TEXT; break;
    }
    XbpStatic::doCreate({app, {}, Point{areaPos.x, areaSize.h - nHeight}, Size{areaSize.w, nHeight}});
    // Reset here, then filled with each entry's eighth element (index 7), in the order of aItems.
    cargo = rt::Array{};

    if (lDefaults) addDefaults(areaSize.w);
    for (std::size_t i = 0; i < given; ++i) {
        const Value entry = aItems.at(i);
        // Non-array entries are skipped and add nothing to the cargo.
        if (!entry.isArray()) continue;
        PadTo(entry, 12);
        addItem(entry.at(0), entry.at(1), entry.at(2));
        cargo.array()->push_back(entry.at(7));
    }

    // The window moves the bar back to the top and sets its width; the height stays the bar's own.
    resize = [](const Value&, const Value& newSize, rt::XbpWindow* self) {
        auto* bar = static_cast<KvPbMenuBar*>(self);
        Size s;
        rt::SizeFrom(newSize, s);
        bar->setSize({s.w, bar->nHeight});
        bar->show();
    };
    return self();
}

void KvPbMenuBar::addDefaults(int barWidth)
{
    // The two fields are 10 pixels wider than 165, so that " Company: Korvane
    // Software" shows whole in 9-point Arial Bold (it takes 167 pixels before
    // the field's frame and margins); the items left of them stand as much
    // further left, the fields still end 5 pixels from the right.
    constexpr int kWider = 10;
    // Example: a bar 800 wide gives w 790. The fields start at 620 and are 175 wide, so they end
    // at 795, 5 pixels short of the edge.
    const int w = barWidth - kWider;
    const int h = nHeight;
    const Value bar = Value(self());
    // Each separator is 3 pixels wide, starts 4 pixels from the bottom and is 8 pixels shorter
    // than the bar.
    auto line = [&](int x) { addItem("VLine", Value::list({bar, {}, Pair(x, 4), Pair(3, h - 8)})); };
    auto tool = [&](int x, int width, int icon, Size image, const Value& action) {
        addItem("KVPB",
                Value::list({bar, {}, Pair(x, 3), Pair(width, 40), {}, {}, KV_FLYOVER,
                             Value::list({"", Pair(0, 0), Pair(0, 0), ""}),
                             Value::list({icon, Pair(5, 5), Pair(image.w, image.h), 1})}),
                action);
    };
    auto label = [&](int y, const char* text) {
        addItem("SLE", Value::list({bar, {}, Pair(w - 170, y), Pair(165 + kWider, 20), {}, {},
                                    Value::list({text, {}, "9.Arial Bold"})}));
    };

    // barWidth is the drawing area's width before the bar took its height.
    if (barWidth > 600) {
        line(w - 354);
        tool(w - 349, 40, ICON_CLIPBOARD, {25, 32}, Action([] {
                 rt::RunShell("", "Clipbrd.exe", true);
                 rt::SetAppWindow()->show();
             }));
        tool(w - 307, 40, ICON_FILECABINET, {32, 32}, Action([] {
                 // An empty hook makes the button do nothing.
                 if (PbMenuHooks().openFile) PbMenuHooks().openFile();
             }));
        tool(w - 265, 40, ICON_PRINTER, {32, 32}, Action([] {
                 const PartRef app = rt::SetAppWindow();
                 // The application window stays disabled while the listing dialog runs, then is
                 // enabled and given the focus back.
                 app->disable();
                 if (PbMenuHooks().printListing) PbMenuHooks().printListing();
                 app->enable();
                 rt::SetAppFocus(app);
             }));
    }
    line(w - 220);
    tool(w - 213, 32, ICON_CALCULATOR, {28, 32}, Action([] { rt::RunShell("", "Calc.exe", true); }));
    line(w - 177);
    label(24, " Company: Korvane Software");
    label(4, " User: Demonstration");
}

PartRef KvPbMenuBar::addItem(const Value& cType, const Value& aArrayArg, const Value& bBlock)
{
    // A non-array argument is replaced by a fresh array, so only a caller's own array is padded.
    const Value aArray = aArrayArg.isArray() ? aArrayArg : Value(rt::Array{});
    PadTo(aArray, 9);
    // NIL means "PB", and the upper-casing makes the type name case-insensitive.
    const std::string kind = cType.isNil() ? std::string("PB") : rt::Upper(cType.text());
    const Creation c = CreationOf(aArray);
    // Called after the item is made, so the count includes it. With the bar as parent, the third
    // child gets "PBMENU3".
    const auto tipKey = [this] { return "PBMENU" + std::to_string(childList().size()); };

    if (kind == "PB" || kind == "KVPB") {
        // Index 6 is the button's style as a number (KV_FLYOVER for the default tools); indexes 7
        // and 8 are the caption and icon descriptions, passed on as they are.
        auto button = KvPshBtn(c.parent, c.owner, c.pos, c.size, c.pp, c.visible, aArray.at(6).toInt(),
                               aArray.at(7), aArray.at(8));
        button->activate = ActionOf(bBlock);
        button->helpLink = ToolHelpLabel::New();
        button->cargo = tipKey();
        return button;
    }
    if (kind == "TXT") return KvText(c.parent, c.owner, c.pos, c.size, c.pp, c.visible, aArray.at(6));
    if (kind == "VLINE") return KvVline(c.parent, c.owner, c.pos, c.size, c.pp, c.visible);
    if (kind == "HLINE") return KvHline(c.parent, c.owner, c.pos, c.size, c.pp, c.visible);
    if (kind == "SLE") {
        auto field = KvSLE(c.parent, c.owner, c.pos, c.size, c.pp, c.visible, aArray.at(6));
        // Disabled so the field can only show its text.
        field->disable();
        field->helpLink = ToolHelpLabel::New();
        field->cargo = tipKey();
        return field;
    }
    // An unknown type creates nothing and answers an empty reference.
    return {};
}

bool KvPbMenuBar::doDisable()
{
    XbpStatic::doDisable();
    // Repaints the bar and answers the repaint's result.
    return invalidateRect();
}

bool KvPbMenuBar::doEnable()
{
    XbpStatic::doEnable();
    return invalidateRect();
}

}  // namespace kv
