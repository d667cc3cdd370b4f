#include "gui/XbpWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cassert>
#include <set>
#include <string>
#include <utility>

#include "gra/StylePainter.h"
#include "gra/FontMap.h"
#include "gra/WindowDevice.h"
#include "gui/App.h"
#include "gui/Native.h"
#include "gui/PlainWidget.h"

namespace rt {

namespace {
// A plain part widget: paints its background colour unless transparent.
class PartWidget : public detail::PlainWidget {
public:
    PartWidget(XbpWindow* part, QWidget* parent) : PlainWidget(parent), m_part(part) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        int bg = m_part->effectiveColorBG();
        QPainter p(this);
        if (bg != kTransparent) p.fillRect(rect(), QtColor(bg));
        detail::PartAccess::paintLayer(m_part, p);
    }

private:
    XbpWindow* m_part;
};
}  // namespace

struct XbpWindow::Native {
    QPointer<QWidget> widget;
    QPointer<QWidget> container;  // where children go, when not the widget itself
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
    for (const PartRef& child : m_children) child->parentGone();
    if (detail::Exiting()) return;
    // The last reference may go on another thread: the widget goes on the GUI thread.
    OnGui([&] {
        if (m_native->device) m_native->device->detach();
        if (m_native->widget) {
            detail::UnregisterWidget(m_native->widget);
            delete m_native->widget.data();
        }
    });
}

// The front doors: each hands itself to the GUI thread and runs its worker there.
XbpWindow& XbpWindow::init(const CreateArgs& args)
{
    OnGui([&] { doInit(args); });
    return *this;
}
PartRef XbpWindow::create(const CreateArgs& args)
{
    PartRef made = OnGui([&] { return doCreate(args); });
    afterDoor();
    return made;
}
PartRef XbpWindow::configure(const CreateArgs& args)
{
    PartRef made = OnGui([&] { return doConfigure(args); });
    afterDoor();
    return made;
}
void XbpWindow::destroy() { OnGui([&] { doDestroy(); }); }
int XbpWindow::status() const { return OnGui([&] { return m_status; }); }
PartRef XbpWindow::setParent() const { return OnGui([&] { return m_parent.lock(); }); }
PartRef XbpWindow::setParent(const PartRef& newParent) { return OnGui([&] { return doSetParent(newParent); }); }
PartRef XbpWindow::setOwner() const { return OnGui([&] { return m_owner.lock(); }); }
std::vector<PartRef> XbpWindow::childList() const { return OnGui([&] { return m_children; }); }
Point XbpWindow::currentPos() const { return OnGui([&] { return m_pos; }); }
Size XbpWindow::currentSize() const { return OnGui([&] { return m_size; }); }
bool XbpWindow::setPos(Point pos, bool paint) { return OnGui([&] { return doSetPos(pos, paint); }); }
bool XbpWindow::setSize(Size size, bool paint)
{
    const bool done = OnGui([&] { return doSetSize(size, paint); });
    afterDoor();
    return done;
}
bool XbpWindow::setPosAndSize(Point pos, Size size, bool paint)
{
    const bool done = OnGui([&] { return doSetPosAndSize(pos, size, paint); });
    afterDoor();
    return done;
}
bool XbpWindow::show()
{
    const bool done = OnGui([&] { return doShow(); });
    afterDoor();
    return done;
}
bool XbpWindow::hide() { return OnGui([&] { return doHide(); }); }
bool XbpWindow::enable() { return OnGui([&] { return doEnable(); }); }
bool XbpWindow::disable() { return OnGui([&] { return doDisable(); }); }
bool XbpWindow::toFront() { return OnGui([&] { return doToFront(); }); }
bool XbpWindow::toBack() { return OnGui([&] { return doToBack(); }); }
bool XbpWindow::invalidateRect() { return OnGui([&] { return doInvalidateRect(); }); }
bool XbpWindow::lockUpdate(bool lock) { return OnGui([&] { return doLockUpdate(lock); }); }
bool XbpWindow::captureMouse(bool capture) { return OnGui([&] { return doCaptureMouse(capture); }); }
void XbpWindow::setEventMask(int mask, bool on) { OnGui([&] { doSetEventMask(mask, on); }); }
Value XbpWindow::setColorBG(const Value& color) { return OnGui([&] { return doSetColorBG(color); }); }
Value XbpWindow::setColorFG(const Value& color) { return OnGui([&] { return doSetColorFG(color); }); }
Value XbpWindow::setFontCompoundName(const Value& name) { return OnGui([&] { return doSetFontCompoundName(name); }); }
std::shared_ptr<XbpPresSpace> XbpWindow::lockPS() { return OnGui([&] { return doLockPS(); }); }
void XbpWindow::unlockPS() { OnGui([&] { doUnlockPS(); }); }

void XbpWindow::doSetEventMask(int mask, bool on) { m_eventMask = on ? (m_eventMask | mask) : (m_eventMask & ~mask); }

void XbpWindow::doInit(const CreateArgs& a)
{
    m_native->parentDefault = a.parent;
    m_native->ownerDefault = a.owner;
    m_native->posDefault = a.pos;
    m_native->sizeDefault = a.size;
    m_native->visibleDefault = a.visible;
    if (!a.presParams.empty()) m_presParams = a.presParams;
    if (a.parent) m_parent = a.parent;
}

QWidget* detail::PartAccess::widget(const XbpWindow* part)
{
    // A method that reaches the widget without handing itself over stops here (debug builds).
    assert(AtGui() || Exiting());
    return part->m_native->widget;
}

QWidget* detail::PartAccess::container(const XbpWindow* part)
{
    return part->m_native->container ? part->m_native->container : part->m_native->widget;
}

void detail::PartAccess::setContainer(XbpWindow* part, QWidget* container) { part->m_native->container = container; }

std::shared_ptr<GraDevice> XbpWindow::winDevice() const
{
    return OnGui([&] { return std::shared_ptr<GraDevice>(m_native->device); });
}

std::shared_ptr<XbpPresSpace> XbpWindow::doLockPS() { return m_native->device ? m_native->device->lockPS() : nullptr; }

void XbpWindow::doUnlockPS()
{
    if (m_native->device) m_native->device->unlockPS();
}

void detail::PartAccess::paintLayer(XbpWindow* part, QPainter& painter)
{
    auto& native = *part->m_native;
    std::function<void()> cb;
    if (part->paint) {
        QWidget* w = native.widget;
        const Size size = w ? Size{w->width(), w->height()} : part->m_size;
        Value rect = Value::list({0, 0, size.w, size.h});
        cb = [part, rect] {
            // Inside the toolkit's paint no box may run its loop. A paint that
            // fails fails again at every repaint: its box shows once.
            try {
                part->runCallback(part->paint, rect, Value());
            } catch (const std::exception& e) {
                static std::set<std::pair<const XbpWindow*, std::string>> shown;
                if (shown.emplace(part, e.what()).second)
                    ShowErrorLater("the painting of a window", std::current_exception());
            } catch (...) {
                ShowErrorLater("the painting of a window", std::current_exception());
            }
        };
    }
    // A part painted by its parent keeps no drawings of its own: its callback alone runs.
    if (!native.device) {
        if (cb) cb();
        return;
    }
    native.device->paint(painter, cb);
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

detail::WidgetRef XbpWindow::createWidget(detail::WidgetRef parentWidget) { return new PartWidget(this, parentWidget); }

int XbpWindow::defaultColorBG() const { return SYSCLR_FACE; }

PartRef XbpWindow::doCreate(const CreateArgs& a)
{
    const auto& [parent, owner, pos, size, pp, visible] = a;
    if (m_status == XBP_STAT_CREATE) return self();
    PartRef par = parent ? parent : m_native->parentDefault.lock();
    if (!par) par = m_parent.lock();
    if (!par) par = desktopPart();
    // A child of a part that does not exist has nowhere to go: Qt would make
    // it a window of its own. The create fails and the part stays as it was.
    if (par.get() != desktopPart().get() && par->m_status != XBP_STAT_CREATE) return nullptr;
    m_parent = par;
    PartRef own = owner ? owner : m_native->ownerDefault.lock();
    m_owner = own ? own : par;
    if (pos) m_pos = *pos;
    else if (m_native->posDefault) m_pos = *m_native->posDefault;
    if (size) m_size = *size;
    else if (m_native->sizeDefault) m_size = *m_native->sizeDefault;
    if (!pp.empty()) m_presParams = pp;
    m_visible = shownOnCreate(visible);

    // Colours and font set before create hold unless a presentation parameter sets them.
    if (Value fg = PresParamValue(m_presParams, XBP_PP_FGCLR); !fg.isNil()) m_colorFG = fg;
    if (Value bg = PresParamValue(m_presParams, XBP_PP_BGCLR); !bg.isNil()) m_colorBG = bg;
    if (Value font = PresParamValue(m_presParams, XBP_PP_COMPOUNDNAME); font.isText()) m_font = font;

    QWidget* parentWidget = isTopLevel() ? nullptr : detail::ContainerOf(par.get());
    if (isTopLevel()) {
        // An owned window stays above its owner.
        PartRef o = m_owner.lock();
        if (o && o.get() != desktopPart().get() && detail::WidgetOf(o)) parentWidget = detail::WidgetOf(o)->window();
    }
    // None: the part is painted by its parent (see XbpStatic).
    if (QWidget* w = createWidget(parentWidget)) {
        // A plain part on the desktop (a tip window): a tooltip window, no frame,
        // never the focus. Made without a parent it is a window already, with
        // Qt's default frame; windows that choose their frame (dialogs) keep it.
        const bool choosesFrame = w->windowFlags() & (Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
        if (isTopLevel() && (!w->isWindow() || !choosesFrame)) {
            w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
            w->setAttribute(Qt::WA_ShowWithoutActivating);
        }
        m_native->widget = w;
        m_native->device = std::make_shared<WindowDevice>(w);
        if (routesInput()) detail::RegisterWidget(w, this);
        w->setMouseTracking(true);
        w->setAttribute(Qt::WA_MacShowFocusRect, false);
    }
    m_status = XBP_STAT_CREATE;
    m_enabled = true;
    auto& siblings = par->m_children;
    if (std::find(siblings.begin(), siblings.end(), self()) == siblings.end()) siblings.push_back(self());
    applyLook();
    applyGeometry();
    afterCreate();
    // Hidden for good: Qt would show a child that was never hidden with its parent.
    if (m_visible) show();
    else if (QWidget* w = m_native->widget) w->hide();
    return self();
}

PartRef XbpWindow::doConfigure(const CreateArgs& a)
{
    const auto& [parent, owner, pos, size, pp, visible] = a;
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

void XbpWindow::doDestroy()
{
    if (m_status != XBP_STAT_CREATE) return;
    auto keep = self();
    // Hidden before its children go: each shown child that goes makes Qt
    // repaint where it lay, look for the widget under the pointer (a round
    // trip to the X server) and move the focus on to a sibling that goes next.
    if (QWidget* w = m_native->widget) w->hide();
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
        m_native->container = nullptr;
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

PartRef XbpWindow::doSetParent(const PartRef& newParent)
{
    PartRef old = m_parent.lock();
    if (!newParent || newParent == old) return old;
    if (old) old->removeChild(this);
    m_parent = newParent;
    newParent->m_children.push_back(self());
    if (QWidget* w = m_native->widget) {
        bool vis = w->isVisible();
        w->setParent(newParent->isTopLevel() || newParent.get() == desktopPart().get()
                         ? nullptr
                         : detail::ContainerOf(newParent.get()));
        applyGeometry();
        if (vis) w->show();
    }
    return old;
}

int XbpWindow::containerHeight() const
{
    auto par = m_parent.lock();
    if (!par || isTopLevel()) return desktopPart()->currentSize().h;
    QWidget* c = detail::ContainerOf(par.get());
    return c ? c->height() : par->currentSize().h;
}

void XbpWindow::applyGeometry()
{
    QWidget* w = m_native->widget;
    if (!w) return;
    int h = containerHeight();
    w->setGeometry(m_pos.x, h - m_pos.y - m_size.h, std::max(m_size.w, 0), std::max(m_size.h, 0));
}

void XbpWindow::childContainerResized()
{
    for (auto& child : m_children) child->applyGeometry();
}

bool XbpWindow::doSetPos(Point pos, bool)
{
    m_pos = pos;
    applyGeometry();
    return true;
}

// The position is set without placing the widget: the size's worker places it once.
bool XbpWindow::doSetPosAndSize(Point pos, Size size, bool paint)
{
    m_pos = pos;
    return doSetSize(size, paint);
}

bool XbpWindow::doSetSize(Size size, bool)
{
    const Size old = m_size;
    m_size = size;
    applyGeometry();
    // A part that asks to hear of its size changes hears of them; the rest
    // post nothing, so size changes do not count as events (tooltips rest on that).
    if (resize && old != size && m_status == XBP_STAT_CREATE)
        PostAppEvent(EVENT_RESIZE, ToValue(old), ToValue(size), self());
    return true;
}

bool XbpWindow::doShow()
{
    m_visible = true;
    if (QWidget* w = m_native->widget) {
        w->show();
        if (w->isWindow() && !w->testAttribute(Qt::WA_ShowWithoutActivating)) {
            w->raise();
            w->activateWindow();
        }
    }
    return true;
}

bool XbpWindow::doHide()
{
    m_visible = false;
    if (QWidget* w = m_native->widget) w->hide();
    return true;
}

bool XbpWindow::isVisible() const
{
    return OnGui([this] {
        if (m_native->widget) return m_native->widget->isVisible();
        // A part its parent paints shows while shown on a shown parent.
        auto par = m_parent.lock();
        return m_status == XBP_STAT_CREATE && m_visible && par && par->isVisible();
    });
}

bool XbpWindow::doEnable()
{
    m_enabled = true;
    if (QWidget* w = m_native->widget) w->setEnabled(true);
    return true;
}

bool XbpWindow::doDisable()
{
    m_enabled = false;
    if (QWidget* w = m_native->widget) w->setEnabled(false);
    return true;
}

bool XbpWindow::isEnabled() const { return OnGui([&] { return m_enabled; }); }

// Siblings that do not clip each other paint in the reverse of their stacking
// order: toFront moves such a part to the top of the order, which paints first
// and so lies behind the siblings it overlaps; toBack brings it forward. Parts
// that clip their siblings, and windows, move as named. A new part shows in
// front of the siblings made before it.
bool XbpWindow::doToFront()
{
    if (QWidget* w = m_native->widget) {
        if (w->isWindow() || clipSiblings) w->raise();
        else w->lower();
    }
    return true;
}

bool XbpWindow::doToBack()
{
    if (QWidget* w = m_native->widget) {
        if (w->isWindow() || clipSiblings) w->lower();
        else w->raise();
    }
    return true;
}

bool XbpWindow::doInvalidateRect()
{
    if (QWidget* w = m_native->widget) w->update();
    return true;
}

bool XbpWindow::doLockUpdate(bool lock)
{
    if (QWidget* w = m_native->widget) w->setUpdatesEnabled(!lock);
    return true;
}

// No pointer grab: the capture steers the program's own pointer input, and
// while a button is down the window of the press has the pointer anyway. A
// grab would take the pointer from other programs while it merely rests here.
bool XbpWindow::doCaptureMouse(bool capture)
{
    if (capture) {
        if (!m_native->widget) return false;
        detail::SetCapture(this);
    } else if (detail::Capture() == this) {
        detail::SetCapture(nullptr);
    }
    return true;
}

bool XbpWindow::shownOnCreate(std::optional<bool> visible) const
{
    return visible ? *visible : m_native->visibleDefault ? *m_native->visibleDefault : visibleDefault;
}

void XbpWindow::repaintNow()
{
    if (QWidget* w = m_native->widget; w && w->isVisible()) w->repaint();
}

Value XbpWindow::doSetColorBG(const Value& color)
{
    if (color.isNil()) return m_colorBG;
    Value old = m_colorBG;
    m_colorBG = color;
    applyLook();
    repaintNow();
    return old;
}

Value XbpWindow::doSetColorFG(const Value& color)
{
    if (color.isNil()) return m_colorFG;
    Value old = m_colorFG;
    m_colorFG = color;
    applyLook();
    repaintNow();
    return old;
}

Value XbpWindow::doSetFontCompoundName(const Value& name)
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
    return OnGui([&] { return m_colorBG.isNumber() ? m_colorBG.toInt() : defaultColorBG(); });
}

int XbpWindow::effectiveColorFG() const
{
    if (!AtGui()) return OnGui([&] { return effectiveColorFG(); });
    if (m_colorFG.isNumber()) return m_colorFG.toInt();
    auto par = m_parent.lock();
    if (par && par.get() != desktopPart().get() && !isTopLevel() && inheritsColorFG()) return par->effectiveColorFG();
    return SYSCLR_TEXT;
}

std::string XbpWindow::effectiveFontName() const
{
    if (!AtGui()) return OnGui([&] { return effectiveFontName(); });
    if (m_font.isText() && !m_font.text().empty()) return m_font.text();
    auto par = m_parent.lock();
    if (par && par.get() != desktopPart().get() && !isTopLevel()) return par->effectiveFontName();
    return kDefaultCompoundName;
}

void XbpWindow::applyLook()
{
    QWidget* w = m_native->widget;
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
    if (!detail::ReleaseReaches(*this, nEvent, mp1)) return;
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
    while (!detail::PartAccess::isTopLevel(*top) && top->setParent()) top = top->setParent();
    std::vector<PartRef> stops;
    collectTabstops(top, stops);
    if (stops.empty()) return false;
    PartRef current = detail::FocusPart();
    auto it = std::find(stops.begin(), stops.end(), current);
    std::size_t i = it == stops.end() ? (forward ? stops.size() - 1 : 0) : std::size_t(it - stops.begin());
    i = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
    if (QWidget* w = detail::WidgetOf(stops[i])) w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    detail::NoteFocus(stops[i].get());
    return true;
}
}  // namespace

bool XbpWindow::keyPressed(int key)
{
    if (key != KEY_TAB && key != 65536 + KEY_TAB + KEY_SHIFT_FLAG) return false;
    OnGui([&] { return moveFocus(this, key == KEY_TAB); });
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
