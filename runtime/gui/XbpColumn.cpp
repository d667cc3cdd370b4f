#include "gui/XbpColumn.h"

#include "gui/XbpBrowse.h"

namespace rt {

namespace {
Value swap(Value& slot, const Value& v)
{
    Value old = slot;
    slot = v;
    return old;
}
}  // namespace

Value XbpCellGroup::setFontCompoundName(const Value& name)
{
    if (name.isNil()) return m_font;
    Value old = swap(m_font, name);
    if (m_column) m_column->changed();
    return old;
}

Value XbpCellGroup::setColorFG(const Value& color)
{
    if (color.isNil()) return m_fg;
    Value old = swap(m_fg, color);
    if (m_column) m_column->changed();
    return old;
}

Value XbpCellGroup::setColorBG(const Value& color)
{
    if (color.isNil()) return m_bg;
    Value old = swap(m_bg, color);
    if (m_column) m_column->changed();
    return old;
}

XbpColumn::XbpColumn(const PresParams& pp)
    : dataArea(std::make_shared<XbpCellGroup>(this)), headingArea(std::make_shared<XbpCellGroup>(this))
{
    Value v;
    if ((v = PresParamValue(pp, XBP_PP_COL_HA_CAPTION)).isText()) heading = v.text();
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_COLWIDTH)).isNumber()) width = v.toInt();
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_ROWHEIGHT)).isNumber()) rowHeight = v.toInt();
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_ALIGN)).isNumber()) align = v.toInt();
    if ((v = PresParamValue(pp, XBP_PP_COL_HA_ALIGN)).isNumber()) headingAlign = v.toInt();
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_ROWSEPARATOR)).isNumber()) rowSeparator = v.toInt() != 0;
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_FGCLR)).isNumber()) dataArea->m_fg = v;
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_BGCLR)).isNumber()) dataArea->m_bg = v;
    if ((v = PresParamValue(pp, XBP_PP_FGCLR)).isNumber()) m_fg = v;
    if ((v = PresParamValue(pp, XBP_PP_BGCLR)).isNumber()) m_bg = v;
    if ((v = PresParamValue(pp, XBP_PP_COMPOUNDNAME)).isText()) m_font = v;
}

std::shared_ptr<XbpColumn> XbpColumn::create() { return std::static_pointer_cast<XbpColumn>(shared_from_this()); }

Value XbpColumn::setFontCompoundName(const Value& name)
{
    if (name.isNil()) return m_font;
    Value old = swap(m_font, name);
    changed();
    return old;
}

Value XbpColumn::setColorFG(const Value& color)
{
    if (color.isNil()) return m_fg;
    Value old = swap(m_fg, color);
    changed();
    return old;
}

Value XbpColumn::setColorBG(const Value& color)
{
    if (color.isNil()) return m_bg;
    Value old = swap(m_bg, color);
    changed();
    return old;
}

void XbpColumn::changed()
{
    if (m_browse) m_browse->lookChanged();
}

Value XbpColumn::fontOf(const XbpCellGroup& area) const { return area.m_font.isNil() ? m_font : area.m_font; }
Value XbpColumn::fgOf(const XbpCellGroup& area) const { return area.m_fg.isNil() ? m_fg : area.m_fg; }
Value XbpColumn::bgOf(const XbpCellGroup& area) const { return area.m_bg.isNil() ? m_bg : area.m_bg; }

}  // namespace rt
