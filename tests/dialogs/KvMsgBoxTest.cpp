// Message boxes: size from the text, icon, OK button, modality, focus.
#include "KvMsgBoxTestSupport.h"

#include "dialogs/KvGetFont.h"
#include "dialogs/KvMsgBox.h"
#include "support/PicturesHere.h"
#include "sys/Files.h"

using namespace rt;
using boxtest::BoxTest;
using boxtest::BoxView;
using boxtest::Look;

namespace {

// The point size of the system message font.
double MessagePoints() { return std::stod(kv::KvGetFont("MessageFont")); }

}  // namespace

// An empty fixture over BoxTest. Each test calls Inside before the call that shows a box, because
// that call only returns once the box has been answered; values captured while the box was up are
// only read after that return.
class MsgBox : public BoxTest {};

TEST_F(MsgBox, OneLineBoxIsSizedToItsTextWithAWarningAndOneOkButton)
{
    // This feeds the expected sizes below. If the font is 9 points, buttons are int(1.5 * 9 + 12)
    // = 25 high, and a one-line text 16 high gives a box max(int(16 + 13.5 + 68), 100) = 100 high.
    const double p = MessagePoints();
    BoxView seen;
    Size text, outer, inner;
    Point textPos, iconPos, outerPos;
    Inside(
        [&](const BoxView& v) {
            seen = v;
            text = v.text->currentSize();
            textPos = v.text->currentPos();
            // {-1, -1} stands in when there is no icon, so the later ASSERT on seen.icon is what
            // reports it.
            iconPos = v.icon ? v.icon->currentPos() : Point{-1, -1};
            outer = v.dlg->currentSize();
            outerPos = v.dlg->currentPos();
            inner = v.da->currentSize();
        },
        [](const BoxView& v) { boxtest::Key(v, KEY_ENTER); });
    // The Enter answer closes the box, so this returns and every check below reads the captured
    // values.
    kv::KvMsgBox("A message on one line");
    ASSERT_TRUE(seen.dlg) << "no box was up";
    EXPECT_FALSE(seen.dlg->titleBar);
    EXPECT_FALSE(seen.dlg->sysMenu);
    EXPECT_EQ(seen.dlg->border, 9);
    ASSERT_TRUE(seen.icon);
    EXPECT_EQ(seen.icon->caption, Value(KV_WARNING));
    EXPECT_EQ(seen.text->caption, Value("A message on one line"));
    // Only the lowest two bits are compared, so other flags set on the text do not fail the check.
    EXPECT_EQ(seen.text->options & 3, XBPSTATIC_TEXT_LEFT);
    EXPECT_GT(text.w, 50);
    const int h = std::max(int(text.h + 1.5 * p + 68), 100);
    EXPECT_EQ(outer, (Size{text.w + 90, h}));
    // A fixed frame of 3 on each side, no title bar.
    EXPECT_EQ(inner, (Size{outer.w - 6, outer.h - 6}));
    // Centred over the application window (at {10, 20}, 780 by 600).
    EXPECT_EQ(outerPos, (Point{int(10 + (780 - outer.w) / 2.0), int(20 + (600 - outer.h) / 2.0)}));
    // Positions count up from the bottom-left, so inner.h - 48 puts the icon near the top edge.
    EXPECT_EQ(iconPos, (Point{15, inner.h - 48}));
    // Short boxes leave 25 above the text, taller ones 15. For example, inner.h 94 (a 100 box less
    // its frame) and text.h 16 give y = 94 - 16 - 25 = 53.
    EXPECT_EQ(textPos, (Point{60, inner.h < 120 ? inner.h - text.h - 25 : inner.h - text.h - 15}));
    ASSERT_EQ(seen.buttons.size(), 1u);
    EXPECT_EQ(seen.Captions(), std::vector<std::string>{"OK"});
    EXPECT_EQ(seen.FocusIndex(), 0);
    // Centred across the inside and 10 up from the bottom; for inner.w 294 that is x = (294 - 80)
    // / 2 = 107.
    EXPECT_EQ(seen.buttons[0]->currentPos(), (Point{(inner.w - 80) / 2, 10}));
    EXPECT_EQ(seen.buttons[0]->currentSize(), (Size{80, int(1.5 * p + 12)}));
    // Gone, and the focus back where it was.
    EXPECT_EQ(seen.dlg->status(), XBP_STAT_INIT);
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

// A short message makes a box 100 high, 120 with a title bar; a long one a
// box as high as its text needs, the same with a title bar or without.
TEST_F(MsgBox, TitleBarMakesTheBoxAtLeast120High)
{
    // Opens a box with the given title and line count, records its height and whether it has a
    // title bar, and closes it with Esc. The font is fixed at 8 points so the heights do not
    // depend on the system message font.
    auto height = [&](const char* title, int lines, bool* titleBar) {
        int h = 0;
        Inside(
            [&](const BoxView& v) {
                h = v.dlg->currentSize().h;
                *titleBar = v.dlg->titleBar;
            },
            [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
        kv::KvMsgBox(boxtest::Lines(lines), title, "L", "8.Arial");
        return h;
    };
    // Starts true so the EXPECT_FALSE that follows proves the callback wrote it.
    bool titleBar = true;
    EXPECT_EQ(height("", 1, &titleBar), 100);
    EXPECT_FALSE(titleBar);
    EXPECT_EQ(height("Note", 1, &titleBar), 120);
    EXPECT_TRUE(titleBar);
    // Measured untitled, this shows that the 120 floor for titled boxes only lifts boxes shorter
    // than that.
    const int tall = height("", 8, &titleBar);
    EXPECT_GT(tall, 120);
    EXPECT_EQ(height("Note", 8, &titleBar), tall) << "a title bar does not make a tall box taller";
}

TEST_F(MsgBox, ALongerMessageMakesAWiderAndTallerBox)
{
    Size one, three;
    Inside([&](const BoxView& v) { one = v.dlg->currentSize(); }, [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
    kv::KvMsgBox("Short line");
    Inside([&](const BoxView& v) { three = v.dlg->currentSize(); },
           [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
    // \r separates lines, and the first line is longer than "Short line", so both sides must grow.
    kv::KvMsgBox("A much longer first line of text\rsecond line\rthird line");
    EXPECT_GT(three.w, one.w);
    EXPECT_GT(three.h, one.h);
}

// Red text on white: every line shows, above the buttons and inside the box.
TEST_F(MsgBox, TextNeverRunsUnderTheButtons)
{
    // Sixteen boxes: untitled and titled, each with 1 to 8 lines.
    for (const char* title : {"", "Note"})
        for (int lines = 1; lines <= 8; ++lines) {
            SCOPED_TRACE(std::string(title) + " " + std::to_string(lines) + " lines");
            boxtest::RedText text;
            int buttonTop = 0, height = 0;
            Size outer, drawn;
            Inside(
                [&](const BoxView& v) {
                    kvtest::Picture pic = kvtest::Grab(v.da);
                    // The grabbed inside is scanned for red pixels, giving the number of text
                    // lines and the lowest and highest rows that hold text.
                    text = boxtest::FindRedText(pic.w, pic.h, v.buttons, [&](int x, int y) { return pic.at(x, y); });
                    // The top edge of the button row, since y counts upward; text must sit at or
                    // above it.
                    buttonTop = v.buttons[0]->currentPos().y + v.buttons[0]->currentSize().h;
                    height = pic.h;
                    outer = v.dlg->currentSize();
                    drawn = v.text->currentSize();
                },
                [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
            // Red on white makes the text pixels easy to tell from the background.
            kv::KvMsgBox(boxtest::Lines(lines), title, "L", "", GRA_CLR_RED, GRA_CLR_WHITE);
            EXPECT_EQ(text.lines, lines);
            EXPECT_GE(text.lowest, buttonTop) << "text under the buttons";
            EXPECT_LT(text.highest, height) << "text outside the box";
            // Only what is missing is added: untitled boxes keep their height.
            const int partHeight = std::max(int(drawn.h + 1.5 * MessagePoints() + 68), *title ? 120 : 100);
            if (!*title) EXPECT_EQ(outer.h, partHeight);
            else EXPECT_LE(outer.h, partHeight + 30);
        }
}

// A box never grows past the desktop (less a margin): a long path breaks
// inside the word at the box's edge and shows whole, a text taller than the
// desktop keeps its first lines with the buttons inside, and a text that
// fits keeps the box's own sizes. Red text on white shows what is drawn.
TEST_F(MsgBox, TheBoxStaysInsideTheDesktopAndShowsItsText)
{
    const Size desk = AppDesktop()->currentSize();
    // The path has no spaces to break at, and the loop stops at 11 + 14 * 17 = 249 characters.
    std::string path = "C:\\tmp\\run\\";
    while (path.size() < 240) path += "VeryLongFileName_";
    struct Case {
        const char* what;
        std::string message, title;
        bool confirm;  // a confirmation box of three buttons
        bool whole;    // the whole text fits the desktop
    } cases[] = {
        {"a short text", "A message on one line", "", false, true},
        {"a long path after a line", "You selected:\r" + path, "", false, true},
        {"a long path alone, titled", path, "Save", false, true},
        {"a long path with three buttons", "Delete " + path + "?", "", true, true},
        {"thirty lines", boxtest::Lines(30), "", false, true},
        {"more lines than the desktop holds", boxtest::Lines(90), "Note", false, false},
    };
    // Set from whichever case runs first, so the one-line short text must stay first in the table.
    int lineHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Point pos, textPos;
        Size outer, inner, text, needs;
        std::vector<std::pair<Point, Size>> buttons;
        boxtest::RedText red;
        int rightmost = -1;
        Inside(
            [&](const BoxView& v) {
                pos = v.dlg->currentPos();
                outer = v.dlg->currentSize();
                inner = v.da->currentSize();
                text = v.text->currentSize();
                textPos = v.text->currentPos();
                // The size the text's lines need at its width; it is compared against the size
                // actually given to the text.
                needs = v.text->shownCaptionSize();
                for (const auto& b : v.buttons) buttons.emplace_back(b->currentPos(), b->currentSize());
                const kvtest::Picture pic = kvtest::Grab(v.da);
                red = boxtest::FindRedText(pic.w, pic.h, v.buttons, [&](int x, int y) { return pic.at(x, y); });
                // Above the buttons, whose captions are red too.
                const int above = v.buttons[0]->currentPos().y + v.buttons[0]->currentSize().h;
                // Scans only rows from the top of the buttons upward and columns from 55
                // rightward, keeping the rightmost reddish pixel (r over 150, g and b under 110);
                // -1 means none was found.
                for (int y = above; y < pic.h; ++y)
                    for (int x = 55; x < pic.w; ++x)
                        if (const Rgb p = pic.at(x, y); p.r > 150 && p.g < 110 && p.b < 110)
                            rightmost = std::max(rightmost, x);
            },
            [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
        if (c.confirm)
            kv::KvConfirmBox(nullptr, c.message, c.title, kv::KV_BTN_YESNOCANCEL, 0, 0, "L", "", GRA_CLR_RED, GRA_CLR_WHITE);
        else
            kv::KvMsgBox(c.message, c.title, "L", "", GRA_CLR_RED, GRA_CLR_WHITE);
        // An empty list means the callback never ran, so no box came up.
        ASSERT_FALSE(buttons.empty()) << "no box was up";
        EXPECT_GE(pos.x, 0);
        EXPECT_GE(pos.y, 0);
        EXPECT_LE(pos.x + outer.w, desk.w) << "wider than the desktop, or off its right edge";
        // With y counting upward, pos.y + outer.h is the box's top edge.
        EXPECT_LE(pos.y + outer.h, desk.h) << "taller than the desktop, or off its top";
        for (const auto& [at, size] : buttons) {
            EXPECT_GE(at.x, 0);
            EXPECT_GE(at.y, 0);
            EXPECT_LE(at.x + size.w, inner.w) << "a button outside the box";
            EXPECT_LE(at.y + size.h, inner.h) << "a button outside the box";
        }
        const int buttonTop = buttons[0].first.y + buttons[0].second.h;
        EXPECT_GE(red.lowest, buttonTop) << "text under the buttons";
        EXPECT_LT(red.highest, inner.h) << "text outside the box";
        // Red ink must stop before the right edge of the text's own area and before the right edge
        // of the inside.
        EXPECT_LT(rightmost, std::min(textPos.x + text.w, inner.w)) << "text running out of its place";
        if (!lineHeight) lineHeight = text.h;  // the short text's one line
        if (c.whole) {
            // Every line it lays out at its width has room, and shows.
            EXPECT_LE(needs.h, text.h) << "lines cut at the bottom";
            EXPECT_LE(needs.w, text.w);
            // Each needed line must show; for example, needs.h 48 with lineHeight 16 expects 3 red
            // lines.
            EXPECT_EQ(red.lines, needs.h / lineHeight);
        } else {
            // The first lines, from the top down to the buttons, each whole.
            EXPECT_GT(needs.h, text.h);
            // In bottom-up coordinates this is the lowest row of the first line, so red at or
            // above it means the first line is drawn.
            EXPECT_GE(red.highest, textPos.y + text.h - lineHeight) << "the first line is not shown";
            // A height that is a whole number of lines means the last kept line is not sliced.
            EXPECT_EQ(text.h % lineHeight, 0) << "the last line kept is cut through";
            EXPECT_EQ(red.lines, text.h / lineHeight);
        }
        // This includes each path case, since the path alone is 249 characters; those must wrap
        // into at least two lines.
        if (c.message.size() > 200) {
            EXPECT_GE(red.lines, 2) << "the path was not broken";
        }
        // Only the short text is held to the standard size formula; the others may be clamped by
        // the desktop.
        if (c.message == cases[0].message) {
            EXPECT_EQ(outer, (Size{text.w + 90, std::max(int(text.h + 1.5 * MessagePoints() + 68), 100)}));
        }
    }
}

// Buttons are 80 wide while their captions fit in that; a large font (the
// system message font may be 72 points) widens them all alike, each caption
// whole, the row centred and 5 apart in a box wide enough for it. A row the
// desktop cannot hold at that size stays inside the box and the desktop.
TEST_F(MsgBox, ButtonsHoldTheirCaptionsAtEveryFontSize)
{
    const Size desk = AppDesktop()->currentSize();
    // Marks the plain message box in the set column, apart from the button sets of a confirmation
    // box.
    constexpr int kMessageBox = -1;
    const struct Case {
        const char* font;
        int set;        // kMessageBox, or the confirmation box's button set
        bool standard;  // the captions fit 80-wide buttons
        bool whole;     // the desktop holds the widened row
        const char* cancel = "Cancel";
    } cases[] = {
        {"6.Arial", kMessageBox, true, true},
        {"9.Arial", kv::KV_BTN_YESNOCANCEL, true, true},
        {"12.Arial Bold", kv::KV_BTN_ABORTRETRYIGNORE, true, true},
        {"9.Arial", kv::KV_BTN_OKCANCEL, true, true, "Abbrechen"},
        {"24.Arial", kMessageBox, true, true},
        {"24.Arial", kv::KV_BTN_OKCANCEL, false, true},
        {"72.Arial", kMessageBox, false, true},
        {"72.Arial", kv::KV_BTN_YESNO, false, true},
        {"72.Arial", kv::KV_BTN_RETRYCANCEL, false, true},
        {"72.Arial", kv::KV_BTN_YESNOCANCEL, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.font) + (c.set == kMessageBox ? " message box" : " set " + std::to_string(c.set)) +
                     " " + c.cancel);
        // Every case sets the cancel caption, so a longer one such as "Abbrechen" does not carry
        // over. The last case leaves "Cancel" in place.
        PublicSet("CAP_CANCEL", c.cancel);
        Point pos;
        Size outer, inner, text;
        struct Seen {
            Point at;
            Size size, needs, room;
        };
        std::vector<Seen> buttons;
        Inside(
            [&](const BoxView& v) {
                pos = v.dlg->currentPos();
                outer = v.dlg->currentSize();
                inner = v.da->currentSize();
                text = v.text->currentSize();
                for (const auto& b : v.buttons) {
                    // If the caption part is not an XbpStatic, both sizes stay zero and the
                    // needs.w check below fails for that button.
                    auto caption = std::dynamic_pointer_cast<XbpStatic>(b->oCaption);
                    buttons.push_back({b->currentPos(), b->currentSize(), caption ? caption->captionSize() : Size{},
                                       caption ? caption->currentSize() : Size{}});
                }
            },
            [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
        if (c.set == kMessageBox)
            kv::KvMsgBox("Short", "", "L", c.font);
        else
            kv::KvConfirmBox(nullptr, "Short?", "", c.set, 0, 0, "L", c.font);
        ASSERT_FALSE(buttons.empty()) << "no box was up";
        const int width = buttons[0].size.w;
        // The row is the buttons plus 5 between each pair; three 80-wide buttons give 3 * 80 + 2 *
        // 5 = 250.
        const int row = int(buttons.size()) * width + (int(buttons.size()) - 1) * 5;
        EXPECT_EQ(buttons[0].at.x, (inner.w - row) / 2) << "the row is not centred";
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const Seen& b = buttons[i];
            // std::stoi reads the leading points, so "12.Arial Bold" expects int(1.5 * 12 + 12) =
            // 30.
            EXPECT_EQ(b.size, (Size{width, int(1.5 * std::stoi(c.font) + 12)})) << "button " << i;
            EXPECT_EQ(b.at, (Point{buttons[0].at.x + int(i) * (width + 5), 10})) << "button " << i;
            EXPECT_GE(b.at.x, 0) << "button " << i << " outside the box";
            EXPECT_LE(b.at.x + b.size.w, inner.w) << "button " << i << " outside the box";
            EXPECT_GT(b.needs.w, 0) << "button " << i << " has no caption";
            if (c.whole) {
                EXPECT_LE(b.needs.w, b.room.w) << "the caption of button " << i << " is cut";
            }
        }
        EXPECT_GE(pos.x, 0);
        EXPECT_LE(pos.x + outer.w, desk.w) << "the box runs off the desktop";
        if (c.standard) {
            EXPECT_EQ(width, 80);
            // A two-button row of 165 expects at least 205, and a three-button row of 250 at least
            // 290. The message box sets no minimum, so only its text decides its width.
            const int minWidth = c.set == kMessageBox ? 0 : c.set == kv::KV_BTN_OK ? 120 : row < 250 ? 205 : 290;
            EXPECT_EQ(outer.w, std::max(text.w + 90, minWidth)) << "the standard width";
        } else {
            EXPECT_GT(width, 80) << "the buttons did not widen";
        }
        if (!c.whole) {
            // The narrow-desktop case must really cut a caption, or it does not test what it
            // claims.
            EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](const Seen& b) { return b.needs.w > b.room.w; }))
                << "the case needs a desktop too narrow for its row";
        }
    }
}

// A titled box draws its title in the caption font whatever its message
// font: the same title pixels at 9 and at 20 points, each letter inside the
// bar with room above and below; and the message stays clear of the buttons.
TEST_F(MsgBox, TitleKeepsTheCaptionFontInItsBarAtEveryMessageSize)
{
    constexpr int kFrame = 3, kBar = 20;  // a box's frame, and its title bar below it
    std::vector<Rgb> firstTitle;
    for (int points : {9, 12, 14, 16, 20}) {
        SCOPED_TRACE(std::to_string(points) + " points");
        std::vector<Rgb> title;  // the bar's left part, rows from the top
        std::vector<int> inked;  // the bar's rows with title in them, from its top
        boxtest::RedText text;
        int buttonTop = 0;
        Inside(
            [&](const BoxView& v) {
                const kvtest::Picture box = kvtest::Grab(v.dlg);
                // Pictures count rows from the bottom, so the top row of the bar is one frame
                // below the last row.
                const int top = box.h - 1 - kFrame;  // the bar's top row, bottom-left coordinates
                // The bar colour is sampled near its right end at mid-height, a spot the title at
                // the left does not reach.
                const Rgb bar = box.at(box.w - kFrame - 2, top - kBar / 2);
                // Rows run from the top of the bar down over the first 100 columns. Every pixel
                // goes into title for comparison, and a row is marked inked if any pixel differs
                // from the bar colour.
                for (int row = 0; row < kBar; ++row) {
                    bool ink = false;
                    for (int x = kFrame; x < kFrame + 100; ++x) {
                        const Rgb c = box.at(x, top - row);
                        title.push_back(c);
                        ink = ink || !(c == bar);
                    }
                    if (ink) inked.push_back(row);
                }
                const kvtest::Picture inside = kvtest::Grab(v.da);
                text = boxtest::FindRedText(inside.w, inside.h, v.buttons, [&](int x, int y) { return inside.at(x, y); });
                buttonTop = v.buttons[0]->currentPos().y + v.buttons[0]->currentSize().h;
            },
            [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
        // Only the message font changes between runs; the title text stays the same.
        kv::KvMsgBox(boxtest::Lines(2), "Typing by Quality", "L", std::to_string(points) + ".Arial", GRA_CLR_RED,
                     GRA_CLR_WHITE);
        ASSERT_FALSE(inked.empty()) << "no title drawn";
        // The first and last rows of the bar must stay blank, leaving room above and below the
        // letters.
        EXPECT_GT(inked.front(), 0) << "the title reaches the bar's top";
        EXPECT_LT(inked.back(), kBar - 1) << "the title reaches the bar's bottom";
        // The 9-point run is the reference; later runs must match it pixel for pixel.
        if (firstTitle.empty()) firstTitle = title;
        EXPECT_TRUE(title == firstTitle) << "the title changes with the message font";
        EXPECT_EQ(text.lines, 2);
        // The message must stay at least 3 rows above the top of the buttons.
        EXPECT_GE(text.lowest, buttonTop + 3) << "the message touches the buttons";
    }
}

TEST_F(MsgBox, EnterClickAndEscAllCloseIt)
{
    struct Case {
        const char* how;
        std::function<void(const BoxView&)> answer;
    } cases[] = {
        {"Enter", [](const BoxView& v) { boxtest::Key(v, KEY_ENTER); }},
        {"click", [](const BoxView& v) { boxtest::ClickButton(v.buttons.at(0)); }},
        {"Esc", [](const BoxView& v) { boxtest::Key(v, KEY_ESC); }},
    };
    for (const auto& c : cases) {
        // Kept after the box returns so its status can be checked once it has closed.
        std::shared_ptr<XbpDialog> dlg;
        Inside([&](const BoxView& v) { dlg = v.dlg; }, c.answer);
        kv::KvMsgBox("Close me");
        ASSERT_TRUE(dlg) << c.how;
        EXPECT_EQ(dlg->status(), XBP_STAT_INIT) << c.how;
        EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton)) << c.how;
    }
}

TEST_F(MsgBox, MainWindowGetsNoInputWhileTheBoxIsUp)
{
    // While the box is up, this clicks the main button and sends it Enter, then answers the box
    // with Enter.
    Inside([&] {
        kvtest::Click(m_mainButton, {5, 5});
        kvtest::SendKey(KEY_ENTER, m_mainButton);
        boxtest::Key(Look(), KEY_ENTER);
    });
    kv::KvMsgBox("Modal");
    // Events still pending are handled here, so a click that had slipped through would be counted.
    kvtest::DispatchFor(30);
    EXPECT_EQ(m_mainClicks, 0);
    // Afterwards it takes input again.
    kvtest::Click(m_mainButton, {5, 5});
    kvtest::DispatchFor(30);
    // The same click after the box has closed is counted.
    EXPECT_EQ(m_mainClicks, 1);
}

// Only a single c or C centres, while "Center" falls back to left with word breaking. A message of
// two lines, split by \r or \n alike, adds 20 to the justification value.
TEST_F(MsgBox, JustificationAndLineBreaksSetTheTextOptions)
{
    struct Case {
        const char* justify;
        const char* message;
        int options;
    } cases[] = {
        {"c", "centred", XBPSTATIC_TEXT_CENTER},
        {"C", "centred", XBPSTATIC_TEXT_CENTER},
        {"Center", "a word that begins with C", XBPSTATIC_TEXT_WORDBREAK},  // left: made word-breaking
        {"R", "right", XBPSTATIC_TEXT_RIGHT},
        {"R", "right\rtwo lines", XBPSTATIC_TEXT_RIGHT + 20},
        {"L", "left\ntwo lines", XBPSTATIC_TEXT_LEFT + 20},
    };
    for (const auto& c : cases) {
        int options = -1;
        Inside([&](const BoxView& v) { options = v.text->options; },
               [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
        kv::KvMsgBox(c.message, "", c.justify);
        EXPECT_EQ(options, c.options) << c.justify << " / " << c.message;
    }
}

TEST_F(MsgBox, FontWithoutPointSizeTakesTheMessageFonts)
{
    const std::string message = kv::KvGetFont("MessageFont");
    // The part before the first dot is the point size; with a message font of "9.Arial", "Comic
    // Sans MS" is expected to become "9.Comic Sans MS".
    const std::string points = message.substr(0, message.find('.'));
    struct Case {
        std::string font, want;
        int buttonHeight;
    } cases[] = {
        {"Comic Sans MS", points + ".Comic Sans MS", int(1.5 * std::stod(points) + 12)},
        {"12.Arial Bold", "12.Arial Bold", 30},
        {"", message, int(1.5 * std::stod(points) + 12)},
    };
    for (const auto& c : cases) {
        Value font;
        Size button;
        Inside(
            [&](const BoxView& v) {
                font = v.dlg->setFontCompoundName();
                button = v.buttons.at(0)->currentSize();
            },
            [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
        kv::KvMsgBox("Font", "", "L", c.font);
        EXPECT_EQ(font.text(), c.want) << c.font;
        // Buttons keep width 80, and their height follows the resolved point size: 12 points give
        // 30.
        EXPECT_EQ(button, (Size{80, c.buttonHeight})) << c.font;
    }
}

TEST_F(MsgBox, ColoursGoToTheInside)
{
    Value fg, bg, nilFg, nilBg;
    Inside([&](const BoxView& v) { fg = v.da->setColorFG(), bg = v.da->setColorBG(); },
           [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
    // The colours go to the drawing area inside the box, not to the dialog.
    kv::KvMsgBox("Colours", "", "L", "", GRA_CLR_WHITE, GRA_CLR_PALEGRAY);
    EXPECT_EQ(fg, Value(GRA_CLR_WHITE));
    EXPECT_EQ(bg, Value(GRA_CLR_PALEGRAY));
    Inside([&](const BoxView& v) { nilFg = v.da->setColorFG(), nilBg = v.da->setColorBG(); },
           [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
    // Without colour arguments, both colours stay nil.
    kv::KvMsgBox("Own colours");
    EXPECT_TRUE(nilFg.isNil());
    EXPECT_TRUE(nilBg.isNil());
}

TEST_F(MsgBox, UnfilledCaptionLeavesTheButtonWithoutText)
{
    // Saved so it can be restored at the end; the checks use EXPECT, so the restore is always
    // reached.
    const Value ok = PublicGet("CAP_OK");
    // A caption declared but not filled gives a button without text.
    PublicSet("CAP_OK", false);
    std::vector<std::string> captions;
    Inside([&](const BoxView& v) { captions = v.Captions(); }, [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
    kv::KvMsgBox("No caption");
    EXPECT_EQ(captions, std::vector<std::string>{""});
    PublicSet("CAP_OK", ok);
}

// Files in the current folder named like the captions (in another letter
// case too) are not shown on the buttons: every button still shows its word.
TEST_F(MsgBox, FilesNamedLikeTheCaptionsLeaveTheButtonsTheirWords)
{
    kvtest::CurrentFolderScope here;
    // Writes pictures named like the captions, in other letter cases.
    for (const char* name : {"ok", "Yes", "NO", "cancel"}) kvtest::WritePicture(here / name);
    // The lookup of "OK" finds "ok", which confirms that the case-mismatched names actually match
    // a caption.
    ASSERT_TRUE(File("OK"));

    struct Case {
        const char* what;
        std::function<void()> ask;
        std::vector<std::string> words;
    } cases[] = {
        {"message box", [] { kv::KvMsgBox("A message"); }, {"OK"}},
        {"confirmation box", [] { kv::KvConfirmBox(nullptr, "A question?", "", kv::KV_BTN_YESNOCANCEL); },
         {"Yes", "No", "Cancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> shown;
        std::vector<Size> sizes;
        Size inner;
        Inside(
            [&](const BoxView& v) {
                inner = v.da->currentSize();
                for (const auto& b : v.buttons) {
                    sizes.push_back(b->currentSize());
                    shown.push_back(kvtest::ShownWord(*b));
                }
            },
            [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
        c.ask();
        EXPECT_EQ(shown, c.words);
        // A button that loaded a picture would grow past 80.
        for (const Size& s : sizes) EXPECT_EQ(s.w, 80) << "the button grew to hold something else";
        // The limit of 200 catches a box stretched to hold a picture instead of a word.
        EXPECT_LT(inner.h, 200) << "the box grew to hold a picture";
    }
}
