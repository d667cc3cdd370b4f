// Menus: a dialog's menu bar and pop-up menus. Choosing an item posts
// EVENT_MENUSELECT to the menu; the item's block runs when a loop dispatches it.
#pragma once

#include <string>
#include <vector>

#include "gui/XbpWindow.h"

namespace rt {

class XbpDialog;

class XbpMenu : public XbpWindow {
    RT_CLASS(XbpMenu, XbpWindow)
public:
    enum Style { StyleText = 0, StyleSeparator = XBPMENUBAR_MIS_SEPARATOR };
    struct Item {
        Value caption;  // a text with "~" before the mnemonic, or a submenu
        Value block;    // gets (item number, NIL, menu)
        int style = StyleText;
        int attribute = 0;
    };

    std::string title;  // "~" before the mnemonic, as in item captions
    Callback itemSelected;

    // Appends an item; answers the number of items.
    int addItem(const Item& item);
    int addItem(const Value& caption, const Value& block = {}, int style = StyleText, int attribute = 0)
    {
        return addItem(Item{caption, block, style, attribute});
    }
    int numItems() const { return int(m_items.size()); }
    const Item& getItem(int n) const { return m_items.at(n - 1); }
    void setName(int n) { m_name = n; }
    int getName() const { return m_name; }
    // Opens the menu at a position of `owner` (bottom-left coordinates); does not wait.
    bool popup(const PartRef& owner, Point pos);
    // The same with a default item (1-based, 0 none), shown as the menu's
    // default, and the pop-up control flags (kept: positions are always the
    // owner's, the menu always opens with its top-left corner at pos).
    bool popUp(const PartRef& owner, Point pos, int defaultItem = 0, int controlFlags = 0);
    int popUpFlags() const { return m_popUpFlags; }
    int defaultItem() const { return m_defaultItem; }

    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override;

    // "~Open" -> "&Open"
    static std::string mnemonicText(const std::string& caption);

protected:
    PartRef doCreate(const CreateArgs& args) override;
    bool doShow() override { return true; }
    void applyGeometry() override {}
    bool routesInput() const override { return false; }
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    void addNative(const Item& item, int number);

    std::vector<Item> m_items;
    int m_name = 0;
    int m_popUpFlags = 0;
    int m_defaultItem = 0;
};

class XbpMenuBar : public XbpMenu {
    RT_CLASS(XbpMenuBar, XbpMenu)
public:
    // Layer only: made by XbpDialog::menuBar().
    void attachTo(XbpDialog& dialog);

protected:
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
};

}  // namespace rt
