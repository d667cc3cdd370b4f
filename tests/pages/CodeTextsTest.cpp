// The code texts the pages show are the ones compiled into the pages
// (CodeTexts.cpp, extracted from the pages' sources), each reads as written
// in its static, also inside a sample, and each sample is made by the text
// shown with it.
#include <algorithm>
#include <functional>
#include <set>

#include "buttons/KvPushButton.h"
#include "controls/KvStatic.h"
#include "pages/CodeScope.h"
#include "pages/PageTest.h"
#include "pages/Pages.h"

using namespace rt;

namespace {

class CodeTexts : public kvtest::PageTest {};

// Back to the form the source writes: one line per source line.
std::string AsWritten(std::string s)
{
    for (const char* sep : {"\r\n\r", "\r"}) {
        std::string::size_type at;
        while ((at = s.find(sep)) != std::string::npos) s.replace(at, std::char_traits<char>::length(sep), "\n");
    }
    return s;
}

constexpr std::string_view kLead = "--- or --- ";

// The parts on a drawing area and inside them, depth first. A button's
// caption may quote a call, but it is no code text: buttons are left out.
std::vector<PartRef> AllParts(const PartRef& da)
{
    std::vector<PartRef> out;
    for (const auto& child : da->childList()) {
        if (std::dynamic_pointer_cast<kv::KvPushButton>(child)) continue;
        out.push_back(child);
        for (const auto& inner : AllParts(child)) out.push_back(inner);
    }
    return out;
}

bool LooksLikeCode(const std::string& s)
{
    return s.find("oXbp") != std::string::npos || s.find("oDirSel") != std::string::npos;
}

// A code text a page shows, as its source writes it.
struct Shown {
    std::string text;
    std::shared_ptr<kv::KvStatic> on;
    bool alternative;  // after a lead-in, in a static that breaks it over its lines
};

std::vector<Shown> ShownTexts(const PartRef& da)
{
    std::vector<Shown> out;
    for (const auto& part : AllParts(da)) {
        auto s = std::dynamic_pointer_cast<kv::KvStatic>(part);
        if (!s || !s->caption.isText() || !LooksLikeCode(s->caption.text())) continue;
        std::string text = AsWritten(s->caption.text());
        const bool alternative = text.starts_with(kLead);
        if (alternative) text.erase(0, kLead.size());
        out.push_back({text, s, alternative});
    }
    return out;
}

// A code text reads as written: as the static draws it (its word break at
// its width, inside a sample too), no line breaks in two, and every line
// shows whole.
void ExpectShownAsWritten(const kv::KvStatic& s, const std::string& text)
{
    const Size need = s.captionSize(), shown = s.shownCaptionSize(), room = s.currentSize();
    EXPECT_EQ(shown.h, need.h) << "a line breaks in two:\n" << text;
    EXPECT_LE(need.w, room.w) << text;
    // The measured height ends with the last line's leading, which may be cut.
    EXPECT_LE(shown.h, room.h + 1) << text;
}

// The pages with samples beside their code, and how many samples each makes by running a text.
struct SamplePage {
    std::string name;
    std::function<bool()> open;
    std::size_t samples;
};

std::vector<SamplePage> SamplePages()
{
    std::vector<SamplePage> pages = {{"TextPB", kvdemo::TextPB, 4},
                                     {"MultiTextPB", kvdemo::MultiTextPB, 3},
                                     {"BitmapPB", kvdemo::BitmapPB, 3},
                                     {"TextST", kvdemo::TextST, 4},
                                     {"DemoDir", kvdemo::DemoDir, 1},
                                     {"SysIconST", [] { return kvdemo::SysIconST(1); }, 4}};
    for (const int type : kvdemo::DemoSTTypes())
        pages.push_back({"DemoST " + std::to_string(type), [type] { return kvdemo::DemoST(type); }, 3});
    return pages;
}

}  // namespace

TEST_F(CodeTexts, EveryShownCodeTextIsCompiledAndFitsItsStatic)
{
    std::vector<std::string> compiled;
    for (const auto& text : kvdemo::CompiledCodeTexts()) compiled.emplace_back(text.code);
    std::set<std::string> unseen(compiled.begin(), compiled.end());
    ASSERT_EQ(unseen.size(), compiled.size()) << "two code texts alike";

    int shown = 0;
    for (const auto& [name, open, samples] : SamplePages()) {
        SCOPED_TRACE(name);
        Open(open, [&](const std::shared_ptr<XbpDialog>& page) {
            for (const auto& [text, s, alternative] : ShownTexts(page->drawingArea())) {
                ++shown;
                EXPECT_TRUE(std::count(compiled.begin(), compiled.end(), text)) << "not compiled:\n" << text;
                unseen.erase(text);
                // An alternative may break over its static's lines.
                if (alternative) continue;
                ExpectShownAsWritten(*s, text);
            }
        });
    }
    // The bar graph page shares one text out over six statics, a line or a few each.
    Open(kvdemo::KvDemoGR, [&](const std::shared_ptr<XbpDialog>& page) {
        auto parts = page->drawingArea()->childList();
        ASSERT_GE(parts.size(), 8u);
        std::string whole;
        for (std::size_t i = 2; i <= 7; ++i) {
            auto s = std::static_pointer_cast<kv::KvStatic>(parts[i]);
            whole += (i > 2 ? "\n" : "") + AsWritten(s->caption.text());
            ExpectShownAsWritten(*s, s->caption.text());
        }
        ++shown;
        EXPECT_TRUE(std::count(compiled.begin(), compiled.end(), whole)) << "not compiled:\n" << whole;
        unseen.erase(whole);
    });
    EXPECT_GT(shown, 0);
    for (const auto& text : unseen) ADD_FAILURE() << "compiled but shown by no page:\n" << text;
}

// What stands beside a code text is what that text made: each sample of a
// page is made by running a text the page shows (the question icon by its
// alternative), and lies on the page.
TEST_F(CodeTexts, EachSampleIsMadeByATextThePageShows)
{
    std::vector<std::pair<std::string, PartRef>> made;
    kvdemo::WatchCodeTexts([&](std::string_view code, const PartRef& part) { made.emplace_back(code, part); });
    for (const auto& [name, open, samples] : SamplePages()) {
        SCOPED_TRACE(name);
        made.clear();
        Open(open, [&](const std::shared_ptr<XbpDialog>& page) {
            const auto shown = ShownTexts(page->drawingArea());
            ASSERT_EQ(made.size(), samples);
            std::set<std::string> ran;
            for (const auto& [code, part] : made) {
                EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return s.text == code; }))
                    << "run but not shown:\n" << code;
                EXPECT_TRUE(ran.insert(code).second) << "run twice:\n" << code;
                ASSERT_TRUE(part) << code;
                EXPECT_EQ(part->setParent(), page->drawingArea());
                EXPECT_EQ(part->status(), XBP_STAT_CREATE);
            }
            // Every text but an alternative ran, and an alternative only for the question icon.
            for (const auto& s : shown) {
                const bool question = s.text.find("KV_QUESTION") != std::string::npos;
                EXPECT_EQ(ran.count(s.text) == 1, s.alternative == question) << s.text;
            }
        });
    }
    kvdemo::WatchCodeTexts({});
}
