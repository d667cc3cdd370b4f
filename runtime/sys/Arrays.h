// Array functions of the runtime on rt::Value arrays (1-based positions).
#pragma once

#include "core/Value.h"

namespace rt {

// The runtime's "=" comparison: same type and equal contents; arrays, objects
// and blocks by identity; NIL equals NIL. Texts: with exact off (Set(1)), a
// equals b when a begins with b ("abc" = "ab", and anything = ""); with exact
// on, when both are equal without trailing blanks.
bool ValueEquals(const Value& a, const Value& b, bool exact);

// Index of the first element in elements start .. start+count-1 that equals
// search (ValueEquals with Set(1)), or for which search, when it is a block,
// answers .T. when called with the element and its index; 0 when none does or
// array is no array.
int AScan(const Value& array, const Value& search, int start = 1, int count = -1);

// Sorts elements start .. start+count-1 in place. Without a block: ascending,
// by type first (NIL, logical, date, number, text, then the rest in their
// order), texts by their bytes. With a block: block(x, y) answers .T. when x
// goes before y. The sort is stable and safe with any block (an inconsistent
// block gives some order, never a crash). Returns the array.
Value ASort(const Value& array, int start = 1, int count = -1, const Value& block = Value());

}  // namespace rt
