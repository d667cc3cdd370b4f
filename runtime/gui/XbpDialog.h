// A top-level window with a frame, an optional menu bar and a drawing area.
//
// Its position and size are those of its outer edge, frame included, as the
// window manager shows it; the client area and the drawing area are what the
// frame leaves.
//
// Who draws the frame:
// - Around a window with a title bar and a system menu, the window manager,
//   outside the native window: as wide as the manager answers when asked
//   before the window is mapped (_NET_REQUEST_FRAME_EXTENTS). Where none
//   answers (headless), the widths openbox draws with its default theme:
//   1 at the sides and below, 20 above (border and title bar), 4 more below
//   a sizing border (the grip).
// - Around a window without a title bar, or with one but without a system
//   menu, the window itself, inside the native window: a raised frame as wide
//   as the border below and, with a title bar, a title bar of 20 pixels that
//   shows the title and no buttons (a manager would add buttons the window
//   does not offer) and moves the window when dragged.
//
//   border                      frame drawn by the window
//   BorderNone (1)                  0 (and never a title bar)
//   BorderThin (2)                  1
//   BorderSizing (3), default       4
//   BorderDialog (4), 12, others    3
//
// A menu bar takes 22 pixels more. So a 780 by 600 dialog with the default
// border and a menu bar has a drawing area of 778 by 553 under openbox.
#pragma once

#include <string>

#include "gui/XbpWindow.h"

namespace rt {

class XbpMenuBar;

// The inner window of a dialog that callers put their parts on.
class XbpIWindow : public XbpWindow {
    RT_CLASS(XbpIWindow, XbpWindow)
public:
    // A bitmap resource id or a bitmap object, drawn as the background.
    Value bitmap;

protected:
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
};

class XbpDialog : public XbpWindow {
    RT_CLASS(XbpDialog, XbpWindow)
public:
    enum Border { BorderNone = 1, BorderThin = 2, BorderSizing = 3, BorderDialog = 4 };
    static constexpr int kMenuBarHeight = 22;
    static constexpr int kOwnTitleHeight = 20;
    // The frame a window draws itself, by border.
    static int frameWidth(int border);
    // The window manager's frame where none answers.
    static Margins fallbackFrame(bool resizable);

    XbpDialog();

    std::string title;
    Value icon;  // an icon resource id
    int border = BorderSizing;
    bool titleBar = true;
    bool sysMenu = true;
    bool taskList = false;
    bool maxButton = true;
    bool minButton = true;
    std::optional<Size> minSize, maxSize;

    std::shared_ptr<XbpIWindow> drawingArea() const { return m_drawingArea; }
    // Made on first call; it takes its height from the drawing area.
    std::shared_ptr<XbpMenuBar> menuBar();

    // 2: application-modal, no input reaches another window; 1: modeless.
    void setModalState(int state);
    int modalState() const { return m_modalState; }

    void setTitle(const std::string& t);

    // Outer size of a dialog like `d` whose drawing area is `inner`.
    static Size outerSizeFor(Size inner, const XbpDialog& d);

    // Where its children's {0, 0} lies from its position, the outer corner:
    // the frames' widths at the left and at the bottom.
    Point clientOrigin() const;

    // Layer only.
    // The frame around the client area: what the window manager draws outside
    // the native window, and what the window draws inside it.
    Margins managerFrame() const { return m_managerFrame; }
    Margins ownFrame() const;
    bool drawsOwnFrame() const;
    bool drawsOwnTitle() const { return drawsOwnFrame() && titleBar && border != BorderNone; }
    // What the user may do to the window through the window manager: what the
    // settings allow, and never while the dialog is application-modal.
    bool allowsMinimize() const { return minButton && m_modalState != XBP_DISP_APPMODAL; }
    bool allowsMaximize() const { return maxButton && m_modalState != XBP_DISP_APPMODAL; }
    // A modeless window goes with its owner when the owner is minimised, a
    // minimise button or not; an application-modal one keeps its owner up.
    bool followsMinimizedOwner() const { return m_modalState != XBP_DISP_APPMODAL; }
    void nativeResized(Size clientSize);
    void nativeMoved();

protected:
    void applyGeometry() override;
    PartRef doCreate(const CreateArgs& args) override;
    PartRef doConfigure(const CreateArgs& args) override;
    void doDestroy() override;
    bool doSetSize(Size size, bool paint) override;
    bool doShow() override;
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    void afterCreate() override;
    void applyLook() override;

private:
    bool resizable() const;
    void layoutClient();
    void applyWindowButtons();
    Margins m_managerFrame;
    std::shared_ptr<XbpIWindow> m_drawingArea;
    std::shared_ptr<XbpIWindow> m_reusedDrawingArea;  // during configure
    std::shared_ptr<XbpMenuBar> m_menuBar;
    int m_modalState = XBP_DISP_MODELESS;
    bool m_applying = false;
};

}  // namespace rt
