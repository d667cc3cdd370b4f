// A grouped bar graph built from statics: a raised outer frame with a white
// graph area, a value scale, a units text written upwards, an optional title
// with a separator, period captions, item sub-captions and one bar per value.
// Nothing is drawn by hand: every element is a part that paints itself.
#pragma once

#include <string>
#include <vector>

#include "controls/KvStatic.h"

namespace kv {

// aValues holds one row per period, one value per item (the first row
// counts the items). An empty first caption or sub-caption switches that row
// off; an empty title leaves out title and separator, and each row left out
// gives the graph area more height. Colours are colour numbers, one per item.
// Answers the outer static, shown; destroying it destroys the graph.
//
// Beyond what the data promise: missing values count as 0 and negative ones
// draw no bar, missing captions are empty, items beyond the colours given
// take them again from the first, and a size too small for the graph area
// leaves the area and bars without height.
KvStaticRef KvGraph(const rt::PartRef& oDa, rt::Point aPos, rt::Size aSize, const std::string& cTitle,
                    const std::string& cUnits, const std::vector<std::vector<double>>& aValues,
                    const std::vector<std::string>& aCaptions = {""},
                    const std::vector<std::string>& aSubCaptions = {""},
                    const std::vector<int>& aColors = {GRA_CLR_PALEGRAY, GRA_CLR_DARKGRAY, GRA_CLR_BLACK});

}  // namespace kv
