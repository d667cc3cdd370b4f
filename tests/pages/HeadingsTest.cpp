// Every page's heading and explanation can be read whole: no sample, graph
// or picture made after it covers any of its letters.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "controls/KvStatic.h"
#include "gra/Colors.h"
#include "pages/PageTest.h"
#include "pages/Pages.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {

// Under the demonstration's menu and push-button bar, whose window cannot be
// made taller, the drawing area the pages are sized from is 454 high.
class Headings : public kvtest::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        const PartRef da = m_app->drawingArea();
        da->setSize({da->currentSize().w, 454});
    }
};

// Alike but for the smoothing of a letter's edge.
bool Near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

struct Covered {
    int hidden = 0, letters = 0;
};
Covered CoveredLetters(const PartRef& da, const PartRef& text, const std::vector<int>& colors)
{
    const kvtest::Picture page = kvtest::Grab(da);
    const kvtest::Picture alone = kvtest::GrabShowing(da, [&](const PartRef& p) { return p == text; });
    const kvtest::Picture none = kvtest::GrabShowing(da, [](const PartRef&) { return false; });
    Covered c;
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x) {
            const Rgb a = alone.at(x, y);
            if (a == none.at(x, y)) continue;
            bool own = false;
            for (int color : colors) own = own || Near(a, ColorRgb(color));
            if (!own) continue;
            ++c.letters;
            c.hidden += !Near(page.at(x, y), a);
        }
    return c;
}

// The text on the drawing area whose caption, or a shadow text's first
// copy's, begins with `start`.
PartRef TextStarting(const PartRef& da, const std::string& start)
{
    auto captionOf = [](const PartRef& part) {
        auto s = std::dynamic_pointer_cast<kv::KvStatic>(part);
        return s && s->caption.isText() ? s->caption.text() : std::string();
    };
    for (const auto& part : da->childList()) {
        std::string text = captionOf(part);
        if (text.empty() && !part->childList().empty()) text = captionOf(part->childList().front());
        if (!start.empty() && text.starts_with(start)) return part;
    }
    return {};
}

struct Heading {
    std::string page;
    std::function<bool()> open;
    std::string start;        // how its text begins
    std::vector<int> colors;  // the text's and its shadow's
};

std::vector<Heading> PageHeadings()
{
    const std::vector<int> red = {GRA_CLR_RED, GRA_CLR_DARKRED};
    std::vector<Heading> out = {
        {"KvDemoGR", kvdemo::KvDemoGR, "KvGraph - just give it the data!", red},
        {"FrameST", kvdemo::FrameST, "Korvane Raised Frames", red},
        {"TextST", kvdemo::TextST, "ShadowText - its easy !", red},
        {"TextST", kvdemo::TextST, "These KvStatic Objects are almost", {SYSCLR_TEXT}},
        {"BitmapPB", kvdemo::BitmapPB, "Sample Korvane Pushbuttons", red},
        {"BitmapPB", kvdemo::BitmapPB, "Korvane Pushbuttons can be", {SYSCLR_TEXT}},
        {"IconST", kvdemo::IconST, "These Icons are included", {SYSCLR_TEXT}},
        {"IconST", kvdemo::IconST, "Icons have transparent", {SYSCLR_TEXT}},
        {"BitmapST", kvdemo::BitmapST, "These Bitmaps are included", {SYSCLR_TEXT}},
        {"SysIconST", [] { return kvdemo::SysIconST(0); }, "These are the System Icons", {SYSCLR_TEXT}},
    };
    for (const int type : kvdemo::DemoSTTypes()) {
        auto open = [type] { return kvdemo::DemoST(type); };
        const std::string name = "DemoST " + std::to_string(type);
        out.push_back({name, open, "Korvane Sample", red});
        out.push_back({name, open, "These KvStatic Objects actually", {GRA_CLR_RED}});
    }
    return out;
}

}  // namespace

TEST_F(Headings, EveryPageShowsItsHeadingsWhole)
{
    for (const auto& [name, open, start, colors] : PageHeadings()) {
        SCOPED_TRACE(name + ": " + start);
        EXPECT_TRUE(Open(open, [&](const std::shared_ptr<XbpDialog>& page) {
            const PartRef da = page->drawingArea();
            const PartRef text = TextStarting(da, start);
            ASSERT_TRUE(text);
            const Covered c = CoveredLetters(da, text, colors);
            EXPECT_GT(c.letters, 100) << "the text draws its letters";
            // A text made after it may touch a letter (a gallery's numbers); nothing covers one.
            EXPECT_LE(c.hidden, c.letters / 100) << "of " << c.letters << " letter pixels covered";
        }));
    }
}
