/*
 * Runs the runtime's tree view on a QTreeWidget. createWidget builds and configures the native
 * tree and connects its signals, which only post item events; handleEvent later runs the matching
 * callbacks. The runtime items form their own tree under m_root. afterCreate binds the root to the
 * widget's invisible root item and builds native items for every child added so far. doDestroy and
 * the destructor unbind the items, so no item keeps a native item or view that is gone. A Quiet
 * guard counts nested runtime changes during which native signals post nothing.
 */
#include "gui/XbpTreeView.h"

#include <QApplication>
#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include "gui/ControlLook.h"
#include "gui/Native.h"

namespace rt {

namespace {
// Carries the flags that BranchStyle reads, plus the horizontal scroll that setData asks for and
// that may wait for the show.
class TreeWidget : public QTreeWidget {
public:
    TreeWidget(QWidget* parent, bool lines, bool buttons) : QTreeWidget(parent), lines(lines), buttons(buttons) {}
    bool lines, buttons;

    // Brings a marked item's caption into view across as well, where it does
    // not fit as the view stands: a deep item's starts right of what the view
    // shows. It comes in with its expander at the left edge. A view not yet
    // shown has no width: it is done at the show.
    void showAcross(QTreeWidgetItem* item)
    {
        // A persistent index follows the row through inserts and removals until across() runs.
        m_across = QPersistentModelIndex(indexFromItem(item));
        if (isVisible()) across();
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QTreeWidget::showEvent(e);
        // After the layout that the show starts.
        if (m_across.isValid()) QTimer::singleShot(0, this, [this] { across(); });
    }

private:
    void across()
    {
        if (!m_across.isValid() || !isVisible()) return;
        // visualRect starts at the icon, right of the indentation. With the caption at 250, width
        // 16+100 and a viewport 300 wide, 366 > 300, so the view scrolls 250-19 further and leaves
        // one indent, the expander, at the left edge.
        const int caption = visualRect(m_across).left();
        const int width = iconSize().width() + fontMetrics().horizontalAdvance(m_across.data().toString());
        // Cleared before scrolling, so one request scrolls at most once.
        m_across = QPersistentModelIndex();
        if (caption < 0 || caption + width > viewport()->width())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + caption - XbpTreeView::kIndent);
    }

    QPersistentModelIndex m_across;
};

// Lines and buttons of the branches are drawn as the view asks for them.
class BranchStyle : public QProxyStyle {
public:
    // Builds on Qt's Windows style, whose branch indicator draws lines and expander boxes from the
    // option's state flags.
    BranchStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        if (pe == PE_IndicatorBranch) {
            if (auto* t = dynamic_cast<const TreeWidget*>(w)) {
                QStyleOption o(*opt);
                // Without State_Item and State_Sibling no connecting lines are drawn; without
                // State_Children no expander box is drawn.
                if (!t->lines) o.state &= ~(State_Item | State_Sibling);
                if (!t->buttons) o.state &= ~State_Children;
                QProxyStyle::drawPrimitive(pe, &o, p, w);
                return;
            }
        }
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }
};

QStyle* branchStyle()
{
    // One style is shared by every tree and never deleted; setStyle does not take ownership of it.
    static BranchStyle* style = new BranchStyle;
    return style;
}

// Lines are as high as an icon needs, with or without icons.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // A row whose text needs 15 pixels becomes 18 high, so uniform row heights hold whether or
        // not there are icons.
        return {s.width(), std::max(s.height(), XbpTreeView::kRowHeight)};
    }
};

Value itemValue(QTreeWidgetItem* native)
{
    // Native items that no runtime item made, such as the invisible root or a null item, give nil,
    // and post drops them.
    XbpTreeViewItem* owner = XbpTreeViewItem::ownerOf(detail::TreeNodeOf(native));
    return owner ? Value(owner->ref()) : Value();
}
}  // namespace

XbpTreeView::XbpTreeView() : m_root(std::make_shared<XbpTreeViewItem>())
{
    // The root is never shown. The flag keeps applyIcon, expand and native deletion off it, and it
    // reports itself as open.
    m_root->m_root = true;
    m_root->m_expanded = true;
}

XbpTreeView::~XbpTreeView()
{
    // The widget, and every native item with it, goes with the base class.
    m_root->unbind();
    std::vector<XbpTreeViewItem*> stack{m_root.get()};
    while (!stack.empty()) {
        XbpTreeViewItem* i = stack.back();
        stack.pop_back();
        i->m_view = nullptr;
        for (auto& c : i->m_children) stack.push_back(c.get());
    }
}

detail::WidgetRef XbpTreeView::createWidget(detail::WidgetRef parentWidget)
{
    auto* t = new TreeWidget(parentWidget, hasLines, hasButtons);
    t->setStyle(branchStyle());
    t->setItemDelegate(new RowDelegate(t));
    t->setColumnCount(1);
    t->setHeaderHidden(true);
    t->setIndentation(kIndent);
    // Top-level items get a branch column only when lines or buttons are drawn in it.
    t->setRootIsDecorated(hasLines || hasButtons);
    t->setUniformRowHeights(true);
    t->setIconSize(QSize(16, 16));
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    t->setContextMenuPolicy(Qt::NoContextMenu);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The single column grows to the widest line instead of eliding it, so long captions bring up
    // the horizontal scroll bar.
    t->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->header()->setStretchLastSection(false);
    // -1 turns auto-expansion off, so hovering during a drag opens nothing.
    t->setAutoExpandDelay(-1);

    std::weak_ptr<XbpWindow> weak = self();
    // `this` is used only after the weak lock succeeds. A nil item, such as a null current item,
    // is not posted.
    auto post = [this, weak](int n, QTreeWidgetItem* native) {
        auto part = weak.lock();
        if (!part || quiet()) return;
        Value item = itemValue(native);
        if (!item.isNil()) PostAppEvent(n, item, {}, part);
    };
    // These run while default processing hands input back, or inside calls: they only post.
    QObject::connect(t, &QTreeWidget::currentItemChanged,
                     [post](QTreeWidgetItem* current, QTreeWidgetItem*) { post(EVENT_ITEMMARKED, current); });
    QObject::connect(t, &QTreeWidget::itemActivated,
                     [post](QTreeWidgetItem* item, int) { post(EVENT_ITEMSELECTED, item); });
    // The item's state and icon follow the native state even while quiet, so expand() and
    // setData's ancestor opening still change the icon.
    QObject::connect(t, &QTreeWidget::itemExpanded, [post](QTreeWidgetItem* native) {
        if (XbpTreeViewItem* owner = XbpTreeViewItem::ownerOf(detail::TreeNodeOf(native))) {
            owner->m_expanded = true;
            owner->applyIcon();
        }
        post(EVENT_ITEMEXPANDED, native);
    });
    QObject::connect(t, &QTreeWidget::itemCollapsed, [post](QTreeWidgetItem* native) {
        if (XbpTreeViewItem* owner = XbpTreeViewItem::ownerOf(detail::TreeNodeOf(native))) {
            owner->m_expanded = false;
            owner->applyIcon();
        }
        post(EVENT_ITEMCOLLAPSED, native);
    });
    return t;
}

void XbpTreeView::afterCreate()
{
    auto* t = static_cast<QTreeWidget*>(detail::WidgetOf(this));
    // Building the native items and opening the expanded ones posts no events.
    Quiet q(this);
    m_root->bind(this, detail::TreeNodeOf(t->invisibleRootItem()));
    // Items added before create get the view here; afterwards insItem passes it on.
    std::vector<XbpTreeViewItem*> stack{m_root.get()};
    while (!stack.empty()) {
        XbpTreeViewItem* i = stack.back();
        stack.pop_back();
        i->m_view = this;
        for (auto& c : i->m_children) stack.push_back(c.get());
    }
    // Each child's makeNative builds its own subtree, so the whole tree appears at once.
    m_root->buildNatives();
}

void XbpTreeView::applyLook()
{
    XbpWindow::applyLook();
    QWidget* w = detail::WidgetOf(this);
    detail::ApplyFieldColors(*this, w);
    // With alwaysShowSelection the inactive highlight stays as the palette has it.
    if (!w || alwaysShowSelection) return;
    // Without the focus the marked item looks like the others.
    QPalette pal = w->palette();
    // Without the focus, the highlight takes the base and text colours.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
    w->setPalette(pal);
}

void XbpTreeView::doDestroy()
{
    // Only a created view has natives. Blocked signals keep the deletion of items from reporting a
    // change of the current item. Unbinding keeps items from deleting natives that go with the
    // widget.
    if (status() == XBP_STAT_CREATE) {
        Quiet q(this);
        if (auto* t = static_cast<QTreeWidget*>(detail::WidgetOf(this))) t->blockSignals(true);
        m_root->unbind();
    }
    XbpWindow::doDestroy();
}

TreeItemRef XbpTreeView::getData() const
{
    return OnGui([&]() -> TreeItemRef {
        auto* t = static_cast<QTreeWidget*>(detail::WidgetOf(this));
        if (!t) return nullptr;
        // No current item, or one that no runtime item made, gives null.
        XbpTreeViewItem* owner = XbpTreeViewItem::ownerOf(detail::TreeNodeOf(t->currentItem()));
        return owner ? owner->ref() : nullptr;
    });
}

bool XbpTreeView::setData(const TreeItemRef& item)
{
    return OnGui([&] {
        auto* t = static_cast<QTreeWidget*>(detail::WidgetOf(this));
        if (!t) return false;
        // Without an item, the current item is shown again.
        QTreeWidgetItem* native = item ? detail::NativeItemOf(item->native()) : t->currentItem();
        // Fails for a nil native, for an item of another view or of none, and for the root.
        if (!native || (item && item->treeView() != this) || native == t->invisibleRootItem()) return false;
        // Closed ancestors open, outermost first, each reported as opened.
        std::vector<QTreeWidgetItem*> closed;
        for (QTreeWidgetItem* p = native->parent(); p; p = p->parent())
            if (!p->isExpanded()) closed.push_back(p);
        // Outermost first, so each item opens inside an already open parent. These changes are not
        // quiet, so each one posts itemExpanded.
        for (auto it = closed.rbegin(); it != closed.rend(); ++it) (*it)->setExpanded(true);
        t->setCurrentItem(native);
        t->scrollToItem(native);
        // scrollToItem brings the item into view vertically; showAcross then handles the
        // horizontal offset.
        static_cast<TreeWidget*>(t)->showAcross(native);
        return true;
    });
}

TreeItemRef XbpTreeView::itemFromPos(Point pos) const
{
    return OnGui([&]() -> TreeItemRef {
        auto* t = static_cast<QTreeWidget*>(detail::WidgetOf(this));
        if (!t) return nullptr;
        // Runtime y counts from the bottom: with a height of 200, y 0 becomes local y 199.
        QPoint local(pos.x, t->height() - 1 - pos.y);
        QPoint inViewport = t->viewport()->mapFrom(t, local);
        if (!t->viewport()->rect().contains(inViewport)) return nullptr;
        // The whole line belongs to its item, indentation and the space right of the caption too.
        QPoint onLine(t->header()->sectionViewportPosition(0) + 1, inViewport.y());
        XbpTreeViewItem* owner = XbpTreeViewItem::ownerOf(detail::TreeNodeOf(t->itemAt(onLine)));
        return owner ? owner->ref() : nullptr;
    });
}

int XbpTreeView::scrollSideways(int x)
{
    return OnGui([&] {
        auto* t = static_cast<QTreeWidget*>(detail::WidgetOf(this));
        if (!t) return 0;
        // The scroll bar clamps the value to its range. Reading it back gives the x taken: 500
        // with a maximum of 120 answers 120.
        t->horizontalScrollBar()->setValue(x);
        return t->horizontalScrollBar()->value();
    });
}

void XbpTreeView::handleEvent(int nEvent, const Value& mp1, const Value& mp2)
{
    // Holds the view alive while a callback may destroy it.
    PartRef keep = self();
    switch (nEvent) {
    case EVENT_ITEMMARKED: runCallback(itemMarked, mp1, mp2); return;
    case EVENT_ITEMSELECTED: runCallback(itemSelected, mp1, mp2); return;
    case EVENT_ITEMEXPANDED: runCallback(itemExpanded, mp1, mp2); return;
    case EVENT_ITEMCOLLAPSED: runCallback(itemCollapsed, mp1, mp2); return;
    default: XbpWindow::handleEvent(nEvent, mp1, mp2);
    }
}

// Enter selects the marked item and goes no further: not on to the dialog.
bool XbpTreeView::keyPressed(int key)
{
    if (key != KEY_ENTER) return XbpWindow::keyPressed(key);
    OnGui([&] {
        auto* t = static_cast<QTreeWidget*>(detail::WidgetOf(this));
        // Emitting itemActivated posts EVENT_ITEMSELECTED exactly as a double click does.
        if (t && t->currentItem()) emit t->itemActivated(t->currentItem(), 0);
    });
    return true;
}

}  // namespace rt
