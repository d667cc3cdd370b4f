// Colour numbers: 0..15 palette, negative system colours, RGB as
// 16777216 + R + 256*G + 65536*B. Shades are fixed so pixels are the same on
// every machine.
#pragma once

#include <cstdint>

#include "core/Value.h"

namespace rt {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

constexpr int kTransparent = -255;
constexpr int kRgbBase = 16777216;

constexpr int RgbColor(int r, int g, int b) { return kRgbBase + r + 256 * g + 65536 * b; }
constexpr bool IsRgbColor(int n) { return n >= kRgbBase && n < kRgbBase + (1 << 24); }

// False for the transparent colour and for numbers that name no colour.
bool ColorToRgb(int nColor, Rgb& out);
// The shade of a colour number; black for the transparent colour and unknown numbers.
Rgb ColorRgb(int nColor);

// {r, g, b} -> an RGB colour number; -1 when the array is not three numbers.
int GraMakeRGBColor(const Value& aRgb);
// A colour number -> {r, g, b}; NIL for the transparent colour.
Value GraGetRGBIntensity(int nColor);

// Windows colour value (0x00BBGGRR) of system colour index n (0..30), as GetSysColor answers.
std::uint32_t SysColorRef(int index);

}  // namespace rt
