/*
 * Builds the bar's ready-made parts and runs its pop-up menu. The three factories read optional
 * caption, alignment, option and font settings from aCaption and apply them around one create call
 * with the caller's arguments. KvVline and KvHline produce the same recessed static. popmenu
 * builds a menu on its owner, pops it up and blocks in the event loop until that loop returns,
 * then destroys the menu.
 */
#include "buttons/KvBarItems.h"

#include "Kv.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"
#include "gui/XbpMenu.h"

namespace kv {

using rt::Empty;
using rt::Value;

std::shared_ptr<rt::XbpSLE> KvSLE(const rt::PartRef& oParent, const rt::PartRef& oOwner,
                                  std::optional<rt::Point> aPos, std::optional<rt::Size> aSize,
                                  const rt::PresParams& aPresParam, std::optional<bool> lVisible,
                                  const Value& aCaption)
{
    auto field = std::make_shared<rt::XbpSLE>();
    // An empty aCaption skips both the settings and setData, so the field starts with the
    // runtime's defaults.
    const bool given = !Empty(aCaption);
    if (given) {
        // Alignment and font are set before create, and the text only after it.
        if (!Empty(aCaption.at(1))) field->align = aCaption.at(1).toInt();
        if (!Empty(aCaption.at(2))) field->setFontCompoundName(aCaption.at(2));
    }
    field->create(oParent, oOwner, aPos, aSize, aPresParam, lVisible);
    // Element 0 is the field's text. Elements 1 and 2 were read above.
    if (given) field->setData(aCaption.at(0));
    return field;
}

std::shared_ptr<rt::XbpStatic> KvText(const rt::PartRef& oParent, const rt::PartRef& oOwner,
                                      std::optional<rt::Point> aPos, std::optional<rt::Size> aSize,
                                      const rt::PresParams& aPresParam, std::optional<bool> lVisible,
                                      const Value& aCaption)
{
    auto text = std::make_shared<rt::XbpStatic>();
    if (!Empty(aCaption)) {
        if (!Empty(aCaption.at(0))) text->caption = aCaption.at(0);
        if (!Empty(aCaption.at(1))) text->options = aCaption.at(1).toInt();
        if (!Empty(aCaption.at(2))) text->setFontCompoundName(aCaption.at(2));
    }
    text->create(oParent, oOwner, aPos, aSize, aPresParam, lVisible);
    return text;
}

KvStaticRef KvVline(const rt::PartRef& oParent, const rt::PartRef& oOwner, std::optional<rt::Point> aPos,
                    std::optional<rt::Size> aSize, const rt::PresParams& aPresParam, std::optional<bool> lVisible)
{
    auto line = std::make_shared<KvStatic>();
    line->init();
    line->type = XBPSTATIC_TYPE_RECESSEDRECT;
    line->create(oParent, oOwner, aPos, aSize, aPresParam, lVisible);
    return line;
}

KvStaticRef KvHline(const rt::PartRef& oParent, const rt::PartRef& oOwner, std::optional<rt::Point> aPos,
                    std::optional<rt::Size> aSize, const rt::PresParams& aPresParam, std::optional<bool> lVisible)
{
    // The size alone decides the direction, so a horizontal line is just a call to KvVline.
    return KvVline(oParent, oOwner, aPos, aSize, aPresParam, lVisible);
}

bool popmenu(rt::PartRef oOwner, const Value& aMenArray)
{
    // With no owner given, the menu goes on the part that currently has the focus.
    if (!oOwner) oOwner = rt::SetAppFocus();
    auto menu = std::make_shared<rt::XbpMenu>();
    menu->create(oOwner);
    if (aMenArray.isArray())
        for (const Value& pair : *aMenArray.array()) menu->addItem(pair.at(0), pair.at(1));
    menu->popup(oOwner, {1, 1});

    // Blocks until the loop returns. The menu stays alive for the whole time its items can be
    // chosen.
    rt::RunEventLoop();
    // Each pop-up makes a new menu on its owner: one left behind per call would pile up.
    menu->destroy();
    return true;
}

}  // namespace kv
