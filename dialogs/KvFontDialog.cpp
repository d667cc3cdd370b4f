#include "dialogs/KvFontDialog.h"

#include "gra/WindowDevice.h"
#include "gui/App.h"
#include "gui/XbpFontDialog.h"

using namespace rt;

namespace kv {

FontRef KvFontDialog(const PartRef& oParent, const PartRef& oOwner, const PresSpaceRef& oScreenPS,
                     const PresSpaceRef& oPrinterPS, Point aPos, const std::string& cFont)
{
    PartRef parent = oParent ? oParent : SetAppWindow();
    PartRef owner = oOwner ? oOwner : parent;
    PresSpaceRef screen, made;
    if (parent && parent->className() != "XbpCRT" && parent->className() != "XbpCrt") {
        screen = oScreenPS;
        if (!screen) {
            made = std::make_shared<XbpPresSpace>();
            made->create(parent->winDevice());
            screen = made;
        }
    }
    auto dlg = std::make_shared<XbpFontDialog>(parent, owner, screen, oPrinterPS, aPos);
    dlg->familyName = cFont.empty() ? "Times New Roman" : cFont;
    dlg->create();
    FontRef font = dlg->display();
    dlg->destroy();
    if (made) made->destroy();
    return font;
}

}  // namespace kv
