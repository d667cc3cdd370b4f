// The 3D looks in one place: which colours the edges of raised and recessed
// things take. The runtime's statics paint with them (StylePainter.h) and the
// library's push buttons colour their frame lines with them, so a button,
// a box and a frame that look alike are alike.
#pragma once

#include "Kv.h"

namespace rt {

enum class Relief { Raised, Recessed };

// One ring of an edge: its top and left lines, then its bottom and right
// lines, which take the two corners where they meet.
struct EdgeRing {
    int topLeft;
    int bottomRight;
    friend constexpr bool operator==(EdgeRing, EdgeRing) = default;
};

// An edge: one ring when thin, two when thick (`inner` inside `outer`).
struct Bevel {
    EdgeRing outer;
    EdgeRing inner;
    bool thick;
};

// `face` is the colour of what the edge surrounds; a thick edge's inner ring
// uses it on the lit side of a raised edge and the dark side of a recessed one.
constexpr Bevel BevelOf(Relief relief, bool thick, int face = SYSCLR_FACE)
{
    if (relief == Relief::Raised) {
        if (!thick) return {{SYSCLR_HILITE, SYSCLR_SHADOW}, {SYSCLR_HILITE, SYSCLR_SHADOW}, false};
        return {{SYSCLR_HILITE, SYSCLR_DARKSHADOW}, {face, SYSCLR_SHADOW}, true};
    }
    if (!thick) return {{SYSCLR_SHADOW, SYSCLR_HILITE}, {SYSCLR_SHADOW, SYSCLR_HILITE}, false};
    return {{SYSCLR_SHADOW, SYSCLR_HILITE}, {SYSCLR_DARKSHADOW, face}, true};
}

// The etched line of a group box: a shadow line with a highlight line one
// pixel below and right of it.
inline constexpr EdgeRing kEtched{SYSCLR_SHADOW, SYSCLR_HILITE};

// The frame a window draws itself where no window manager draws one: these
// rings from the outside in, then the face colour for the rest of its width.
inline constexpr EdgeRing kWindowFrame[] = {{SYSCLR_FACE, SYSCLR_DARKSHADOW}, {SYSCLR_HILITE, SYSCLR_SHADOW}};

// The extra shadow that deepens a thick recessed box of the library.
inline constexpr int kDeepShadow = GRA_CLR_BLACK;

}  // namespace rt
