// The main window's content: its parts in order with their places and tip
// keys, the sample buttons' pages, and the about panel over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "buttons/ToolHelpLabel.h"
#include "controls/KvStatic.h"
#include "gra/Colors.h"
#include "gra/XbpBitmap.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMLE.h"
#include "gui/XbpSLE.h"
#include "shell/KvDemo.h"
#include "shell/Pages.h"
#include "shell/RecordedPages.h"
#include "shell/ShellFixture.h"
#include "support/GuiTest.h"
#include "sys/Dates.h"
#include "sys/Paths.h"

using namespace rt;
using kv::KvPushButton;
using kv::KvStatic;
using kvdemotest::RecordedPages;
using kvdemotest::Shell;

namespace {

// Sets KV_RUNTIME_FOLDER, replacing any earlier value, before the window is built, so this build
// looks in the given folder. The default folder does not exist.
std::shared_ptr<XbpDialog> MainWindow(const char* runtimeFolder = "/nonexistent")
{
    ::setenv("KV_RUNTIME_FOLDER", runtimeFolder, 1);
    // Without the single-copy guard, so that the tests can share a process.
    auto main = kvdemo::MakeMainWindow();
    // The window becomes the app window before the bar and the content are built on it.
    SetAppWindow(main);
    kvdemo::BuildMenuBar(main);
    kvdemo::BuildMainContent(main);
    return main;
}

// Gives the text a test compares. A KvStatic whose caption is a number, such as an icon id, gives
// the decimal string, so the icon rows expect std::to_string(ICON_COMPUTER). Parts that are
// neither kind give "".
std::string Caption(const PartRef& p)
{
    if (auto s = std::dynamic_pointer_cast<KvStatic>(p))
        return s->caption.isNumber() ? std::to_string(s->caption.toInt()) : s->caption.text();
    if (auto b = std::dynamic_pointer_cast<KvPushButton>(p)) return b->caption.text();
    return {};
}

// True when the part's dynamic type is T or derives from it.
template <class T>
bool Is(const PartRef& p)
{
    return bool(std::dynamic_pointer_cast<T>(p));
}
// False for parts that are not KvStatic, whatever the type number.
bool IsStaticOfType(const PartRef& p, int type)
{
    auto s = std::dynamic_pointer_cast<KvStatic>(p);
    return s && s->type == type;
}

}  // namespace

TEST_F(Shell, MainDrawingAreaHoldsItsPartsInOrder)
{
    // Every expected place below is computed from the drawing area's size, so that size is
    // asserted first.
    auto main = MainWindow();
    auto da = main->drawingArea();
    const Size area = da->currentSize();
    ASSERT_EQ(area, (Size{778, 505})) << "the bar has taken its room";
    // With W 778 and H 505, the information panel is expected at {15, 330} with size {748, 160},
    // and each note is 218 wide.
    const int W = area.w, H = area.h;

    // One row per child, in the order childList returns them. The checks compare row i with child
    // i.
    struct Row {
        const char* what;
        std::function<bool(const PartRef&)> kind;
        Point pos;
        Size size;
        std::string key;  // tip key, "" for none
        std::string caption;
    };
    // The kind predicates check only the part's class, or its KvStatic type number.
    auto button = [](const PartRef& p) { return Is<KvPushButton>(p); };
    auto icon = [](const PartRef& p) { return IsStaticOfType(p, XBPSTATIC_TYPE_ICON); };
    auto text = [](const PartRef& p) { return IsStaticOfType(p, XBPSTATIC_TYPE_TEXT); };
    const std::vector<Row> rows = {
        {"information panel", [](const PartRef& p) { return IsStaticOfType(p, KVSTATIC_RAISEDFRAME); },
         {15, H - 175}, {W - 30, 160}, "", ""},
        {"showcase button", button, {25, 210}, {130, 96}, "MAIN2", "3D KvPushbutton\rTransparent\rBackground"},
        {"sample 1", button, {55, 155}, {100, 25}, "MAIN3", "Raised Boxes"},
        {"sample 2", button, {55, 130}, {100, 25}, "MAIN4", "Bar Graphs"},
        {"sample 3", button, {55, 105}, {100, 25}, "MAIN5", "Pushbuttons"},
        {"sample 4", button, {55, 80}, {100, 25}, "MAIN6", "Icons"},
        {"sample 5", button, {55, 55}, {100, 25}, "MAIN7", "Text"},
        {"sample 6", button, {55, 30}, {100, 25}, "MAIN8", "Raised Frames"},
        {"date field", [](const PartRef& p) { return Is<XbpSLE>(p); }, {180, 288}, {65, 18}, "", ""},
        {"icon 16", icon, {200, 240}, {16, 16}, "", std::to_string(ICON_COMPUTER)},
        {"icon 24", icon, {220, 245}, {24, 24}, "", std::to_string(ICON_COMPUTER)},
        {"icon 32", icon, {232, 250}, {32, 32}, "", std::to_string(ICON_COMPUTER)},
        {"icon 48", icon, {270, 240}, {48, 48}, "", std::to_string(ICON_COMPUTER)},
        {"icon 60", icon, {300, 250}, {60, 60}, "", std::to_string(ICON_COMPUTER)},
        // An angled text covers its parent and starts its caption at its position.
        {"angled lead word", text, {0, 0}, {W, H}, "", "Only"},
        {"angled price", text, {0, 0}, {W, H}, "", "$149.00"},
        {"picture frame", [](const PartRef& p) { return IsStaticOfType(p, KVSTATIC_RAISEDFRAME); }, {180, 30},
         {W - 200, 230}, "", ""},
        {"note 1", text, {550, 305}, {W - 560, 20}, "", ""},
        {"note 2", text, {550, 285}, {W - 560, 20}, "", ""},
        {"note 3", text, {550, 265}, {W - 560, 20}, "", ""},
    };
    // The count is asserted before the loop, so indexing children by row cannot run past the end.
    const auto children = da->childList();
    ASSERT_EQ(children.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const PartRef& p = children[i];
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(r.kind(p));
        EXPECT_EQ(p->currentPos(), r.pos);
        EXPECT_EQ(p->currentSize(), r.size);
        // A row without a key expects a nil cargo. A row with a key expects that key as cargo and
        // a ToolHelpLabel as its help link.
        if (r.key.empty()) {
            EXPECT_TRUE(p->cargo.isNil());
        } else {
            EXPECT_EQ(p->cargo, Value(r.key));
            EXPECT_TRUE(p->helpLink.as<kv::ToolHelpLabel>());
        }
        // Buttons are always compared. For a button row with no expected caption, its own caption
        // stands in, so only rows that give one really test it.
        if (Is<KvPushButton>(p) || !r.caption.empty()) {
            const std::string shown = r.caption.empty() ? Caption(p) : r.caption;
            EXPECT_EQ(Caption(p), shown);
        }
    }
    // Index 8 is the date field row. Its text must equal today's date as DtoC formats it.
    EXPECT_EQ(std::dynamic_pointer_cast<XbpSLE>(children[8])->getData().text(), DtoC(Today()))
        << "the date field shows today";
    // Indexes 14 and 15 are the two angled texts. Their parts cover the whole area, so their aPos
    // is the only place that tells them apart.
    EXPECT_EQ(std::dynamic_pointer_cast<KvStatic>(children[14])->aPos, (Point{400, 250}));
    EXPECT_EQ(std::dynamic_pointer_cast<KvStatic>(children[15])->aPos, (Point{450, 240}));
    // The notes are shadow texts: the text inside, white on the sky.
    const char* notes[] = {"Only 1 copy of this App", "can be activated at", "the same time - TRY IT"};
    // Indexes 17 to 19 are notes 1 to 3. Each must hold two children, and the first child carries
    // the note's text.
    for (int i = 0; i < 3; ++i) {
        auto note = std::dynamic_pointer_cast<KvStatic>(children[std::size_t(17 + i)]);
        ASSERT_EQ(note->childList().size(), 2u);
        EXPECT_EQ(Caption(note->childList()[0]), notes[i]);
        EXPECT_EQ(note->nColorFG, Value(GRA_CLR_BROWN)) << "the drawing area has its sky";
    }
    main->destroy();
}

TEST_F(Shell, InformationPanelHoldsTitleLegendCaptionLineAndFeatures)
{
    auto main = MainWindow();
    // at(0) throws rather than reading out of range if the drawing area is empty.
    auto panel = std::dynamic_pointer_cast<KvStatic>(main->drawingArea()->childList().at(0));
    ASSERT_TRUE(panel);
    const auto parts = panel->drawingArea->childList();
    // The four parts are the title box, the legend box, the caption line and the features MLE, in
    // that order.
    ASSERT_EQ(parts.size(), 4u);
    auto titleBox = std::dynamic_pointer_cast<KvStatic>(parts[0]);
    auto legendBox = std::dynamic_pointer_cast<KvStatic>(parts[1]);
    ASSERT_TRUE(titleBox && legendBox);
    EXPECT_EQ(titleBox->type, XBPSTATIC_TYPE_RECESSEDBOX);
    EXPECT_EQ(titleBox->currentPos(), (Point{10, 105}));
    EXPECT_EQ(Caption(titleBox->drawingArea->childList().at(0)), "The KORVANE Library");

    std::vector<std::string> legend;
    for (const auto& t : legendBox->drawingArea->childList()) legend.push_back(Caption(t));
    // The legend texts alternate between a key and what it does, giving four pairs.
    EXPECT_EQ(legend, (std::vector<std::string>{"[PrtScrn]", "Print Entire Screen", "[Alt_PrtScrn]",
                                                "Print Active Window", "[Escape]", "Close Active Window",
                                                "[Ctrl_Alt_E]", "Edit ToolTip"}));
    const int bh = legendBox->drawingArea->currentSize().h;
    // The fourth pair sits on one row, bh - 63, so the row depends on the legend area's height.
    // Its key is at x 5 and its meaning at x 85.
    EXPECT_EQ(legendBox->drawingArea->childList().at(6)->currentPos(), (Point{5, bh - 63}));
    EXPECT_EQ(legendBox->drawingArea->childList().at(7)->currentPos(), (Point{85, bh - 63}));

    EXPECT_EQ(parts[2]->currentPos(), (Point{35, 5}));
    EXPECT_EQ(Caption(parts[2]).substr(0, 33), "This is an KvStatic Object ......");
    auto mle = std::dynamic_pointer_cast<XbpMLE>(parts[3]);
    ASSERT_TRUE(mle);
    EXPECT_FALSE(mle->editable);
    // The colour is checked as the MLE stores it and as a pixel really drawn at (4, 4).
    EXPECT_EQ(mle->effectiveColorBG(), GraMakeRGBColor(Value::list({150, 170, 210})));
    const Rgb shown = kvtest::Pixel(mle, 4, 4);
    // The components are printed as ints so that a failure shows numbers, not characters.
    EXPECT_EQ(shown, (Rgb{150, 170, 210})) << int(shown.r) << "," << int(shown.g) << "," << int(shown.b);
    const std::string features = mle->getData().text();
    int paragraphs = 1;
    // Counts blank-line separators, starting from 1, and searches again after the four characters
    // found. Eight separators give nine paragraphs.
    for (std::size_t at = features.find("\r\n\r\n"); at != std::string::npos; at = features.find("\r\n\r\n", at + 4))
        ++paragraphs;
    EXPECT_EQ(paragraphs, 9);
    EXPECT_EQ(features.substr(0, 65), "This Demo shows the capabilities included in the Korvane Library.");
    main->destroy();
}

namespace {
// The frame's picture and its five children: shadow texts, the shadowed
// static and the CD icon.
void CheckPictureFrame(const char* runtimeFolder, const Value& picture)
{
    // Index 16 is the picture frame row.
    auto main = MainWindow(runtimeFolder);
    auto frame = std::dynamic_pointer_cast<KvStatic>(main->drawingArea()->childList().at(16));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->nBorderWidth, 10);
    // An empty expected picture only requires an empty bitmap, not an equal value.
    if (Empty(picture)) EXPECT_TRUE(Empty(frame->bitmap));
    else EXPECT_EQ(frame->bitmap, picture);
    std::vector<std::string> texts;
    for (const auto& c : frame->drawingArea->childList())
        texts.push_back(c->childList().empty() || IsStaticOfType(c, KVSTATIC_SHADOWTEXT) ? Caption(c)
                                                                                       : Caption(c->childList()[0]));
    EXPECT_EQ(texts, (std::vector<std::string>{"Scaled Icons, Shadowed Text,", "Fancy Pushbuttons && Statics",
                                               "Yes, you can do this - it's easy !", "Just use the Korvane Library",
                                               std::to_string(ICON_CDROM)}));
    main->destroy();
}
}  // namespace

TEST_F(Shell, PictureFrameShowsTheFlowerOfTheRuntimeFolder)
{
    // The expected bitmap value is the virtual form of the Flower.bmp path in the runtime folder.
    CheckPictureFrame(KV_RUN_DIR "/runtime", Value(ToVirtual(KV_RUN_DIR "/runtime/Flower.bmp")));
}

// The program's folder may have any name Linux allows: the flower beside it
// still loads into the frame.
TEST_F(Shell, PictureFrameShowsTheFlowerOfARuntimeFolderWithAnOddName)
{
    // The reference flower gives the sizes the frame's picture must match.
    XbpBitmap flower;
    ASSERT_TRUE(flower.loadFile(KV_RUN_DIR "/Flower.bmp"));
    // Each name holds characters that may be escaped or quoted in paths: a backslash, a pipe, a
    // stray byte, brackets, an ampersand and a percent sequence.
    for (const char* name : {"back\\slash", "pipe|7C name", "stray\xE4 byte", "[brackets] & %20"}) {
        SCOPED_TRACE(name);
        const auto folder = std::filesystem::current_path() / name;
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(KV_RUN_DIR "/Flower.bmp", folder / "Flower.bmp");
        auto main = MainWindow(folder.c_str());
        auto frame = std::dynamic_pointer_cast<KvStatic>(main->drawingArea()->childList().at(16));
        ASSERT_TRUE(frame);
        // The frame's path is loaded again instead of compared as a string, so any form that
        // loadFile accepts passes.
        ASSERT_TRUE(frame->bitmap.isText());
        XbpBitmap shown;
        EXPECT_TRUE(shown.loadFile(frame->bitmap.text())) << frame->bitmap.text();
        EXPECT_EQ(shown.xSize(), flower.xSize());
        EXPECT_EQ(shown.ySize(), flower.ySize());
        main->destroy();
    }
}

TEST_F(Shell, PictureFrameWithoutAFlowerInTheRuntimeFolderShowsNone)
{
    // A flower in the current folder is not looked at.
    std::filesystem::copy_file(KV_RUN_DIR "/Flower.bmp", "Flower.bmp");
    // Value(0) is passed as no picture, so CheckPictureFrame takes its empty-bitmap branch, even
    // though a flower now sits in the current folder.
    CheckPictureFrame(KV_RUN_DIR "/Help", Value(0));
}

// Each page is recorded as its name with its argument in parentheses. Child 1 is the showcase
// button and children 2 to 7 are samples 1 to 6.
TEST_F(Shell, ButtonsOpenTheirPagesThenGiveTheWindowBack)
{
    auto main = MainWindow();
    main->show();
    RecordedPages pages;
    const auto children = main->drawingArea()->childList();
    struct Case {
        std::size_t child;
        const char* page;
    } cases[] = {{1, "BitmapPB(0)"}, {2, "DemoST(12)"}, {3, "KvDemoGR(0)"}, {4, "BitmapPB(0)"},
                 {5, "IconST(0)"},   {6, "TextST(0)"},  {7, "FrameST(0)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // The record is cleared before each activation, so each case sees only the page its own
        // button opened.
        RecordedPages::opened().clear();
        PostAppEvent(EVENT_ACTIVATE, {}, {}, children[c.child]);
        kvtest::DispatchFor(5);
        EXPECT_EQ(RecordedPages::opened(), std::vector<std::string>{c.page});
        // After each page the focus must be back on the main window.
        EXPECT_EQ(SetAppFocus(), PartRef(main));
    }
    // The bar's directory selector button shows the window again afterwards.
    RecordedPages::opened().clear();
    // The window is hidden first, so that its being visible at the end shows the page flow brought
    // it back.
    main->hide();
    PartRef dirButton;
    // Looks two levels down, at the bar's items, for the cargo PBMENU10. If several match, the
    // last one is kept.
    for (const auto& part : main->childList())
        for (const auto& item : part->childList())
            if (item->cargo == Value("PBMENU10")) dirButton = item;
    ASSERT_TRUE(dirButton);
    PostAppEvent(EVENT_ACTIVATE, {}, {}, dirButton);
    kvtest::DispatchFor(5);
    EXPECT_EQ(RecordedPages::opened(), std::vector<std::string>{"DemoDir(0)"});
    EXPECT_TRUE(main->isVisible());
    main->destroy();
}

namespace {
// Counts the pixels of colour c in the half-open rectangle from (x0, y0) up to (x1, y1), clipped
// to the picture. A rectangle with no width or height counts 0.
int CountRgb(const kvtest::Picture& pic, int x0, int y0, int x1, int y1, Rgb c)
{
    int n = 0;
    for (int x = std::max(x0, 0); x < std::min(x1, pic.w); ++x)
        for (int y = std::max(y0, 0); y < std::min(y1, pic.h); ++y) n += pic.at(x, y) == c;
    return n;
}
}  // namespace

// The angled price runs over the information panel made before it and reads
// whole, while the parts it covers still take the pointer; the bar's tree
// picture shows no box of its background colour.
TEST_F(Shell, AngledPriceReadsWholeAndTheTreePictureHasNoBox)
{
    auto main = MainWindow();
    main->show();
    RecordedPages pages;
    auto da = main->drawingArea();
    const auto children = da->childList();
    // Native events are pumped so the grab shows what was really drawn.
    kvtest::PumpNative(20);
    const auto pic = kvtest::Grab(da);
    const Point panel = children[0]->currentPos();
    const Size panelSize = children[0]->currentSize();
    // More than 40 red pixels inside the panel's rectangle stand for the end of the price drawn
    // over the panel.
    EXPECT_GT(CountRgb(pic, panel.x, panel.y, panel.x + panelSize.w, panel.y + panelSize.h, ColorRgb(GRA_CLR_RED)), 40)
        << "the end of the price lies on the panel";

    const Point sample = children[2]->currentPos();
    // The click lands in the middle of sample 1, which is 100 by 25, inside the rectangle both
    // angled texts cover. It must still reach the button.
    kvtest::Click(da, {sample.x + 50, sample.y + 12});
    kvtest::DispatchFor(5);
    EXPECT_EQ(RecordedPages::opened(), std::vector<std::string>{"DemoST(12)"}) << "a click through the angled texts";

    PartRef dirButton;
    for (const auto& part : main->childList())
        for (const auto& item : part->childList())
            if (item->cargo == Value("PBMENU10")) dirButton = item;
    ASSERT_TRUE(dirButton);
    auto tree = std::make_shared<XbpBitmap>();
    tree->create();
    ASSERT_TRUE(tree->load(BITMAP_TREE));
    // The tree bitmap's default background is its key colour. That colour should not show anywhere
    // on the button.
    const Rgb key = ColorRgb(*tree->getDefaultBGColor());
    const auto button = kvtest::Grab(dirButton);
    // The rectangle from (5, 5) is 23 by 30 pixels. It must hold no key colour but some of the
    // button's own background.
    EXPECT_EQ(CountRgb(button, 5, 5, 5 + 23, 5 + 30, key), 0);
    EXPECT_GT(CountRgb(button, 5, 5, 5 + 23, 5 + 30, ColorRgb(std::static_pointer_cast<KvPushButton>(dirButton)->nColorBG())), 0);
    main->destroy();
}

TEST_F(Shell, AboutPanelCoversTheContentUntilEsc)
{
    auto main = MainWindow();
    auto da = main->drawingArea();
    main->show();
    const auto content = da->childList();
    // Index 9 is the 16-pixel icon.
    content[9]->hide();  // hidden before: shown again after all the same
    // Runs inside the panel's loop; a hidden part of the content still gets its events.
    auto driver = std::make_shared<XbpStatic>();
    // The driver is made after the content, so it is an extra child after all of it.
    driver->create(da, {}, Point{700, 10}, Size{4, 4});
    int clicks = 0;
    std::vector<bool> visibleDuring;
    // The panel as it stands during its loop.
    Point panelPos;
    Size panelSize, inner;
    std::vector<std::pair<Point, std::string>> parts;
    driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
        // Only the first click records anything. Later clicks are only counted.
        if (++clicks > 1) return;
        for (const auto& c : da->childList()) visibleDuring.push_back(c->isVisible());
        auto about = std::dynamic_pointer_cast<KvStatic>(da->childList().back());
        ASSERT_TRUE(about);
        panelPos = about->currentPos();
        panelSize = about->currentSize();
        inner = about->drawingArea->currentSize();
        for (const auto& part : about->drawingArea->childList()) parts.push_back({part->currentPos(), Caption(part)});
    };
    auto post = [&](int nEvent, const Value& mp1) { PostAppEvent(nEvent, mp1, {}, driver); };
    // The events wait in the queue until KvAbout's loop takes them. Enter, Space, Shift+Esc and a
    // close request must not end it. The click after them is the second one counted, and the plain
    // Esc ends the loop.
    post(EVENT_LBCLICK, Value::list({0, 0}));
    post(EVENT_KEYBOARD, KEY_ENTER);
    post(EVENT_KEYBOARD, KEY_SPACE);
    post(EVENT_KEYBOARD, 65536 + KEY_ESC + KEY_SHIFT_FLAG);
    post(EVENT_CLOSE, {});
    post(EVENT_LBCLICK, Value::list({0, 0}));
    post(EVENT_KEYBOARD, KEY_ESC);
    post(EVENT_LBCLICK, Value::list({0, 0}));  // after the panel: not its loop's
    EXPECT_TRUE(kvdemo::KvAbout());
    EXPECT_EQ(clicks, 2) << "the panel's loop ended on Esc, not before";

    // The children during the loop are the content, then the driver, then the panel.
    ASSERT_EQ(visibleDuring.size(), content.size() + 2) << "the driver and the panel";
    EXPECT_TRUE(visibleDuring[0]) << "the information panel stays";
    // The loop runs up to content.size(), so the driver at that index must be hidden too, yet its
    // clicks still arrive.
    for (std::size_t i = 1; i < content.size() + 1; ++i) EXPECT_FALSE(visibleDuring[i]) << i;
    EXPECT_TRUE(visibleDuring.back());
    const Size area = da->currentSize();
    // With the area 505 high, (505 - 400) / 2 gives 52 in integer division.
    EXPECT_EQ(panelPos, (Point{150, (area.h - 400) / 2}));
    EXPECT_EQ(panelSize, (Size{area.w - 300, 260}));
    ASSERT_EQ(parts.size(), 9u);
    EXPECT_EQ(parts[0].second, "The KORVANE Library");
    const int below[] = {50, 60, 85, 105, 130, 155, 171, 187, 203};
    // Each part's y is its distance below from the list, taken from the inner area's height.
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i].first.y, inner.h - below[i]) << i;
    for (std::size_t i = 2; i < parts.size(); ++i) EXPECT_FALSE(parts[i].second.empty()) << i;

    // The third click stayed queued after the panel's loop ended and is only handled here.
    kvtest::DispatchFor(5);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(da->childList().size(), content.size() + 1) << "the panel is gone";
    for (const auto& c : da->childList()) EXPECT_TRUE(c->isVisible());
    main->destroy();
}

// The menu item chosen again while the panel waits: Esc takes the second
// panel away and brings back the first, still over hidden content; the next
// Esc brings back the content.
TEST_F(Shell, AboutChosenTwiceGivesBackTheFirstPanelThenTheContent)
{
    auto main = MainWindow();
    auto da = main->drawingArea();
    main->show();
    // Counted before the driver exists, so content is the number of content parts alone.
    const std::size_t content = da->childList().size();
    auto driver = std::make_shared<XbpStatic>();
    driver->create(da, {}, Point{700, 10}, Size{4, 4});
    PartRef first;
    std::vector<bool> afterSecond;  // the content, then the first panel
    std::size_t childrenAfterSecond = 0;
    int clicks = 0;
    driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
        if (++clicks > 1) return;
        first = da->childList().back();
        // The Esc is posted before the second KvAbout starts, so that inner loop takes it and
        // returns.
        PostAppEvent(EVENT_KEYBOARD, KEY_ESC, {}, driver);
        EXPECT_TRUE(kvdemo::KvAbout());
        childrenAfterSecond = da->childList().size();
        // Index 0, the information panel, is skipped. Parts 1 to content - 1 are recorded, and
        // then the first panel.
        for (std::size_t i = 1; i < content; ++i) afterSecond.push_back(da->childList()[i]->isVisible());
        afterSecond.push_back(first->isVisible());
        // This Esc ends the outer panel's loop after the inner call has returned.
        PostAppEvent(EVENT_KEYBOARD, KEY_ESC, {}, driver);
    };
    PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
    EXPECT_TRUE(kvdemo::KvAbout());

    ASSERT_TRUE(first);
    // The second panel is gone at this point. The driver and the first panel remain.
    EXPECT_EQ(childrenAfterSecond, content + 2) << "the driver and the first panel";
    ASSERT_EQ(afterSecond.size(), content);
    for (std::size_t i = 0; i + 1 < content; ++i) EXPECT_FALSE(afterSecond[i]) << "content part " << i + 1;
    EXPECT_TRUE(afterSecond.back()) << "the first panel is back";
    EXPECT_EQ(da->childList().size(), content + 1) << "both panels gone";
    for (const auto& c : da->childList()) EXPECT_TRUE(c->isVisible());
    main->destroy();
}

// The blue rule under the panel's title shows in the middle of the panel,
// whether the room beside it is even or odd (the half pixel goes right).
TEST_F(Shell, AboutRuleShowsInTheMiddleOfThePanel)
{
    std::vector<int> widths;
    // The same check runs at the window's width and at one pixel wider, so the room beside the
    // rule has one even case and one odd case.
    for (int widen : {0, 1}) {
        auto main = MainWindow();
        main->setSize({main->currentSize().w + widen, main->currentSize().h});
        auto da = main->drawingArea();
        main->show();
        auto driver = std::make_shared<XbpStatic>();
        driver->create(da, {}, Point{700, 10}, Size{4, 4});
        int inner = 0, left = -1, right = -1;
        driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
            auto about = std::dynamic_pointer_cast<KvStatic>(da->childList().back());
            ASSERT_TRUE(about);
            kvtest::PumpNative();
            const kvtest::Picture panel = kvtest::Grab(about->drawingArea);
            inner = panel.w;
            // The rule's middle row, 56 below the panel's top: its blue run.
            const Rgb blue = ColorRgb(GRA_CLR_BLUE);
            // left is the first blue column. right is the gap from the last blue column to the
            // right edge.
            for (int x = 0; x < panel.w; ++x)
                if (panel.at(x, panel.h - 57) == blue) {
                    if (left < 0) left = x;
                    right = panel.w - 1 - x;
                }
        };
        PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
        PostAppEvent(EVENT_KEYBOARD, KEY_ESC, {}, driver);
        EXPECT_TRUE(kvdemo::KvAbout());
        SCOPED_TRACE("panel " + std::to_string(inner) + " wide");
        ASSERT_GE(left, 0) << "no rule shown";
        EXPECT_GT(right, 0);
        EXPECT_LE(left, right);
        // The two gaps may differ only by the odd pixel, and that pixel must go to the right.
        EXPECT_LE(right, left + 1);
        widths.push_back(inner);
        main->destroy();
    }
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[1], widths[0] + 1) << "one even and one odd room beside the rule";
}

TEST(ShellHelpObject, LaterCallsAnswerTheFirstObject)
{
    auto first = kvdemo::HelpObject("Help/KvLib.html", "KvLib");
    auto second = kvdemo::HelpObject("Other.html", "Other");
    // Later calls return the same object, and their arguments change nothing.
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->file, "Help/KvLib.html");
    EXPECT_EQ(second->title, "KvLib");
}

// A name that is not in the shell's list does not compile.
TEST(ShellPages, HooksAreSetByNameAndOpenWithTheirArgument)
{
    // The variable is static so that the lambda, which captures nothing, can still write it.
    static int opened = -1;
    kvdemo::SetPageHook("DemoST", [](int arg) {
        opened = arg;
        return true;
    });
    EXPECT_TRUE(kvdemo::OpenPage("DemoST", 13));
    EXPECT_EQ(opened, 13);
    // Setting nullptr removes the hook. OpenPage then returns false and never calls the old
    // function.
    kvdemo::SetPageHook("DemoST", nullptr);
    EXPECT_FALSE(kvdemo::OpenPage("DemoST", 2)) << "a page without its function does nothing";
    EXPECT_EQ(opened, 13);
}
