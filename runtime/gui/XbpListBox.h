// The runtime's list box, and the list part of a combo box.
//
// Items are numbered from 1. Marking an item (a click, the arrow keys) runs
// `itemMarked` with the item's number; a double click or Enter runs
// `itemSelected`. Changes made by calls run no callback.
#pragma once

#include <string>
#include <vector>

#include "gui/XbpWindow.h"

namespace rt {

class XbpComboBox;

class XbpListBox : public XbpWindow {
    RT_CLASS(XbpListBox, XbpWindow)
public:
    int markMode = XBPLISTBOX_MM_SINGLE;  // read by create()
    bool horizScroll = false;
    bool vertScroll = true;
    Value dataLink;  // a block: read by setData() without argument, written by getData() with the numbers
    Callback itemMarked, itemSelected;

    int addItem(const std::string& text);  // answers the number of items
    int insItem(int n, const std::string& text);
    int delItem(int n);  // answers the number of items left
    std::string getItem(int n) const;
    bool setItem(int n, const std::string& text);
    bool clear();
    int numItems() const;

    // The numbers of the marked items, ascending; written through dataLink.
    Value getData();
    // A number or an array of numbers marks those items; without argument the
    // numbers dataLink gives. Other items are unmarked.
    bool setData(const Value& marked = {});
    // First item shown.
    int getTopItem() const;
    bool setTopItem(int n);

    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override;

    // The combo box this list is the list part of; null for a list box of its own.
    XbpComboBox* combo() const { return m_combo; }

    // Layer only.
    void attachToCombo(XbpComboBox* combo) { m_combo = combo; }
    bool quiet() const { return m_quiet > 0; }

protected:
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    int defaultColorBG() const override { return SYSCLR_EDITBG; }
    void applyLook() override;
    bool keyPressed(int key) override;

private:
    struct Quiet;
    void keepUnmarked(int before);

    XbpComboBox* m_combo = nullptr;
    int m_quiet = 0;
};

}  // namespace rt
