// The bar graph page: two graphs and the call that makes them.
#include "Kv.h"
#include "dialogs/KvGraph.h"
#include "pages/Page.h"
#include "pages/Pages.h"

namespace kvdemo {

using namespace rt;
using kv::KvStatic;

namespace {

// Every graph is captioned with all twelve months, one per inner vector of its values.
const std::vector<std::string> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The call, its data first; its lines are shared out over six statics.
constexpr std::string_view kGraphCode = R"code(aValues = {{100,150,200},{200,150,850}};
aSubCaptions = {"A","B","D"};
aCaptions = {"Jan","Feb","Mar"};
aColors = {3,2,10}; // RED,BLUE,DARKRED
auto oXbp = KvGraph( oDa,
aPos,
aSize,
cTitle,
cUnits,
aValues,
aCaptions,
aSubCaptions,
aColors );)code";

// Lines first to first + count of a text, joined by carriage returns.
std::string Lines(std::string_view text, int first, int count)
{
    // Counts lines up to first + count, keeping those from index first on and putting CR only
    // between kept lines: for lines a, b, c, Lines(text, 1, 2) gives b CR c.
    std::string out;
    std::size_t from = 0;
    for (int i = 0; i < first + count; ++i) {
        std::size_t nl = text.find('\n', from);
        // On the last line nl is npos, so substr takes the rest of the text.
        if (i >= first) out += std::string(text.substr(from, nl - from)) + (i + 1 < first + count ? "\r" : "");
        // Stops early when the text has fewer lines than asked, returning only what exists.
        if (nl == std::string_view::npos) break;
        from = nl + 1;
    }
    return out;
}

Row Graph(Point pos, Size size, std::string title, std::string units, std::vector<std::vector<double>> values,
          std::vector<int> colors)
{
    return Call(pos, size, [=](const PartRef& oDa, Point p, Size s) -> PartRef {
        // With no colors KvGraph picks its own; on both paths the subcaptions are A, B, C.
        if (colors.empty()) return kv::KvGraph(oDa, p, s, title, units, values, kMonths, {"A", "B", "C"});
        return kv::KvGraph(oDa, p, s, title, units, values, kMonths, {"A", "B", "C"}, colors);
    });
}

}  // namespace

bool KvDemoGR()
{
    PageVariant variant;
    variant.name = "KVDEMOGR";
    variant.modal = true;
    variant.keyboardPause = true;
    return RunPage(std::move(variant), [](Page& p) {
        // The left two-thirds hold the first graph and the rest, less 20, holds the code: for w =
        // 600, left = 400 and right = 180.
        const double w = p.w(), h = p.h(), left = w / 1.5, right = w - left - 20;
        auto text = [&](double x, double y, double height, std::string caption) {
            return Text({int(x), int(y)}, {int(right), int(height)}, std::move(caption));
        };
        p.add({
            Static({15, int(h - 50)}, {int(w - 30), 40},
                   {{XBP_PP_COMPOUNDNAME, "20.Comic Sans MS Bold"}, {XBP_PP_FGCLR, GRA_CLR_RED}},
                   [](KvStatic& s) {
                       s.type = KVSTATIC_SHADOWTEXT;
                       s.offset = 2;
                       s.caption = "KvGraph - just give it the data! - it does the rest.";
                   }),
            Graph({15, 230}, {int(left), 205}, "", "Units Sold",
                  {{100, 150, 200}, {200, 150, 850}, {150, 150, 600}, {125, 150, 500}, {50, 250, 200}, {100, 150, 450},
                   {200, 150, 535}, {150, 150, 200}, {125, 150, 200}, {50, 150, 200}, {125, 150, 200}, {50, 150, 200}},
                  {}),
            text(left + 30, h - 58, 12, Lines(kGraphCode, 0, 1)),
            text(left + 30, h - 71, 12, Lines(kGraphCode, 1, 1)),
            text(left + 30, h - 83, 12, Lines(kGraphCode, 2, 1)),
            text(left + 30, h - 95, 12, Lines(kGraphCode, 3, 1)),
            text(left + 30, h - 115, 15, Lines(kGraphCode, 4, 1)),
            text(left + 120, h - 220, 105, Lines(kGraphCode, 5, 8)),
            Graph({15, 15}, {int(w - 30), 200}, "Example of the Kvgraph Function with Title", "Produced",
                  {{100, 150, 200}, {200, 150, 535}, {150, 150, 200}, {125, 150, 200}, {50, 150, 200}, {100, 150, 400},
                   {200, 150, 385}, {150, 150, 200}, {125, 150, 200}, {50, 150, 200}, {125, 150, 200}, {50, 150, 200}},
                  {GRA_CLR_DARKRED, GRA_CLR_DARKBLUE, GRA_CLR_BLACK}),
        });
    });
}

}  // namespace kvdemo
