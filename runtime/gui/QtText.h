// Layer-private: the only way a runtime text (sys/Text.h's rule) reaches Qt
// and comes back, and the display text of a value.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

namespace rt::detail {

// UTF-8, each stray byte as its code page 1252 character.
QString QText(std::string_view s);
inline std::string StdText(const QString& s) { return s.toStdString(); }

// The characters of a text as key codes (`CharCode`); a character past
// U+FFFF has none and is left out.
std::vector<int> CharCodes(std::string_view s);

// What a field shows for a value: texts as they are, numbers as the runtime
// writes them (trimmed), dates in the current format, logicals T or F.
std::string DisplayText(const Value& v);

}  // namespace rt::detail
