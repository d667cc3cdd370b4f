// The base of every runtime part: two-step creation, the part tree, geometry
// with bottom-left positions, colours and fonts, callbacks and handleEvent.
//
// Widgets live on the GUI thread only. The public methods are front doors:
// each hands itself to the GUI thread once (OnGui) and there runs a protected
// worker of the same name with a `do` prefix. A class changes what a method
// does by overriding the worker, never the front door, so no part can forget
// the hand-over. The widget itself is reached only inside the layer
// (gui/Native.h).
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
#include "gui/GuiThread.h"

namespace rt {

namespace detail {
class EventQueue;
struct WidgetRef;   // a native widget, inside the layer
struct PartAccess;  // the layer's way to a part's widget
class InputRouter;
}
class GraDevice;
class XbpPresSpace;

class XbpWindow;
// A callback slot gets the event's two parameters and the part.
using Callback = std::function<void(const Value& mp1, const Value& mp2, XbpWindow* self)>;

// What `new`, create() and configure() get: the parent and owner, {x, y} and
// {w, h}, presentation parameters and visibility. What is not given falls back.
struct CreateArgs {
    CreateArgs(PartRef parent = {}, PartRef owner = {}, std::optional<Point> pos = {}, std::optional<Size> size = {},
               PresParams presParams = {}, std::optional<bool> visible = {})
        : parent(std::move(parent)), owner(std::move(owner)), pos(pos), size(size),
          presParams(std::move(presParams)), visible(visible)
    {
    }
    PartRef parent, owner;
    std::optional<Point> pos;
    std::optional<Size> size;
    PresParams presParams;
    std::optional<bool> visible;
};

// `new` with its arguments: the part made, then init(). Any part class.
template <class T, class... A>
std::shared_ptr<T> New(A&&... args)
{
    auto part = std::make_shared<T>();
    part->init(CreateArgs{std::forward<A>(args)...});
    return part;
}

enum class MouseButton { Left, Right };

class XbpWindow : public Object {
    RT_CLASS(XbpWindow, Object)

public:
    XbpWindow();
    ~XbpWindow() override;
    XbpWindow(const XbpWindow&) = delete;
    XbpWindow& operator=(const XbpWindow&) = delete;

    // What `new` got: the fallbacks of create() for arguments not given.
    XbpWindow& init(const CreateArgs& args);
    XbpWindow& init(const PartRef& parent = {}, const PartRef& owner = {}, std::optional<Point> pos = {},
                    std::optional<Size> size = {}, const PresParams& pp = {}, std::optional<bool> visible = {})
    {
        return init(CreateArgs{parent, owner, pos, size, pp, visible});
    }
    // Answers the part, or nothing when it cannot be made (its parent does not exist).
    PartRef create(const CreateArgs& args);
    PartRef create(const PartRef& parent = {}, const PartRef& owner = {}, std::optional<Point> pos = {},
                   std::optional<Size> size = {}, const PresParams& pp = {}, std::optional<bool> visible = {})
    {
        return create(CreateArgs{parent, owner, pos, size, pp, visible});
    }
    // Destroys and re-creates the part with its current settings.
    PartRef configure(const CreateArgs& args);
    PartRef configure(const PartRef& parent = {}, const PartRef& owner = {}, std::optional<Point> pos = {},
                      std::optional<Size> size = {}, const PresParams& pp = {}, std::optional<bool> visible = {})
    {
        return configure(CreateArgs{parent, owner, pos, size, pp, visible});
    }
    // Destroys the native window and every child; the object itself lives on.
    void destroy();
    int status() const;

    // The part tree. setParent() without argument answers the parent.
    PartRef setParent() const;
    PartRef setParent(const PartRef& newParent);
    PartRef setOwner() const;
    std::vector<PartRef> childList() const;

    Point currentPos() const;
    Size currentSize() const;
    bool setPos(Point pos, bool paint = true);
    bool setSize(Size size, bool paint = true);
    bool setPosAndSize(Point pos, Size size, bool paint = true);

    bool show();
    bool hide();
    bool isVisible() const;
    bool enable();
    bool disable();
    bool isEnabled() const;
    // Among siblings that do not clip each other (clipSiblings off) the order
    // paints in reverse: toFront shows such a part behind them, toBack in front.
    bool toFront();
    bool toBack();
    bool invalidateRect();
    // The handle the Windows calls know this part by (win/WinUser.h).
    std::intptr_t getHWND() const;
    bool lockUpdate(bool lock);
    // All of the program's pointer input goes to this part, with coordinates
    // relative to it, until released; the pointer is not grabbed from other programs.
    bool captureMouse(bool capture);
    void setEventMask(int mask, bool on);

    // With an argument: set and repaint at once, answer the previous setting.
    // Without: the colour or font set by presentation parameter or call, NIL if none.
    Value setColorBG(const Value& color = {});
    Value setColorFG(const Value& color = {});
    Value setFontCompoundName(const Value& name = {});

    // What the part is drawn with: set colour, else inherited / the class's default.
    int effectiveColorBG() const;
    int effectiveColorFG() const;
    std::string effectiveFontName() const;

    // Drawing on the window: what is drawn stays until the part is painted anew.
    std::shared_ptr<GraDevice> winDevice() const;
    std::shared_ptr<XbpPresSpace> lockPS();
    void unlockPS();

    // Runs the callback for the event, then the part's default processing.
    // It runs on the thread whose loop dispatches the event.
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

    // The part's own handle, for code that has the part by pointer (a callback's `self`).
    PartRef self() { return std::static_pointer_cast<XbpWindow>(shared_from_this()); }

protected:
    // The workers behind the front doors, run on the GUI thread. An override
    // calls its base class's worker for the base behaviour.
    virtual void doInit(const CreateArgs& args);
    virtual PartRef doCreate(const CreateArgs& args);
    virtual PartRef doConfigure(const CreateArgs& args);
    virtual void doDestroy();
    virtual PartRef doSetParent(const PartRef& newParent);
    virtual bool doSetPos(Point pos, bool paint);
    virtual bool doSetSize(Size size, bool paint);
    virtual bool doSetPosAndSize(Point pos, Size size, bool paint);
    virtual bool doShow();
    virtual bool doHide();
    virtual bool doEnable();
    virtual bool doDisable();
    virtual bool doToFront();
    virtual bool doToBack();
    virtual bool doInvalidateRect();
    virtual bool doLockUpdate(bool lock);
    virtual bool doCaptureMouse(bool capture);
    virtual void doSetEventMask(int mask, bool on);
    virtual Value doSetColorBG(const Value& color);
    virtual Value doSetColorFG(const Value& color);
    virtual Value doSetFontCompoundName(const Value& name);
    virtual std::shared_ptr<XbpPresSpace> doLockPS();
    virtual void doUnlockPS();
    // Back on the caller's thread after a door that may change what the part
    // shows (create, configure, show, setSize, setPosAndSize): a part that reads
    // its data through the caller's code blocks reads it here, in the caller's
    // work areas (the browse).
    virtual void afterDoor() {}

    // What only the layer calls (through detail::PartAccess); classes override them.
    virtual bool isTopLevel() const;
    // Places the native window from the logical position and size.
    virtual void applyGeometry();
    // The container of this part's children changed size.
    virtual void childContainerResized();
    virtual int defaultColorBG() const;
    // Whether the part's text takes the colour of the part it sits on when it
    // has none of its own; otherwise it is the system's text colour.
    virtual bool inheritsColorFG() const { return true; }
    // Whether native input on the widget becomes queued events (menus handle their own).
    virtual bool routesInput() const { return true; }
    void runCallback(const Callback& cb, const Value& mp1, const Value& mp2);

    // Makes the native widget inside `parent` (none: a top-level window).
    virtual detail::WidgetRef createWidget(detail::WidgetRef parent);
    // Called at the end of create(), the widget exists and geometry is applied.
    virtual void afterCreate() {}
    // The parent is going without having been destroyed (the program ends
    // and its windows with it): a part that holds itself lets go here.
    virtual void parentGone() {}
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
    int containerHeight() const;
    // Whether create shows the part, given its visible argument.
    bool shownOnCreate(std::optional<bool> visible) const;
    // Whether the part was last shown rather than hidden, whatever its parent is.
    bool shownFlag() const { return m_visible; }

    Point m_pos;
    Size m_size;
    PresParams m_presParams;

private:
    friend class detail::InputRouter;
    void removeChild(const XbpWindow* child);

    friend struct detail::PartAccess;
    static PartRef desktopPart();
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
    void refreshSize();

protected:
    bool isTopLevel() const override { return false; }
};

}  // namespace rt
