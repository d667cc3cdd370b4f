/*
 * Finds the 1-based position of the last occurrence, or the n-th occurrence from the left, of one
 * text in another, after skipping leading characters.
 */
#include "dialogs/AtNum.h"

namespace kv {

int AtNum(std::string_view cSearch, std::string_view cString, int nCount, int nIgnoreLeft)
{
    if (cSearch.empty() || nCount < 0) return 0;
    std::size_t skip = nIgnoreLeft > 0 ? std::size_t(nIgnoreLeft) : 0;
    // A skip that reaches past the end leaves nothing to search.
    if (skip >= cString.size()) return 0;
    std::string_view part = cString.substr(skip);
    std::size_t found = std::string_view::npos;
    if (nCount == 0) {
        found = part.rfind(cSearch);
    } else {
        std::size_t from = 0;
        for (int n = 0; n < nCount; ++n) {
            found = part.find(cSearch, from);
            if (found == std::string_view::npos) break;
            // Each search restarts one character after the previous match, so "aa" in "aaa" with
            // nCount 2 is found at 2.
            from = found + 1;
        }
    }
    return found == std::string_view::npos ? 0 : int(found + 1 + skip);
}

}  // namespace kv
