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

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Each title once a line as it is, cut to its first 99 characters (whole
// ones, whatever their length in bytes); the box's text doubles "&", which
// its static reads as a prefix, and shows a line break in a title as a blank.
TEST_F(AllWindows, ShowsEveryTitleOnceALineAsItIsCutTo99Characters)
{
    struct Case {
        const char* name;
        std::string title;
        std::string collected;  // "" when the window is left out
        std::string shown;      // its line in the box's text
    } cases[] = {
        {"twins", "Twin", "Twin", "Twin"},
        {"twins, the other", "Twin", "Twin", "Twin"},
        {"an ampersand", "A&B", "A&B", "A&&B"},
        {"a mnemonic-like one", "R&D Report", "R&D Report", "R&&D Report"},
        {"99 ASCII characters and more", std::string(120, 'T'), std::string(99, 'T'), std::string(99, 'T')},
        {"73 characters of two bytes", Repeat("Ж", 70) + "END", Repeat("Ж", 70) + "END", Repeat("Ж", 70) + "END"},
        {"120 characters of two bytes", Repeat("Ж", 120), Repeat("Ж", 99), Repeat("Ж", 99)},
        {"99 characters ending in an emoji", Repeat("Ä", 98) + "😀", Repeat("Ä", 98) + "😀", Repeat("Ä", 98) + "😀"},
        {"an emoji as the 100th character", std::string(99, 'e') + "😀", std::string(99, 'e'), std::string(99, 'e')},
        {"a line feed", "First\nSecond", "First\nSecond", "First Second"},
        {"a carriage return and line feed", "One\r\nTwo\rThree", "One\r\nTwo\rThree", "One Two Three"},
        {"no title", "", "", ""},
    };
    std::vector<std::shared_ptr<XbpDialog>> windows;
    std::vector<std::string> collected = {"main"}, shown = {"main"};
    for (const Case& c : cases) {
        auto d = std::make_shared<XbpDialog>();
        d->title = c.title;
        d->create(AppDesktop(), {}, Point{0, 0}, Size{100, 100}, {}, false);
        windows.push_back(d);
        if (!c.collected.empty()) {
            collected.push_back(c.collected);
            shown.push_back(c.shown);
        }
    }

    std::vector<std::string> listed;
    EnumWindows(kv::EnumWindow, reinterpret_cast<std::intptr_t>(&listed));
    std::string title, text;
    Inside([&](const boxtest::BoxView& v) {
        title = v.dlg ? v.dlg->title : "";
        text = v.text ? v.text->caption.text() : "";
    }, [](const boxtest::BoxView& v) { boxtest::Key(v, KEY_ESC); });
    EXPECT_TRUE(kv::AllWindows());
    EXPECT_EQ(title, "Desktop Window Titles");
    std::vector<std::string> lines = Lines(text);
    for (auto* v : {&collected, &shown, &listed, &lines}) std::sort(v->begin(), v->end());
    EXPECT_EQ(listed, collected);
    EXPECT_EQ(lines, shown);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line a window";
    for (auto& w : windows) w->destroy();
}
