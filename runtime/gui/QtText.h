// Layer-private: runtime texts (UTF-8 byte strings) to Qt and back, and the
// display text of a value.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "core/Value.h"

namespace rt::detail {

// UTF-8 when the bytes are valid UTF-8, else each byte as its Latin-1 character
// (texts built byte by byte, such as Chr(200), stay readable).
QString QText(std::string_view s);
inline std::string StdText(const QString& s) { return s.toStdString(); }

// The characters of a text as key codes: code points below 256, other bytes as they are.
std::vector<int> CharCodes(std::string_view s);

// What a field shows for a value: texts as they are, numbers as the runtime
// writes them (trimmed), dates in the current format, logicals T or F.
std::string DisplayText(const Value& v);

}  // namespace rt::detail
