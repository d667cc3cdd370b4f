// The look of the library's push buttons, in one place: where the one-pixel
// frame lines lie, which colour each takes in each face, and where the
// captions sit when the button is up or down. The button itself only says
// which face to show.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kv.h"
#include "core/Value.h"
#include "gui/Geometry.h"
#include "gui/XbpStatic.h"

namespace kv {

// The frame lines, in the order they are made and coloured. The highlight
// lines are the outer left and top edges, the dark-shadow left and top lines
// the inner ones; along the bottom and right the shadow lines are the inner
// and the dark-shadow lines the outer ones.
enum FrameLine : int {
    HighlightLeft,
    DarkShadowLeft,
    HighlightTop,
    DarkShadowTop,
    ShadowBottom,
    DarkShadowBottom,
    ShadowRight,
    DarkShadowRight,
};
inline constexpr int kFrameLineCount = 8;
using FrameLineSet = std::array<std::shared_ptr<rt::XbpStatic>, kFrameLineCount>;

// Which lines a button has: all eight (a bordered button), the four outer
// ones (a flyover button) or none.
enum class FrameKind { None, Bordered, Flyover };

enum class ButtonFace {
    Initial,   // as the button is made
    Released,  // a bordered button up
    Pressed,   // held down
    Raised,    // a flyover button under the pointer
    Flat,      // a flyover button at rest: the lines in the parent's background
    FlatFace,  // a flyover button let go: the lines in the face colour
};

// What the colours of a face depend on.
struct ButtonPalette {
    int type = KV_DEFAULT;
    int face = SYSCLR_FACE;  // the button's background
    rt::Value parent;        // the parent's background; NIL when it sets none
};

// The outer bottom and right lines of a button that is up: a raised button
// on a palette colour below 8 takes that colour's dark twin.
int DarkLineColor(int type, int face);

// The lines of a kind, in order.
std::vector<FrameLine> FrameLinesOf(FrameKind kind);

// Place and size of a line on a button of the given size.
rt::Point FrameLinePos(FrameLine line, rt::Size button);
rt::Size FrameLineSize(FrameLine line, rt::Size button);

// The colour a line takes in a face; nothing when the face leaves the line
// as it is. A NIL colour (a flyover's first line on a parent without a
// background) leaves the line in the default face colour.
std::optional<rt::Value> FrameLineColor(FrameKind kind, ButtonFace face, FrameLine line, const ButtonPalette& palette);

// Makes the lines of a kind on the drawing area, in their initial colours.
void MakeFrame(const FrameLineSet& lines, FrameKind kind, const rt::PartRef& drawingArea, rt::Size button,
               const ButtonPalette& palette);

// Gives the lines of a kind their colours of a face, line by line, each shown at once.
void PaintFrame(const FrameLineSet& lines, FrameKind kind, ButtonFace face, const ButtonPalette& palette);

// One caption row of a button: what it shows, where, how large, in which
// font and with which presentation parameters. Positions and sizes are
// {x, y} and {w, h} arrays shared with whoever handed them in.
struct CaptionRow {
    rt::Value content;
    rt::Value pos;
    rt::Value size;
    std::string font;
    rt::PresParams params;
};
inline constexpr int kCaptionRows = 3;

// Moves caption parts 1 .. count of non-empty rows one pixel right and down
// from their rows' positions (pressed) or back to them, then shows the face
// at once. Parts past the last row are left alone.
void PlaceCaptions(const std::vector<rt::PartRef>& parts, const std::array<CaptionRow, kCaptionRows>& rows,
                   std::size_t count, bool pressed, const rt::PartRef& drawingArea);

}  // namespace kv
