// A top-level window with a frame, an optional menu bar and a drawing area.
//
// The frame is a fixed table, not what the window manager draws, so the
// drawing area has the same size on every machine:
//
//   border                      each side   title bar   resizable
//   BorderNone (1)                  0          -           no
//   BorderThin (2), fixed           1          30          no
//   BorderSizing (3), default       4          30          yes
//   BorderDialog (4), fixed         3          30          no
//   12 and other values             3          30          no
//
// A menu bar takes 22 pixels more. So a 780 by 600 dialog with the default
// border and a menu bar has a drawing area of 772 by 540.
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
    static constexpr int kTitleBarHeight = 30;
    static constexpr int kMenuBarHeight = 22;
    static int frameWidth(int border);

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

    // Layer only.
    // The frame the window draws itself: all of it without a title bar, where
    // the window manager draws none; nothing with one.
    int drawnFrame() const;
    // What the user may do to the window through the window manager: what the
    // settings allow, and never while the dialog is application-modal.
    bool allowsMinimize() const { return minButton && m_modalState != XBP_DISP_APPMODAL; }
    bool allowsMaximize() const { return maxButton && m_modalState != XBP_DISP_APPMODAL; }
    void applyGeometry() override;
    void nativeResized(Size clientSize);
    void nativeMoved();
    int topInset() const;  // frame + title bar + menu bar

protected:
    PartRef doCreate(const CreateArgs& args) override;
    PartRef doConfigure(const CreateArgs& args) override;
    void doDestroy() override;
    bool doSetSize(Size size, bool paint) override;
    detail::WidgetRef createWidget(detail::WidgetRef parentWidget) override;
    void afterCreate() override;
    void applyLook() override;

private:
    void layoutClient();
    void applyWindowButtons();
    std::shared_ptr<XbpIWindow> m_drawingArea;
    std::shared_ptr<XbpIWindow> m_reusedDrawingArea;  // during configure
    std::shared_ptr<XbpMenuBar> m_menuBar;
    int m_modalState = XBP_DISP_MODELESS;
    bool m_applying = false;
};

}  // namespace rt
