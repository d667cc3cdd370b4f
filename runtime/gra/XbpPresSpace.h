// A presentation space: where the Gra functions draw. Three kinds:
//  - a memory space (create() without a device) draws into the bitmap bound
//    to it with XbpBitmap::presSpace();
//  - a window space (a part's lockPS(), or create() on its winDevice()) draws
//    into the part's retained drawings, shown at every repaint;
//  - a printer space (create() on a printer with a page in 0.1 mm).
// The page is mapped onto the viewport of the device; both axes scale
// independently. Pages are measured from the bottom-left corner, y upwards.
#pragma once

#include <memory>

#include "core/Value.h"
#include "gra/Colors.h"
#include "gra/GraTypes.h"

namespace rt {

class GraDevice;

class XbpPresSpace : public Object {
    RT_CLASS(XbpPresSpace, Object)

public:
    XbpPresSpace();
    ~XbpPresSpace() override;
    XbpPresSpace(const XbpPresSpace&) = delete;
    XbpPresSpace& operator=(const XbpPresSpace&) = delete;

    // A memory space. Its page is the size of the bitmap bound to it.
    XbpPresSpace& create();
    // A space on a device. A page size of {0, 0} is the device's whole
    // surface; unit is GRA_PU_PIXEL or GRA_PU_LOMETRIC (0.1 mm).
    XbpPresSpace& create(const std::shared_ptr<GraDevice>& device, GraSize pageSize = {},
                         int unit = GRA_PU_PIXEL);
    // Releases the device and any bound bitmap; drawing then does nothing.
    void destroy();
    bool isCreated() const;

    // Null for a memory space.
    std::shared_ptr<GraDevice> device() const;
    GraSize pageSize() const;
    int pageUnit() const;

    // The device rectangle, in device pixels from its bottom-left corner,
    // that the page is mapped onto; answers the previous one.
    GraRect setViewPort(const GraRect& viewport);
    GraRect viewPort() const;

    // Gives a colour number 0..255 a shade of its own in this space (slots 0
    // to 15 override the palette); answers the shade it had.
    Rgb setColorIndex(int index, Rgb rgb);
    Rgb colorIndex(int index) const;

    struct Impl;
    Impl& impl() { return *m_d; }
    const Impl& impl() const { return *m_d; }

private:
    std::unique_ptr<Impl> m_d;
};

using PresSpaceRef = std::shared_ptr<XbpPresSpace>;

}  // namespace rt
