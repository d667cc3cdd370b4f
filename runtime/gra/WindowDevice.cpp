#include "gra/WindowDevice.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include "gra/PresSpaceImpl.h"

namespace rt {

struct WindowDevice::Impl {
    QPointer<QWidget> widget;
    QImage layer;
    PresSpaceRef ps;
    int locks = 0;
    bool drawn = false;
    bool inCallback = false;

    bool onOwnThread() const { return widget && QThread::currentThread() == widget->thread(); }
};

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
        m_d->inCallback = true;
        try {
            paintCallback();
        } catch (...) {
            m_d->inCallback = false;
            throw;
        }
        m_d->inCallback = false;
    }
    if (!m_d->drawn || m_d->layer.isNull() || !m_d->widget) return;
    // Anchored at the bottom-left corner, as everything above the layer is.
    painter.drawImage(QPoint(0, m_d->widget->height() - m_d->layer.height()), m_d->layer);
}

void WindowDevice::clear()
{
    m_d->layer = QImage();
    m_d->drawn = false;
}

bool WindowDevice::hasDrawings() const { return m_d->drawn; }

void WindowDevice::detach()
{
    m_d->widget = nullptr;
    clear();
}

int WindowDevice::pixelWidth() const { return m_d->widget ? m_d->widget->width() : 0; }
int WindowDevice::pixelHeight() const { return m_d->widget ? m_d->widget->height() : 0; }

QImage* WindowDevice::surface()
{
    if (!m_d->widget) return nullptr;
    QSize size = m_d->widget->size();
    if (size.isEmpty()) return nullptr;
    if (m_d->layer.size() != size) {
        QImage next(size, QImage::Format_ARGB32_Premultiplied);
        next.setDotsPerMeterX(3780);
        next.setDotsPerMeterY(3780);
        next.fill(Qt::transparent);
        if (!m_d->layer.isNull()) {
            QPainter p(&next);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QPoint(0, size.height() - m_d->layer.height()), m_d->layer);
        }
        m_d->layer = next;
    }
    return &m_d->layer;
}

void WindowDevice::changed()
{
    m_d->drawn = true;
    if (m_d->inCallback || !m_d->widget) return;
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
