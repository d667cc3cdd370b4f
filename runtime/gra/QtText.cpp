/*
 * Carries runtime texts into Qt and counts field positions in characters rather than UTF-16 units.
 * CharIndex and Utf16Index translate between the two counts by stepping over surrogate pairs;
 * CharLimit uses them to cut over-long input back from the caret, and LimitChars installs it.
 * BreakLongWords adds zero-width spaces inside words too wide to fit.
 */
#include "gra/QtText.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QValidator>

#include <algorithm>

#include "sys/Dates.h"
#include "sys/Strings.h"
#include "sys/Text.h"

namespace rt::detail {

QString QText(std::string_view s)
{
    // Valid UTF-8 goes straight through; otherwise the text passes through CleanText first.
    if (IsUtf8(s)) return QString::fromUtf8(s.data(), qsizetype(s.size()));
    const std::string clean = CleanText(s);
    return QString::fromUtf8(clean.data(), qsizetype(clean.size()));
}

QString BreakLongWords(const QString& text, const QFontMetrics& fm, int width)
{
    const QChar breakHere(0x200B);  // a zero-width space
    QString out;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype end = from;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QString word = text.mid(from, end - from);
        if (fm.horizontalAdvance(word) <= width) {
            out += word;
        } else {
            QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, word);
            // Each grapheme boundary closes a cluster, and a break follows every cluster except
            // one ending in an ampersand, so the mnemonic marker stays joined to its letter.
            for (qsizetype at = 0, next; (next = letters.toNextBoundary()) > 0; at = next) {
                out += QStringView(word).mid(at, next - at);
                if (word[next - 1] != u'&') out += breakHere;
            }
        }
        for (from = end; from < text.size() && text[from].isSpace(); ++from) out += text[from];
    }
    return out;
}

std::vector<int> CharCodes(std::string_view s)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < s.size();)
        if (int code = CharCode(NextChar(s, i)); code < 65536) out.push_back(code);
    return out;
}

namespace {
bool pairAt(const QString& s, qsizetype i)
{
    return i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate();
}

class CharLimit : public QValidator {
public:
    CharLimit(int limit, QLineEdit* e) : QValidator(e), m_limit(limit)
    {
        // The widget takes a text cut here as set anew, forgetting the user's
        // change; what the user typed counts as a change all the same.
        QObject::connect(e, &QLineEdit::textEdited, this, [this, e] {
            // validate sets m_cut when it trimmed the text, so that edit is marked modified again
            // before the flag is cleared.
            if (m_cut) e->setModified(true);
            m_cut = false;
        });
    }
    State validate(QString& s, int& pos) const override
    {
        int over = CharCount(s) - m_limit;
        if (over <= 0) return Acceptable;
        m_cut = true;
        // What came in ends at the caret: cut it back from there.
        int end = Utf16Index(s, CharIndex(s, std::clamp(pos, 0, int(s.size()))));
        int start = Utf16Index(s, std::max(CharIndex(s, end) - over, 0));
        over -= CharIndex(s, end) - CharIndex(s, start);
        s.remove(start, end - start);
        pos = start;
        // When too few characters stand before the caret to remove, the rest is cut from the end.
        if (over > 0) s.truncate(Utf16Index(s, m_limit));
        pos = std::min(pos, int(s.size()));
        return Acceptable;
    }

private:
    int m_limit;
    mutable bool m_cut = false;
};
}  // namespace

int CharCount(const QString& s) { return CharIndex(s, int(s.size())); }

int Utf16Index(const QString& s, int chars)
{
    qsizetype i = 0;
    // A surrogate pair counts as one character, and a count past the end stops at the string's
    // size.
    for (; i < s.size() && chars > 0; --chars) i += pairAt(s, i) ? 2 : 1;
    return int(i);
}

int CharIndex(const QString& s, int utf16)
{
    int n = 0;
    for (qsizetype i = 0; i < s.size() && i < utf16; ++n) i += pairAt(s, i) ? 2 : 1;
    return n;
}

void LimitChars(QLineEdit* e, int limit)
{
    // The widget's own cap admits two units per character so that pairs fit, and the validator
    // enforces the real count.
    e->setMaxLength(std::min(2 * limit, 32767));  // Qt's own cap, in UTF-16 units
    e->setValidator(new CharLimit(limit, e));
}

std::string DisplayText(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Text: return v.text();
    case Value::Type::Number: return AllTrim(Str(v.number()));
    case Value::Type::Date: return DtoC(v.date());
    case Value::Type::Logical: return v.logical() ? "T" : "F";
    default: return {};
    }
}

}  // namespace rt::detail
