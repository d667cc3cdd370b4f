/*
 * Runs check boxes and radio buttons on a Qt QAbstractButton. Create copies `selection`, the focus
 * policy and the caption onto the native button. connectButton turns each native click into a
 * posted EVENT_SELECTED, and handleEvent later turns that event into the `selected` callback.
 * Caption, state and reads go through OnGui, so the widget is only touched on the GUI thread.
 * While there is no widget, the `caption` and `selection` fields hold the values, and those are
 * what create applies.
 */
#include "gui/XbpToggleButton.h"

#include <QAbstractButton>

#include "gra/QtText.h"
#include "gra/StylePainter.h"
#include "gui/Native.h"

namespace rt {

PartRef XbpToggleButton::doCreate(const CreateArgs& args)
{
    auto r = XbpWindow::doCreate(args);
    if (!r) return r;
    if (auto* b = static_cast<QAbstractButton*>(detail::WidgetOf(this))) {
        b->setChecked(selection);
        b->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // Runs after the base create so that the caption reaches the new widget, with its markers
    // converted and autoSize applied.
    setCaption(caption);
    return r;
}

void XbpToggleButton::connectButton(detail::WidgetRef w)
{
    auto* b = static_cast<QAbstractButton*>(w.widget);
    // The connection can outlive the part; a click that arrives after the part is gone posts
    // nothing.
    std::weak_ptr<XbpWindow> weak = self();
    // Runs while default processing hands the click back: only posts.
    QObject::connect(b, &QAbstractButton::clicked, [weak](bool checked) {
        if (auto p = weak.lock()) PostAppEvent(EVENT_SELECTED, checked, {}, p);
    });
}

bool XbpToggleButton::setCaption(const Value& newCaption)
{
    return OnGui([&] {
        caption = newCaption;
        auto* b = static_cast<QAbstractButton*>(detail::WidgetOf(this));
        if (!b) return true;
        QString text = detail::QText(caption.isText() ? caption.text() : std::string());
        // The literal "&" is doubled first, then "~" becomes Qt's mnemonic prefix: "Save ~As &
        // Close" becomes "Save &As && Close". In the other order, the new prefixes would be
        // doubled as well.
        b->setText(text.replace(QLatin1Char('&'), QLatin1String("&&")).replace(QLatin1Char('~'), QLatin1Char('&')));
        if (autoSize) {
            QSize hint = b->sizeHint();
            setSize({hint.width(), hint.height()});
        }
        return true;
    });
}

bool XbpToggleButton::setData(const Value& state)
{
    return OnGui([&] {
        // A nil state with a block dataLink takes the state from the block; any other state is
        // used as given.
        Value v = state.isNil() && dataLink.isBlock() ? dataLink.eval() : state;
        selection = v.logical();
        if (auto* b = static_cast<QAbstractButton*>(detail::WidgetOf(this))) b->setChecked(selection);
        return true;
    });
}

bool XbpToggleButton::getData()
{
    // The native state is read first and then written through dataLink, so the block sees what is
    // on screen.
    bool on = editBuffer();
    if (dataLink.isBlock()) dataLink.eval({on});
    return on;
}

bool XbpToggleButton::editBuffer() const
{
    return OnGui([&] {
        auto* b = static_cast<QAbstractButton*>(detail::WidgetOf(this));
        return b ? b->isChecked() : selection;
    });
}

void XbpToggleButton::handleEvent(int nEvent, const Value& mp1, const Value& mp2)
{
    if (nEvent == EVENT_SELECTED) {
        // Holds the part alive while the callback may drop the last other reference to it.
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
    OnGui([&] {
        // click() toggles the button and emits clicked, so Space takes the same posted
        // EVENT_SELECTED path as a mouse click. A disabled button ignores it.
        if (auto* b = static_cast<QAbstractButton*>(detail::WidgetOf(this)); b && b->isEnabled()) b->click();
    });
    return true;
}

void XbpToggleButton::applyLook()
{
    XbpWindow::applyLook();
    // The box keeps the edit background whatever the parent's colour.
    if (QWidget* w = detail::WidgetOf(this)) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, QtColor(SYSCLR_EDITBG));
        w->setPalette(pal);
    }
}

}  // namespace rt
