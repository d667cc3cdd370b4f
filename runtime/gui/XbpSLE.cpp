#include "gui/XbpSLE.h"

#include <QLineEdit>

#include "gui/Native.h"

namespace rt {

QWidget* XbpSLE::createWidget(QWidget* parentWidget)
{
    auto* e = new QLineEdit(parentWidget);
    e->setReadOnly(!editable);
    e->setFrame(border);
    e->setMaxLength(bufferLength > 0 ? bufferLength : 32767);
    e->setAlignment(align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    e->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    return e;
}

bool XbpSLE::setData(const Value& text)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return setData(text); });
    auto* e = static_cast<QLineEdit*>(widget());
    if (!e) return false;
    Value v = text.isNil() && dataLink.isBlock() ? dataLink.eval() : text;
    e->setText(QString::fromStdString(v.text()));
    e->setModified(false);
    return true;
}

Value XbpSLE::getData()
{
    Value v = editBuffer();
    if (dataLink.isBlock()) dataLink.eval({v});
    return v;
}

std::string XbpSLE::editBuffer() const
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return editBuffer(); });
    auto* e = static_cast<QLineEdit*>(widget());
    return e ? e->text().toStdString() : std::string();
}

bool XbpSLE::changed() const
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return changed(); });
    auto* e = static_cast<QLineEdit*>(widget());
    return e && e->isModified();
}

void XbpSLE::setMarked(int from, int to)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { setMarked(from, to); });
    if (auto* e = static_cast<QLineEdit*>(widget())) e->setSelection(from - 1, to - from);
}

}  // namespace rt
