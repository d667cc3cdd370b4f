// The user's locale, as far as the library asks it: the first day of the week
// and the weekend days, taken from the desktop's locale (the system locale
// that Qt reads from the environment), the runtime's locale items of the
// weekend, and the KERNEL32 calls for the first day of the week.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {

using DWORD = std::uint32_t;
using LCID = std::uint32_t;

// Days numbered 1 Monday ... 7 Sunday.
struct LocaleWeek {
    int firstDay = 1;
    std::vector<int> weekend{6, 7};
};

// The desktop's week, or the one a test set.
LocaleWeek DesktopWeek();
// Fixes the week (tests); nullopt goes back to the desktop's.
void SetDesktopWeekOverride(std::optional<LocaleWeek> week);

// Items 23 and 24: the names of the first and second weekend day as CDoW
// writes them ("Saturday", "Sunday"), Monday to Sunday order; "" for a day the
// weekend does not have. Every other item is "".
std::string SetLocale(int item);

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr DWORD LOCALE_IFIRSTDAYOFWEEK = 0x100C;
inline constexpr DWORD LOCALE_RETURN_NUMBER = 0x20000000;

// One user, one locale: LOCALE_USER_DEFAULT.
LCID GetUserDefaultLCID();
// LOCALE_IFIRSTDAYOFWEEK of the user's (or system's) default locale: 0 Monday
// ... 6 Sunday, as a digit and a zero byte, or with LOCALE_RETURN_NUMBER as a
// 32-bit little-endian number. Answers the characters written, or with
// cchData 0 the characters needed and writes nothing; 0 for another item,
// another locale or a buffer too small, which is then left as it was.
int GetLocaleInfoA(LCID Locale, DWORD LCType, char* lpLCData, int cchData);

}  // namespace rt
