#include "gui/XbpCrt.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "gra/StylePainter.h"
#include "gra/FontMap.h"
#include "gui/Native.h"
#include "gui/QtText.h"
#include "sys/Text.h"

namespace rt {

namespace {
class CrtWidget : public QWidget {
public:
    CrtWidget(XbpCrt* part, QWidget* parent) : QWidget(parent), m_part(part) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int fg = m_part->setColorFG().isNumber() ? m_part->effectiveColorFG() : GRA_CLR_PALEGRAY;
        p.fillRect(rect(), QtColor(m_part->effectiveColorBG()));
        p.setPen(QtColor(fg));
        p.setFont(font());
        Size cell = m_part->cellSize();
        int ascent = QFontMetrics(font()).ascent();
        const auto& screen = m_part->screen();
        for (std::size_t r = 0; r < screen.size(); ++r)
            p.drawText(0, int(r) * cell.h + ascent, detail::QText(screen[r]));
        m_part->paintLayer(p);
    }

private:
    XbpCrt* m_part;
};
}  // namespace

XbpCrt::XbpCrt(int rows, int cols)
    : m_rows(std::max(rows, 1)), m_cols(std::max(cols, 1)), m_screen(std::size_t(m_rows), std::string(std::size_t(m_cols), ' '))
{
}

QWidget* XbpCrt::createWidget(QWidget* parentWidget)
{
    auto* w = new CrtWidget(this, parentWidget);
    w->setFont(QFontFromCompound(fontName, QApplication::font()));
    w->setWindowTitle(detail::QText(title));
    w->setFocusPolicy(Qt::StrongFocus);
    return w;
}

Size XbpCrt::cellSize() const
{
    return detail::OnGui([this] {
        QFontMetrics fm(widget() ? widget()->font() : QFontFromCompound(fontName, QApplication::font()));
        return Size{fm.horizontalAdvance(QLatin1Char('M')), fm.height()};
    });
}

PartRef XbpCrt::create(const PartRef& parent, const PartRef& owner, std::optional<Point> pos, std::optional<Size>,
                       const PresParams& pp, std::optional<bool> visible)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return create(parent, owner, pos, {}, pp, visible); });
    Size cell = cellSize();
    return XbpWindow::create(parent, owner, pos, Size{cell.w * m_cols, cell.h * m_rows}, pp, visible);
}

void XbpCrt::setTitle(const std::string& t)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { setTitle(t); });
    title = t;
    if (QWidget* w = widget()) w->setWindowTitle(detail::QText(t));
}

void XbpCrt::dispOutAt(int row, int col, std::string_view text)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { dispOutAt(row, col, text); });
    if (row < 0 || row >= m_rows || col >= m_cols) return;
    // A cell holds a character, not a byte.
    std::string& line = m_screen[std::size_t(row)];
    std::u32string cells;
    for (std::size_t i = 0; i < line.size();) cells += NextChar(line, i);
    long c = col;
    for (std::size_t i = 0; i < text.size() && c < m_cols; ++c) {
        char32_t ch = NextChar(text, i);
        if (c >= 0) cells[std::size_t(c)] = ch;
    }
    line.clear();
    for (char32_t ch : cells) AppendChar(line, ch);
    if (QWidget* w = widget()) w->update();
}

std::string XbpCrt::rowText(int row) const
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return rowText(row); });
    return row >= 0 && row < m_rows ? m_screen[std::size_t(row)] : std::string();
}

void XbpCrt::clear()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { clear(); });
    for (auto& line : m_screen) line.assign(std::size_t(m_cols), ' ');
    if (QWidget* w = widget()) w->update();
}

}  // namespace rt
