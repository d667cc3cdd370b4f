/*
 * Backs the runtime's list box with a Qt list view over a standard item model or, when the list is
 * the list part of a combo box, with that combo's model, view and box. Each public call runs on
 * the GUI thread through OnGui, finds its widgets with modelOf, viewOf and boxOf, and answers 0,
 * false or an empty text when no widget has been made yet. Calls that change items or marks hold a
 * Quiet while they work, so the handlers wired by ConnectListView and ConnectListBox post nothing
 * for them. User changes post EVENT_ITEMMARKED or EVENT_ITEMSELECTED with a 1-based row, and
 * handleEvent later runs the matching callback.
 */
#include "gui/XbpListBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>

#include "gra/QtText.h"
#include "gui/ControlLook.h"
#include "gui/Native.h"
#include "gui/XbpComboBox.h"

namespace rt {

// Changes made by calls post no notifications.
struct XbpListBox::Quiet {
    // A count rather than a flag, so nested calls that each hold one keep the list quiet until the
    // outermost one ends.
    explicit Quiet(XbpListBox& l) : list(l) { ++list.m_quiet; }
    ~Quiet() { --list.m_quiet; }
    XbpListBox& list;
};

namespace {
// Any mark mode other than multiple or extended gives single selection.
QAbstractItemView::SelectionMode selectionModeOf(int markMode)
{
    switch (markMode) {
    case XBPLISTBOX_MM_MULTIPLE: return QAbstractItemView::MultiSelection;
    case XBPLISTBOX_MM_EXTENDED: return QAbstractItemView::ExtendedSelection;
    default: return QAbstractItemView::SingleSelection;
    }
}
}  // namespace

detail::WidgetRef XbpListBox::createWidget(detail::WidgetRef parentWidget)
{
    auto* v = new QListView(parentWidget);
    // The model is parented to the view, so it goes with it; modelOf later casts the view's model
    // back to QStandardItemModel and relies on this one.
    v->setModel(new QStandardItemModel(v));
    v->setSelectionMode(selectionModeOf(markMode));
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setUniformItemSizes(true);
    v->setHorizontalScrollBarPolicy(horizScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollBarPolicy(vertScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    v->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    v->setContextMenuPolicy(Qt::NoContextMenu);
    detail::ConnectListView(*this, v, self());
    return v;
}

void detail::ConnectListView(XbpListBox& list, QAbstractItemView* v, const PartRef& target)
{
    // A late signal after the part is gone finds the weak reference empty and posts nothing.
    std::weak_ptr<XbpWindow> weak = target;
    // These run while default processing hands input back: they only post.
    QObject::connect(v->selectionModel(), &QItemSelectionModel::selectionChanged, [&list, v, weak] {
        auto t = weak.lock();
        if (!t || list.quiet()) return;
        // Posts the current row, not the changed ones; with no current item the row is -1 and the
        // posted number is 0.
        PostAppEvent(EVENT_ITEMMARKED, v->currentIndex().row() + 1, {}, t);
    });
    QObject::connect(v, &QAbstractItemView::activated, [&list, weak](const QModelIndex& index) {
        auto t = weak.lock();
        if (!t || list.quiet()) return;
        // Also reached from keyPressed, which emits activated itself for Enter.
        PostAppEvent(EVENT_ITEMSELECTED, index.row() + 1, {}, t);
    });
}

void detail::ConnectListBox(XbpListBox& list, QComboBox* b, const PartRef& target)
{
    std::weak_ptr<XbpWindow> weak = target;
    QObject::connect(b, &QComboBox::currentIndexChanged, [&list, weak](int index) {
        auto t = weak.lock();
        // Index -1 means no current item and posts nothing.
        if (!t || list.quiet() || index < 0) return;
        PostAppEvent(EVENT_ITEMMARKED, index + 1, {}, t);
    });
    QObject::connect(b, &QComboBox::activated, [&list, weak](int index) {
        auto t = weak.lock();
        if (!t || list.quiet() || index < 0) return;
        PostAppEvent(EVENT_ITEMSELECTED, index + 1, {}, t);
    });
}

// Enter selects the marked item and goes no further: not on to the dialog.
bool XbpListBox::keyPressed(int key)
{
    // Every key but Enter takes the window's default handling.
    if (key != KEY_ENTER) return XbpWindow::keyPressed(key);
    OnGui([&] {
        auto* v = qobject_cast<QAbstractItemView*>(detail::WidgetOf(this));
        // Emitting activated reuses the handler wired in ConnectListView, so Enter posts
        // EVENT_ITEMSELECTED like a double click; with no current item nothing is posted, yet the
        // key is still consumed.
        if (v && v->currentIndex().isValid()) emit v->activated(v->currentIndex());
    });
    return true;
}

namespace {
QStandardItemModel* modelOf(const XbpListBox* l)
{
    // The list part of a combo works on the combo's model, not on a view of its own.
    if (l->combo()) return detail::ComboItemModel(*l->combo());
    auto* v = static_cast<QAbstractItemView*>(detail::WidgetOf(l));
    return v ? static_cast<QStandardItemModel*>(v->model()) : nullptr;
}

QAbstractItemView* viewOf(const XbpListBox* l)
{
    if (l->combo()) return detail::ComboItemView(*l->combo());
    return static_cast<QAbstractItemView*>(detail::WidgetOf(l));
}

QComboBox* boxOf(const XbpListBox* l) { return l->combo() ? detail::ComboBoxOf(*l->combo()) : nullptr; }
}  // namespace

int XbpListBox::addItem(const std::string& text)
{
    return OnGui([&] {
        auto* m = modelOf(this);
        if (!m) return 0;
        Quiet q(*this);
        // A list view passes 0, which keepUnmarked ignores; only a combo's index from before the
        // change matters.
        int before = boxOf(this) ? boxOf(this)->currentIndex() : 0;
        m->appendRow(new QStandardItem(detail::QText(text)));
        keepUnmarked(before);
        return m->rowCount();
    });
}

int XbpListBox::insItem(int n, const std::string& text)
{
    return OnGui([&] {
        auto* m = modelOf(this);
        if (!m) return 0;
        Quiet q(*this);
        int before = boxOf(this) ? boxOf(this)->currentIndex() : 0;
        // Numbers outside 1..count are clamped: 0 or less inserts first, beyond the end appends; n
        // = 9 with 3 rows inserts at row index 3, the fourth item.
        m->insertRow(std::clamp(n - 1, 0, m->rowCount()), new QStandardItem(detail::QText(text)));
        keepUnmarked(before);
        return m->rowCount();
    });
}

int XbpListBox::delItem(int n)
{
    return OnGui([&] {
        auto* m = modelOf(this);
        if (!m) return 0;
        Quiet q(*this);
        // A number out of range removes nothing but still answers the count.
        if (n >= 1 && n <= m->rowCount()) m->removeRow(n - 1);
        return m->rowCount();
    });
}

std::string XbpListBox::getItem(int n) const
{
    return OnGui([&]() -> std::string {
        auto* m = modelOf(this);
        if (!m || n < 1 || n > m->rowCount()) return {};
        return detail::StdText(m->item(n - 1)->text());
    });
}

bool XbpListBox::setItem(int n, const std::string& text)
{
    return OnGui([&] {
        auto* m = modelOf(this);
        if (!m || n < 1 || n > m->rowCount()) return false;
        Quiet q(*this);
        m->item(n - 1)->setText(detail::QText(text));
        return true;
    });
}

bool XbpListBox::clear()
{
    return OnGui([&] {
        auto* m = modelOf(this);
        if (!m) return false;
        Quiet q(*this);
        m->removeRows(0, m->rowCount());
        return true;
    });
}

int XbpListBox::numItems() const
{
    return OnGui([&] {
        auto* m = modelOf(this);
        return m ? m->rowCount() : 0;
    });
}

// Only a change from no current item (before is -1) to a current one is undone; a combo that
// already had a current item keeps it.
void XbpListBox::keepUnmarked(int before)
{
    // A drop-down list marks its first item by itself; the runtime's stays unmarked.
    if (QComboBox* b = boxOf(this); b && before < 0 && b->currentIndex() >= 0) b->setCurrentIndex(-1);
}

Value XbpListBox::getData()
{
    // Sorted because selectedIndexes need not come in row order; a combo gives at most one number.
    Value marked = OnGui([this] {
        std::vector<int> rows;
        if (QComboBox* b = boxOf(this)) {
            if (b->currentIndex() >= 0) rows.push_back(b->currentIndex() + 1);
        } else if (QAbstractItemView* v = viewOf(this)) {
            for (const QModelIndex& i : v->selectionModel()->selectedIndexes()) rows.push_back(i.row() + 1);
            std::sort(rows.begin(), rows.end());
        }
        Array out(rows.size());
        std::copy(rows.begin(), rows.end(), out.begin());
        return Value(std::move(out));
    });
    // The block runs outside OnGui, after the numbers are taken.
    if (dataLink.isBlock()) dataLink.eval({marked});
    return marked;
}

bool XbpListBox::setData(const Value& marked)
{
    return OnGui([&] {
        // A nil argument with a block in dataLink takes the block's answer as the marks.
        Value v = marked.isNil() && dataLink.isBlock() ? dataLink.eval() : marked;
        std::vector<int> rows;
        // A single number is one mark; otherwise each element is converted with toInt.
        if (v.isNumber())
            rows.push_back(v.toInt());
        else
            for (std::size_t i = 0; i < v.size(); ++i) rows.push_back(v.at(i).toInt());
        Quiet q(*this);
        if (QComboBox* b = boxOf(this)) {
            // A combo takes only the first number: {3, 5} with 4 items makes row index 2 current
            // and answers true; an empty list or a number out of range leaves no current item and
            // answers false.
            int n = rows.empty() ? 0 : rows.front();
            b->setCurrentIndex(n >= 1 && n <= b->count() ? n - 1 : -1);
            return n >= 1 && n <= b->count();
        }
        QAbstractItemView* view = viewOf(this);
        auto* m = modelOf(this);
        if (!view || !m) return false;
        // All marks are cleared first, so rows not listed end up unmarked.
        view->selectionModel()->clearSelection();
        bool first = true;
        for (int r : rows) {
            // Numbers out of range are skipped without failing the call.
            if (r < 1 || r > m->rowCount()) continue;
            QModelIndex index = m->index(r - 1, 0);
            // The first valid row becomes current without changing the selection, and is scrolled
            // into view.
            if (first) view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            view->selectionModel()->select(index, QItemSelectionModel::Select);
            if (first) view->scrollTo(index);
            first = false;
            // Single mode keeps only the first valid row.
            if (markMode == XBPLISTBOX_MM_SINGLE) break;
        }
        // True when at least one row was marked.
        return !first;
    });
}

int XbpListBox::getTopItem() const
{
    return OnGui([&] {
        QAbstractItemView* v = viewOf(this);
        if (!v) return 0;
        // The row at a point just inside the top-left corner; with no item there, as in an empty
        // list, the answer is 0.
        QModelIndex top = v->indexAt(QPoint(2, 2));
        return top.isValid() ? top.row() + 1 : 0;
    });
}

bool XbpListBox::setTopItem(int n)
{
    return OnGui([&] {
        QAbstractItemView* v = viewOf(this);
        auto* m = modelOf(this);
        if (!v || !m || n < 1 || n > m->rowCount()) return false;
        v->scrollTo(m->index(n - 1, 0), QAbstractItemView::PositionAtTop);
        return true;
    });
}

void XbpListBox::handleEvent(int nEvent, const Value& mp1, const Value& mp2)
{
    // keep holds the part alive while its callback runs.
    PartRef keep = self();
    if (nEvent == EVENT_ITEMMARKED) {
        runCallback(itemMarked, mp1, mp2);
        return;
    }
    if (nEvent == EVENT_ITEMSELECTED) {
        runCallback(itemSelected, mp1, mp2);
        return;
    }
    XbpWindow::handleEvent(nEvent, mp1, mp2);
}

void XbpListBox::applyLook()
{
    XbpWindow::applyLook();
    // Applied after the base look, so the field colours are the last ones set on the widget.
    detail::ApplyFieldColors(*this, detail::WidgetOf(this));
}

}  // namespace rt
