// Something a presentation space can draw on besides a bitmap: a window, a
// printer. Devices draw either into a raster surface they keep (a window's
// retained drawings) or through a painter of their own (a printer's page).
#pragma once

#include "core/Value.h"

class QImage;
class QPainter;
class QPaintDevice;
class QRect;

namespace rt {

class GraDevice : public Object {
    RT_CLASS(GraDevice, Object)

public:
    // Size of the drawing surface in device pixels.
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    // Device pixels per millimetre, for spaces measured in 0.1 mm.
    virtual double dotsPerMmX() const;
    virtual double dotsPerMmY() const;

    // The raster surface drawings go to, sized to the device; null for devices
    // that draw through beginPaint(). Layer only.
    virtual QImage* surface() { return nullptr; }
    // A painter in device pixels (top-left origin) for devices without a
    // surface; null when the device takes no drawing now (a printer between
    // documents). Every successful beginPaint() is followed by endPaint().
    virtual QPainter* beginPaint() { return readyForDrawing() ? m_painter : nullptr; }
    virtual void endPaint() {}
    // Called after each drawing operation with the device pixels it may have touched.
    virtual void changed(const QRect& area);
    // What the device shows, in device pixels, for copying from it; null
    // when it cannot be read back.
    virtual QImage snapshot();
    // The paint device whose resolution text is measured for.
    virtual QPaintDevice* metricsDevice();

protected:
    // Readies the page the next drawing goes to; false when drawing is left
    // out now (a page a printer does not print).
    virtual bool readyForDrawing() { return true; }
    // A device that draws through a painter of its own (a printer inside a
    // document) sets these, so its public header names no Qt type.
    QPainter* m_painter = nullptr;
    QPaintDevice* m_metrics = nullptr;
};

}  // namespace rt
