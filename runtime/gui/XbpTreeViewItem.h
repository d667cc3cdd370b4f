// An item of a tree view: a caption, three icons (normal, marked, expanded)
// by resource id, a data value and child items. A tree view's invisible
// root item holds the items of the first level.
#pragma once

#include <memory>
#include <vector>

#include "core/Value.h"

namespace rt {

namespace detail {
struct TreeNode;  // the native item, opaque outside the layer
}

class XbpTreeView;
class XbpTreeViewItem;
using TreeItemRef = std::shared_ptr<XbpTreeViewItem>;

class XbpTreeViewItem : public Object {
    RT_CLASS(XbpTreeViewItem, Object)
public:
    XbpTreeViewItem() = default;
    ~XbpTreeViewItem() override;
    XbpTreeViewItem(const XbpTreeViewItem&) = delete;
    XbpTreeViewItem& operator=(const XbpTreeViewItem&) = delete;

    // Icon resource ids; 0 shows no icon. A missing marked or expanded icon
    // falls back to the normal one.
    int image = 0, markedImage = 0, expandedImage = 0;

    // Appends a child; images are icon resource ids (NIL: none); the fifth
    // argument is not used. Answers the new item.
    TreeItemRef addItem(const Value& caption, const Value& image = {}, const Value& markedImage = {},
                        const Value& expandedImage = {}, const Value& reserved = {}, const Value& data = {});
    // The same, the child put at `position` (0 first); past the last child, or
    // negative, it is appended.
    TreeItemRef insItem(int position, const Value& caption, const Value& image = {}, const Value& markedImage = {},
                        const Value& expandedImage = {}, const Value& reserved = {}, const Value& data = {});
    // Removes a child with its children. False when it is no child of this item.
    bool delItem(const TreeItemRef& child);
    // The children in tree order.
    std::vector<TreeItemRef> getChildItems() const;
    // NIL (null) for a tree view's root item.
    TreeItemRef getParentItem() const;

    // Opens or closes the item (children shown or not); runs no callback.
    bool expand(bool open = true);
    bool isExpanded() const;
    const Value& caption() const { return m_caption; }
    bool setCaption(const Value& caption);
    Value getData() const { return m_data; }
    void setData(const Value& data) { m_data = data; }
    // The tree view the item is shown in; null when none (deleted, or the view is gone).
    XbpTreeView* treeView() const { return m_view; }

    // Layer only.
    detail::TreeNode* native() const { return m_native; }
    void bind(XbpTreeView* view, detail::TreeNode* native) { m_view = view, m_native = native; }
    // Makes the native items of the children (recursively) under this item's native one.
    void buildNatives();
    // Forgets the native items of this item and its children (they are gone or going).
    void unbind();
    void applyIcon();
    // How many levels below the root item (root 0).
    int level() const;
    // The item a native item stands for; null for others.
    static XbpTreeViewItem* ownerOf(detail::TreeNode* native);
    TreeItemRef ref() { return self(); }

private:
    friend class XbpTreeView;
    TreeItemRef self() { return std::static_pointer_cast<XbpTreeViewItem>(shared_from_this()); }
    void makeNative(detail::TreeNode* parentNative, int index = -1);

    Value m_caption = "";
    Value m_data;
    std::weak_ptr<XbpTreeViewItem> m_parent;
    std::vector<TreeItemRef> m_children;
    XbpTreeView* m_view = nullptr;
    detail::TreeNode* m_native = nullptr;
    bool m_expanded = false;
    bool m_root = false;
};

}  // namespace rt
