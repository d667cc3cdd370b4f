// The drawing device of a part's window. What is drawn through its spaces is
// retained in a layer of the window's size and shown at every repaint, until
// the part's paint callback draws anew (straight onto the window). Only the
// part of the layer that holds drawings is cleared and laid over the window.
// A part owns one (made with std::make_shared, as spaces link back to it) and
// needs three calls:
//   winDevice()          -> the device
//   lockPS() / unlockPS() -> lockPS() / unlockPS() here
//   paintEvent           -> paint(painter, paint callback or nothing), after
//                           drawing its own background and before its children
// Everything here runs on the window's (GUI) thread.
#pragma once

#include <functional>
#include <memory>

#include "gra/GraDevice.h"
#include "gra/XbpPresSpace.h"

class QWidget;

namespace rt {

class WindowDevice : public GraDevice {
    RT_CLASS(WindowDevice, GraDevice)

public:
    explicit WindowDevice(QWidget* widget);
    ~WindowDevice() override;
    WindowDevice(const WindowDevice&) = delete;
    WindowDevice& operator=(const WindowDevice&) = delete;

    // The window's own space: pixels, the whole window, attributes kept from
    // lock to lock. Locks nest.
    PresSpaceRef lockPS();
    void unlockPS();
    int lockCount() const;

    // From paintEvent. With a paint callback, the retained drawings are
    // dropped and the callback runs to draw them anew (its drawing asks for no
    // further repaint); then the drawings are painted.
    void paint(QPainter& painter, const std::function<void()>& paintCallback = {});
    // Forgets the retained drawings (the next repaint shows none).
    void clear();
    bool hasDrawings() const;
    // The window is going away: drawing does nothing from now on.
    void detach();

    int pixelWidth() const override;
    int pixelHeight() const override;
    QImage* surface() override;
    QPainter* beginPaint() override;
    void changed(const QRect& area) override;
    // The window as it shows, children included.
    QImage snapshot() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_d;
};

using WindowDeviceRef = std::shared_ptr<WindowDevice>;

}  // namespace rt
