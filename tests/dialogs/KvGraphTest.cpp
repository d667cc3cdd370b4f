// The bar graph: what it is made of, where everything lies, what it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Kv.h"
#include "dialogs/KvGraph.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "support/GuiTest.h"

using namespace rt;
using kv::KvStatic;
using kv::KvStaticRef;

namespace {

// The runtime's plain statics among a part's children (value labels or bars), bottom to top.
std::vector<std::shared_ptr<XbpStatic>> PlainStatics(const PartRef& da)
{
    std::vector<std::shared_ptr<XbpStatic>> out;
    for (const PartRef& c : da->childList())
        if (!std::dynamic_pointer_cast<KvStatic>(c))
            if (auto s = std::dynamic_pointer_cast<XbpStatic>(c)) out.push_back(s);
    return out;
}

std::vector<KvStaticRef> LibraryStatics(const PartRef& da)
{
    std::vector<KvStaticRef> out;
    for (const PartRef& c : da->childList())
        if (auto s = std::dynamic_pointer_cast<KvStatic>(c)) out.push_back(s);
    return out;
}

std::vector<std::string> CaptionsOf(const std::vector<std::shared_ptr<XbpStatic>>& list)
{
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s->caption.text());
    return out;
}

class Graph : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = std::make_shared<XbpDialog>();
        m_app->create(AppDesktop(), {}, Point{10, 20}, Size{780, 600});
        SetAppWindow(m_app);
        m_da = m_app->drawingArea();
        kvtest::DispatchFor(10);
    }
    void TearDown() override { m_app->destroy(); }

    // The graph area: the library's thick recessed rectangle in the outer drawing area.
    static KvStaticRef Area(const KvStaticRef& graph)
    {
        for (const auto& s : LibraryStatics(graph->drawingArea))
            if (s->type == XBPSTATIC_TYPE_RECESSEDRECT) return s;
        return nullptr;
    }

    std::shared_ptr<XbpDialog> m_app;
    PartRef m_da;
};

}  // namespace

TEST_F(Graph, BarsLabelsAndColoursOfASmallTable)
{
    const std::vector<std::vector<double>> values{{100, 200}, {300, 400}, {250, 50}};
    auto graph = kv::KvGraph(m_da, Point{10, 10}, Size{400, 205}, "Sales", "kg", values, {"Jan", "Feb", "Mar"},
                             {"A", "B"}, {GRA_CLR_RED, GRA_CLR_BLUE});
    ASSERT_TRUE(graph);
    kvtest::DispatchFor(20);
    EXPECT_EQ(graph->type, XBPSTATIC_TYPE_RAISEDRECT);
    EXPECT_TRUE(graph->isVisible());
    EXPECT_EQ(graph->currentPos(), (Point{10, 10}));
    EXPECT_EQ(graph->currentSize(), (Size{400, 205}));
    // The caller's area holds the graph alone: the measuring static is gone.
    EXPECT_EQ(m_da->childList(), std::vector<PartRef>{graph});

    // Label column: the width of "400" + 16; graph height 205 - 80.
    auto probe = rt::New<KvStatic>();
    probe->autoSize = true;
    probe->caption = "400";
    probe->create(m_da, {}, Point{0, 0}, Size{0, 0}, {}, false);
    const int labelWidth = probe->currentSize().w + 16;
    probe->destroy();
    auto area = Area(graph);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->options, XBPSTATIC_FRAMETHICK);
    EXPECT_EQ(area->currentPos(), (Point{labelWidth + 24, 205 - 135}));
    EXPECT_EQ(area->currentSize(), (Size{400 - labelWidth - 34, 125}));
    EXPECT_EQ(area->nColorBG.toInt(), GRA_CLR_WHITE);

    // Bars: INT(115 / 400 * value), in binary fractions (400 gives 114.99...); 1 pixel apart
    // within a period, periods 5 apart, the first 10 into the area.
    const int nWidth = (400 - labelWidth - 34 - 2 * 5 - 20) / 6;
    const auto bars = PlainStatics(area->drawingArea);
    ASSERT_EQ(bars.size(), 6u);
    const int heights[] = {28, 57, 86, 114, 71, 14};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            SCOPED_TRACE("period " + std::to_string(i) + " item " + std::to_string(j));
            const auto& bar = bars[std::size_t(i * 2 + j)];
            const int x = 10 + i * (2 * nWidth + 5) + j * nWidth;
            EXPECT_EQ(bar->currentPos(), (Point{x, 0}));
            EXPECT_EQ(bar->currentSize(), (Size{nWidth - 1, heights[i * 2 + j]}));
            EXPECT_EQ(kvtest::Pixel(area->drawingArea, x + nWidth / 2, heights[i * 2 + j] / 2),
                      ColorRgb(j == 0 ? GRA_CLR_RED : GRA_CLR_BLUE));
            EXPECT_EQ(kvtest::Pixel(area->drawingArea, x + nWidth / 2, heights[i * 2 + j] + 3),
                      ColorRgb(GRA_CLR_WHITE));
            EXPECT_EQ(kvtest::Pixel(area->drawingArea, x + nWidth - 1, 2), ColorRgb(GRA_CLR_WHITE));
        }

    // Scale: step 25 * ROUND(400 / 125) = 75, and the closing label 450;
    // the label of v at (v - 1) scale units minus 5 above the area's bottom.
    const auto labels = PlainStatics(graph->drawingArea);
    EXPECT_EQ(CaptionsOf(labels), (std::vector<std::string>{"0", "75", "150", "225", "300", "375", "450"}));
    for (const auto& l : labels) {
        const double v = std::stod(l->caption.text());
        EXPECT_EQ(l->options, XBPSTATIC_TEXT_RIGHT);
        EXPECT_EQ(l->currentPos(), (Point{22, int(std::lround(70 - 5 + (v - 1) * 105.0 / 400))})) << v;
        EXPECT_EQ(l->currentSize(), (Size{labelWidth, 12}));
    }

    // Texts: the units upwards, title, separator, period and item captions.
    std::vector<std::string> texts;
    int separators = 0;
    for (const auto& s : LibraryStatics(graph->drawingArea)) {
        if (s->type == XBPSTATIC_TYPE_RAISEDBOX) {
            ++separators;
            const int d = graph->drawingArea->currentSize().w;
            EXPECT_EQ(s->currentPos(), (Point{d / 3, 30}));
            EXPECT_EQ(s->currentSize(), (Size{d / 3, 4}));
        } else if (s->type == XBPSTATIC_TYPE_TEXT) {
            texts.push_back(s->caption.text());
            if (s->caption.text() == "kg") {
                EXPECT_EQ(s->angle, 90);
            }
            if (s->caption.text() == "Feb") {
                EXPECT_EQ(s->currentPos(), (Point{labelWidth + 24 + 10 + 2 * nWidth + 5, 40}));
            }
            if (s->caption.text() == "B") {
                EXPECT_EQ(s->currentSize(), (Size{nWidth, 15}));
            }
        }
    }
    EXPECT_EQ(separators, 1);
    EXPECT_EQ(texts, (std::vector<std::string>{"kg", "Sales", "Jan", "A", "B", "Feb", "A", "B", "Mar", "A", "B"}));
}

TEST_F(Graph, RowsSwitchedOffGiveTheAreaTheirHeight)
{
    struct Case {
        std::string title;
        std::vector<std::string> captions, subCaptions;
        int height;
        int separators;
        int texts;  // units, title, captions and sub-captions
    } cases[] = {
        {"T", {"a", "b"}, {"x"}, 125, 1, 1 + 1 + 2 + 2},
        {"", {"a", "b"}, {"x"}, 145, 0, 1 + 2 + 2},
        {"T", {"", "b"}, {"x"}, 140, 1, 1 + 1 + 2},
        {"T", {"a", "b"}, {}, 140, 1, 1 + 1 + 2},
        {"T", {" "}, {""}, 155, 0, 1 + 1},  // a title without a separator
        {"  ", {}, {}, 175, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("title '" + c.title + "'");
        auto graph = kv::KvGraph(m_da, Point{0, 0}, Size{300, 205}, c.title, "u", {{5}, {1000}}, c.captions,
                                 c.subCaptions);
        auto area = Area(graph);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->currentSize().h, c.height);
        EXPECT_EQ(area->currentPos().y, 205 - c.height - 10);
        int separators = 0, texts = 0;
        for (const auto& s : LibraryStatics(graph->drawingArea)) {
            separators += s->type == XBPSTATIC_TYPE_RAISEDBOX;
            texts += s->type == XBPSTATIC_TYPE_TEXT;
        }
        EXPECT_EQ(separators, c.separators);
        EXPECT_EQ(texts, c.texts);
        graph->destroy();
        EXPECT_TRUE(m_da->childList().empty());
    }
}

TEST_F(Graph, ScaleOfSmallValuesAndAllZeros)
{
    struct Case {
        std::vector<std::vector<double>> values;
        std::vector<std::string> labels;
        double max;
    } cases[] = {
        // Below half the graph height (145): step 0, the closing label 0 alone.
        {{{50, 20}, {70, 1}}, {"0"}, 70},
        {{{0, 0}, {0, 0}}, {"0"}, 1},
        // The demonstration's data: step 150 and the closing label 900.
        {{{850, 100}, {420, 0}}, {"0", "150", "300", "450", "600", "750", "900"}, 850},
        // Values that are no finite number are no value: empty bars, no scale of their own.
        {{{INFINITY, -INFINITY}, {NAN, 0}}, {"0"}, 1},
        {{{INFINITY, 850}, {NAN, 420}}, {"0", "150", "300", "450", "600", "750", "900"}, 850},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.size());
        auto graph = kv::KvGraph(m_da, Point{0, 0}, Size{500, 205}, "", "units", c.values, {"a", "b"}, {"x", "y"});
        const auto labels = PlainStatics(graph->drawingArea);
        EXPECT_EQ(CaptionsOf(labels), c.labels);
        // The value 0 sits one scale unit plus 5 pixels below the area's bottom.
        EXPECT_EQ(labels.front()->currentPos().y, int(std::lround(50 - 5 - 125.0 / c.max)));
        auto area = Area(graph);
        for (const auto& bar : PlainStatics(area->drawingArea)) {
            EXPECT_GE(bar->currentSize().h, 0);
            EXPECT_LE(bar->currentSize().h, area->currentSize().h);
            if (c.max == 1) {
                EXPECT_EQ(bar->currentSize().h, 0);
            }
        }
        graph->destroy();
    }
}

// An outer height that leaves the graph area no height at all draws no
// scale, as a smaller one does: no label of an endless value.
TEST_F(Graph, NoScaleWithoutGraphHeight)
{
    struct Case {
        std::string title;
        std::vector<std::string> captions;
        int outerHeight;
    } cases[] = {
        {"T", {"a", "b"}, 80},  // every row shown: 80 - 80
        {"T", {""}, 65},        // captions off: 65 - 80 + 15
        {"", {"a", "b"}, 60},   // no title: 60 - 80 + 20
        {"T", {"a", "b"}, 79},  // below zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outerHeight);
        auto graph = kv::KvGraph(m_da, Point{0, 0}, Size{400, c.outerHeight}, c.title, "u", {{10, 850}, {5, 0}},
                                 c.captions, {"x", "y"});
        auto area = Area(graph);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->currentSize().h, 0);
        EXPECT_EQ(CaptionsOf(PlainStatics(graph->drawingArea)), std::vector<std::string>{});
        for (const auto& bar : PlainStatics(area->drawingArea)) EXPECT_EQ(bar->currentSize().h, 0);
        graph->destroy();
    }
}

// A graph area of 20 pixels or less has no room for a scale: no labels, rather
// than larger values written below 0 or on top of it. Just above, the scale
// reads upwards again.
TEST_F(Graph, ALowGraphAreaWritesNoScaleUpsideDown)
{
    const struct {
        int outerHeight;  // title and both caption rows: graph height outerHeight - 80
        bool labels;
    } cases[] = {{81, false}, {90, false}, {99, false}, {100, false}, {101, true}, {120, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outerHeight);
        auto graph = kv::KvGraph(m_da, Point{0, 0}, Size{400, c.outerHeight}, "T", "u", {{10, 850}, {5, 0}},
                                 {"a", "b"}, {"x", "y"});
        const auto labels = PlainStatics(graph->drawingArea);
        EXPECT_EQ(!labels.empty(), c.labels);
        for (std::size_t i = 1; i < labels.size(); ++i) {
            EXPECT_GT(std::stod(labels[i]->caption.text()), std::stod(labels[i - 1]->caption.text()));
            EXPECT_GT(labels[i]->currentPos().y, labels[i - 1]->currentPos().y) << labels[i]->caption.text();
        }
        graph->destroy();
    }
}
