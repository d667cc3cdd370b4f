/*
 * Shows the runtime's font dialog with the library's defaults and answers the font it returns.
 * Unless the parent is an XbpCRT, a presentation space is needed: either the caller's, or the
 * parent's own, locked for the time of the dialog.
 */
#include "dialogs/KvFontDialog.h"

#include "gui/App.h"
#include "gui/XbpFontDialog.h"

using namespace rt;

namespace kv {

FontRef KvFontDialog(const PartRef& oParent, const PartRef& oOwner, const PresSpaceRef& oScreenPS,
                     const PresSpaceRef& oPrinterPS, std::optional<Point> aPos, const std::string& cFont)
{
    PartRef parent = oParent ? oParent : SetAppWindow();
    PartRef owner = oOwner ? oOwner : parent;
    PresSpaceRef screen;
    bool locked = false;
    if (parent && parent->className() != "XbpCRT") {
        screen = oScreenPS;
        if (!screen) {
            // The parent window's own space, for the time of the dialog.
            screen = parent->lockPS();
            locked = true;
        }
    }
    auto dlg = std::make_shared<XbpFontDialog>(parent, owner, screen, oPrinterPS, aPos);
    dlg->familyName = cFont.empty() ? "Times New Roman" : cFont;
    dlg->create();
    FontRef font = dlg->display();
    dlg->destroy();
    // Only a space locked here is released; a caller's oScreenPS is left alone.
    if (locked) parent->unlockPS();
    return font;
}

}  // namespace kv
