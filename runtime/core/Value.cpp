/*
 * Holds the out-of-line parts of Value, the runtime's emptiness rule and the public variables.
 * Typed accessors answer function-local static defaults when the type differs, so callers always
 * get a reference they can read. Public variables sit in one process-wide map ordered without
 * regard to ASCII case, and each access holds one mutex.
 */
#include "core/Value.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "core/Ascii.h"

namespace rt {

bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

char Value::valType() const
{
    // The order must follow the alternatives of m_v, as index() picks the letter.
    static constexpr char letters[] = {'U', 'L', 'N', 'C', 'D', 'A', 'O', 'B'};
    return letters[m_v.index()];
}

int Value::toInt() const
{
    if (!isNumber()) return 0;
    double d = std::get<double>(m_v);
    if (!std::isfinite(d)) return 0;
    // Example: -3.7 truncates to -3, 1e12 clamps to 2147483647, and NaN or infinity gives 0.
    return static_cast<int>(std::clamp(std::trunc(d), -2147483648.0, 2147483647.0));
}

const std::string& Value::text() const
{
    static const std::string empty;
    // The static empty string outlives the call, so the returned reference stays valid.
    return isText() ? std::get<std::string>(m_v) : empty;
}

const ArrayRef& Value::array() const
{
    static const ArrayRef none;
    return isArray() ? std::get<ArrayRef>(m_v) : none;
}

const std::shared_ptr<Object>& Value::object() const
{
    static const std::shared_ptr<Object> none;
    return isObject() ? std::get<std::shared_ptr<Object>>(m_v) : none;
}

const BlockRef& Value::block() const
{
    static const BlockRef none;
    return isBlock() ? std::get<BlockRef>(m_v) : none;
}

Value Value::at(std::size_t i) const
{
    if (!isArray() || i >= array()->size()) return {};
    return (*array())[i];
}

Value Value::eval(const Array& args) const
{
    if (!isBlock() || !*block()) return {};
    // The copy keeps the block alive if running it replaces this value's block.
    BlockRef keep = block();  // the block may replace itself while it runs
    return (*keep)(args);
}

bool Value::operator==(const Value& o) const
{
    // variant compares shared_ptr alternatives by pointer, which gives identity for arrays,
    // objects and blocks.
    return m_v == o.m_v;
}

bool Empty(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Nil: return true;
    case Value::Type::Logical: return !v.logical();
    case Value::Type::Number: return v.number() == 0.0;
    case Value::Type::Text:
        // The empty text passes all_of, so "" counts as empty.
        return std::all_of(v.text().begin(), v.text().end(),
                           [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    case Value::Type::Date: return v.date().isEmpty();
    case Value::Type::Array: return v.array()->empty();
    case Value::Type::Object:
    case Value::Type::Block: return false;
    }
    return true;
}

namespace {
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const
    {
        // ASCII-folded ordering makes "Foo" and "FOO" one key in the map.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return AsciiLower(x) < AsciiLower(y); });
    }
};
std::mutex publicMutex;
std::map<std::string, Value, NoCase>& publics()
{
    // A function-local static, built on first use.
    static std::map<std::string, Value, NoCase> vars;
    return vars;
}
}  // namespace

Value PublicGet(std::string_view name)
{
    std::lock_guard lock(publicMutex);
    auto it = publics().find(std::string(name));
    return it == publics().end() ? Value() : it->second;
}

void PublicSet(std::string_view name, Value v)
{
    std::lock_guard lock(publicMutex);
    publics()[std::string(name)] = std::move(v);
}

bool PublicExists(std::string_view name)
{
    std::lock_guard lock(publicMutex);
    return publics().count(std::string(name)) != 0;
}

}  // namespace rt
