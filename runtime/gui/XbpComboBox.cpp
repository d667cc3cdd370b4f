/*
 * Builds a combo box's native widget according to its type. The simple type gets a SimpleCombo, a
 * line edit over a list view that is always shown; the other types get a Qt combo box. The items
 * live in an XbpListBox owned by the combo, whose list part is wired to whichever widget is made,
 * and the detail helpers find the model, view and entry of either kind. For the drop-down types,
 * geometry gives the widget only the field's height and derives how many rows the drop-down shows.
 * Reads of the widgets go through OnGui on the GUI thread.
 */
#include "gui/XbpComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QResizeEvent>
#include <QStandardItemModel>

#include "gra/QtText.h"
#include "gui/Native.h"

namespace rt {

namespace {
// The simple type: a field over a list that is always shown.
class SimpleCombo : public QWidget {
public:
    // The line edit takes the focus for the whole widget and the list never takes it, so keys
    // reach the field.
    SimpleCombo(QWidget* parent, int fieldHeight) : QWidget(parent), m_fieldHeight(fieldHeight)
    {
        edit = new QLineEdit(this);
        list = new QListView(this);
        model = new QStandardItemModel(this);
        list->setModel(model);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setUniformItemSizes(true);
        list->setFocusPolicy(Qt::NoFocus);
        setFocusProxy(edit);
    }
    QLineEdit* edit;
    QListView* list;
    QStandardItemModel* model;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        int w = e->size().width(), h = e->size().height();
        // For example, at 120 by 150 with a field height of 24, the edit gets the top 24 pixels
        // and the list the remaining 126. A box shorter than the field gives the list zero height.
        int fh = std::min(m_fieldHeight, h);
        edit->setGeometry(0, 0, w, fh);
        list->setGeometry(0, fh, w, std::max(0, h - fh));
    }

private:
    int m_fieldHeight;
};
}  // namespace

XbpComboBox::XbpComboBox() : m_list(std::make_shared<XbpListBox>())
{
    // The list part learns its combo before any widget exists.
    m_list->attachToCombo(this);
}

int XbpComboBox::fieldHeight() const
{
    return OnGui([this] {
        QWidget* w = detail::WidgetOf(this);
        QFontMetrics fm(w ? w->font() : QFont());
        // For example, a font 16 high gives 24. The height is at least 20, and never more than the
        // box's set height when it has one.
        int h = std::max(fm.height() + 8, 20);
        return m_size.h > 0 ? std::min(h, m_size.h) : h;
    });
}

detail::WidgetRef XbpComboBox::createWidget(detail::WidgetRef parentWidget)
{
    // The list part is given the combo's mark mode each time the widget is made.
    m_list->markMode = markMode;
    if (type == XBPCOMBO_SIMPLE) {
        auto* c = new SimpleCombo(parentWidget, fieldHeight());
        // A bufferLength of 0 or less limits the field to 32767 characters.
        detail::LimitChars(c->edit, bufferLength > 0 ? bufferLength : 32767);
        c->edit->setReadOnly(!editable);
        c->edit->setContextMenuPolicy(Qt::NoContextMenu);
        // Without tabstop, the box takes the focus only by a click.
        c->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
        detail::ConnectListView(*m_list, c->list, self());
        // The field shows the marked item, as the user marks it.
        QObject::connect(c->list->selectionModel(), &QItemSelectionModel::currentChanged,
                         [c](const QModelIndex& current) {
                             if (current.isValid()) c->edit->setText(current.data().toString());
                         });
        return c;
    }
    auto* b = new QComboBox(parentWidget);
    // Only the drop-down type is editable here, so only it gets a line edit; the drop-down list
    // skips the block below.
    b->setEditable(type == XBPCOMBO_DROPDOWN);
    if (QLineEdit* e = b->lineEdit()) {
        detail::LimitChars(e, bufferLength > 0 ? bufferLength : 32767);
        e->setReadOnly(!editable);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        // Typed text is neither added to the items nor completed from them.
        b->setInsertPolicy(QComboBox::NoInsert);
        b->setCompleter(nullptr);
    }
    b->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    b->setContextMenuPolicy(Qt::NoContextMenu);
    detail::ConnectListBox(*m_list, b, self());
    return b;
}

QStandardItemModel* detail::ComboItemModel(const XbpComboBox& combo)
{
    // The simple type is recognised by its widget class. Otherwise the Qt combo's model is
    // answered, which is null when it is not a standard item model.
    if (auto* c = dynamic_cast<SimpleCombo*>(WidgetOf(&combo))) return c->model;
    if (auto* b = ComboBoxOf(combo)) return qobject_cast<QStandardItemModel*>(b->model());
    return nullptr;
}

QAbstractItemView* detail::ComboItemView(const XbpComboBox& combo)
{
    auto* c = dynamic_cast<SimpleCombo*>(WidgetOf(&combo));
    // Only the simple type has a view of its own; a Qt combo answers null.
    return c ? c->list : nullptr;
}

QComboBox* detail::ComboBoxOf(const XbpComboBox& combo) { return qobject_cast<QComboBox*>(WidgetOf(&combo)); }

QLineEdit* detail::ComboEntry(const XbpComboBox& combo)
{
    if (auto* c = dynamic_cast<SimpleCombo*>(WidgetOf(&combo))) return c->edit;
    if (auto* b = ComboBoxOf(combo)) return b->lineEdit();
    return nullptr;
}

void XbpComboBox::applyGeometry()
{
    QWidget* w = detail::WidgetOf(this);
    if (!w) return;
    if (type == XBPCOMBO_SIMPLE) {
        XbpWindow::applyGeometry();
        return;
    }
    // The field at the top of the rectangle; the list drops into the rest.
    int field = fieldHeight();
    // The runtime's y is measured from the container's bottom and Qt's from its top. For example,
    // a container 400 high with y 50 and height 150 gives a top of 200.
    int top = containerHeight() - m_pos.y - m_size.h;
    // The widget is only as high as the field; the rest of the rectangle is room for the
    // drop-down.
    w->setGeometry(m_pos.x, top, std::max(m_size.w, 0), field);
    if (auto* b = detail::ComboBoxOf(*this)) {
        int row = std::max(QFontMetrics(b->font()).height() + 2, 1);
        // For example, height 150, field 24 and rows 18 high make the drop-down show 126/18 = 7
        // items. It shows at least one however small the box is.
        b->setMaxVisibleItems(std::max(1, (m_size.h - field) / row));
    }
}

bool XbpComboBox::setData(const Value& value)
{
    return OnGui([&] {
        // With no argument and a block in dataLink, the value comes from evaluating the block.
        Value v = value.isNil() && dataLink.isBlock() ? dataLink.eval() : value;
        if (v.isNumber()) return m_list->setData(v);
        if (!v.isText()) return false;
        // The first item with that text is marked. When none matches, 0 is passed to the list, and
        // the text is still put in the field when there is one.
        int found = 0;
        for (int i = 1, n = numItems(); i <= n && !found; ++i)
            if (getItem(i) == v.text()) found = i;
        m_list->setData(found);
        if (QLineEdit* e = detail::ComboEntry(*this)) e->setText(detail::QText(v.text()));
        return true;
    });
}

Value XbpComboBox::shownData()
{
    // The drop-down list answers its first marked item, or 0 when none is marked; the other types
    // answer their field's text.
    if (type != XBPCOMBO_DROPDOWNLIST) return editBuffer();
    Value marked = m_list->getData();
    return marked.size() ? marked.at(0) : Value(0);
}

std::string XbpComboBox::editBuffer() const
{
    // Answers the entry's text when there is one, else the Qt combo's current text for the
    // drop-down list.
    return OnGui([&]() -> std::string {
        if (QLineEdit* e = detail::ComboEntry(*this)) return detail::StdText(e->text());
        if (auto* b = detail::ComboBoxOf(*this)) return detail::StdText(b->currentText());
        return {};
    });
}

void XbpComboBox::handleEvent(int nEvent, const Value& mp1, const Value& mp2)
{
    if (nEvent == EVENT_ITEMMARKED || nEvent == EVENT_ITEMSELECTED) {
        // Holds a reference to the combo while the list part's callback runs.
        PartRef keep = self();
        // The item events run the list part's itemMarked or itemSelected on the list part, and go
        // no further.
        detail::PartAccess::runCallback(*m_list, nEvent == EVENT_ITEMMARKED ? m_list->itemMarked : m_list->itemSelected, mp1,
                                        mp2);
        return;
    }
    XbpWindow::handleEvent(nEvent, mp1, mp2);
}

bool XbpComboBox::keyPressed(int key)
{
    if (type != XBPCOMBO_SIMPLE || (key != KEY_UP && key != KEY_DOWN)) return XbpWindow::keyPressed(key);
    // The arrows in the field move the mark in the list below it.
    OnGui([&] {
        QAbstractItemView* v = detail::ComboItemView(*this);
        QStandardItemModel* m = detail::ComboItemModel(*this);
        if (!v || !m || m->rowCount() == 0) return;
        // With no current item, Down moves to row 0. Up goes to -2 and is clamped back to row 0.
        int row = v->currentIndex().isValid() ? v->currentIndex().row() : -1;
        row = std::clamp(row + (key == KEY_DOWN ? 1 : -1), 0, m->rowCount() - 1);
        v->selectionModel()->setCurrentIndex(m->index(row, 0), QItemSelectionModel::ClearAndSelect);
    });
    return true;
}

// A closed box changes by the wheel only while it has the focus: a page
// scrolled over it keeps its value.
bool XbpComboBox::wheelTurned(Point, int)
{
    // Answers false for the simple type, so the wheel is not taken here.
    if (type == XBPCOMBO_SIMPLE) return false;
    return OnGui([&] {
        QComboBox* b = detail::ComboBoxOf(*this);
        // An open drop-down, or a focus anywhere in the box, answers false and lets the wheel
        // through. Otherwise the answer is true.
        if (!b || b->view()->isVisible()) return false;
        // Walks up the parents from the focused widget, so a focus in the box's line edit counts
        // as the box's own.
        for (const QObject* f = QApplication::focusWidget(); f; f = f->parent())
            if (f == b) return false;
        return true;
    });
}

void XbpComboBox::applyLook()
{
    XbpEntryField::applyLook();
    applyGeometry();  // the field's height follows the font
}

}  // namespace rt
