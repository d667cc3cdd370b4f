// The titles of the desktop's windows in a message box.
#include <gtest/gtest.h>

#include <QFont>
#include <QTextLayout>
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
        {"the other line breaks", "LS\u2028PS\u2029NEL\u0085VT\vFF\fEnd", "LS\u2028PS\u2029NEL\u0085VT\vFF\fEnd",
         "LS PS NEL VT FF End"},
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

// A direction a title opens and leaves open (another program's title with a
// right-to-left override, as a spoofed file name carries) ends with its own
// line: the lines after it read as they are.
TEST_F(AllWindows, ATitlesWritingDirectionStaysInItsOwnLine)
{
    const struct {
        std::string title, shown;
    } cases[] = {
        {"\u202Eevil override", "\u202Eevil override\u202C"},
        {"\u2067an isolate \u202Band an embedding", "\u2067an isolate \u202Band an embedding\u202C\u2069"},
        {"stray\u2069\u202C closers, then\u202D", "stray\u2069\u202C closers, then\u202D\u202C"},
        {"closed \u202Eko\u202C already", "closed \u202Eko\u202C already"},
    };
    std::vector<std::shared_ptr<XbpDialog>> windows;
    for (const auto& c : cases) {
        auto d = std::make_shared<XbpDialog>();
        d->title = c.title;
        d->create(AppDesktop(), {}, Point{0, 0}, Size{100, 100}, {}, false);
        windows.push_back(d);
    }
    std::string text;
    Inside([&](const boxtest::BoxView& v) { text = v.text ? v.text->caption.text() : ""; },
           [](const boxtest::BoxView& v) { boxtest::Key(v, KEY_ESC); });
    EXPECT_TRUE(kv::AllWindows());
    const std::vector<std::string> lines = Lines(text);
    for (const auto& c : cases)
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.shown), lines.end()) << "its own line: " << c.shown;

    // Each line of the box as its text lays it out, with a line after it.
    const QString probe = "Probe";
    for (const std::string& shown : lines) {
        const QString laid = QString::fromStdString(shown) + QChar::LineSeparator + probe;
        QTextLayout layout(laid, QFont("DejaVu Sans", 9));
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(10000);
        layout.endLayout();
        const int start = int(laid.size() - probe.size());
        const QTextLine line = layout.lineForTextPosition(start);
        ASSERT_TRUE(line.isValid());
        for (int i = start; i + 1 < int(laid.size()); ++i)
            EXPECT_LT(line.cursorToX(i), line.cursorToX(i + 1)) << "the line after \"" << shown << "\" reads as it is";
    }
    for (auto& w : windows) w->destroy();
}
