// The titles of the desktop's windows in a message box.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/KvMsgBoxTestSupport.h"
#include "files/KvGoodies.h"

using namespace rt;

namespace {
class AllWindows : public boxtest::BoxTest {};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\r') out.emplace_back();
        else out.back() += c;
    }
    return out;
}
}  // namespace

TEST_F(AllWindows, ShowsEveryTitleOnceALineCutTo99BytesOfWholeCharacters)
{
    std::vector<std::shared_ptr<XbpDialog>> windows;
    const std::string longTitle(120, 'T');
    // "Ä" is two bytes: the 50th starts at byte 99, so the cut leaves 49 whole ones.
    std::string umlauts;
    for (int i = 0; i < 60; ++i) umlauts += "Ä";
    for (const std::string& title : {std::string("Twin"), std::string("Twin"), longTitle, umlauts, std::string()}) {
        auto d = std::make_shared<XbpDialog>();
        d->title = title;
        d->create(AppDesktop(), {}, Point{0, 0}, Size{100, 100}, {}, false);
        windows.push_back(d);
    }
    std::string title, text;
    Inside([&](const boxtest::BoxView& v) {
        title = v.dlg ? v.dlg->title : "";
        text = v.text ? v.text->caption.text() : "";
    }, [](const boxtest::BoxView& v) { boxtest::Key(v, KEY_ESC); });
    EXPECT_TRUE(kv::AllWindows());
    EXPECT_EQ(title, "Desktop Window Titles");
    std::vector<std::string> lines = Lines(text);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(99, 'T'), "Twin", "Twin", "main", umlauts.substr(0, 98)}));
    for (auto& w : windows) w->destroy();
}
