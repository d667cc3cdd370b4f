// Position of one occurrence of a text in another.
#pragma once

#include <string_view>

namespace kv {

// The position (from 1, in the whole of cString) of an occurrence of cSearch
// in cString without its first nIgnoreLeft characters: nCount 0 the last one,
// n the n-th from the left, where each search starts one character after the
// start of the previous occurrence (occurrences may overlap). 0 when there is
// no such occurrence or cSearch is empty.
int AtNum(std::string_view cSearch, std::string_view cString, int nCount = 0, int nIgnoreLeft = 0);

}  // namespace kv
