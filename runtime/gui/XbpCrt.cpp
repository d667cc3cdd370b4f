/*
 * Keeps a grid of text rows, each row a string of m_cols characters, and shows it in a Qt widget
 * that paints the rows in one font over the background colour. Writes and clears change the grid
 * inside OnGui and then ask the widget to repaint. The window's pixel size is the cell size times
 * the rows and columns.
 */
#include "gui/XbpCrt.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "gra/QtText.h"
#include "gra/StylePainter.h"
#include "gra/FontMap.h"
#include "gui/Native.h"
#include "sys/Text.h"

namespace rt {

namespace {
class CrtWidget : public QWidget {
public:
    // WA_OpaquePaintEvent tells Qt that a paint covers every pixel, which paintEvent does by
    // filling the whole rect first.
    CrtWidget(XbpCrt* part, QWidget* parent) : QWidget(parent), m_part(part) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Unless a foreground colour has been set as a number, text is drawn pale grey rather than
        // in the effective colour.
        const int fg = m_part->setColorFG().isNumber() ? m_part->effectiveColorFG() : GRA_CLR_PALEGRAY;
        p.fillRect(rect(), QtColor(m_part->effectiveColorBG()));
        p.setPen(QtColor(fg));
        p.setFont(font());
        Size cell = m_part->cellSize();
        int ascent = QFontMetrics(font()).ascent();
        const auto& screen = m_part->screen();
        // Each row's baseline sits ascent pixels below the top of its cell: with 16-pixel cells
        // and an ascent of 12, row 2 draws at y 44.
        for (std::size_t r = 0; r < screen.size(); ++r)
            p.drawText(0, int(r) * cell.h + ascent, detail::QText(screen[r]));
        // The layer is painted last, so it lies over the text.
        detail::PartAccess::paintLayer(m_part, p);
    }

private:
    XbpCrt* m_part;
};
}  // namespace

// Rows and columns below 1 become 1, and every row starts as m_cols blanks.
XbpCrt::XbpCrt(int rows, int cols)
    : m_rows(std::max(rows, 1)), m_cols(std::max(cols, 1)), m_screen(std::size_t(m_rows), std::string(std::size_t(m_cols), ' '))
{
}

detail::WidgetRef XbpCrt::createWidget(detail::WidgetRef parentWidget)
{
    auto* w = new CrtWidget(this, parentWidget);
    w->setFont(QFontFromCompound(fontName, QApplication::font()));
    w->setWindowTitle(detail::QText(title));
    w->setFocusPolicy(Qt::StrongFocus);
    return w;
}

Size XbpCrt::cellSize() const
{
    return OnGui([this] {
        // Once the widget exists, its font is measured; before that, the font fontName names, with
        // the application font as the fallback.
        QFontMetrics fm(detail::WidgetOf(this) ? detail::WidgetOf(this)->font() : QFontFromCompound(fontName, QApplication::font()));
        return Size{fm.horizontalAdvance(QLatin1Char('M')), fm.height()};
    });
}

PartRef XbpCrt::doCreate(const CreateArgs& args)
{
    Size cell = cellSize();
    CreateArgs a = args;
    // For example, cells of 8 by 16 pixels at 25 rows and 80 columns give a 640 by 400 window.
    a.size = Size{cell.w * m_cols, cell.h * m_rows};
    return XbpWindow::doCreate(a);
}

void XbpCrt::setTitle(const std::string& t)
{
    OnGui([&] {
        title = t;
        if (QWidget* w = detail::WidgetOf(this)) w->setWindowTitle(detail::QText(t));
    });
}

void XbpCrt::dispOutAt(int row, int col, std::string_view text)
{
    OnGui([&] {
        // A negative column is allowed: the characters that would fall before column 0 are read
        // and dropped.
        if (row < 0 || row >= m_rows || col >= m_cols) return;
        // A cell holds a character, not a byte.
        std::string& line = m_screen[std::size_t(row)];
        std::u32string cells;
        for (std::size_t i = 0; i < line.size();) cells += NextChar(line, i);
        long c = col;
        // For example, with 80 columns, col -2 and text "abcd", a and b are skipped, c lands in
        // column 0 and d in column 1; at col 78 only a and b are written.
        for (std::size_t i = 0; i < text.size() && c < m_cols; ++c) {
            char32_t ch = NextChar(text, i);
            if (c >= 0) cells[std::size_t(c)] = ch;
        }
        line.clear();
        for (char32_t ch : cells) AppendChar(line, ch);
        if (QWidget* w = detail::WidgetOf(this)) w->update();
    });
}

std::string XbpCrt::rowText(int row) const
{
    return OnGui([&] {
        // A row outside the grid yields an empty string.
        return row >= 0 && row < m_rows ? m_screen[std::size_t(row)] : std::string();
    });
}

void XbpCrt::clear()
{
    OnGui([&] {
        for (auto& line : m_screen) line.assign(std::size_t(m_cols), ' ');
        if (QWidget* w = detail::WidgetOf(this)) w->update();
    });
}

}  // namespace rt
