#pragma once

#include <utility>
#include <vector>

#include "core/Value.h"

namespace rt {

// Positions are from the parent's bottom-left corner, y upwards.
struct Point {
    int x = 0, y = 0;
    friend bool operator==(Point, Point) = default;
};
struct Size {
    int w = 0, h = 0;
    friend bool operator==(Size, Size) = default;
};
// The widths of a frame around a rectangle.
struct Margins {
    int left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(Margins, Margins) = default;
};

inline Value ToValue(Point p) { return Value::list({p.x, p.y}); }
inline Value ToValue(Size s) { return Value::list({s.w, s.h}); }
// {x, y} arrays; fractions are truncated. Nothing when the value is no pair.
bool PointFrom(const Value& v, Point& out);
bool SizeFrom(const Value& v, Size& out);

// Presentation parameters: {id, value} pairs; the first pair of an id wins.
using PresParams = std::vector<std::pair<int, Value>>;
Value PresParamValue(const PresParams& pp, int id);

}  // namespace rt
