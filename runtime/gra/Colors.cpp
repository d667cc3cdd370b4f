/*
 * Turns the runtime's colour numbers into fixed RGB shades and back. ColorToRgb is the one lookup:
 * it tries the sixteen-entry palette, then the packed RGB range, then the listed system numbers.
 * The other functions build on it or on the packed form. SysColorRef reads its own separate table
 * by index.
 */
#include "gra/Colors.h"

namespace rt {

namespace {
// The classic sixteen-colour palette.
constexpr Rgb kPalette[16] = {
    {255, 255, 255}, {0, 0, 0},     {0, 0, 255},   {255, 0, 0},   {255, 0, 255},   {0, 255, 0},
    {0, 255, 255},   {255, 255, 0}, {128, 128, 128}, {0, 0, 128}, {128, 0, 0},     {128, 0, 128},
    {0, 128, 0},     {0, 128, 128}, {128, 128, 0}, {192, 192, 192},
};

struct SysShade {
    int number;
    Rgb rgb;
};
// System colour numbers the runtime knows, with the classic desktop scheme's shades.
constexpr SysShade kSystem[] = {
    {-2, {236, 233, 216}},   // panel
    {-32, {10, 36, 106}},    // selection
    {-33, {255, 255, 255}},  // selection text
    {-39, {64, 64, 64}},     // dark shadow
    {-52, {128, 128, 128}},  // shadow
    {-53, {212, 208, 200}},  // face
    {-55, {255, 255, 255}},  // hilite
    {-56, {0, 0, 0}},        // text
    {-57, {255, 255, 255}},  // edit background
    {-58, {0, 0, 0}},        // edit text
    {-59, {255, 255, 225}},  // tooltip background
};

// Windows system colour indices 0..30 (COLOR_SCROLLBAR ... COLOR_MENUBAR).
constexpr Rgb kWinSys[31] = {
    {212, 208, 200}, {58, 110, 165},  {10, 36, 106},   {128, 128, 128}, {212, 208, 200}, {255, 255, 255},
    {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {255, 255, 255}, {212, 208, 200}, {212, 208, 200},
    {128, 128, 128}, {10, 36, 106},   {255, 255, 255}, {212, 208, 200}, {128, 128, 128}, {128, 128, 128},
    {0, 0, 0},       {212, 208, 200}, {255, 255, 255}, {64, 64, 64},    {212, 208, 200}, {0, 0, 0},
    {255, 255, 225}, {181, 181, 181}, {0, 0, 128},     {166, 202, 240}, {192, 192, 192}, {49, 106, 197},
    {212, 208, 200},
};
}  // namespace

// Any number in none of the three ranges answers false and leaves `out` untouched, including
// kTransparent (-255), which is not in kSystem.
bool ColorToRgb(int n, Rgb& out)
{
    if (n >= 0 && n < 16) {
        out = kPalette[n];
        return true;
    }
    if (IsRgbColor(n)) {
        // For example, RgbColor(1, 2, 3) is 16974337; v is 197121, which splits into r = 1, g =
        // 197121 >> 8 & 0xFF = 2 and b = 3.
        int v = n - kRgbBase;
        out = {std::uint8_t(v & 0xFF), std::uint8_t((v >> 8) & 0xFF), std::uint8_t((v >> 16) & 0xFF)};
        return true;
    }
    for (const auto& s : kSystem) {
        if (s.number == n) {
            out = s.rgb;
            return true;
        }
    }
    return false;
}

Rgb ColorRgb(int n)
{
    // Stays at Rgb's zero default, black, when ColorToRgb fails.
    Rgb rgb;
    ColorToRgb(n, rgb);
    return rgb;
}

int GraMakeRGBColor(const Value& a)
{
    if (a.size() != 3) return -1;
    int c[3];
    for (int i = 0; i < 3; ++i) {
        Value v = a.at(i);
        if (!v.isNumber()) return -1;
        int x = v.toInt();
        // Each component is clamped to 0..255, so {300, -5, 128} gives RgbColor(255, 0, 128)
        // rather than failing.
        c[i] = x < 0 ? 0 : x > 255 ? 255 : x;
    }
    return RgbColor(c[0], c[1], c[2]);
}

Value GraGetRGBIntensity(int n)
{
    Rgb rgb;
    // An empty Value answers for unknown numbers as well as for the transparent colour.
    if (!ColorToRgb(n, rgb)) return {};
    return Value::list({int(rgb.r), int(rgb.g), int(rgb.b)});
}

std::uint32_t SysColorRef(int index)
{
    // Indices outside 0..30 give black. Red goes in the low byte, so {1, 2, 3} packs to 0x030201.
    Rgb c = index >= 0 && index < 31 ? kWinSys[index] : Rgb{};
    return std::uint32_t(c.r) | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16);
}

}  // namespace rt
