/*
 * Converts runtime texts to Qt strings, passing text that is not valid UTF-8 through CleanText
 * first; also lists a text's key codes and gives a value's field text.
 */
#include "gui/QtText.h"

#include "sys/Dates.h"
#include "sys/Strings.h"
#include "sys/Text.h"

namespace rt::detail {

QString QText(std::string_view s)
{
    if (IsUtf8(s)) return QString::fromUtf8(s.data(), qsizetype(s.size()));
    const std::string clean = CleanText(s);
    return QString::fromUtf8(clean.data(), qsizetype(clean.size()));
}

std::vector<int> CharCodes(std::string_view s)
{
    std::vector<int> out;
    // NextChar moves i past each character, so the loop needs no step of its own.
    for (std::size_t i = 0; i < s.size();)
        if (int code = CharCode(NextChar(s, i)); code < 65536) out.push_back(code);
    return out;
}

std::string DisplayText(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Text: return v.text();
    case Value::Type::Number: return AllTrim(Str(v.number()));
    case Value::Type::Date: return DtoC(v.date());
    case Value::Type::Logical: return v.logical() ? "T" : "F";
    // Any other type shows as an empty text.
    default: return {};
    }
}

}  // namespace rt::detail
