/*
 * Tests an XbpBrowse over a real database table. The fixture makes a temporary directory and a
 * table of numbered rows, then wires the browse's navigation blocks (skip, top, bottom, position)
 * to the table functions, so every row the browse shows is read through them. Tests move the
 * cursor by calls, queued keys, mouse clicks and the scroll bar. They then check three things: the
 * record the table stands on, the cursor's row, and the cell texts. BrowseWorker builds a second
 * browse in a thread of its own to show that the blocks run in the calling thread's work area.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "ControlWindow.h"
#include "db/Db.h"
#include "gui/App.h"
#include "gui/Thread.h"
#include "gui/XbpBrowse.h"
#include "gui/XbpDialog.h"
#include "support/GuiTest.h"

using namespace rt;
using kvtest::ControlWindow;

namespace {

// A browse over a real table of `records` rows: NUM 1..n and NAME "name<n>".
class BrowseOverTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array;
        // the assert stops SetUp if no directory was made.
        char tmpl[] = "/tmp/kvbrowseXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override
    {
        // The browse and its window are dropped first, then every open table is closed, and only
        // after that is the directory holding the table file removed.
        browse.reset();
        window.reset();
        DbCloseAll();
        std::filesystem::remove_all(m_dir);
    }

    void makeTable(int records)
    {
        std::string file = m_dir + "/people.dbf";
        // NUM is numeric, 6 wide, no decimals; NAME is character, 10 wide, so names read back
        // padded with blanks to 10, e.g. "name32    ".
        DbCreate(file, Value::list({Value::list({"NUM", "N", 6, 0}), Value::list({"NAME", "C", 10, 0})}));
        DbUseArea(true, "", file, "PEOPLE", false, false);
        for (int i = 1; i <= records; ++i) {
            DbAppend();
            FieldPut("NUM", i);
            FieldPut("NAME", "name" + std::to_string(i));
        }
        // Leaves the table on record 1, so a browse built next starts at the top.
        DbGoTop();
    }

    // 20 rows of 17 pixels under a heading fit in this height.
    void makeBrowse(int height = 2 + 19 + 20 * 17, bool visible = false)
    {
        window = std::make_unique<ControlWindow>(Size{400, 450});
        browse = std::make_shared<XbpBrowse>();
        // In row mode the tests expect each move to report column 1 to itemMarked, as in {2, 1},
        // {3, 1}.
        browse->cursorMode = XBPBRW_CURSOR_ROW;
        browse->tabstop = true;
        // The block gets the number of rows to move and returns how many DbSkipper actually moved,
        // so the browse learns when the table hit its top or end.
        browse->skipBlock = Value(Block([](const Array& a) { return Value(double(DbSkipper(a.at(0).toInt()))); }));
        browse->goTopBlock = Value(Block([](const Array&) { DbGoTop(); return Value(); }));
        browse->goBottomBlock = Value(Block([](const Array&) { DbGoBottom(); return Value(); }));
        browse->phyPosBlock = Value(Block([](const Array&) { return Value(double(RecNo())); }));
        // First and last positions 0 and 100 are the scale that posBlock reads from and goPosBlock
        // moves the table on; the scroll bar uses these blocks.
        browse->firstPosBlock = Value(Block([](const Array&) { return Value(0); }));
        browse->lastPosBlock = Value(Block([](const Array&) { return Value(100); }));
        browse->posBlock = Value(Block([](const Array&) { return Value(DbPosition()); }));
        browse->goPosBlock = Value(Block([](const Array& a) { DbGoPosition(a.at(0).number()); return Value(); }));
        // Records the row and column the browse reports, in call order.
        browse->itemMarked = [this](const Value& rc, const Value&, XbpWindow*) {
            marked.emplace_back(rc.at(0).toInt(), rc.at(1).toInt());
        };
        // Notes the record the table stands on when selection fires, which is the cursor's record.
        browse->itemSelected = [this](const Value&, const Value&, XbpWindow*) { selected.push_back(RecNo()); };
        // Created without columns; `visible` decides whether the browse is already shown while
        // columns are added, which the show/refresh cases vary.
        browse->create(window->da, {}, Point{10, 10}, Size{115, height}, {}, visible);
        for (const char* field : {"NUM", "NAME"}) {
            // Each column is 50 pixels wide with 17-pixel rows, matching the row height assumed in
            // makeBrowse's default height of 2 + 19 + 340 = 361.
            auto col = std::make_shared<XbpColumn>(PresParams{{XBP_PP_COL_HA_CAPTION, field},
                                                              {XBP_PP_COL_DA_COLWIDTH, 50},
                                                              {XBP_PP_COL_DA_ROWHEIGHT, 17}});
            // FieldBlock reads the named field of the current record, so each row shows whatever
            // record the skip block left the table on.
            col->dataLink = FieldBlock(field);
            browse->addColumn(col->create());
        }
    }

    // Row numbers are 1-based visible rows; numeric cells come back without padding, e.g. "32".
    std::string num(int row) const { return browse->cellText(row, 1); }
    std::string dir() const { return m_dir; }

    std::unique_ptr<ControlWindow> window;
    std::shared_ptr<XbpBrowse> browse;
    std::vector<std::pair<int, int>> marked;
    std::vector<long> selected;

private:
    std::string m_dir;
};

// A browse made by a thread of its own over a table open in that thread's
// work area: it shows, grows and moves, and notes what it read each time.
class BrowseWorker : public Thread {
public:
    explicit BrowseWorker(std::string file) : m_file(std::move(file)) {}
    std::vector<std::string> seen;  // read after each step; kept until done
    long recNo = 0;                 // where the worker's table stands at the end
    // Set last in execute and polled by the GUI thread, so it is atomic; seen and recNo are
    // complete once it reads true.
    std::atomic<bool> done{false};

protected:
    void execute(const Value&) override
    {
        // Opens the file in this thread's own work area, apart from the GUI thread's PEOPLE table.
        DbUseArea(true, "", m_file, "MINE", false, false);
        auto dlg = std::make_shared<XbpDialog>();
        dlg->create(AppDesktop(), {}, Point{40, 40}, Size{300, 300}, {}, false);
        auto b = std::make_shared<XbpBrowse>();
        b->skipBlock = Value(Block([](const Array& a) { return Value(double(DbSkipper(a.at(0).toInt()))); }));
        b->goTopBlock = Value(Block([](const Array&) { DbGoTop(); return Value(); }));
        b->goBottomBlock = Value(Block([](const Array&) { DbGoBottom(); return Value(); }));
        // 2 + 19 + 51 pixels: room for three rows of 17.
        b->create(dlg->drawingArea(), {}, Point{10, 10}, Size{200, 2 + 19 + 3 * 17}, {}, false);
        auto col = std::make_shared<XbpColumn>(PresParams{{XBP_PP_COL_DA_ROWHEIGHT, 17}});
        col->dataLink = FieldBlock("NAME");
        b->addColumn(col->create());
        // The browse opens on the record the table stands on, so rows 1 to 3 show w2 to w4.
        DbGoto(2);
        b->show();  // three rows from the record the worker's table stands on
        seen.push_back(b->cellText(1, 1) + "|" + b->cellText(3, 1));
        // The two new rows are read from the table, so row 5 shows w6.
        b->setSize({200, 2 + 19 + 5 * 17});  // two more rows fit
        seen.push_back(b->cellText(5, 1));
        // Two downs move the cursor from row 1 to row 3 and the table from record 2 to 4, giving
        // "3:w4" and recNo 4.
        b->down();
        b->down();
        seen.push_back(std::to_string(b->rowPos()) + ":" + b->cellText(b->rowPos(), 1));
        col->setColorFG(GRA_CLR_RED);  // a look set from here: the GUI thread paints with it
        seen.push_back(b->cellText(1, 1));
        recNo = RecNo();
        // The dialog is destroyed and the area closed before done is set, so the GUI thread sees
        // done only after this cleanup.
        dlg->destroy();
        DbCloseArea();
        done = true;
    }

private:
    std::string m_file;
};

}  // namespace

// The browse's blocks run in the work areas of the thread that calls it, its
// state is the GUI thread's: a worker's browse shows the worker's table,
// whatever table the GUI thread has open.
TEST_F(BrowseOverTable, ABrowseMadeByAWorkerReadsTheWorkersTable)
{
    // One NAME field 8 wide, so worker values read back padded to 8, e.g. "w2      ".
    const std::string mine = dir() + "/mine.dbf";
    DbCreate(mine, Value::list({Value::list({"NAME", "C", 8, 0})}));
    DbUseArea(true, "", mine, "MINE", false, false);
    for (int i = 1; i <= 10; ++i) {
        DbAppend();
        FieldPut("NAME", "w" + std::to_string(i));
    }
    // Closed here so that only the worker's own work area has it open while it runs.
    DbCloseArea();
    makeTable(30);  // the GUI thread's own, selected
    // The GUI thread's table stands on record 7 throughout; the checks at the end prove the worker
    // never moved it.
    DbGoto(7);

    auto worker = std::make_shared<BrowseWorker>(mine);
    ASSERT_TRUE(worker->start());
    // First wait for execute to finish, then for the thread itself to end, before reading its
    // fields.
    ASSERT_TRUE(kvtest::RunUntil([&] { return worker->done.load(); }, 10000));
    ASSERT_TRUE(kvtest::RunUntil([&] { return !worker->active(); }, 5000));
    worker->synchronize();
    // Trace: rows 1 and 3 of the three-row browse, row 5 after growing, cursor row and text after
    // two downs, and row 1 unchanged after the colour change.
    EXPECT_EQ(worker->seen, (std::vector<std::string>{"w2      |w4      ", "w6      ", "3:w4      ", "w2      "}));
    EXPECT_EQ(worker->recNo, 4) << "the worker's table stands on the cursor's record";
    EXPECT_EQ(RecNo(), 7) << "the GUI thread's table was not moved";
    EXPECT_EQ(FieldGet("NAME").text(), "name7     ");
}

TEST_F(BrowseOverTable, OpensOnTheCurrentRecordAndReadsOnlyVisibleRows)
{
    // 255 records against 20 visible rows: showing must read only those 20.
    makeTable(255);
    makeBrowse();
    ASSERT_EQ(browse->rowCount(), 20);
    DbGoto(32);
    browse->show();
    EXPECT_EQ(browse->rowsRead(), 20);
    EXPECT_EQ(num(1), "32");
    EXPECT_EQ(num(20), "51");
    EXPECT_EQ(browse->cellText(1, 2), "name32    ") << "a text field as it is, blanks included";
    EXPECT_EQ(browse->rowPos(), 1);
    EXPECT_EQ(RecNo(), 32) << "the source stays on the cursor's record";
    EXPECT_EQ(browse->getColumn(1)->heading, "NUM");
    EXPECT_EQ(browse->getColumn(2)->width, 50);
    // A column number past the two added gives nullptr.
    EXPECT_EQ(browse->getColumn(3), nullptr);
}

TEST_F(BrowseOverTable, ShowingOrRefreshingReadsTheRowsWhereTheTableStands)
{
    makeTable(100);
    auto show = [](XbpBrowse& b) { b.show(); };
    auto refresh = [](XbpBrowse& b) { b.refreshAll(); };
    const struct {
        const char* what;
        bool visible;  // while the columns are added
        bool hideFirst;
        std::function<void(XbpBrowse&)> action;
    } cases[] = {
        {"made hidden, shown", false, false, show},
        {"made visible, shown", true, false, show},
        {"made visible, hidden and shown", true, true, show},
        {"made visible, refreshed", true, false, refresh},
    };
    // Each case rebuilds from the top, puts the cursor on row 3 (record 3), then moves the table
    // to 40 behind the browse's back; the action must keep row 3 over record 40, so row 1 reads 40
    // - 2 = 38.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case's browse and window go before new ones are built in the same window
        // size.
        browse.reset();
        window.reset();
        DbGoTop();
        makeBrowse(2 + 19 + 20 * 17, c.visible);
        browse->down();
        browse->down();  // the cursor on row 3
        if (c.hideFirst) browse->hide();
        DbGoto(40);
        c.action(*browse);
        EXPECT_EQ(browse->rowPos(), 3);
        EXPECT_EQ(num(3), "40") << "the cursor row shows the record the table stands on";
        EXPECT_EQ(num(1), "38");
        EXPECT_EQ(RecNo(), 40);
    }
}

TEST_F(BrowseOverTable, CursorMovesWithinThePageThenTheRowsScroll)
{
    makeTable(100);
    makeBrowse();
    browse->show();
    // From row 1, 19 downs only move the cursor within the page, to row 20 on record 20.
    for (int i = 0; i < 19; ++i) ASSERT_TRUE(browse->down());
    EXPECT_EQ(browse->rowPos(), 20);
    EXPECT_EQ(num(1), "1");
    EXPECT_EQ(RecNo(), 20);
    // The 20th down scrolls: the cursor stays on row 20 and the rows read 2 to 21.
    ASSERT_TRUE(browse->down());
    EXPECT_EQ(browse->rowPos(), 20);
    EXPECT_EQ(num(1), "2");
    EXPECT_EQ(num(20), "21");
    EXPECT_EQ(RecNo(), 21);
    // 19 ups bring the cursor back to row 1 over record 2; one more up scrolls to record 1, after
    // which up returns false.
    for (int i = 0; i < 19; ++i) browse->up();
    EXPECT_EQ(browse->rowPos(), 1);
    EXPECT_EQ(RecNo(), 2);
    ASSERT_TRUE(browse->up());
    EXPECT_EQ(num(1), "1");
    EXPECT_FALSE(browse->up()) << "at the top";
    EXPECT_EQ(RecNo(), 1);
}

TEST_F(BrowseOverTable, PagesTopAndBottom)
{
    makeTable(100);
    makeBrowse();
    browse->show();
    browse->down();
    browse->down();  // cursor on row 3
    // A page is 20 rows: the top goes from 1 to 21 and the cursor keeps row 3, so the table stands
    // on 23.
    ASSERT_TRUE(browse->pageDown());
    EXPECT_EQ(browse->rowPos(), 3);
    EXPECT_EQ(num(1), "21");
    EXPECT_EQ(RecNo(), 23);
    // The last page holds records 81 to 100, with the cursor on the last row.
    ASSERT_TRUE(browse->goBottom());
    EXPECT_EQ(browse->rowPos(), 20);
    EXPECT_EQ(num(1), "81");
    EXPECT_EQ(num(20), "100");
    EXPECT_EQ(RecNo(), 100);
    EXPECT_FALSE(browse->pageDown());
    // From record 100 on row 20, a page up moves 20 records to 80 and keeps row 20.
    ASSERT_TRUE(browse->pageUp());
    EXPECT_EQ(RecNo(), 80);
    EXPECT_EQ(browse->rowPos(), 20);
    // Near the top a page up stops on the first record.
    browse->goTop();
    browse->down();
    // From record 2 on row 2 a full page up is impossible, so it stops on record 1 and the cursor
    // goes to row 1.
    ASSERT_TRUE(browse->pageUp());
    EXPECT_EQ(RecNo(), 1);
    EXPECT_EQ(browse->rowPos(), 1);
    // Near the end a page down shows the last page with the cursor on the last record.
    DbGoto(90);
    // The cursor is on row 1, so a refresh puts record 90 on the top row.
    browse->refreshAll();
    EXPECT_EQ(num(1), "90");
    // Twenty further would pass record 100, so the browse shows the last page 81 to 100 with the
    // cursor on 100, row 20.
    ASSERT_TRUE(browse->pageDown());
    EXPECT_EQ(RecNo(), 100);
    EXPECT_EQ(browse->rowPos(), 20);
    EXPECT_EQ(num(1), "81");
}

TEST_F(BrowseOverTable, RefreshAllKeepsTheCursorRowOverTheCurrentRecord)
{
    makeTable(30);
    makeBrowse();
    browse->show();
    DbGoto(11);
    // The cursor is still on row 1, so record 11 tops the page and records 11 to 30 fill its 20
    // rows exactly.
    browse->refreshAll();
    EXPECT_EQ(num(1), "11");
    EXPECT_EQ(num(20), "30");
    // A table shorter than the browse: every record, the rest empty.
    DbGoto(25);
    // The down skips from where the table stands (25), not from the record drawn under the cursor.
    browse->down();  // cursor on row 2 over record 26
    EXPECT_EQ(RecNo(), 26);
    FieldPut("NAME", "changed");
    // Rereads only the cursor row, where the changed name shows padded to 10.
    browse->refreshCurrent();
    EXPECT_EQ(browse->cellText(2, 2), "changed   ");
    // DbZap empties the table before the refresh.
    DbZap();
    browse->refreshAll();
    // An empty table shows one row of empty fields.
    EXPECT_EQ(browse->rowsRead(), 1);
    EXPECT_EQ(browse->cellText(1, 2), std::string(10, ' '));
}

TEST_F(BrowseOverTable, KeysThroughTheQueueMoveTheCursorAndReportIt)
{
    makeTable(100);
    makeBrowse();
    browse->show();
    // Focus on the browse, so the queued keys reach it.
    SetAppFocus(browse);
    kvtest::SendKey(KEY_DOWN);
    kvtest::SendKey(KEY_DOWN);
    kvtest::SendKey(KEY_PGDN);
    kvtest::DispatchFor(60);
    EXPECT_EQ(RecNo(), 23);
    // Each of the three keys reports the cursor cell: two downs to rows 2 and 3, then a page that
    // keeps row 3.
    EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {3, 1}}));
    kvtest::SendKey(KEY_PGDN + KEY_CTRL_FLAG);
    // Ctrl+PgDn goes to the last record; Enter then runs itemSelected there, noting record 100.
    kvtest::SendKey(KEY_ENTER);
    kvtest::DispatchFor(60);
    EXPECT_EQ(RecNo(), 100);
    EXPECT_EQ(selected, std::vector<long>{100});
    kvtest::SendKey(KEY_PGUP + KEY_CTRL_FLAG);
    kvtest::DispatchFor(40);
    EXPECT_EQ(RecNo(), 1);
    EXPECT_EQ(browse->rowPos(), 1);
}

TEST_F(BrowseOverTable, MouseMarksARowAndTheScrollBarScrolls)
{
    makeTable(100);
    makeBrowse();
    browse->show();
    window->dlg->show();
    kvtest::PumpNative();
    Size size = browse->currentSize();
    // Row 5 of the data area, in the first column.
    int row5 = size.h - 1 - (1 + browse->headingHeight() + 4 * browse->rowHeight() + 8);
    kvtest::Click(browse, {20, row5});
    kvtest::DispatchFor(40);
    EXPECT_EQ(browse->rowPos(), 5);
    EXPECT_EQ(RecNo(), 5);
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked.back(), std::make_pair(5, 1));
    // The bar's lower arrow moves one row; its trough below the slider one page.
    int barX = size.w - 1 - XbpBrowse::kScrollBarWidth / 2 - 1;
    // y 4 is near the bottom, on the lower arrow: one row, record 5 to 6, and the cursor goes to
    // row 6.
    kvtest::Click(browse, {barX, 4});
    kvtest::DispatchFor(40);
    EXPECT_EQ(RecNo(), 6);
    // y 40 is in the trough below the slider: a page of 20, record 6 to 26.
    kvtest::Click(browse, {barX, 40});
    kvtest::DispatchFor(40);
    EXPECT_EQ(RecNo(), 26);
    EXPECT_EQ(browse->rowPos(), 6) << "a page keeps the cursor's row";
}

TEST_F(BrowseOverTable, CursorRowIsDrawnInTheSelectionColour)
{
    makeTable(50);
    makeBrowse();
    browse->show();
    window->dlg->show();
    browse->down();
    kvtest::PumpNative();
    Size size = browse->currentSize();
    // Two pixels below the top of a 1-based row, flipped to the bottom-based y that Pixel takes; x
    // 45 lies inside the first 50-pixel column.
    auto yOfRow = [&](int row) { return size.h - 1 - (1 + browse->headingHeight() + (row - 1) * browse->rowHeight() + 2); };
    // After one down the cursor is on row 2, and only that row shows the selection colour.
    EXPECT_EQ(kvtest::Pixel(browse, 45, yOfRow(2)), ColorRgb(SYSCLR_SELECTION));
    EXPECT_NE(kvtest::Pixel(browse, 45, yOfRow(1)), ColorRgb(SYSCLR_SELECTION));
    EXPECT_NE(kvtest::Pixel(browse, 45, yOfRow(3)), ColorRgb(SYSCLR_SELECTION));
}

// A text too wide for its cell is drawn smaller, whole: cut, a number would
// read as another one. The blobs of ink across a cell count its visible marks.
TEST_F(BrowseOverTable, ATextTooWideForItsCellShowsWhole)
{
    struct Case {
        const char* text;
        int marks;
    } cases[] = {{"8", 1}, {"8 8 8", 3}, {"8 8 8 8 8", 5}};
    makeTable(6);
    // Records 2 to 4 get the texts, and with the browse on record 1 they appear on rows 2 to 4.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        DbGoto(long(i + 2));  // below the cursor row
        FieldPut("NAME", cases[i].text);
    }
    DbGoTop();
    makeBrowse();
    // Only the NAME column's data area gets the larger font.
    browse->getColumn(2)->dataArea->setFontCompoundName("10.Courier New");
    browse->show();
    window->dlg->show();
    browse->refreshAll();
    kvtest::PumpNative();
    const kvtest::Picture pic = kvtest::Grab(browse);
    // The second column starts after one border pixel and the 50-pixel first column.
    const int left = 1 + 50, headH = browse->headingHeight(), rowH = browse->rowHeight();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Row i + 2 counted from the top of the browse, below the border and heading.
        const int top = 1 + headH + int(i + 1) * rowH;  // from the top
        // The background is sampled just inside the cell's top-left corner.
        const Rgb bg = pic.at(left + 1, pic.h - 1 - (top + 1));
        int marks = 0;
        bool inInk = false;
        // Each pixel column across the cell, 2 pixels in from both sides, counts as ink if any
        // pixel in the row's height differs from the background by a summed RGB distance over 150.
        for (int x = left + 2; x < left + 50 - 2; ++x) {
            bool ink = false;
            for (int ty = top + 1; ty < top + rowH - 2 && !ink; ++ty) {
                const Rgb c = pic.at(x, pic.h - 1 - ty);
                ink = std::abs(int(c.r) - int(bg.r)) + std::abs(int(c.g) - int(bg.g)) + std::abs(int(c.b) - int(bg.b)) > 150;
            }
            // A new blob starts only where an ink column follows a blank one, so "8 8 8" gives
            // three blobs, each separated by the blank space between characters.
            if (ink && !inInk) ++marks;
            inInk = ink;
        }
        EXPECT_EQ(marks, cases[i].marks) << '"' << cases[i].text << '"';
    }
}
