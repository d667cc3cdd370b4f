/*
 * Lays out a bar graph inside a hidden raised static. A measuring static sizes the scale column, a
 * recessed white static holds the bars, and the labels, units, title, separator and captions go on
 * the outer static's drawing area. Heights come from the largest value, at least 1. Each period
 * places its items side by side, nWidth pixels apiece, with kSpace between periods. The outer
 * static is shown only after every part exists.
 */
#include "dialogs/KvGraph.h"

#include <algorithm>
#include <cmath>

#include "Kv.h"
#include "sys/Numbers.h"
#include "sys/Strings.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;

namespace {

constexpr int kSpace = 5;  // between two periods

bool Shown(const std::string& s) { return !rt::Empty(Value(s)); }

std::string NumberText(double n) { return rt::AllTrim(rt::Str(n)); }

int Px(double v) { return int(std::lround(v)); }

void ValueLabel(const PartRef& da, double v, int x, double y, int width)
{
    auto label = std::make_shared<rt::XbpStatic>();
    label->options = XBPSTATIC_TEXT_RIGHT;
    label->caption = NumberText(v);
    label->create(da, {}, Point{x, Px(y)}, Size{width, 12}, {{XBP_PP_COMPOUNDNAME, "8.Arial"}});
}

KvStaticRef Text(const PartRef& da, const std::string& caption, int options, Point pos, Size size,
                 const std::string& font)
{
    auto s = rt::New<KvStatic>();
    s->caption = caption;
    s->options = options;
    s->create(da, {}, pos, size, {{XBP_PP_COMPOUNDNAME, font}});
    return s;
}

}  // namespace

KvStaticRef KvGraph(const PartRef& oDa, Point aPos, Size aSize, const std::string& cTitle, const std::string& cUnits,
                    const std::vector<std::vector<double>>& aValues, const std::vector<std::string>& aCaptionsArg,
                    const std::vector<std::string>& aSubCaptionsArg, const std::vector<int>& aColorsArg)
{
    const std::vector<std::string> aCaptions = aCaptionsArg.empty() ? std::vector<std::string>{""} : aCaptionsArg;
    const std::vector<std::string> aSubCaptions =
        aSubCaptionsArg.empty() ? std::vector<std::string>{""} : aSubCaptionsArg;
    const std::vector<int> aColors =
        aColorsArg.empty() ? std::vector<int>{GRA_CLR_PALEGRAY, GRA_CLR_DARKGRAY, GRA_CLR_BLACK} : aColorsArg;
    const int nPeriods = int(aValues.size());
    // Items are counted from the first row: extra values in longer rows are ignored, and missing
    // ones in shorter rows read 0 through value.
    const int nItems = nPeriods ? int(aValues.front().size()) : 0;
    // What is no finite number counts as no value: it would make the scale endless.
    const auto value = [&](int i, int j) {
        const double v = std::size_t(j) < aValues[std::size_t(i)].size() ? aValues[std::size_t(i)][std::size_t(j)] : 0.0;
        return std::isfinite(v) ? v : 0.0;
    };
    const auto caption = [](const std::vector<std::string>& list, int i) {
        return std::size_t(i) < list.size() ? list[std::size_t(i)] : std::string();
    };
    const bool captions = Shown(aCaptions.front());
    const bool subCaptions = Shown(aSubCaptions.front());
    const bool title = Shown(cTitle);

    // Starting at 1 keeps the divisions below from dividing by zero; empty or all-negative data
    // scale to 1.
    double nMaxValue = 1;
    for (int i = 0; i < nPeriods; ++i)
        for (int j = 0; j < nItems; ++j) nMaxValue = std::max(nMaxValue, value(i, j));

    // The label column is as wide as the largest value's text.
    auto measure = rt::New<KvStatic>();
    measure->autoSize = true;
    measure->caption = NumberText(nMaxValue);
    measure->create(oDa, {}, Point{0, 0}, Size{0, 0}, {}, false);
    const int labelWidth = measure->currentSize().w + 16;
    measure->destroy();  // no hidden part left behind on the caller's area

    const int W = aSize.w, H = aSize.h;
    // Example: H 200 with everything shown gives 120; without a title, 140; with no title and no
    // caption rows, 170.
    const int graphHeight = H - 80 + (captions ? 0 : 15) + (subCaptions ? 0 : 15) + (title ? 0 : 20);
    // The area's top lies 10 below the outer static's top: H 200 and graphHeight 120 give y 70.
    const Point aGraphPos{labelWidth + 24, H - (graphHeight + 10)};
    const Size aGraphSize{std::max(0, W - labelWidth - 34), std::max(0, graphHeight)};
    const double nYFactor = (graphHeight - 10) / nMaxValue;
    // Without graph height the step is endless: no scale then, as for a negative height.
    double nStep = 25 * rt::Round((nMaxValue / (graphHeight / 25.0)) / 25, 0);
    if (!std::isfinite(nStep)) nStep = 0;
    // Example: graph width 300 with 3 periods of 2 items gives (300 - 10 - 20) / 6, so 45 pixels
    // per bar.
    const int nWidth =
        nPeriods && nItems ? int(rt::Int(double(aGraphSize.w - (nPeriods - 1) * kSpace - 20) / (nPeriods * nItems)))
                           : 0;

    auto oStatic = rt::New<KvStatic>();
    oStatic->type = XBPSTATIC_TYPE_RAISEDRECT;
    oStatic->create(oDa, {}, aPos, aSize, {}, false);
    const PartRef da = oStatic->drawingArea;

    auto oGraph = rt::New<KvStatic>();
    oGraph->type = XBPSTATIC_TYPE_RECESSEDRECT;
    oGraph->options = XBPSTATIC_FRAMETHICK;
    oGraph->create(da, {}, aGraphPos, aGraphSize, {{XBP_PP_BGCLR, GRA_CLR_WHITE}});

    // Scale labels sit one unit low: the label of v has its bottom at v - 1.
    const double nIncrements = (graphHeight - 20) / nMaxValue;
    // An area of 20 pixels or less leaves the scale no room: its labels would
    // run downwards from 0, or all land on one line.
    const bool scale = nIncrements > 0;
    double v = 0;
    if (scale && nStep > 0)
        for (; v <= nMaxValue; v += nStep) ValueLabel(da, v, 22, aGraphPos.y - 5 + (v - 1) * nIncrements, labelWidth);

    auto units = rt::New<KvStatic>();
    units->caption = cUnits;
    units->angle = 90;
    units->create(da, {}, Point{22, aGraphPos.y}, Size{12, std::max(0, graphHeight)},
                  {{XBP_PP_COMPOUNDNAME, "12.Arial Bold"}});

    // Adds one more label for the first step past the last loop value, if it still falls below the
    // area's height. With step 100 and maximum 500, v is 600 and (599) * 0.2 = 119.8 < 120, so 600
    // is labelled. With step 0, v is 0 and only 0 is labelled.
    if (scale && (v - 1) * nIncrements < graphHeight)
        ValueLabel(da, v, 22, aGraphPos.y - 5 + (v - 1) * nIncrements, labelWidth);

    const int D = da->currentSize().w;
    if (title) Text(da, cTitle, XBPSTATIC_TEXT_CENTER, Point{0, 5}, Size{D, 20}, "12.Arial Bold");
    if (title && (captions || subCaptions)) {
        auto separator = rt::New<KvStatic>();
        separator->type = XBPSTATIC_TYPE_RAISEDBOX;
        // The separator spans the middle third of the width, below the title.
        separator->create(da, {}, Point{D / 3, 30}, Size{D / 3, 4});
    }

    const PartRef bars = oGraph->drawingArea;
    int nX = 10;
    for (int i = 0; i < nPeriods; ++i) {
        if (captions)
            Text(da, caption(aCaptions, i), XBPSTATIC_TEXT_CENTER, Point{aGraphPos.x + nX, aGraphPos.y - 30},
                 Size{nWidth * nItems, 15}, "8.Arial Bold");
        for (int j = 0; j < nItems; ++j) {
            if (subCaptions)
                Text(da, caption(aSubCaptions, j), XBPSTATIC_TEXT_CENTER,
                     Point{aGraphPos.x + nX + nWidth * j, aGraphPos.y - 15}, Size{nWidth, 15}, "8.Arial");
            auto bar = std::make_shared<rt::XbpStatic>();
            const int height = int(rt::Int(nYFactor * value(i, j)));
            // Each bar is 1 pixel narrower than its slot, leaving a gap; negative values give
            // height 0. Colours repeat: with three colours, the fourth item takes the first.
            bar->create(bars, bars, Point{nX + j * nWidth, 0}, Size{std::max(0, nWidth - 1), std::max(0, height)},
                        {{XBP_PP_BGCLR, aColors[std::size_t(j) % aColors.size()]}});
        }
        // The next period starts after this one's bars plus kSpace.
        nX += nItems * nWidth + kSpace;
    }

    oStatic->show();
    return oStatic;
}

}  // namespace kv
