// The runtime's tree view.
//
// Marking an item (a click, the arrow keys, or setData) runs `itemMarked`
// with the item; a double click or Enter runs `itemSelected`; opening and
// closing an item by the user runs `itemExpanded` / `itemCollapsed`. setData
// opens the item's closed ancestors so that it can be seen, and each of them
// runs `itemExpanded` as if the user had opened it. An item's expand() runs
// no callback. All callbacks run when a loop dispatches their events.
#pragma once

#include "gui/XbpTreeViewItem.h"
#include "gui/XbpWindow.h"

namespace rt {

class XbpTreeView : public XbpWindow {
    RT_CLASS(XbpTreeView, XbpWindow)
public:
    static constexpr int kIndent = 19;     // pixels per level
    static constexpr int kRowHeight = 18;  // at least: a 16-pixel icon and a pixel above and below

    XbpTreeView();
    ~XbpTreeView() override;

    // Read by create().
    bool hasLines = false;
    bool hasButtons = false;
    bool alwaysShowSelection = false;
    Callback itemMarked, itemSelected, itemExpanded, itemCollapsed;

    TreeItemRef rootItem() const { return m_root; }
    // The marked item; null when none.
    TreeItemRef getData() const;
    // Marks the item and makes it visible. Without an item it shows the marked one.
    bool setData(const TreeItemRef& item = nullptr);
    // The item on the line at a position of the view (bottom-left coordinates); null when none.
    TreeItemRef itemFromPos(Point pos) const;
    // Scrolls the lines sideways so that the view shows them from x pixels
    // on (0: from their left edge), as far as they reach; answers the x taken.
    int scrollSideways(int x);

    void handleEvent(int nEvent, const Value& mp1, const Value& mp2) override;

    // Layer only: while quiet, native changes post no notifications.
    bool quiet() const { return m_quiet > 0; }
    struct Quiet {
        explicit Quiet(XbpTreeView* v) : view(v) { if (view) ++view->m_quiet; }
        ~Quiet() { if (view) --view->m_quiet; }
        XbpTreeView* view;
    };

protected:
    void doDestroy() override;
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    void afterCreate() override;
    void applyLook() override;
    int defaultColorBG() const override { return SYSCLR_EDITBG; }
    // The right button marks nothing by itself: its callback decides.
    bool keyPressed(int key) override;
    bool buttonDown(MouseButton button, Point, bool) override { return button == MouseButton::Right; }
    bool buttonUp(MouseButton button, Point) override { return button == MouseButton::Right; }

private:
    TreeItemRef m_root;
    int m_quiet = 0;
};

}  // namespace rt
