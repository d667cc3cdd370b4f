// What a page's code text may name: the library's headers and the page's
// own variables, given as the parameters of the function each text is
// compiled in (tests/pages/gen/ExtractCodeTexts.cpp).
#pragma once

#include <string>
#include <vector>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "controls/KvImages.h"
#include "controls/KvShadowText.h"
#include "controls/KvStatic.h"
#include "dialogs/KvGraph.h"
#include "files/KvDirSelector.h"
#include "gui/XbpDialog.h"
#include "pages/Pages.h"
#include "sys/Strings.h"

using namespace rt;
using namespace kv;
using kvdemo::explode;

// A place or size the page has: the library takes it as {x, y} / {w, h}
// arrays in some calls and as points and sizes in others.
struct PagePos {
    operator Value() const { return ToValue(Point{}); }
    operator Point() const { return {}; }
};
struct PageSize {
    int w = 0, h = 0;
    operator Value() const { return ToValue(Size{}); }
    operator Size() const { return {}; }
};

#define CODE_TEXT_SCOPE                                                                                      \
    [[maybe_unused]] const PartRef &oDlgDa, [[maybe_unused]] const PartRef &oDa,                             \
        [[maybe_unused]] const KvStaticRef &oBoom, [[maybe_unused]] PagePos aPos,                            \
        [[maybe_unused]] PageSize aSize, [[maybe_unused]] const Value &caption,                              \
        [[maybe_unused]] const Value &compoundFontName, [[maybe_unused]] const Value &offset,                \
        [[maybe_unused]] const Value &color, [[maybe_unused]] const std::string &cTitle,                     \
        [[maybe_unused]] const std::string &cUnits, [[maybe_unused]] std::vector<std::vector<double>> &aValues, \
        [[maybe_unused]] std::vector<std::string> &aCaptions, [[maybe_unused]] std::vector<std::string> &aSubCaptions, \
        [[maybe_unused]] std::vector<int> &aColors

namespace kvcodetexts {
// Every code text of every page, as its source writes it (lines joined by a line feed).
const std::vector<std::string>& Compiled();
}  // namespace kvcodetexts
