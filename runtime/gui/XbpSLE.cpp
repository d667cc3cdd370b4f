/*
 * Backs the single-line entry field with a QLineEdit: createWidget sets the widget up from the
 * part's fields, and the other methods read or change it on the GUI thread through OnGui, doing
 * nothing or answering an empty value when no widget exists. Marks are converted between the
 * runtime's 1-based character positions and the widget's UTF-16 indices. KEYBOARD turns a text
 * into queued keyboard events for the focused part.
 */
#include "gui/XbpSLE.h"

#include <QLineEdit>

#include "gra/QtText.h"
#include "gui/App.h"
#include "gui/Native.h"

namespace rt {

detail::WidgetRef XbpSLE::createWidget(detail::WidgetRef parentWidget)
{
    auto* e = new QLineEdit(parentWidget);
    e->setReadOnly(!editable);
    e->setFrame(border);
    // A bufferLength of zero or less takes 32767 characters as the limit.
    detail::LimitChars(e, bufferLength > 0 ? bufferLength : 32767);
    e->setAlignment(align == XBPSLE_RIGHT ? Qt::AlignRight : align == XBPSLE_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
    e->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    // Typing is the only way in, as in the system's own fields: a dropped text
    // would reach no keyboard callback, and a date field would show a non-date.
    e->setAcceptDrops(false);
    return e;
}

bool XbpSLE::setData(const Value& value)
{
    return OnGui([&] {
        auto* e = static_cast<QLineEdit*>(detail::WidgetOf(this));
        if (!e) return false;
        // A nil value with a block dataLink shows what the block evaluates to; otherwise the value
        // itself is shown, nil included.
        Value v = value.isNil() && dataLink.isBlock() ? dataLink.eval() : value;
        e->setText(detail::QText(detail::DisplayText(v)));
        // A field given a text shows it from its start; one being typed in keeps the caret at its end.
        if (!e->hasFocus()) e->setCursorPosition(0);
        // Clears the modified flag, so changed() answers false until the user edits again.
        e->setModified(false);
        return true;
    });
}

std::string XbpSLE::editBuffer() const
{
    return OnGui([&] {
        auto* e = static_cast<QLineEdit*>(detail::WidgetOf(this));
        return e ? detail::StdText(e->text()) : std::string();
    });
}

bool XbpSLE::changed() const
{
    return OnGui([&] {
        auto* e = static_cast<QLineEdit*>(detail::WidgetOf(this));
        return e && e->isModified();
    });
}

void XbpSLE::setChanged(bool on)
{
    OnGui([&] {
        if (auto* e = static_cast<QLineEdit*>(detail::WidgetOf(this))) e->setModified(on);
    });
}

void XbpSLE::setEditable(bool on)
{
    OnGui([&] {
        editable = on;
        if (auto* e = static_cast<QLineEdit*>(detail::WidgetOf(this))) e->setReadOnly(!on);
    });
}

void XbpSLE::setMarked(int from, int to)
{
    OnGui([&] {
        auto* e = static_cast<QLineEdit*>(detail::WidgetOf(this));
        if (!e) return;
        const QString text = e->text();
        // Positions are 1-based characters and are converted to widget indices by Utf16Index;
        // positions below 1 count as the start. Example on plain text: from 2, to 5 gives start 1
        // and end 4, a selection of length 3.
        int start = detail::Utf16Index(text, std::max(from - 1, 0));
        int end = detail::Utf16Index(text, std::max(to - 1, 0));
        if (start == end)
            e->setCursorPosition(start);
        else
            e->setSelection(start, end - start);  // the caret goes to `end`
    });
}

bool XbpSLE::setMarked(const Value& fromTo)
{
    // Fewer than two elements answers false without touching the widget.
    if (fromTo.size() < 2) return false;
    setMarked(fromTo.at(0).toInt(), fromTo.at(1).toInt());
    return true;
}

Value XbpSLE::queryMarked() const
{
    return OnGui([&] {
        auto* e = static_cast<QLineEdit*>(detail::WidgetOf(this));
        if (!e) return Value::list({0, 0});
        const QString text = e->text();
        if (!e->hasSelectedText()) {
            // Without a selection both ends are the caret's 1-based position: a caret after the
            // third character gives {4, 4}.
            int caret = detail::CharIndex(text, e->cursorPosition()) + 1;
            return Value::list({caret, caret});
        }
        int start = e->selectionStart();
        // The end is the position just past the selection, so selected characters 2 to 4 answer
        // {2, 5}, the same form setMarked takes.
        return Value::list({detail::CharIndex(text, start) + 1, detail::CharIndex(text, start + int(e->selectedText().size())) + 1});
    });
}

namespace {
PartRef focusPart()
{
    return OnGui([] { return SetAppFocus(); });
}
}  // namespace

void KEYBOARD(std::string_view text)
{
    PartRef focus = focusPart();
    // With no part focused, the text is dropped.
    if (!focus) return;
    // Each character code is posted as its own event, in order, behind the events already queued.
    for (int code : detail::CharCodes(text)) PostAppEvent(EVENT_KEYBOARD, code, {}, focus);
}

}  // namespace rt
