/*
 * Tests XbpMLE, a multi-line edit. Enter inserts a line end held as CR LF, and an application
 * event loop sees queued keys before the field does. Data-link text round trips, keys change only
 * an editable field, and turning off horizontal scrolling wraps long lines. Marked positions count
 * characters, with a line end taking two.
 */
#include <gtest/gtest.h>

#include "ControlWindow.h"
#include "gui/XbpMLE.h"

using namespace rt;
using kvtest::ControlWindow;
using kvtest::MakePart;

TEST(XbpMLE, EnterInsertsALineAndTheTextHoldsCrLf)
{
    ControlWindow w;
    auto mle = MakePart<XbpMLE>(w.da, {10, 10}, {300, 150}, [](XbpMLE& m) {
        m.horizScroll = false;
        m.tabstop = true;
    });
    SetAppFocus(mle);
    kvtest::SendText("first");
    kvtest::SendKey(KEY_ENTER);
    kvtest::SendText("second");
    kvtest::DispatchFor(60);
    EXPECT_EQ(mle->editBuffer(), "first\r\nsecond");
    // Typing sets the changed flag; setData from the link clears it, as at 950.
    EXPECT_TRUE(mle->changed());
}

TEST(XbpMLE, LoopSeesEnterAndEscBeforeTheFieldDoes)
{
    ControlWindow w;
    auto mle = MakePart<XbpMLE>(w.da, {10, 10}, {300, 150});
    SetAppFocus(mle);
    kvtest::SendText("a");
    kvtest::SendKey(KEY_ESC);
    kvtest::SendKey(KEY_ENTER);
    // A loop of the editor's shape: Esc stops it before dispatching, Enter goes on to the field.
    Value mp1, mp2;
    PartRef target;
    bool escaped = false;
    // Events are taken one at a time: "a" goes on to the field, Esc is kept by the loop, and Enter
    // stays queued for the later dispatch, so the buffer ends as "a\r\n". A 0 event ends the loop.
    for (int n; !escaped && (n = AppEvent(mp1, mp2, target, 10)) != 0;) {
        if (n == EVENT_KEYBOARD && mp1.toInt() == KEY_ESC) {
            escaped = true;
            break;
        }
        if (target) target->handleEvent(n, mp1, mp2);
    }
    EXPECT_TRUE(escaped);
    kvtest::DispatchFor(30);
    EXPECT_EQ(mle->editBuffer(), "a\r\n");
}

TEST(XbpMLE, SetDataFromDataLinkKeepsParagraphsAndGetDataWritesBack)
{
    ControlWindow w;
    Value text = "one\r\ntwo\r\n\r\nfour";
    auto mle = MakePart<XbpMLE>(w.da, {10, 10}, {300, 150}, [&](XbpMLE& m) {
        m.dataLink = Value(Block([&](const Array& args) {
            if (!args.empty() && !args[0].isNil()) text = args[0];
            return text;
        }));
    });
    mle->setData();
    EXPECT_EQ(mle->editBuffer(), "one\r\ntwo\r\n\r\nfour");
    EXPECT_FALSE(mle->changed());
    // Marks positions 1 to 3; typing then replaces the marked text.
    mle->setMarked(1, 4);  // "one"
    SetAppFocus(mle);
    kvtest::SendText("1");
    kvtest::DispatchFor(30);
    // getData also writes the edited text back through the data link.
    EXPECT_EQ(mle->getData().text(), "1\r\ntwo\r\n\r\nfour");
    EXPECT_EQ(text.text(), "1\r\ntwo\r\n\r\nfour");
}

// The keys reach the field (its keyboard callback sees them) and change only an editable one.
TEST(XbpMLE, ReadOnlyFieldKeepsItsText)
{
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable" : "read-only");
        ControlWindow w;
        auto mle = MakePart<XbpMLE>(w.da, {10, 10}, {300, 150}, [&](XbpMLE& m) { m.editable = editable; });
        mle->setData("fixed");
        std::vector<int> keys;
        mle->keyboard = [&](const Value& key, const Value&, XbpWindow*) { keys.push_back(key.toInt()); };
        SetAppFocus(mle);
        kvtest::SendText("xyz");
        kvtest::SendKey(KEY_ENTER);
        // Waits until all four keys reached the keyboard callback, in both the read-only and the
        // editable case.
        EXPECT_TRUE(kvtest::RunUntil([&] { return keys.size() == 4; })) << keys.size() << " keys reached the field";
        EXPECT_EQ(keys, (std::vector<int>{'x', 'y', 'z', KEY_ENTER}));
        if (editable) {
            EXPECT_NE(mle->editBuffer().find("xyz"), std::string::npos) << mle->editBuffer();
        } else {
            EXPECT_EQ(mle->editBuffer(), "fixed");
        }
    }
}

TEST(XbpMLE, WithoutHorizontalScrollingLongLinesWrap)
{
    ControlWindow w;
    // Black text on white, so ink pixels are dark.
    const PresParams pp = {{XBP_PP_FGCLR, GRA_CLR_BLACK}, {XBP_PP_BGCLR, GRA_CLR_WHITE}};
    auto make = [&](bool horizScroll, int x) {
        auto m = std::make_shared<XbpMLE>();
        m->horizScroll = horizScroll;
        m->vertScroll = false;
        m->border = false;
        m->create(w.da, {}, Point{x, 10}, Size{120, 120}, pp);
        m->setData("wrap wrap wrap wrap wrap wrap wrap wrap wrap wrap");
        return m;
    };
    auto wrapped = make(false, 10);
    auto single = make(true, 200);
    kvtest::PumpNative();
    // Rows with ink in the upper part (the lower part may hold a scroll bar).
    auto inkedRows = [](const PartRef& p) {
        int rows = 0;
        // Counts pixel rows in y 30 to 119 holding any pixel whose summed RGB is under 200.
        for (int y = 30; y < 120; ++y)
            for (int x = 0; x < 100; ++x) {
                Rgb c = kvtest::Pixel(p, x, y);
                if (c.r + c.g + c.b < 200) {
                    ++rows;
                    break;
                }
            }
        return rows;
    };
    int wrappedRows = inkedRows(wrapped), singleRows = inkedRows(single);
    // Wrapping spreads one long line over several lines, so it must ink more than twice the rows
    // of the unwrapped field.
    EXPECT_GT(wrappedRows, 2 * singleRows) << wrappedRows << " inked rows against " << singleRows;
}

TEST(XbpMLE, PositionsCountCharactersAndLineEndsTwo)
{
    ControlWindow w;
    auto mle = MakePart<XbpMLE>(w.da, {10, 10}, {300, 150}, [](XbpMLE& m) { m.tabstop = true; });
    const std::string smile = "\xF0\x9F\x98\x80";  // past U+FFFF: two units to Qt, one character
    struct Case {
        int from, to;
        const char* after;
    };
    // In "a", smile, CR, LF, "b" the positions are 1 to 5, and the end of a mark is exclusive:
    // 2..3 is the smile, 5..6 is "b", and 1..6 is everything.
    const Case cases[] = {
        {2, 3, "aZ\r\nb"},                          // the smile
        {5, 6, "a\xF0\x9F\x98\x80\r\nZ"},           // CR and LF are positions 3 and 4
        {1, 6, "Z"},
    };
    SetAppFocus(mle);
    for (const Case& c : cases) {
        // Each case starts from the same text, since the previous one changed it.
        mle->setData("a" + smile + "\r\nb");
        mle->setMarked(c.from, c.to);
        kvtest::SendText("Z");
        kvtest::DispatchFor(30);
        EXPECT_EQ(mle->editBuffer(), c.after) << c.from << ".." << c.to;
    }
}
