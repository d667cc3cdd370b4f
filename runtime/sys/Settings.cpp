/*
 * Holds the process-wide settings in one struct behind one mutex: Set swaps a setting's value and
 * returns the old one, and each typed reader copies a field under the same lock, so a reader never
 * sees a half-written date format.
 */
#include "sys/Settings.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "core/Ascii.h"

namespace rt {

namespace {

struct Settings {
    bool exact = false;
    int decimals = 2;
    std::string dateFormat = "mm/dd/yy";
    int epoch = 1900;
    bool century = false;
};

std::mutex settingsMutex;
Settings settings;

// A logical is taken as it is; a text counts when, with every space removed (inside too, so "O N"
// counts) and its letters raised with AsciiUpper, it spells ON or OFF; anything else gives
// nothing.
std::optional<bool> onOff(const Value& v)
{
    if (v.isLogical()) return v.logical();
    if (!v.isText()) return std::nullopt;
    std::string t;
    for (char c : v.text())
        if (c != ' ') t += AsciiUpper(c);
    if (t == "ON") return true;
    if (t == "OFF") return false;
    return std::nullopt;
}

// Truncates toward zero before the range check, so 2.9 gives 2 and 15.7 gives 15; NaN, infinities
// and non-numbers give nothing.
std::optional<int> wholeNumber(const Value& v, int lo, int hi)
{
    if (!v.isNumber() || !std::isfinite(v.number())) return std::nullopt;
    double d = std::trunc(v.number());
    if (d < lo || d > hi) return std::nullopt;
    return int(d);
}

}  // namespace

Value Set(int n)
{
    return Set(n, Value());
}

Value Set(int n, const Value& value)
{
    std::lock_guard lock(settingsMutex);
    Settings& s = settings;
    switch (n) {
    case SET_EXACT: {
        Value old = s.exact;
        if (auto b = onOff(value)) s.exact = *b;
        return old;
    }
    case SET_DECIMALS: {
        Value old = s.decimals;
        // Decimals outside 0 to 15, such as 16 or -1, leave the setting as it was.
        if (auto d = wholeNumber(value, 0, 15)) s.decimals = *d;
        return old;
    }
    case SET_DATEFORMAT: {
        Value old = s.dateFormat;
        if (value.isText()) s.dateFormat = value.text();
        return old;
    }
    case SET_EPOCH: {
        Value old = s.epoch;
        if (auto e = wholeNumber(value, 100, 9899)) s.epoch = *e;
        return old;
    }
    case SET_CENTURY: {
        Value old = s.century;
        if (auto b = onOff(value)) s.century = *b;
        return old;
    }
    default: return {};
    }
}

DateSettings CurrentDateSettings()
{
    std::lock_guard lock(settingsMutex);
    return {settings.dateFormat, settings.century, settings.epoch};
}

std::string SetDateFormat()
{
    std::lock_guard lock(settingsMutex);
    return settings.dateFormat;
}

bool SetCentury()
{
    std::lock_guard lock(settingsMutex);
    return settings.century;
}

int SetEpoch()
{
    std::lock_guard lock(settingsMutex);
    return settings.epoch;
}

int SetDecimals()
{
    std::lock_guard lock(settingsMutex);
    return settings.decimals;
}

bool SetExact()
{
    std::lock_guard lock(settingsMutex);
    return settings.exact;
}

void ResetSettings()
{
    std::lock_guard lock(settingsMutex);
    settings = Settings{};
}

}  // namespace rt
