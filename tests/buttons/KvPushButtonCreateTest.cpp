// Building a push button: caption rows, measuring, the frame of each look.
#include "KvPushButtonTestSupport.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "controls/KvStatic.h"
#include "support/PicturesHere.h"

using namespace rt;
using kv::FrameLine;
using kv::KvPushButton;
using pbtest::ButtonTest;
using pbtest::LineColours;
using pbtest::PosOf;
using pbtest::SizeOf;

namespace {

// Gives null both for an empty entry and for a part that is not a KvStatic.
std::shared_ptr<kv::KvStatic> AsStatic(const PartRef& p) { return std::dynamic_pointer_cast<kv::KvStatic>(p); }

}  // namespace

// Uses the ButtonTest fixture and adds no members of its own.
class PushButtonCreate : public ButtonTest {};

TEST_F(PushButtonCreate, TextRowFillsAPlainButton)
{
    auto area = Area();
    auto b = Button(area, KV_DEFAULT, {200, 34});
    // Width 0 becomes 200 - 6, then at most 200 - 6 - 5; height 24, then at most 23.
    EXPECT_EQ(PosOf(b->aCaptions()[0].pos), (Point{5, 5}));
    EXPECT_EQ(SizeOf(b->aCaptions()[0].size), (Size{189, 23}));
    ASSERT_EQ(b->oCaptions.size(), 1u);
    ASSERT_TRUE(b->oCaption);
    // oCaption is the text row's part, the same object as the first entry of oCaptions.
    EXPECT_EQ(b->oCaption, b->oCaptions[0]);
    EXPECT_EQ(b->oCaption->currentPos(), (Point{5, 5}));
    EXPECT_EQ(b->currentSize(), (Size{200, 34}));
    EXPECT_EQ(b->aSize, (Size{200, 34}));
    // The face covers the button and shows the caption itself as well.
    EXPECT_EQ(b->drawingArea->currentPos(), (Point{0, 0}));
    EXPECT_EQ(b->drawingArea->currentSize(), (Size{200, 34}));
    EXPECT_EQ(b->drawingArea->caption, Value("OK"));
    EXPECT_EQ(b->drawingArea->options, 21);
    EXPECT_EQ(b->caption, Value("OK"));
    // A newly made button has status 1, is not captured and is out of the tab order.
    EXPECT_EQ(b->status, 1);
    EXPECT_FALSE(b->captured);
    EXPECT_FALSE(b->tabstop);
}

TEST_F(PushButtonCreate, TextRowIsRaisedIntoTheButtonInTheCallersArrays)
{
    struct Case {
        Point pos;
        Size size;
        Size button;
        Point wantPos;
        Size wantSize;
    } cases[] = {
        {{2, 1}, {0, 0}, {100, 40}, {4, 5}, {90, 29}},
        {{5, 5}, {50, 60}, {100, 40}, {5, 5}, {50, 29}},
        {{10, 8}, {200, 10}, {100, 40}, {10, 8}, {84, 10}},
    };
    // Traced on a 100 by 40 button. Position (2,1) with width 0 becomes (4,5) and 90 by 29: the
    // width is cut to 100 - 6 - 4 and the height to 40 - 6 - 5. Position (10,8) with 200 by 10
    // stays where it is and is cut to 100 - 6 - 10 = 84 wide; its height already fits.
    auto area = Area();
    for (const auto& c : cases) {
        auto b = rt::New<KvPushButton>();
        b->caption = "Go";
        // The arrays are handed in as Values so that what create writes back into them can be read
        // afterwards.
        Value pos = ToValue(c.pos), size = ToValue(c.size);
        b->captionPos = pos;
        b->captionSize = size;
        b->create(area, {}, Point{0, 0}, c.button);
        EXPECT_EQ(PosOf(pos), c.wantPos) << "from " << c.pos;
        if (c.size.w != 0) {
            EXPECT_EQ(SizeOf(size), c.wantSize) << "from " << c.size;
        } else {
            // A width of 0 takes a new array; the caller's stays as it was.
            EXPECT_EQ(SizeOf(size), c.size);
        }
        // The row and its part hold the cut size in every case, the width-0 case included.
        EXPECT_EQ(SizeOf(b->aCaptions()[0].size), c.wantSize);
        EXPECT_EQ(b->oCaption->currentSize(), c.wantSize);
        b->destroy();
    }
}

TEST_F(PushButtonCreate, BitmapRowIsMeasuredAndGrowsTheButton)
{
    auto area = Area();
    // The 32 by 32 bitmap at its own size: shown as it is, by a transparent bitmap static.
    auto natural = rt::New<KvPushButton>();
    natural->Bitmap = BITMAP_FACTORY;
    natural->create(area, {}, Point{0, 0}, Size{30, 20});
    EXPECT_EQ(SizeOf(natural->bitmapSize), (Size{32, 32}));
    // The button grows to the bitmap plus 10 each way: 32 + 10 = 42, from 30 by 20.
    EXPECT_EQ(natural->aSize, (Size{42, 42}));
    EXPECT_EQ(natural->currentSize(), (Size{42, 42}));
    ASSERT_EQ(natural->oCaptions.size(), 2u);
    // There is no caption, so the text row's entry is empty and oCaption is null; the bitmap sits
    // in entry 1.
    EXPECT_EQ(natural->oCaptions[0], nullptr);
    auto part = AsStatic(natural->oCaptions[1]);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->type, XBPSTATIC_TYPE_BITMAP);
    EXPECT_EQ(part->caption, Value(BITMAP_FACTORY));
    EXPECT_EQ(part->baseColorBG(), Value(SYSCLR_TRANSPARENT));
    EXPECT_EQ(natural->oCaption, nullptr);
    // The face shows no caption of its own when the bitmap row is filled.
    EXPECT_EQ(natural->drawingArea->caption, Value(""));

    // At another size it is scaled.
    auto scaled = rt::New<KvPushButton>();
    scaled->Bitmap = BITMAP_FACTORY;
    scaled->bitmapSize = Value::list({16, 16});
    scaled->create(area, {}, Point{50, 0}, Size{30, 20});
    // Traced with a 16 by 16 bitmap: 16 + 10 = 26 is less than the width of 30, which stays, and
    // more than the height of 20, which grows to 26.
    EXPECT_EQ(scaled->aSize, (Size{30, 26}));
    ASSERT_EQ(scaled->oCaptions.size(), 2u);
    ASSERT_TRUE(scaled->oCaptions[1]);
    EXPECT_EQ(scaled->oCaptions[1]->currentSize(), (Size{16, 16}));
    auto scaledPart = AsStatic(scaled->oCaptions[1]);
    EXPECT_FALSE(scaledPart && scaledPart->caption == Value(BITMAP_FACTORY)) << "not the plain bitmap static";
}

TEST_F(PushButtonCreate, IconRowIsNeitherMeasuredNorGrowsTheButton)
{
    auto area = Area();
    auto b = rt::New<KvPushButton>();
    b->Icon = ICON_FACTORY;
    b->create(area, {}, Point{0, 0}, Size{30, 20});
    // create writes the icon row's size back into iconSize, and the part in entry 2 takes that
    // size.
    EXPECT_EQ(SizeOf(b->iconSize), (Size{2, 2}));
    EXPECT_EQ(b->aSize, (Size{30, 20}));
    ASSERT_EQ(b->oCaptions.size(), 3u);
    ASSERT_TRUE(b->oCaptions[2]);
    EXPECT_EQ(b->oCaptions[2]->currentSize(), (Size{2, 2}));
}

TEST_F(PushButtonCreate, AutoSizeGrowsTheButtonToItsText)
{
    auto area = Area();
    // A KvStatic with autoSize measures the caption first, so the expected sizes follow the text's
    // real size in the current font.
    auto probe = rt::New<kv::KvStatic>();
    probe->autoSize = true;
    probe->caption = "Measure me";
    probe->create(area, {}, Point{0, 0}, Size{0, 0}, {}, false);
    const Size text = probe->currentSize();
    probe->destroy();
    ASSERT_GT(text.w, 20);

    auto b = rt::New<KvPushButton>();
    b->autoSize = true;
    b->caption = "Measure me";
    b->create(area, {}, Point{0, 0}, Size{0, 0});
    // Traced: a measured text of w by h makes a button asked at 0 by 0 come out at w + 10 by h +
    // 10, with its text row at w - 1 by h - 1.
    EXPECT_EQ(b->aSize, (Size{text.w + 10, text.h + 10}));
    EXPECT_EQ(SizeOf(b->aCaptions()[0].size), (Size{text.w - 1, text.h - 1}));

    // A text that fits leaves the button as it is.
    auto roomy = rt::New<KvPushButton>();
    roomy->autoSize = true;
    roomy->caption = "Measure me";
    roomy->create(area, {}, Point{0, 50}, Size{300, 60});
    EXPECT_EQ(roomy->aSize, (Size{300, 60}));
    EXPECT_EQ(roomy->currentSize(), (Size{300, 60}));

    // Without a text part nothing is measured against it.
    auto picture = rt::New<KvPushButton>();
    picture->autoSize = true;
    picture->Bitmap = BITMAP_FACTORY;
    picture->create(area, {}, Point{0, 150}, Size{0, 0});
    EXPECT_EQ(picture->oCaption, nullptr);
    // The bitmap alone sets the size: 32 + 10 each way.
    EXPECT_EQ(picture->currentSize(), (Size{42, 42}));
}

// A colour or font given to a made button leaves its size alone: an
// auto-sized button kept fitting its caption in one line of the native
// button's font, and its face was cut to that size.
TEST_F(PushButtonCreate, ColoursAndFontGivenLaterKeepTheSizeAndTheWholeFace)
{
    auto area = Area();
    struct Case {
        const char* name;
        const char* caption;
        bool autoSize;
        Size size;
    } cases[] = {
        {"two lines, auto-sized", "Multi-Line Text\rAutoSize", true, {0, 0}},
        {"one line, auto-sized", "Single Line Text - AutoSize", true, {0, 0}},
        {"auto-sized with room to spare", "OK", true, {200, 60}},
        {"fixed size", "Single Line Text", false, {60, 40}},
    };
    const std::vector<std::pair<const char*, std::function<void(KvPushButton&)>>> changes = {
        {"foreground", [](KvPushButton& b) { b.setColorFG(GRA_CLR_BLUE); }},
        {"background", [](KvPushButton& b) { b.setColorBG(GRA_CLR_RED); }},
        {"font", [](KvPushButton& b) { b.setFontCompoundName("14.Arial Bold"); }},
    };
    // Each case gets each change once, on a newly made button that was given a 10-point font at
    // creation.
    for (const Case& c : cases) {
        for (const auto& [what, change] : changes) {
            SCOPED_TRACE(std::string(c.name) + ", " + what);
            auto b = rt::New<KvPushButton>();
            b->autoSize = c.autoSize;
            b->caption = c.caption;
            b->create(area, {}, Point{10, 10}, c.size, {{XBP_PP_COMPOUNDNAME, "10.Arial Bold"}});
            // The size just after create is the reference; the face has to match it both before
            // and after the change.
            const Size made = b->currentSize();
            ASSERT_EQ(b->drawingArea->currentSize(), made);
            change(*b);
            EXPECT_EQ(b->currentSize(), made);
            EXPECT_EQ(b->drawingArea->currentSize(), b->currentSize()) << "the face no longer covers the button";
            EXPECT_EQ(b->caption, Value(c.caption));
            b->destroy();
        }
    }
}

TEST_F(PushButtonCreate, ContentDecidesWhatARowShows)
{
    auto area = Area();
    // In oCaptions, entry 0 is the text row, 1 the bitmap row and 2 the icon row. The list is as
    // long as the last row with content, and it has at least one entry.
    struct Case {
        const char* name;
        Value caption, bitmap, icon;
        std::vector<bool> parts;  // which entries of oCaptions hold a part
        bool textPart;
    } cases[] = {
        {"text and icon", "Go", "", ICON_FACTORY, {true, false, true}, true},
        {"text only", "Go", "", 0, {true}, true},
        {"nothing", "", "", 0, {false}, false},
        {"text in the bitmap row", "Go", "CD", 0, {true, true}, true},
        {"image in the text row", Value(BITMAP_FACTORY), "", 0, {true}, false},
    };
    for (const auto& c : cases) {
        auto b = rt::New<KvPushButton>();
        b->caption = c.caption;
        b->Bitmap = c.bitmap;
        b->Icon = c.icon;
        b->create(area, {}, Point{0, 0}, Size{120, 50});
        ASSERT_EQ(b->oCaptions.size(), c.parts.size()) << c.name;
        for (std::size_t i = 0; i < c.parts.size(); ++i) EXPECT_EQ(bool(b->oCaptions[i]), c.parts[i]) << c.name << i;
        // oCaption is set whenever the caption is not empty, even when the caption is a picture
        // rather than text.
        EXPECT_EQ(bool(b->oCaption), !Empty(c.caption)) << c.name;
        // The check for a text static is made only on the cases whose caption is shown as text.
        if (c.textPart) {
            EXPECT_EQ(AsStatic(b->oCaption)->type, XBPSTATIC_TYPE_TEXT) << c.name;
        }
        b->destroy();
    }
    // A text in the bitmap row is a second text part in the bitmap row's font.
    auto two = rt::New<KvPushButton>();
    two->caption = "Go";
    two->Bitmap = "CD";
    two->bitmapFont = "12.Arial Bold";
    two->bitmapSize = Value::list({40, 20});
    two->create(area, {}, Point{0, 0}, Size{120, 50});
    auto cd = AsStatic(two->oCaptions[1]);
    ASSERT_TRUE(cd);
    EXPECT_EQ(cd->caption, Value("CD"));
    EXPECT_EQ(cd->XbpStatic::setFontCompoundName(), Value("12.Arial Bold"));
    EXPECT_EQ(two->drawingArea->caption, Value(""));
}

// A caption shows a line for each part between carriage returns, each line
// centred across the button and the lines together centred from top to bottom.
// (A line feed alone is drawn as the text static draws it: not asserted here.)
TEST_F(PushButtonCreate, TextWithACarriageReturnShowsALineForEachPart)
{
    auto area = Area();
    struct Case {
        const char* text;
        int lines;  // 0: not asserted
    } cases[] = {{"One line", 1}, {"Two\rlines", 2}, {"Three\rshort\rlines", 3}, {"Line\nfeed only", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto b = Button(area, KV_DEFAULT, {120, 56}, c.text);
        kvtest::PumpNative();
        const kvtest::Picture face = kvtest::Grab(b->drawingArea);
        // Rows and columns with text in them, inside the frame lines.
        auto dark = [&](int x, int y) {
            const Rgb p = face.at(x, y);
            return p.r + p.g + p.b < 200;
        };
        // Six pixels are left out on each side so that the frame lines are not taken for ink.
        const int inset = 6;
        std::vector<std::pair<int, int>> bands;  // from the top: first and last row
        int left = face.w, right = -1;
        // y runs from high to low, that is, from the top of the picture down. A dark row starts a
        // new band unless the row just above it ended the previous band.
        for (int y = face.h - 1 - inset; y >= inset; --y) {
            bool text = false;
            for (int x = inset; x < face.w - inset; ++x)
                if (dark(x, y)) {
                    text = true;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            if (text && (bands.empty() || bands.back().second != y + 1)) bands.emplace_back(y, y);
            else if (text) bands.back().second = y;
        }
        // At least one band must be found; the number of lines is checked only for the cases that
        // give one.
        ASSERT_FALSE(bands.empty()) << "no caption shown";
        if (c.lines) {
            EXPECT_EQ(int(bands.size()), c.lines) << "lines shown";
        }
        // above is the gap from the top edge to the first band, and below the gap from the bottom
        // edge to the last band. They may differ by at most 2 pixels, and so may the left and
        // right gaps.
        const int above = face.h - 1 - bands.front().first, below = bands.back().second;
        EXPECT_NEAR(above, below, 2) << "not centred from top to bottom";
        EXPECT_NEAR(left, face.w - 1 - right, 2) << "not centred across";
        b->destroy();
    }
}

// An auto-sized button trims its text row a pixel inside the measured text:
// the lines still stand whole, none of them broken in two.
TEST_F(PushButtonCreate, AutoSizedLinesStayWholeInTheTrimmedRow)
{
    auto area = Area();
    struct Case {
        const char* text;
        const char* font;
        int type;
        int lines;
    } cases[] = {
        {"Multi-Line Text\rAutoSize", "10.Arial Bold", KV_DEFAULT, 2},
        {"Multiple\rLine Text\r(Flyover)", "12.Arial Bold", KV_FLYOVER, 3},
        {"Two words\rand more words", "9.Arial", KV_RAISED, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const rt::PresParams pp = {{XBP_PP_COMPOUNDNAME, c.font}};
        auto probe = rt::New<kv::KvStatic>();
        probe->autoSize = true;
        probe->caption = c.text;
        probe->create(area, {}, Point{0, 0}, Size{0, 0}, pp, false);
        const Size text = probe->currentSize();
        probe->destroy();

        auto b = rt::New<KvPushButton>();
        b->type = c.type;
        b->autoSize = true;
        b->caption = c.text;
        b->create(area, {}, Point{10, 10}, Size{0, 0}, pp);
        // The trimmed row is one pixel smaller than the measured text each way.
        ASSERT_EQ(SizeOf(b->aCaptions()[0].size), (Size{text.w - 1, text.h - 1}));
        auto part = AsStatic(b->oCaption);
        ASSERT_TRUE(part);
        ASSERT_EQ(part->childList().size(), 1u) << "the centred text is held by an inner static";
        // The inner static still gets the whole measured height, so no line had to wrap.
        EXPECT_EQ(part->childList()[0]->currentSize().h, text.h) << "a line was broken in two";

        kvtest::PumpNative();
        const kvtest::Picture face = kvtest::Grab(b->drawingArea);
        int bands = 0;
        bool inBand = false;
        // Inside the frame lines.
        for (int y = 3; y < face.h - 3; ++y) {
            bool ink = false;
            for (int x = 3; x < face.w - 3 && !ink; ++x) {
                const Rgb p = face.at(x, y);
                ink = p.r + p.g + p.b < 200;
            }
            bands += ink && !inBand;
            inBand = ink;
        }
        EXPECT_EQ(bands, c.lines) << "lines shown";
        b->destroy();
    }
}

TEST_F(PushButtonCreate, FrameLinesOfEachLookAndBackground)
{
    auto area = Area();
    const Value nil;
    struct Case {
        const char* name;
        int type;
        PresParams pp;
        int face;
        std::vector<Value> lines;  // in FrameLine order; NIL: not made
        bool border;
        int status;
    } cases[] = {
        {"raised on red", KV_RAISED, {{XBP_PP_FGCLR, 0}, {XBP_PP_BGCLR, GRA_CLR_RED}}, GRA_CLR_RED,
         {-55, GRA_CLR_RED, -55, GRA_CLR_RED, -52, GRA_CLR_DARKPINK, -52, GRA_CLR_DARKPINK}, true, 1},
        {"raised on white", KV_RAISED, {{XBP_PP_BGCLR, GRA_CLR_WHITE}}, GRA_CLR_WHITE,
         {-55, 0, -55, 0, -52, GRA_CLR_DARKGRAY, -52, GRA_CLR_DARKGRAY}, true, 1},
        {"raised, no background", KV_RAISED, {}, SYSCLR_FACE, {-55, -53, -55, -53, -52, -52, -52, -52}, true, 1},
        {"raised on pale grey", KV_RAISED, {{XBP_PP_BGCLR, GRA_CLR_PALEGRAY}}, GRA_CLR_PALEGRAY,
         {-55, 15, -55, 15, -52, -52, -52, -52}, true, 1},
        {"raised on an RGB colour", KV_RAISED, {{XBP_PP_BGCLR, RgbColor(1, 2, 3)}}, RgbColor(1, 2, 3),
         {-55, RgbColor(1, 2, 3), -55, RgbColor(1, 2, 3), -52, -52, -52, -52}, true, 1},
        {"3D on red", KV_3D, {{XBP_PP_BGCLR, GRA_CLR_RED}}, GRA_CLR_RED,
         {-55, GRA_CLR_RED, -55, GRA_CLR_RED, -52, -39, -52, -39}, true, 1},
        {"default", KV_DEFAULT, {}, SYSCLR_FACE, {-55, -53, -55, -53, -52, -39, -52, -39}, true, 1},
        {"flat", KV_FLAT, {}, SYSCLR_FACE, {nil, nil, nil, nil, nil, nil, nil, nil}, false, 3},
    };
    // Only the raised and 3D looks take line colours from the background given. The flat look
    // makes no lines, has no border and has status 3; every other look here has a border and
    // status 1.
    for (const auto& c : cases) {
        auto b = Button(area, c.type, {80, 30}, "OK", c.pp);
        // nColorBG is the face colour: the background given, or SYSCLR_FACE when none is given.
        EXPECT_EQ(b->nColorBG(), c.face) << c.name;
        EXPECT_EQ(LineColours(*b), c.lines) << c.name;
        EXPECT_EQ(b->border, c.border) << c.name;
        EXPECT_EQ(b->status, c.status) << c.name;
        b->destroy();
    }
    // A plain button without a border has no frame either.
    auto plain = rt::New<KvPushButton>();
    plain->border = false;
    plain->caption = "OK";
    plain->create(area, {}, Point{0, 0}, Size{80, 30});
    EXPECT_EQ(LineColours(*plain), std::vector<Value>(8, nil));
}

TEST_F(PushButtonCreate, FrameLinesLieAlongTheEdges)
{
    auto area = Area();
    // A 3D button, 80 by 30, on which all eight lines are made.
    auto b = Button(area, KV_3D, {80, 30});
    struct Case {
        FrameLine line;
        Point pos;
        Size size;
    } cases[] = {
        {kv::HighlightLeft, {0, 1}, {1, 29}},     {kv::DarkShadowLeft, {1, 1}, {1, 28}},
        {kv::HighlightTop, {1, 29}, {78, 1}},     {kv::DarkShadowTop, {1, 28}, {77, 1}},
        {kv::ShadowBottom, {1, 1}, {78, 1}},      {kv::DarkShadowBottom, {0, 0}, {80, 1}},
        {kv::ShadowRight, {78, 1}, {1, 30}},      {kv::DarkShadowRight, {79, 0}, {1, 31}},
    };
    // Each line is a child of the face. The outer lines lie on the edges (column 0, row 0, row 29,
    // and column 79 = 80 - 1), and the inner lines lie one pixel further in.
    for (const auto& c : cases) {
        const auto& line = b->frameLine(c.line);
        EXPECT_EQ(line->setParent(), PartRef(b->drawingArea)) << int(c.line);
        EXPECT_EQ(line->currentPos(), c.pos) << int(c.line);
        EXPECT_EQ(line->currentSize(), c.size) << int(c.line);
    }
}

TEST_F(PushButtonCreate, FlyoverTakesItsParentsBackground)
{
    // The area behind is cyan, so the parent's background can be told apart from the defaults.
    auto area = Area({400, 300}, GRA_CLR_CYAN);
    const Value parent = GRA_CLR_CYAN, nil;
    struct Case {
        const char* name;
        PresParams pp;
        // The parent's background is appended after whatever presentation parameters the caller
        // gave, even after a background of the button's own.
        PresParams want;
    } cases[] = {
        {"none", {}, {{XBP_PP_BGCLR, parent}}},
        {"a background without colour", {{XBP_PP_BGCLR, nil}}, {{XBP_PP_BGCLR, parent}}},
        {"a background of its own", {{XBP_PP_FGCLR, 3}, {XBP_PP_BGCLR, 15}},
         {{XBP_PP_FGCLR, 3}, {XBP_PP_BGCLR, 15}, {XBP_PP_BGCLR, parent}}},
    };
    for (const auto& c : cases) {
        auto b = Button(area, KV_FLYOVER, {80, 30}, "OK", c.pp);
        EXPECT_EQ(b->presParam(), c.want) << c.name;
        EXPECT_EQ(b->status, 3) << c.name;
        EXPECT_FALSE(b->border) << c.name;
        // Four lines: the left one in the parent's background, the others in the face colour.
        const Value face = b->nColorBG();
        EXPECT_EQ(LineColours(*b), (std::vector<Value>{parent, nil, face, nil, nil, face, nil, face})) << c.name;
        b->destroy();
    }
}

TEST_F(PushButtonCreate, EveryPartOfTheFaceCarriesTheMouseCallbacks)
{
    auto area = Area();
    auto b = rt::New<KvPushButton>();
    b->type = KV_3D;
    b->caption = "Two\rlines";  // a centred text static with a static inside
    b->Icon = ICON_FACTORY;
    b->create(area, {}, Point{0, 0}, Size{120, 60});
    int parts = 0, grandchildren = 0;
    // Each direct part of the face, and each part inside one, must carry motion, lbDown and lbUp.
    for (const PartRef& child : b->drawingArea->childList()) {
        ++parts;
        EXPECT_TRUE(child->motion && child->lbDown && child->lbUp) << child->className();
        for (const PartRef& g : child->childList()) {
            ++grandchildren;
            EXPECT_TRUE(g->motion && g->lbDown && g->lbUp) << g->className();
        }
    }
    // Two content parts, the text and the icon, plus the eight frame lines.
    EXPECT_EQ(parts, 2 + 8);
    EXPECT_GE(grandchildren, 1);
}

TEST_F(PushButtonCreate, ConfigureKeepsTheRowsAndLengthensTheCaptionList)
{
    auto area = Area();
    auto b = rt::New<KvPushButton>();
    b->caption = "First";
    b->captionPos = Value::list({1, 1});
    b->create(area, {}, Point{0, 0}, Size{100, 30});
    ASSERT_EQ(b->oCaptions.size(), 1u);
    PartRef first = b->oCaption;
    b->caption = "Second";  // read only while the row is empty
    // Configuring again keeps the create status and appends one entry to oCaptions each time: 1,
    // then 2, then 3.
    b->configure(area, {}, Point{0, 0}, Size{100, 30});
    EXPECT_EQ(b->XbpWindow::status(), XBP_STAT_CREATE);
    ASSERT_EQ(b->oCaptions.size(), 2u);
    // The first text part is replaced by a new one that keeps the old text, and the old part falls
    // back to init status.
    EXPECT_NE(b->oCaptions[0], first);
    EXPECT_EQ(b->oCaptions[1], nullptr);
    EXPECT_EQ(AsStatic(b->oCaption)->caption, Value("First"));
    // The caller's (1,1) comes out as (4,5), just as it does on create.
    EXPECT_EQ(PosOf(b->aCaptions()[0].pos), (Point{4, 5}));
    EXPECT_EQ(first->XbpWindow::status(), XBP_STAT_INIT);
    b->configure(area, {}, Point{0, 0}, Size{100, 30});
    EXPECT_EQ(b->oCaptions.size(), 3u);
}

// The button is made hidden and shown once whole at the end: it ends up as
// its visible argument (or init's) says, its face and parts with it.
TEST_F(PushButtonCreate, EndsShownOrHiddenAsAsked)
{
    auto area = Area({200, 100}, GRA_CLR_WHITE);
    const struct {
        const char* name;
        std::optional<bool> initVisible, createVisible;
        bool shown;
    } cases[] = {
        {"by default", {}, {}, true},
        {"create hidden", {}, false, false},
        {"init hidden", false, {}, false},
        {"init hidden, create shown", false, true, true},
    };
    for (const auto& c : cases) {
        auto b = rt::New<KvPushButton>();
        // init is called only when the case gives it a visible argument; when create is also given
        // one, create's argument decides.
        if (c.initVisible) b->init(area, {}, Point{10, 10}, Size{80, 40}, {}, c.initVisible);
        b->type = KV_3D;
        b->caption = "OK";
        b->create(area, {}, Point{10, 10}, Size{80, 40}, {}, c.createVisible);
        EXPECT_EQ(b->isVisible(), c.shown) << c.name;
        EXPECT_EQ(b->drawingArea->isVisible(), c.shown) << c.name << ": the face follows its button";
        // The face's colour, not the white beneath, in the middle of the button.
        kvtest::PumpNative();
        // The point (50,30) lies inside the 80 by 40 button placed at (10,10), so it shows the
        // face while the button is shown and white otherwise.
        const Rgb middle = kvtest::Pixel(area, 50, 30);
        EXPECT_EQ(middle == ColorRgb(GRA_CLR_WHITE), !c.shown) << c.name;
        if (!c.shown) {
            // A button that was hidden and is shown later paints its face too.
            b->show();
            kvtest::PumpNative();
            EXPECT_NE(kvtest::Pixel(area, 50, 30), ColorRgb(GRA_CLR_WHITE)) << c.name << ": shown later";
        }
        b->destroy();
    }
}

// A caption is drawn by the face it lies on, in its own font, and goes when
// hidden. The face shows no text of its own on a button with a bitmap.
TEST_F(PushButtonCreate, CaptionsAreDrawnOnTheFaceInTheirOwnFont)
{
    auto area = Area({300, 120});
    // The rows of ink in the caption's part of the face (right of the bitmap,
    // inside the frame).
    auto inkRows = [&](const kv::KvPushButtonRef& b) {
        kvtest::PumpNative();
        const kvtest::Picture face = kvtest::Grab(b->drawingArea);
        int top = -1, bottom = -1;
        for (int y = 4; y < face.h - 4; ++y)
            for (int x = 60; x < face.w - 4; ++x) {
                const Rgb c = face.at(x, y);
                if (int(c.r) + c.g + c.b > 200) continue;
                if (bottom < 0) bottom = y;
                top = y;
            }
        return bottom < 0 ? 0 : top - bottom + 1;
    };
    auto make = [&](const std::string& font) {
        auto b = rt::New<KvPushButton>();
        b->caption = "Www";
        // The caption starts at x 60, to the right of the bitmap, so inkRows sees only the
        // caption.
        b->captionPos = Value::list({60, 5});
        b->captionFont = font;
        b->Bitmap = BITMAP_FACTORY;
        b->create(area, {}, Point{10, 10}, Size{240, 60});
        return b;
    };
    auto plain = make("");
    ASSERT_TRUE(plain->oCaption);
    EXPECT_EQ(plain->drawingArea->caption, Value(""));
    const int plainRows = inkRows(plain);
    EXPECT_GT(plainRows, 5) << "the caption shows";
    plain->oCaption->hide();
    EXPECT_EQ(inkRows(plain), 0) << "and goes when hidden";
    plain->oCaption->show();
    EXPECT_EQ(inkRows(plain), plainRows);
    plain->destroy();

    auto large = make("28.Arial");
    // A 28-point font must cover more than twice as many rows as the default font.
    EXPECT_GT(inkRows(large), plainRows * 2) << "in the caption's own font";
    large->destroy();

    // The picture rows too: the bitmap at its own size and an icon.
    auto pictures = rt::New<KvPushButton>();
    pictures->Bitmap = BITMAP_FACTORY;
    pictures->Icon = ICON_FOLDER;
    pictures->iconPos = Value::list({60, 5});
    pictures->iconSize = Value::list({32, 32});
    pictures->create(area, {}, Point{10, 10}, Size{120, 50});
    ASSERT_EQ(pictures->oCaptions.size(), 3u);
    // Entries 1 and 2 are the bitmap and the icon.
    for (std::size_t i : {1u, 2u}) {
        const PartRef part = pictures->oCaptions[i];
        ASSERT_TRUE(part) << i;
        const Point at = part->currentPos();
        const Size size = part->currentSize();
        auto shownRows = [&] {
            kvtest::PumpNative();
            const kvtest::Picture face = kvtest::Grab(pictures->drawingArea);
            // The pixel two to the right of the part, halfway up, is taken as the face's plain
            // colour. A row counts when any of its pixels inside the part differs from that
            // colour.
            const Rgb plain = face.at(at.x + size.w + 2, at.y + size.h / 2);
            int rows = 0;
            for (int y = at.y; y < at.y + size.h; ++y)
                for (int x = at.x; x < at.x + size.w; ++x)
                    if (!(face.at(x, y) == plain)) {
                        ++rows;
                        break;
                    }
            return rows;
        };
        // A shown picture fills more than half its rows; a hidden one fills none.
        EXPECT_GT(shownRows(), size.h / 2) << i;
        part->hide();
        EXPECT_EQ(shownRows(), 0) << i;
        part->show();
    }
}

// A text naming a picture file (in any letter case) shows the picture; a
// button told to keep its captions as text shows the word, and a number
// stays a picture there too.
TEST_F(PushButtonCreate, TextCaptionsStayWordsBesideFilesOfTheirNames)
{
    kvtest::CurrentFolderScope here;
    // A picture file named go, 200 by 100, is written into the folder the scope makes current.
    kvtest::WritePicture(here / "go", 200, 100);

    auto area = Area();
    struct Case {
        const char* name;
        Value caption;
        bool asText;
        bool textPart;
        Size size;
    } cases[] = {
        {"a picture's name", "Go", false, false, {210, 110}},
        {"kept as text", "Go", true, true, {80, 30}},
        {"a number kept as text", Value(BITMAP_FACTORY), true, false, {80, 42}},
    };
    // Traced: "Go" finds the file go, and the button grows to 200 + 10 by 100 + 10. Kept as text,
    // the word fits in 80 by 30. A number stays the 32 by 32 bitmap, so only the height grows, to
    // 32 + 10 = 42.
    for (const auto& c : cases) {
        auto b = rt::New<KvPushButton>();
        b->caption = c.caption;
        b->textCaptions = c.asText;
        b->create(area, {}, Point{0, 0}, Size{80, 30});
        ASSERT_TRUE(b->oCaption) << c.name;
        const auto part = AsStatic(b->oCaption);
        // A text part has to be a text static whose caption is exactly the caption given.
        EXPECT_EQ(part && part->type == XBPSTATIC_TYPE_TEXT && part->caption == c.caption, c.textPart) << c.name;
        EXPECT_EQ(b->currentSize(), c.size) << c.name;
        b->destroy();
    }
}
