// The runtime's text console window: rows and columns of characters in the
// fixed-pitch terminal font, in a top-level window of its own. Its class
// name is "XbpCRT".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui/XbpWindow.h"

namespace rt {

class XbpCrt : public XbpWindow {
public:
    std::string className() const override { return "XbpCRT"; }
    bool isDerivedFrom(std::string_view n) const override { return iequals(n, "XbpCRT") || XbpWindow::isDerivedFrom(n); }

    explicit XbpCrt(int rows = 25, int cols = 80);

    std::string title;
    std::string fontName = "10.Terminal";

    void setTitle(const std::string& t);

    int maxRow() const { return m_rows - 1; }
    int maxCol() const { return m_cols - 1; }
    // Writes text from row, col (0-based) on; what passes the line's end is cut off.
    void dispOutAt(int row, int col, std::string_view text);
    // The characters of a row, trailing blanks included.
    std::string rowText(int row) const;
    void clear();
    // Pixel size of one character cell.
    Size cellSize() const;

    // Layer only.
    const std::vector<std::string>& screen() const { return m_screen; }

protected:
    // The window's size follows from the rows, the columns and the font; the size argument is not used.
    PartRef doCreate(const CreateArgs& args) override;
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    int defaultColorBG() const override { return GRA_CLR_BLACK; }

private:
    int m_rows, m_cols;
    std::vector<std::string> m_screen;  // one byte per cell
};

}  // namespace rt
