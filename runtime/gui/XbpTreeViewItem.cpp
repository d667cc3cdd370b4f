/*
 * Keeps a runtime tree of items, with shared children and a weak parent, mirrored into
 * QTreeWidgetItems while the view has a widget. Each native item is a NativeItem that points back
 * to its owner and is recognised by its type number, so Qt's signals lead back to runtime items.
 * Inserting under a parent that has a native makes the new item's native at once, and makeNative
 * then builds its subtree. unbind clears native pointers down a subtree before Qt deletes those
 * natives with their parent, so no native is deleted twice. Icons are built from image ids and
 * cached.
 */
#include "gui/XbpTreeViewItem.h"

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>

#include "gra/ImageSource.h"
#include "gra/QtText.h"
#include "gui/Native.h"
#include "gui/XbpTreeView.h"

namespace rt {

namespace {
// The type number tells these items apart from ones Qt makes, such as the invisible root.
constexpr int kNativeType = QTreeWidgetItem::UserType + 17;

class NativeItem : public QTreeWidgetItem {
public:
    explicit NativeItem(XbpTreeViewItem* owner) : QTreeWidgetItem(kNativeType), owner(owner) {}
    XbpTreeViewItem* owner;
};

QPixmap iconPixmap(int id)
{
    // Failed loads are cached as null pixmaps too, so each id is looked up once; id 0 gives a null
    // pixmap without a lookup.
    static QHash<int, QPixmap> cache;
    auto it = cache.find(id);
    if (it != cache.end()) return *it;
    QImage img = id ? IconImage(id, 16) : QImage();
    QPixmap pm = img.isNull() ? QPixmap() : QPixmap::fromImage(img);
    cache.insert(id, pm);
    return pm;
}

// Normal and marked looks of one icon; the view draws the marked one for the marked item.
QIcon itemIcon(int normal, int marked)
{
    static QHash<quint64, QIcon> cache;
    // normal 3, marked 0 gives the key 0x0000000300000000; the marked look then reuses the normal
    // picture.
    quint64 key = (quint64(quint32(normal)) << 32) | quint32(marked);
    auto it = cache.find(key);
    if (it != cache.end()) return *it;
    QIcon icon;
    QPixmap n = iconPixmap(normal), m = iconPixmap(marked ? marked : normal);
    if (!n.isNull()) icon.addPixmap(n, QIcon::Normal);
    if (!m.isNull()) icon.addPixmap(m, QIcon::Selected);
    cache.insert(key, icon);
    return icon;
}

// Anything but a number means no image.
int imageId(const Value& v) { return v.isNumber() ? v.toInt() : 0; }
}  // namespace

XbpTreeViewItem::~XbpTreeViewItem()
{
    // The root's native is the widget's invisible root, owned by the widget. Children are unbound
    // first because deleting this item deletes theirs.
    if (m_native && !m_root) {
        for (auto& c : m_children) c->unbind();  // Qt deletes them with this one
        delete detail::NativeItemOf(m_native);
    }
}

XbpTreeViewItem* XbpTreeViewItem::ownerOf(detail::TreeNode* node)
{
    QTreeWidgetItem* native = detail::NativeItemOf(node);
    return native && native->type() == kNativeType ? static_cast<NativeItem*>(native)->owner : nullptr;
}

void XbpTreeViewItem::makeNative(detail::TreeNode* parentNode, int index)
{
    QTreeWidgetItem* parentNative = detail::NativeItemOf(parentNode);
    auto* n = new NativeItem(this);
    n->setText(0, detail::QText(detail::DisplayText(m_caption)));
    m_native = detail::TreeNodeOf(n);
    applyIcon();
    // A negative index or one past the end appends.
    if (index < 0 || index >= parentNative->childCount())
        parentNative->addChild(n);
    else
        parentNative->insertChild(index, n);
    // Children are built after this item sits in the tree, so they hang under a placed parent.
    buildNatives();
    // Opened last, once the item is in the view and has its children.
    if (m_expanded) n->setExpanded(true);
}

void XbpTreeViewItem::buildNatives()
{
    if (!m_native) return;
    for (auto& c : m_children) {
        c->m_view = m_view;
        // With no index the child is appended, so natives follow m_children's order.
        c->makeNative(m_native);
    }
}

void XbpTreeViewItem::unbind()
{
    m_native = nullptr;
    for (auto& c : m_children) c->unbind();
}

void XbpTreeViewItem::applyIcon()
{
    if (!m_native || m_root) return;
    // The open picture is used only when the item is open and has one: image 5 and expandedImage 6
    // give 6 while open.
    int normal = m_expanded && expandedImage ? expandedImage : image;
    detail::NativeItemOf(m_native)->setIcon(0, itemIcon(normal, markedImage ? markedImage : normal));
}

int XbpTreeViewItem::level() const
{
    int n = 0;
    // Top-level items have level 1; the root has level 0.
    for (auto p = m_parent.lock(); p; p = p->m_parent.lock()) ++n;
    return n;
}

TreeItemRef XbpTreeViewItem::addItem(const Value& caption, const Value& img, const Value& markedImg,
                                     const Value& expandedImg, const Value&, const Value& data)
{
    return insItem(-1, caption, img, markedImg, expandedImg, {}, data);
}

TreeItemRef XbpTreeViewItem::insItem(int position, const Value& caption, const Value& img, const Value& markedImg,
                                     const Value& expandedImg, const Value&, const Value& data)
{
    return OnGui([&] {
        auto item = std::make_shared<XbpTreeViewItem>();
        item->m_caption = caption.isNil() ? Value("") : caption;
        item->image = imageId(img);
        item->markedImage = imageId(markedImg);
        item->expandedImage = imageId(expandedImg);
        item->m_data = data;
        item->m_parent = self();
        item->m_view = m_view;
        // With 3 children, position 7 or -1 becomes 3, which appends.
        if (position < 0 || std::size_t(position) > m_children.size()) position = int(m_children.size());
        m_children.insert(m_children.begin() + position, item);
        // Without a native parent, the native is made later by afterCreate.
        if (m_native) item->makeNative(m_native, position);
        return item;
    });
}

bool XbpTreeViewItem::delItem(const TreeItemRef& child)
{
    return OnGui([&] {
        auto it = std::find(m_children.begin(), m_children.end(), child);
        if (it == m_children.end()) return false;
        // Keeps the item alive after it leaves the list.
        TreeItemRef keep = *it;
        m_children.erase(it);
        // Deleting the native, even the current one, posts nothing; a null view makes the guard do
        // nothing.
        XbpTreeView::Quiet quiet(m_view);
        if (QTreeWidgetItem* n = detail::NativeItemOf(keep->m_native)) {
            // Unbinding before delete keeps the subtree's destructors from deleting natives that
            // Qt deletes with this one.
            keep->unbind();
            delete n;
        }
        keep->m_parent.reset();
        std::vector<XbpTreeViewItem*> stack{keep.get()};
        while (!stack.empty()) {
            XbpTreeViewItem* i = stack.back();
            stack.pop_back();
            // The detached subtree belongs to no view until it is inserted again.
            i->m_view = nullptr;
            for (auto& c : i->m_children) stack.push_back(c.get());
        }
        return true;
    });
}

std::vector<TreeItemRef> XbpTreeViewItem::getChildItems() const
{
    return OnGui([&] {
        return m_children;
    });
}

TreeItemRef XbpTreeViewItem::getParentItem() const { return m_parent.lock(); }

bool XbpTreeViewItem::expand(bool open)
{
    return OnGui([&] {
        if (m_root) return false;
        m_expanded = open;
        if (m_native) {
            // Quiet, so expand() posts no callback; the expanded handler still updates the icon.
            XbpTreeView::Quiet quiet(m_view);
            detail::NativeItemOf(m_native)->setExpanded(open);
        }
        applyIcon();
        return true;
    });
}

bool XbpTreeViewItem::isExpanded() const
{
    return OnGui([&] {
        // With a native, Qt's state is the answer; the root and unbuilt items report the field.
        return m_native && !m_root ? detail::NativeItemOf(m_native)->isExpanded() : m_expanded;
    });
}

bool XbpTreeViewItem::setCaption(const Value& caption)
{
    return OnGui([&] {
        m_caption = caption.isNil() ? Value("") : caption;
        // The root has no visible row, so only its field changes.
        if (m_native && !m_root) detail::NativeItemOf(m_native)->setText(0, detail::QText(detail::DisplayText(m_caption)));
        return true;
    });
}

}  // namespace rt
