#include "gui/XbpToggleButton.h"

#include <QAbstractButton>

#include "gra/StylePainter.h"
#include "gui/Native.h"
#include "gui/QtText.h"

namespace rt {

PartRef XbpToggleButton::create(const PartRef& parent, const PartRef& owner, std::optional<Point> pos,
                                std::optional<Size> size, const PresParams& pp, std::optional<bool> visible)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return create(parent, owner, pos, size, pp, visible); });
    auto r = XbpWindow::create(parent, owner, pos, size, pp, visible);
    if (auto* b = static_cast<QAbstractButton*>(widget())) {
        b->setChecked(selection);
        b->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    setCaption(caption);
    return r;
}

void XbpToggleButton::connectButton(QWidget* w)
{
    auto* b = static_cast<QAbstractButton*>(w);
    std::weak_ptr<XbpWindow> weak = self();
    // Runs while default processing hands the click back: only posts.
    QObject::connect(b, &QAbstractButton::clicked, [weak](bool checked) {
        if (auto p = weak.lock()) PostAppEvent(EVENT_SELECTED, checked, {}, p);
    });
}

bool XbpToggleButton::setCaption(const Value& newCaption)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return setCaption(newCaption); });
    caption = newCaption;
    auto* b = static_cast<QAbstractButton*>(widget());
    if (!b) return true;
    QString text = detail::QText(caption.isText() ? caption.text() : std::string());
    b->setText(text.replace(QLatin1Char('&'), QLatin1String("&&")).replace(QLatin1Char('~'), QLatin1Char('&')));
    if (autoSize) {
        QSize hint = b->sizeHint();
        setSize({hint.width(), hint.height()});
    }
    return true;
}

bool XbpToggleButton::setData(const Value& state)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return setData(state); });
    Value v = state.isNil() && dataLink.isBlock() ? dataLink.eval() : state;
    selection = v.logical();
    if (auto* b = static_cast<QAbstractButton*>(widget())) b->setChecked(selection);
    return true;
}

bool XbpToggleButton::getData()
{
    bool on = editBuffer();
    if (dataLink.isBlock()) dataLink.eval({on});
    return on;
}

bool XbpToggleButton::editBuffer() const
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return editBuffer(); });
    auto* b = static_cast<QAbstractButton*>(widget());
    return b ? b->isChecked() : selection;
}

void XbpToggleButton::handleEvent(int nEvent, const Value& mp1, const Value& mp2)
{
    if (nEvent == EVENT_SELECTED) {
        PartRef keep = self();
        runCallback(selected, mp1, mp2);
        return;
    }
    XbpWindow::handleEvent(nEvent, mp1, mp2);
}

bool XbpToggleButton::keyPressed(int key)
{
    // Qt toggles on the key's release, which the queue does not carry.
    if (key != KEY_SPACE) return XbpWindow::keyPressed(key);
    detail::OnGui([&] {
        if (auto* b = static_cast<QAbstractButton*>(widget()); b && b->isEnabled()) b->click();
    });
    return true;
}

void XbpToggleButton::applyLook()
{
    XbpWindow::applyLook();
    // The box keeps the edit background whatever the parent's colour.
    if (QWidget* w = widget()) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, QtColor(SYSCLR_EDITBG));
        w->setPalette(pal);
    }
}

}  // namespace rt
