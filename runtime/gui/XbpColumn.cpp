/*
 * Keeps a column's presentation settings and those of its two cell areas; every stored setting is
 * the GUI thread's. Every setter goes through Set, which reads or swaps the value on the GUI
 * thread and then asks the attached browse to repaint. The constructor takes its settings from
 * presentation parameters and skips any key whose value is of the wrong kind. The fontOf, fgOf and
 * bgOf lookups let an area's own setting win over the column's.
 */
#include "gui/XbpColumn.h"

#include <utility>

#include "gui/GuiThread.h"
#include "gui/XbpBrowse.h"

namespace rt {

namespace {
// A setting is the GUI thread's, which paints with it: set there, repainted after.
Value Set(Value& slot, const Value& v, XbpColumn* column)
{
    // A NIL argument only asks: the current setting is answered and nothing repaints.
    if (v.isNil()) return OnGui([&] { return slot; });
    Value old = OnGui([&] { return std::exchange(slot, v); });
    // The repaint is asked for only after the GUI-thread swap has finished; a null column skips
    // it.
    if (column) column->changed();
    return old;
}
}  // namespace

Value XbpCellGroup::setFontCompoundName(const Value& name) { return Set(m_font, name, m_column); }
Value XbpCellGroup::setColorFG(const Value& color) { return Set(m_fg, color, m_column); }
Value XbpCellGroup::setColorBG(const Value& color) { return Set(m_bg, color, m_column); }

// Both areas point back at this column through a raw pointer, so their setters repaint through it.
// Each presentation key is used only when its value has the expected kind; otherwise the default
// stays.
XbpColumn::XbpColumn(const PresParams& pp)
    : dataArea(std::make_shared<XbpCellGroup>(this)), headingArea(std::make_shared<XbpCellGroup>(this))
{
    Value v;
    if ((v = PresParamValue(pp, XBP_PP_COL_HA_CAPTION)).isText()) heading = v.text();
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_COLWIDTH)).isNumber()) width = v.toInt();
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_ROWHEIGHT)).isNumber()) rowHeight = v.toInt();
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_ALIGN)).isNumber()) align = v.toInt();
    if ((v = PresParamValue(pp, XBP_PP_COL_HA_ALIGN)).isNumber()) headingAlign = v.toInt();
    // Any non-zero number turns the separator on.
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_ROWSEPARATOR)).isNumber()) rowSeparator = v.toInt() != 0;
    // The cell colour keys go to the data area only, while the plain colour keys go to the whole
    // column, heading included.
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_FGCLR)).isNumber()) dataArea->m_fg = v;
    if ((v = PresParamValue(pp, XBP_PP_COL_DA_BGCLR)).isNumber()) dataArea->m_bg = v;
    if ((v = PresParamValue(pp, XBP_PP_FGCLR)).isNumber()) m_fg = v;
    if ((v = PresParamValue(pp, XBP_PP_BGCLR)).isNumber()) m_bg = v;
    if ((v = PresParamValue(pp, XBP_PP_COMPOUNDNAME)).isText()) m_font = v;
}

std::shared_ptr<XbpColumn> XbpColumn::create() { return std::static_pointer_cast<XbpColumn>(shared_from_this()); }

Value XbpColumn::setFontCompoundName(const Value& name) { return Set(m_font, name, this); }
Value XbpColumn::setColorFG(const Value& color) { return Set(m_fg, color, this); }
Value XbpColumn::setColorBG(const Value& color) { return Set(m_bg, color, this); }

void XbpColumn::changed()
{
    // The browse pointer is read on the GUI thread, then lookChanged is called from the calling
    // thread.
    if (XbpBrowse* browse = OnGui([this] { return m_browse; })) browse->lookChanged();
}

// For example, an area without a font of its own takes the column's, and gets NIL when neither
// sets one.
Value XbpColumn::fontOf(const XbpCellGroup& area) const { return area.m_font.isNil() ? m_font : area.m_font; }
Value XbpColumn::fgOf(const XbpCellGroup& area) const { return area.m_fg.isNil() ? m_fg : area.m_fg; }
Value XbpColumn::bgOf(const XbpCellGroup& area) const { return area.m_bg.isNil() ? m_bg : area.m_bg; }

}  // namespace rt
