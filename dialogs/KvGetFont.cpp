#include "dialogs/KvGetFont.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "dialogs/XbpReg.h"
#include "sys/Binary.h"
#include "sys/Numbers.h"
#include "sys/Text.h"
#include "win/Registry.h"

namespace kv {

namespace {

constexpr std::array<std::string_view, 6> kFontNames = {"CaptionFont", "SmCaptionFont", "MenuFont",
                                                         "StatusFont",  "MessageFont",   "IconFont"};
constexpr std::string_view kDefaultFont = "MessageFont";
constexpr long kMinPoints = 6, kMaxPoints = 72;
constexpr std::string_view kWindowMetrics = "HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics";

unsigned char byteAt(const std::string& s, std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; }

int int16At(const std::string& s, std::size_t i)
{
    return rt::Bin2I(std::string{char(byteAt(s, i)), char(byteAt(s, i + 1))});
}

// The wide record's face: UTF-16 units up to a zero unit or the record's end.
std::string wideFace(const std::string& record, std::size_t at)
{
    return rt::Utf16Text(std::string_view(record).substr(std::min(at, record.size())));
}

// The short record's face: one byte a character (code page 1252) up to a zero byte.
std::string shortFace(const std::string& record, std::size_t at)
{
    std::string face;
    for (std::size_t i = at; i < record.size() && record[i] != '\0'; ++i)
        rt::AppendChar(face, rt::Cp1252Char(byteAt(record, i)));
    return face;
}

bool isWide(const std::string& record) { return record.size() > 60; }

std::string face(const std::string& record) { return isWide(record) ? wideFace(record, 28) : shortFace(record, 18); }

// The height as stored in the short record; in the wide one, pixels at 96
// dots per inch turned into points.
long pointSize(const std::string& record)
{
    long size = int16At(record, 0);
    return isWide(record) ? long(rt::Round(std::fabs(size * 0.75))) : size;
}

std::string valueName(const rt::Value& cWinFont)
{
    if (rt::Empty(cWinFont)) return std::string(kDefaultFont);
    if (cWinFont.isNumber()) {
        int n = cWinFont.toInt();
        return n >= 1 && n <= 6 ? std::string(kFontNames[std::size_t(n - 1)]) : std::string(kDefaultFont);
    }
    return cWinFont.isText() ? cWinFont.text() : std::string(kDefaultFont);
}

}  // namespace

std::string CompoundNameOfLogFont(const std::string& record)
{
    const bool wide = isWide(record);
    const std::size_t weightAt = wide ? 16 : 8, italicAt = wide ? 20 : 10, charSetAt = wide ? 23 : 13;

    std::string name = std::to_string(pointSize(record)) + "." + face(record);
    if (int16At(record, weightAt) >= 700) name += " Bold";
    if (byteAt(record, italicAt) == 1) name += " Italic";
    if (byteAt(record, charSetAt) == 204) name += " (Cyrillic)";
    return name;
}

std::string KvGetFont(const rt::Value& cWinFont)
{
    const std::string name = valueName(cWinFont);
    XbpReg reg(kWindowMetrics);
    if (!reg.Status()) reg.Create();
    reg.ReadBinType("C");
    rt::Value record = reg.GetValue(name);
    // Callers size their buttons and boxes from the result: only a font
    // record (binary data) with a face and a size people read stands; for
    // anything else the store's own default does.
    if (reg.nValueType() != rt::REG_BINARY || !record.isText() || face(record.text()).empty() ||
        pointSize(record.text()) < kMinPoints || pointSize(record.text()) > kMaxPoints)
        record = rt::RegistryDefaultFontRecord(kDefaultFont);
    return CompoundNameOfLogFont(record.text());
}

}  // namespace kv
