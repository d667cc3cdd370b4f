// Points, rectangles and codes of the graphics engine. Coordinates are page
// units from the bottom-left corner, y upwards; fractions are allowed.
#pragma once

#include <type_traits>

namespace rt {

// Built from numbers of any kind ({x, y} with ints or doubles) or from
// anything with x and y members.
struct GraPoint {
    double x = 0, y = 0;

    constexpr GraPoint() = default;
    template <class X, class Y>
        requires std::is_arithmetic_v<X> && std::is_arithmetic_v<Y>
    constexpr GraPoint(X px, Y py) : x(double(px)), y(double(py))
    {
    }
    template <class P>
        requires requires(const P& p) { double(p.x), double(p.y); }
    constexpr GraPoint(const P& p) : x(double(p.x)), y(double(p.y))
    {
    }
    friend bool operator==(GraPoint, GraPoint) = default;
};

struct GraSize {
    double w = 0, h = 0;

    constexpr GraSize() = default;
    template <class W, class H>
        requires std::is_arithmetic_v<W> && std::is_arithmetic_v<H>
    constexpr GraSize(W sw, H sh) : w(double(sw)), h(double(sh))
    {
    }
    friend bool operator==(GraSize, GraSize) = default;
};

// {x1, y1, x2, y2}. For boxes and copies both corners lie inside, so
// {0, 0, w - 1, h - 1} is the whole of a w by h bitmap; a viewport's corners
// are its edges instead ({0, 0, w, h} is w by h).
struct GraRect {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    constexpr GraRect() = default;
    template <class A, class B, class C, class D>
        requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && std::is_arithmetic_v<C> &&
                 std::is_arithmetic_v<D>
    constexpr GraRect(A ax1, B ay1, C ax2, D ay2) : x1(double(ax1)), y1(double(ay1)), x2(double(ax2)), y2(double(ay2))
    {
    }
    friend bool operator==(GraRect, GraRect) = default;
};

// Page units of a presentation space.
constexpr int GRA_PU_PIXEL = 1;
constexpr int GRA_PU_LOMETRIC = 12;  // 0.1 mm

// GraBox fill modes.
constexpr int GRA_OUTLINE = 1;
constexpr int GRA_FILL = 2;
constexpr int GRA_OUTLINEFILL = 3;

// Horizontal text alignment (string attribute 9).
constexpr int GRA_HALIGN_LEFT = 1;
constexpr int GRA_HALIGN_RIGHT = 2;
constexpr int GRA_HALIGN_CENTER = 6;

// Raster operations of GraBitBlt (the Windows codes).
constexpr int GRA_ROP_SRCCOPY = 0x00CC0020;     // 13369376
constexpr int GRA_ROP_SRCPAINT = 0x00EE0086;    // source OR target
constexpr int GRA_ROP_SRCAND = 0x008800C6;      // source AND target
constexpr int GRA_ROP_SRCINVERT = 0x00660046;   // source XOR target
constexpr int GRA_ROP_NOTSRCCOPY = 0x00330008;  // inverted source

// Stretch modes of GraBitBlt: 4 smooths, every other mode drops or repeats
// whole rows and columns (3 is the usual one).
constexpr int GRA_STRETCH_NOSMOOTH = 3;
constexpr int GRA_STRETCH_SMOOTH = 4;

}  // namespace rt
