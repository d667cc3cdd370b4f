/*
 * Runs the system colour dialog. StartColor turns the start colour into a Windows colour value. A
 * table of sixteen custom colours is built once and kept in g_customBuffer, which the dialog
 * writes the user's custom colours back into, so later calls show them. The chosen value is split
 * into red, green and blue and answered as a runtime RGB number.
 */
#include "dialogs/KvColorDialog.h"

#include <algorithm>
#include <array>
#include <optional>

#include "gra/Colors.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "sys/System.h"
#include "win/WinUser.h"

namespace kv {

using rt::DWORD;
using rt::Value;

namespace {

constexpr DWORD kWhite = 0xFFFFFF;

// Box order of the standard colours.
constexpr int kStdColors[16] = {
    rt::RgbColor(255, 255, 255), rt::RgbColor(0, 0, 255),     rt::RgbColor(255, 0, 0),     rt::RgbColor(255, 184, 184),
    rt::RgbColor(0, 200, 0),     rt::RgbColor(0, 255, 255),   rt::RgbColor(255, 255, 0),   rt::RgbColor(192, 192, 192),
    rt::RgbColor(0, 0, 0),       rt::RgbColor(0, 0, 128),     rt::RgbColor(128, 0, 0),     rt::RgbColor(255, 104, 104),
    rt::RgbColor(0, 128, 0),     rt::RgbColor(0, 192, 192),   rt::RgbColor(192, 128, 0),   rt::RgbColor(128, 128, 128),
};

using Table = std::array<DWORD, 16>;

// The table as built, and the buffer the dialog reads and writes: after a
// confirmed dialog it holds the user's custom colours, which the next call shows.
std::optional<Table> g_customTable;
// The dialog reads and writes this buffer through lpCustColors, so it lives for the whole process.
Table g_customBuffer{};

Table BuildTable(int content)
{
    Table t;
    t.fill(kWhite);
    if (content == KV_CUSTOM_SYSTEM) {
        for (int n = 1; n <= 16; ++n) {
            const DWORD c = GetSysColor(n);
            // Each system colour already present in an earlier slot is replaced with white, and
            // the sixteen are then sorted in ascending order.
            t[std::size_t(n - 1)] = std::find(t.begin(), t.begin() + n - 1, c) != t.begin() + n - 1 ? kWhite : c;
        }
        std::sort(t.begin(), t.end());
    } else if (content == KV_CUSTOM_STANDARD) {
        // Subtracting kRgbBase turns each runtime RGB number into a Windows colour value.
        for (std::size_t n = 0; n < 16; ++n) t[n] = DWORD(kStdColors[n] - rt::kRgbBase);
    }
    return t;
}

DWORD StartColor(const Value& nColor)
{
    if (nColor.isArray() && nColor.size() == 3) {
        const int c = rt::GraMakeRGBColor(nColor);
        // A negative result from GraMakeRGBColor falls back to black.
        return c < 0 ? 0 : DWORD(c - rt::kRgbBase);
    }
    if (!nColor.isNumber()) return 0;
    const double n = nColor.number();
    // A runtime RGB number loses its base: kRgbBase + 255 gives 255.
    if (n >= rt::kRgbBase && n < 2.0 * rt::kRgbBase) return DWORD(n - rt::kRgbBase);
    return n >= 0 && n <= kWhite ? DWORD(n) : 0;
}

}  // namespace

int KvColorDialog(const Value& nColor, const rt::PartRef& oDlgArg, const Value& nFullOpen, const Value& nCustomArg)
{
    rt::PartRef oDlg = oDlgArg;
    if (!oDlg)
        if (auto app = std::dynamic_pointer_cast<rt::XbpDialog>(rt::SetAppWindow())) oDlg = app->drawingArea();
    int nCustom = nCustomArg.isNumber() ? nCustomArg.toInt() : 0;
    // Any value above 2 discards the kept table. Values 10 to 12 then become 0 to 2, while others,
    // such as 5, fall back to white.
    if (nCustom > 2) g_customTable.reset();
    if (nCustom > 9) nCustom -= 10;
    if (nCustom < KV_CUSTOM_WHITE || nCustom > KV_CUSTOM_STANDARD) nCustom = KV_CUSTOM_WHITE;  // no content of its own

    DWORD flags = rt::CC_RGBINIT;
    if (rt::OS().find("Windows 9") != std::string::npos) flags |= rt::CC_SOLIDCOLOR;
    const int fullOpen = nFullOpen.isNumber() ? nFullOpen.toInt() : 0;
    if (fullOpen == -1) flags |= rt::CC_PREVENTFULLOPEN;
    if (fullOpen == 1) flags |= rt::CC_FULLOPEN;

    DWORD color = StartColor(nColor);
    // A table is built only when none is kept, so the buffer keeps the user's changes between
    // calls.
    if (!g_customTable) {
        g_customTable = BuildTable(nCustom);
        g_customBuffer = *g_customTable;
    }

    rt::CHOOSECOLORA cc;
    cc.lStructSize = 36;
    cc.hwndOwner = oDlg ? rt::HandleOf(oDlg.get()) : 0;
    cc.rgbResult = color;
    cc.lpCustColors = g_customBuffer.data();
    cc.Flags = flags;
    // Only a confirmed dialog replaces the colour; otherwise the start colour is answered.
    if (ChooseColorA(&cc) == 1) color = cc.rgbResult;

    // The value is split into bytes: 0x0080FF gives b 0, g 128, r 255.
    const int b = int(color / 65536), g = int((color - DWORD(b) * 65536) / 256), r = int(color % 256);
    return rt::GraMakeRGBColor(Value::list({r, g, b}));
}

}  // namespace kv
