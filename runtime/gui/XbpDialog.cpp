#include "gui/XbpDialog.h"

#include <QIcon>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>

#include "gra/QtText.h"
#include "gra/StylePainter.h"
#include "gra/ImageSource.h"
#include "gui/App.h"
#include "gui/Native.h"
#include "gui/XbpMenu.h"

namespace rt {

namespace {
class DialogWidget : public QWidget {
public:
    DialogWidget(XbpDialog* part, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), m_part(part)
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QtColor(SYSCLR_FACE));
        setPalette(pal);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        m_part->nativeResized({e->size().width(), e->size().height()});
    }
    void moveEvent(QMoveEvent* e) override
    {
        QWidget::moveEvent(e);
        m_part->nativeMoved();
    }
    void paintEvent(QPaintEvent* e) override
    {
        QWidget::paintEvent(e);
        if (int d = m_part->drawnFrame()) paintFrame(d);
        // Start-up benchmarks measure up to the first painted window.
        static const bool exitAfterPaint = qEnvironmentVariableIsSet("KV_EXIT_AFTER_FIRST_PAINT");
        if (exitAfterPaint) QTimer::singleShot(0, [] { QUIT(); });
    }

    // The window manager may offer what the settings or the modal state forbid; it is undone.
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        if (e->type() != QEvent::WindowStateChange) return;
        Qt::WindowStates forbidden;
        if (!m_part->allowsMinimize()) forbidden |= Qt::WindowMinimized;
        if (!m_part->allowsMaximize()) forbidden |= Qt::WindowMaximized;
        if (windowState() & forbidden)
            QTimer::singleShot(0, this, [this, forbidden] { setWindowState(windowState() & ~forbidden); });
    }

private:
    // A raised frame of d pixels: light above and left, dark below and right.
    void paintFrame(int d)
    {
        QPainter p(this);
        auto qc = [](int n) {
            Rgb c = ColorRgb(n);
            return QColor(c.r, c.g, c.b);
        };
        const int rings[][2] = {{SYSCLR_FACE, SYSCLR_DARKSHADOW}, {SYSCLR_HILITE, SYSCLR_SHADOW}};
        for (int i = 0; i < d; ++i) {
            QColor light = qc(i < 2 ? rings[i][0] : SYSCLR_FACE), dark = qc(i < 2 ? rings[i][1] : SYSCLR_FACE);
            int right = width() - 1 - i, bottom = height() - 1 - i;
            p.setPen(light);
            p.drawLine(i, i, right - 1, i);
            p.drawLine(i, i, i, bottom - 1);
            p.setPen(dark);
            p.drawLine(i, bottom, right, bottom);
            p.drawLine(right, i, right, bottom);
        }
    }

    XbpDialog* m_part;
};

class InnerWidget : public QWidget {
public:
    InnerWidget(XbpIWindow* part, QWidget* parent) : QWidget(parent), m_part(part) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        int bg = m_part->effectiveColorBG();
        if (bg != kTransparent) p.fillRect(rect(), QtColor(bg));
        if (!m_part->bitmap.isNil() && !(m_part->bitmap.isNumber() && m_part->bitmap.toInt() == 0)) {
            QImage img = ImageOfBitmapValue(m_part->bitmap);
            if (!img.isNull()) p.drawImage(QPoint(0, 0), img);
        }
        detail::PartAccess::paintLayer(m_part, p);
    }

private:
    XbpIWindow* m_part;
};
}  // namespace

detail::WidgetRef XbpIWindow::createWidget(detail::WidgetRef parentWidget) { return new InnerWidget(this, parentWidget); }

int XbpDialog::frameWidth(int border)
{
    switch (border) {
    case BorderNone: return 0;
    case BorderThin: return 1;
    case BorderSizing: return 4;
    default: return 3;
    }
}

XbpDialog::XbpDialog() { m_size = {600, 400}; }

int XbpDialog::topInset() const
{
    return frameWidth(border) + (titleBar && border != BorderNone ? kTitleBarHeight : 0) +
           (m_menuBar ? kMenuBarHeight : 0);
}

Size XbpDialog::outerSizeFor(Size inner, const XbpDialog& d)
{
    int f = frameWidth(d.border);
    int title = d.titleBar && d.border != BorderNone ? kTitleBarHeight : 0;
    return {inner.w + 2 * f, inner.h + 2 * f + title + (d.m_menuBar ? kMenuBarHeight : 0)};
}

namespace {
// An owned dialog is a dialog window of its owner (the window manager keeps
// it with its owner), unless it has its own task-list entry.
Qt::WindowFlags windowFlagsOf(const XbpDialog& d, bool owned)
{
    Qt::WindowFlags flags = owned && !d.taskList ? Qt::Dialog : Qt::Window;
    if (!d.titleBar || d.border == XbpDialog::BorderNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (d.sysMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (d.allowsMinimize()) flags |= Qt::WindowMinimizeButtonHint;
        if (d.allowsMaximize()) flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}
}  // namespace

detail::WidgetRef XbpDialog::createWidget(detail::WidgetRef parentWidget)
{
    auto* w = new DialogWidget(this, parentWidget, windowFlagsOf(*this, parentWidget != nullptr));
    w->setFocusPolicy(Qt::ClickFocus);
    w->setWindowTitle(detail::QText(title));
    if (icon.isNumber()) {
        QImage img = IconImage(icon.toInt(), 32);
        if (!img.isNull()) w->setWindowIcon(QIcon(QPixmap::fromImage(img)));
    }
    detail::PartAccess::setContainer(this, new QWidget(w));
    return w;
}

int XbpDialog::drawnFrame() const { return titleBar && border != BorderNone ? 0 : frameWidth(border); }

// The buttons the window manager offers follow the modal state; the window
// stays as it is (changing the widget's flags would hide it).
void XbpDialog::applyWindowButtons()
{
    QWidget* w = detail::WidgetOf(this);
    if (!w) return;
    Qt::WindowFlags flags = windowFlagsOf(*this, w->parentWidget() != nullptr);
    if (flags == w->windowFlags()) return;
    w->overrideWindowFlags(flags);
    if (QWindow* handle = w->windowHandle()) handle->setFlags(flags);
}

void XbpDialog::afterCreate()
{
    m_drawingArea = m_reusedDrawingArea ? std::exchange(m_reusedDrawingArea, nullptr) : std::make_shared<XbpIWindow>();
    PresParams inner;
    for (int id : {XBP_PP_FGCLR, XBP_PP_BGCLR, XBP_PP_COMPOUNDNAME}) {
        Value v = PresParamValue(m_presParams, id);
        if (!v.isNil()) inner.emplace_back(id, v);
    }
    QWidget* c = detail::ContainerOf(this);
    Size client = {c->width(), c->height()};
    m_drawingArea->create(self(), self(), Point{0, 0}, client, inner, true);
}

void XbpDialog::applyLook()
{
    XbpWindow::applyLook();
    if (m_drawingArea && detail::WidgetOf(m_drawingArea)) detail::WidgetOf(m_drawingArea)->update();
}

void XbpDialog::layoutClient()
{
    QWidget* w = detail::WidgetOf(this);
    QWidget* client = detail::ContainerOf(this);
    if (!w || !client || client == w) return;
    int menu = m_menuBar ? kMenuBarHeight : 0;
    int d = drawnFrame();
    int width = std::max(w->width() - 2 * d, 0);
    if (m_menuBar && detail::WidgetOf(m_menuBar)) detail::WidgetOf(m_menuBar)->setGeometry(d, d, width, menu);
    client->setGeometry(d, d + menu, width, std::max(w->height() - menu - 2 * d, 0));
}

void XbpDialog::applyGeometry()
{
    QWidget* w = detail::WidgetOf(this);
    if (!w) return;
    m_applying = true;
    int f = frameWidth(border) - drawnFrame();  // what lies outside the window
    int title = titleBar && border != BorderNone ? kTitleBarHeight : 0;
    int deskH = AppDesktop()->currentSize().h;
    Size client = {std::max(m_size.w - 2 * f, 0), std::max(m_size.h - 2 * f - title, 0)};
    auto clientOf = [&](Size outer) {
        return QSize(std::max(outer.w - 2 * f, 0), std::max(outer.h - 2 * f - title, 0));
    };
    bool fixed = border != BorderSizing;
    if (fixed) {
        w->setFixedSize(client.w, client.h);
    } else {
        w->setMinimumSize(minSize ? clientOf(*minSize) : QSize(0, 0));
        w->setMaximumSize(maxSize ? clientOf(*maxSize) : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
    w->setGeometry(m_pos.x + f, deskH - m_pos.y - m_size.h + f + title, client.w, client.h);
    layoutClient();
    m_applying = false;
}

void XbpDialog::nativeResized(Size clientSize)
{
    layoutClient();
    if (m_applying) return;
    int f = frameWidth(border) - drawnFrame();
    int title = titleBar && border != BorderNone ? kTitleBarHeight : 0;
    Size outer = {clientSize.w + 2 * f, clientSize.h + 2 * f + title};
    if (outer == m_size) return;
    Size old = m_size;
    m_size = outer;
    if (m_drawingArea) {
        Size da = m_drawingArea->currentSize();
        m_drawingArea->setSize({da.w + outer.w - old.w, da.h + outer.h - old.h});
    }
    PostAppEvent(EVENT_RESIZE, ToValue(old), ToValue(outer), self());
}

void XbpDialog::nativeMoved()
{
    QWidget* w = detail::WidgetOf(this);
    if (!w || m_applying || !w->isVisible()) return;
    int f = frameWidth(border) - drawnFrame();
    int title = titleBar && border != BorderNone ? kTitleBarHeight : 0;
    int deskH = AppDesktop()->currentSize().h;
    m_pos = {w->x() - f, deskH - (w->y() - f - title) - m_size.h};
}

bool XbpDialog::doSetSize(Size size, bool paint)
{
    Size old = m_size;
    m_size = size;
    applyGeometry();
    if (old != size && m_drawingArea && status() == XBP_STAT_CREATE) {
        Size da = m_drawingArea->currentSize();
        m_drawingArea->setSize({da.w + size.w - old.w, da.h + size.h - old.h}, paint);
        PostAppEvent(EVENT_RESIZE, ToValue(old), ToValue(size), self());
    }
    return true;
}

PartRef XbpDialog::doCreate(const CreateArgs& args)
{
    // Children of a dialog are its drawing area and what callers add; a
    // re-created dialog creates its drawing area again (doConfigure).
    m_menuBar.reset();
    CreateArgs a = args;
    if (!a.parent) a.parent = AppDesktop();
    return XbpWindow::doCreate(a);
}

// A re-created dialog creates its drawing area object again, with what was set
// on it (a background bitmap, colours); its children went with the old window.
PartRef XbpDialog::doConfigure(const CreateArgs& args)
{
    m_reusedDrawingArea = m_drawingArea;
    auto r = XbpWindow::doConfigure(args);
    m_reusedDrawingArea.reset();
    return r;
}

void XbpDialog::doDestroy()
{
    setModalState(XBP_DISP_MODELESS);
    XbpWindow::doDestroy();
    m_drawingArea.reset();
    m_menuBar.reset();
}

void XbpDialog::setTitle(const std::string& t)
{
    OnGui([&] {
        title = t;
        if (QWidget* w = detail::WidgetOf(this)) w->setWindowTitle(detail::QText(t));
    });
}

void XbpDialog::setModalState(int state)
{
    OnGui([&] {
        if (state == m_modalState) return;
        m_modalState = state;
        if (state == XBP_DISP_APPMODAL)
            detail::PushModal(this);
        else
            detail::RemoveModal(this);
        applyWindowButtons();
    });
}

std::shared_ptr<XbpMenuBar> XbpDialog::menuBar()
{
    return OnGui([&] {
        if (m_menuBar || status() != XBP_STAT_CREATE) return m_menuBar;
        m_menuBar = std::make_shared<XbpMenuBar>();
        m_menuBar->attachTo(*this);
        layoutClient();
        if (m_drawingArea) {
            Size da = m_drawingArea->currentSize();
            m_drawingArea->setSize({da.w, std::max(da.h - kMenuBarHeight, 0)});
        }
        return m_menuBar;
    });
}

}  // namespace rt
