/*
 * Drives single-line entry fields through the runtime's event queue and checks what reaches the
 * edit buffer, the marked range, the changed flag, the keyboard callback and the data link. Each
 * test builds a ControlWindow, makes a field on its drawing area and sends text or keys, which
 * take effect only once kvtest::DispatchFor runs the loop. Positions are one-based and count
 * characters as Len does, so the end of a text is Len + 1. Two tests compare grabbed pixels for
 * alignment and for long text, and one checks that dropped text is refused.
 */
#include <gtest/gtest.h>

#include "ControlWindow.h"
#include "DropText.h"
#include "gui/XbpSLE.h"
#include "sys/Strings.h"

using namespace rt;
using kvtest::ControlWindow;
using kvtest::MakePart;

namespace {

// Returns a tab-stop field with the given buffer length that already holds the application focus,
// so that SendText in a test types into it; the short dispatch lets the focus change settle before
// anything is sent.
std::shared_ptr<XbpSLE> FocusedField(const ControlWindow& w, int bufferLength = 32)
{
    auto field = MakePart<XbpSLE>(w.da, {10, 100}, {200, 22}, [&](XbpSLE& f) {
        f.tabstop = true;
        f.bufferLength = bufferLength;
    });
    SetAppFocus(field);
    kvtest::DispatchFor(10);
    return field;
}

}  // namespace

TEST(XbpSLE, TypedTextArrivesThroughTheQueueAndCountsAsAChange)
{
    ControlWindow w;
    auto field = FocusedField(w);
    field->setData("start");
    EXPECT_FALSE(field->changed());
    field->setMarked(Value::list({1, 6}));  // the whole text: typing replaces it
    kvtest::SendText("Hello, World");
    EXPECT_EQ(field->editBuffer(), "start") << "nothing reaches the field before the loop dispatches";
    kvtest::DispatchFor(50);
    EXPECT_EQ(field->editBuffer(), "Hello, World");
    EXPECT_TRUE(field->changed());
    // Setting data from code, even an empty string, clears the changed flag that typing set.
    field->setData("");
    EXPECT_FALSE(field->changed());
}

TEST(XbpSLE, KeyboardCallbackSeesEveryKeyAfterTheFieldTookIt)
{
    ControlWindow w;
    auto field = FocusedField(w);
    std::vector<int> seen;
    std::vector<std::string> buffers;
    field->keyboard = [&](const Value& key, const Value&, XbpWindow* self) {
        seen.push_back(key.toInt());
        buffers.push_back(static_cast<XbpSLE*>(self)->editBuffer());
    };
    kvtest::SendText("a1b2");
    kvtest::SendKey(KEY_BACKSPACE);
    kvtest::DispatchFor(50);
    // Each character of SendText arrives as its own key code, in order, followed by the separately
    // sent backspace.
    EXPECT_EQ(seen, (std::vector<int>{'a', '1', 'b', '2', KEY_BACKSPACE}));
    EXPECT_EQ(field->editBuffer(), "a1b");
    // A callback that reads the field sees its own key in it.
    EXPECT_EQ(buffers, (std::vector<std::string>{"a", "a1", "a1b", "a1b2", "a1b"}));
}

TEST(XbpSLE, PostedEndKeyMovesTheCaretAndRunsTheCallback)
{
    ControlWindow w;
    auto field = FocusedField(w);
    std::vector<int> seen;
    field->keyboard = [&](const Value& key, const Value&, XbpWindow*) { seen.push_back(key.toInt()); };
    field->setData("abcdef");
    // Marking (1, 1) puts the caret before the first character; after END on the six-character
    // text both ends sit at 7, which is Len + 1.
    field->setMarked(1, 1);
    EXPECT_EQ(field->queryMarked().at(0).toInt(), 1);
    // A key posted straight to the field gets the same handling as a typed one: it moves the caret
    // and reaches the keyboard callback.
    PostAppEvent(EVENT_KEYBOARD, KEY_END, {}, field);
    kvtest::DispatchFor(30);
    EXPECT_EQ(seen, std::vector<int>{KEY_END});
    EXPECT_EQ(field->queryMarked().at(0).toInt(), 7);
    EXPECT_EQ(field->queryMarked().at(1).toInt(), 7);
}

TEST(XbpSLE, KeyboardBufferTypesIntoTheFocusedFieldAfterWhatIsQueued)
{
    ControlWindow w;
    // A buffer length of 80 leaves room for the path plus the appended text.
    auto field = FocusedField(w, 80);
    // This field never gets the focus, so it stays empty unless keys leak to the wrong field.
    auto other = MakePart<XbpSLE>(w.da, {10, 50}, {200, 22});
    std::string tail;
    field->keyboard = [&](const Value& key, const Value&, XbpWindow*) {
        // Only codes below 256 are collected, which keeps the END key out of tail, as the expected
        // value shows.
        if (key.toInt() < 256) tail += char(key.toInt());
    };
    field->setData("C:\\Program Files");
    field->setMarked(1, 1);
    // The caret goes to the end first, then the rest of a typed path follows.
    PostAppEvent(EVENT_KEYBOARD, KEY_END, {}, field);
    // Had these characters been handled before the posted END, they would have landed at position
    // 1, in front of the drive letter.
    KEYBOARD("\\NEWDIR");
    kvtest::DispatchFor(60);
    EXPECT_EQ(field->editBuffer(), "C:\\Program Files\\NEWDIR");
    EXPECT_EQ(tail, "\\NEWDIR");
    EXPECT_EQ(other->editBuffer(), "");
    // Non-ASCII characters travel as their codes.
    KEYBOARD("\xC3\xA9!");  // "é!" in UTF-8
    kvtest::DispatchFor(40);
    // The two UTF-8 bytes travel as one character code and are stored back as the same two bytes.
    EXPECT_EQ(field->editBuffer(), "C:\\Program Files\\NEWDIR\xC3\xA9!");
}

TEST(XbpSLE, BufferLengthAndEditableLimitTyping)
{
    ControlWindow w;
    // With a buffer length of 5, the sixth and seventh digits are dropped; the earlier ones are
    // not pushed out.
    auto field = FocusedField(w, 5);
    kvtest::SendText("1234567");
    kvtest::DispatchFor(50);
    EXPECT_EQ(field->editBuffer(), "12345");

    int keys = 0;
    auto fixed = MakePart<XbpSLE>(w.da, {10, 50}, {200, 22}, [](XbpSLE& f) { f.editable = false; });
    fixed->keyboard = [&](const Value&, const Value&, XbpWindow*) { ++keys; };
    fixed->setData("fixed");
    SetAppFocus(fixed);
    kvtest::SendText("xy");
    kvtest::DispatchFor(50);
    EXPECT_EQ(fixed->editBuffer(), "fixed");
    // The read-only field keeps its text, yet the callback still counts both keys.
    EXPECT_EQ(keys, 2) << "a read-only field still reports its keys";
    fixed->setEditable(true);
    // Editing is on again at once; (6, 6) puts the caret after the five letters, so "!" is
    // appended.
    fixed->setMarked(6, 6);
    kvtest::SendText("!");
    kvtest::DispatchFor(30);
    EXPECT_EQ(fixed->editBuffer(), "fixed!");
}

// A character past U+FFFF (two units to Qt) and a combining mark (a character
// of its own, as Len counts it) each take one position.
const std::string kSmile = "\xF0\x9F\x98\x80", kAcute = "e\xCC\x81";

TEST(XbpSLE, PositionsCountCharacters)
{
    struct Case {
        const char* what;
        std::string text;
        int from, to;
        std::string marked;
    };
    const Case cases[] = {
        {"past U+FFFF", "a" + kSmile + "bc", 2, 4, kSmile + "b"},
        {"after it", "a" + kSmile + "bc", 3, 4, "b"},
        {"a letter and its mark", "x" + kAcute + "y", 2, 4, kAcute},
        {"after the mark", "x" + kAcute + "y", 4, 5, "y"},
        {"the whole text", kSmile + kAcute + kSmile, 1, 5, kSmile + kAcute + kSmile},
    };
    ControlWindow w;
    auto field = FocusedField(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->setData(c.text);
        // Marking 1 to Len + 1 covers the whole text; reading back Len + 1 shows the end is stored
        // in characters, not in UTF-8 bytes or UTF-16 units.
        field->setMarked(1, Len(c.text) + 1);
        EXPECT_EQ(field->queryMarked().at(1).toInt(), Len(c.text) + 1) << "the end is Len + 1";
        field->setMarked(c.from, c.to);
        EXPECT_EQ(field->queryMarked().at(0).toInt(), c.from);
        EXPECT_EQ(field->queryMarked().at(1).toInt(), c.to);
        // Typing replaces exactly the marked characters and leaves the caret after the key.
        kvtest::SendText("Z");
        kvtest::DispatchFor(30);
        std::string expected = c.text;
        // The expected text replaces the first byte match of marked; in every listed case that
        // substring occurs only once, so it is exactly the marked range.
        expected.replace(expected.find(c.marked), c.marked.size(), "Z");
        EXPECT_EQ(field->editBuffer(), expected);
        // After one key the caret sits at from + 1, for example 3 after replacing a mark that
        // began at 2.
        EXPECT_EQ(field->queryMarked().at(0).toInt(), c.from + 1);
    }
}

TEST(XbpSLE, BufferLengthCountsCharacters)
{
    ControlWindow w;
    // A buffer length of 4 characters: "ab", the wide character, then "cd" is five characters, so
    // "d" is cut.
    auto field = FocusedField(w, 4);
    struct Case {
        const char* what;
        std::string set, kept;
    };
    const Case cases[] = {
        {"past U+FFFF", "ab" + kSmile + "cd", "ab" + kSmile + "c"},
        {"only past U+FFFF", kSmile + kSmile + kSmile + kSmile + kSmile, kSmile + kSmile + kSmile + kSmile},
        {"marks", kAcute + kAcute + kAcute, kAcute + kAcute},
        {"short enough", kSmile + "a", kSmile + "a"},
    };
    for (const Case& c : cases) {
        field->setData(c.set);
        EXPECT_EQ(field->editBuffer(), c.kept) << c.what;
        // Text cut by setData is the program's own value and does not count as a change.
        EXPECT_FALSE(field->changed()) << c.what;
    }
    // Typing stops at the limit, whatever the characters are.
    field->setData(kSmile + kSmile);
    // The caret goes after the two wide characters; of the four typed characters only two fit (2 +
    // 2 = 4), so "yz" is dropped.
    field->setMarked(3, 3);
    kvtest::SendText("\xC3\xA9xyz");
    kvtest::DispatchFor(50);
    EXPECT_EQ(field->editBuffer(), kSmile + kSmile + "\xC3\xA9x");
    EXPECT_TRUE(field->changed()) << "keys cut at the limit still count as the user's change";
}

TEST(XbpSLE, DataLinkIsReadBySetDataAndWrittenByGetData)
{
    ControlWindow w;
    auto field = FocusedField(w);
    Value linked = "from the link";
    // The block works as getter and setter: a non-nil argument is stored, and the current value is
    // always returned.
    field->dataLink = Value(Block([&](const Array& args) {
        if (!args.empty() && !args[0].isNil()) linked = args[0];
        return linked;
    }));
    // With no argument, setData pulls its value from dataLink.
    field->setData();
    EXPECT_EQ(field->editBuffer(), "from the link");
    // Marks 1 to 14, the whole 13-character text, so typing replaces it.
    field->setMarked(Value::list({1, 14}));
    kvtest::SendText("typed");
    kvtest::DispatchFor(40);
    EXPECT_EQ(linked.text(), "from the link") << "typing alone writes nothing back";
    // getData reads the buffer and passes it to the link, which stores it.
    EXPECT_EQ(field->getData().text(), "typed");
    EXPECT_EQ(linked.text(), "typed");
    // Values of other types show as the runtime writes them.
    field->setData(42);
    EXPECT_EQ(field->editBuffer(), "42");
    field->setData(true);
    // A logical true shows as "T".
    EXPECT_EQ(field->editBuffer(), "T");
}

TEST(XbpSLE, RightAlignedTextIsDrawnAtTheRightEdge)
{
    ControlWindow w;
    const PresParams pp = {{XBP_PP_FGCLR, GRA_CLR_BLACK}, {XBP_PP_BGCLR, GRA_CLR_WHITE}};
    auto make = [&](int align, int y) {
        auto f = std::make_shared<XbpSLE>();
        f->align = align;
        f->border = false;
        // Without a border, any black pixel found can only come from the text.
        f->create(w.da, {}, Point{10, y}, Size{150, 20}, pp);
        f->setData("WW");
        return f;
    };
    auto left = make(XBPSLE_LEFT, 150);
    auto right = make(XBPSLE_RIGHT, 100);
    kvtest::PumpNative();
    // Looks for black in rows 2 through 17 between two columns, both included.
    auto inked = [](const PartRef& p, int x0, int x1) {
        for (int y = 2; y < 18; ++y)
            for (int x = x0; x <= x1; ++x)
                if (kvtest::Pixel(p, x, y) == ColorRgb(GRA_CLR_BLACK)) return true;
        return false;
    };
    // Left text inks the first 31 columns and nothing in the last 50; right text does the reverse
    // within the 150-pixel width.
    EXPECT_TRUE(inked(left, 0, 30));
    EXPECT_FALSE(inked(left, 100, 149));
    EXPECT_TRUE(inked(right, 120, 149));
    EXPECT_FALSE(inked(right, 0, 60));
}

// A text longer than the field shows from its start, as the bar's company
// field must: the same pixels as a field holding only the text's beginning.
TEST(XbpSLE, TextLongerThanTheFieldShowsItsStart)
{
    ControlWindow w;
    const PresParams pp = {{XBP_PP_FGCLR, GRA_CLR_BLACK}, {XBP_PP_BGCLR, GRA_CLR_WHITE},
                           {XBP_PP_COMPOUNDNAME, "9.Arial Bold"}};
    auto make = [&](const char* text, int y) {
        auto f = std::make_shared<XbpSLE>();
        f->create(w.da, {}, Point{10, y}, Size{165, 20}, pp);
        f->setData(text);
        return f;
    };
    auto whole = make(" Company: Korvane Software and more", 150);
    auto start = make(" Company", 100);
    kvtest::PumpNative();
    // Compares columns 2 to 49 in rows 3 to 16 pixel by pixel; the inked count makes sure this
    // area really holds text, so two blank fields cannot pass.
    const kvtest::Picture a = kvtest::Grab(whole), b = kvtest::Grab(start);
    int inked = 0, differ = 0;
    for (int y = 3; y < 17; ++y)
        for (int x = 2; x < 50; ++x) {
            differ += !(a.at(x, y) == b.at(x, y));
            inked += a.at(x, y) == ColorRgb(GRA_CLR_BLACK);
        }
    EXPECT_EQ(differ, 0) << "the long text is not shown from its start";
    EXPECT_GT(inked, 20);
}

// Text dragged from elsewhere and let go over a field stays out of it, as the
// system's own entry fields take none: typing is the only way in, so that a
// date field shows only what its picker gave and no keyboard callback misses
// a change.
TEST(XbpSLE, DroppedTextStaysOut)
{
    ControlWindow w;
    // The drop must be refused whether or not the field is editable.
    for (bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        auto field = MakePart<XbpSLE>(w.da, {10, 100}, {200, 22}, [&](XbpSLE& f) { f.editable = editable; });
        field->setData("2026-12-17");
        kvtest::DispatchFor(10);
        EXPECT_FALSE(kvtest::DropText(field, "mo shows the ca")) << "the field offers no place to drop";
        kvtest::DispatchFor(20);
        EXPECT_EQ(field->editBuffer(), "2026-12-17");
        EXPECT_FALSE(field->changed());
        // Destroying the field frees its place before the next case makes another at the same
        // position.
        field->destroy();
    }
}
