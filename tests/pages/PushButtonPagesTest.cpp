/*
 * Checks the push-button pages and the Boom animation their buttons share. Each test opens a page
 * function through the fixture's Open, which hands the page's dialog to a callback running inside
 * the page's own event loop and then, unless told not to, closes the page so the function returns.
 * The callbacks compare the drawing area's children, in creation order, with Expected rows through
 * ExpectRows, or send clicks, keys and activate events and read what changed. Tests that touch the
 * disk make their own temporary folders and remove them. The explode tests run under a SoundSink
 * so the crash can be read back or left unplayed.
 */
#include <chrono>
#include <optional>

#include "buttons/KvPushButton.h"
#include "files/KvDirSelector.h"
#include "gui/XbpSLE.h"
#include "gra/XbpBitmap.h"
#include "sys/Paths.h"
#include "sys/Strings.h"
#include "controls/KvStatic.h"
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "support/Printers.h"
#include "support/SoundSink.h"
#include "pages/Pages.h"
#include "support/GuiTest.h"
#include "pages/PageTest.h"

using namespace rt;
using kv::KvPushButton;
using kv::KvStatic;

namespace {

// One expected part of a page, in creation order. A size of {0, 0} is an
// auto-sized part: it must come out larger. A caption is compared up to its
// first line break.
struct Expected {
    // Compared with the part's className(), so a subclass fails the row even where the dynamic
    // casts in ExpectRows would accept it.
    std::string cls;
    // The position inside the drawing area, bottom-left origin, compared exactly.
    Point pos;
    Size size;
    // Checked only for KvPushButton and KvStatic parts; for any other class, such as the directory
    // page's selector and entry field, the row's caption is not compared.
    std::string caption;
    // Also decides helpLink: an empty tip requires a nil help link, any other tip a non-nil one.
    std::string tip;                 // the cargo; "" for none
    // Left empty, the button's background colour is not checked at all.
    std::optional<int> face = {};    // a push button's face colour
};

// Declared ahead so CaptionOf, defined first, can call it.
std::string FirstLine(const Value& v);

// A static's caption; a shadow text's is its text copy's.
std::string CaptionOf(const std::shared_ptr<KvStatic>& s)
{
    // A shadow text keeps its visible text in its first child, and an empty text caption with
    // children is read the same way; if that child is no KvStatic, the static's own caption is
    // used after all.
    if (s->type == KVSTATIC_SHADOWTEXT || (s->caption.isText() && s->caption.text().empty() && !s->childList().empty())) {
        auto inner = std::dynamic_pointer_cast<KvStatic>(s->childList().front());
        if (inner) return FirstLine(inner->caption);
    }
    return FirstLine(s->caption);
}

std::string FirstLine(const Value& v)
{
    // Text is taken as it is and a number as its decimal form, so a bitmap button whose caption is
    // the resource number 11031 reads "11031"; any other value reads as "".
    std::string s = v.isText() ? v.text() : v.isNumber() ? std::to_string(v.toInt()) : "";
    // find_first_of gives npos when there is no break, and substr(0, npos) keeps the whole string;
    // "Multiple\r\nLine Text" gives "Multiple".
    return s.substr(0, s.find_first_of("\r\n"));
}

void ExpectRows(const PartRef& da, const std::vector<Expected>& rows)
{
    auto children = da->childList();
    // An ASSERT here ends only this helper, so on a count mismatch no row is compared but the
    // calling callback goes on.
    ASSERT_EQ(children.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are numbered from 1 in failure messages, while rows and children are indexed from
        // 0.
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const Expected& e = rows[i];
        const PartRef& part = children[i];
        EXPECT_EQ(part->className(), e.cls);
        EXPECT_EQ(part->currentPos(), e.pos);
        // An auto-sized part's size depends on its font and text, so only a non-empty size is
        // required.
        if (e.size == Size{0, 0}) {
            EXPECT_GT(part->currentSize().w, 0);
            EXPECT_GT(part->currentSize().h, 0);
        } else {
            EXPECT_EQ(part->currentSize(), e.size);
        }
        if (auto b = std::dynamic_pointer_cast<KvPushButton>(part)) {
            EXPECT_EQ(FirstLine(b->caption), e.caption);
            if (e.face) {
                EXPECT_EQ(b->nColorBG(), *e.face);
            }
            // Every push button on these pages must take part in tab order.
            EXPECT_TRUE(b->tabstop);
        } else if (auto s = std::dynamic_pointer_cast<KvStatic>(part)) {
            EXPECT_EQ(CaptionOf(s), e.caption);
        }
        // A cargo that is not text counts as no tip.
        EXPECT_EQ(part->cargo.isText() ? part->cargo.text() : "", e.tip);
        EXPECT_EQ(part->helpLink.isNil(), e.tip.empty());
    }
}

// Adds nothing: the application window made in SetUp and the destroying of leftover dialogs in
// TearDown come from PageTest.
class PushButtonPages : public kvtest::PageTest {};

}  // namespace

TEST_F(PushButtonPages, EachPageHoldsItsSamplesInOrder)
{
    // The first line of every code static on these pages.
    const std::string code = "auto oXbp = New<KvPushButton>();";
    struct Case {
        const char* name;
        bool (*open)();
        std::vector<Expected> rows;
    };
    // Rows follow creation order, so the code static after each button sits directly after it in
    // the list.
    const std::vector<Case> cases = {
        {"TextPB", kvdemo::TextPB,
         {{"KvPushButton", {20, 220}, {200, 34}, "Single Line Text", "TEXTPB1"},
          {"KvPushButton", {250, 20}, {0, 0}, "Single Line Text - AutoSize", "TEXTPB2"},
          {"KvStatic", {20, 140}, {230, 70}, code, ""},
          {"KvPushButton", {20, 110}, {200, 34}, "Single Line Text (Flyover)", "TEXTPB4"},
          {"KvStatic", {20, 30}, {230, 70}, code, ""},
          {"KvPushButton", {250, 220}, {200, 34}, "Single Line Text (Raised)", "TEXTPB6", GRA_CLR_RED},
          {"KvStatic", {250, 50}, {230, 160}, code, ""},
          {"KvPushButton", {480, 220}, {200, 34}, "Single Line Text (Flat)", "TEXTPB8", GRA_CLR_WHITE},
          {"KvStatic", {480, 50}, {235, 160}, code, ""}}},
        {"MultiTextPB", kvdemo::MultiTextPB,
         {{"KvPushButton", {20, 210}, {80, 43}, "Multiple", "MULTITEXTPB1"},
          {"KvStatic", {10, 90}, {230, 110}, code, ""},
          {"KvPushButton", {120, 210}, {0, 0}, "Multi-Line Text", "MULTITEXTPB3"},
          {"KvPushButton", {250, 200}, {80, 60}, "Multiple", "MULTITEXTPB4", GRA_CLR_RED},
          {"KvStatic", {240, 50}, {230, 140}, code, ""},
          {"KvPushButton", {480, 180}, {120, 80}, "Multiple", "MULTITEXTPB6", GRA_CLR_WHITE},
          {"KvStatic", {470, 50}, {245, 120}, code, ""},
          {"KvPushButton", {20, 20}, {0, 0}, "Multiple", "MULTITEXTPB8"}}},
    };
    for (const Case& c : cases) {
        // Names the page in any failure from its rows.
        SCOPED_TRACE(c.name);
        // Open answers what the page function returned, which must be true once the page has been
        // closed.
        EXPECT_TRUE(Open(c.open, [&](const std::shared_ptr<XbpDialog>& page) { ExpectRows(page->drawingArea(), c.rows); }));
    }
}

TEST_F(PushButtonPages, BitmapPageHoldsItsSamplesAndFocusesTheFirstButton)
{
    const std::string code = "auto oXbp = New<KvPushButton>();";
    EXPECT_TRUE(Open(kvdemo::BitmapPB, [&](const std::shared_ptr<XbpDialog>& page) {
        auto da = page->drawingArea();
        // Read from the live drawing area because the two heading rows are placed and sized from
        // it.
        const int w = da->currentSize().w, h = da->currentSize().h;
        ExpectRows(da, {{"KvPushButton", {20, 220}, {45, 45}, "11031", "BITMAPPB1"},
                        {"KvStatic", {85, 210}, {250, 64}, code, ""},
                        {"KvStatic", {300, 210}, {160, 80}, "Boom", ""},
                        {"KvPushButton", {40, 150}, {140, 54}, "FACTORY", "BITMAPPB4", GRA_CLR_RED},
                        {"KvStatic", {200, 40}, {250, 164}, code, ""},
                        {"KvPushButton", {40, 40}, {100, 96}, "FLYOVER", "BITMAPPB6"},
                        {"KvStatic", {20, 0}, {400, 30}, "AnyThing, AnyPlace, AnySize, AnyColor", ""},
                        {"KvPushButton", {480, 220}, {150, 34}, "DESTROY", "BITMAPPB8", GRA_CLR_BLUE},
                        {"KvStatic", {480, 30}, {250, 184}, code, ""},
                        {"KvStatic", {30, h - 60}, {w - 60, 40}, "Sample Korvane Pushbuttons", ""},
                        {"KvStatic", {100, h - 160}, {w - 100, 100},
                         "Korvane Pushbuttons can be 3D, Raised, Flat or Flyover", ""}});
        auto children = da->childList();
        // Index 2 is the "Boom" row of the list above, the static the Boom buttons animate.
        EXPECT_FALSE(children[2]->isVisible()) << "the Boom static waits hidden";

        // The factory picture lies on the red face without its background colour: the "F" under it shows.
        auto key = std::make_shared<XbpBitmap>();
        // Loaded only to learn the factory bitmap's default background colour, the colour that
        // must not show on the button.
        key->create();
        ASSERT_TRUE(key->load(BITMAP_FACTORY));
        // Lets pending painting finish before the button is grabbed.
        kvtest::PumpNative(20);
        const auto factory = kvtest::Grab(children[3]);
        int background = 0, red = 0, white = 0;
        // A 32 by 32 square starting 10 pixels in from the button's corner, so 1024 pixels are
        // counted in all.
        for (int x = 10; x < 10 + 32; ++x)
            for (int y = 10; y < 10 + 32; ++y) {
                background += factory.at(x, y) == ColorRgb(*key->getDefaultBGColor());
                red += factory.at(x, y) == ColorRgb(GRA_CLR_RED);
                white += factory.at(x, y) == ColorRgb(GRA_CLR_WHITE);
            }
        // A pixel of the bitmap's own background colour would mean the picture was drawn with its
        // background.
        EXPECT_EQ(background, 0);
        EXPECT_GT(red, 100);
        EXPECT_GT(white, 5) << "the caption's first letter";
    }));
}

TEST_F(PushButtonPages, DirectoryPageCopiesTheMarkedFolderIntoItsField)
{
    EXPECT_TRUE(Open(kvdemo::DemoDir, [&](const std::shared_ptr<XbpDialog>& page) {
        auto da = page->drawingArea();
        // The selector's height follows the drawing area's, leaving 5 pixels at top and bottom.
        const int h = da->currentSize().h;
        ExpectRows(da, {{"KvDirSelector", {5, 5}, {250, h - 10}, "", ""},
                        {"KvStatic", {290, 175}, {500, 100}, "auto oDirSel = New<KvDirSelector>();", ""},
                        {"KvStatic", {290, 50}, {500, 125}, "This Directory Selector Class Can be added to any Window with only ", ""},
                        {"KvPushButton", {270, h - 55}, {130, 34}, "oXbp->getData() = ", "DEMODIR4", GRA_CLR_RED},
                        {"XbpSLE", {410, h - 50}, {300, 24}, "", ""}});
        auto children = da->childList();
        auto selector = std::static_pointer_cast<kv::KvDirSelector>(children[0]);
        auto field = std::static_pointer_cast<XbpSLE>(children[4]);
        // The field only shows what the button copies into it.
        EXPECT_FALSE(field->editable);
        EXPECT_EQ(field->getData(), Value(""));
        const std::string start = selector->getData();
        ASSERT_FALSE(start.empty()) << "the selector marks its start folder";

        // Before anything is chosen the button copies the start folder; a folder marked later replaces it.
        kvtest::Click(children[3], {65, 17});
        // The click at {65, 17} lands in the middle of the 130 by 34 button; the 300 ms let its
        // events run before the field is read.
        kvtest::DispatchFor(300);
        EXPECT_EQ(field->getData(), Value(start));
        // The start folder cut at its last backslash, e.g. "C:\work\start" gives "C:\work"; with
        // no backslash rfind gives npos and the whole string stays.
        const std::string parent = start.substr(0, start.rfind('\\'));
        selector->setMarked(nullptr, parent);
        const std::string other = selector->getData();
        // Compared in upper case since the selector's name for the folder may differ in case from
        // the one it was given.
        ASSERT_EQ(Upper(other), Upper(parent));
        kvtest::Click(children[3], {65, 17});
        kvtest::DispatchFor(300);
        EXPECT_EQ(field->getData(), Value(other));

        // The field shows a long path whole, not cut at an entry field's default length.
        std::string pattern = (std::filesystem::temp_directory_path() / "kvdir-XXXXXX").string();
        // mkdtemp fills the six X's in place, so the pattern string becomes the new folder's name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // A 60-letter folder plus a second level pushes the path past 80 characters.
        const std::filesystem::path deep = std::filesystem::path(pattern) / std::string(60, 'n') / "and deeper still";
        std::filesystem::create_directories(deep);
        // ToVirtual turns the host path into the program's form before the selector gets it.
        selector->setMarked(nullptr, ToVirtual(deep.string()));
        const std::string longPath = selector->getData();
        kvtest::Click(children[3], {65, 17});
        kvtest::DispatchFor(300);
        // Removed before the checks so an ASSERT failure below leaves no folder behind.
        std::filesystem::remove_all(pattern);
        ASSERT_GT(longPath.size(), 80u);
        EXPECT_EQ(field->getData(), Value(longPath));
    }));
}

// A close of the page (Alt+F4, Esc) while a folder of its tree is renamed in
// place ends the edit: the folder still gets the name typed, and the page's
// function returns.
TEST_F(PushButtonPages, DirectoryPageRenameEndsWithTheTypedName)
{
    // Each ending is a copy of its own, since the lambdas below capture it by reference.
    for (const std::string ending : {"close", "Esc"}) {
        SCOPED_TRACE(ending);
        std::string pattern = (std::filesystem::temp_directory_path() / "kvdir-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        const std::filesystem::path root(pattern);
        std::filesystem::create_directories(root / "Old");
        // pageUp starts true so that a callback which never runs still fails the check below.
        bool returned = false, stuck = false, pageUp = true;
        // Runs in the rename's loop: a new name typed, then the page closed.
        auto typer = std::make_shared<XbpStatic>();
        // A one-pixel part on the application window; its activate, set inside the callback once
        // the page is known, does the typing.
        typer->create(m_app->drawingArea(), {}, Point{2, 2}, Size{1, 1});
        // Runs in whatever loop is left afterwards: a page loop still running
        // with its page gone would never end.
        auto rescue = std::make_shared<XbpStatic>();
        // The rescue runs in whatever loop takes events after the callback, to catch a page loop
        // that outlived its page.
        rescue->create(m_app->drawingArea(), {}, Point{4, 4}, Size{1, 1});
        // Does nothing once Open has returned; otherwise a loop outlived the page, which is
        // recorded as stuck before a close is posted to get out of it.
        rescue->activate = [&](const Value&, const Value&, XbpWindow*) {
            if (returned) return;
            stuck = true;
            PostAppEvent(EVENT_CLOSE, {}, {}, rescue);
        };
        // close is false: the callback closes the page itself, and only after the rename has
        // ended.
        const bool answer = Open(kvdemo::DemoDir, [&](const std::shared_ptr<XbpDialog>& page) {
            auto children = page->drawingArea()->childList();
            auto selector = std::static_pointer_cast<kv::KvDirSelector>(children[0]);
            // Marks "Old" so the tree's current item is the folder to rename.
            selector->setMarked(nullptr, ToVirtual((root / "Old").string()));
            auto item = selector->XbpTreeView->getData();
            // Holds its own reference to the page, so the close can be posted to it from inside
            // the rename's loop.
            typer->activate = [&, page](const Value&, const Value&, XbpWindow*) {
                // With no argument SetAppFocus answers the part that has focus, here the rename's
                // in-place edit field.
                const PartRef field = SetAppFocus();
                kvtest::SendText("Fresh", field);
                if (ending == "close") PostAppEvent(EVENT_CLOSE, {}, {}, page);  // as the window manager's close does
                if (ending == "Esc") kvtest::SendKey(KEY_ESC, field);
            };
            // Posted before rename() so it is waiting when the rename's loop starts taking events.
            PostAppEvent(EVENT_ACTIVATE, {}, {}, typer);
            selector->rename(item);
            // Recorded right after rename returns: both endings must already have taken the page
            // down.
            pageUp = page->status() == XBP_STAT_CREATE;
            // Closes a page that outlived the rename, so Open can still return and the checks
            // below run.
            if (pageUp) PostAppEvent(EVENT_CLOSE, {}, {}, page);
            // Posted last, so it runs in the first loop still taking events after this callback.
            PostAppEvent(EVENT_ACTIVATE, {}, {}, rescue);
        }, false);
        // From here on the rescue knows that Open came back.
        returned = true;
        // Lets a rescue activate still queued run and find returned set.
        kvtest::DispatchFor(50);
        EXPECT_TRUE(answer);
        EXPECT_FALSE(stuck) << "the page's function did not return once its page was closed";
        EXPECT_FALSE(pageUp);
        // The typed name was applied even though the page closed during the edit.
        EXPECT_TRUE(std::filesystem::exists(root / "Fresh"));
        EXPECT_FALSE(std::filesystem::exists(root / "Old"));
        // TearDown would destroy leftovers anyway, so the count is checked here.
        EXPECT_EQ(kvtest::DesktopDialogs().size(), 1u) << "only the application window is left";
        // Both helpers hang on the application window, which outlives the rounds, so they are
        // destroyed at the end of each.
        typer->destroy();
        rescue->destroy();
        std::filesystem::remove_all(root);
    }
}

// Code texts side by side stand clearly apart: the longest line of the one
// ends well before the other begins.
TEST_F(PushButtonPages, CodeColumnsStandApart)
{
    // Both pages set code statics side by side in columns.
    for (auto open : {kvdemo::TextPB, kvdemo::MultiTextPB}) {
        EXPECT_TRUE(Open(open, [&](const std::shared_ptr<XbpDialog>& page) {
            // The child count names the page in failure messages: 9 on the text page, 8 on the
            // multi-line page.
            SCOPED_TRACE(page->drawingArea()->childList().size());
            auto da = page->drawingArea();
            std::vector<kvtest::Ink> columns;
            // InkOf measures the pixels each code static changes, not its box, so blank space
            // inside a wide static does not count.
            for (const auto& part : da->childList())
                if (auto s = std::dynamic_pointer_cast<kv::KvStatic>(part);
                    s && s->caption.isText() && s->caption.text().starts_with("auto oXbp"))
                    columns.push_back(kvtest::InkOf(da, s));
            // Each page has at least three code statics in its rows.
            ASSERT_GE(columns.size(), 3u);
            for (const auto& a : columns)
                for (const auto& b : columns) {
                    // Only pairs where a lies left of b and their inks share some height are
                    // compared; a right edge at 240 and a left edge at 250 give a gap of 10, which
                    // passes.
                    if (a.left >= b.left || a.top < b.bottom || b.top < a.bottom) continue;  // one above the other
                    EXPECT_GE(b.left - a.right, 8) << "columns at " << a.left << " and " << b.left << " read as one";
                }
        }));
    }
}

TEST_F(PushButtonPages, RaisedAndFlatSamplesShowTheirFaces)
{
    EXPECT_TRUE(Open(kvdemo::TextPB, [&](const std::shared_ptr<XbpDialog>& page) {
        auto da = page->drawingArea();
        // Lets the buttons paint before pixels are read.
        kvtest::PumpNative(20);
        // 6 pixels in and 26 up from the raised button's corner at (250, 220), inside its 200 by
        // 34 face; the second point is the same place on the flat button at (480, 220).
        EXPECT_EQ(kvtest::Pixel(da, 256, 246), ColorRgb(GRA_CLR_RED));
        EXPECT_EQ(kvtest::Pixel(da, 486, 246), ColorRgb(GRA_CLR_WHITE));
    }));
}

namespace {
// A static that remembers every font it is given.
class FontLog : public XbpStatic {
public:
    // Every non-nil font name the static was given, in order.
    std::vector<std::string> fonts;

protected:
    Value doSetFontCompoundName(const Value& name) override
    {
        // A nil name is not logged, so a call that passes nil adds no entry.
        if (!name.isNil()) fonts.push_back(name.text());
        // Passes every call on, so the static still changes its font.
        return XbpStatic::doSetFontCompoundName(name);
    }
};
}  // namespace

namespace {
// A crash of our own: 0.2 s of decaying noise, 16-bit mono at 8000 per second.
std::string CrashWav()
{
    // Appends v as `bytes` little-endian bytes, low byte first.
    auto put = [](std::string& s, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
    };
    std::string data;
    std::uint32_t seed = 12345;
    // 1600 samples at 8000 a second make 0.2 s, that is 3200 data bytes at two bytes a sample.
    for (int i = 0; i < 1600; ++i) {
        seed = seed * 1103515245 + 12345;
        // Noise spread from -10000 to 9999.
        const int sample = int((seed >> 16) % 20000) - 10000;
        // Faded linearly: full strength at the first sample, near zero at the last.
        put(data, std::uint32_t(std::int16_t(sample * (1600 - i) / 1600)), 2);
    }
    std::string wav = "RIFF";
    // The RIFF size counts everything after its own field: 36 header bytes plus the data, 3236
    // here.
    put(wav, std::uint32_t(36 + data.size()), 4);
    wav += "WAVEfmt ";
    // Length of the format chunk.
    put(wav, 16, 4);
    put(wav, 1, 2);     // PCM
    put(wav, 1, 2);     // mono
    put(wav, 8000, 4);  // rate
    // Bytes a second: 8000 samples of 2 bytes each.
    put(wav, 16000, 4);
    // Bytes a sample frame: one channel of 2 bytes.
    put(wav, 2, 2);
    // Bits a sample.
    put(wav, 16, 2);
    wav += "data";
    put(wav, std::uint32_t(data.size()), 4);
    return wav + data;
}

// The start folder as the program names it: a drive letter and backslashes.
std::string VirtualFolder(const std::filesystem::path& dir)
{
    // e.g. "/tmp/x/start" becomes "C:\tmp\x\start\".
    std::string s = dir.string();
    std::replace(s.begin(), s.end(), '/', '\\');
    return "C:" + s + "\\";
}
}  // namespace

TEST_F(PushButtonPages, ExplodeGrowsTheTextThenPlaysTheCrashAndHides)
{
    // The sink keeps what is played, so the end of the test can read it back.
    kvtest::SoundSink sink(kvtest::SoundSink::File);
    // explode must take the same course whether or not the crash file is there.
    for (bool withSound : {true, false}) {
        SCOPED_TRACE(withSound ? "with bCrash.wav" : "without it");
        // Each round has its own start folder; only the first holds bCrash.wav.
        const auto start = sink.dir() / (withSound ? "start" : "empty");
        std::filesystem::create_directories(start);
        if (withSound) std::ofstream(start / "bCrash.wav", std::ios::binary) << CrashWav();
        // Sets cStartPath to this round's folder, so the crash file is present or absent as the
        // round needs.
        PublicSet("cStartPath", VirtualFolder(start));

        // A FontLog with the Boom static's place, size and starting font, so every font the
        // animation sets is logged.
        auto boom = std::make_shared<FontLog>();
        boom->caption = "Boom";
        boom->create(m_app->drawingArea(), {}, Point{300, 210}, Size{160, 80},
                     {{XBP_PP_COMPOUNDNAME, "12.Comic Sans MS Bold"}}, false);
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(kvdemo::explode(boom));
        auto took = std::chrono::steady_clock::now() - t0;

        // 30 growing sizes and the final restore of the starting font.
        ASSERT_EQ(boom->fonts.size(), 31u);
        // e.g. i = 1 expects "        13.Comic Sans MS Bold", eight blanks before the size.
        for (int i = 1; i <= 30; ++i)  // blank-padded sizes, 13 to 42 points
            EXPECT_EQ(boom->fonts[std::size_t(i - 1)],
                      std::string(8, ' ') + std::to_string(12 + i) + ".Comic Sans MS Bold");
        EXPECT_EQ(boom->fonts.back(), "12.Comic Sans MS Bold");
        // The animation waits a second after growing whether a sound played or not.
        EXPECT_GE(took, std::chrono::milliseconds(1000)) << "the second's wait runs with or without a sound";
        EXPECT_FALSE(boom->isVisible());
        EXPECT_EQ(kvtest::DrawnFamily(boom), "Comic Neue") << "blanks before the size are no obstacle";
        boom->destroy();
    }
    // The sound must have finished before the sink is read.
    ASSERT_TRUE(kvtest::SoundEnded());
    auto played = sink.played();
    ASSERT_TRUE(played) << "the crash reached the device";
    EXPECT_EQ(played->rate, 8000);
    // The whole data chunk CrashWav built: 1600 samples of 2 bytes.
    EXPECT_EQ(played->data.size(), 3200u);
}

TEST_F(PushButtonPages, BoomButtonsRunTheAnimationOnTheSharedStatic)
{
    // A sink with no device, so only the animation's timing is measured.
    kvtest::SoundSink sink(kvtest::SoundSink::NoDevice);
    using Clock = std::chrono::steady_clock;
    // Set inside the callback and checked after the page is closed.
    Clock::duration took{};
    EXPECT_TRUE(Open(kvdemo::BitmapPB, [&](const std::shared_ptr<XbpDialog>& page) {
        auto children = page->drawingArea()->childList();
        // The buttons are sent the event straight to their handlers, so each returns only after
        // its action has finished.
        auto t0 = Clock::now();
        // Button 1 and DESTROY each run the animation; FACTORY and FLYOVER do nothing.
        for (std::size_t i : {0u, 3u, 5u, 7u}) children[i]->handleEvent(EVENT_ACTIVATE, {}, {});
        took = Clock::now() - t0;
        // After the last button the shared Boom static is hidden again and back at its starting
        // font.
        EXPECT_FALSE(children[2]->isVisible());
        EXPECT_EQ(children[2]->setFontCompoundName().text(), "12.Comic Sans MS Bold");
    }));
    // Two animations of at least a second each.
    EXPECT_GE(took, std::chrono::milliseconds(2000));
}

// A page whose loop ended under it (the page beneath it was closed first)
// stays open, and its Boom buttons still run the animation: the variables
// its code texts read live as long as the buttons.
TEST_F(PushButtonPages, BoomButtonsWorkAfterTheirPagesLoopEnded)
{
    kvtest::SoundSink sink(kvtest::SoundSink::NoDevice);
    // Held outside the callbacks so the inner callback can close the outer page.
    std::shared_ptr<XbpDialog> outer, inner;
    EXPECT_TRUE(Open(
        kvdemo::TextPB,
        [&](const std::shared_ptr<XbpDialog>& page) {
            outer = page;
            // close is false: the inner page must still be up after its function returns.
            EXPECT_TRUE(Open(
                kvdemo::BitmapPB,
                [&](const std::shared_ptr<XbpDialog>& p) {
                    inner = p;
                    // Closing the page beneath ends the BitmapPB page's loop while that page stays
                    // open.
                    PostAppEvent(EVENT_CLOSE, {}, {}, outer);
                },
                false));
            ASSERT_TRUE(inner);
            // The inner page survived the end of its loop.
            ASSERT_EQ(inner->status(), XBP_STAT_CREATE);
            auto children = inner->drawingArea()->childList();
            auto boom = std::static_pointer_cast<KvStatic>(children[2]);
            // Set to another font so the restore to the starting font shows the animation ran.
            boom->setFontCompoundName("20.Arial");
            const auto t0 = std::chrono::steady_clock::now();
            // The DESTROY button, a Boom button, activated after its page's function has returned.
            children[7]->handleEvent(EVENT_ACTIVATE, {}, {});
            EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1000));
            EXPECT_EQ(boom->setFontCompoundName().text(), "12.Comic Sans MS Bold") << "the animation ran on it";
            EXPECT_FALSE(boom->isVisible());
            // The inner page is closed here, since Open was told not to.
            PostAppEvent(EVENT_CLOSE, {}, {}, inner);
        },
        false));
}
