// The runtime's browse: rows of a data source in columns, read through code
// blocks, so that any source (a table, an array) can be shown.
//
// The data source has a current position; the browse keeps it on the row of
// the cursor between calls. Navigation blocks get the browse as their last
// argument:
//   skipBlock(n)        moves n rows (back when negative) and answers the rows moved
//   goTopBlock, goBottomBlock
//   posBlock            the current position, firstPosBlock..lastPosBlock (the scroll bar)
//   goPosBlock(n)       moves to position n (the scroll bar was dragged)
//   phyPosBlock         the record's identity (kept for callers)
//   stableBlock         runs whenever the browse has shown its rows anew
// Only as many rows as are visible are read for any move, whatever the size of the source.
//
// The user moves the cursor with the arrow and page keys (Ctrl with the page
// keys goes to the top and bottom), the mouse and the scroll bar; each move
// runs `itemMarked` with {row, column}; Enter and a double click run
// `itemSelected`. Calls move without callbacks.
//
// Threads: what the browse keeps (columns, rows read, cursor) is the GUI
// thread's, changed there as every part's state; the blocks run on the
// thread that calls (a door, or the loop that hands the browse its input), in
// that thread's work areas: a browse made by a worker reads the worker's table.
#pragma once

#include <string>
#include <vector>

#include "gui/XbpColumn.h"
#include "gui/XbpWindow.h"

namespace rt {

class XbpBrowse : public XbpWindow {
    RT_CLASS(XbpBrowse, XbpWindow)
public:
    static constexpr int kScrollBarWidth = 13;

    // Read by create().
    bool autoSize = false;
    bool sizeCols = true;
    int cursorMode = XBPBRW_CURSOR_ROW;
    bool hScroll = false;  // columns past the right edge are cut off
    bool vScroll = true;

    Value skipBlock, goTopBlock, goBottomBlock, phyPosBlock, posBlock, firstPosBlock, lastPosBlock, goPosBlock,
        stableBlock;
    Callback itemMarked, itemSelected;

    bool addColumn(const ColumnRef& column);
    ColumnRef getColumn(int n) const;  // from 1; null when out of range
    int colCount() const;

    // Rows that fit the browse.
    int rowCount() const;
    // The cursor: row from 1 (within the visible rows) and column from 1.
    int rowPos() const;
    int colPos() const;
    bool setColPos(int n);

    // Reads every visible row anew around the current position of the data
    // source, which stays on the cursor's row.
    void refreshAll();
    void refreshCurrent();
    bool up();
    bool down();
    bool pageUp();
    bool pageDown();
    bool goTop();
    bool goBottom();

    // What a visible cell shows (row and column from 1); "" outside the rows read.
    std::string cellText(int row, int col) const;
    int rowsRead() const;

    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override;

    // Layer only.
    void lookChanged();
    const std::vector<ColumnRef>& columns() const { return m_columns; }
    const std::vector<std::vector<std::string>>& rows() const { return m_rows; }
    int rowHeight() const { return m_rowHeight; }
    int headingHeight() const { return m_headingHeight; }
    // The visible row at a widget-local y (top-left origin); -1 for none.
    int rowAt(int y) const;

protected:
    // Showing reads the rows anew around the source's position, a new size as
    // many as now fit: asked for here, read once the door is back with the caller.
    bool doShow() override;
    bool doSetSize(Size size, bool paint) override;
    void afterDoor() override;
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    void afterCreate() override;
    int defaultColorBG() const override { return SYSCLR_EDITBG; }
    void applyLook() override;
    bool keyPressed(int key) override;
    bool buttonDown(MouseButton button, Point at, bool doubleClick) override;
    bool buttonUp(MouseButton button, Point at) override;
    bool pointerMoved(Point at) override;
    bool wheelTurned(Point at, int delta) override;

private:
    // On the caller's thread.
    long skip(long n);
    std::vector<std::string> readRow();
    // fullPage: rows above fill a page the source ends short of.
    void fill(bool fullPage = false);
    void settle();       // reads the rows when they were never read or were asked for anew
    void readIfAsked();  // reads them when they were asked for anew
    void stable();
    void measure();
    void moveTo(int row);  // a visible row, by the user
    void marked();         // the user moved the cursor
    bool scrollAction(int action, int value);

    std::vector<ColumnRef> m_columns;
    std::vector<std::vector<std::string>> m_rows;  // the visible rows read
    int m_rowPos = 0, m_colPos = 0;
    int m_rowHeight = 17, m_headingHeight = 19;
    bool m_filled = false;
    bool m_stale = false;  // to be read anew (shown, or resized to another number of rows)
};

}  // namespace rt
