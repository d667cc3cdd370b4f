/*
 * Backs the spin button with a QSpinBox subclass that can zero-pad its text, and keeps m_value in
 * step with that widget so the value survives destroy. Setters clamp to m_min..m_max and block the
 * widget's signals, while the widget's own valueChanged (stepping, typing) sets m_spunByUser and
 * mirrors the value into an optional master SLE. Keys, the wheel and a left button release step
 * the widget or end a user spin, posting EVENT_ENDSPIN with the new value, which handleEvent turns
 * into the endSpin callback.
 */
#include "gui/XbpSpinButton.h"

#include <QLineEdit>
#include <QSpinBox>

#include "gui/Native.h"
#include "gui/XbpSLE.h"

namespace rt {

namespace {
class SpinWidget : public QSpinBox {
public:
    SpinWidget(QWidget* parent, bool pad) : QSpinBox(parent), m_pad(pad) {}

protected:
    QString textFromValue(int value) const override
    {
        if (!m_pad) return QSpinBox::textFromValue(value);
        // The width is the digit count of the larger limit magnitude: limits -5..120 give width 3,
        // so 7 shows as 007 and -7 as -007.
        int width = int(QString::number(std::max(std::abs(minimum()), std::abs(maximum()))).size());
        QString digits = QString::number(std::abs(value)).rightJustified(width, QLatin1Char('0'));
        return value < 0 ? QLatin1Char('-') + digits : digits;
    }

private:
    bool m_pad;
};
}  // namespace

detail::WidgetRef XbpSpinButton::createWidget(detail::WidgetRef parentWidget)
{
    auto* s = new SpinWidget(parentWidget, padWithZeros);
    s->setRange(m_min, m_max);
    s->setValue(m_value);
    // Reads back what the widget kept, since setValue clamps to the range just set.
    m_value = s->value();
    s->setAccelerated(fastSpin);
    s->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    s->setContextMenuPolicy(Qt::NoContextMenu);
    std::weak_ptr<XbpWindow> weak = self();
    // The weak reference is checked before this is touched, so a signal after the part is gone
    // does nothing.
    QObject::connect(s, &QSpinBox::valueChanged, [this, weak](int v) {
        if (weak.expired()) return;
        m_value = v;
        m_spunByUser = true;
        showInMaster();
    });
    return s;
}

void XbpSpinButton::setNumLimits(int min, int max)
{
    OnGui([&] {
        // Reversed limits are swapped: setNumLimits(10, 1) sets 1..10.
        if (min > max) std::swap(min, max);
        m_min = min;
        m_max = max;
        m_value = std::clamp(m_value, m_min, m_max);
        if (auto* s = static_cast<QSpinBox*>(detail::WidgetOf(this))) {
            // Blocked so that a value clamped by the new range is not taken as a user spin and
            // does not rewrite the master.
            QSignalBlocker quiet(s);
            s->setRange(min, max);
            m_value = s->value();
        }
    });
}

bool XbpSpinButton::setData(const Value& value)
{
    return OnGui([&] {
        Value v = value.isNil() && dataLink.isBlock() ? dataLink.eval() : value;
        // A non-number, including nil without a block dataLink, answers false and changes nothing.
        if (!v.isNumber()) return false;
        // Clamped here as well, so a value set while no widget exists stays within the limits.
        m_value = std::clamp(v.toInt(), m_min, m_max);
        if (auto* s = static_cast<QSpinBox*>(detail::WidgetOf(this))) {
            QSignalBlocker quiet(s);
            s->setValue(m_value);
        }
        showInMaster();
        return true;
    });
}

int XbpSpinButton::getData() { return XbpEntryField::getData().toInt(); }

Value XbpSpinButton::shownData()
{
    return OnGui([this] {
        // The widget takes typed digits as its value once they are within the
        // limits; digits still being typed stay as they are.
        if (auto* s = static_cast<QSpinBox*>(detail::WidgetOf(this))) m_value = s->value();
        return m_value;
    });
}

int XbpSpinButton::editBuffer() const
{
    return OnGui([&] {
        auto* s = static_cast<QSpinBox*>(detail::WidgetOf(this));
        if (!s) return m_value;
        bool ok = false;
        // cleanText drops prefix and suffix; text that is not a number, such as a lone '-',
        // answers m_value.
        int v = s->cleanText().toInt(&ok);
        return ok ? v : m_value;
    });
}

void XbpSpinButton::showInMaster()
{
    auto sle = std::dynamic_pointer_cast<XbpSLE>(master);
    // Only a master that is a created XbpSLE shows the value; any other master is left alone.
    if (!sle || sle->status() != XBP_STAT_CREATE) return;
    // The text is built from the magnitude so zeros go between the sign and the digits, as in the
    // widget: with limits 0..100 and padWithZeros, 5 shows as 005.
    std::string text = std::to_string(std::abs(m_value));
    if (padWithZeros) {
        std::size_t width = std::to_string(std::max(std::abs(m_min), std::abs(m_max))).size();
        if (text.size() < width) text.insert(0, width - text.size(), '0');
    }
    sle->setData(m_value < 0 ? "-" + text : text);
}

void XbpSpinButton::doDestroy()
{
    // Takes the widget's last value before it goes, so getData answers it afterwards.
    if (auto* s = static_cast<QSpinBox*>(detail::WidgetOf(this))) m_value = s->value();
    XbpWindow::doDestroy();
}

void XbpSpinButton::handleEvent(int nEvent, const Value& mp1, const Value& mp2)
{
    if (nEvent == EVENT_ENDSPIN) {
        // Holds a reference so the part outlives its own callback even if the callback lets go of
        // it.
        PartRef keep = self();
        runCallback(endSpin, mp1, mp2);
        return;
    }
    XbpWindow::handleEvent(nEvent, mp1, mp2);
}

std::optional<int> XbpSpinButton::spin(int steps)
{
    return OnGui([&]() -> std::optional<int> {
        auto* s = static_cast<QSpinBox*>(detail::WidgetOf(this));
        // No widget, a disabled widget, or a step at a limit answers nothing, so no EVENT_ENDSPIN
        // is posted.
        if (!s || !s->isEnabled()) return {};
        int before = s->value();
        s->stepBy(steps);
        if (s->value() == before) return {};
        // m_value was already updated by the valueChanged signal that stepBy emitted.
        return m_value;
    });
}

// The handlers run on the thread that dispatches the input; the mark and
// the value are the GUI thread's (the widget's signal writes them).
std::optional<int> XbpSpinButton::endUserSpin()
{
    return OnGui([&]() -> std::optional<int> {
        // Reads and clears the mark in one step on the GUI thread, so one spin posts at most one
        // EVENT_ENDSPIN.
        if (!std::exchange(m_spunByUser, false)) return {};
        return m_value;
    });
}

bool XbpSpinButton::keyPressed(int key)
{
    // Stepped here: the widget would wait for a key release that the queue does not carry.
    const int step = key == KEY_UP ? 1 : key == KEY_DOWN ? -1 : key == KEY_PGUP ? 10 : key == KEY_PGDN ? -10 : 0;
    if (step) {
        if (auto value = spin(step)) PostAppEvent(EVENT_ENDSPIN, *value, {}, self());
        return true;
    }
    // A key the window does not take is handed back as a keyboard event.
    if (!XbpWindow::keyPressed(key)) handBack(EVENT_KEYBOARD, key);
    endUserSpin();  // typing is not spinning
    return true;
}

bool XbpSpinButton::buttonDown(MouseButton button, Point, bool)
{
    // A new press clears a mark left from earlier, so only a spin made during this press posts on
    // release; false leaves the press unhandled here.
    if (button == MouseButton::Left) endUserSpin();
    return false;
}

bool XbpSpinButton::buttonUp(MouseButton button, Point)
{
    if (button != MouseButton::Left) return false;
    // The release is handed back first, then a spin the arrows made during the press posts
    // EVENT_ENDSPIN.
    handBack(EVENT_LBUP, {});
    if (auto value = endUserSpin()) PostAppEvent(EVENT_ENDSPIN, *value, {}, self());
    return true;
}

// Over the arrows or the digits alike.
bool XbpSpinButton::wheelTurned(Point, int delta)
{
    // One step per 120 units of delta, at least one in the turn's direction: 240 gives 2, 30 gives
    // 1, -30 gives -1, 0 gives none.
    const int steps = delta / 120 ? delta / 120 : (delta > 0) - (delta < 0);
    if (auto value = steps ? spin(steps) : std::nullopt) PostAppEvent(EVENT_ENDSPIN, *value, {}, self());
    // Clears the mark the stepping set, since EVENT_ENDSPIN was already posted here.
    endUserSpin();
    return true;
}

}  // namespace rt
