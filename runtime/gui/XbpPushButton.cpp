#include "gui/XbpPushButton.h"

#include <QPushButton>

#include "gra/FontMap.h"
#include "gui/Native.h"
#include "gui/QtText.h"

namespace rt {

detail::WidgetRef XbpPushButton::createWidget(detail::WidgetRef parentWidget)
{
    auto* b = new QPushButton(parentWidget);
    b->setAutoDefault(false);
    b->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    b->setFlat(!border);
    // Runs while default processing hands the click back: only posts.
    QObject::connect(b, &QPushButton::clicked, [this] { PostAppEvent(EVENT_ACTIVATE, {}, {}, self()); });
    return b;
}

PartRef XbpPushButton::doCreate(const CreateArgs& args)
{
    auto r = XbpWindow::doCreate(args);
    setCaption(caption);
    return r;
}

bool XbpPushButton::setCaption(const Value& newCaption)
{
    return OnGui([&] {
        caption = newCaption;
        if (auto* b = static_cast<QPushButton*>(detail::WidgetOf(this))) {
            std::string face = ParseCompoundName(effectiveFontName()).value_or(CompoundFont{}).face;
            QString text = caption.isText() ? detail::QText(caption.text()) : QString();
            b->setText(SymbolText(face, text.replace(QLatin1Char('&'), QLatin1String("&&"))));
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
    if (detail::WidgetOf(this)) setCaption(caption);
}

void XbpPushButton::defaultProcessing(int nEvent, const Value& mp1, const Value& mp2)
{
    if (nEvent == EVENT_KEYBOARD && (mp1.toInt() == KEY_ENTER || mp1.toInt() == KEY_SPACE)) {
        PostAppEvent(EVENT_ACTIVATE, {}, {}, self());
        return;
    }
    XbpWindow::defaultProcessing(nEvent, mp1, mp2);
}

}  // namespace rt
