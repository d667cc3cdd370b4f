// The runtime's dynamic value: what cargo, event parameters, table fields and
// public variables carry. Arrays and objects are shared by reference, as the
// library relies on changing a list in place and seeing it everywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rt {

class Value;
using Array = std::vector<Value>;
using ArrayRef = std::shared_ptr<Array>;
using Block = std::function<Value(const Array& args)>;
using BlockRef = std::shared_ptr<const Block>;

// Equal but for the case of ASCII letters, in every locale (names of classes,
// fonts, programs; file names fold by CaseKey in sys/Strings.h).
bool iequals(std::string_view a, std::string_view b);

// Base of every object a Value can hold (parts, bitmaps, fonts, threads...).
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    virtual std::string className() const { return "Object"; }
    // By class name, without regard to case, through the whole class chain.
    virtual bool isDerivedFrom(std::string_view name) const { return iequals(name, "Object"); }
};

// Declares a class's name for className()/isDerivedFrom().
#define RT_CLASS(Name, Base)                                                          \
public:                                                                               \
    std::string className() const override { return #Name; }                          \
    bool isDerivedFrom(std::string_view n) const override                             \
    {                                                                                 \
        return ::rt::iequals(n, #Name) || Base::isDerivedFrom(n);                     \
    }                                                                                 \
                                                                                      \
private:

// A calendar date as a Julian day number; 0 is the empty date.
struct Date {
    std::int32_t julian = 0;
    bool isEmpty() const { return julian == 0; }
    friend bool operator==(Date, Date) = default;
    friend auto operator<=>(Date, Date) = default;
};

class Value {
public:
    enum class Type { Nil, Logical, Number, Text, Date, Array, Object, Block };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    Value(int n) : m_v(double(n)) {}
    Value(long n) : m_v(double(n)) {}
    Value(long long n) : m_v(double(n)) {}
    Value(unsigned n) : m_v(double(n)) {}
    Value(double n) : m_v(n) {}
    Value(const char* s) : m_v(std::string(s)) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(std::string_view s) : m_v(std::string(s)) {}
    Value(rt::Date d) : m_v(d) {}
    Value(ArrayRef a) : m_v(a ? std::move(a) : std::make_shared<Array>()) {}
    Value(Array a) : m_v(std::make_shared<Array>(std::move(a))) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o)
    {
        if (o) m_v = std::static_pointer_cast<Object>(std::move(o));
    }
    Value(Block b) : m_v(std::make_shared<const Block>(std::move(b))) {}

    // A new array of the given elements: Value::list({10, 20}).
    static Value list(std::initializer_list<Value> items) { return Value(Array(items)); }

    Type type() const { return Type(m_v.index()); }
    bool isNil() const { return type() == Type::Nil; }
    bool isLogical() const { return type() == Type::Logical; }
    bool isNumber() const { return type() == Type::Number; }
    bool isText() const { return type() == Type::Text; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }
    bool isBlock() const { return type() == Type::Block; }
    // The runtime's one-letter type: U, L, N, C, D, A, O, B.
    char valType() const;

    // Accessors answer a neutral value when the type differs.
    bool logical() const { return isLogical() && std::get<bool>(m_v); }
    double number() const { return isNumber() ? std::get<double>(m_v) : 0.0; }
    int toInt() const;  // truncated towards zero, 0 when not a number
    const std::string& text() const;
    rt::Date date() const { return isDate() ? std::get<rt::Date>(m_v) : rt::Date{}; }
    const ArrayRef& array() const;  // null ref when not an array
    const std::shared_ptr<Object>& object() const;
    const BlockRef& block() const;

    template <class T>
    std::shared_ptr<T> as() const
    {
        return std::dynamic_pointer_cast<T>(object());
    }

    // Array helpers (0-based; out of range gives NIL).
    std::size_t size() const { return isArray() ? array()->size() : 0; }
    Value at(std::size_t i) const;

    // Evaluates a block with the arguments; NIL when this is no block.
    Value eval(const Array& args = {}) const;

    // Identity for arrays, objects and blocks; contents for the rest.
    bool operator==(const Value& o) const;

private:
    std::variant<std::monostate, bool, double, std::string, rt::Date, ArrayRef, std::shared_ptr<Object>, BlockRef> m_v;
};

// The runtime's emptiness rule: NIL, .F., 0, a text of blanks only, the empty
// date and an array without elements are empty; objects and blocks never are.
bool Empty(const Value& v);

// Public variables by name (case-insensitive), shared by every thread.
Value PublicGet(std::string_view name);
void PublicSet(std::string_view name, Value v);
bool PublicExists(std::string_view name);

}  // namespace rt
