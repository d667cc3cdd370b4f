// The runtime's settings, read and changed with Set(n[, value]), as the
// library calls them (Set(4, ""), Set(40, "ON")). Process-wide and
// thread-safe: every read and change takes one lock.
#pragma once

#include <string>

#include "core/Value.h"

namespace rt {

// Setting numbers. Only the settings the program uses exist; any other number
// reads as NIL and ignores a new value.
inline constexpr int SET_EXACT = 1;        // text compare: logical, default .F.
inline constexpr int SET_DECIMALS = 3;     // decimals of Str() for fractions: number, default 2
inline constexpr int SET_DATEFORMAT = 4;   // date format text, default "mm/dd/yy"
inline constexpr int SET_EPOCH = 5;        // first year of two-digit years: number, default 1900
inline constexpr int SET_CENTURY = 40;     // four-digit years: logical, default .F.

// Returns the setting's value before the call; a non-NIL value replaces it.
// On/off settings (1, 40) answer a logical and accept a logical or the texts
// "ON"/"OFF" (any case, blanks around ignored), so an answer can be given back
// to restore it. A value of the wrong type leaves the setting unchanged.
Value Set(int n);
Value Set(int n, const Value& value);

// The three date settings read under one lock, for DtoC/CtoD.
struct DateSettings {
    std::string format;
    bool century = false;
    int epoch = 1900;
};
DateSettings CurrentDateSettings();

// Typed reads for the runtime's own functions.
std::string SetDateFormat();
bool SetCentury();
int SetEpoch();
int SetDecimals();
bool SetExact();

// Back to the defaults above (tests).
void ResetSettings();

}  // namespace rt
