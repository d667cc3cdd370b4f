// The base of every runtime part: two-step creation, the part tree, geometry
// with bottom-left positions, colours and fonts, callbacks and handleEvent.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Value.h"
#include "gui/Events.h"
#include "gui/Geometry.h"

class QPainter;
class QWidget;

namespace rt {

namespace detail {
class EventQueue;
class InputRouter;
}
class WindowDevice;
class XbpPresSpace;

class XbpWindow;
// A callback slot gets the event's two parameters and the part.
using Callback = std::function<void(const Value& mp1, const Value& mp2, XbpWindow* self)>;

enum class MouseButton { Left, Right };

class XbpWindow : public Object {
    RT_CLASS(XbpWindow, Object)

public:
    XbpWindow();
    ~XbpWindow() override;
    XbpWindow(const XbpWindow&) = delete;
    XbpWindow& operator=(const XbpWindow&) = delete;

    // What `new` got: the fallbacks of create() for arguments not given.
    XbpWindow& init(const PartRef& parent = {}, const PartRef& owner = {}, std::optional<Point> pos = {},
                    std::optional<Size> size = {}, const PresParams& pp = {}, std::optional<bool> visible = {});
    virtual PartRef create(const PartRef& parent = {}, const PartRef& owner = {}, std::optional<Point> pos = {},
                           std::optional<Size> size = {}, const PresParams& pp = {},
                           std::optional<bool> visible = {});
    // Destroys and re-creates the part with its current settings.
    virtual PartRef configure(const PartRef& parent = {}, const PartRef& owner = {}, std::optional<Point> pos = {},
                              std::optional<Size> size = {}, const PresParams& pp = {},
                              std::optional<bool> visible = {});
    // Destroys the native window and every child; the object itself lives on.
    virtual void destroy();
    int status() const { return m_status; }

    // The part tree. setParent() without argument answers the parent.
    PartRef setParent() const { return m_parent.lock(); }
    PartRef setParent(const PartRef& newParent);
    PartRef setOwner() const { return m_owner.lock(); }
    std::vector<PartRef> childList() const { return m_children; }

    Point currentPos() const { return m_pos; }
    Size currentSize() const { return m_size; }
    virtual bool setPos(Point pos, bool paint = true);
    virtual bool setSize(Size size, bool paint = true);
    bool setPosAndSize(Point pos, Size size, bool paint = true);

    virtual bool show();
    virtual bool hide();
    bool isVisible() const;
    bool enable();
    bool disable();
    bool isEnabled() const;
    virtual bool toFront();
    virtual bool toBack();
    bool invalidateRect();
    // The handle the Windows calls know this part by (win/WinUser.h).
    std::intptr_t getHWND() const;
    bool lockUpdate(bool lock);
    // All mouse input goes to this part, with coordinates relative to it, until released.
    bool captureMouse(bool capture);
    void setEventMask(int mask, bool on) { m_eventMask = on ? (m_eventMask | mask) : (m_eventMask & ~mask); }

    // With an argument: set and repaint at once, answer the previous setting.
    // Without: the colour or font set by presentation parameter or call, NIL if none.
    virtual Value setColorBG(const Value& color = {});
    virtual Value setColorFG(const Value& color = {});
    virtual Value setFontCompoundName(const Value& name = {});

    // What the part is drawn with: set colour, else inherited / the class's default.
    int effectiveColorBG() const;
    int effectiveColorFG() const;
    std::string effectiveFontName() const;

    // Drawing on the window: what is drawn stays until the part is painted anew.
    std::shared_ptr<WindowDevice> winDevice() const;
    std::shared_ptr<XbpPresSpace> lockPS();
    void unlockPS();

    // Runs the callback for the event, then the part's default processing.
    virtual void handleEvent(int nEvent, const Value& mp1, const Value& mp2);

    // Members callers set.
    Value cargo;
    Value helpLink;
    // A number of the caller's own that tells the part apart; setName answers
    // the one before.
    int setName(int name) { return std::exchange(m_name, name); }
    int getName() const { return m_name; }
    bool tabstop = false;
    bool clipSiblings = false;
    bool clipChildren = false;
    bool visibleDefault = true;

    Callback keyboard, close, activate, resize, motion;
    Callback lbDown, lbUp, lbClick, lbDblClick, rbDown, rbUp, rbClick, wheel;
    Callback setInputFocus, killInputFocus, paint;

    // Layer only.
    QWidget* widget() const;
    virtual QWidget* childContainer() const;
    std::shared_ptr<detail::EventQueue> ownerQueue() const { return m_queue; }
    PartRef self() { return std::static_pointer_cast<XbpWindow>(shared_from_this()); }
    static PartRef desktopPart();
    virtual bool isTopLevel() const;
    // Places the native window from the logical position and size.
    virtual void applyGeometry();
    // The container of this part's children changed size.
    virtual void childContainerResized();
    virtual int defaultColorBG() const;
    // Whether native input on the widget becomes queued events (menus handle their own).
    virtual bool routesInput() const { return true; }
    void runCallback(const Callback& cb, const Value& mp1, const Value& mp2);
    // From the widget's paintEvent, after the part's own drawing: the paint
    // callback, then what was drawn through lockPS().
    void paintLayer(QPainter& painter);

protected:
    // Makes the native widget inside parentWidget (null: a top-level window).
    virtual QWidget* createWidget(QWidget* parentWidget);
    // Called at the end of create(), the widget exists and geometry is applied.
    virtual void afterCreate() {}
    // Applies colours and font to the native widget after they change.
    virtual void applyLook();
    // Whether the native widget draws with a Qt palette; a part that paints
    // every colour itself is spared setting one.
    virtual bool usesPalette() const { return true; }

    // Default processing, by kind of input, after the callback (see handleEvent).
    // Each answers whether the part took the input itself; input nobody took is
    // handed back to the widget it was meant for. Positions are the part's own.
    virtual bool keyPressed(int key);
    virtual bool buttonDown(MouseButton button, Point at, bool doubleClick);
    virtual bool buttonUp(MouseButton button, Point at);
    virtual bool pointerMoved(Point at);
    virtual bool wheelTurned(Point at, int delta);
    virtual bool focusChanged(bool gained);
    // Whether the keyboard callback runs after the key reached the widget
    // (entry fields) rather than before it (parts that may swallow a key).
    virtual bool keyCallbackAfterWidget() const { return false; }
    // Hands the input being dispatched back to the widget now; answers
    // whether the widget took it. For handlers that act on what it did.
    bool handBack(int nEvent, const Value& mp1);
    void repaintNow();
    void setWidget(QWidget* w);
    int containerHeight() const;

    Point m_pos;
    Size m_size;
    PresParams m_presParams;

private:
    friend class detail::InputRouter;
    void removeChild(const XbpWindow* child);

    struct Native;
    std::unique_ptr<Native> m_native;
    std::shared_ptr<detail::EventQueue> m_queue;
    std::weak_ptr<XbpWindow> m_parent, m_owner;
    std::vector<PartRef> m_children;
    bool m_visible = true;
    bool m_enabled = true;
    int m_status = XBP_STAT_INIT;
    int m_eventMask = 0;
    int m_name = 0;
    Value m_colorFG, m_colorBG, m_font;  // set explicitly (presentation parameter or call)
};

// The desktop: parent of top-level windows; its size is the screen's.
class XbpDesktop : public XbpWindow {
    RT_CLASS(XbpDesktop, XbpWindow)
public:
    XbpDesktop();
    void handleEvent(int, const Value&, const Value&) override {}
    bool isTopLevel() const override { return false; }
    QWidget* childContainer() const override { return nullptr; }
    void refreshSize();
};

}  // namespace rt
