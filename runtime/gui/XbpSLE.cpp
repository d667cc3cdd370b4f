#include "gui/XbpSLE.h"

#include <QLineEdit>

#include "gui/App.h"
#include "gui/ControlLook.h"
#include "gui/Native.h"
#include "gui/QtText.h"

namespace rt {

QWidget* XbpSLE::createWidget(QWidget* parentWidget)
{
    auto* e = new QLineEdit(parentWidget);
    e->setReadOnly(!editable);
    e->setFrame(border);
    e->setMaxLength(bufferLength > 0 ? bufferLength : 32767);
    e->setAlignment(align == XBPSLE_RIGHT ? Qt::AlignRight : align == XBPSLE_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
    e->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    return e;
}

bool XbpSLE::setData(const Value& value)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return setData(value); });
    auto* e = static_cast<QLineEdit*>(widget());
    if (!e) return false;
    Value v = value.isNil() && dataLink.isBlock() ? dataLink.eval() : value;
    e->setText(detail::QText(detail::DisplayText(v)));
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
    return e ? detail::StdText(e->text()) : std::string();
}

bool XbpSLE::changed() const
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return changed(); });
    auto* e = static_cast<QLineEdit*>(widget());
    return e && e->isModified();
}

void XbpSLE::setChanged(bool on)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { setChanged(on); });
    if (auto* e = static_cast<QLineEdit*>(widget())) e->setModified(on);
}

void XbpSLE::setEditable(bool on)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { setEditable(on); });
    editable = on;
    if (auto* e = static_cast<QLineEdit*>(widget())) e->setReadOnly(!on);
}

void XbpSLE::setMarked(int from, int to)
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { setMarked(from, to); });
    auto* e = static_cast<QLineEdit*>(widget());
    if (!e) return;
    int len = int(e->text().size());
    int start = std::clamp(from - 1, 0, len);
    int end = std::clamp(to - 1, 0, len);
    if (start == end)
        e->setCursorPosition(start);
    else
        e->setSelection(start, end - start);  // the caret goes to `end`
}

bool XbpSLE::setMarked(const Value& fromTo)
{
    if (fromTo.size() < 2) return false;
    setMarked(fromTo.at(0).toInt(), fromTo.at(1).toInt());
    return true;
}

Value XbpSLE::queryMarked() const
{
    if (!detail::OnGuiThread()) return detail::OnGui([&] { return queryMarked(); });
    auto* e = static_cast<QLineEdit*>(widget());
    if (!e) return Value::list({0, 0});
    if (!e->hasSelectedText()) return Value::list({e->cursorPosition() + 1, e->cursorPosition() + 1});
    int start = int(e->selectionStart());
    return Value::list({start + 1, start + int(e->selectedText().size()) + 1});
}

namespace {
PartRef focusPart()
{
    return detail::OnGui([] { return SetAppFocus(); });
}
}  // namespace

void PostKey(int keyCode)
{
    PartRef focus = focusPart();
    if (focus) PostAppEvent(EVENT_KEYBOARD, keyCode, {}, focus);
}

void KEYBOARD(std::string_view text)
{
    PartRef focus = focusPart();
    if (!focus) return;
    for (int code : detail::CharCodes(text)) PostAppEvent(EVENT_KEYBOARD, code, {}, focus);
}

void XbpSLE::applyLook()
{
    XbpWindow::applyLook();
    detail::ApplyFieldColors(*this, widget());
}

}  // namespace rt
