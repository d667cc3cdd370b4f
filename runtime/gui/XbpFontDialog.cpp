#include "gui/XbpFontDialog.h"

#include "gra/FontMap.h"
#include "gui/SystemDialogs.h"

namespace rt {

XbpFontDialog::XbpFontDialog(PartRef parent, PartRef owner, PresSpaceRef screenPS, PresSpaceRef printerPS, Point)
    : m_owner(owner ? owner : parent), m_screenPS(std::move(screenPS)), m_printerPS(std::move(printerPS))
{
}

XbpFontDialog& XbpFontDialog::create() { return *this; }

void XbpFontDialog::destroy()
{
    m_owner.reset();
    m_screenPS.reset();
    m_printerPS.reset();
}

FontRef XbpFontDialog::display(int)
{
    DialogRequest r;
    r.kind = DialogKind::Font;
    r.owner = m_owner;
    r.title = title;
    r.familyName = familyName;
    r.pointSize = nominalPointSize;
    DialogAnswer a = ShowSystemDialog(r);
    if (!a.accepted) return nullptr;
    auto font = std::make_shared<XbpFont>(m_printerPS ? m_printerPS : m_screenPS);
    if (!font->create(a.font)) return nullptr;
    // The face with its style words: the size is nominalPointSize's.
    if (auto chosen = ParseCompoundName(a.font)) {
        chosen->pointSize = 0;
        font->compoundName = MakeCompoundName(*chosen);
    }
    font->underScore = a.underScore;
    font->strikeOut = a.strikeOut;
    return font;
}

}  // namespace rt
