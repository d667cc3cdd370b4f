// The graphics functions. Every one takes the presentation space first and
// works in its page units (bottom-left origin, y upwards). A space that is
// not created, or has nothing to draw on, draws nothing and answers false.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "gra/GraTypes.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpFont.h"
#include "gra/XbpPresSpace.h"

namespace rt {

// String attributes; an unset member leaves the attribute as it is.
struct GraStringAttr {
    std::optional<int> color{};       // element 1: colour number of the text
    std::optional<GraPoint> angle{};  // element 6: direction of the baseline {dx, dy}
    std::optional<int> hAlign{};      // element 9: GRA_HALIGN_LEFT (or 0), _CENTER, _RIGHT
};

// Area attributes (used by fills).
struct GraAreaAttr {
    std::optional<int> color{};  // element 1: colour number of the fill
};

struct GraColorPair {
    int fg = 0;
    int bg = 0;
};

// Draws a line of text with its baseline starting at pos (or centred on or
// ending at pos, by the alignment), along the string direction.
bool GraStringAt(const PresSpaceRef& ps, GraPoint pos, std::string_view text);

// Selects a font for the text functions; answers the font selected before
// (null for the space's default). Without a font only answers.
FontRef GraSetFont(const PresSpaceRef& ps, const FontRef& font = nullptr);

// Set the given attributes; answer the attributes in force before, all set.
GraStringAttr GraSetAttrString(const PresSpaceRef& ps, const GraStringAttr& attr = {});
GraAreaAttr GraSetAttrArea(const PresSpaceRef& ps, const GraAreaAttr& attr = {});

// Foreground (lines, text, fills) and background colours; answers the pair
// in force before the call. Without arguments only answers.
GraColorPair GraSetColor(const PresSpaceRef& ps, std::optional<int> fg = {}, std::optional<int> bg = {});

// A rectangle with the corners p1 and p2 (both inside), outlined in the
// foreground colour and/or filled in the area colour, its corners rounded
// with the given radii.
bool GraBox(const PresSpaceRef& ps, GraPoint p1, GraPoint p2, int fill = GRA_OUTLINE, double hRadius = 0,
            double vRadius = 0);

// The box around a text drawn at {0, 0} with the current font, direction and
// alignment: [0] upper-left, [1] lower-left, [2] upper-right, [3] lower-right
// corner, [4] the point where the next text would start. Zeros when the
// space has no font resolution to measure with.
std::array<GraPoint, 5> GraQueryTextBox(const PresSpaceRef& ps, std::string_view text);

// Copies the source rectangle of one space onto the target rectangle of
// another, stretched or shrunk. Both rectangles have their corners inside;
// parts reaching past either picture are left out, and the rest keeps its
// place in proportion. The source may be a memory space or a window space.
bool GraBitBlt(const PresSpaceRef& target, const PresSpaceRef& source, const GraRect& targetRect,
               const GraRect& sourceRect, int rop = GRA_ROP_SRCCOPY, int mode = GRA_STRETCH_NOSMOOTH);

// A new bitmap of w by h, opaque white, with the source rectangle of the
// bitmap copied onto the target rectangle as GraBitBlt copies it (pixels).
// Bitmaps made alike from the same picture share one copy of the pixels
// while any of them holds it; drawing into one gives that one its own.
BitmapRef GraCopyBitmap(const XbpBitmap& source, double w, double h, const GraRect& targetRect,
                        const GraRect& sourceRect, int mode = GRA_STRETCH_NOSMOOTH);

}  // namespace rt
