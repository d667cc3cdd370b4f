#include "gui/QtText.h"

#include "sys/Dates.h"
#include "sys/Strings.h"

namespace rt::detail {

namespace {
bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (more < 0 || (more == 1 && c < 0xC2) || i + more >= s.size() + (more ? 0 : 1)) return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += std::size_t(more) + 1;
    }
    return true;
}
}  // namespace

QString QText(std::string_view s)
{
    if (validUtf8(s)) return QString::fromUtf8(s.data(), qsizetype(s.size()));
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

std::vector<int> CharCodes(std::string_view s)
{
    std::vector<int> out;
    if (!validUtf8(s)) {
        for (unsigned char c : s) out.push_back(c);
        return out;
    }
    QString q = QString::fromUtf8(s.data(), qsizetype(s.size()));
    for (QChar c : q)
        if (c.unicode() < 256) out.push_back(c.unicode());
    return out;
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
