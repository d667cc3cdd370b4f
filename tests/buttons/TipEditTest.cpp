// The tip editor: Ctrl+Alt+E with the pointer on a tagged control, the table
// written through the engine and read back with shapelib, record locks.
#include <shapefil.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include "ToolHelpFixture.h"
#include "gui/Thread.h"
#include "gui/XbpCheckBox.h"
#include "gui/XbpRadioButton.h"
#include "gui/XbpSLE.h"
#include "support/Hazards.h"
#include "support/TestMount.h"

using namespace tiptest;

namespace {

// {PROG_NAME, T_STRING} of every record, as shapelib reads the file.
std::vector<std::pair<std::string, std::string>> ShapelibRows()
{
    std::vector<std::pair<std::string, std::string>> rows;
    DBFHandle dbf = DBFOpen("KTOOL.DBF", "rb");
    if (!dbf) return rows;
    int key = DBFGetFieldIndex(dbf, "PROG_NAME"), text = DBFGetFieldIndex(dbf, "T_STRING");
    for (int i = 0; i < DBFGetRecordCount(dbf); ++i) {
        std::string k = DBFReadStringAttribute(dbf, i, key);  // shapelib answers in one buffer
        rows.emplace_back(k, DBFReadStringAttribute(dbf, i, text));
    }
    DBFClose(dbf);
    return rows;
}

// Esc on the notice's button, or on the editor's text field, whichever takes input.
void DismissAll()
{
    // Esc to the notice, then to the editor, until both are gone. Either may
    // be application-modal and block the other, whichever came up last, and
    // the threads that run them may be slow to answer on a busy machine.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((Editor() || Notice()) && std::chrono::steady_clock::now() < deadline) {
        if (auto n = Notice()) {
            if (auto b = ChildOf<rt::XbpPushButton>(n); b && b->status() == XBP_STAT_CREATE) kvtest::SendKey(KEY_ESC, b);
            kvtest::DispatchFor(200);
        }
        if (auto e = Editor()) {
            if (auto m = ChildOf<rt::XbpMLE>(e); m && m->status() == XBP_STAT_CREATE) kvtest::SendKey(KEY_ESC, m);
            kvtest::DispatchFor(200);
        }
    }
}

}  // namespace

class TipEditTest : public ToolHelpTest {
protected:
    // Ctrl+Alt+E taken by the GUI thread as its last event.
    static void PressEditKey(const PartRef& part)
    {
        kvtest::SendKey(KEY_CTRL_ALT_E, part);
        TakeUntil([](int n, const rt::Value& mp1, const PartRef&) {
            return n == EVENT_KEYBOARD && mp1.toInt() == KEY_CTRL_ALT_E;
        });
    }

    // Rests the pointer on the control, presses Ctrl+Alt+E and waits for the editor.
    // The thread sees only the GUI thread's last event, at its next poll: the
    // motion stays the last one until the thread has looked at it, and the
    // keystroke until the editor is up, however slowly the thread runs.
    std::shared_ptr<rt::XbpDialog> OpenEditor(const PartRef& part, int timeoutMs = 3000)
    {
        PointAtWindow();
        PointAt(part, {10, 10}, part);
        PressEditKey(part);
        // The keystroke stays the last event until the thread has seen it.
        PumpUntil([] { return Editor() != nullptr; }, timeoutMs);
        return Editor();
    }

    static bool Closed() { return kvtest::RunUntil([] { return !Editor() && !Notice(); }, 3000); }
};

TEST_F(TipEditTest, ANewKeyGetsARecordAndTheSavedTextShowsAtTheNextRest)
{
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.3);
    auto editor = OpenEditor(button);
    ASSERT_TRUE(editor);
    // The key is written before the editor opens.
    EXPECT_EQ(ShapelibRows(), (std::vector<std::pair<std::string, std::string>>{{"MAIN3", ""}}));
    EXPECT_EQ(ChildOf<rt::XbpStatic>(editor)->caption.text(), "Enter the Tip for Item: MAIN3          ");
    EXPECT_EQ(editor->currentSize(), (Size{376, 190}));
    EXPECT_TRUE(editor->modalState() == XBP_DISP_APPMODAL);
    auto mle = ChildOf<rt::XbpMLE>(editor);
    ASSERT_TRUE(mle);
    EXPECT_EQ(mle->editBuffer(), "");
    EXPECT_TRUE(kvtest::RunUntil([&] { return kvtest::HasFocus(mle); }, 2000));

    kvtest::SendText("Opens the samples", mle);
    ASSERT_TRUE(kvtest::RunUntil([&] { return mle->editBuffer() == "Opens the samples"; }, 3000));
    kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 10});
    ASSERT_TRUE(Closed());
    EXPECT_EQ(help->editorsOpened(), 1);

    EXPECT_EQ(ShapelibRows(), (std::vector<std::pair<std::string, std::string>>{{"MAIN3", "Opens the samples"}}));
    EXPECT_EQ(StoredText("MAIN3"), "Opens the samples");
    EXPECT_TRUE(CanLock("MAIN3")) << "the save released the record";

    PointAtWindow();
    kvtest::Move(button, {12, 12});
    ASSERT_TRUE(kvtest::RunUntil([&] { return help->tipView().shown; }, 3000));
    EXPECT_EQ(help->tipView().text, "Opens the samples");
}

TEST_F(TipEditTest, AFreeRecordIsReusedBeforeOneIsAppended)
{
    SeedTips({{"OLD1", "First"}, {"", ""}, {"OLD2", "Second"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN7");
    auto help = Start(0.3);
    ASSERT_TRUE(OpenEditor(button));
    kvtest::SendKey(KEY_ESC, ChildOf<rt::XbpMLE>(Editor()));
    ASSERT_TRUE(Closed());
    using Rows = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ShapelibRows(), (Rows{{"OLD1", "First"}, {"MAIN7", ""}, {"OLD2", "Second"}}))
        << "a cancelled edit keeps the key with an empty text";
    EXPECT_TRUE(CanLock("MAIN7")) << "the cancel released the record";
}

TEST_F(TipEditTest, LongTextsSplitAtFiftyCharactersAndAShorterTextEmptiesTheMemo)
{
    const std::string seventy = std::string(50, 'a') + std::string(20, 'b');
    SeedTips({{"MAIN3", seventy}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.3);

    auto editor = OpenEditor(button);
    ASSERT_TRUE(editor);
    auto mle = ChildOf<rt::XbpMLE>(editor);
    EXPECT_EQ(mle->editBuffer(), seventy) << "the editor starts with the stored text";
    std::string longText;
    for (int i = 0; i < 12; ++i) longText += "Ten chars.";
    mle->setData(longText);
    kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 10});
    ASSERT_TRUE(Closed());
    EXPECT_EQ(StoredText("MAIN3"), longText);
    ASSERT_EQ(ShapelibRows().size(), 1u);
    EXPECT_EQ(ShapelibRows()[0].second, longText.substr(0, 50));

    editor = OpenEditor(button);
    ASSERT_TRUE(editor);
    ChildOf<rt::XbpMLE>(editor)->setData(std::string(30, 'c'));
    kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 10});
    ASSERT_TRUE(Closed());
    EXPECT_EQ(StoredText("MAIN3"), std::string(30, 'c')) << "the memo was emptied";
    EXPECT_EQ(help->editorsOpened(), 2);
}

// T_STRING is 50 bytes: it takes the whole characters that fit, the memo the
// rest, and the stored text reads back as it was typed.
TEST_F(TipEditTest, TextsWithLettersBeyondAsciiSplitBetweenCharacters)
{
    const std::string ae = "\xC3\xA4", han = "\xE6\xBC\xA2";
    struct Case {
        const char* what;
        std::string text, field;
    } cases[] = {
        {"a letter ending at byte 50", std::string(48, 'a') + ae + "rest", std::string(48, 'a') + ae},
        {"a letter across bytes 50 and 51", std::string(49, 'a') + ae + "rest", std::string(49, 'a')},
        {"a blank before the letter", std::string(48, 'a') + " " + ae + "rest", std::string(48, 'a')},
        {"three-byte characters", rt::Replicate(han, 20), rt::Replicate(han, 16)},
    };
    SeedTips({{"MAIN3", "old"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.3);
    for (const Case& c : cases) {
        auto editor = OpenEditor(button);
        ASSERT_TRUE(editor) << c.what;
        ChildOf<rt::XbpMLE>(editor)->setData(c.text);
        kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 10});
        ASSERT_TRUE(Closed()) << c.what;
        EXPECT_EQ(StoredText("MAIN3"), c.text) << c.what;
        ASSERT_EQ(ShapelibRows().size(), 1u);
        EXPECT_EQ(ShapelibRows()[0].second, c.field) << c.what << " (shapelib drops the padding)";
    }
}

// A memo cut short costs only the tips that reached past the cut: the others
// keep their whole text, the user is told at the start which tips lost their
// end (they show their first 50 characters), and the editor opens such a tip
// with what could be read and writes it anew.
TEST_F(TipEditTest, ACutMemoCostsOnlyTheTipsPastTheCutAndTheEditorWritesThemAnew)
{
    const std::string whole = std::string(50, 'a') + " and its rest", lost = std::string(50, 'c') + std::string(900, 'z');
    SeedTips({{"MAIN3", whole}, {"MAIN4", "Short"}, {"MAIN5", lost}});
    std::filesystem::resize_file("KTOOL.DBT", std::filesystem::file_size("KTOOL.DBT") - 700);
    auto kept = Tag(Button(da, {50, 60}), "MAIN3");
    auto damaged = Tag(Button(da, {160, 60}), "MAIN5");
    auto help = Start(0.3);
    ASSERT_TRUE(kvtest::RunUntil([] { return Notice() != nullptr; }, 3000)) << "the user was not told";
    EXPECT_EQ(NoticeText(Notice()), kv::kTipDamagedText + std::string("MAIN5"));
    DismissAll();
    EXPECT_EQ(StoredText("MAIN3"), whole);
    ASSERT_TRUE(RestUntilTip(help, kept));
    EXPECT_EQ(help->tipView().text, whole);
    PointAtWindow();
    const auto shown = help->tipView().count;
    kvtest::Move(damaged, {10, 10});
    ASSERT_TRUE(kvtest::RunUntil([&] { return help->tipView().count > shown && help->tipView().shown; }, 3000));
    EXPECT_EQ(help->tipView().text, std::string(50, 'c'));
    EXPECT_EQ(Notice(), nullptr) << "told once";

    auto editor = OpenEditor(damaged);
    ASSERT_TRUE(editor) << "the damaged tip cannot be edited";
    auto mle = ChildOf<rt::XbpMLE>(editor);
    EXPECT_EQ(mle->editBuffer(), std::string(50, 'c'));
    const std::string anew = std::string(50, 'n') + " written anew";
    mle->setData(anew);
    kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 10});
    ASSERT_TRUE(Closed());
    EXPECT_EQ(StoredText("MAIN5"), anew);
    EXPECT_EQ(StoredText("MAIN3"), whole);
    std::size_t setAside = 0;
    for (const auto& e : std::filesystem::directory_iterator("."))
        setAside += e.path().filename().string().find(".damaged-") != std::string::npos;
    EXPECT_EQ(setAside, 0u) << "the memo was set aside";
}

TEST_F(TipEditTest, EscAndCancelWriteNothingAndReleaseTheRecord)
{
    SeedTips({{"MAIN3", "Original"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    Start(0.3);
    for (bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Cancel");
        auto editor = OpenEditor(button);
        ASSERT_TRUE(editor);
        auto mle = ChildOf<rt::XbpMLE>(editor);
        kvtest::SendText("xyz", mle);
        ASSERT_TRUE(kvtest::RunUntil([&] { return mle->editBuffer().size() == 11; }, 3000));
        if (byEsc)
            kvtest::SendKey(KEY_ESC, mle);
        else
            kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "Cancel"), {10, 10});
        ASSERT_TRUE(Closed());
        EXPECT_EQ(StoredText("MAIN3"), "Original");
        EXPECT_TRUE(CanLock("MAIN3"));
    }
}

TEST_F(TipEditTest, ASaveStoppedHalfWayLeavesTheOldTipWhole)
{
    // The memo file ends past 4 KiB, where a writer limited to 4 KiB is
    // stopped by the kernel: the save dies as it stores the new memo text.
    const std::string old = std::string(50, 'o') + std::string(5000, 'p');
    const std::string typed = std::string(50, 'n') + " and a new rest after the first fifty";
    SeedTips({{"MAIN3", old}});
    ASSERT_GT(std::filesystem::file_size("KTOOL.DBT"), 4096u);
    auto save = [&] {
        rt::DbUseArea(true, {}, "KTOOL", "TIP", true, false);
        rt::DbGoTop();
        if (rt::RLock()) kv::WriteTipText(typed);
        rt::DbCloseArea();
    };
    hazards::StoppedWriter stopped(save, false);
    EXPECT_EQ(stopped.endSignal(), SIGXFSZ) << "the save was not stopped";
    EXPECT_EQ(StoredText("MAIN3"), old) << "a torn tip";
    save();  // no limit: the same save goes through
    EXPECT_EQ(StoredText("MAIN3"), typed);
}

TEST_F(TipEditTest, EnterInTheTextFieldAddsALineAndEnterOnEitherButtonSaves)
{
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.3);
    auto editor = OpenEditor(button);
    ASSERT_TRUE(editor);
    auto mle = ChildOf<rt::XbpMLE>(editor);
    kvtest::SendText("ab", mle);
    kvtest::SendKey(KEY_ENTER, mle);
    kvtest::SendText("cd", mle);
    ASSERT_TRUE(kvtest::RunUntil([&] { return mle->editBuffer() == "ab\r\ncd"; }, 3000));
    EXPECT_TRUE(Editor()) << "Enter in the text field does not close the editor";
    rt::SetAppFocus(ChildOf<rt::XbpPushButton>(editor, "Cancel"));
    kvtest::SendKey(KEY_ENTER);
    ASSERT_TRUE(Closed());
    EXPECT_EQ(StoredText("MAIN3"), "ab\r\ncd");
    // Short tips lose their line breaks.
    PointAtWindow();
    kvtest::Move(button, {12, 12});
    ASSERT_TRUE(kvtest::RunUntil([&] { return help->tipView().shown; }, 3000));
    EXPECT_EQ(help->tipView().lines, (std::vector<std::string>{"abcd"}));
}

TEST_F(TipEditTest, TheSecondEditorOfARecordIsToldItIsHeldAndWritesNothing)
{
    SeedTips({{"MAIN3", "Original"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto first = Start(0.3);
    auto second = Start(0.3);
    kvtest::Move(button, {10, 10});
    // Each thread's tip shows that it has read the pointer on the button.
    ASSERT_TRUE(kvtest::RunUntil([&] { return first->tipView().shown && second->tipView().shown; }, 3000));
    PressEditKey(button);
    // Both threads must see the keystroke: the GUI thread takes nothing newer meanwhile.
    ASSERT_TRUE(PumpUntil([] { return Editor() && Notice(); }, 3000)) << "no lock failure shown";
    EXPECT_EQ(NoticeText(Notice()), kv::kTipLockedText);
    EXPECT_EQ(first->editorsOpened() + second->editorsOpened(), 1);
    DismissAll();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(StoredText("MAIN3"), "Original");
    EXPECT_TRUE(CanLock("MAIN3"));
    EXPECT_EQ(ShapelibRows().size(), 1u) << "no record was added";
}

TEST_F(TipEditTest, ASaveWhoseLockFailsIsReportedAndWritesNothing)
{
    SeedTips({{"MAIN3", "Original"}});
    // Someone else holds the record.
    rt::DbUseArea(true, {}, "KTOOL", "HOLD", true, false);
    rt::DbSetIndex("KTOOL");
    ASSERT_TRUE(rt::DbSeek("MAIN3"));
    ASSERT_TRUE(rt::RLock());

    struct Editing : rt::Thread {
        std::atomic<bool> done{false};
        std::string result;
        void execute(const rt::Value&) override
        {
            rt::DbUseArea(true, {}, "KTOOL", "TIP", true, false);
            rt::DbSetIndex("KTOOL");
            rt::DbSeek("MAIN3");
            result = kv::TipEdit(kv::StoredTipText(), 3);
            rt::DbCloseArea();
            done = true;
        }
    };
    auto worker = std::make_shared<Editing>();
    worker->start();
    ASSERT_TRUE(kvtest::RunUntil([] { return Editor() != nullptr; }, 3000));
    auto editor = Editor();
    ChildOf<rt::XbpMLE>(editor)->setData("Changed");
    kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 10});
    ASSERT_TRUE(kvtest::RunUntil([] { return Notice() != nullptr; }, 3000));
    EXPECT_FALSE(Editor()) << "the editor closes before the message";
    EXPECT_EQ(NoticeText(Notice()), kv::kTipNotSavedText);
    kvtest::Click(ChildOf<rt::XbpPushButton>(Notice()), {10, 10});
    ASSERT_TRUE(kvtest::RunUntil([&] { return worker->done.load(); }, 3000));
    worker->synchronize();
    EXPECT_EQ(worker->result, "Original") << "TipEdit answers the text it was given";

    rt::DbUnlock();
    rt::DbCloseArea();
    EXPECT_EQ(StoredText("MAIN3"), "Original");
}

// A table that cannot grow is told as what it is, not as a lock held
// elsewhere: a new key gets no record, and a save that fails keeps the
// stored tip and leaves the typed text in the editor for another SAVE.
TEST_F(TipEditTest, AFullDiskIsToldWithItsReasonAndTheTypedTextIsKept)
{
    kvtest::SmallDisk disk(std::filesystem::absolute("disk"), 64 << 10);
    if (!disk.ok()) GTEST_SKIP() << disk.skipReason();
    std::filesystem::current_path("disk");
    // As many records as leave the table's last page too little room for one
    // more (1 + 15 + 50 + 10 bytes): a full disk then refuses the next one.
    SeedTips({});
    const std::size_t page = 4096, record = 76, empty = std::filesystem::file_size("KTOOL.DBF");
    std::vector<std::pair<std::string, std::string>> tips{{"MAIN3", "Original"}};
    for (std::size_t size = empty + record; size % page != 0 && size % page + record <= page; size += record)
        tips.emplace_back("FILL" + std::to_string(tips.size()), "");
    SeedTips(tips);
    const auto rows = ShapelibRows();
    auto stored = Tag(Button(da, {50, 60}), "MAIN3");
    auto fresh = Tag(Button(da, {160, 60}), "MAIN4");
    auto help = Start(0.3);
    ASSERT_TRUE(RestUntilTip(help, stored)) << "the table did not open";
    disk.fill();
    const std::string noSpace = std::strerror(ENOSPC);

    // A key not stored yet.
    PointAtWindow();
    PointAt(fresh, {10, 10}, fresh);
    PressEditKey(fresh);
    ASSERT_TRUE(PumpUntil([] { return Notice() != nullptr; }, 3000)) << "nothing was told";
    std::string told = NoticeText(Notice());
    EXPECT_TRUE(told.starts_with("The tip cannot be edited (") && told.find(noSpace) != std::string::npos) << told;
    EXPECT_FALSE(Editor());
    DismissAll();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(ShapelibRows(), rows) << "a record was added";

    // A stored key whose new text needs room in the memo.
    auto editor = OpenEditor(stored);
    ASSERT_TRUE(editor);
    const std::string typed = rt::Replicate("Ten chars.", 400);
    ChildOf<rt::XbpMLE>(editor)->setData(typed);
    kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 10});
    ASSERT_TRUE(kvtest::RunUntil([] { return Notice() != nullptr; }, 3000)) << "nothing was told";
    told = NoticeText(Notice());
    EXPECT_TRUE(told.starts_with("The tip could not be saved (") && told.find(noSpace) != std::string::npos) << told;
    EXPECT_EQ(StoredText("MAIN3"), "Original");
    ASSERT_TRUE(Editor() == editor) << "the editor closed and the text went with it";
    EXPECT_EQ(ChildOf<rt::XbpMLE>(editor)->editBuffer(), typed);

    // With room again the same SAVE stores it.
    disk.free();
    kvtest::Click(ChildOf<rt::XbpPushButton>(Notice()), {10, 10});
    ASSERT_TRUE(kvtest::RunUntil([] { return !Notice(); }, 3000));
    kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 10});
    ASSERT_TRUE(Closed());
    EXPECT_EQ(StoredText("MAIN3"), typed);
    EXPECT_TRUE(CanLock("MAIN3")) << "the save released the record";
    StopHelp(help);  // before the disk goes
}

// A tip table the user may read but not write (root cannot write it either
// on a read-only mount): its tips show, and Ctrl+Alt+E tells why they cannot
// be edited, for a stored key and a new one alike, and writes nothing.
TEST_F(TipEditTest, ATableThatCannotBeWrittenShowsItsTipsAndTellsWhyTheyCannotBeEdited)
{
    std::filesystem::create_directory("table");
    std::filesystem::current_path("table");
    SeedTips({{"MAIN3", "Stored tip"}});
    std::filesystem::current_path("..");
    std::optional<kvtest::TestMount> readOnly;
    int refused = EACCES;
    if (::geteuid() == 0) {
        std::filesystem::create_directory("ro");
        readOnly.emplace(kvtest::TestMount::BindReadOnly(std::filesystem::absolute("table"),
                                                          std::filesystem::absolute("ro")));
        if (!readOnly->ok()) GTEST_SKIP() << readOnly->skipReason();
        refused = EROFS;
        std::filesystem::current_path("ro");
    } else {
        for (const auto& e : std::filesystem::directory_iterator("table"))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::group_write |
                                                       std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
        std::filesystem::current_path("table");
    }
    auto stored = Tag(Button(da, {50, 60}), "MAIN3");
    auto fresh = Tag(Button(da, {160, 60}), "MAIN4");
    auto help = Start(0.3);
    // A notice at the start would hold the thread before it shows any tip.
    ASSERT_TRUE(RestUntilTip(help, stored));
    EXPECT_EQ(help->tipView().text, "Stored tip");

    for (const PartRef& part : {PartRef(stored), PartRef(fresh)}) {
        SCOPED_TRACE(part->cargo.text());
        PointAtWindow();
        PointAt(part, {10, 10}, part);
        PressEditKey(part);
        ASSERT_TRUE(PumpUntil([] { return Notice() != nullptr; }, 3000)) << "nothing was told";
        EXPECT_EQ(NoticeText(Notice()), kv::TipTableReadOnlyText("KTOOL.DBF", std::strerror(refused)));
        EXPECT_FALSE(Editor());
        DismissAll();
        ASSERT_TRUE(Closed());
    }
    EXPECT_EQ(help->editorsOpened(), 0);
    EXPECT_EQ(ShapelibRows(), (std::vector<std::pair<std::string, std::string>>{{"MAIN3", "Stored tip"}}));
    StopHelp(help);  // before the mount goes
}

TEST_F(TipEditTest, TheEditorDoesNotReopenWhenNothingNewerHappens)
{
    SeedTips({{"MAIN3", "Original"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.3);
    PointAt(button, {10, 10}, button);
    PressEditKey(button);  // the GUI thread takes the keystroke, and from now on nothing
    rt::Value mp1, mp2;
    PartRef target;
    ASSERT_EQ(rt::LastAppEvent(mp1, mp2, target, 1), EVENT_KEYBOARD);

    ASSERT_TRUE(PumpUntil([] { return Editor() != nullptr; }, 3000));
    kvtest::SendKey(KEY_ESC, ChildOf<rt::XbpMLE>(Editor()));
    ASSERT_TRUE(PumpUntil([] { return Editor() == nullptr; }, 3000));
    PumpUntil([] { return Editor() != nullptr; }, 1000);
    EXPECT_FALSE(Editor()) << "the same keystroke opened the editor again";
    EXPECT_EQ(help->editorsOpened(), 1);
    ASSERT_EQ(rt::LastAppEvent(mp1, mp2, target, 1), EVENT_KEYBOARD) << "the test took events after all";
    kvtest::DispatchFor(50);

    // A new keystroke opens it again.
    ASSERT_TRUE(OpenEditor(button));
    EXPECT_EQ(help->editorsOpened(), 2);
    DismissAll();
}

TEST_F(TipEditTest, FixedTextControlsUntaggedControlsAndNoMotionOpenNothing)
{
    auto readOnly = Tag(Make<rt::XbpSLE>(da, {10, 150}, {120, 24}, [](rt::XbpSLE& s) { s.editable = false; }), "SLE2");
    auto radio = Tag(Make<rt::XbpRadioButton>(da, {10, 100}, {120, 24}, [](rt::XbpRadioButton& r) { r.caption = "R"; }),
                     "RB1");
    auto check =
        Tag(Make<rt::XbpCheckBox>(da, {10, 50}, {120, 24}, [](rt::XbpCheckBox& c) { c.caption = "C"; }), "CB1");
    auto untagged = Button(da, {200, 50});
    untagged->cargo = "PLAIN";
    auto help = Start(0.3);

    // Before any motion the keystroke has no control to edit.
    kvtest::SendKey(KEY_CTRL_ALT_E, untagged);
    kvtest::DispatchFor(500);
    EXPECT_FALSE(Editor());

    for (const PartRef& part : {PartRef(readOnly), PartRef(radio), PartRef(check), PartRef(untagged)}) {
        EXPECT_FALSE(OpenEditor(part, 800));
        DismissAll();
    }
    EXPECT_EQ(help->editorsOpened(), 0);
    EXPECT_TRUE(ShapelibRows().empty()) << "no key was written";
}

TEST_F(TipEditTest, AKeyTooLongForTheTableIsToldAndAddsNoRecord)
{
    struct Case {
        std::string key;
        bool fits;
    };
    const std::vector<Case> cases{
        {"MULTITEXTPB1234", true},    // 15 characters: the field's width
        {"MULTITEXTPB12345", false},  // one more would be stored cut short
        {"\xC3\x9C" "BERSICHTSEIT1", true},    // 14 characters in 15 bytes
        {"\xC3\x9C" "BERSICHTSEITE1", false},  // 15 characters in 16 bytes
    };
    auto help = Start(0.3);
    std::size_t records = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto button = Tag(Button(da, {50, 60}), c.key);
        if (c.fits) {
            auto editor = OpenEditor(button);
            ASSERT_TRUE(editor);
            EXPECT_FALSE(Notice());
            kvtest::SendText("Kept", ChildOf<rt::XbpMLE>(editor));
            ASSERT_TRUE(kvtest::RunUntil([&] { return ChildOf<rt::XbpMLE>(editor)->editBuffer() == "Kept"; }, 3000));
            kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 10});
            ASSERT_TRUE(Closed());
            EXPECT_EQ(StoredText(c.key), "Kept");
            ++records;
        } else {
            EXPECT_FALSE(OpenEditor(button, 800)) << "no editor for a key the table cannot hold";
            ASSERT_TRUE(PumpUntil([] { return Notice() != nullptr; }, 3000));
            EXPECT_EQ(NoticeText(Notice()), kv::TipKeyTooLongText(c.key));
            DismissAll();
            ASSERT_TRUE(Closed());
        }
        EXPECT_EQ(ShapelibRows().size(), records) << "a key cut short would add a record whose tip never shows";
        button->destroy();
    }
}

// The table the thread opened is moved away, removed or replaced while the
// program runs: nothing is saved where nobody reads it, and the user is told.
TEST_F(TipEditTest, ATableMovedRemovedOrReplacedWhileRunningIsToldAndNotWrittenBlindly)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* keptAs;  // the file that holds the table's bytes afterwards, unchanged
    };
    const std::vector<Case> cases{
        {"moved away", [] { fs::rename("KTOOL.DBF", "aside.dbf"); }, "aside.dbf"},
        {"removed", [] { fs::remove("KTOOL.DBF"); }, nullptr},
        {"replaced by a copy",
         [] {
             fs::copy_file("KTOOL.DBF", "copy.dbf");
             fs::rename("copy.dbf", "KTOOL.DBF");
         },
         "KTOOL.DBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"KTOOL.DBF", "KTOOL.DBT", "KTOOL.ntx", "aside.dbf"}) fs::remove(f);
        SeedTips({{"MAIN3", "Original"}});
        auto button = Tag(Button(da, {50, 60}), "MAIN3");
        auto help = Start(0.3);
        ASSERT_TRUE(RestUntilTip(help, button)) << "the table is open";
        const std::string before = ReadAll("KTOOL.DBF");
        c.act();

        EXPECT_FALSE(OpenEditor(button, 800)) << "no editor for a table no longer at its name";
        ASSERT_TRUE(PumpUntil([] { return Notice() != nullptr; }, 3000));
        EXPECT_EQ(NoticeText(Notice()), kv::TipTableGoneText("KTOOL.DBF"));
        DismissAll();
        ASSERT_TRUE(Closed());
        if (c.keptAs) EXPECT_EQ(ReadAll(c.keptAs), before) << "no key was added to it";
        else EXPECT_FALSE(fs::exists("KTOOL.DBF"));

        // Told once: the tips from it are off now.
        PointAtWindow();
        kvtest::Move(button, {12, 12});
        kvtest::DispatchFor(1200);
        EXPECT_FALSE(help->tipView().shown);
        EXPECT_FALSE(Notice());
        StopHelp(help);
        button->destroy();
    }
}

// Moved away while the editor is open: the save says why it failed and the
// text stays in the editor, rather than going into the file moved aside.
TEST_F(TipEditTest, ATableMovedWhileTheEditorIsOpenKeepsTheTextInTheEditor)
{
    SeedTips({{"MAIN3", "Original"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.3);
    auto editor = OpenEditor(button);
    ASSERT_TRUE(editor);
    auto mle = ChildOf<rt::XbpMLE>(editor);
    kvtest::SendText(" and more", mle);
    ASSERT_TRUE(kvtest::RunUntil([&] { return mle->editBuffer().size() == 17; }, 3000));
    const std::string typed = mle->editBuffer();
    const std::string before = ReadAll("KTOOL.DBF");
    std::filesystem::rename("KTOOL.DBF", "aside.dbf");
    kvtest::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 10});
    ASSERT_TRUE(PumpUntil([] { return Notice() != nullptr; }, 3000));
    EXPECT_EQ(NoticeText(Notice()), kv::TipSaveFailedText(kv::kTipTableGoneReason));
    EXPECT_TRUE(Editor()) << "the editor stays open with the text";
    EXPECT_EQ(mle->editBuffer(), typed);
    DismissAll();
    ASSERT_TRUE(Closed());
    EXPECT_EQ(ReadAll("aside.dbf"), before);
}

// A tip window stays above every window: left up, it would cover the editor's
// buttons for as long as the editor is open.
TEST_F(TipEditTest, TheEditorOpensWithoutTheTipOverIt)
{
    SeedTips({{"MAIN3", "Original"}});
    auto button = Tag(Button(da, {50, 60}), "MAIN3");
    auto help = Start(0.3);
    ASSERT_TRUE(RestUntilTip(help, button));
    auto tip = help->tipView().window.lock();
    ASSERT_TRUE(tip);
    PressEditKey(button);
    ASSERT_TRUE(PumpUntil([] { return Editor() != nullptr; }, 3000));
    EXPECT_FALSE(help->tipView().shown);
    EXPECT_NE(tip->status(), XBP_STAT_CREATE) << "the tip window is still up over the editor";
    DismissAll();
    ASSERT_TRUE(Closed());
}
