#include "gui/XbpWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "gra/StylePainter.h"
#include "gra/FontMap.h"
#include "gra/WindowDevice.h"
#include "gui/Native.h"

namespace rt {

namespace {
// A plain part widget: paints its background colour unless transparent.
class PartWidget : public QWidget {
public:
    PartWidget(XbpWindow* part, QWidget* parent) : QWidget(parent), m_part(part) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        int bg = m_part->effectiveColorBG();
        QPainter p(this);
        if (bg != kTransparent) p.fillRect(rect(), QtColor(bg));
        m_part->paintLayer(p);
    }

private:
    XbpWindow* m_part;
};
}  // namespace

struct XbpWindow::Native {
    QPointer<QWidget> widget;
    std::shared_ptr<WindowDevice> device;
    // Weak: a part kept in a member of its parent must not keep the parent alive.
    std::weak_ptr<XbpWindow> parentDefault, ownerDefault;
    std::optional<Point> posDefault;
    std::optional<Size> sizeDefault;
    std::optional<bool> visibleDefault;
};

bool PointFrom(const Value& v, Point& out)
{
    if (v.size() < 2 || !v.at(0).isNumber() || !v.at(1).isNumber()) return false;
    out = {v.at(0).toInt(), v.at(1).toInt()};
    return true;
}

bool SizeFrom(const Value& v, Size& out)
{
    if (v.size() < 2 || !v.at(0).isNumber() || !v.at(1).isNumber()) return false;
    out = {v.at(0).toInt(), v.at(1).toInt()};
    return true;
}

Value PresParamValue(const PresParams& pp, int id)
{
    for (const auto& [key, value] : pp)
        if (key == id) return value;
    return {};
}

XbpWindow::XbpWindow() : m_native(std::make_unique<Native>()), m_queue(detail::CurrentQueue()) {}

XbpWindow::~XbpWindow()
{
    if (detail::Exiting()) return;
    if (m_native->device) m_native->device->detach();
    if (m_native->widget) {
        detail::UnregisterWidget(m_native->widget);
        delete m_native->widget.data();
    }
}

XbpWindow& XbpWindow::init(const PartRef& parent, const PartRef& owner, std::optional<Point> pos,
                           std::optional<Size> size, const PresParams& pp, std::optional<bool> visible)
{
    m_native->parentDefault = parent;
    m_native->ownerDefault = owner;
    m_native->posDefault = pos;
    m_native->sizeDefault = size;
    m_native->visibleDefault = visible;
    if (!pp.empty()) m_presParams = pp;
    if (parent) m_parent = parent;
    return *this;
}

QWidget* XbpWindow::widget() const { return m_native->widget; }

QWidget* XbpWindow::childContainer() const { return m_native->widget; }

void XbpWindow::setWidget(QWidget* w)
{
    m_native->widget = w;
    m_native->device = std::make_shared<WindowDevice>(w);
    if (routesInput()) detail::RegisterWidget(w, this);
}

std::shared_ptr<WindowDevice> XbpWindow::winDevice() const { return m_native->device; }

std::shared_ptr<XbpPresSpace> XbpWindow::lockPS()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return lockPS(); });
    return m_native->device ? m_native->device->lockPS() : nullptr;
}

void XbpWindow::unlockPS()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { unlockPS(); });
    if (m_native->device) m_native->device->unlockPS();
}

void XbpWindow::paintLayer(QPainter& painter)
{
    if (!m_native->device) return;
    std::function<void()> cb;
    if (paint) {
        QWidget* w = widget();
        Value rect = Value::list({0, 0, w ? w->width() : 0, w ? w->height() : 0});
        cb = [this, rect] { runCallback(paint, rect, Value()); };
    }
    m_native->device->paint(painter, cb);
}

PartRef XbpWindow::desktopPart()
{
    static PartRef desktop = std::make_shared<XbpDesktop>();
    return desktop;
}

bool XbpWindow::isTopLevel() const
{
    auto p = m_parent.lock();
    return !p || p.get() == desktopPart().get();
}

QWidget* XbpWindow::createWidget(QWidget* parentWidget) { return new PartWidget(this, parentWidget); }

int XbpWindow::defaultColorBG() const { return SYSCLR_FACE; }

PartRef XbpWindow::create(const PartRef& parent, const PartRef& owner, std::optional<Point> pos,
                          std::optional<Size> size, const PresParams& pp, std::optional<bool> visible)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return create(parent, owner, pos, size, pp, visible); });
    if (m_status == XBP_STAT_CREATE) return self();
    PartRef par = parent ? parent : m_native->parentDefault.lock();
    if (!par) par = m_parent.lock();
    if (!par) par = desktopPart();
    m_parent = par;
    PartRef own = owner ? owner : m_native->ownerDefault.lock();
    m_owner = own ? own : par;
    if (pos) m_pos = *pos;
    else if (m_native->posDefault) m_pos = *m_native->posDefault;
    if (size) m_size = *size;
    else if (m_native->sizeDefault) m_size = *m_native->sizeDefault;
    if (!pp.empty()) m_presParams = pp;
    m_visible = visible ? *visible : m_native->visibleDefault ? *m_native->visibleDefault : visibleDefault;

    m_colorFG = PresParamValue(m_presParams, XBP_PP_FGCLR);
    m_colorBG = PresParamValue(m_presParams, XBP_PP_BGCLR);
    Value font = PresParamValue(m_presParams, XBP_PP_COMPOUNDNAME);
    if (font.isText()) m_font = font;

    QWidget* parentWidget = isTopLevel() ? nullptr : par->childContainer();
    if (isTopLevel()) {
        // An owned window stays above its owner.
        PartRef o = m_owner.lock();
        if (o && o.get() != desktopPart().get() && o->widget()) parentWidget = o->widget()->window();
    }
    QWidget* w = createWidget(parentWidget);
    // A plain part on the desktop (a tip window): a tooltip window, no frame,
    // never the focus. Made without a parent it is a window already, with
    // Qt's default frame; windows that choose their frame (dialogs) keep it.
    const bool choosesFrame = w->windowFlags() & (Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    if (isTopLevel() && (!w->isWindow() || !choosesFrame)) {
        w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    setWidget(w);
    w->setMouseTracking(true);
    w->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_status = XBP_STAT_CREATE;
    m_enabled = true;
    auto& siblings = par->m_children;
    if (std::find(siblings.begin(), siblings.end(), self()) == siblings.end()) siblings.push_back(self());
    applyLook();
    applyGeometry();
    afterCreate();
    if (m_visible) show();
    return self();
}

PartRef XbpWindow::configure(const PartRef& parent, const PartRef& owner, std::optional<Point> pos,
                             std::optional<Size> size, const PresParams& pp, std::optional<bool> visible)
{
    bool wasVisible = m_visible;
    PartRef par = parent ? parent : m_parent.lock();
    PartRef own = owner ? owner : m_owner.lock();
    Point p = pos ? *pos : m_pos;
    Size s = size ? *size : m_size;
    PresParams params = pp.empty() ? m_presParams : pp;
    auto keep = self();
    if (m_status == XBP_STAT_CREATE) destroy();
    return create(par, own, p, s, params, visible ? *visible : wasVisible);
}

void XbpWindow::destroy()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { destroy(); });
    if (m_status != XBP_STAT_CREATE) return;
    auto keep = self();
    for (auto& child : std::vector<PartRef>(m_children)) child->destroy();
    m_children.clear();
    if (detail::Capture() == this) captureMouse(false);
    detail::RemoveModal(this);
    if (m_native->device) {
        m_native->device->detach();
        m_native->device.reset();
    }
    if (QWidget* w = m_native->widget) {
        detail::UnregisterWidget(w);
        m_native->widget = nullptr;
        w->hide();
        if (detail::Replaying())
            w->deleteLater();  // Qt is still delivering input to it
        else
            delete w;
    }
    m_status = XBP_STAT_INIT;
    if (auto par = m_parent.lock()) par->removeChild(this);
}

void XbpWindow::removeChild(const XbpWindow* child)
{
    std::erase_if(m_children, [child](const PartRef& c) { return c.get() == child; });
}

PartRef XbpWindow::setParent(const PartRef& newParent)
{
    PartRef old = m_parent.lock();
    if (!newParent || newParent == old) return old;
    if (old) old->removeChild(this);
    m_parent = newParent;
    newParent->m_children.push_back(self());
    if (QWidget* w = widget()) {
        bool vis = w->isVisible();
        w->setParent(newParent->isTopLevel() || newParent.get() == desktopPart().get() ? nullptr
                                                                                        : newParent->childContainer());
        applyGeometry();
        if (vis) w->show();
    }
    return old;
}

int XbpWindow::containerHeight() const
{
    auto par = m_parent.lock();
    if (!par || isTopLevel()) return desktopPart()->currentSize().h;
    QWidget* c = par->childContainer();
    return c ? c->height() : par->currentSize().h;
}

void XbpWindow::applyGeometry()
{
    QWidget* w = widget();
    if (!w) return;
    int h = containerHeight();
    w->setGeometry(m_pos.x, h - m_pos.y - m_size.h, std::max(m_size.w, 0), std::max(m_size.h, 0));
}

void XbpWindow::childContainerResized()
{
    for (auto& child : m_children) child->applyGeometry();
}

bool XbpWindow::setPos(Point pos, bool)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return setPos(pos); });
    m_pos = pos;
    applyGeometry();
    return true;
}

bool XbpWindow::setSize(Size size, bool)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return setSize(size); });
    const Size old = m_size;
    m_size = size;
    applyGeometry();
    // A part that asks to hear of its size changes hears of them; the rest
    // post nothing, so size changes do not count as events (tooltips rest on that).
    if (resize && old != size && m_status == XBP_STAT_CREATE)
        PostAppEvent(EVENT_RESIZE, ToValue(old), ToValue(size), self());
    return true;
}

bool XbpWindow::setPosAndSize(Point pos, Size size, bool paint)
{
    m_pos = pos;
    return setSize(size, paint);
}

bool XbpWindow::show()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return show(); });
    m_visible = true;
    if (QWidget* w = widget()) {
        w->show();
        if (w->isWindow() && !w->testAttribute(Qt::WA_ShowWithoutActivating)) {
            w->raise();
            w->activateWindow();
        }
    }
    return true;
}

bool XbpWindow::hide()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return hide(); });
    m_visible = false;
    if (QWidget* w = widget()) w->hide();
    return true;
}

bool XbpWindow::isVisible() const
{
    return detail::OnGui([this] { return widget() ? widget()->isVisible() : false; });
}

bool XbpWindow::enable()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return enable(); });
    m_enabled = true;
    if (QWidget* w = widget()) w->setEnabled(true);
    return true;
}

bool XbpWindow::disable()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return disable(); });
    m_enabled = false;
    if (QWidget* w = widget()) w->setEnabled(false);
    return true;
}

bool XbpWindow::isEnabled() const { return m_enabled; }

bool XbpWindow::toFront()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return toFront(); });
    if (QWidget* w = widget()) w->raise();
    return true;
}

bool XbpWindow::toBack()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return toBack(); });
    if (QWidget* w = widget()) w->lower();
    return true;
}

bool XbpWindow::invalidateRect()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return invalidateRect(); });
    if (QWidget* w = widget()) w->update();
    return true;
}

bool XbpWindow::lockUpdate(bool lock)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return lockUpdate(lock); });
    if (QWidget* w = widget()) w->setUpdatesEnabled(!lock);
    return true;
}

bool XbpWindow::captureMouse(bool capture)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return captureMouse(capture); });
    QWidget* w = widget();
    if (capture) {
        if (!w) return false;
        detail::SetCapture(this);
        w->grabMouse();
    } else if (detail::Capture() == this) {
        detail::SetCapture(nullptr);
        if (w) w->releaseMouse();
    }
    return true;
}

void XbpWindow::repaintNow()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { repaintNow(); });
    if (QWidget* w = widget(); w && w->isVisible()) w->repaint();
}

Value XbpWindow::setColorBG(const Value& color)
{
    if (color.isNil()) return m_colorBG;
    Value old = m_colorBG;
    m_colorBG = color;
    applyLook();
    repaintNow();
    return old;
}

Value XbpWindow::setColorFG(const Value& color)
{
    if (color.isNil()) return m_colorFG;
    Value old = m_colorFG;
    m_colorFG = color;
    applyLook();
    repaintNow();
    return old;
}

Value XbpWindow::setFontCompoundName(const Value& name)
{
    if (name.isNil()) return m_font.isText() ? m_font : Value("");
    Value old = m_font.isText() ? m_font : Value("");
    m_font = name;
    applyLook();
    repaintNow();
    return old;
}

int XbpWindow::effectiveColorBG() const
{
    return m_colorBG.isNumber() ? m_colorBG.toInt() : defaultColorBG();
}

int XbpWindow::effectiveColorFG() const
{
    if (m_colorFG.isNumber()) return m_colorFG.toInt();
    auto par = m_parent.lock();
    if (par && par.get() != desktopPart().get() && !isTopLevel()) return par->effectiveColorFG();
    return SYSCLR_TEXT;
}

std::string XbpWindow::effectiveFontName() const
{
    if (m_font.isText() && !m_font.text().empty()) return m_font.text();
    auto par = m_parent.lock();
    if (par && par.get() != desktopPart().get() && !isTopLevel()) return par->effectiveFontName();
    return kDefaultCompoundName;
}

void XbpWindow::applyLook()
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { applyLook(); });
    QWidget* w = widget();
    if (!w) return;
    if (m_font.isText() && !m_font.text().empty())
        w->setFont(QFontFromCompound(m_font.text(), QApplication::font()));
    if (!usesPalette()) {
        w->update();
        return;
    }
    QPalette pal = w->palette();
    int fg = effectiveColorFG();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) pal.setColor(role, QtColor(fg));
    int bg = effectiveColorBG();
    if (bg != kTransparent && m_colorBG.isNumber()) {
        for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) pal.setColor(role, QtColor(bg));
    }
    // Setting a palette costs a walk up the widget tree even when nothing
    // changes, as when a part is made transparent right after create.
    const QPalette& now = w->palette();
    if (!w->testAttribute(Qt::WA_SetPalette) || pal != now || pal.resolveMask() != now.resolveMask())
        w->setPalette(pal);
    w->update();
}

void XbpWindow::runCallback(const Callback& cb, const Value& mp1, const Value& mp2)
{
    if (!cb) return;
    Callback keep = cb;  // the callback may replace its own slot or destroy the part
    keep(mp1, mp2, this);
}

void XbpWindow::handleEvent(int nEvent, const Value& mp1, const Value& mp2)
{
    PartRef keep = self();
    const bool keyFirst = nEvent == EVENT_KEYBOARD && keyCallbackAfterWidget();
    if (keyFirst && m_status == XBP_STAT_CREATE) detail::RouteInput(*this, nEvent, mp1, mp2);
    switch (nEvent) {
    case EVENT_KEYBOARD: runCallback(keyboard, mp1, mp2); break;
    case EVENT_CLOSE: runCallback(close, mp1, mp2); break;
    case EVENT_ACTIVATE: runCallback(activate, mp1, mp2); break;
    case EVENT_RESIZE: runCallback(resize, mp1, mp2); break;
    case EVENT_MOTION: runCallback(motion, mp1, mp2); break;
    case EVENT_LBDOWN: runCallback(lbDown, mp1, mp2); break;
    case EVENT_LBUP: runCallback(lbUp, mp1, mp2); break;
    case EVENT_LBCLICK: runCallback(lbClick, mp1, mp2); break;
    case EVENT_LBDBLCLICK: runCallback(lbDblClick, mp1, mp2); break;
    case EVENT_RBDOWN: runCallback(rbDown, mp1, mp2); break;
    case EVENT_RBUP: runCallback(rbUp, mp1, mp2); break;
    case EVENT_RBCLICK: runCallback(rbClick, mp1, mp2); break;
    case EVENT_WHEEL: runCallback(wheel, mp1, mp2); break;
    case EVENT_SETINPUTFOCUS: runCallback(setInputFocus, mp1, mp2); break;
    case EVENT_KILLINPUTFOCUS: runCallback(killInputFocus, mp1, mp2); break;
    default: break;
    }
    if (!keyFirst && m_status == XBP_STAT_CREATE) detail::RouteInput(*this, nEvent, mp1, mp2);
}

namespace {
void collectTabstops(const PartRef& part, std::vector<PartRef>& out)
{
    for (const auto& child : part->childList()) {
        if (child->tabstop && child->isVisible() && child->isEnabled()) out.push_back(child);
        collectTabstops(child, out);
    }
}

// Tab and Shift+Tab move the focus among the tabstop parts of the window, in creation order.
bool moveFocus(XbpWindow* from, bool forward)
{
    PartRef top = from->self();
    while (!top->isTopLevel() && top->setParent()) top = top->setParent();
    std::vector<PartRef> stops;
    collectTabstops(top, stops);
    if (stops.empty()) return false;
    PartRef current = detail::FocusPart();
    auto it = std::find(stops.begin(), stops.end(), current);
    std::size_t i = it == stops.end() ? (forward ? stops.size() - 1 : 0) : std::size_t(it - stops.begin());
    i = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
    if (QWidget* w = stops[i]->widget()) w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    detail::NoteFocus(stops[i].get());
    return true;
}
}  // namespace

bool XbpWindow::keyPressed(int key)
{
    if (key != KEY_TAB && key != 65536 + KEY_TAB + KEY_SHIFT_FLAG) return false;
    detail::OnGui([&] { return moveFocus(this, key == KEY_TAB); });
    return true;
}

bool XbpWindow::buttonDown(MouseButton, Point, bool) { return false; }
bool XbpWindow::buttonUp(MouseButton, Point) { return false; }
bool XbpWindow::pointerMoved(Point) { return false; }
bool XbpWindow::wheelTurned(Point, int) { return false; }
bool XbpWindow::focusChanged(bool) { return false; }

bool XbpWindow::handBack(int nEvent, const Value& mp1) { return detail::HandBack(*this, nEvent, mp1); }

XbpDesktop::XbpDesktop()
{
    refreshSize();
}

void XbpDesktop::refreshSize()
{
    if (QScreen* s = QGuiApplication::primaryScreen()) m_size = {s->geometry().width(), s->geometry().height()};
}

}  // namespace rt
