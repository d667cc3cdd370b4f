// One text rule through every kind of part: UTF-8 texts, codes 128 to 255
// as code page 1252, stray bytes as their code page 1252 characters.
#include <gtest/gtest.h>

#include <QImage>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "ControlWindow.h"
#include "gra/Gra.h"
#include "gra/PresSpaceImpl.h"
#include "gra/XbpBitmap.h"
#include "gra/XbpFont.h"
#include "gra/XbpPresSpace.h"
#include "gui/XbpCheckBox.h"
#include "gui/XbpClipBoard.h"
#include "gui/XbpComboBox.h"
#include "gui/XbpListBox.h"
#include "gui/XbpMLE.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpRadioButton.h"
#include "gui/XbpSLE.h"
#include "gui/XbpStatic.h"
#include "gui/XbpTreeView.h"
#include "sys/Strings.h"
#include "sys/Text.h"

using namespace rt;
using kvtest::ControlWindow;
using kvtest::MakePart;

namespace {

// Appends Chr(c) for each code from `from` to `to` inclusive, so Codes(128, 255) joins 128 results
// of Chr; with from greater than to the loop never runs and the string is empty.
std::string Codes(int from, int to)
{
    std::string s;
    for (int c = from; c <= to; ++c) s += Chr(c);
    return s;
}

// One round-trip case: `what` labels failures, `in` is handed to a part and `back` is what must
// come out; `back` is also fed in again, so it must be a fixed point of every part.
struct TextCase {
    const char* what;
    std::string in, back;
};

// Builds the cases anew on each call. Only the stray-bytes case expects output that differs from
// its input; every other case must come back byte for byte.
std::vector<TextCase> TextCases()
{
    // Used as both input and expected output, so any part that alters multi-byte text it is given
    // fails this case.
    const std::string greekCyrillicHan = "\xCE\xB5\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
                                         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\xBC\xA2\xE5\xAD\x97";
    return {
        {"codes 128 to 255", Codes(128, 255), Codes(128, 255)},
        {"Chr(196)", Chr(196), "\xC3\x84"},
        {"non-Latin", greekCyrillicHan, greekCyrillicHan},
        {"past U+FFFF", "a \xF0\x9F\x98\x80 b", "a \xF0\x9F\x98\x80 b"},
        {"stray bytes", "K\xE4" "se \x80", "K\xC3\xA4" "se \xE2\x82\xAC"},
    };
}

// What the part looks like now: a digest of its picture file.
std::size_t Look(const PartRef& part)
{
    // Lets pending native events run so the part has repainted with its new text before its
    // picture is saved.
    kvtest::PumpNative();
    // The process id in the name keeps test processes running at the same time from writing one
    // file.
    const auto file = std::filesystem::temp_directory_path() / ("kv-look-" + std::to_string(::getpid()) + ".png");
    // A failed save is only reported; the digest is then taken of whatever could be read, possibly
    // nothing.
    EXPECT_TRUE(kvtest::SavePng(part, file.string()));
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Removed at once, so each call reads only the file it just wrote.
    std::filesystem::remove(file);
    // Only equality of digests is used: the same picture bytes always give the same value, and
    // different pictures differ unless the hash collides.
    return std::hash<std::string>{}(bytes);
}

}  // namespace

// Each entry pairs a part with a lambda that stores a text and reads it back. Every case runs
// through every part twice, first with `in`, then with `back`.
TEST(TextRule, TextsComeBackFromEveryPartThatHoldsThem)
{
    ControlWindow w({500, 300});
    // The field's buffer length is raised so that it does not limit what comes back for the
    // longest case.
    auto sle = MakePart<XbpSLE>(w.da, {10, 250}, {400, 22}, [](XbpSLE& f) { f.bufferLength = 500; });
    auto mle = MakePart<XbpMLE>(w.da, {10, 150}, {400, 90});
    auto list = MakePart<XbpListBox>(w.da, {10, 50}, {200, 90});
    auto combo = MakePart<XbpComboBox>(w.da, {220, 10}, {200, 120}, [](XbpComboBox& c) { c.bufferLength = 500; });
    // Unlike the window parts, the clipboard is made and created directly, and it must be open for
    // setBuffer and getBuffer; it is closed after the loop.
    auto clip = std::make_shared<XbpClipBoard>();
    clip->create();
    ASSERT_TRUE(clip->open());

    using Part = std::pair<const char*, std::function<std::string(const std::string&)>>;
    // Order matters: "list item set" replaces item 1, which exists only because the "list item"
    // entry ran before it and added one.
    const Part parts[] = {
        {"entry field", [&](const std::string& t) { sle->setData(t); return sle->editBuffer(); }},
        {"multi-line field", [&](const std::string& t) { mle->setData(t); return mle->editBuffer(); }},
        {"list item", [&](const std::string& t) { return list->getItem(list->addItem(t)); }},
        {"list item set", [&](const std::string& t) { list->setItem(1, t); return list->getItem(1); }},
        {"combo box item", [&](const std::string& t) { return combo->getItem(combo->addItem(t)); }},
        {"combo box field", [&](const std::string& t) { combo->setData(t); return combo->editBuffer(); }},
        {"clipboard", [&](const std::string& t) { clip->setBuffer(t); return clip->getBuffer(XBPCLPBRD_TEXT).text(); }},
    };
    for (const auto& [part, roundTrip] : parts)
        for (const TextCase& c : TextCases()) {
            // The part name and case label are streamed so that a failure says which pair broke.
            EXPECT_EQ(roundTrip(c.in), c.back) << part << ": " << c.what;
            // Feeding the output back in must change nothing; a part that converts twice would
            // fail here.
            EXPECT_EQ(roundTrip(c.back), c.back) << part << ": " << c.what << ", a second time";
        }
    clip->close();
}

TEST(TextRule, TypedCharactersArriveWithTheirCodesAndStayInTheField)
{
    ControlWindow w;
    auto sle = MakePart<XbpSLE>(w.da, {10, 200}, {300, 22}, [](XbpSLE& f) { f.tabstop = true; });
    auto mle = MakePart<XbpMLE>(w.da, {10, 100}, {300, 90}, [](XbpMLE& f) { f.tabstop = true; });
    std::vector<int> codes;
    // Both fields share this recorder, so codes typed into either land in one vector, in arrival
    // order.
    auto note = [&](const Value& key, const Value&, XbpWindow*) { codes.push_back(key.toInt()); };
    sle->keyboard = note;
    mle->keyboard = note;

    const std::string typed = Chr(128) + Chr(150) + Chr(196) + Chr(255) + "\xD1\x8F\xE6\xBC\xA2";  // € – Ä ÿ я 漢
    // One code per typed character: the four Chr codes as themselves, then the code points of the
    // two multi-byte characters.
    const std::vector<int> want{128, 150, 196, 255, 0x44F, 0x6F22};
    struct Way {
        const char* what;
        std::function<void()> type;
    } ways[] = {
        {"native keys", [&] { kvtest::SendText(typed); }},
        {"queued keys", [&] { KEYBOARD(typed); }},
    };
    // Wrapping both in PartRef gives the braced list a single element type.
    for (const PartRef& field : {PartRef(sle), PartRef(mle)})
        for (const Way& way : ways) {
            // Both fields are emptied every turn, so editBuffer holds only this turn's typing and
            // the earlier field's text cannot leak in.
            sle->setData("");
            mle->setData("");
            codes.clear();
            SetAppFocus(field);
            // A short dispatch lets the focus change land before keys are sent; the longer one
            // after typing lets every key event arrive before the checks.
            kvtest::DispatchFor(10);
            way.type();
            kvtest::DispatchFor(60);
            EXPECT_EQ(codes, want) << way.what;
            // The typed string must sit in the field unchanged, as the same bytes that were sent.
            EXPECT_EQ(field == sle ? sle->editBuffer() : mle->editBuffer(), typed) << way.what;
        }
}

// Every part that draws a text draws the same characters for codes given
// with Chr, for their UTF-8 form and for stray bytes.
TEST(TextRule, EveryDrawnTextShowsTheSameCharacters)
{
    ControlWindow w({500, 400});
    // The ASSERT proves that Chr of these codes yields UTF-8. viaStray changes only the first
    // three characters, which it gives as single bytes, and keeps the same tail.
    const std::string viaChr = Chr(128) + Chr(150) + Chr(196) + " \xD0\x80\xD1\x8F";
    const std::string viaUtf8 = "\xE2\x82\xAC\xE2\x80\x93\xC3\x84 \xD0\x80\xD1\x8F";
    const std::string viaStray = "\x80\x96\xC4 \xD0\x80\xD1\x8F";
    ASSERT_EQ(viaChr, viaUtf8);

    auto stat = MakePart<XbpStatic>(w.da, {10, 250}, {200, 24});
    auto button = MakePart<XbpPushButton>(w.da, {10, 210}, {200, 30});
    auto check = MakePart<XbpCheckBox>(w.da, {10, 170}, {200, 30});
    auto sle = MakePart<XbpSLE>(w.da, {10, 130}, {200, 24});
    auto list = MakePart<XbpListBox>(w.da, {10, 40}, {200, 80});
    // An empty first item gives setItem(1, ...) something to replace; the tree item likewise
    // starts with an empty caption that is set later.
    list->addItem("");
    auto radio = MakePart<XbpRadioButton>(w.da, {250, 250}, {200, 30});
    auto tree = MakePart<XbpTreeView>(w.da, {250, 40}, {200, 200});
    auto item = tree->rootItem()->addItem("");
    using Show = std::pair<const char*, std::function<std::size_t(const std::string&)>>;
    const Show shows[] = {
        {"static", [&](const std::string& t) { stat->setCaption(t); return Look(stat); }},
        {"push button", [&](const std::string& t) { button->setCaption(t); return Look(button); }},
        {"check box", [&](const std::string& t) { check->setCaption(t); return Look(check); }},
        {"entry field", [&](const std::string& t) { sle->setData(t); return Look(sle); }},
        {"list", [&](const std::string& t) { list->setItem(1, t); return Look(list); }},
        {"radio button", [&](const std::string& t) { radio->setCaption(t); return Look(radio); }},
        {"tree view", [&](const std::string& t) { item->setCaption(t); return Look(tree); }},
    };
    for (const auto& [part, show] : shows) {
        const std::size_t look = show(viaUtf8);
        // Checked first: if the text never reached the picture, the equality below would prove
        // nothing.
        EXPECT_NE(look, show("ABC")) << part << " draws its text";
        // Stray bytes must give exactly the same picture bytes as the UTF-8 form.
        EXPECT_EQ(show(viaStray), look) << part;
    }

    // GraStringAt on a memory bitmap.
    auto draw = [](const std::string& t) {
        // A fresh bitmap and presentation space are made on each call. The bitmap is filled white
        // so that two calls differ only in the drawn text.
        auto bmp = std::make_shared<XbpBitmap>();
        auto ps = std::make_shared<XbpPresSpace>();
        bmp->create();
        ps->create();
        bmp->presSpace(ps);
        bmp->make(200, 40);
        QImage img = BitmapImage(*bmp);
        img.fill(Qt::white);
        SetBitmapImage(*bmp, img);
        auto font = std::make_shared<XbpFont>(ps);
        EXPECT_TRUE(font->create("14.Arial"));
        GraSetFont(ps, font);
        GraStringAt(ps, {5, 10}, t);
        return BitmapImage(*bmp);
    };
    // The QImage comparisons are pixel by pixel: the text must be visible, and both forms must
    // draw identical pixels.
    EXPECT_FALSE(draw(viaUtf8) == draw("ABC"));
    EXPECT_TRUE(draw(viaStray) == draw(viaUtf8)) << "GraStringAt";

    // Codes 128 to 159 are 27 different characters and the five free codes.
    std::set<std::size_t> looks;
    // Only codes whose code page 1252 character lies above 0xFF are drawn, each in the static part
    // (the first show). A code drawing the same picture as another would merge with it in the set
    // and lower the count.
    for (int code = 128; code <= 159; ++code)
        if (Cp1252Char(code) > 0xFF) looks.insert(std::get<1>(shows[0])(Chr(code)));
    EXPECT_EQ(looks.size(), 27u) << "each character draws its own glyph";
}
