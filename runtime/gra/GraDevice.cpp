/*
 * Default behaviour for drawing devices: 96 DPI resolution, no readable snapshot, ignored change
 * notices, and text measured on the device's own paint device or else on one shared 96 DPI image.
 */
#include "gra/GraDevice.h"

#include <QImage>

#include "gra/PresSpaceImpl.h"

namespace rt {

// 96 dots per inch over 25.4 mm per inch gives about 3.78 dots per millimetre.
double GraDevice::dotsPerMmX() const { return 96 / 25.4; }
double GraDevice::dotsPerMmY() const { return 96 / 25.4; }

QImage GraDevice::snapshot() { return {}; }

void GraDevice::changed(const QRect&) {}

QPaintDevice* GraDevice::metricsDevice() { return m_metrics ? m_metrics : Screen96Device(); }

QPaintDevice* Screen96Device()
{
    // A 96 DPI stand-in for devices that measure like the screen.
    static QImage probe = [] {
        QImage img(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 3780 dots per metre is 96 dpi: 96 / 0.0254 is about 3779.5, rounded up.
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return &probe;
}

}  // namespace rt
