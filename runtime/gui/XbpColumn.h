// A column of a browse: a heading and the cells its data link gives for each
// row. Presentation keys (XBP_PP_COL_...): 123 heading, 106 width in pixels,
// 107 row height, 101/102 cell colours, 110 cell alignment, 121 heading
// alignment, 114 lines between rows.
#pragma once

#include <memory>
#include <string>

#include <optional>

#include "gui/Events.h"
#include "gui/Geometry.h"

namespace rt {

class XbpBrowse;
class XbpColumn;

// The cells of one area of a column (its data area or its heading).
class XbpCellGroup : public Object {
    RT_CLASS(XbpCellGroup, Object)
public:
    explicit XbpCellGroup(XbpColumn* column) : m_column(column) {}
    // With an argument: set and repaint, answer the previous setting; without: the setting.
    Value setFontCompoundName(const Value& name = {});
    Value setColorFG(const Value& color = {});
    Value setColorBG(const Value& color = {});

private:
    friend class XbpColumn;
    friend class XbpBrowse;
    XbpColumn* m_column;
    Value m_font, m_fg, m_bg;
};

class XbpColumn : public Object {
    RT_CLASS(XbpColumn, Object)
public:
    explicit XbpColumn(const PresParams& pp = {});
    // As the runtime's new(): only the presentation parameters are used.
    XbpColumn(const PartRef& parent, const PartRef& owner, std::optional<Point> pos, std::optional<Size> size,
              const PresParams& pp)
        : XbpColumn(pp)
    {
    }

    Value dataLink;  // a block: the cell's value at the data source's current record
    std::string heading;
    int width = 80;
    int rowHeight = 0;  // 0: from the font
    int align = 0;      // 0 left, 1 centre, 2 right
    int headingAlign = 0;
    bool rowSeparator = false;
    std::shared_ptr<XbpCellGroup> dataArea, headingArea;

    std::shared_ptr<XbpColumn> create();
    // The whole column's font and colours (heading and cells), unless an area sets its own.
    Value setFontCompoundName(const Value& name = {});
    Value setColorFG(const Value& color = {});
    Value setColorBG(const Value& color = {});

    // Layer only.
    void attach(XbpBrowse* browse) { m_browse = browse; }
    XbpBrowse* browse() const { return m_browse; }
    void changed();  // a look changed: the browse repaints
    // What an area is drawn with: its own setting, else the column's, else NIL.
    Value fontOf(const XbpCellGroup& area) const;
    Value fgOf(const XbpCellGroup& area) const;
    Value bgOf(const XbpCellGroup& area) const;

private:
    XbpBrowse* m_browse = nullptr;
    Value m_font, m_fg, m_bg;
};

using ColumnRef = std::shared_ptr<XbpColumn>;

}  // namespace rt
