/*
 * Wraps the system font dialog. Construction stores the parent, the owner (defaulting to the
 * parent) and the presentation spaces. display() builds a request, shows it, and turns an accepted
 * answer into a new font. destroy() drops the stored references.
 */
#include "gui/XbpFontDialog.h"

#include <QWidget>

#include "gra/FontMap.h"
#include "gui/App.h"
#include "gui/Native.h"
#include "gui/SystemDialogs.h"

namespace rt {

XbpFontDialog::XbpFontDialog(PartRef parent, PartRef owner, PresSpaceRef screenPS, PresSpaceRef printerPS,
                             std::optional<Point> pos)
    : m_parent(parent), m_owner(owner ? owner : parent), m_screenPS(std::move(screenPS)),
      m_printerPS(std::move(printerPS)), m_pos(pos)
{
}

XbpFontDialog& XbpFontDialog::create() { return *this; }

void XbpFontDialog::destroy()
{
    m_parent.reset();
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
    if (m_pos) {
        const PartRef parent = m_parent ? m_parent : SetAppWindow();
        r.position = OnGui([&]() -> std::optional<Point> {
            QWidget* w = parent ? detail::WidgetOf(parent) : nullptr;
            if (!w) return std::nullopt;
            // m_pos counts up from the parent's bottom while Qt counts down from the top, so y is
            // flipped in the widget and again on the desktop: m_pos y 10 in a 300-high widget
            // becomes local y 290.
            const QPoint corner = w->mapToGlobal(QPoint(m_pos->x, w->height() - m_pos->y));
            return Point{corner.x(), AppDesktop()->currentSize().h - corner.y()};
        });
    }
    DialogAnswer a = ShowSystemDialog(r);
    // A cancelled dialog, or a font that fails to create, yields null.
    if (!a.accepted) return nullptr;
    // The printer presentation space is preferred over the screen one.
    auto font = std::make_shared<XbpFont>(m_printerPS ? m_printerPS : m_screenPS);
    // Set before create: the font draws with the effects it reports.
    font->underScore = a.underScore;
    font->strikeOut = a.strikeOut;
    if (!font->create(a.font)) return nullptr;
    // The face with its style words: the size is nominalPointSize's.
    if (auto chosen = ParseCompoundName(a.font)) {
        chosen->pointSize = 0;
        font->compoundName = MakeCompoundName(*chosen);
    }
    return font;
}

}  // namespace rt
