// The runtime's combo box: an entry field with a list of items. Types:
//   XBPCOMBO_SIMPLE        the list is always shown below the field
//   XBPCOMBO_DROPDOWN      an editable field; the list drops down
//   XBPCOMBO_DROPDOWNLIST  the field shows the marked item only; the list drops down
// The size given to create() includes the dropped-down list: the field lies at
// the top of that rectangle, and the list takes the rest when it drops down.
// Its list part (listBox()) holds the items and runs itemMarked/itemSelected.
#pragma once

#include <string>

#include "gui/XbpEntryField.h"
#include "gui/XbpListBox.h"

namespace rt {

class XbpComboBox : public XbpEntryField {
    RT_CLASS(XbpComboBox, XbpEntryField)
public:
    XbpComboBox();

    int type = XBPCOMBO_DROPDOWN;         // read by create()
    int markMode = XBPLISTBOX_MM_SINGLE;  // read by create()
    bool editable = true;                 // the field of the editable types takes typing
    int bufferLength = 32;
    // dataLink: a number is the marked item's number; a text is the field's text.

    std::shared_ptr<XbpListBox> listBox() const { return m_list; }

    int addItem(const std::string& text) { return m_list->addItem(text); }
    int delItem(int n) { return m_list->delItem(n); }
    std::string getItem(int n) const { return m_list->getItem(n); }
    bool clear() { return m_list->clear(); }
    int numItems() const { return m_list->numItems(); }

    // A number marks that item; a text marks the item of that text and, in the
    // editable types, shows it in the field. Without argument: what dataLink gives.
    bool setData(const Value& value = {});
    // getData(): the drop-down list answers the marked item's number (0 for
    // none), the other types the field's text; written through dataLink.
    // The field's text.
    std::string editBuffer() const;
    // Height of the field without the list.
    int fieldHeight() const;

    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override;

protected:
    void applyGeometry() override;
    Value shownData() override;
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    void applyLook() override;
    bool keyPressed(int key) override;
    bool wheelTurned(Point at, int delta) override;
    // The keyboard callback sees the field with its key.
    bool keyCallbackAfterWidget() const override { return true; }

private:
    std::shared_ptr<XbpListBox> m_list;
};

}  // namespace rt
