#include "gui/XbpDialog.h"

#include <QApplication>
#include <QIcon>
#include <QMenuBar>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "gra/FontMap.h"
#include "gra/QtText.h"
#include "gra/StylePainter.h"
#include "gra/ImageSource.h"
#include "gui/App.h"
#include "gui/Native.h"
#include "gui/PlainWidget.h"
#include "gui/X11.h"
#include "gui/XbpMenu.h"

namespace rt {

namespace {
// The font of the title bars the runtime draws: the system's caption font,
// whose line fits the bar's height.
constexpr const char* kCaptionCompoundName = "9.Arial Bold";

class DialogWidget : public detail::PlainWidget {
public:
    DialogWidget(XbpDialog* part, QWidget* parent, Qt::WindowFlags flags) : PlainWidget(parent, flags), m_part(part)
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
        if (m_part->drawsOwnFrame()) paintFrame(XbpDialog::frameWidth(m_part->border));
        if (m_part->drawsOwnTitle()) paintTitle();
        // Start-up benchmarks measure up to the first painted window.
        static const bool exitAfterPaint = qEnvironmentVariableIsSet("KV_EXIT_AFTER_FIRST_PAINT");
        if (exitAfterPaint) QTimer::singleShot(0, [] { QUIT(); });
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::WinIdChange && windowHandle()) {
            // Qt names a window without a title after the program; a blank keeps the title bar empty.
            if (windowTitle().isEmpty()) windowHandle()->setTitle(QStringLiteral(" "));
            windowHandle()->installEventFilter(this);
        }
        return QWidget::event(e);
    }

    // A press on the title bar the window draws itself is no input for its
    // parts (nor does it move the focus): it starts the window manager's move.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress || o != windowHandle() || !m_part->drawsOwnTitle())
            return QWidget::eventFilter(o, e);
        auto* m = static_cast<QMouseEvent*>(e);
        const int d = XbpDialog::frameWidth(m_part->border);
        const QPoint at = m->position().toPoint();
        if (at.y() < d || at.y() >= d + XbpDialog::kOwnTitleHeight) return false;
        if (m->button() == Qt::LeftButton) windowHandle()->startSystemMove();
        return true;
    }

    // The window manager may offer what the settings or the modal state forbid; it is undone.
    void changeEvent(QEvent* e) override
    {
        QWidget::changeEvent(e);
        if (e->type() == QEvent::ActivationChange && m_part->drawsOwnTitle()) update();
        if (e->type() != QEvent::WindowStateChange) return;
        // A menu open over a window that goes to the task bar goes with it,
        // rather than keeping the keys while nothing shows it.
        if (windowState() & Qt::WindowMinimized)
            for (int open = 0; open < 8 && QApplication::activePopupWidget(); ++open)
                QApplication::activePopupWidget()->close();
        Qt::WindowStates forbidden;
        if (!m_part->allowsMinimize()) forbidden |= Qt::WindowMinimized;
        if (!m_part->allowsMaximize()) forbidden |= Qt::WindowMaximized;
        if (windowState() & forbidden)
            QTimer::singleShot(0, this, [this, forbidden] {
                // The manager hides a window with its owner: undoing that would bring the owner back up too.
                Qt::WindowStates undo = forbidden;
                if (m_part->followsMinimizedOwner() && parentWidget() && parentWidget()->window()->isMinimized())
                    undo &= ~Qt::WindowMinimized;
                if (windowState() & undo) setWindowState(windowState() & ~undo);
            });
    }

private:
    // A raised frame of d pixels: light above and left, dark below and right.
    void paintFrame(int d)
    {
        QPainter p(this);
        PaintWindowFrame(p, rect(), d);
    }

    // The title bar of a window that draws its own: the title in the caption
    // font, on dark blue while the window is active and on grey while it is
    // not. The window's own font (a message box's, say) is for its parts.
    void paintTitle()
    {
        QPainter p(this);
        const int d = XbpDialog::frameWidth(m_part->border);
        const QRect bar(d, d, width() - 2 * d, XbpDialog::kOwnTitleHeight);
        const bool active = isActiveWindow();
        p.fillRect(bar, active ? QColor(0, 0, 128) : QColor(128, 128, 128));
        const QFont f = QFontFromCompound(kCaptionCompoundName, QApplication::font());
        p.setFont(f);
        p.setPen(active ? QColor(Qt::white) : QColor(192, 192, 192));
        const QRect text = bar.adjusted(4, 0, -4, 0);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(detail::QText(m_part->title), Qt::ElideRight, text.width()));
    }

    XbpDialog* m_part;
};

class InnerWidget : public detail::PlainWidget {
public:
    InnerWidget(XbpIWindow* part, QWidget* parent) : PlainWidget(parent), m_part(part) {}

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

Margins XbpDialog::fallbackFrame(bool resizable) { return {1, 1, 20, resizable ? 5 : 1}; }

XbpDialog::XbpDialog() { m_size = {600, 400}; }

// A window manager's buttons act on the window it frames; a window that offers
// none of them (no system menu) draws its own title bar instead.
bool XbpDialog::drawsOwnFrame() const { return !titleBar || border == BorderNone || !sysMenu; }

Margins XbpDialog::ownFrame() const
{
    if (!drawsOwnFrame()) return {};
    const int d = frameWidth(border);
    return {d, d, d + (drawsOwnTitle() ? kOwnTitleHeight : 0), d};
}

Point XbpDialog::clientOrigin() const
{
    return OnGui([&] {
        const Margins f = m_managerFrame, o = ownFrame();
        return Point{f.left + o.left, f.bottom + o.bottom};
    });
}

bool XbpDialog::resizable() const { return border == BorderSizing && !(minSize && maxSize && *minSize == *maxSize); }

namespace {
// An owned dialog is a dialog window of its owner (the window manager keeps
// it with its owner), unless it has its own task-list entry.
Qt::WindowFlags windowFlagsOf(const XbpDialog& d, bool owned)
{
    Qt::WindowFlags flags = owned && !d.taskList ? Qt::Dialog : Qt::Window;
    if (d.drawsOwnFrame()) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (d.allowsMinimize()) flags |= Qt::WindowMinimizeButtonHint;
        if (d.allowsMaximize()) flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

// The frame the window manager draws around windows of this kind: asked once
// per kind, of `window` (a new window of that kind, not yet shown: its size
// limits are set anew after this) or else of one made for the question.
Margins askedManagerFrame(Qt::WindowFlags flags, bool resizable, QWidget* window = nullptr)
{
    static std::map<std::pair<int, bool>, Margins> known;
    const std::pair key{int(flags), resizable};
    if (auto it = known.find(key); it != known.end()) return it->second;
    Margins m = XbpDialog::fallbackFrame(resizable);
    if (detail::x11::ManagerSupports("_NET_REQUEST_FRAME_EXTENTS")) {
        std::optional<QWidget> probe;
        QWidget* asked = window ? window : &probe.emplace(nullptr, flags);
        if (resizable) {
            asked->setMinimumSize(100, 100);
            asked->setMaximumSize(400, 400);
        } else {
            asked->setFixedSize(100, 100);
        }
        const auto id = std::uint32_t(asked->winId());
        detail::x11::AskManager(id, "_NET_REQUEST_FRAME_EXTENTS");
        using Clock = std::chrono::steady_clock;
        for (const auto until = Clock::now() + std::chrono::seconds(1); Clock::now() < until;) {
            const auto v = detail::x11::Items(id, "_NET_FRAME_EXTENTS", detail::x11::kCardinal);
            if (v.size() == 4) {
                m = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return known[key] = m;
}
}  // namespace

Size XbpDialog::outerSizeFor(Size inner, const XbpDialog& d)
{
    return OnGui([&] {
        // Not yet created, the manager is asked what it will draw.
        const Margins m = d.status() == XBP_STAT_CREATE || d.drawsOwnFrame()
                              ? d.m_managerFrame
                              : askedManagerFrame(windowFlagsOf(d, !d.taskList), d.resizable());
        const Margins o = d.ownFrame();
        return Size{inner.w + o.left + o.right + m.left + m.right,
                    inner.h + o.top + o.bottom + m.top + m.bottom + (d.m_menuBar ? kMenuBarHeight : 0)};
    });
}

detail::WidgetRef XbpDialog::createWidget(detail::WidgetRef parentWidget)
{
    const Qt::WindowFlags flags = windowFlagsOf(*this, parentWidget != nullptr);
    auto* w = new DialogWidget(this, parentWidget, flags);
    w->setFocusPolicy(Qt::ClickFocus);
    w->setWindowTitle(detail::QText(title));
    if (icon.isNumber()) {
        QImage img = IconImage(icon.toInt(), 32);
        if (!img.isNull()) w->setWindowIcon(QIcon(QPixmap::fromImage(img)));
    }
    detail::PartAccess::setContainer(this, new QWidget(w));
    // The first window of its kind is asked itself (applyGeometry sets its size limits next).
    m_managerFrame = drawsOwnFrame() ? Margins{} : askedManagerFrame(flags, resizable(), w);
    return w;
}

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
    const int menu = m_menuBar ? kMenuBarHeight : 0;
    const Margins o = ownFrame();
    const int width = std::max(w->width() - o.left - o.right, 0);
    if (m_menuBar && detail::WidgetOf(m_menuBar)) detail::WidgetOf(m_menuBar)->setGeometry(o.left, o.top, width, menu);
    client->setGeometry(o.left, o.top + menu, width, std::max(w->height() - o.top - o.bottom - menu, 0));
}

// The native window is the outer rectangle less the manager's frame.
void XbpDialog::applyGeometry()
{
    QWidget* w = detail::WidgetOf(this);
    if (!w) return;
    m_applying = true;
    const Margins f = m_managerFrame;
    const int deskH = AppDesktop()->currentSize().h;
    auto clientOf = [&](Size outer) {
        return QSize(std::max(outer.w - f.left - f.right, 0), std::max(outer.h - f.top - f.bottom, 0));
    };
    const QSize client = clientOf(m_size);
    if (border != BorderSizing) {
        w->setFixedSize(client);
    } else {
        w->setMinimumSize(minSize ? clientOf(*minSize) : QSize(0, 0));
        w->setMaximumSize(maxSize ? clientOf(*maxSize) : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }
    w->setGeometry(m_pos.x + f.left, deskH - m_pos.y - m_size.h + f.top, client.width(), client.height());
    layoutClient();
    m_applying = false;
}

void XbpDialog::nativeResized(Size clientSize)
{
    layoutClient();
    // A hidden window's size is the program's: the window manager's notices
    // about it (the answer to the frame question, say) do not change it.
    QWidget* w = detail::WidgetOf(this);
    if (m_applying || !w || !w->isVisible()) return;
    const Margins f = m_managerFrame;
    const Size outer = {clientSize.w + f.left + f.right, clientSize.h + f.top + f.bottom};
    if (outer == m_size) return;
    Size old = m_size;
    m_size = outer;
    if (m_drawingArea) {
        Size da = m_drawingArea->currentSize();
        m_drawingArea->setSize({da.w + outer.w - old.w, da.h + outer.h - old.h});
    }
    PostAppEvent(EVENT_RESIZE, ToValue(old), ToValue(outer), self());
}

// Where the user or the window manager put the window: the client area's
// place (Qt's pos() would be the frame's) less the manager's frame.
void XbpDialog::nativeMoved()
{
    QWidget* w = detail::WidgetOf(this);
    if (!w || m_applying || !w->isVisible()) return;
    const Margins f = m_managerFrame;
    const int deskH = AppDesktop()->currentSize().h;
    const QRect client = w->geometry();
    m_pos = {client.x() - f.left, deskH - (client.y() - f.top) - m_size.h};
}

bool XbpDialog::doShow()
{
    // Where the program put it, whatever the toolkit was told about the
    // window while it was hidden.
    if (QWidget* w = detail::WidgetOf(this); w && !w->isVisible()) applyGeometry();
    return XbpWindow::doShow();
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
        if (QWidget* w = detail::WidgetOf(this)) {
            w->setWindowTitle(detail::QText(t));
            if (t.empty() && w->windowHandle()) w->windowHandle()->setTitle(QStringLiteral(" "));
            if (drawsOwnTitle()) w->update();
        }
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
