/*
 * Backs the multi-line entry field with a QPlainTextEdit subclass that caps typed input at
 * bufferLength characters. The runtime side uses CR LF between lines while the widget keeps LF, so
 * setData converts with toWidget, editBuffer with fromWidget, and setMarked maps runtime positions
 * with widgetPos. Every access runs through OnGui and does nothing, or answers false or an empty
 * text, when the widget has not been made.
 */
#include "gui/XbpMLE.h"

#include <QPlainTextEdit>
#include <QKeyEvent>

#include "gra/QtText.h"
#include "gui/Native.h"

namespace rt {

namespace {
// The runtime's line ends are CR LF; the widget keeps LF.
QString toWidget(const std::string& s)
{
    QString q = detail::QText(s);
    // CR LF goes first so a pair becomes one LF, not two; a lone CR then becomes LF.
    q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return q;
}

std::string fromWidget(const QString& q)
{
    QString s = q;
    // Paragraph separators between blocks become LF before each LF turns into CR LF.
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return detail::StdText(s);
}

// Position in the widget's text for a 0-based character position in the CR LF text.
int widgetPos(const QString& text, int runtimePos)
{
    // Counts 2 for each LF and 1 for any other character until the runtime count is reached; in
    // "ab\ncd", position 4 stops at widget index 3, the c. A position past the end answers the
    // text's size.
    int pos = 0, counted = 0;
    while (pos < text.size() && counted < runtimePos) {
        counted += text[pos] == QLatin1Char('\n') ? 2 : 1;
        pos += text[pos].isHighSurrogate() && pos + 1 < text.size() ? 2 : 1;  // a character past U+FFFF is two units
    }
    return pos;
}

class MleWidget : public QPlainTextEdit {
public:
    MleWidget(QWidget* parent, int limit) : QPlainTextEdit(parent), m_limit(limit) {}

protected:
    // The buffer takes at most m_limit characters, line ends counting two.
    void keyPressEvent(QKeyEvent* e) override
    {
        // Checked only when the key types text and no selection is being replaced.
        if (m_limit > 0 && !e->text().isEmpty() && !textCursor().hasSelection()) {
            const char32_t ch = e->text().toUcs4().value(0);
            bool lineEnd = ch == U'\r' || ch == U'\n';
            if (lineEnd || QChar::isPrint(ch)) {
                QString t = toPlainText();
                // Counts each LF once more for the CR it becomes; with 4 characters including one
                // LF, a typed letter makes 4 + 1 + 1 = 6, over a limit of 5, so it is dropped.
                if (detail::CharCount(t) + int(t.count(QLatin1Char('\n'))) + (lineEnd ? 2 : 1) > m_limit) {
                    // Accepted so the refused key is consumed rather than passed on.
                    e->accept();
                    return;
                }
            }
        }
        QPlainTextEdit::keyPressEvent(e);
    }

private:
    int m_limit;
};
}  // namespace

detail::WidgetRef XbpMLE::createWidget(detail::WidgetRef parentWidget)
{
    // A bufferLength of 0 or less turns the limit off.
    auto* e = new MleWidget(parentWidget, bufferLength);
    e->setReadOnly(!editable);
    if (!border) e->setFrameShape(QFrame::NoFrame);
    // With horizScroll on the lines never wrap, whatever wordWrap says.
    e->setLineWrapMode(!horizScroll && wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    e->setHorizontalScrollBarPolicy(horizScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(vertScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Tab moves the focus instead of inserting a tab character.
    e->setTabChangesFocus(true);
    e->setFocusPolicy(tabstop ? Qt::StrongFocus : Qt::ClickFocus);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setUndoRedoEnabled(true);
    return e;
}

bool XbpMLE::setData(const Value& value)
{
    return OnGui([&] {
        auto* e = static_cast<QPlainTextEdit*>(detail::WidgetOf(this));
        if (!e) return false;
        Value v = value.isNil() && dataLink.isBlock() ? dataLink.eval() : value;
        e->setPlainText(toWidget(detail::DisplayText(v)));
        // Loaded text counts as unchanged, so changed() answers false until the user edits.
        e->document()->setModified(false);
        return true;
    });
}

std::string XbpMLE::editBuffer() const
{
    return OnGui([&] {
        auto* e = static_cast<QPlainTextEdit*>(detail::WidgetOf(this));
        return e ? fromWidget(e->document()->toRawText()) : std::string();  // keeps no-break spaces
    });
}

bool XbpMLE::changed() const
{
    return OnGui([&] {
        auto* e = static_cast<QPlainTextEdit*>(detail::WidgetOf(this));
        return e && e->document()->isModified();
    });
}

void XbpMLE::setChanged(bool on)
{
    OnGui([&] {
        if (auto* e = static_cast<QPlainTextEdit*>(detail::WidgetOf(this))) e->document()->setModified(on);
    });
}

void XbpMLE::setEditable(bool on)
{
    OnGui([&] {
        // editable is set even without a widget, so a widget made later reads it.
        editable = on;
        if (auto* e = static_cast<QPlainTextEdit*>(detail::WidgetOf(this))) e->setReadOnly(!on);
    });
}

void XbpMLE::setMarked(int from, int to)
{
    OnGui([&] {
        auto* e = static_cast<QPlainTextEdit*>(detail::WidgetOf(this));
        if (!e) return;
        QString text = e->toPlainText();
        QTextCursor c = e->textCursor();
        // from and to are 1-based; the anchor goes at from and the caret at to.
        c.setPosition(widgetPos(text, from - 1));
        c.setPosition(widgetPos(text, to - 1), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    });
}

}  // namespace rt
