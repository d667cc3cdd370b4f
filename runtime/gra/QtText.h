// Layer-private: the only way a runtime text (sys/Text.h's rule) reaches Qt
// and comes back, and the display text of a value.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

class QFontMetrics;
class QLineEdit;

namespace rt::detail {

// UTF-8, each stray byte as its code page 1252 character.
QString QText(std::string_view s);
inline std::string StdText(const QString& s) { return s.toStdString(); }

// The characters of a text as key codes (`CharCode`); a character past
// U+FFFF has none and is left out.
std::vector<int> CharCodes(std::string_view s);

// Positions and lengths in a field count characters, as Len does; Qt counts
// UTF-16 units, two for a character past U+FFFF.
int CharCount(const QString& s);
int Utf16Index(const QString& s, int chars);  // where character `chars` (0-based) starts; clamped
int CharIndex(const QString& s, int utf16);   // characters before a UTF-16 index
// The field takes at most `limit` characters: what is typed or pasted past it
// is cut at its end, a text set longer is cut at its end.
void LimitChars(QLineEdit* e, int limit);

// The text with a break allowed after each letter of a word wider than
// `width` (a long path): word wrap then breaks that word at the edge rather
// than letting it run out. Other words stay whole; an "&" keeps its letter.
QString BreakLongWords(const QString& text, const QFontMetrics& fm, int width);

// What a field shows for a value: texts as they are, numbers as the runtime
// writes them (trimmed), dates in the current format, logicals T or F.
std::string DisplayText(const Value& v);

}  // namespace rt::detail
