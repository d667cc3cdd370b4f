/*
 * Shows a data source as a grid of rows under column headings, with a cursor on one row or cell.
 * The part's state (read rows, cursor row and column, and the filled and stale flags) is touched
 * only inside OnGui. Moving the source and reading cells evaluate the part's blocks outside OnGui,
 * on the calling thread. fill reads a page around the source's current record into m_rows, and
 * stable copies it as QStrings into BrowseWidget, which paints only that copy. Scroll-bar actions
 * are posted as EVENT_BRWSCROLL and handled in handleEvent, while keys and clicks move the cursor
 * directly and then post EVENT_ITEMMARKED.
 */
#include "gui/XbpBrowse.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QScrollBar>
#include <QWidget>

#include "gra/QtText.h"
#include "gra/StylePainter.h"
#include "gra/FontMap.h"
#include "gui/ControlLook.h"
#include "gui/Native.h"

namespace rt {

namespace {
// 1 centres and 2 right-aligns; any other value aligns left, always vertically centred.
Qt::Alignment alignmentOf(int align)
{
    return Qt::AlignVCenter | (align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft);
}

// A cell's text drawn in its box. One too wide for it is drawn smaller, down
// to half its size, rather than cut: a code cut to its first digits reads as
// another number.
void drawCellText(QPainter& p, const QRect& box, Qt::Alignment align, const QString& text)
{
    // Trailing blanks are left out when measuring, so padded text is not shrunk for room it does
    // not use.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    const QString shown = text.left(end);  // trailing blanks take no room that shows
    const QFont font = p.font();
    auto width = [&](const QFont& f) { return QFontMetricsF(f, p.device()).horizontalAdvance(shown); };
    // A box with no width, or text that fits, is drawn at full size with its blanks kept.
    if (box.width() <= 0 || width(font) <= box.width()) {
        p.drawText(box, align, text);
        return;
    }
    QFont smaller = font;
    const bool pixels = font.pixelSize() > 0;
    const double full = pixels ? font.pixelSize() : font.pointSizeF(), least = full / 2;
    // The first guess scales by how far the text overflows: a 10 pt font, text 150 wide and a box
    // 100 wide start at 6.67 pt. Since width is not exactly proportional, the loop then steps down
    // by a twentieth of the full size and stops at half size even if the text still overflows.
    double size = full * std::max(0.5, box.width() / width(font));
    for (;; size -= full / 20) {
        size = std::max(size, least);
        if (pixels) smaller.setPixelSize(std::max(1, int(size)));
        else smaller.setPointSizeF(size);
        if (size <= least || width(smaller) <= box.width()) break;
    }
    p.setFont(smaller);
    p.drawText(box, align, shown);
    // Restored so the next cells of the column start from the column's own font.
    p.setFont(font);
}

class BrowseWidget : public QWidget {
public:
    BrowseWidget(XbpBrowse* part, QWidget* parent, bool vScroll) : QWidget(parent), m_part(part)
    {
        // paintEvent fills its whole rect, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (vScroll) {
            bar = new QScrollBar(Qt::Vertical, this);
            bar->setFocusPolicy(Qt::NoFocus);
            // The range stays 0..0 until stable sets it from the part's position blocks.
            bar->setRange(0, 0);
        }
    }

    QScrollBar* bar = nullptr;
    // What is drawn: a copy of the rows read, handed over on the GUI thread.
    std::vector<std::vector<QString>> rows;
    // Zero-based indexes into rows and into the columns, as m_rowPos and m_colPos.
    int cursor = 0, cursorCol = 0;

    // A non-empty font compound wins; otherwise the part's own font name is used.
    QFont fontFor(const Value& compound) const
    {
        std::string name = compound.isText() && !compound.text().empty() ? compound.text()
                                                                         : m_part->effectiveFontName();
        return QFontFromCompound(name, QApplication::font());
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // Placed inside the one-pixel frame, along the right edge.
        if (bar) bar->setGeometry(width() - 1 - XbpBrowse::kScrollBarWidth, 1, XbpBrowse::kScrollBarWidth, height() - 2);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int bg = m_part->effectiveColorBG(), fg = m_part->effectiveColorFG();
        // A transparent background is painted in the edit background's system colour.
        p.fillRect(rect(), QtColor(bg == kTransparent ? SYSCLR_EDITBG : bg));
        // Columns stop at the bar; the last visible one is cut to the space left.
        int right = width() - 1 - (bar ? XbpBrowse::kScrollBarWidth : 0);
        const int headH = m_part->headingHeight(), rowH = m_part->rowHeight();
        int x = 1;
        const auto& cols = m_part->columns();
        for (std::size_t c = 0; c < cols.size() && x < right; ++c) {
            const XbpColumn& col = *cols[c];
            int w = std::min(col.width, right - x);
            // Heading: a raised face.
            QRect head(x, 1, w, headH);
            Value hbg = col.bgOf(*col.headingArea), hfg = col.fgOf(*col.headingArea);
            p.fillRect(head, QtColor(hbg.isNumber() ? hbg.toInt() : SYSCLR_FACE));
            PaintEdge(p, head, Relief::Raised, false);
            p.setFont(fontFor(col.fontOf(*col.headingArea)));
            p.setPen(QtColor(hfg.isNumber() ? hfg.toInt() : SYSCLR_TEXT));
            p.drawText(head.adjusted(3, 0, -3, 0), alignmentOf(col.headingAlign), detail::QText(col.heading));
            // Cells.
            Value dbg = col.bgOf(*col.dataArea), dfg = col.fgOf(*col.dataArea);
            p.setFont(fontFor(col.fontOf(*col.dataArea)));
            for (std::size_t r = 0; r < rows.size(); ++r) {
                // Rows stack under the heading: with headH 20 and rowH 18, row 2 starts at y = 1 +
                // 20 + 36 = 57.
                QRect cell(x, 1 + headH + int(r) * rowH, w, rowH);
                // Row mode marks every cell of the cursor row, cell mode only the cursor column's
                // cell, and any other mode marks nothing.
                bool marked = int(r) == cursor && (m_part->cursorMode == XBPBRW_CURSOR_ROW ||
                                                   (m_part->cursorMode == XBPBRW_CURSOR_CELL && int(c) == cursorCol));
                p.fillRect(cell, QtColor(marked ? SYSCLR_SELECTION : dbg.isNumber() ? dbg.toInt() : bg));
                p.setPen(marked ? QColor(Qt::white) : QtColor(dfg.isNumber() ? dfg.toInt() : fg));
                // A row read before a column was added has fewer cells, and the missing cells stay
                // blank.
                if (c < rows[r].size()) drawCellText(p, cell.adjusted(3, 0, -3, 0), alignmentOf(col.align), rows[r][c]);
                if (col.rowSeparator) {
                    p.setPen(QtColor(GRA_CLR_PALEGRAY));
                    p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
                }
            }
            p.setPen(QtColor(GRA_CLR_PALEGRAY));
            p.drawLine(x + w - 1, 1 + headH, x + w - 1, height() - 2);
            x += w;
        }
        p.setPen(QtColor(SYSCLR_SHADOW));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // Drawn last, so the layer lies over the cells and the frame.
        detail::PartAccess::paintLayer(m_part, p);
    }

private:
    XbpBrowse* m_part;
};

BrowseWidget* browseWidget(const XbpWindow* part) { return static_cast<BrowseWidget*>(detail::WidgetOf(part)); }
}  // namespace

detail::WidgetRef XbpBrowse::createWidget(detail::WidgetRef parentWidget)
{
    // Tabbing reaches the browse only with tabstop; a click always focuses it.
    auto* w = new BrowseWidget(this, parentWidget, vScroll);
    w->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    if (w->bar) {
        std::weak_ptr<XbpWindow> weak = self();
        QScrollBar* bar = w->bar;
        // Runs while default processing hands the click back, or on the bar's repeat timer: only posts.
        QObject::connect(bar, &QScrollBar::actionTriggered, [weak, bar](int action) {
            // The action and the slider's position are only posted; handleEvent moves the source
            // on the thread that takes the browse's events. A part already gone posts nothing.
            if (auto p = weak.lock()) PostAppEvent(EVENT_BRWSCROLL, action, bar->sliderPosition(), p);
        });
    }
    return w;
}

void XbpBrowse::afterCreate() { measure(); }

void XbpBrowse::applyLook()
{
    XbpWindow::applyLook();
    detail::ApplyFieldColors(*this, detail::WidgetOf(this));
    // measure itself does nothing without a widget; the check only saves the trip to the GUI
    // thread.
    if (detail::WidgetOf(this)) measure();
}

void XbpBrowse::measure()
{
    OnGui([this] {
        auto* w = browseWidget(this);
        if (!w) return;
        int rowH = 0, headH = 0;
        for (const auto& col : m_columns) {
            QFontMetrics data(w->fontFor(col->fontOf(*col->dataArea)));
            QFontMetrics head(w->fontFor(col->fontOf(*col->headingArea)));
            // A column's explicit row height wins, otherwise its data font height plus 3; headings
            // take their font height plus 5. A 15-pixel font gives rows of 18 and headings of 20.
            rowH = std::max(rowH, col->rowHeight > 0 ? col->rowHeight : data.height() + 3);
            headH = std::max(headH, head.height() + 5);
        }
        if (m_columns.empty()) {
            QFontMetrics fm(w->fontFor(Value()));
            rowH = fm.height() + 3;
            headH = fm.height() + 5;
        }
        // At least 1, so rowCount and rowAt never divide by zero.
        m_rowHeight = std::max(rowH, 1);
        m_headingHeight = headH;
    });
}

void XbpBrowse::lookChanged()
{
    measure();
    // A new font or look can change how many rows fit; only then are the rows read again.
    if (OnGui([this] { return m_filled && int(m_rows.size()) != rowCount(); })) fill();
    invalidateRect();
}

bool XbpBrowse::addColumn(const ColumnRef& column)
{
    if (!column) return false;
    const bool shown = OnGui([&] {
        column->attach(this);
        m_columns.push_back(column);
        // Clearing m_filled makes the next settle read every row again with the new column.
        m_filled = false;
        measure();
        return status() == XBP_STAT_CREATE && isVisible();
    });
    // Read outside OnGui, because reading evaluates the columns' blocks.
    if (shown) refreshAll();
    return true;
}

ColumnRef XbpBrowse::getColumn(int n) const
{
    // n is 1-based; out of range gives a null column.
    return OnGui([&] { return n >= 1 && n <= int(m_columns.size()) ? m_columns[std::size_t(n - 1)] : nullptr; });
}

int XbpBrowse::colCount() const { return OnGui([this] { return int(m_columns.size()); }); }
// The part's positions are 1-based outward and 0-based inside.
int XbpBrowse::rowPos() const { return OnGui([this] { return m_rowPos + 1; }); }
int XbpBrowse::colPos() const { return OnGui([this] { return m_colPos + 1; }); }
int XbpBrowse::rowsRead() const { return OnGui([this] { return int(m_rows.size()); }); }

int XbpBrowse::rowCount() const
{
    return OnGui([this] {
        // The height, less the two frame pixels and the heading, divided by the row height: height
        // 200, heading 20 and rows of 18 give 178 / 18 = 9. Any room at all gives at least 1 row,
        // and none gives 0.
        int data = m_size.h - 2 - m_headingHeight;
        return data > 0 ? std::max(1, data / m_rowHeight) : 0;
    });
}

bool XbpBrowse::setColPos(int n)
{
    if (!OnGui([&] {
            // An out-of-range column leaves the position unchanged and runs no stable.
            if (n < 1 || n > int(m_columns.size())) return false;
            m_colPos = n - 1;
            return true;
        }))
        return false;
    stable();
    return true;
}

long XbpBrowse::skip(long n)
{
    if (n == 0 || !skipBlock.isBlock()) return 0;
    // The block moves the source and answers how far it really went, which can be less than asked
    // at either end.
    return long(skipBlock.eval({Value(double(n)), Value(self())}).number());
}

std::vector<std::string> XbpBrowse::readRow()
{
    // The columns are copied under OnGui and then evaluated outside it, one dataLink per cell.
    const std::vector<ColumnRef> columns = OnGui([this] { return m_columns; });
    std::vector<std::string> row;
    row.reserve(columns.size());
    for (const auto& col : columns) row.push_back(detail::DisplayText(col->dataLink.eval()));
    return row;
}

// The data source stands on the cursor's record: read the rows around it so
// that the cursor keeps its row where the source allows.
void XbpBrowse::fill(bool fullPage)
{
    struct Now {
        int rows, rowPos;
        bool columns;
    };
    const Now now = OnGui([this] {
        m_filled = true;
        m_stale = false;
        return Now{rowCount(), m_rowPos, !m_columns.empty()};
    });
    std::vector<std::vector<std::string>> read;
    int rowPos = 0;
    if (now.rows > 0 && now.columns) {
        rowPos = std::clamp(now.rowPos, 0, now.rows - 1);
        // First back up to the record the top row should hold; the source may allow fewer steps.
        // With the cursor on row 5 but only 2 records above, skip gives -2 and the cursor row
        // becomes 2.
        rowPos = int(-skip(-rowPos));
        read.push_back(readRow());
        while (int(read.size()) < now.rows && skip(1) == 1) read.push_back(readRow());
        if (fullPage && int(read.size()) < now.rows) {
            // A short page is topped up from above: back to the first read row, then one record
            // earlier at a time, each one shifting the cursor row down. skip(rowPos) then returns
            // the source from the top row to the cursor's record.
            skip(1 - long(read.size()));
            while (int(read.size()) < now.rows && skip(-1) == -1) {
                read.insert(read.begin(), readRow());
                ++rowPos;
            }
            skip(rowPos);
        } else {
            // Back from the last read row to the cursor's record: with the cursor row 2 and 10
            // rows read, skip(-7).
            skip(long(rowPos) - long(read.size() - 1));
        }
    }
    OnGui([&] {
        m_rows = std::move(read);
        m_rowPos = rowPos;
    });
    stable();
}

void XbpBrowse::settle()
{
    if (OnGui([this] { return !m_filled || m_stale; })) fill();
}

void XbpBrowse::stable()
{
    // The position blocks are evaluated outside OnGui. Without posBlock the bar's range is 0..0;
    // without first or last, 0 and 100 are used.
    if (stableBlock.isBlock()) stableBlock.eval({Value(self())});
    bool bar = posBlock.isBlock();
    int pos = bar ? posBlock.eval({Value(self())}).toInt() : 0;
    int first = firstPosBlock.isBlock() ? firstPosBlock.eval({Value(self())}).toInt() : 0;
    int last = lastPosBlock.isBlock() ? lastPosBlock.eval({Value(self())}).toInt() : 100;
    OnGui([&] {
        auto* w = browseWidget(this);
        if (!w) return;
        std::vector<std::vector<QString>> shown;
        shown.reserve(m_rows.size());
        for (const auto& r : m_rows) {
            std::vector<QString> row;
            row.reserve(r.size());
            for (const auto& cell : r) row.push_back(detail::QText(cell));
            shown.push_back(std::move(row));
        }
        w->rows = std::move(shown);
        w->cursor = m_rowPos;
        w->cursorCol = m_colPos;
        if (w->bar) {
            // Setting the bar from code fires none of its signals, so it posts no EVENT_BRWSCROLL
            // of its own.
            QSignalBlocker quiet(w->bar);
            w->bar->setRange(bar ? first : 0, bar ? std::max(first, last) : 0);
            // A tenth of the range, at least 1: 0..100 steps by 10.
            w->bar->setPageStep(std::max(1, (last - first) / 10));
            w->bar->setValue(pos);
        }
        w->update();
    });
}

void XbpBrowse::refreshAll() { fill(); }

bool XbpBrowse::doShow()
{
    bool ok = XbpWindow::doShow();
    // The source may have moved since the rows were read (columns added to a
    // visible browse read them at once).
    if (!m_columns.empty() && status() == XBP_STAT_CREATE) m_stale = true;
    return ok;
}

bool XbpBrowse::doSetSize(Size size, bool paint)
{
    bool ok = XbpWindow::doSetSize(size, paint);
    // The rows are not read here; a change in how many fit only marks them stale.
    if (m_filled && int(m_rows.size()) != rowCount()) m_stale = true;
    return ok;
}

void XbpBrowse::readIfAsked()
{
    if (OnGui([this] { return m_stale; })) fill();
}

void XbpBrowse::afterDoor() { readIfAsked(); }

void XbpBrowse::refreshCurrent()
{
    // Never read yet: the whole page is read instead.
    if (OnGui([this] { return !m_filled; })) return fill();
    // The source must stand on the cursor's record; only that row is replaced.
    std::vector<std::string> row = readRow();
    OnGui([&] {
        if (m_rowPos < int(m_rows.size())) m_rows[std::size_t(m_rowPos)] = std::move(row);
    });
    stable();
}

bool XbpBrowse::down()
{
    settle();
    // The source refuses at its end: nothing changes and false is returned.
    if (skip(1) != 1) return false;
    if (!OnGui([this] { return m_rowPos + 1 < int(m_rows.size()) ? (++m_rowPos, true) : false; })) {
        // The rows scroll up by one; only the new row is read.
        std::vector<std::string> row = readRow();
        OnGui([&] {
            // On the last read row the page scrolls: with 9 rows fitting and 9 read, the first row
            // goes, the new one is appended and the cursor lands on row 8. A page not yet full
            // only grows.
            if (!m_rows.empty() && int(m_rows.size()) >= rowCount()) m_rows.erase(m_rows.begin());
            m_rows.push_back(std::move(row));
            m_rowPos = int(m_rows.size()) - 1;
        });
    }
    stable();
    return true;
}

bool XbpBrowse::up()
{
    settle();
    if (skip(-1) != -1) return false;
    if (!OnGui([this] { return m_rowPos > 0 ? (--m_rowPos, true) : false; })) {
        std::vector<std::string> row = readRow();
        OnGui([&] {
            m_rows.insert(m_rows.begin(), std::move(row));
            // The mirror of down: the new row goes first, and the last row drops once more rows
            // are held than fit.
            if (int(m_rows.size()) > rowCount()) m_rows.pop_back();
        });
    }
    stable();
    return true;
}

bool XbpBrowse::pageDown()
{
    settle();
    const int rows = rowCount();
    long moved = skip(rows);
    if (moved <= 0) return false;
    // The source moved less than a page: the cursor goes to the last row, and fill reads the rows
    // above it. A full page keeps the cursor row.
    if (moved < rows) OnGui([&] { m_rowPos = rows - 1; });  // the last page, the cursor on the last row
    fill();
    return true;
}

bool XbpBrowse::pageUp()
{
    settle();
    const int rows = rowCount();
    long moved = -skip(-rows);
    if (moved <= 0) return false;
    // Short of a page: the cursor goes to the top row, and fill reads forward from it.
    if (moved < rows) OnGui([&] { m_rowPos = 0; });
    fill();
    return true;
}

bool XbpBrowse::goTop()
{
    goTopBlock.eval({Value(self())});
    // The cursor's row is set before fill, which reads the page around the record the block moved
    // to.
    OnGui([this] { m_rowPos = 0; });
    fill();
    return true;
}

bool XbpBrowse::goBottom()
{
    goBottomBlock.eval({Value(self())});
    // At least 0, so a browse with no room still reads from row 0.
    OnGui([this] { m_rowPos = std::max(rowCount() - 1, 0); });
    fill();
    return true;
}

std::string XbpBrowse::cellText(int row, int col) const
{
    return OnGui([&] {
        // row and col are 1-based; anything out of range gives an empty string.
        if (row < 1 || row > int(m_rows.size())) return std::string();
        const auto& r = m_rows[std::size_t(row - 1)];
        return col >= 1 && col <= int(r.size()) ? r[std::size_t(col - 1)] : std::string();
    });
}

int XbpBrowse::rowAt(int y) const
{
    int top = 1 + m_headingHeight;
    if (y < top) return -1;
    int row = (y - top) / m_rowHeight;
    return row < int(m_rows.size()) ? row : -1;
}

void XbpBrowse::moveTo(int row)
{
    const long want = OnGui([&] {
        // The distance from the cursor row; a row outside those read, or the cursor's own, moves
        // nothing.
        return row < 0 || row >= int(m_rows.size()) || row == m_rowPos ? 0L : long(row) - long(m_rowPos);
    });
    if (want == 0) return;
    const long moved = skip(want);
    // The cursor moves only as far as the source did.
    OnGui([&] { m_rowPos += int(moved); });
    stable();
    marked();
}

// The 1-based row and column go as the event's first parameter.
void XbpBrowse::marked() { PostAppEvent(EVENT_ITEMMARKED, Value::list({rowPos(), colPos()}), {}, self()); }

bool XbpBrowse::scrollAction(int action, int value)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return down();
    case QAbstractSlider::SliderSingleStepSub: return up();
    case QAbstractSlider::SliderPageStepAdd: return pageDown();
    case QAbstractSlider::SliderPageStepSub: return pageUp();
    case QAbstractSlider::SliderToMinimum: return goTop();
    case QAbstractSlider::SliderToMaximum: return goBottom();
    case QAbstractSlider::SliderMove:
        if (!goPosBlock.isBlock()) return false;
        goPosBlock.eval({Value(value), Value(self())});
        // The block places the source for the thumb's value, and fullPage fills the page from
        // above if the source ends early.
        fill(true);  // a thumb dragged to the end shows a full last page, not one row
        return true;
    default: return false;
    }
}

void XbpBrowse::handleEvent(int nEvent, const Value& mp1, const Value& mp2)
{
    // Keeps the part alive through its callbacks.
    PartRef keep = self();
    // Rows asked for anew on the GUI thread's side are read by the thread that takes the browse's events.
    readIfAsked();
    switch (nEvent) {
    case EVENT_ITEMMARKED: runCallback(itemMarked, mp1, mp2); return;
    case EVENT_ITEMSELECTED: runCallback(itemSelected, mp1, mp2); return;
    case EVENT_BRWSCROLL:
        // EVENT_ITEMMARKED follows only when the action moved the cursor.
        if (scrollAction(mp1.toInt(), mp2.toInt())) marked();
        return;
    default: XbpWindow::handleEvent(nEvent, mp1, mp2);
    }
}

namespace {
// Input on the scroll bar is the bar's own.
bool onBar(const XbpWindow* part)
{
    // With no input receiver the input is the browse's.
    const QObject* receiver = detail::InputReceiver();
    return receiver && OnGui([&] {
        auto* w = browseWidget(part);
        return w && w->bar && receiver == w->bar;
    });
}
}  // namespace

bool XbpBrowse::keyPressed(int key)
{
    // Keys on the scroll bar get only the default handling.
    if (onBar(this)) return XbpWindow::keyPressed(key);
    bool moved = false;
    switch (key) {
    case KEY_DOWN: moved = down(); break;
    case KEY_UP: moved = up(); break;
    case KEY_PGDN: moved = pageDown(); break;
    case KEY_PGUP: moved = pageUp(); break;
    case KEY_PGUP + KEY_CTRL_FLAG:
    case KEY_HOME + KEY_CTRL_FLAG: moved = goTop(); break;
    case KEY_PGDN + KEY_CTRL_FLAG:
    case KEY_END + KEY_CTRL_FLAG: moved = goBottom(); break;
    // The column moves only inside 1..colCount; it never wraps to the other end.
    case KEY_LEFT: moved = colPos() > 1 && setColPos(colPos() - 1); break;
    case KEY_RIGHT: moved = colPos() < colCount() && setColPos(colPos() + 1); break;
    case KEY_ENTER:
        // Enter reports the current position and moves nothing, so no EVENT_ITEMMARKED follows.
        PostAppEvent(EVENT_ITEMSELECTED, Value::list({rowPos(), colPos()}), {}, self());
        return true;
    default: return XbpWindow::keyPressed(key);
    }
    if (moved) marked();
    return true;
}

bool XbpBrowse::buttonDown(MouseButton button, Point at, bool doubleClick)
{
    // A press on the bar is not handled here, so the bar takes it.
    if (onBar(this)) return false;
    // Other buttons are taken and do nothing.
    if (button != MouseButton::Left) return true;
    // The row and column under the pointer, by the size and the layout the GUI thread keeps.
    const auto [row, col] = OnGui([&] {
        int hit = -1;
        // Column edges add up from x = 1; a click past the last column keeps the current column.
        for (int c = 0, x = 1; c < colCount() && hit < 0; x += m_columns[std::size_t(c)]->width, ++c)
            if (at.x >= x && at.x < x + m_columns[std::size_t(c)]->width) hit = c;
        // at.y counts from the bottom and is turned to count from the top: height 200 and at.y 150
        // give y = 49, which with the top at 21 and rows of 18 is row 1.
        return std::pair{rowAt(m_size.h - 1 - at.y), hit};
    });
    if (doubleClick) {
        // A double click on any read row reports the cursor's current position, not the clicked
        // row.
        if (row >= 0) PostAppEvent(EVENT_ITEMSELECTED, Value::list({rowPos(), colPos()}), {}, self());
        return true;
    }
    const bool move = OnGui([&] {
        if (auto* w = browseWidget(this)) w->setFocus(Qt::MouseFocusReason);
        // The column changes even when the row stays; stable then repaints it without posting
        // EVENT_ITEMMARKED.
        if (col >= 0) m_colPos = col;
        return row >= 0 && row != m_rowPos;
    });
    if (move) moveTo(row);
    else stable();
    return true;
}

// False for input on the bar, as in buttonDown; true everywhere else.
bool XbpBrowse::buttonUp(MouseButton, Point) { return !onBar(this); }

bool XbpBrowse::pointerMoved(Point) { return !onBar(this); }

bool XbpBrowse::wheelTurned(Point, int delta)
{
    if (onBar(this)) return false;
    // One step per 40 units, at least one: a delta of 120 moves up three rows, a negative delta
    // moves down.
    int steps = std::max(1, std::abs(delta) / 40);
    bool moved = false;
    // Steps go on after one fails; a single EVENT_ITEMMARKED follows if any of them moved.
    for (int i = 0; i < steps; ++i) moved = (delta > 0 ? up() : down()) || moved;
    if (moved) marked();
    return true;
}

}  // namespace rt
