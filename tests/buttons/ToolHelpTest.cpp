// The tooltip thread driven through the GUI thread's queue: the pointer moves
// and clicks on real parts, the thread watches from outside.
#include <shapefil.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "ToolHelpFixture.h"
#include "gui/XbpCheckBox.h"
#include "gui/XbpComboBox.h"
#include "gui/XbpRadioButton.h"
#include "gui/XbpSLE.h"
#include "sys/Dates.h"

using namespace tiptest;
using Clock = std::chrono::steady_clock;

namespace {

// Elapsed seconds on the steady clock. The tests that measure a rest use it because setting the
// wall clock cannot shift it.
double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Waits for a tip newer than the `count`th one; answers its text ("" when none came).
std::string NextTip(const std::shared_ptr<kv::KvToolHelp>& help, std::uint64_t count, int timeoutMs = 3000)
{
    // Both conditions are needed. A count above `count` alone could be met by a tip that was
    // already hidden again, and `shown` alone could still be the older tip.
    bool came = kvtest::RunUntil([&] { return help->tipView().count > count && help->tipView().shown; }, timeoutMs);
    // The text is read after the wait returns, so it belongs to the tip that ended the wait or to
    // a later one.
    return came ? help->tipView().text : std::string();
}

// Waits for the notice of the tip table (by default, that it cannot be used), checks it holds `says` and closes it.
bool DismissTableNotice(const std::string& says = "KTOOL.DBF cannot be used")
{
    // Returns false if no notice reaches the desktop within three seconds. That also covers a
    // start that told the user nothing.
    if (!kvtest::RunUntil([] { return Notice() != nullptr; }, 3000)) return false;
    auto notice = Notice();
    // This is EXPECT rather than ASSERT, so a notice with the wrong text is still closed below and
    // does not stay on the desktop for the next test.
    EXPECT_NE(NoticeText(notice).find(says), std::string::npos) << NoticeText(notice);
    auto ok = ChildOf<rt::XbpPushButton>(notice);
    if (!ok) return false;
    // Escape is sent to the notice's only push button. Success is counted only once the notice has
    // left the desktop, not when the key was sent.
    kvtest::SendKey(KEY_ESC, ok);
    return kvtest::RunUntil([] { return Notice() == nullptr; }, 3000);
}

void Overwrite(const std::string& file, const std::string& bytes)
{
    // The file is truncated first, so `bytes` become its whole content. The tests use this to
    // plant damaged tables, indexes and memos.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// What the copies of damaged memo files kept in the current folder hold.
std::multiset<std::string> DamagedMemos()
{
    // A multiset keeps two copies that hold the same bytes as two entries. That lets a test count
    // how many copies were kept, not only what they say.
    std::multiset<std::string> held;
    // "." is the fixture's temporary folder for the test. An rfind at position 0 tests for the
    // name prefix, so it matches every copy whatever suffix follows.
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename().string().rfind("KTOOL.DBT.damaged-", 0) == 0) held.insert(ReadAll(e.path().string()));
    return held;
}

}  // namespace

TEST_F(ToolHelpTest, RestingOnATaggedButtonShowsItsTableTextBelowIt)
{
    // Two records are seeded, so the lookup must pick MAIN3 by its key rather than take the first
    // record it finds.
    SeedTips({{"MAIN3", "Opens the sample page"}, {"MAIN4", "Another text"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start();
    ASSERT_TRUE(RestUntilTip(help, button));
    auto view = help->tipView();
    EXPECT_EQ(view.text, "Opens the sample page");
    // The text is shorter than forty characters, so Wrap gives it a single line.
    ASSERT_EQ(view.lines.size(), 1u);
    // 20 pixels right of the control's left edge, 15 below its bottom edge.
    EXPECT_EQ(view.pos.x, kAreaPos.x + 50 + 20);
    EXPECT_EQ(view.pos.y, kAreaPos.y + 60 - 15);
    EXPECT_GT(view.size.w, 8);
    EXPECT_GT(view.size.h, 4);

    auto tip = view.window.lock();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->setParent(), rt::AppDesktop());
    EXPECT_EQ(tip->currentPos(), view.pos);
    EXPECT_EQ(tip->currentSize(), view.size);
    // Native events are pumped so that the tip window has painted before its pixels are sampled.
    kvtest::PumpNative(20);
    // Pale yellow inside the rounded box, the outline at the edge's middle.
    EXPECT_EQ(kvtest::Pixel(tip, view.size.w - 3, view.size.h / 2), (rt::Rgb{255, 255, 210}));
    EXPECT_EQ(kvtest::Pixel(tip, view.size.w / 2, 0), (rt::Rgb{0, 0, 0}));
    // The corner lies outside the rounded box.
    EXPECT_NE(kvtest::Pixel(tip, 0, 0), (rt::Rgb{255, 255, 210}));

    // It stays while the pointer rests, and is not shown twice.
    kvtest::DispatchFor(700);
    EXPECT_TRUE(help->tipView().shown);
    EXPECT_EQ(help->tipView().count, 1u);
}

TEST_F(ToolHelpTest, NoTipBeforeThePointerHasRestedLongEnough)
{
    SeedTips({{"MAIN3", "Later"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    // The rest is one second. That is long enough to tell "after the rest" from the delay of the
    // test's own polling.
    auto help = Start(1.0);
    auto arrived = Clock::now();
    // `arrived` is taken before the move, so the measured span can only be longer than the real
    // rest, never shorter.
    kvtest::Move(button, {10, 10});
    ASSERT_TRUE(kvtest::RunUntil([&] { return help->tipView().shown; }, 3000));
    // Timed by the thread's own request: this thread may look late on a busy machine.
    EXPECT_GT(std::chrono::duration<double>(help->tipView().requestedAt - arrived).count(), 1.0)
        << "shown before the rest time";
}

TEST_F(ToolHelpTest, MovingWithinTheControlRestartsTheRestClock)
{
    SeedTips({{"MAIN3", "Steady"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.8);
    // PointAt returns only after the thread has read this motion. The 400 ms that follow therefore
    // fall inside the 0.8 s rest that began there.
    PointAt(button, {10, 10}, button);
    kvtest::PumpNative(400);
    auto moved = Clock::now();
    // The move of four pixels stays within the button. The tip's request must come at least 0.8 s
    // after this second move, not after the first one.
    PointAt(button, {14, 10}, button);
    ASSERT_TRUE(kvtest::RunUntil([&] { return help->tipView().shown; }, 3000));
    EXPECT_GT(std::chrono::duration<double>(help->tipView().requestedAt - moved).count(), 0.8)
        << "the move within the button did not restart the clock";
}

TEST_F(ToolHelpTest, ThePointerOnACaptionStaticCountsAsOnItsButton)
{
    SeedTips({{"MAIN5", "Button under its caption"}});
    // The button has an empty caption and a static child over it. The pointer then lies on the
    // static, and the tip must still come from the button's key.
    auto button = Tag(Button(da, {50, 60}, ""), "MAIN5");
    auto caption = Make<rt::XbpStatic>(button, {5, 5}, {90, 20}, [](rt::XbpStatic& s) { s.caption = "Caption"; });
    auto help = Start();
    ASSERT_TRUE(RestUntilTip(help, caption, {20, 10}));
    EXPECT_EQ(help->tipView().text, "Button under its caption");
    // Placed by the button, not by the static.
    EXPECT_EQ(help->tipView().pos.x, kAreaPos.x + 50 + 20);
}

TEST_F(ToolHelpTest, StaticsNeverCarryATip)
{
    SeedTips({{"MAIN6", "Never shown"}});
    auto label = Tag(Make<rt::XbpStatic>(da, {50, 60}, {120, 20}, [](rt::XbpStatic& s) { s.caption = "Label"; }),
                     "MAIN6");
    auto help = Start(0.2);
    kvtest::Move(label, {10, 10});
    // One second is five rests of 0.2 s, so a tip for the static would have had time to show.
    kvtest::DispatchFor(1000);
    EXPECT_FALSE(help->tipView().shown);
    EXPECT_EQ(help->tipView().count, 0u);
}

TEST_F(ToolHelpTest, AClickHidesTheTipAndKeepsItAwayUntilThePointerMovesOn)
{
    SeedTips({{"MAIN3", "Click me"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start();
    ASSERT_TRUE(RestUntilTip(help, button));
    auto tip = help->tipView().window.lock();
    kvtest::Click(button, {10, 10});
    ASSERT_TRUE(kvtest::RunUntil([&] { return !help->tipView().shown; }, 2000));
    // After destroy() the tip window's status goes back to XBP_STAT_INIT, so the thread makes a
    // new window for each tip.
    EXPECT_EQ(tip->status(), XBP_STAT_INIT) << "the tip window is destroyed";
    // 900 ms is three rests of 0.3 s while the pointer stays on the clicked button. The count must
    // stay at 1.
    kvtest::DispatchFor(900);
    EXPECT_FALSE(help->tipView().shown) << "the tip came back on the clicked button";
    EXPECT_EQ(help->tipView().count, 1u);

    // Onto the window and back: the tip shows again after the rest.
    PointAt(da, {300, 250}, window);
    kvtest::Move(button, {12, 12});
    EXPECT_EQ(NextTip(help, 1), "Click me");
}

// A tip may cover the controls below its own: a press on it clicks it away,
// and it stays away while the pointer rests where it was.
TEST_F(ToolHelpTest, APressOnTheTipHidesItAndKeepsItAwayUntilThePointerMovesOn)
{
    SeedTips({{"MAIN3", "Covering the buttons below"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start();
    // The same round is run with the left and the right button, because a press of either button
    // on the tip must hide it.
    for (bool right : {false, true}) {
        SCOPED_TRACE(right ? "right button" : "left button");
        // Each round starts from the window, so a block left on the button by the previous round
        // is lifted first.
        PointAt(da, {300, 250}, window);
        ASSERT_TRUE(RestUntilTip(help, button));
        // The count is kept so the round can check afterwards that no new tip was shown under the
        // still pointer.
        const auto shown = help->tipView().count;
        auto tip = help->tipView().window.lock();
        ASSERT_TRUE(tip);
        // The press goes to the tip window itself, not to the button it covers.
        kvtest::Press(tip, {5, 5}, right);
        kvtest::Release(tip, {5, 5}, right);
        ASSERT_TRUE(kvtest::RunUntil([&] { return !help->tipView().shown; }, 2000)) << "the tip stayed up";
        kvtest::DispatchFor(900);
        EXPECT_FALSE(help->tipView().shown) << "the tip came back under a still pointer";
        EXPECT_EQ(help->tipView().count, shown);
    }
    // Onto the window and back: the tip shows again after the rest.
    PointAt(da, {300, 250}, window);
    kvtest::Move(button, {12, 12});
    EXPECT_EQ(NextTip(help, help->tipView().count), "Covering the buttons below");
}

TEST_F(ToolHelpTest, AnyOtherEventHidesTheTipAndTheClickLikeUserEventBlocksIt)
{
    SeedTips({{"MAIN3", "Keys hide me"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start();

    // A key on the tipped control hides the tip and keeps it away.
    ASSERT_TRUE(RestUntilTip(help, button));
    // A key taken on the tipped control hides the tip and blocks that control, so the 800 ms that
    // follow bring no tip back.
    kvtest::SendKey('x', button);
    ASSERT_TRUE(kvtest::RunUntil([&] { return !help->tipView().shown; }, 2000));
    kvtest::DispatchFor(800);
    EXPECT_FALSE(help->tipView().shown);

    // Motion on the blocked button keeps it blocked; motion elsewhere lifts the block.
    kvtest::Move(button, {20, 12});
    kvtest::DispatchFor(800);
    EXPECT_FALSE(help->tipView().shown);
    PointAt(da, {300, 250}, window);
    kvtest::Move(button, {10, 10});

    // The runtime's notifications pass over the tip.
    ASSERT_EQ(NextTip(help, help->tipView().count), "Keys hide me");
    // A paint posted to the same button must leave the tip up for 700 ms, more than two rests.
    rt::PostAppEvent(EVENT_PAINT, {}, {}, button);
    kvtest::DispatchFor(700);
    EXPECT_TRUE(help->tipView().shown) << "a notification hid the tip";

    // EVENT_USER + 12 counts as a click.
    rt::PostAppEvent(EVENT_USER + 12, {}, {}, button);
    ASSERT_TRUE(kvtest::RunUntil([&] { return !help->tipView().shown; }, 2000));
    kvtest::DispatchFor(800);
    EXPECT_FALSE(help->tipView().shown);
}

TEST_F(ToolHelpTest, FocusChangesHideTheTipLikeOtherEvents)
{
    SeedTips({{"MAIN3", "Focus hides me"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto other = Button(da, {200, 60}, "Other");
    auto help = Start();
    // Both focus events are posted to the other button, not to the tipped one. The tip must go
    // even when the event's target is another control.
    for (int event : {EVENT_SETINPUTFOCUS, EVENT_KILLINPUTFOCUS}) {
        SCOPED_TRACE(event);
        // Each round starts from the window, so the previous round's hidden tip has no effect on
        // this one.
        PointAt(da, {300, 250}, window);
        ASSERT_TRUE(RestUntilTip(help, button));
        rt::PostAppEvent(event, {}, {}, other);
        EXPECT_TRUE(kvtest::RunUntil([&] { return !help->tipView().shown; }, 2000));
    }
}

TEST_F(ToolHelpTest, StraightOnToASiblingShowsItsTipAtOnce)
{
    SeedTips({{"MAIN3", "First"}, {"MAIN4", "Second"}});
    auto first = Tag(Button(da, {50, 60}), "MAIN3");
    auto second = Tag(Button(da, {160, 60}), "MAIN4");
    // A long rest time, so that "at once" stands apart from "after the rest" on a busy machine.
    const double rest = 3;
    auto help = Start(rest);
    // RestUntilTip uses steps of (3 + 1) × 1000 = 4000 ms, so a timeout of 6000 ms leaves room for
    // a single step plus part of a second.
    ASSERT_TRUE(RestUntilTip(help, first, {10, 10}, 6000));
    EXPECT_EQ(help->tipView().text, "First");

    auto moved = Clock::now();
    kvtest::Move(second, {10, 10});
    // NextTip(help, 1) waits for the second tip. Its 2000 ms limit is shorter than the rest, so
    // only a hop can meet it.
    ASSERT_EQ(NextTip(help, 1, 2000), "Second");
    EXPECT_LT(std::chrono::duration<double>(help->tipView().requestedAt - moved).count(), rest)
        << "the sibling's tip waited for the rest time";

    // A tip hidden longer than half a second ago gives no hop: the rest counts again.
    kvtest::Click(second, {10, 10});
    ASSERT_TRUE(kvtest::RunUntil([&] { return !help->tipView().shown; }, 2000));
    kvtest::DispatchFor(800);
    moved = Clock::now();
    kvtest::Move(first, {10, 10});
    // The limit of 8000 ms covers the 3 s rest on a slow machine. The check below demands that a
    // full rest went by before this tip came.
    ASSERT_EQ(NextTip(help, 2, 8000), "First");
    EXPECT_GT(SecondsSince(moved), rest);
}

TEST_F(ToolHelpTest, FixedTextsForReadOnlyFieldsRadioButtonsAndCheckBoxes)
{
    // SLE2, RB1 and CB1 all have table records, yet the cases expect fixed texts for them. For
    // those controls the fixed text is shown instead of the table's text.
    SeedTips({{"SLE1", "An editable field"}, {"SLE2", "Never: read-only"}, {"RB1", "Never: radio"},
              {"CB1", "Never: check box"}});
    auto editable = Tag(Make<rt::XbpSLE>(da, {10, 200}, {120, 24}, [](rt::XbpSLE&) {}), "SLE1");
    auto readOnly = Tag(Make<rt::XbpSLE>(da, {10, 150}, {120, 24}, [](rt::XbpSLE& s) { s.editable = false; }), "SLE2");
    auto marked = Tag(Make<rt::XbpRadioButton>(da, {10, 100}, {120, 24},
                                               [](rt::XbpRadioButton& r) {
                                                   r.caption = "On";
                                                   r.selection = true;
                                               }),
                      "RB1");
    auto unmarked =
        Tag(Make<rt::XbpRadioButton>(da, {200, 100}, {120, 24}, [](rt::XbpRadioButton& r) { r.caption = "Off"; }),
            "RB2");
    auto checked = Tag(Make<rt::XbpCheckBox>(da, {10, 50}, {120, 24},
                                            [](rt::XbpCheckBox& c) {
                                                c.caption = "Yes";
                                                c.selection = true;
                                            }),
                       "CB1");
    auto unchecked = Tag(Make<rt::XbpCheckBox>(da, {200, 50}, {120, 24}, [](rt::XbpCheckBox& c) { c.caption = "No"; }),
                         "");
    auto help = Start(0.2);

    struct Case {
        PartRef part;
        std::string text;
    };
    const Case cases[] = {
        {editable, "An editable field"},
        {readOnly, "This data is not editable at this time"},
        {marked, "Unmark to Deactivate Option"},
        {unmarked, "Mark to Activate Option"},
        {checked, "Uncheck box to Deactive Option"},
        {unchecked, "Check Box to Activate Option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Between cases the pointer goes to the window's far corner. That ends the previous tip,
        // and each case then waits for a tip newer than the count it read.
        PointAt(da, {390, 290}, window);
        auto count = help->tipView().count;
        kvtest::Move(c.part, {5, 5});
        EXPECT_EQ(NextTip(help, count), c.text);
    }
}

TEST_F(ToolHelpTest, BuiltInTextsOnlyWhenStartedWithTrue)
{
    // None of these three controls is tagged, so only the texts built into the thread can name
    // them.
    auto button = Button(da, {10, 200});
    auto combo = Make<rt::XbpComboBox>(da, {10, 60}, {150, 100}, [](rt::XbpComboBox&) {});
    auto automatic = Make<rt::XbpSLE>(da, {200, 200}, {120, 24}, [](rt::XbpSLE& s) { s.editable = false; });
    {
        // The first thread is started without an argument. Untagged controls must then stay silent
        // for 900 ms, several rests of 0.2 s.
        auto help = Start(0.2);
        kvtest::Move(button, {5, 5});
        kvtest::DispatchFor(900);
        EXPECT_EQ(help->tipView().count, 0u) << "an untagged control showed a tip";
        // The first thread is stopped before a second is started, so that only one thread watches
        // the pointer.
        StopHelp(help);
    }
    // `true` switches on the built-in texts for untagged controls.
    auto help = Start(0.2, true);
    struct Case {
        PartRef part;
        rt::Point at;
        std::string text;
    };
    const Case cases[] = {
        {button, {5, 5}, "Click to Perform Function "},
        {combo, {5, 5}, "Select from List"},
        {automatic, {5, 5}, "This data is Automatic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PointAt(da, {390, 290}, window);
        auto count = help->tipView().count;
        kvtest::Move(c.part, c.at);
        EXPECT_EQ(NextTip(help, count), c.text);
    }
    // A combo box's tip hangs from 20 pixels below its top edge.
    EXPECT_EQ(help->tipView().pos.y, kAreaPos.y + 200 - 15);
    PointAt(da, {390, 290}, window);
    auto count = help->tipView().count;
    kvtest::Move(combo, {5, 5});
    ASSERT_EQ(NextTip(help, count), "Select from List");
    // The combo box's top edge is at 60 + 100 = 160, so the expected y is 125 + 160 - 20 - 15 =
    // 250.
    EXPECT_EQ(help->tipView().pos.y, kAreaPos.y + 60 + 100 - 20 - 15);
}

TEST_F(ToolHelpTest, AKeyThatIsOnlyTheStartOfAStoredKeyShowsNothing)
{
    // The key MAIN10 is stored and the button asks for MAIN1, which is only its start. BLANK's
    // text consists of blanks alone.
    SeedTips({{"MAIN10", "Ten"}, {"BLANK", "   "}});
    // A match on the start of a stored key would have shown "Ten" here.
    auto one = Tag(Button(da, {50, 60}), "MAIN1");
    auto blank = Tag(Button(da, {160, 60}), "BLANK");
    auto untagged = Button(da, {50, 160});
    untagged->cargo = "MAIN10";  // a key without the mark is no key
    auto help = Start(0.2);
    // Each of the three parts gets 800 ms, four rests of 0.2 s, and none may produce a tip.
    for (const PartRef& part : {PartRef(one), PartRef(blank), PartRef(untagged)}) {
        kvtest::Move(part, {5, 5});
        kvtest::DispatchFor(800);
    }
    EXPECT_EQ(help->tipView().count, 0u);
    // Blanks after the key do not matter.
    auto ten = Tag(Button(da, {160, 160}), "MAIN10  ");
    ASSERT_TRUE(RestUntilTip(help, ten));
    EXPECT_EQ(help->tipView().text, "Ten");
}

TEST_F(ToolHelpTest, LongTextsWrapAndGrowDownwards)
{
    const std::string text =
        "A tip long enough to need three lines, as it goes on and on about what the button does.";
    // SeedTips keeps the first 50 bytes in T_STRING and the rest in T_MEMO. The long text
    // therefore tests that the two parts are joined again.
    SeedTips({{"MAIN3", text.substr(0, 10)}, {"MAIN4", text}});
    auto shortTip = Tag(Button(da, {50, 60}), "MAIN3");
    auto longTip = Tag(Button(da, {200, 60}), "MAIN4");
    auto help = Start(0.2);
    ASSERT_TRUE(RestUntilTip(help, shortTip));
    auto one = help->tipView();
    // The pointer goes to the window first, so the long tip needs a fresh rest and becomes the
    // second tip.
    PointAt(da, {390, 290}, window);
    kvtest::Move(longTip, {5, 5});
    ASSERT_EQ(NextTip(help, 1), text) << "the memo part follows the 50 characters directly";
    auto three = help->tipView();
    ASSERT_EQ(three.lines.size(), 3u);
    // The one-line tip gives the height of a line, once its 4 pixels of frame are taken off.
    int lineHeight = one.size.h - 4;
    EXPECT_EQ(three.size.h, 3 * lineHeight + 4);
    // The top edge stays where it was and the tip grows downwards. Because y counts upwards, its y
    // falls by two line heights.
    EXPECT_EQ(three.pos.y, one.pos.y - 2 * lineHeight);
    EXPECT_GT(three.size.w, one.size.w);
}

TEST_F(ToolHelpTest, TipsStayOnTheDesktop)
{
    SeedTips({{"MAIN3", "Near the right edge of the screen"}});
    rt::Size desk = rt::AppDesktop()->currentSize();
    // The window is placed 180 pixels from the desktop's right edge and at y 0, so the tip would
    // stick out to the right and below.
    window->setPos({desk.w - 180, 0});
    auto button = Tag(Button(da, {50, 5}), "MAIN3");
    auto help = Start(0.2);
    ASSERT_TRUE(RestUntilTip(help, button));
    auto view = help->tipView();
    // The tip is shifted left until its right edge lies 5 pixels inside the desktop.
    EXPECT_EQ(view.pos.x + view.size.w, desk.w - 5) << "moved left to 5 pixels inside the desktop";
    // Unclamped, y would be 0 + 5 + 5 - 15 = -5, below the desktop. It is raised to 6.
    EXPECT_EQ(view.pos.y, 6) << "kept above y = 6";
}

TEST_F(ToolHelpTest, AControlDestroyedMeanwhileIsSkipped)
{
    SeedTips({{"MAIN3", "Gone soon"}, {"MAIN4", "Gone before"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.2);
    ASSERT_TRUE(RestUntilTip(help, button));
    auto tip = help->tipView().window.lock();
    // The button is destroyed while its tip is up. With no further motion, the tip must still go
    // and its window be destroyed.
    button->destroy();
    button.reset();
    ASSERT_TRUE(kvtest::RunUntil([&] { return !help->tipView().shown; }, 2000)) << "the tip outlived its control";
    EXPECT_EQ(tip->status(), XBP_STAT_INIT);

    // Destroyed while the pointer rests on it: no tip, no harm.
    auto other = Tag(Button(da, {160, 60}), "MAIN4");
    // After 100 ms the rest of 0.2 s has not run out, so the control is destroyed before its tip
    // was due.
    kvtest::Move(other, {5, 5});
    kvtest::DispatchFor(100);
    other->destroy();
    other.reset();
    kvtest::DispatchFor(800);
    EXPECT_EQ(help->tipView().count, 1u);
    // The thread must still be running after it met the destroyed control.
    EXPECT_TRUE(help->active());
}

// Nothing reaches the GUI thread's queue when a window is moved or hidden
// under a pointer that stays still; the tip must not stay behind on its own.
TEST_F(ToolHelpTest, ATipLeftBehindByItsControlGoesUntilThePointerMovesAgain)
{
    struct Case {
        const char* what;
        // This is where the tip should reappear, relative to where it stood before.
        Point shift;  // of the tip that comes back
        std::function<void(rt::XbpDialog&)> leave, back;
    };
    const Case cases[] = {
        {"window moved", {60, 40}, [](rt::XbpDialog& w) { w.setPos({kWindowPos.x + 60, kWindowPos.y + 40}); }, {}},
        {"window hidden", {0, 0}, [](rt::XbpDialog& w) { w.hide(); }, [](rt::XbpDialog& w) { w.show(); }},
    };
    SeedTips({{"MAIN3", "Stays with its button"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(RestUntilTip(help, button));
        const Point was = help->tipView().pos;
        const auto count = help->tipView().count;
        // Moving or hiding the window puts nothing in the GUI thread's queue. The thread must
        // notice on its own that the tip was left behind.
        c.leave(*window);
        EXPECT_TRUE(kvtest::RunUntil([&] { return !help->tipView().shown; }, 2000)) << "the tip stayed behind";
        // The pointer has not moved on to it again: it stays away.
        kvtest::DispatchFor(800);
        EXPECT_EQ(help->tipView().count, count);
        // Only the hidden case has a `back` step. The moved window stays where it was, so its tip
        // comes back shifted by {60, 40}.
        if (c.back) c.back(*window);
        kvtest::DispatchFor(50);
        // The tip is brought back at another point on the button, so the motion counts as a new
        // one.
        ASSERT_TRUE(RestUntilTip(help, button, {20, 12}));
        EXPECT_EQ(help->tipView().pos, (Point{was.x + c.shift.x, was.y + c.shift.y}));
        // The window returns to its place and the pointer moves away, so the next case starts with
        // the tip gone.
        window->setPos(kWindowPos);
        kvtest::Move(da, {390, 290});
        ASSERT_TRUE(kvtest::RunUntil([&] { return !help->tipView().shown; }, 2000));
    }
}

TEST_F(ToolHelpTest, AMissingTableIsCreatedWithItsIndexAndShowsNoTips)
{
    ASSERT_FALSE(rt::File("KTOOL.DBF"));
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.2);
    // The table is created by the thread, not by the test, so the test waits for the file to
    // appear.
    ASSERT_TRUE(kvtest::RunUntil([] { return rt::File("KTOOL.DBF"); }, 2000));
    kvtest::Move(button, {5, 5});
    kvtest::DispatchFor(800);
    EXPECT_EQ(help->tipView().count, 0u);
    // The thread is stopped before the file is opened with shapelib, a second reader that does not
    // go through the engine.
    StopHelp(help);

    EXPECT_TRUE(std::filesystem::exists("KTOOL.DBF")) << "the documented name, in the current folder";
    EXPECT_TRUE(rt::File("KTOOL.NTX"));
    EXPECT_TRUE(rt::File("KTOOL.DBT"));
    DBFHandle dbf = DBFOpen("KTOOL.DBF", "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetRecordCount(dbf), 0);
    ASSERT_EQ(DBFGetFieldCount(dbf), 3);
    struct Field {
        const char* name;
        char type;
        int width;
    };
    // There are three fields: a 15-byte key, the first 50 bytes of a text, and a memo reference
    // for the rest.
    const Field expected[] = {{"PROG_NAME", 'C', 15}, {"T_STRING", 'C', 50}, {"T_MEMO", 'M', 10}};
    for (int i = 0; i < 3; ++i) {
        // The name buffer is zeroed, so a name shorter than the buffer ends at the first zero
        // byte.
        char name[12] = {};
        int width = 0, decimals = 0;
        DBFGetFieldInfo(dbf, i, name, &width, &decimals);
        EXPECT_STREQ(name, expected[i].name);
        EXPECT_EQ(DBFGetNativeFieldType(dbf, i), expected[i].type);
        EXPECT_EQ(width, expected[i].width);
    }
    DBFClose(dbf);
}

// The cases cover breaks at a blank, a comma, a CR LF or the fortieth character. They also cover
// lines counted in characters rather than bytes.
TEST(ToolHelpWrap, BreaksAtFortyCharactersAfterThePreferredCharacter)
{
    using kv::toolhelp::Wrap;
    // Forty characters is the line length. Each case tests what happens at that boundary or just
    // past it.
    const std::string forty(40, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"short text, CR LF removed", "one\r\ntwo", {"onetwo"}},
        {"exactly forty", forty, {forty}},
        {"forty-one without a break character", forty + "y", {forty, "y"}},
        {"the last blank among the first forty", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj",
         {"aaaa bbbb cccc dddd eeee ffff gggg hhhh ", "iiii jjjj"}},
        {"a blank beats a comma",
         "aaaaaaaaaa,bbbbbbbbbb cccccccccccccccccc,dddddddddd",
         {"aaaaaaaaaa,bbbbbbbbbb ", "cccccccccccccccccc,dddddddddd"}},
        {"CR beats a blank", "aa bb\r\ncc dd ee ff gg hh ii jj kk ll mm nn oo",
         {"aa bb", "cc dd ee ff gg hh ii jj kk ll mm nn oo"}},
        {"CR LF on the fortieth and forty-first", std::string(39, 'a') + "\r\n" + "bbb",
         {std::string(39, 'a'), "bbb"}},
        {"two CR LF pairs in a row make a blank line", "first part\r\n\r\nsecond part, short enough to fit",
         {"first part", " ", "second part, short enough to fit"}},
        {"blank remainder is dropped", forty + "     ", {forty}},
        {"empty", "", {}},
        {"characters are counted, not bytes", std::string(39, 'x') + "\xC3\xA4yy", {std::string(39, 'x') + "\xC3\xA4", "yy"}},
        {"no character is cut", rt::Replicate("\xE6\xBC\xA2", 45),
         {rt::Replicate("\xE6\xBC\xA2", 40), rt::Replicate("\xE6\xBC\xA2", 5)}},
    };
    // The case's description is printed on failure, since the loop itself gives no hint of which
    // case failed.
    for (const Case& c : cases) EXPECT_EQ(Wrap(c.text), c.lines) << c.what;
}

TEST_F(ToolHelpTest, TheRestClockIsNotTheTimeOfDay)
{
    SeedTips({{"MAIN3", "Past midnight"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.4);
    // The time of day is set to a tenth of a second before its end, so the rest straddles
    // midnight.
    rt::SetNowOverride(rt::LocalNow{rt::Date{2460000}, 86399.9});
    kvtest::Move(button, {10, 10});
    kvtest::DispatchFor(250);
    // Midnight passes while the pointer rests.
    rt::SetNowOverride(rt::LocalNow{rt::Date{2460001}, 0.1});
    bool shown = kvtest::RunUntil([&] { return help->tipView().shown; }, 3000);
    // The override is reset before the result is checked, so that a failing check does not leave a
    // false time for the tests that follow.
    rt::SetNowOverride(std::nullopt);
    EXPECT_TRUE(shown);
}

TEST_F(ToolHelpTest, ADamagedTableLeavesTheFixedTextsWorking)
{
    // The file holds 100 bytes of text, long enough to look like a table but not readable as one.
    Overwrite("KTOOL.DBF", rt::Replicate("not a table at all. ", 5));  // long enough to hold a table
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto readOnly = Tag(Make<rt::XbpSLE>(da, {200, 60}, {120, 24}, [](rt::XbpSLE& s) { s.editable = false; }), "SLE2");
    auto help = Start(0.2);
    // The notice must come before anything else, or it would cover the window during the checks
    // below.
    ASSERT_TRUE(DismissTableNotice());
    kvtest::Move(button, {5, 5});
    kvtest::DispatchFor(800);
    EXPECT_EQ(help->tipView().count, 0u);
    // Ctrl+Alt+E asks for the tip editor. With the table unusable, no editor may open.
    kvtest::SendKey(KEY_CTRL_ALT_E, button);
    kvtest::DispatchFor(500);
    EXPECT_EQ(help->editorsOpened(), 0);
    kvtest::Move(readOnly, {5, 5});
    // The fixed texts do not need the table, so the read-only field still shows its text.
    EXPECT_EQ(NextTip(help, 0), "This data is not editable at this time");
    EXPECT_TRUE(help->active());
}

TEST_F(ToolHelpTest, PollsThatFindNothingNewLeaveTheGuiThreadAlone)
{
    // Marked without a key: no tip, but the mark tells when the thread has looked.
    auto plain = Button(da, {50, 60});
    // The mark has no key, so the button shows no tip. The mark still tells PointAt when the
    // thread has looked at the pointer.
    plain->helpLink = rt::Value(std::make_shared<SeenLabel>());
    auto help = Start(0.2);
    // HandOvers counts the MetaCall events that reach the application, that is, the calls other
    // threads queue for the GUI thread.
    HandOvers trips;
    PointAt(plain, {5, 5}, plain);
    EXPECT_GT(trips.count, 0) << "the new position is looked at on the GUI thread";
    // The pointer rests on a control without a tip: seven polls find nothing new.
    trips.count = 0;
    kvtest::DispatchFor(1500);
    EXPECT_EQ(trips.count, 0);
    EXPECT_EQ(help->tipView().count, 0u);
}

TEST_F(ToolHelpTest, AMissingOrDamagedIndexOrMemoIsMadeAgainBesideASoundTable)
{
    const std::string longText = std::string(50, 'a') + " and the rest, from the memo";
    struct Case {
        const char* what;
        std::function<void()> harm;
        // The memo held everything after byte 50. Once the memo is made anew, only the first 50
        // bytes remain.
        std::string tip3;  // what MAIN3, whose text went on in the memo, shows afterwards
        const char* told;  // what the user is told at the start, if anything
    };
    const Case cases[] = {
        {"index missing", [] { std::filesystem::remove("KTOOL.ntx"); }, longText, nullptr},
        {"index damaged", [] { Overwrite("KTOOL.ntx", "not an index"); }, longText, nullptr},
        {"memo missing", [] { std::filesystem::remove("KTOOL.DBT"); }, std::string(50, 'a'), "was made anew"},
        {"memo damaged", [] { Overwrite("KTOOL.DBT", "short"); }, std::string(50, 'a'), "was made anew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh files, so harm done by the previous case cannot reach this
        // one.
        for (const char* file : {"KTOOL.DBF", "KTOOL.ntx", "KTOOL.DBT"}) std::filesystem::remove(file);
        SeedTips({{"MAIN3", longText}, {"MAIN4", "Short and sound"}});
        c.harm();
        auto first = Tag(Button(da, {50, 60}), "MAIN3");
        auto second = Tag(Button(da, {160, 60}), "MAIN4");
        auto help = Start(0.2);
        // A lost index is rebuilt without a word to the user. A lost memo is made anew, and the
        // user is told.
        if (c.told) {
            EXPECT_TRUE(DismissTableNotice(c.told)) << "the user is told, not only the error output";
        }
        ASSERT_TRUE(RestUntilTip(help, second)) << "the table was not used";
        EXPECT_EQ(help->tipView().text, "Short and sound");
        kvtest::Move(first, {5, 5});
        EXPECT_EQ(NextTip(help, help->tipView().count), c.tip3);
        // The one notice, if any, was already dismissed. Reading the tips must raise no further
        // notice.
        EXPECT_EQ(Notice(), nullptr) << "nothing more to tell the user";
        StopHelp(help);
        // The record read without the memo must still hold its text after the thread's repair.
        EXPECT_EQ(StoredText("MAIN4"), "Short and sound");
        first->destroy();
        second->destroy();
    }
    // Only the damaged memo leaves a copy. A memo that was missing has no bytes to keep.
    EXPECT_EQ(DamagedMemos(), std::multiset<std::string>{"short"}) << "the damaged memo is kept";
}

TEST_F(ToolHelpTest, EveryDamagedMemoIsKeptUnderANameOfItsOwn)
{
    SeedTips({{"MAIN4", "Short and sound"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN4");
    for (const char* harm : {"first damage", "second damage"}) {
        SCOPED_TRACE(harm);
        // Each start meets a new damage. The second copy must not replace the first.
        Overwrite("KTOOL.DBT", harm);
        auto help = Start(0.2);
        EXPECT_TRUE(DismissTableNotice("was made anew"));
        ASSERT_TRUE(RestUntilTip(help, button)) << "the table was not used";
        StopHelp(help);
        // The pointer leaves the button, so the next start's rest begins again from a new motion.
        kvtest::Move(da, {390, 290});
    }
    // Both damaged memos are kept, each under its own name, and nothing else was kept.
    EXPECT_EQ(DamagedMemos(), (std::multiset<std::string>{"first damage", "second damage"}));
}

TEST_F(ToolHelpTest, AMemoThatFailsToReadWhileOthersHaveTheTableOpenIsLeftInPlace)
{
    // Another user of the table (a second open conflicts as another process would).
    SeedTips({{"MAIN4", "Short and sound"}});
    // The table stays open under the alias OTHER until the end of the test. The thread's start
    // therefore meets a table that another user has open.
    rt::DbUseArea(true, {}, "KTOOL", "OTHER", true, false);
    Overwrite("KTOOL.DBT", "what one read saw");
    auto help = Start(0.2);
    EXPECT_TRUE(DismissTableNotice("KTOOL.DBT cannot be used")) << "the tips from the table are off";
    // With the table in use elsewhere, the bad memo is neither replaced nor copied away.
    EXPECT_EQ(ReadAll("KTOOL.DBT"), "what one read saw") << "a memo in use was set aside";
    EXPECT_TRUE(DamagedMemos().empty());
    // OTHER is closed only after the checks, so the thread's start happened while it was open.
    rt::DbCloseArea();
}

TEST_F(ToolHelpTest, AnIndexThatIsALinkToAnotherFileIsNotWrittenThrough)
{
    SeedTips({{"MAIN3", "Never seen"}});
    Overwrite("notes.txt", "the user's own notes");
    std::filesystem::remove("KTOOL.ntx");
    // The index file name is made a symbolic link to the notes file.
    std::filesystem::create_symlink("notes.txt", "KTOOL.ntx");
    auto help = Start(0.2);
    // The notice names the index file, which is the link.
    EXPECT_TRUE(DismissTableNotice("KTOOL.ntx")) << "the notice names the link";
    // The notes keep their bytes and the link stays a link, so nothing was written through it.
    EXPECT_EQ(ReadAll("notes.txt"), "the user's own notes");
    EXPECT_TRUE(std::filesystem::is_symlink("KTOOL.ntx"));
}

// A start stopped while an older engine made the table left it empty or cut
// short: it holds no tip, so it is kept aside, made anew, and the user told.
TEST_F(ToolHelpTest, AnEmptyOrCutShortTableIsKeptAsideAndMadeAnew)
{
    // Two cases are run: an empty file and a file of four bytes.
    for (const std::string& bytes : {std::string(), std::string("\x83\x7d\x0c\x10", 4)}) {
        SCOPED_TRACE(bytes.size());
        // The folder is emptied, so that only this round's copy can be found below.
        for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        Overwrite("KTOOL.DBF", bytes);
        auto help = Start(0.2);
        EXPECT_TRUE(DismissTableNotice("was incomplete and holds no tips; it was made anew"));
        StopHelp(help);
        std::multiset<std::string> kept;
        for (const auto& e : std::filesystem::directory_iterator("."))
            if (e.path().filename().string().rfind("KTOOL.DBF.damaged-", 0) == 0) kept.insert(ReadAll(e.path().string()));
        // Exactly one copy must exist, holding the very bytes that were planted.
        EXPECT_EQ(kept, std::multiset<std::string>{bytes}) << "the incomplete file is kept";
        SeedTips({{"MAIN3", "Works again"}});
        // The table made anew accepts records and gives them back through the engine.
        EXPECT_EQ(StoredText("MAIN3"), "Works again");
    }
}

TEST_F(ToolHelpTest, AnUnusableTableIsToldOnceAndTurnsOnlyItsTipsOff)
{
    SeedTips({{"MAIN3", "Never seen"}});
    Overwrite("KTOOL.DBF", rt::Replicate("not a table at all. ", 5));  // long enough to hold a table
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.2);
    ASSERT_TRUE(DismissTableNotice());
    kvtest::Move(button, {5, 5});
    kvtest::DispatchFor(800);
    // The notice came once at the start. Resting on the tagged button must not bring it back.
    EXPECT_EQ(Notice(), nullptr) << "told once";
    EXPECT_EQ(help->tipView().count, 0u);
    // The thread is still running, for controls whose tips do not need the table.
    EXPECT_TRUE(help->active());
}

// Each branch of a poll's decision, by what the poll saw, the thread's state and the time.
TEST(ToolHelpDecision, EachPollDecidesFromWhatItSawItsStateAndTheTime)
{
    using namespace kv::toolhelp;
    using P = PollPick;
    const rt::Point at{5, 6}, elsewhere{7, 6};
    // Builds what a poll saw when the last event taken was a motion to `pos`.
    const auto motion = [&](rt::Point pos) {
        PollSeen s;
        s.nEvent = EVENT_MOTION;
        s.pos = pos;
        return s;
    };
    const auto event = [](int n, int key = 0) {
        PollSeen s;
        s.nEvent = n;
        s.key = key;
        return s;
    };
    // Copies `s` and applies `set`, so each case can add its own flags to a shared base.
    const auto with = [](PollSeen s, const std::function<void(PollSeen&)>& set) {
        set(s);
        return s;
    };
    // `resting` is the base state for the cases. It has no tip up, and the pointer has been at
    // `at` since 10.0.
    PollState resting;  // the pointer has rested at `at` since 10.0
    resting.restPos = at;
    resting.restSince = 10.0;
    PollState shown = resting;  // a tip is up; the last one hidden long ago
    shown.tipShown = true;
    // The tip was hidden long ago, at 1.0, so in the cases that use `shown` only the open tip can
    // allow a hop.
    shown.tipHiddenAt = 1.0;
    PollState hiddenJustNow = resting;
    // The tip was hidden at 10.7. A sibling reached by 11.2 gets its tip at once, while one
    // reached at 11.3 must wait a full rest.
    hiddenJustNow.tipHiddenAt = 10.7;
    PollState editorAsked = resting;
    // The number of the keystroke that already opened the editor. A key seen with the same number
    // is not taken again.
    editorAsked.editKeyTaken = 40;

    // The motion is on the control of the last motion, so the rest clock keeps counting.
    const auto onLast = [](PollSeen& s) { s.onLastMotion = true; };
    // The control is a sibling of the one whose tip was shown last.
    const auto sibling = [](PollSeen& s) { s.besideLastTip = true; };
    struct Case {
        const char* name;
        PollState state;
        PollSeen seen;
        double now;
        PollAction want;
    } cases[] = {
        {"rested longer than the sensitivity: shown", resting, with(motion(at), onLast), 10.6, {.blocked = P::None, .show = true}},
        {"rested exactly the sensitivity: not yet", resting, with(motion(at), onLast), 10.5, {.blocked = P::None}},
        {"moved within the control: the clock starts again", resting, with(motion(elsewhere), onLast), 10.6,
         {.blocked = P::None, .restart = true}},
        {"another control: forgotten tip, clock restarts", shown, motion(at), 10.6,
         {.hide = true, .lastMotion = P::Control, .blocked = P::None, .restart = true}},
        {"a sibling of the tipped control while a tip is up: its tip at once", shown, with(motion(at), sibling), 10.6,
         {.hide = true, .lastMotion = P::Control, .blocked = P::None, .restart = true, .show = true}},
        {"a sibling half a second after the tip went: at once", hiddenJustNow, with(motion(at), sibling), 11.2,
         {.hide = true, .lastMotion = P::Control, .blocked = P::None, .restart = true, .show = true}},
        {"a sibling later than that: after a rest", hiddenJustNow, with(motion(at), sibling), 11.3,
         {.hide = true, .lastMotion = P::Control, .blocked = P::None, .restart = true}},
        {"a sibling that has the focus: after a rest", shown,
         with(motion(at), [](PollSeen& s) { s.besideLastTip = s.controlHasFocus = true; }), 10.6,
         {.hide = true, .lastMotion = P::Control, .blocked = P::None, .restart = true}},
        {"the tipped control itself is no sibling", shown,
         with(motion(at), [](PollSeen& s) { s.besideLastTip = s.onLastTip = true; }), 10.6,
         {.hide = true, .lastMotion = P::Control, .blocked = P::None, .restart = true}},
        {"a click blocks its target and hides", shown, event(EVENT_LBCLICK), 10.6,
         {.hide = true, .blocked = P::Target}},
        {"the event posted like a click does the same", resting, event(EVENT_USER + 12), 10.6,
         {.hide = true, .blocked = P::Target}},
        {"events on the blocked part change nothing", shown,
         with(motion(at), [](PollSeen& s) { s.targetBlocked = true; }), 10.6, {}},
        {"Ctrl+Alt+E opens the editor", resting, with(event(EVENT_KEYBOARD, KEY_CTRL_ALT_E), [](PollSeen& s) {
             // A keystroke numbered 41 is newer than any already handled, so it opens the editor.
             s.taken = 41;
         }), 10.6, {.edit = true}},
        {"a tip that is up goes before the editor opens", shown,
         with(event(EVENT_KEYBOARD, KEY_CTRL_ALT_E), [](PollSeen& s) { s.taken = 41; }), 10.6,
         {.hide = true, .edit = true}},
        {"the same keystroke seen again opens it no more", editorAsked,
         with(event(EVENT_KEYBOARD, KEY_CTRL_ALT_E), [](PollSeen& s) { s.taken = 40; }), 10.6, {}},
        {"another key hides and forgets", shown, event(EVENT_KEYBOARD, 'a'), 10.6,
         {.hide = true, .lastMotion = P::None}},
        {"another key on the tipped control also blocks it", shown,
         with(event(EVENT_KEYBOARD, 'a'), [](PollSeen& s) { s.onLastTip = true; }), 10.6,
         {.hide = true, .lastMotion = P::None, .blocked = P::Control}},
        {"a paint is passed over", shown, event(EVENT_PAINT), 10.6, {}},
        {"the event's part is gone: forgotten and hidden", shown,
         with(motion(at), [](PollSeen& s) { s.gone = true; }), 10.6, {.hide = true, .lastMotion = P::None}},
        {"no event yet: nothing", resting, with(event(0), [](PollSeen& s) { s.gone = true; }), 10.6, {}},
        {"the tipped control went away: its tip goes, the rest as usual", shown,
         with(motion(at), [](PollSeen& s) { s.onLastMotion = s.lastTipGone = true; }), 10.6,
         {.hide = true, .blocked = P::None, .show = true}},
        {"the tipped control moved from under a resting pointer: hidden, not shown again", shown,
         with(motion(at), [](PollSeen& s) { s.onLastMotion = s.lastTipMoved = true; }), 10.6,
         {.hide = true, .lastMotion = P::None}},
        {"moved while no tip is up: as usual", resting,
         with(motion(at), [](PollSeen& s) { s.onLastMotion = s.lastTipMoved = true; }), 10.6,
         {.blocked = P::None, .show = true}},
    };
    for (const Case& c : cases) {
        // DecidePoll only computes an action from the state, the poll and the time. The table can
        // therefore test every branch without a window or a thread.
        const PollAction got = DecidePoll(c.state, c.seen, c.now);
        // The printed fields name the part of the action that differed, because the two actions
        // may not print by themselves.
        EXPECT_EQ(got, c.want) << c.name << ": hide " << got.hide << " lastMotion " << int(got.lastMotion)
                               << " blocked " << int(got.blocked) << " restart " << got.restart << " edit " << got.edit
                               << " show " << got.show;
    }
}

// A long tip (a pasted page) is broken in one walk over it: its lines are
// broken on the GUI thread, which must not stop for it.
TEST(ToolHelpWrap, AHalfMegabyteTipIsBrokenInAMoment)
{
    std::string text;
    // Each record is a short line ending in CR LF, so the 20000 lines can be checked one by one.
    // Together they come to about half a megabyte.
    for (int i = 0; i < 20000; ++i) text += "word" + std::to_string(i) + " some more text\r\n";
    const auto start = Clock::now();
    const std::vector<std::string> lines = kv::toolhelp::Wrap(text);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // The limit is scaled by WaitScale, so that a slower machine gets more time.
    EXPECT_LT(took, 5000 * kvtest::WaitScale()) << "it took longer than a user waits";
    // Each CR LF makes a break, and no line reaches forty characters. The output therefore has
    // exactly one line per record.
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines.front(), "word0 some more text");
    EXPECT_EQ(lines[12345], "word12345 some more text");
    // The last line is checked as well, so the final CR LF must not leave an empty line behind.
    EXPECT_EQ(lines.back(), "word19999 some more text");
}
