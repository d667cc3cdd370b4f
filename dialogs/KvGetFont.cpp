#include "dialogs/KvGetFont.h"

#include <array>
#include <cmath>
#include <string_view>

#include "dialogs/XbpReg.h"
#include "sys/Binary.h"
#include "sys/Numbers.h"
#include "win/Registry.h"

namespace kv {

namespace {

constexpr std::array<std::string_view, 6> kFontNames = {"CaptionFont", "SmCaptionFont", "MenuFont",
                                                         "StatusFont",  "MessageFont",   "IconFont"};
constexpr std::string_view kDefaultFont = "MessageFont";
constexpr std::string_view kWindowMetrics = "HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics";

unsigned char byteAt(const std::string& s, std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; }

int int16At(const std::string& s, std::size_t i)
{
    return rt::Bin2I(std::string{char(byteAt(s, i)), char(byteAt(s, i + 1))});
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
    const bool wide = record.size() > 60;
    const std::size_t step = wide ? 2 : 1;
    const std::size_t weightAt = wide ? 16 : 8, italicAt = wide ? 20 : 10, charSetAt = wide ? 23 : 13,
                      faceAt = wide ? 28 : 18;

    long size = int16At(record, 0);
    if (wide) size = long(rt::Round(std::fabs(size * 0.75)));

    std::string name = std::to_string(size) + ".";
    for (std::size_t i = faceAt; i < record.size() && record[i] != '\0'; i += step) name += record[i];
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
    // Callers build fonts from the result: a record with no face would give
    // them a size alone, so the store's own default stands in.
    const std::size_t faceAt = record.isText() && record.text().size() > 60 ? 28 : 18;
    if (!record.isText() || record.text().size() <= faceAt || record.text()[faceAt] == '\0')
        record = rt::RegistryDefaultFontRecord(kDefaultFont);
    return CompoundNameOfLogFont(record.text());
}

}  // namespace kv
