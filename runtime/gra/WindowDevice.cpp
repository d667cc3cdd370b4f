#include "gra/WindowDevice.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <cstring>

#include "gra/PagedImage.h"
#include "gra/PresSpaceImpl.h"

namespace rt {

struct WindowDevice::Impl {
    QPointer<QWidget> widget;
    // The retained drawings: transparent but in drawnArea. Made of zeroed
    // pages, so the parts never drawn on cost neither memory nor clearing.
    QImage layer;
    QRect drawnArea;
    PresSpaceRef ps;
    int locks = 0;
    bool drawn = false;
    // The paint event's painter while the paint callback runs: what the
    // callback draws is drawn anew at every paint, so it goes straight onto
    // the window rather than through the layer (and asks for no repaint).
    QPainter* direct = nullptr;

    bool onOwnThread() const { return widget && QThread::currentThread() == widget->thread(); }
    bool drawsDirect() const { return direct && onOwnThread(); }
};

namespace {

// A transparent picture over fresh zeroed pages (they are read as zeros and
// take memory only once written).
QImage ZeroedImage(QSize size)
{
    QImage img = PagedImage(size, QImage::Format_ARGB32_Premultiplied, PageUse::Sparse);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

void ClearArea(QImage& img, const QRect& area)
{
    const QRect r = area & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memset(img.scanLine(y) + std::size_t(r.left()) * 4, 0, std::size_t(r.width()) * 4);
}

}  // namespace

WindowDevice::WindowDevice(QWidget* widget) : m_d(std::make_unique<Impl>()) { m_d->widget = widget; }

WindowDevice::~WindowDevice() = default;

PresSpaceRef WindowDevice::lockPS()
{
    if (!m_d->ps) {
        m_d->ps = std::make_shared<XbpPresSpace>();
        m_d->ps->create();
        // A link, not ownership: the device keeps the space alive.
        m_d->ps->impl().deviceLink = std::static_pointer_cast<GraDevice>(shared_from_this());
    }
    ++m_d->locks;
    return m_d->ps;
}

void WindowDevice::unlockPS()
{
    if (m_d->locks > 0) --m_d->locks;
}

int WindowDevice::lockCount() const { return m_d->locks; }

void WindowDevice::paint(QPainter& painter, const std::function<void()>& paintCallback)
{
    if (paintCallback) {
        clear();
        m_d->direct = &painter;
        // The callback draws as on a fresh painter, whatever the window painted before it.
        painter.save();
        painter.setRenderHints(painter.renderHints(), false);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1);
        painter.setPen(QPen());
        painter.setBrush(QBrush());
        struct Done {
            Impl& d;
            QPainter& painter;
            ~Done()
            {
                painter.restore();
                d.direct = nullptr;
            }
        } done{*m_d, painter};
        paintCallback();
    }
    if (!m_d->drawn || m_d->drawnArea.isEmpty() || m_d->layer.isNull() || !m_d->widget) return;
    // Anchored at the bottom-left corner, as everything above the layer is;
    // only what holds drawings is laid over the window.
    const QPoint origin(0, m_d->widget->height() - m_d->layer.height());
    painter.drawImage(origin + m_d->drawnArea.topLeft(), m_d->layer, m_d->drawnArea);
}

void WindowDevice::clear()
{
    if (!m_d->layer.isNull()) ClearArea(m_d->layer, m_d->drawnArea);
    m_d->drawnArea = QRect();
    m_d->drawn = false;
}

bool WindowDevice::hasDrawings() const { return m_d->drawn; }

void WindowDevice::detach()
{
    m_d->widget = nullptr;
    m_d->layer = QImage();
    m_d->drawnArea = QRect();
    m_d->drawn = false;
}

int WindowDevice::pixelWidth() const { return m_d->widget ? m_d->widget->width() : 0; }
int WindowDevice::pixelHeight() const { return m_d->widget ? m_d->widget->height() : 0; }

QPainter* WindowDevice::beginPaint() { return m_d->drawsDirect() ? m_d->direct : nullptr; }

QImage* WindowDevice::surface()
{
    if (!m_d->widget || m_d->drawsDirect()) return nullptr;
    QSize size = m_d->widget->size();
    if (size.isEmpty()) return nullptr;
    if (m_d->layer.size() != size) {
        QImage next = ZeroedImage(size);
        if (next.isNull()) return nullptr;
        // The drawings keep their place from the bottom-left corner.
        const QPoint shift(0, size.height() - m_d->layer.height());
        const QRect moved = m_d->drawnArea.translated(shift) & next.rect();
        if (!moved.isEmpty()) {
            QPainter p(&next);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(moved.topLeft(), m_d->layer, moved.translated(-shift));
        }
        m_d->drawnArea = moved;
        m_d->layer = next;
    }
    return &m_d->layer;
}

void WindowDevice::changed(const QRect& area)
{
    if (m_d->drawsDirect()) return;  // on the window already, within its paint
    m_d->drawn = true;
    if (!m_d->layer.isNull()) m_d->drawnArea |= area & m_d->layer.rect();
    if (m_d->direct || !m_d->widget) return;
    if (m_d->onOwnThread())
        m_d->widget->update();
    else
        QMetaObject::invokeMethod(m_d->widget, "update", Qt::QueuedConnection);
}

QImage WindowDevice::snapshot()
{
    if (!m_d->onOwnThread()) return {};
    return m_d->widget->grab().toImage();
}

}  // namespace rt
