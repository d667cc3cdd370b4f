#include "gui/XbpPushButton.h"

#include <QPushButton>

#include "gra/FontMap.h"
#include "gra/QtText.h"
#include "gui/ControlLook.h"
#include "gui/Native.h"

namespace rt {

detail::WidgetRef XbpPushButton::createWidget(detail::WidgetRef parentWidget)
{
    auto* b = new QPushButton(parentWidget);
    b->setAutoDefault(false);
    b->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    b->setFlat(!border);
    // Clicks and keys are the button's own (below); the toolkit clicks it for
    // Alt with the caption's underlined letter, and for assistive tools.
    std::weak_ptr<XbpWindow> weak = self();
    QObject::connect(b, &QAbstractButton::clicked, [weak] {
        if (auto p = weak.lock()) PostAppEvent(EVENT_ACTIVATE, {}, {}, p);
    });
    return b;
}

bool XbpPushButton::setCaption(const Value& newCaption)
{
    return OnGui([&] {
        caption = newCaption;
        if (auto* b = static_cast<QPushButton*>(detail::WidgetOf(this))) {
            std::string face = ParseCompoundName(effectiveFontName()).value_or(CompoundFont{}).face;
            QString text = caption.isText() ? detail::QText(caption.text()) : QString();
            // "&" is a prefix, as in the text statics: "&&" shows one "&", "&x" an underlined x.
            b->setText(SymbolText(face, text));
            if (autoSize) {
                QSize hint = b->sizeHint();
                setSize({hint.width(), hint.height()});
            }
        }
        return true;
    });
}

void XbpPushButton::applyLook()
{
    XbpWindow::applyLook();
    // The face colour, not the colour of the window the button sits on.
    detail::ApplyFieldColors(*this, detail::WidgetOf(this));
    if (detail::WidgetOf(this)) setCaption(caption);
}

bool XbpPushButton::keyPressed(int key)
{
    if (key != KEY_ENTER && key != KEY_SPACE) return XbpWindow::keyPressed(key);
    PostAppEvent(EVENT_ACTIVATE, {}, {}, self());
    return true;
}

bool XbpPushButton::buttonDown(MouseButton button, Point, bool)
{
    if (button != MouseButton::Left) return false;
    OnGui([&] {
        if (auto* b = static_cast<QPushButton*>(detail::WidgetOf(this)); b && b->isEnabled()) b->setDown(true);
    });
    return true;
}

bool XbpPushButton::buttonUp(MouseButton button, Point at)
{
    if (button != MouseButton::Left) return false;
    const bool clicked = OnGui([&] {
        auto* b = static_cast<QPushButton*>(detail::WidgetOf(this));
        if (!b || !b->isDown()) return false;
        b->setDown(false);
        // Released over the button: a click.
        return at.x >= 0 && at.y >= 0 && at.x < m_size.w && at.y < m_size.h;
    });
    if (clicked) PostAppEvent(EVENT_ACTIVATE, {}, {}, self());
    return true;
}

}  // namespace rt
