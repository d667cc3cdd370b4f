/*
 * Implements comparison, search and sort over runtime arrays using 1-based positions. AScan and
 * ASort first clamp start and count through range. Each then holds its own ArrayRef, so the array
 * stays alive even if a block reassigns the variable that held it. AScan compares elements with
 * ValueEquals under the current exact setting, or asks a block. ASort orders elements by a caller
 * block or by defaultLess, which ranks types through typeRank before comparing values of the same
 * type.
 */
#include "sys/Arrays.h"

#include <algorithm>
#include <vector>

#include "sys/Settings.h"

namespace rt {

namespace {

// Only spaces are stripped, not tabs: "ab  " becomes "ab".
std::string_view rtrimmed(std::string_view s)
{
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

int typeRank(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Nil: return 0;
    case Value::Type::Logical: return 1;
    case Value::Type::Date: return 2;
    case Value::Type::Number: return 3;
    case Value::Type::Text: return 4;
    case Value::Type::Array: return 5;
    case Value::Type::Object: return 6;
    case Value::Type::Block: return 7;
    }
    // Reached only for a type outside the listed ones, which ranks it after all the others.
    return 8;
}

// Values of different types order by rank, and values of the same type by content. Nil, arrays,
// objects and blocks never count as less, so the stable sort keeps them in their original order.
bool defaultLess(const Value& a, const Value& b)
{
    int ra = typeRank(a), rb = typeRank(b);
    if (ra != rb) return ra < rb;
    switch (a.type()) {
    case Value::Type::Logical: return !a.logical() && b.logical();
    case Value::Type::Date: return a.date() < b.date();
    case Value::Type::Number: return a.number() < b.number();
    case Value::Type::Text: return a.text() < b.text();
    default: return false;
    }
}

// Clamps start/count to the array; false when nothing is in range.
bool range(std::size_t size, int start, int count, std::size_t& from, std::size_t& to)
{
    // Example: size 5, start 0, count -1 gives from 0, to 5. Start 4, count 10 gives from 3, to 5.
    // Start 6 or count 0 answers false.
    if (start < 1) start = 1;
    from = std::size_t(start) - 1;
    if (from >= size) return false;
    to = count < 0 ? size : std::min(size, from + std::size_t(count));
    return from < to;
}

}  // namespace

bool ValueEquals(const Value& a, const Value& b, bool exact)
{
    // Values of different types are never equal, so 1 and "1" differ.
    if (a.type() != b.type()) return false;
    if (a.isText()) {
        std::string_view x = a.text(), y = b.text();
        if (exact) return rtrimmed(x) == rtrimmed(y);
        // With exact off, x equals y when x begins with y: "abc" against "ab" is true, but "ab"
        // against "abc" is false.
        return x.substr(0, y.size()) == y && x.size() >= y.size();
    }
    return a == b;
}

int AScan(const Value& array, const Value& search, int start, int count)
{
    if (!array.isArray()) return 0;
    ArrayRef keep = array.array();  // a block may change the array's variable
    std::size_t from, to;
    if (!range(keep->size(), start, count, from, to)) return 0;
    // The exact setting is read once for the whole scan.
    bool exact = SetExact();
    // The size is checked again on each step because a block may shrink the array; the scan then
    // stops at the shortened end.
    for (std::size_t i = from; i < to && i < keep->size(); ++i) {
        // The element is taken by copy, so it stays valid while the block runs even if the array
        // changes.
        Value element = (*keep)[i];
        if (search.isBlock()) {
            // The block gets the element and its 1-based position, and the first call that answers
            // .T. decides the result.
            if (search.eval({element, Value(double(i + 1))}).logical()) return int(i) + 1;
        } else if (ValueEquals(element, search, exact)) {
            return int(i) + 1;
        }
    }
    return 0;
}

Value ASort(const Value& array, int start, int count, const Value& block)
{
    if (!array.isArray()) return array;
    ArrayRef keep = array.array();
    std::size_t from, to;
    if (!range(keep->size(), start, count, from, to)) return array;
    auto less = [&](const Value& x, const Value& y) {
        return block.isBlock() ? block.eval({x, y}).logical() : defaultLess(x, y);
    };
    // Bottom-up merge sort on a copy, so a block that changes the array meanwhile
    // cannot disturb the sort.
    std::vector<Value> a(keep->begin() + long(from), keep->begin() + long(to));
    std::vector<Value> tmp(a.size());
    // Each pass merges neighbouring runs of width elements into runs of twice that width; 5
    // elements take three passes, at widths 1, 2 and 4.
    for (std::size_t width = 1; width < a.size(); width *= 2) {
        for (std::size_t lo = 0; lo < a.size(); lo += 2 * width) {
            std::size_t mid = std::min(lo + width, a.size()), hi = std::min(lo + 2 * width, a.size());
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) tmp[k++] = less(a[j], a[i]) ? a[j++] : a[i++];
            while (i < mid) tmp[k++] = a[i++];
            while (j < hi) tmp[k++] = a[j++];
        }
        // tmp now holds the whole merged pass, and the swap makes it the input of the next pass.
        a.swap(tmp);
    }
    // The sorted slice is written back only when the array still covers the range; if a block
    // shrank the array, the sorted copy is dropped and the array stays as the block left it.
    if (keep->size() >= to)
        std::copy(a.begin(), a.end(), keep->begin() + long(from));
    return array;
}

}  // namespace rt
