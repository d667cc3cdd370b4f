/*
 * Checks the static-control pages: the text page, the tools list, the bitmap and icon galleries,
 * the system-icon pages, the static-type pages and the raised-frame page. As in the push-button
 * tests, each page function runs through PageTest::Open and a callback inspects the page from
 * inside its loop, against StaticRow lists or by grabbing pixels after PumpNative. PicturesHere
 * copies the picture files the pages look for into a temporary current folder and restores the old
 * folder when it goes out of scope, so tests that need the pictures declare one first. Rect, Cut,
 * Meet, RectIn and Count turn part positions, however deeply nested, into drawing-area boxes for
 * overlap and colour checks.
 */
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include "controls/KvStatic.h"
#include "db/Db.h"
#include "gui/XbpSLE.h"
#include "pages/PageTest.h"
#include "pages/Pages.h"
#include "sys/Paths.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/Environment.h"
#include "support/GuiTest.h"

using namespace rt;
using kv::KvStatic;

namespace {

// Adds nothing to PageTest.
class StaticPages : public kvtest::PageTest {};

struct StaticRow {
    std::string cls;
    std::optional<Point> pos;  // none: placed by the part itself (angled texts cover the page)
    // Empty: the size is not checked, as for the vertical texts whose height follows their line
    // count.
    std::optional<Size> size;
    std::string caption;       // up to the first line break; shadow texts by their text copy
};

// npos from find_first_of keeps the whole string, so a caption without a break is returned as it
// is.
std::string FirstLine(const std::string& s) { return s.substr(0, s.find_first_of("\r\n")); }

std::string CaptionOf(const PartRef& part)
{
    // A plain XbpStatic counts only a text caption; a number or any other caption reads as "", as
    // does a part that is no static at all.
    auto s = std::dynamic_pointer_cast<KvStatic>(part);
    if (!s) {
        auto plain = std::dynamic_pointer_cast<XbpStatic>(part);
        return plain && plain->caption.isText() ? FirstLine(plain->caption.text()) : "";
    }
    // A KvStatic with a number caption reads as its decimal form, e.g. 39 reads "39".
    if (s->caption.isNumber()) return std::to_string(s->caption.toInt());
    std::string text = s->caption.isText() ? s->caption.text() : "";
    // An empty caption with children is read from the first child, the text copy of a shadow text;
    // unlike the push-button helper, the static's type is not checked.
    if (text.empty() && !s->childList().empty())
        if (auto inner = std::dynamic_pointer_cast<KvStatic>(s->childList().front()); inner && inner->caption.isText())
            text = inner->caption.text();
    return FirstLine(text);
}

void ExpectStaticRows(const PartRef& da, const std::vector<StaticRow>& rows)
{
    auto children = da->childList();
    // An ASSERT here ends only this helper on a count mismatch.
    ASSERT_EQ(children.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(children[i]->className(), rows[i].cls);
        if (rows[i].pos) {
            EXPECT_EQ(children[i]->currentPos(), *rows[i].pos);
        }
        if (rows[i].size) {
            EXPECT_EQ(children[i]->currentSize(), *rows[i].size);
        }
        EXPECT_EQ(CaptionOf(children[i]), rows[i].caption);
        // cargo carries a button's tip key on the push-button pages; here no part may carry one.
        EXPECT_TRUE(children[i]->cargo.isNil()) << "no tip keys on the statics pages";
    }
}

// Counts pixels of one colour in the box from (x0, y0) up to but not including (x1, y1), clipped
// at the picture's width and height; the starts are used as given, and the part is grabbed afresh
// on each call.
int CountColor(const PartRef& part, int x0, int y0, int x1, int y1, int color)
{
    auto pic = kvtest::Grab(part);
    int n = 0;
    for (int x = x0; x < x1 && x < pic.w; ++x)
        for (int y = y0; y < y1 && y < pic.h; ++y) n += pic.at(x, y) == ColorRgb(color);
    return n;
}

}  // namespace

TEST_F(StaticPages, TextPageRowsAndLooks)
{
    EXPECT_TRUE(Open(kvdemo::TextST, [&](const std::shared_ptr<XbpDialog>& page) {
        EXPECT_EQ(page->title, "Korvane Text");
        EXPECT_FALSE(page->minButton);
        // The text page has no minimise button and a blank icon.
        EXPECT_EQ(page->icon.toInt(), ICON_BLANK);
        auto da = page->drawingArea();
        const int w = da->currentSize().w, h = da->currentSize().h;
        const std::string code = "auto oXbp = New<KvStatic>();";
        auto children = da->childList();
        ASSERT_EQ(children.size(), 19u);
        // The vertical texts are placed from their own heights: the "V" text's top edge lies at h
        // - 10, so a height of 200 puts its position at h - 210.
        const int v17 = children[16]->currentSize().h, v18 = children[17]->currentSize().h,
                  v19 = children[18]->currentSize().h;
        // Positions are bottom-left; rows 5 to 8 are the angled texts, which place themselves.
        ExpectStaticRows(da, {{"KvStatic", Point{42, h - 70}, Size{w - 60, 60}, "ShadowText - its easy !"},
                        {"KvStatic", Point{250, h - 90}, Size{w - 250, 20}, "auto oXbp = ShadowText(oDa,aPos,aSize,caption,fontName,offset,color);"},
                        {"KvStatic", Point{100, h - 120}, Size{w - 110, 40}, "Just use the Korvane Library"},
                        {"KvStatic", Point{20, 250}, Size{100, 20}, "Single Line Text"},
                        {"KvStatic", {}, {}, "Single Line Text at 135 degrees"},
                        {"KvStatic", {}, {}, "Single Line Text at 90 degrees"},
                        {"KvStatic", {}, {}, "Single Line Text at 45 degrees"},
                        {"KvStatic", {}, {}, "Single Line Text at 30 degrees"},
                        {"KvStatic", Point{120, 220}, Size{230, 50}, code},
                        {"KvStatic", Point{20, 180}, Size{150, 30}, "Single Line Text"},
                        {"KvStatic", Point{190, 135}, Size{430, 80}, code},
                        {"KvStatic", Point{20, 20}, Size{100, 100}, "Multiple"},
                        {"KvStatic", Point{130, 40}, Size{620, 80}, code},
                        {"KvStatic", Point{130, 20}, Size{400, 20}, "Note: This set of options only works with the Korvane Library."},
                        {"KvStatic", Point{342, 225}, Size{8, 45}, ""},
                        {"KvStatic", Point{200, 270}, Size{450, 60}, "These KvStatic Objects are almost identical to XbpStatic TEXT.  They have"},
                        // One character a line.
                        {"KvStatic", Point{w - 90, h - 10 - v17}, {}, "V"},
                        {"KvStatic", Point{w - 60, h - 30 - v18}, {}, "T"},
                        {"KvStatic", Point{w - 30, h - 50 - v19}, {}, "I"}});
        // The angled captions carry their angle without blanks.
        const int angles[] = {135, 90, 45, 30};
        // Children 4 to 7 are the 135, 90, 45 and 30 degree rows of the list above.
        for (int i = 0; i < 4; ++i) {
            auto s = std::static_pointer_cast<KvStatic>(children[std::size_t(4 + i)]);
            EXPECT_EQ(s->angle, angles[i]);
            EXPECT_EQ(s->caption.text(), "Single Line Text at " + std::to_string(angles[i]) + " degrees");
        }
        // Each vertical text is one character a line, so its height follows its line count and
        // font.
        EXPECT_GT(v19, v18) << "eleven lines of 18 points are taller than four of 24";
        // Lets the page paint before pixels are read.
        kvtest::PumpNative(20);
        // Rows 10 and 12 paint their boxes; the 45-degree text runs up and right from its anchor in blue.
        EXPECT_EQ(kvtest::Pixel(da, 22, 182), ColorRgb(GRA_CLR_BLUE));
        EXPECT_EQ(kvtest::Pixel(da, 22, 22), ColorRgb(GRA_CLR_RED));
        // The box from x 370 to 470 and y 60 to 160 must hold over 30 blue pixels of the 45-degree
        // text, while the strip from y 0 to 50 below it holds none.
        EXPECT_GT(CountColor(da, 370, 60, 470, 160, GRA_CLR_BLUE), 30);
        EXPECT_EQ(CountColor(da, 370, 0, 470, 50, GRA_CLR_BLUE), 0) << "nothing blue below the anchor";
    }));
}

namespace {
// The entry fields on a part and inside it.
void FindFields(const PartRef& part, std::vector<std::shared_ptr<XbpSLE>>& out)
{
    // Depth first: each child is listed before the fields inside it, in childList order.
    for (const auto& child : part->childList()) {
        if (auto sle = std::dynamic_pointer_cast<XbpSLE>(child)) out.push_back(sle);
        FindFields(child, out);
    }
}
}  // namespace

// The shadow-text call's code text ends left of "VERTICAL", which hangs over
// the end of its line.
TEST_F(StaticPages, TextPageCodeTextEndsClearOfTheVerticalText)
{
    EXPECT_TRUE(Open(kvdemo::TextST, [&](const std::shared_ptr<XbpDialog>& page) {
        auto da = page->drawingArea();
        auto children = da->childList();
        ASSERT_EQ(children.size(), 19u);
        // Index 1 is the shadow-text code row, index 16 the "V" column of VERTICAL.
        const kvtest::Ink code = kvtest::InkOf(da, children[1]), vertical = kvtest::InkOf(da, children[16]);
        // An empty ink box (right < left) would mean the code text drew nothing.
        ASSERT_GE(code.right, code.left);
        // The two ink boxes share some height, so they lie on one line.
        ASSERT_TRUE(vertical.bottom <= code.top && vertical.top >= code.bottom) << "on the code text's line";
        // At least 6 pixels between the code text's last ink and the first of VERTICAL.
        EXPECT_LE(code.right + 6, vertical.left) << "the code text runs under VERTICAL";
    }));
}

TEST_F(StaticPages, TextPageOpensTheStringViewerOnlyAtTheTopDebugLevel)
{
    // 10 is the top debug level, 9 the one just below it.
    for (int level : {9, 10}) {
        SCOPED_TRACE(level);
        // Kv_Debug is a program-wide public; it is reset to 0 after the loop so later tests run
        // without the viewer.
        PublicSet("Kv_Debug", level);
        // The probe runs in the first loop that takes events: the viewer's at
        // level 10, the page's at 9. Each time it closes what runs that loop.
        struct Seen {
            // pageShown starts true and is only set in the modal case.
            bool modal = false, pageShown = true;
            std::string field;
        };
        std::vector<Seen> seen;
        auto probe = std::make_shared<XbpStatic>();
        probe->create(m_app->drawingArea(), {}, Point{0, 0}, Size{1, 1});
        // Runs in whatever loop takes events first; the newest dialog is the one that loop belongs
        // to.
        probe->activate = [&](const Value&, const Value&, XbpWindow*) {
            auto dialogs = kvtest::DesktopDialogs();
            auto top = dialogs.back();
            Seen s;
            s.modal = top->modalState() == XBP_DISP_APPMODAL;
            if (s.modal) {
                // The dialog under the modal viewer, the page, which must not be shown yet.
                s.pageShown = dialogs[dialogs.size() - 2]->isVisible();
                std::vector<std::shared_ptr<XbpSLE>> fields;
                FindFields(top->drawingArea(), fields);
                // The viewer's first entry field shows the string it was opened on.
                if (!fields.empty()) s.field = fields.front()->editBuffer();
            }
            seen.push_back(s);
            PostAppEvent(EVENT_CLOSE, {}, {}, top);
            // The page's loop starts only once the viewer is gone, so a second probe is posted for
            // it.
            if (s.modal) PostAppEvent(EVENT_ACTIVATE, {}, {}, probe);  // again, for the page
        };
        PostAppEvent(EVENT_ACTIVATE, {}, {}, probe);
        // TextST is called directly, not through Open, so the probe alone closes each loop it
        // meets.
        EXPECT_TRUE(kvdemo::TextST());
        probe->destroy();
        if (level == 10) {
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_TRUE(seen[0].modal) << "the viewer";
            EXPECT_FALSE(seen[0].pageShown) << "the viewer comes before the page";
            // The text of row 7, the 45-degree row.
            EXPECT_EQ(seen[0].field, "Single Line Text at 45 degrees");
        } else {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_FALSE(seen[0].modal) << "only the page";
        }
    }
    PublicSet("Kv_Debug", 0);
}

// A viewer that cannot make its table is no reason to leave the page out:
// the user is told why, then the page comes.
TEST_F(StaticPages, TextPageComesEvenWhenTheStringViewerCannotOpen)
{
    // The viewer's ten table names, each held open here: none is free for it.
    kvtest::RuntimeFolder run;
    // A one-field structure: NAME, ten characters.
    const Value structure = Value::list({Value::list({"NAME", "C", 10, 0})});
    for (int n = 0; n <= 9; ++n) {
        // AscStrg0.dbf to AscStrg9.dbf in the runtime folder.
        const std::string table = run / ("AscStrg" + std::to_string(n) + ".dbf");
        DbCreate(table, structure);
        // Each is opened under its own alias, HELD0 to HELD9, and stays open until DbCloseAll.
        DbUseArea(true, {}, table, "HELD" + std::to_string(n), true);
    }
    PublicSet("Kv_Debug", 10);
    // The texts of the error boxes shown, collected by ShownBox.
    std::vector<std::string> told;
    bool pageShown = false;
    int probes = 0;
    auto probe = std::make_shared<XbpStatic>();
    probe->create(m_app->drawingArea(), {}, Point{0, 0}, Size{1, 1});
    // First run: the error box is up, its text is collected, it is closed and the probe posted
    // again. Second run: the page is up and is checked and closed.
    probe->activate = [&](const Value&, const Value&, XbpWindow*) {
        ++probes;
        if (auto box = kvtest::ShownBox("Error", &told)) {
            PostAppEvent(EVENT_CLOSE, {}, {}, box);
            PostAppEvent(EVENT_ACTIVATE, {}, {}, probe);  // again, for the page
            return;
        }
        auto page = kvtest::DesktopDialogs().back();
        pageShown = page->title == "Korvane Text" && page->isVisible();
        PostAppEvent(EVENT_CLOSE, {}, {}, page);
    };
    PostAppEvent(EVENT_ACTIVATE, {}, {}, probe);
    EXPECT_TRUE(kvdemo::TextST());
    probe->destroy();
    // Releases the ten tables before the debug level is reset and the runtime folder goes.
    DbCloseAll();
    PublicSet("Kv_Debug", 0);

    // One run for the error box, one for the page.
    EXPECT_EQ(probes, 2);
    ASSERT_FALSE(told.empty()) << "the user was not told";
    // The first message names the string viewer as what failed.
    EXPECT_NE(told.front().find("the string viewer"), std::string::npos) << told.front();
    EXPECT_TRUE(pageShown) << "the page did not come";
}

TEST_F(StaticPages, ToolsPageListsTwoColumns)
{
    EXPECT_TRUE(Open(kvdemo::KvTools, [&](const std::shared_ptr<XbpDialog>& page) {
        auto da = page->drawingArea();
        // half is one of two columns across w minus 60; a 760-pixel area gives 350, and the right
        // column then starts at w / 2 + 30 = 410.
        const int w = da->currentSize().w, h = da->currentSize().h, half = (w - 60) / 2;
        auto rows = da->childList();
        // 25 rows in creation order; only a sample is compared.
        ASSERT_EQ(rows.size(), 25u);
        struct Row {
            std::size_t index;
            std::string cls;
            Point pos;
            Size size;
            std::string caption;
        };
        // Left column: headings at x 40, entries indented to 50 or 60; right column from w / 2 +
        // 30. Rows 13 and 21 are plain XbpStatic, the rest KvStatic.
        const std::vector<Row> some = {
            {0, "KvStatic", {20, h - 40}, {w - 40, 20},
             "The following Functions are written entirely in Tarvix and do not require other DLL's"},
            {1, "KvStatic", {40, h - 70}, {half, 20}, "Date Functions:"},
            {4, "KvStatic", {50, h - 125}, {w - 60, 15}, "IsLeapYear(dDate) -> T or F (logical value)"},
            {8, "KvStatic", {60, h - 205}, {w - 60, 15}, "RAMDISK, FLOPPY, HARDDISK, CDROM, NETWORKHD (defined in 'Kv.ch')"},
            {13, "XbpStatic", {50, h - 320}, {w - 60, 15},
             "ShadowText(oDa,aPos,aSize,caption,CompoundName,nOffSet,nColor) -> Displays ShadowText KvStatic"},
            {14, "KvStatic", {40, h - 350}, {half, 20}, "Image Functions:"},
            {19, "KvStatic", {60, h - 435}, {half, 15}, "nID or cFileName can be either aBitmap or an Icon"},
            {20, "KvStatic", {w / 2 + 30, h - 370}, {half, 15}, "IsBitmap( nID | cFileName ) -> T or F (logical value)"},
            {21, "XbpStatic", {w / 2 + 30, h - 385}, {half, 15}, "BitmapSize(nID) -> aSize"},
            {24, "KvStatic", {w / 2 + 40, h - 435}, {half, 15}, "Returns XBPSTATIC_TYPE_ICON, BITMAP or 0"},
        };
        for (const Row& r : some) {
            SCOPED_TRACE(r.caption);
            EXPECT_EQ(rows[r.index]->className(), r.cls);
            EXPECT_EQ(rows[r.index]->currentPos(), r.pos);
            EXPECT_EQ(rows[r.index]->currentSize(), r.size);
            EXPECT_EQ(CaptionOf(rows[r.index]), r.caption);
        }
    }));
}

TEST_F(StaticPages, GalleriesShowExactlyTheResourcesThatExist)
{
    struct Case {
        const char* name;
        bool (*open)();
        // Parts before the pictures, skipped by the index arithmetic.
        std::size_t headings;
        // The resource ids expected, in the order their picture and label pairs appear.
        std::vector<int> ids;
        // How far right of its picture a label starts.
        int labelOffset;
    };
    std::vector<int> icons;
    // Ids ending in 0 never appear; the ranges name the icons that exist, 47 in all.
    for (int id = 10001; id <= 10099; ++id)
        if (id % 10 && (id <= 10003 || (id >= 10005 && id <= 10009) || (id >= 10011 && id <= 10013) ||
                        (id >= 10015 && id <= 10019) || (id >= 10021 && id <= 10023) || (id >= 10031 && id <= 10033) ||
                        (id >= 10041 && id <= 10043) || id == 10051 || id == 10052 || (id >= 10071 && id <= 10076) ||
                        (id >= 10081 && id <= 10086) || id == 10089 || (id >= 10091 && id <= 10096) || id == 10099))
            icons.push_back(id);
    ASSERT_EQ(icons.size(), 47u);
    const std::vector<Case> cases = {
        {"BitmapST", kvdemo::BitmapST, 1, {11001, 11011, 11012, 11013, 11014, 11021, 11031}, 35},
        {"IconST", kvdemo::IconST, 2, icons, 38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Open(c.open, [&](const std::shared_ptr<XbpDialog>& page) {
            auto children = page->drawingArea()->childList();
            // One picture and one label for each id after the headings, so a missing or extra
            // resource changes the count.
            ASSERT_EQ(children.size(), c.headings + 2 * c.ids.size());
            for (std::size_t k = 0; k < c.ids.size(); ++k) {
                // The last digit is the column and the tens digit plus one the row: 10023 gives
                // column 3, row 3.
                const int id = c.ids[k], i = (id % 10), j = (id % 100) / 10 + 1;
                // 80 pixels a column and 40 a row from (5, 5): 10023 lies at (165, 85), 11031 at
                // (5, 125).
                const Point at = {5 + 80 * (i - 1), 5 + 40 * (j - 1)};
                // Each id's picture comes first, its label right after.
                const PartRef& picture = children[c.headings + 2 * k];
                const PartRef& label = children[c.headings + 2 * k + 1];
                EXPECT_EQ(picture->currentPos(), at) << id;
                EXPECT_EQ(label->currentPos(), (Point{at.x + c.labelOffset, at.y})) << id;
                EXPECT_EQ(CaptionOf(label), std::to_string(id));
            }
        }));
    }
}

TEST_F(StaticPages, SystemIconPages)
{
    EXPECT_TRUE(Open([] { return kvdemo::SysIconST(1); }, [&](const std::shared_ptr<XbpDialog>& page) {
        auto children = page->drawingArea()->childList();
        // Four groups of three parts, one group a system icon.
        ASSERT_EQ(children.size(), 12u);
        // Each icon 50 right of and 70 below the one before.
        const Point icons[] = {{20, 240}, {70, 170}, {120, 100}, {170, 30}};
        for (int k = 0; k < 4; ++k) {
            // The first part of each group is the icon; the third carries the "--- or --- " text.
            auto icon = std::dynamic_pointer_cast<KvStatic>(children[std::size_t(3 * k)]);
            ASSERT_TRUE(icon);
            EXPECT_EQ(icon->type, XBPSTATIC_TYPE_SYSICON);
            // The four icons are consecutive ids from KV_INFO.
            EXPECT_EQ(icon->caption.toInt(), KV_INFO + k);
            EXPECT_EQ(icon->currentPos(), icons[k]);
            EXPECT_EQ(icon->currentSize(), (Size{32, 32}));
            EXPECT_EQ(CaptionOf(children[std::size_t(3 * k + 2)]).substr(0, 11), "--- or --- ");
        }
    }));
    // Types 2 and 0 both give the table of system icons.
    for (int nType : {2, 0}) {
        EXPECT_TRUE(Open([nType] { return kvdemo::SysIconST(nType); }, [&](const std::shared_ptr<XbpDialog>& page) {
            auto children = page->drawingArea()->childList();
            // A heading plus a picture and a label for each of 39 icons.
            ASSERT_EQ(children.size(), 1u + 2 * 39);
            EXPECT_EQ(CaptionOf(children[0]), "These are the System Icons - ResourceID's are identified in \"Xbp.ch\"");
            // The last label sits in the ninth column (40 + 75 × 8 = 640) of the row at y 125.
            EXPECT_EQ(children.back()->currentPos(), (Point{40 + 75 * 8, 125}));
            EXPECT_EQ(children.back()->currentSize(), (Size{25, 20}));
            EXPECT_EQ(CaptionOf(children.back()), "39");
        }));
    }
}

TEST_F(StaticPages, StaticTypePageForEachType)
{
    // The titles as they must read, blanks included; a type added later is held to their form.
    const std::map<int, std::string> titles = {
        {2, " Sample GroupBoxes"},           {6, " Sample Foreground Rectangles "},  {7, " Sample Background Rectangles "},
        {8, " Sample Foreground Frames "},   {9, " Sample Background Frames "},       {10, " Sample HalfTone Rectangles "},
        {11, " Sample HalfTone Frames "},    {12, " Sample Raised Boxes "},           {13, " Sample Recessed Boxes "},
        {14, " Sample Raised Rectangles "},  {15, " Sample Recessed Rectangles "}};
    // None of these may go missing from the page's list.
    const std::vector<int> types = kvdemo::DemoSTTypes();
    // Every type with a named title must be in the page's list.
    for (const auto& [nType, title] : titles)
        EXPECT_NE(std::find(types.begin(), types.end(), nType), types.end()) << "no page for type " << nType;
    for (const int nType : types) {
        SCOPED_TRACE(nType);
        EXPECT_TRUE(Open([nType] { return kvdemo::DemoST(nType); }, [&](const std::shared_ptr<XbpDialog>& page) {
            const std::string title = page->title;
            if (auto it = titles.find(nType); it != titles.end()) {
                EXPECT_EQ(title, it->second);
            } else {
                // Other types must start with " Sample " and end with a blank, as the named titles
                // do.
                EXPECT_TRUE(title.starts_with(" Sample ") && title.ends_with(' ')) << title;
            }
            auto children = page->drawingArea()->childList();
            // Heading, cascade, three samples, separator, explanation, label and list; the sky
            // backdrop where no picture file is (none is in the test's folder).
            const bool backdrop = nType != 8 && nType != 12 && nType != 13;
            // Types 8, 12 and 13 have no backdrop, so type 2 has 21 children and type 8 has 20.
            ASSERT_EQ(children.size(), 1u + 12 + 3 + 1 + 1 + (backdrop ? 1 : 0) + 2);
            // The heading is "Korvane" followed by the title, whose leading blank separates the
            // two.
            EXPECT_EQ(CaptionOf(children[0]), "Korvane" + title);
            for (int i = 1; i <= 12; ++i) {
                auto s = std::static_pointer_cast<KvStatic>(children[std::size_t(i)]);
                EXPECT_EQ(s->type, nType);
                // The cascade steps 50 right and 4 down a frame and grows 11 high: frame 1 at (30,
                // 330), 120 by 30; frame 12 at (580, 286), 120 by 151.
                EXPECT_EQ(s->currentPos(), (Point{30 + 50 * (i - 1), 330 - 4 * (i - 1)}));
                EXPECT_EQ(s->currentSize(), (Size{120, 30 + 11 * (i - 1)}));
            }
            auto sample1 = std::static_pointer_cast<KvStatic>(children[13]);
            // The first sample holds its code text as the first child of its own drawing area.
            auto code = std::static_pointer_cast<KvStatic>(sample1->drawingArea->childList().front());
            EXPECT_NE(code->caption.text().find("XBPSTATIC_TYPE_"), std::string::npos);
            auto separator = std::static_pointer_cast<KvStatic>(children[16]);
            EXPECT_EQ(separator->nColorBG.toInt(), nType) << "the type number is its colour";
            // The separator sits at the same place on every static-type page.
            EXPECT_EQ(separator->currentPos(), (Point{292, 5}));
        }));
    }
}

TEST_F(StaticPages, RaisedFramePage)
{
    EXPECT_TRUE(Open(kvdemo::FrameST, [&](const std::shared_ptr<XbpDialog>& page) {
        auto da = page->drawingArea();
        // Heading, 12 cascade frames, four frames and the blue frame: 18 parts.
        auto children = da->childList();
        // Heading, cascade, four frames and the blue frame; no cabin picture in the test's folder.
        ASSERT_EQ(children.size(), 1u + 12 + 4 + 1);
        EXPECT_EQ(CaptionOf(children[0]), "Korvane Raised Frames");
        for (int i = 1; i <= 12; ++i) {
            auto s = std::static_pointer_cast<KvStatic>(children[std::size_t(i)]);
            EXPECT_EQ(s->type, KVSTATIC_RAISEDFRAME);
            // Frame i of the cascade has border width i and frame colour i, for i from 1 to 12.
            EXPECT_EQ(s->nBorderWidth, i);
            EXPECT_EQ(s->nColorFrame.toInt(), i);
        }
        auto blue = std::static_pointer_cast<KvStatic>(children.back());
        EXPECT_EQ(blue->currentPos(), (Point{5, 5}));
        auto inside = blue->drawingArea->childList();
        // Inside the blue frame: four parts, the third a push button.
        ASSERT_EQ(inside.size(), 4u);
        EXPECT_EQ(inside[2]->className(), "KvPushButton");
        EXPECT_EQ(inside[3]->currentPos(), (Point{120, 180}));
        kvtest::PumpNative(20);
        // The last cascade frame: brown inside; the blue frame's drawing area is blue.
        EXPECT_EQ(kvtest::Pixel(da, 640, 361), ColorRgb(GRA_CLR_BROWN));
        // 200 right and 100 up from the blue frame's corner at (5, 5).
        EXPECT_EQ(kvtest::Pixel(da, 5 + 200, 5 + 100), ColorRgb(GRA_CLR_BLUE));
    }));
}

namespace {

// The picture files the pages look for in the current folder, there for one test.
class PicturesHere {
public:
    // `change` may replace a picture in the folder before the test starts.
    explicit PicturesHere(const std::function<void(const std::filesystem::path&)>& change = {})
        : m_saved(std::filesystem::current_path())
    {
        // mkdtemp replaces the X's in place; a failure is recorded, but construction goes on.
        std::string pattern = (std::filesystem::temp_directory_path() / "kvpictures-XXXXXX").string();
        EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The three pictures the static-type and frame pages read, copied from the runtime build
        // folder.
        for (const char* name : {"Cabin3.bmp", "Photo3.jpg", "Flower.bmp"})
            std::filesystem::copy_file(std::filesystem::path(KV_RUN_DIR) / name, m_dir / name);
        // Runs before the folder becomes current, so it gets the folder's path and may overwrite a
        // copied picture.
        if (change) change(m_dir);
        // The pages look for the pictures in the current folder, so the test runs there until the
        // destructor.
        std::filesystem::current_path(m_dir);
    }
    ~PicturesHere()
    {
        // Back to the saved folder first, so the temporary folder is not current while it is
        // removed.
        std::filesystem::current_path(m_saved);
        // The error_code form of remove_all: a failure to clean up does not throw from the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // A copy would restore the folder and remove the temporary one a second time.
    PicturesHere(const PicturesHere&) = delete;
    PicturesHere& operator=(const PicturesHere&) = delete;

private:
    std::filesystem::path m_saved, m_dir;
};

// A box with bottom-left corner (x, y); right() and top() are one past its last column and row.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int top() const { return y + h; }
};
Rect Cut(Rect a, Rect b)
{
    // The overlap of two boxes: {0, 0, 10, 10} and {5, 5, 10, 10} give {5, 5, 5, 5}; boxes apart,
    // like {0, 0, 10, 10} and {20, 0, 5, 5}, give width 0, never negative.
    const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::max(std::min(a.right(), b.right()) - x, 0), std::max(std::min(a.top(), b.top()) - y, 0)};
}
// Boxes that only touch at an edge give a zero width or height and do not meet.
bool Meet(Rect a, Rect b) { return Cut(a, b).w > 0 && Cut(a, b).h > 0; }

// Where a part lies in the drawing area `da` it sits in, however deep.
Rect RectIn(const PartRef& part, const PartRef& da)
{
    Point at = part->currentPos();
    // Adds the position of every parent up to the drawing area, not including it; if the drawing
    // area is never reached, the walk ends at a null parent.
    for (PartRef p = part->setParent(); p && p != da; p = p->setParent()) {
        at.x += p->currentPos().x;
        at.y += p->currentPos().y;
    }
    // The size is the part's own, not clipped by any parent.
    return {at.x, at.y, part->currentSize().w, part->currentSize().h};
}

int Count(const kvtest::Picture& pic, Rect r, Rgb c)
{
    int n = 0;
    // The box is clipped to the picture on all four sides before counting.
    for (int x = std::max(r.x, 0); x < std::min(r.right(), pic.w); ++x)
        for (int y = std::max(r.y, 0); y < std::min(r.top(), pic.h); ++y) n += pic.at(x, y) == c;
    return n;
}

// Sky blue: clearly more blue than red.
bool IsSky(Rgb c) { return c.b > c.r + 40; }

}  // namespace

// The sky lies under the two galleries and both system-icon pages, also where
// no part is: the drawing area keeps its picture when the page re-creates its dialog.
TEST_F(StaticPages, GalleriesAndSystemIconPagesLieOnTheSky)
{
    const std::vector<std::pair<std::string, std::function<bool()>>> pages = {
        {"BitmapST", kvdemo::BitmapST},
        {"IconST", kvdemo::IconST},
        {"SysIconST basic", [] { return kvdemo::SysIconST(1); }},
        {"SysIconST table", [] { return kvdemo::SysIconST(2); }}};
    for (const auto& [name, open] : pages) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Open(open, [&](const std::shared_ptr<XbpDialog>& page) {
            auto da = page->drawingArea();
            // The drawing area carries the sky as its bitmap.
            EXPECT_FALSE(da->bitmap.isNil());
            EXPECT_FALSE(da->childList().empty());
            kvtest::PumpNative(20);
            // The sample points are placed from this size: three in from the top-right corner, 10
            // up at the right edge, and 2 up in the middle of the bottom edge.
            const Size s = da->currentSize();
            // Corners no part covers: above the headings, below the first row, right of the cascade
            // (10 up at the right: the stretched sky's bottom corner is a haze too pale to tell).
            for (const Point p : {Point{s.w - 3, s.h - 3}, Point{s.w - 3, 10}, Point{s.w / 2, 2}})
                EXPECT_TRUE(IsSky(kvtest::Pixel(da, p.x, p.y))) << p.x << "," << p.y;
        }));
    }
}

// On every static-type page the explanation, "Added iVars:" and the list lie
// in front of the picture or the sky backdrop, as they were brought to the
// front and the picture sent to the back; the photograph's credit stands clear of the list.
TEST_F(StaticPages, StaticTypePagesShowTheirTextsInFrontOfThePicture)
{
    // The pictures must be in the current folder for every page to add its picture.
    PicturesHere pictures;
    for (const int nType : kvdemo::DemoSTTypes()) {
        SCOPED_TRACE(nType);
        EXPECT_TRUE(Open([nType] { return kvdemo::DemoST(nType); }, [&](const std::shared_ptr<XbpDialog>& page) {
            auto da = page->drawingArea();
            auto children = da->childList();
            // With the pictures each page has 21 children: the explanation at 17, the picture at
            // 18, the label and the list at 19 and 20.
            ASSERT_EQ(children.size(), 21u) << "every page with its picture";
            const Rect picture = RectIn(children[18], da), explanation = RectIn(children[17], da),
                       label = RectIn(children[19], da), list = RectIn(children[20], da);
            EXPECT_EQ(CaptionOf(children[19]), "Added iVars:");
            EXPECT_EQ(CaptionOf(children[20]), "drawingArea");
            // The explanation must overlap the picture, or the red count below would measure
            // nothing.
            ASSERT_TRUE(Meet(picture, explanation));
            kvtest::PumpNative(20);
            // One grab serves every count below.
            const auto pic = kvtest::Grab(da);
            // Ink of each text where it lies over the picture (none where the picture covers it).
            EXPECT_GT(Count(pic, Cut(explanation, picture), ColorRgb(GRA_CLR_RED)), 10);
            if (Meet(label, picture)) {
                EXPECT_GT(Count(pic, Cut(label, picture), ColorRgb(SYSCLR_TEXT)), 10);
            }
            if (Meet(list, picture)) {
                EXPECT_GT(Count(pic, Cut(list, picture), ColorRgb(GRA_CLR_BLUE)), 10);
            }
            // The caption or credit in the framed picture's corner, in front of it and clear of the list.
            if (nType == 8 || nType == 12 || nType == 13) {
                // The framed picture is at index 18; its caption or credit is the last child of
                // its own drawing area.
                auto framed = std::static_pointer_cast<KvStatic>(children[18]);
                auto credit = framed->drawingArea->childList().back();
                // Clipped to the picture, since only that part shows.
                const Rect shown = Cut(RectIn(credit, da), picture);
                EXPECT_FALSE(Meet(shown, list));
                // Type 8 writes its credit in white, types 12 and 13 in black.
                EXPECT_GT(Count(pic, shown, ColorRgb(nType == 8 ? GRA_CLR_WHITE : GRA_CLR_BLACK)), 30);
            }
        }));
    }
}

// The raised-frame page shows every frame whole: the framed cabin sits in the
// corner beside the small frames, its caption in front, and the "Standard"
// button has the system's colours on the blue frame.
// The flower comes from the runtime folder when a picture stands there, else
// from the current folder; what stands there instead is passed over quietly.
TEST_F(StaticPages, RaisedFramePageTakesTheFlowerFromWhereOneIs)
{
    PicturesHere pictures;
    // An empty runtime folder for this test alone.
    systest::TempDir runtime;
    // Saves KV_RUNTIME_FOLDER and puts it back when the test ends.
    kvtest::EnvScope keep{"KV_RUNTIME_FOLDER"};
    ::setenv("KV_RUNTIME_FOLDER", runtime.path().c_str(), 1);
    // there is the runtime folder's picture, otherCase the same name in lower case, here the
    // current folder's, as the page names it.
    const std::string there = runtime / "Flower.bmp", otherCase = runtime / "flower.bmp", here = "./Flower.bmp";
    struct Case {
        const char* what;
        std::function<void()> make;
        // The file the page must show, in host form; ToVirtual turns it into the program's form
        // for the check.
        std::string shown;
    } cases[] = {
        {"nothing", [] {}, here},
        {"a link to itself", [&] { ASSERT_EQ(::symlink(there.c_str(), there.c_str()), 0); }, here},
        {"a folder", [&] { std::filesystem::create_directory(there); }, here},
        {"a picture", [&] { std::filesystem::copy_file("Flower.bmp", there); }, there},
        {"a picture named in another case", [&] { std::filesystem::copy_file("Flower.bmp", otherCase); }, otherCase},
    };
    // Each case starts from a runtime folder with neither name in it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all takes the file, the folder and the self-link alike.
        std::filesystem::remove_all(there);
        std::filesystem::remove_all(otherCase);
        c.make();
        EXPECT_TRUE(Open(kvdemo::FrameST, [&](const std::shared_ptr<XbpDialog>& page) {
            // The flower is the KvStatic with border width 4 whose bitmap is a file name.
            std::string shown;
            for (const PartRef& child : page->drawingArea()->childList())
                if (auto s = std::dynamic_pointer_cast<KvStatic>(child); s && s->nBorderWidth == 4 && s->bitmap.isText())
                    shown = s->bitmap.text();
            // A file named only in another case is found too, and shown under its own name.
            EXPECT_EQ(shown, ToVirtual(c.shown));
        })) << "the page did not open";
    }
    std::filesystem::remove_all(there);
    std::filesystem::remove_all(otherCase);
}

TEST_F(StaticPages, RaisedFramePageShowsEveryFrameAndAStandardButton)
{
    PicturesHere pictures;
    EXPECT_TRUE(Open(kvdemo::FrameST, [&](const std::shared_ptr<XbpDialog>& page) {
        auto da = page->drawingArea();
        auto children = da->childList();
        // 19 parts: the framed cabin is added because PicturesHere supplied its picture.
        ASSERT_EQ(children.size(), 1u + 12 + 4 + 1 + 1) << "with the cabin";
        // Index 17 is the framed cabin.
        const Rect cabin = RectIn(children[17], da);
        // The four small frames and the blue frame.
        for (std::size_t i : {13u, 14u, 15u, 16u, 18u}) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(Meet(cabin, RectIn(children[i], da)));
        }
        // The cabin stands 5 pixels from the right edge.
        EXPECT_EQ(cabin.right(), da->currentSize().w - 5);
        kvtest::PumpNative(20);
        const auto pic = kvtest::Grab(da);
        // The cabin's caption is the last child of its own drawing area.
        auto caption = std::static_pointer_cast<KvStatic>(children[17])->drawingArea->childList().back();
        EXPECT_GT(Count(pic, Cut(RectIn(caption, da), cabin), ColorRgb(GRA_CLR_WHITE)), 30);

        auto blue = std::static_pointer_cast<KvStatic>(children.back());
        // The third part on the blue frame is the Standard button.
        auto standard = blue->drawingArea->childList()[2];
        ASSERT_EQ(standard->className(), "KvPushButton");
        Rect face = RectIn(standard, da);
        face = {face.x + 3, face.y + 3, face.w - 6, face.h - 6};  // inside its edge lines
        EXPECT_EQ(Count(pic, face, ColorRgb(GRA_CLR_WHITE)), 0) << "no white text";
        EXPECT_GT(Count(pic, face, ColorRgb(SYSCLR_TEXT)), 30);
        // The system face colour must cover more than half the inner box: a 130 by 34 button would
        // give 124 by 28, so over 1736 pixels.
        EXPECT_GT(Count(pic, face, ColorRgb(SYSCLR_FACE)), face.w * face.h / 2);
    }));
}

// A picture too low for its frame's border leaves the frame an empty raised
// box with no picture area: its caption is not made, and above all does not
// turn up as a window of its own at the screen's corner.
TEST_F(StaticPages, APictureTooLowForItsFrameGetsNoCaptionAndMakesNoWindow)
{
    struct Case {
        const char* file;
        Size size;
        std::function<bool()> open;
        std::size_t framed;  // the framed picture's place in the drawing area
    } cases[] = {
        {"Cabin3.bmp", {300, 6}, kvdemo::FrameST, 17},
        {"Photo3.jpg", {300, 4}, [] { return kvdemo::DemoST(XBPSTATIC_TYPE_RAISEDBOX); }, 18},
    };
    // The shown top-level Qt widgets, counted before and during the page to find what the page
    // added.
    const auto visibleWindows = [] {
        std::vector<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) shown.push_back(w);
        return shown;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Writes an all-blue picture of the case's size over the copied file before the folder
        // becomes current.
        PicturesHere pictures([&](const std::filesystem::path& dir) {
            QImage low(c.size.w, c.size.h, QImage::Format_RGB32);
            low.fill(QColor(0, 0, 255));
            // An ASSERT inside this lambda ends only the lambda.
            ASSERT_TRUE(low.save(QString::fromStdString((dir / c.file).string())));
        });
        const auto before = visibleWindows();
        EXPECT_TRUE(Open(c.open, [&](const std::shared_ptr<XbpDialog>& page) {
            auto children = page->drawingArea()->childList();
            ASSERT_GT(children.size(), c.framed);
            auto framed = std::static_pointer_cast<KvStatic>(children[c.framed]);
            ASSERT_EQ(framed->type, KVSTATIC_RAISEDFRAME);
            // The frame comes out at most three border widths high.
            EXPECT_LE(framed->currentSize().h, 3 * framed->nBorderWidth) << "too low for its border";
            // Its drawing area was never created.
            EXPECT_NE(framed->drawingArea->status(), XBP_STAT_CREATE);
            EXPECT_TRUE(framed->drawingArea->childList().empty()) << "no caption";
            std::vector<QWidget*> added;
            for (QWidget* w : visibleWindows())
                if (std::find(before.begin(), before.end(), w) == before.end()) added.push_back(w);
            // The only new visible window is the page's own.
            EXPECT_EQ(added.size(), 1u) << "the page's window alone";
        }));
    }
}
