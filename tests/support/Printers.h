// How test failures print the runtime's values.
#pragma once

#include <ostream>

#include "core/Value.h"
#include "gra/Colors.h"
#include "gui/Geometry.h"

namespace rt {
// Channels are cast to int so that uint8_t values print as numbers, not as characters.
inline std::ostream& operator<<(std::ostream& os, Rgb c)
{
    return os << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
// Writes values in the runtime's literal notation (NIL, .T., quoted text, braces). Array items
// recurse through this same operator, so nested arrays print nested.
inline std::ostream& operator<<(std::ostream& os, const Value& v)
{
    switch (v.type()) {
    case Value::Type::Nil: return os << "NIL";
    case Value::Type::Logical: return os << (v.logical() ? ".T." : ".F.");
    case Value::Type::Number: return os << v.number();
    case Value::Type::Text: return os << '"' << v.text() << '"';
    case Value::Type::Array: {
        os << "{";
        for (std::size_t i = 0; i < v.size(); ++i) os << (i ? ", " : "") << v.at(i);
        return os << "}";
    }
    case Value::Type::Object: return os << "object " << v.object()->className();
    // Any other type falls back to its valType code.
    default: return os << "value of type " << v.valType();
    }
}
inline std::ostream& operator<<(std::ostream& os, Point p) { return os << "{" << p.x << ", " << p.y << "}"; }
inline std::ostream& operator<<(std::ostream& os, Size s) { return os << "{" << s.w << ", " << s.h << "}"; }
}  // namespace rt
