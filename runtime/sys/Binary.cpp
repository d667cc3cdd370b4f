/*
 * Converts numbers and runtime values to and from byte strings, lowest byte first. readLE and
 * writeLE handle the byte order, both for the fixed-size integer functions and for every count
 * inside the serial format. Writer appends one tagged record per value to out and remembers each
 * array by address, so an array met again becomes a back-reference. Reader walks the data with a
 * cursor, numbers arrays in the same order the writer did, and sets ok to false at the first
 * malformed byte. Bin2Var answers NIL unless the header matched and the read used up every byte.
 */
#include "sys/Binary.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace rt {

namespace {

// Bytes past the end of s count as zero, so a one-byte text read as 2 bytes gives that byte's
// value.
std::uint64_t readLE(std::string_view s, std::size_t bytes)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < bytes && i < s.size(); ++i) v |= std::uint64_t(static_cast<unsigned char>(s[i])) << (8 * i);
    return v;
}

void writeLE(std::string& out, std::uint64_t v, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i) out += char(static_cast<unsigned char>(v >> (8 * i)));
}

// Takes the whole part, truncated toward zero: 3.9 gives 3, and -1.5 gives -1, whose bits are all
// ones.
std::uint64_t lowBits(double n)
{
    if (!std::isfinite(n)) return 0;
    double t = std::trunc(n);
    // Modulo 2^64 keeps the low bits for any magnitude that fits; larger ones give 0.
    if (t >= 9.2e18 || t <= -9.2e18) return 0;
    return std::uint64_t(std::int64_t(t));
}

constexpr char header[] = {'K', 'V', 1, 0};
// Writer and Reader share this limit: Writer replaces arrays at this depth with NIL and Reader
// rejects them, so whatever one writes the other can read.
constexpr int maxDepth = 1000;

class Writer {
public:
    std::string out;
    void value(const Value& v, int depth = 0)
    {
        if (v.isArray() && depth >= maxDepth) {  // deeper than Bin2Var reads: cut off as NIL
            out += 'U';
            return;
        }
        switch (v.type()) {
        case Value::Type::Nil: out += 'U'; break;
        case Value::Type::Logical:
            out += 'L';
            out += char(v.logical() ? 1 : 0);
            break;
        case Value::Type::Number: {
            out += 'N';
            double d = v.number();
            std::uint64_t bits;
            // The double's raw bits are copied, so every value round-trips bit for bit.
            std::memcpy(&bits, &d, sizeof bits);
            writeLE(out, bits, 8);
            break;
        }
        case Value::Type::Text:
            out += 'C';
            writeLE(out, v.text().size(), 4);
            out += v.text();
            break;
        case Value::Type::Date:
            out += 'D';
            writeLE(out, std::uint32_t(v.date().julian), 4);
            break;
        case Value::Type::Array: {
            const Array* a = v.array().get();
            auto seen = ids.find(a);
            if (seen != ids.end()) {
                if (seen->second.open) {  // holds itself: Bin2Var would make a value never freed
                    out += 'U';
                } else {
                    out += 'R';
                    writeLE(out, seen->second.id, 4);
                }
                break;
            }
            // The id is the number of arrays registered before this one, assigned before the
            // elements are written. Reader numbers arrays at the same point, so the two counts
            // agree.
            auto& entry = ids[a];
            entry.id = std::uint32_t(ids.size() - 1);
            out += 'A';
            writeLE(out, a->size(), 4);
            for (const Value& e : *a) value(e, depth + 1);
            // Marking the array finished lets later occurrences be written as 'R' references.
            ids[a].open = false;
            break;
        }
        case Value::Type::Object: {
            out += 'O';
            // Only the class name is written; the object's contents are not.
            std::string name = v.object()->className();
            writeLE(out, name.size(), 4);
            out += name;
            break;
        }
        case Value::Type::Block: out += 'B'; break;
        }
    }

private:
    struct Written {
        std::uint32_t id = 0;
        bool open = true;  // its elements are being written
    };
    // The map is keyed by address, so the same array reached twice maps to one entry.
    std::unordered_map<const Array*, Written> ids;
};

class Reader {
public:
    explicit Reader(std::string_view d) : data(d) {}
    bool ok = true;

    // depth counts the enclosing arrays; the top value is read at 0.
    Value value(int depth)
    {
        if (pos >= data.size()) return fail();
        char type = data[pos++];
        switch (type) {
        case 'U': return {};
        case 'L': {
            if (!need(1)) return fail();
            char b = data[pos++];
            // Any byte other than 0 or 1 marks the data as not written by Var2Bin.
            if (b != 0 && b != 1) return fail();
            return Value(b == 1);
        }
        case 'N': {
            if (!need(8)) return fail();
            std::uint64_t bits = readLE(data.substr(pos), 8);
            pos += 8;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return Value(d);
        }
        case 'C': {
            std::uint32_t n;
            if (!count(n) || !need(n)) return fail();
            std::string s(data.substr(pos, n));
            pos += n;
            return Value(std::move(s));
        }
        case 'D': {
            if (!need(4)) return fail();
            // The unsigned bits are reinterpreted as signed, so negative day numbers come back
            // intact.
            auto j = std::int32_t(std::uint32_t(readLE(data.substr(pos), 4)));
            pos += 4;
            return Value(Date{j});
        }
        case 'A': {
            std::uint32_t n;
            // Every element takes at least one byte: a count beyond the rest is a lie.
            if (depth >= maxDepth || !count(n) || n > data.size() - pos) return fail();
            auto a = std::make_shared<Array>();
            std::size_t id = arrays.size();
            arrays.push_back(nullptr);  // not yet referable: no array may hold itself
            a->reserve(n);
            // The loop stops at the first failure instead of reading the rest.
            for (std::uint32_t i = 0; i < n && ok; ++i) a->push_back(value(depth + 1));
            // ok is already false at this point, so Bin2Var discards the whole result.
            if (!ok) return {};
            // Only now, with all its elements read, can an 'R' refer to this array.
            arrays[id] = a;
            return Value(a);
        }
        case 'R': {
            std::uint32_t id;
            // A null slot belongs to an array still being read, so a reference to it fails.
            if (!count(id) || id >= arrays.size() || !arrays[id]) return fail();
            return Value(arrays[id]);
        }
        case 'O': {
            std::uint32_t n;
            if (!count(n) || !need(n)) return fail();
            // The class name is skipped, and the object reads back as NIL.
            pos += n;
            return {};
        }
        case 'B': return {};
        default: return fail();
        }
    }

    bool atEnd() const { return pos == data.size(); }

private:
    std::string_view data;
    std::size_t pos = 0;
    std::vector<ArrayRef> arrays;

    // Every failure path goes through here, and nothing sets ok back to true.
    Value fail()
    {
        ok = false;
        return {};
    }
    // pos never passes the end of data, so this subtraction cannot wrap.
    bool need(std::size_t n) const { return data.size() - pos >= n; }
    bool count(std::uint32_t& n)
    {
        if (!need(4)) return false;
        n = std::uint32_t(readLE(data.substr(pos), 4));
        pos += 4;
        return true;
    }
};

}  // namespace

int Bin2I(std::string_view s)
{
    // The low 2 bytes are reinterpreted as signed: two 0xFF bytes give -1.
    return std::int16_t(std::uint16_t(readLE(s, 2)));
}

std::int32_t Bin2L(std::string_view s)
{
    return std::int32_t(std::uint32_t(readLE(s, 4)));
}

std::uint32_t Bin2U(std::string_view s)
{
    return std::uint32_t(readLE(s, 4));
}

std::string I2Bin(double n)
{
    std::string out;
    writeLE(out, lowBits(n), 2);
    return out;
}

std::string L2Bin(double n)
{
    std::string out;
    writeLE(out, lowBits(n), 4);
    return out;
}

std::string Var2Bin(const Value& v)
{
    Writer w;
    w.out.assign(header, sizeof header);
    w.value(v);
    return std::move(w.out);
}

Value Bin2Var(std::string_view data)
{
    // Data shorter than the header, or starting with other bytes, is rejected before any value is
    // read.
    if (data.size() < sizeof header || data.substr(0, sizeof header) != std::string_view(header, sizeof header))
        return {};
    Reader r(data.substr(sizeof header));
    Value v = r.value(0);
    // Bytes left over after one complete value also make the whole data count as foreign.
    if (!r.ok || !r.atEnd()) return {};
    return v;
}

}  // namespace rt
