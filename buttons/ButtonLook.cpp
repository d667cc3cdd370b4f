/*
 * Works out a push button's frame and caption layout for the caller, which only says which face to
 * show. FrameLinesOf picks the lines of a frame kind, FrameLinePos and FrameLineSize place them,
 * and FrameLineColor sends each line to BorderedColor or FlyoverColor for its colour in a face.
 * MakeFrame creates the lines once in their initial colours. PaintFrame later recolours only the
 * lines whose colour the face changes. PlaceCaptions moves the caption parts, always from the
 * positions stored in their rows.
 */
#include "buttons/ButtonLook.h"

#include "core/Value.h"
#include "gra/Style.h"

namespace kv {

using rt::Point;
using rt::Size;
using rt::Value;

// Only KV_RAISED can get a palette twin. For example, face 3 gives 11, while face 9 or -1 falls
// back to the thin raised bevel's bottom-right colour.
int DarkLineColor(int type, int face)
{
    if (type != KV_RAISED) return rt::BevelOf(rt::Relief::Raised, true).outer.bottomRight;
    return face >= 0 && face < 8 ? face + 8 : rt::BevelOf(rt::Relief::Raised, false).outer.bottomRight;
}

std::vector<FrameLine> FrameLinesOf(FrameKind kind)
{
    // MakeFrame and PaintFrame walk the lines in the order listed here.
    switch (kind) {
    case FrameKind::Bordered:
        return {HighlightLeft, DarkShadowLeft, HighlightTop, DarkShadowTop,
                ShadowBottom,  DarkShadowBottom, ShadowRight, DarkShadowRight};
    case FrameKind::Flyover: return {HighlightLeft, HighlightTop, DarkShadowBottom, DarkShadowRight};
    case FrameKind::None: break;
    }
    return {};
}

// With the origin at the bottom left and a 100 by 30 button, HighlightTop is at {1, 29} and
// DarkShadowTop at {1, 28}, while the bottom lines sit at y 0 and 1.
Point FrameLinePos(FrameLine line, Size b)
{
    switch (line) {
    case HighlightLeft: return {0, 1};
    case DarkShadowLeft: return {1, 1};
    case HighlightTop: return {1, b.h - 1};
    case DarkShadowTop: return {1, b.h - 2};
    case ShadowBottom: return {1, 1};
    case DarkShadowBottom: return {0, 0};
    case ShadowRight: return {b.w - 2, 1};
    case DarkShadowRight: return {b.w - 1, 0};
    }
    return {};
}

Size FrameLineSize(FrameLine line, Size b)
{
    switch (line) {
    case HighlightLeft: return {1, b.h - 1};
    case DarkShadowLeft: return {1, b.h - 2};
    case HighlightTop: return {b.w - 2, 1};
    case DarkShadowTop: return {b.w - 3, 1};
    case ShadowBottom: return {b.w - 2, 1};
    case DarkShadowBottom: return {b.w, 1};
    case ShadowRight: return {1, b.h};
    case DarkShadowRight: return {1, b.h + 1};
    }
    return {};
}

namespace {

bool LeftOrTop(FrameLine line) { return line == HighlightLeft || line == HighlightTop; }
bool InnerLeftOrTop(FrameLine line) { return line == DarkShadowLeft || line == DarkShadowTop; }
bool OuterBottomOrRight(FrameLine line) { return line == DarkShadowBottom || line == DarkShadowRight; }

// A bordered button is a thick raised edge when up and a thick recessed one when down.
std::optional<Value> BorderedColor(ButtonFace face, FrameLine line, const ButtonPalette& p)
{
    const bool down = face == ButtonFace::Pressed;
    if (!down && face != ButtonFace::Initial && face != ButtonFace::Released)
        return std::nullopt;  // the flyover faces do not apply
    const rt::Bevel bevel = rt::BevelOf(down ? rt::Relief::Recessed : rt::Relief::Raised, true, p.face);
    // The shadow lines get a colour only in the Initial face. Every later face returns nothing for
    // them, so PaintFrame leaves them alone.
    if (line == ShadowBottom || line == ShadowRight) {
        // Made in the shadow colour and never touched again.
        if (face == ButtonFace::Initial) return Value(bevel.inner.bottomRight);
        return std::nullopt;
    }
    if (LeftOrTop(line)) return Value(bevel.outer.topLeft);
    if (InnerLeftOrTop(line)) return Value(bevel.inner.topLeft);
    // When the button is up, the outer bottom and right lines can take a palette twin from
    // DarkLineColor instead of the bevel's colour.
    return Value(down ? bevel.outer.bottomRight : DarkLineColor(p.type, p.face));
}

std::optional<Value> FlyoverColor(ButtonFace face, FrameLine line, const ButtonPalette& p)
{
    // The flyover frame has only the four outer lines. Any inner line gets nothing.
    if (!LeftOrTop(line) && !OuterBottomOrRight(line)) return std::nullopt;
    switch (face) {
    case ButtonFace::Initial:
        // Only the left line shows the parent; the others start in the face colour.
        return line == HighlightLeft ? p.parent : Value(p.face);
    case ButtonFace::Flat: return p.parent.isNil() ? Value(p.face) : p.parent;
    case ButtonFace::FlatFace: return Value(p.face);
    case ButtonFace::Raised:
    case ButtonFace::Pressed: {
        // A thin edge, raised under the pointer and recessed when held down.
        const auto relief = face == ButtonFace::Raised ? rt::Relief::Raised : rt::Relief::Recessed;
        const rt::EdgeRing ring = rt::BevelOf(relief, false).outer;
        return Value(LeftOrTop(line) ? ring.topLeft : ring.bottomRight);
    }
    // Released leaves a flyover's lines as they are. The button then asks for Flat or FlatFace.
    case ButtonFace::Released: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Value> FrameLineColor(FrameKind kind, ButtonFace face, FrameLine line, const ButtonPalette& palette)
{
    switch (kind) {
    case FrameKind::Bordered: return BorderedColor(face, line, palette);
    case FrameKind::Flyover: return FlyoverColor(face, line, palette);
    case FrameKind::None: break;
    }
    return std::nullopt;
}

void MakeFrame(const FrameLineSet& lines, FrameKind kind, const rt::PartRef& drawingArea, Size button,
               const ButtonPalette& palette)
{
    for (FrameLine line : FrameLinesOf(kind)) {
        const auto& part = lines[std::size_t(line)];
        if (!part) continue;
        // A missing colour becomes NIL here. For Initial, only a flyover's left line on a parent
        // with no background can be NIL.
        const Value colour = FrameLineColor(kind, ButtonFace::Initial, line, palette).value_or(Value());
        part->create(drawingArea, nullptr, FrameLinePos(line, button), FrameLineSize(line, button),
                     {{XBP_PP_BGCLR, colour}});
    }
}

void PaintFrame(const FrameLineSet& lines, FrameKind kind, ButtonFace face, const ButtonPalette& palette)
{
    for (FrameLine line : FrameLinesOf(kind)) {
        const auto& part = lines[std::size_t(line)];
        if (!part) continue;
        // Lines the face leaves alone keep whatever colour an earlier face gave them.
        if (auto colour = FrameLineColor(kind, face, line, palette)) part->setColorBG(*colour);
    }
}

namespace {
int At(const Value& pair, std::size_t i) { return pair.at(i).toInt(); }
}  // namespace

void PlaceCaptions(const std::vector<rt::PartRef>& parts, const std::array<CaptionRow, kCaptionRows>& rows,
                   std::size_t count, bool pressed, const rt::PartRef& drawingArea)
{
    bool moved = false;
    // Only as many rows as all three limits allow. Any caption part past n is not moved.
    const std::size_t n = std::min({count, parts.size(), rows.size()});
    for (std::size_t i = 0; i < n; ++i) {
        if (rt::Empty(rows[i].content) || !parts[i]) continue;
        const Value& pos = rows[i].pos;
        // Always from the stored position, so a press never adds up.
        const Point at = pressed ? Point{At(pos, 0) + 1, At(pos, 1) - 1} : Point{At(pos, 0), At(pos, 1)};
        parts[i]->setPos(at);
        moved = true;
    }
    // A move is shown at the next paint; the flash of a key press sleeps
    // before that, so the face is painted now (with the colour it has).
    if (moved && drawingArea && drawingArea->status() == XBP_STAT_CREATE)
        drawingArea->setColorBG(drawingArea->effectiveColorBG());
}

}  // namespace kv
