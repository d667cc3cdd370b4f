// The menu tree of the main window and what its items do, with the user's
// answers to the dialogs scripted and the boxes the items show read and
// answered from inside their own loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kv.h"
#include "dialogs/KvCalendar.h"
#include "dialogs/KvMsgBoxTestSupport.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMenu.h"
#include "gui/XbpStatic.h"
#include "runtime/sys/SysTestSupport.h"
#include "shell/KvDemo.h"
#include "shell/RecordedPages.h"
#include "support/GuiTest.h"
#include "support/ScriptedAnswers.h"
#include "sys/Dates.h"
#include "sys/Paths.h"

using namespace rt;
using boxtest::BoxView;

namespace {

using Answer = std::function<void(const BoxView&)>;
// One box as the test saw it, its title and the text of its text part; the defaulted equality lets
// whole vectors of them be compared in a single EXPECT_EQ.
struct Shown {
    std::string title, text;
    bool operator==(const Shown&) const = default;
};
// Lets gtest print a Shown in a failed comparison as a quoted title and text pair instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Shown& s) { return os << "{\"" << s.title << "\", \"" << s.text << "\"}"; }

// Answers a box by pressing Esc in it, which closes it without clicking any of its buttons.
const Answer kEsc = [](const BoxView& v) { boxtest::Key(v, KEY_ESC); };
// Answers a box by clicking its button at the given zero-based index; at() throws
// std::out_of_range if the box has fewer buttons.
Answer Press(std::size_t button)
{
    return [button](const BoxView& v) { boxtest::ClickButton(v.buttons.at(button)); };
}

// Builds a main dialog whose menu bar the demo fills, plus a tiny static "driver" inside it. A
// left click on the driver runs step(). chooseAndAnswer queues such a click before it runs an
// item, so whatever loop the item's box starts also dispatches the click. step() then reads and
// answers that box from inside its own loop.
class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The viewers keep their rows in a table in the current folder.
        m_saved = std::filesystem::current_path();
        // The folder is a fresh temporary one for each test; TearDown puts the saved path back.
        std::filesystem::current_path(m_folder.path());
        // The button captions are set as publics before any menu item runs.
        for (auto [name, text] : {std::pair{"CAP_OK", "OK"}, {"CAP_CANCEL", "Cancel"}, {"CAP_YES", "Yes"},
                                  {"CAP_NO", "No"}})
            PublicSet(name, text);
        // The debug level starts at 0; the last test checks that Esc in the level's box leaves it
        // there.
        PublicSet("Kv_Debug", 0);
        m_app = std::make_shared<XbpDialog>();
        m_app->create(AppDesktop(), {}, Point{10, 20}, Size{780, 600});
        m_bar = m_app->menuBar();
        // The menu tree under test comes only from MenuCreate; the tests read it back through
        // m_bar.
        kvdemo::MenuCreate(m_bar);
        SetAppWindow(m_app);
        // The driver sits at (700,10) with a 4x4 size in the main window's drawing area, so its
        // events travel the same queue as the rest of the application.
        m_driver = std::make_shared<XbpStatic>();
        m_driver->create(m_app->drawingArea(), {}, Point{700, 10}, Size{4, 4});
        m_driver->lbClick = [this](const Value&, const Value&, XbpWindow*) { step(); };
        SetAppFocus(m_app);
        // Pumps events for a while so that creation and focus settle before a test chooses
        // anything.
        kvtest::DispatchFor(10);
    }
    void TearDown() override
    {
        // Pending events are dispatched after destroy and before the folder is restored, so
        // nothing from the window runs in the caller's folder.
        m_app->destroy();
        kvtest::DispatchFor(5);
        std::filesystem::current_path(m_saved);
    }

    // The item at a path of captions from the bar.
    const XbpMenu::Item& item(const std::vector<std::string>& path) const
    {
        // Starts at the bar and, for each caption of the path in turn, scans items 1 to numItems.
        // A submenu item is matched by its menu's title, a text item by its text, and any other
        // item by "". A match on the last caption returns that item; a match earlier descends into
        // its submenu. Example: {"~Windows Dialogs", "~File Dialogs", "~Get a FileName"} descends
        // twice and returns the third item. This tells apart the two "~Open a File" items. The
        // first match at each level wins. The path must not be empty.
        std::shared_ptr<XbpMenu> menu = m_bar;
        for (std::size_t depth = 0;; ++depth) {
            for (int n = 1; n <= menu->numItems(); ++n) {
                const auto& it = menu->getItem(n);
                auto sub = it.caption.as<XbpMenu>();
                const std::string caption = sub ? sub->title : it.caption.isText() ? it.caption.text() : "";
                if (caption != path[depth]) continue;
                if (depth + 1 == path.size()) return it;
                menu = sub;
                break;
            }
            if (depth + 1 >= path.size()) break;
        }
        // Reached when the last caption is not found at its level.
        throw std::runtime_error("no menu item " + path.back());
    }
    // Runs the item's block directly with 1, nil and the bar. Any modal box the item opens keeps
    // this call waiting until the box is answered.
    void choose(const std::vector<std::string>& path) const { item(path).block.eval({1, Value(), Value(m_bar)}); }

    // Chooses the item and answers the boxes it shows, in turn; answers what they showed.
    std::vector<Shown> chooseAndAnswer(const std::vector<std::string>& path, std::vector<Answer> answers)
    {
        // All answering state is reset, so nothing from the previous choice carries over.
        m_answers = std::move(answers);
        m_next = 0;
        m_tries = 0;
        m_seen.clear();
        // Forgets the last box answered, so a new box can be answered even if it reuses a freed
        // dialog's address.
        m_last.reset();
        // The click must be queued before choose, because choose does not return until the item's
        // boxes close. With no answers nothing is queued, and the item runs unanswered.
        if (!m_answers.empty()) post();
        choose(path);
        // Drains any click still queued once the item has returned.
        kvtest::DispatchFor(5);
        return m_seen;
    }

    std::shared_ptr<XbpDialog> m_app;
    std::shared_ptr<XbpMenu> m_bar;

private:
    systest::TempDir m_folder;
    std::filesystem::path m_saved;
    // Queues a left click at (0,0) on the driver.
    void post() { PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver); }
    // Runs inside whatever loop takes the driver's event: a box not seen yet is
    // read and answered; until every box is, the event goes round again.
    void step()
    {
        // When Look finds no dialog, the search climbs from the focused part through its parents
        // to the nearest XbpDialog.
        BoxView v = boxtest::Look();
        if (!v.dlg)  // the focus deeper inside a dialog
            for (PartRef p = v.focus; p && !v.dlg; p = p->setParent()) v.dlg = std::dynamic_pointer_cast<XbpDialog>(p);
        // A box is answered only if it is not the main window and not the box answered last, and
        // only while answers remain. A box that is still closing is therefore not answered twice.
        // Example: a ConfirmBox with {Press(0), kEsc} records the confirm box and clicks its first
        // button. The next round sees a different dialog, "Good!", records it and presses Esc.
        if (v.dlg && v.dlg != m_app && v.dlg != m_last.lock() && m_next < m_answers.size()) {
            m_last = v.dlg;
            std::string title = v.dlg->title;
            // The date picker's own title is empty; the title shown is the one on the KvCalendar
            // in its drawing area, such as " Invoice Date ".
            for (const auto& part : v.dlg->drawingArea()->childList())  // the date picker's is its calendar's
                if (auto calendar = std::dynamic_pointer_cast<kv::KvCalendar>(part)) title = calendar->title;
            // The text is recorded before the answer runs, because the answer closes the box.
            m_seen.push_back({title, v.text ? v.text->caption.text() : ""});
            m_answers[m_next++](v);
        }
        // Every round queues the next click until all answers are used. After 2000 rounds it
        // stops, so a box that never appears ends the loop with fewer Shown entries than expected,
        // and the comparison fails instead of hanging.
        if (m_next < m_answers.size() && ++m_tries < 2000) post();
    }

    std::shared_ptr<XbpStatic> m_driver;
    std::vector<Answer> m_answers;
    // The index of the next answer in m_answers, which is also the count of boxes answered.
    std::size_t m_next = 0;
    int m_tries = 0;
    std::vector<Shown> m_seen;
    // Held weakly, so a closed box is not kept alive just for the comparison.
    std::weak_ptr<XbpDialog> m_last;
};

// Flattens a menu into one line per item, indented two spaces per depth. A separator is "----", or
// "---- with more" if it carries a caption, a block or an attribute. A submenu is "title >", plus
// "#name" when its name is non-zero and a note if it is not a plain item or its parent is another
// menu. It then recurses. A leaf is its text plus "@attribute" when that is set and "(no action)"
// when it has no block, as in "~Print a File @65536".
void Outline(const XbpMenu& menu, int depth, std::vector<std::string>& out)
{
    const std::string pad(std::size_t(depth) * 2, ' ');
    for (int n = 1; n <= menu.numItems(); ++n) {
        const auto& it = menu.getItem(n);
        if (it.style == XbpMenu::StyleSeparator) {
            const bool plain = it.caption.isNil() && it.block.isNil() && it.attribute == 0;
            out.push_back(pad + (plain ? "----" : "---- with more"));
        } else if (auto sub = it.caption.as<XbpMenu>()) {
            std::string line = pad + sub->title + " >";
            if (sub->getName()) line += " #" + std::to_string(sub->getName());
            if (!it.block.isNil() || it.style != 0 || it.attribute != 0) line += " (not a plain submenu)";
            if (sub->setParent().get() != &menu) line += " (another parent)";
            out.push_back(line);
            Outline(*sub, depth + 1, out);
        } else {
            std::string line = pad + it.caption.text();
            if (it.attribute) line += " @" + std::to_string(it.attribute);
            if (!it.block.isBlock()) line += " (no action)";
            out.push_back(line);
        }
    }
}

}  // namespace

// The whole tree is compared at once, so adding, renaming or moving any item, separator, name or
// attribute fails this test.
TEST_F(Menus, TreeOfCaptionsSeparatorsNamesAndAttributes)
{
    std::vector<std::string> outline;
    Outline(*m_bar, 0, outline);
    const std::vector<std::string> expected = {
        "~File > #1",
        "  ~Open a File",
        "  ~Window Titles",
        "  ~e-Mail",
        "  ~Print a File @65536",
        "  ----",
        "  ~Set Debug Level",
        "  ----",
        "  ~Quit",
        "~Windows Dialogs > #2",
        "  ~File Dialogs >",
        "    ~Open a File",
        "    ~Get a FileName",
        "    Get ~Multiple FileNames",
        "    ~Save FileName",
        "  ~Select a Folder",
        "  ~Browse For a Folder",
        "  ----",
        "  ~Color Dialogs >",
        "    ~Blank Custom Colors - Full Dialog Opened",
        "    ~Windows Custom Colors - Partial Dialog Opened",
        "    ~Tarvix Colors - Custom Dialog Disabled",
        "  ~Font Dialog",
        "  ~Ascii Chart",
        "  ~String Info",
        "  ----",
        "  ~Get Date",
        "  ----",
        "  ~Tarvix MsgBox",
        "  Korvane Kv~MsgBox",
        "  Korvane Kv~ConFirmBox",
        "~Graphics > #3",
        "  ~Icons",
        "  ~SysIcons >",
        "    ~Basic",
        "    ~Table",
        "  ~Bitmaps",
        "  ----",
        "  G~raphs",
        "~Statics > #4",
        "  ~Text",
        "  ~GroupBoxs",
        "  ~Rectangles >",
        "    ~Foreground",
        "    ~Background",
        "    ~HalfTone",
        "    ~Raised",
        "    R~ecessed",
        "  ~Frames >",
        "    ~Foreground",
        "    ~Background",
        "    ~HalfTone",
        "  ~Boxes >",
        "    ~Raised",
        "    R~ecessed",
        "  ----",
        "  ~Picture Frame",
        "~Pushbuttons > #5",
        "  ~Text",
        "  ~MultiLine Text",
        "  ~Combination Bitmaps with Text",
        "~Korvane Tools > #7",
        "  ~Functions",
        "  ~More Details in Help File",
        "~Help >",
        "  ~Korvane Library Help Contents",
        "  ~Product Information",
        "~Quit",
    };
    EXPECT_EQ(outline, expected);
}

TEST_F(Menus, ActionsShowWhatTheDialogsAnswered)
{
    // The four files include a name with "&" to check how the boxes escape it.
    systest::TempDir tmp;
    // Folder paths are compared as the program shows them; the expected names are joined with a
    // backslash.
    const std::string folder = ToVirtual(tmp.path());
    for (const char* name : {"a.prg", "b.txt", "c.txt", "R&D & Co.txt"}) std::ofstream(tmp.path() + "/" + name) << "x";
    // Turns bare names into full paths in the temporary folder, so the native dialog can be
    // scripted to answer with them.
    auto pick = [&](std::vector<std::string> names) {
        for (auto& n : names) n = tmp.path() + "/" + n;
        return DialogAnswer::choose(names);
    };
    // The shared tail of both sample boxes' text: "\r" starts a new line, and "&&" shows a single
    // "&".
    const std::string grey = "\rYou can specify Justification, Font,\rBackground && ForeGround Colors for me.\r"
                             "I respond to Keystrokes && MouseClicks\rI reset the Focus on exit, and\r"
                             "I do not ignore overloaded paint methods";
    struct Case {
        const char* what;
        std::vector<std::string> path;
        std::vector<DialogAnswer> dialogs;
        std::vector<Answer> boxes;
        std::vector<Shown> shown;
    } cases[] = {
        {"one file name", {"~Windows Dialogs", "~File Dialogs", "~Get a FileName"}, {pick({"a.prg"})}, {kEsc},
         {{"", "You selected:\n" + folder + "\\a.prg"}}},
        // The box's text reads "&" as a prefix: doubled, the name's own shows.
        {"a name with ampersands", {"~Windows Dialogs", "~File Dialogs", "~Get a FileName"}, {pick({"R&D & Co.txt"})},
         {kEsc}, {{"", "You selected:\n" + folder + "\\R&&D && Co.txt"}}},
        {"no file name", {"~Windows Dialogs", "~File Dialogs", "~Get a FileName"}, {DialogAnswer::cancel()}, {kEsc},
         {{"", "You selected:\nNothing"}}},
        {"three file names: the first", {"~Windows Dialogs", "~File Dialogs", "Get ~Multiple FileNames"},
         {pick({"b.txt", "a.prg", "c.txt"})}, {kEsc}, {{"", "You selected:\n" + folder + "\\b.txt"}}},
        {"a name to save under", {"~Windows Dialogs", "~File Dialogs", "~Save FileName"}, {pick({"new.txt"})},
         {kEsc}, {{"", "You selected:\n" + folder + "\\new.txt"}}},
        {"no name to save under", {"~Windows Dialogs", "~File Dialogs", "~Save FileName"},
         {DialogAnswer::cancel()}, {kEsc}, {{"", "You selected:\nNothing"}}},
        {"a folder browsed to", {"~Windows Dialogs", "~Browse For a Folder"}, {DialogAnswer::choose({tmp.path()})},
         {kEsc}, {{"", "You selected:\n" + folder}}},
        {"no folder browsed to", {"~Windows Dialogs", "~Browse For a Folder"}, {DialogAnswer::cancel()}, {kEsc},
         {{"", "You selected:\nNothing"}}},
        {"no date", {"~Windows Dialogs", "~Get Date"}, {}, {kEsc, kEsc},
         {{" Invoice Date ", ""}, {"DATE SELECTED", DtoC(Date{})}}},
        {"no font: no box", {"~Windows Dialogs", "~Font Dialog"}, {}, {}, {}},
        {"no folder selected", {"~Windows Dialogs", "~Select a Folder"}, {}, {kEsc, kEsc},
         {{"", ""}, {"", "You selected:\nNothing"}}},  // the folder tree dialog has no title
        {"the runtime's box", {"~Windows Dialogs", "~Tarvix MsgBox"}, {}, {kEsc}, {{"Tarvix MsgBox", ""}}},
        {"the message box sample", {"~Windows Dialogs", "Korvane Kv~MsgBox"}, {}, {kEsc},
         {{"Korvane KvMsgBox()", "I'm a MultiLine MessageBox" + grey}}},
        {"confirmed", {"~Windows Dialogs", "Korvane Kv~ConFirmBox"}, {}, {Press(0), kEsc},
         {{"Korvane KvConfirmBox()", "I'm a MultiLine ConfirmBox" + grey + "\rDo you Like ME?"}, {"", "Good!"}}},
        {"not confirmed", {"~Windows Dialogs", "Korvane Kv~ConFirmBox"}, {}, {Press(1), kEsc},
         {{"Korvane KvConfirmBox()", "I'm a MultiLine ConfirmBox" + grey + "\rDo you Like ME?"}, {"", "Darn!"}}},
        {"confirmation escaped", {"~Windows Dialogs", "Korvane Kv~ConFirmBox"}, {}, {kEsc, kEsc},
         {{"Korvane KvConfirmBox()", "I'm a MultiLine ConfirmBox" + grey + "\rDo you Like ME?"}, {"", "Darn!"}}},
    };
    // Each case scripts the native dialogs for that iteration only. After each case the main
    // window must be enabled again, so an item that disables it while a dialog is open must undo
    // that on every path, including cancel.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::ScriptedDialogs dialogs(c.dialogs);
        EXPECT_EQ(chooseAndAnswer(c.path, c.boxes), c.shown);
        EXPECT_TRUE(m_app->isEnabled());
    }
}

// A default ScriptedDialogs answers nothing but records each dialog asked for, in order: the file
// name item, the folder browser, then the two "~Open a File" items.
TEST_F(Menus, FileDialogItemsAskForTheirDialogs)
{
    kvtest::ScriptedDialogs dialogs;
    kvtest::RecordedPrograms programs;
    chooseAndAnswer({"~Windows Dialogs", "~File Dialogs", "~Get a FileName"}, {kEsc});
    chooseAndAnswer({"~Windows Dialogs", "~Browse For a Folder"}, {kEsc});
    choose({"~File", "~Open a File"});
    choose({"~Windows Dialogs", "~File Dialogs", "~Open a File"});
    const auto asked = dialogs.requests();
    // Stops the test before indexing if the count is wrong.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].kind, DialogKind::FileOpen);
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(asked[0].filters[0].description, "Source Code (*.prg)");
    EXPECT_EQ(asked[0].filters[0].mask, "*.prg");
    EXPECT_FALSE(asked[0].multiSelect);
    EXPECT_EQ(asked[1].kind, DialogKind::Folder);
    EXPECT_EQ(asked[1].prompt, "Select a Folder, then Press OK");
    EXPECT_FALSE(asked[1].editBox);
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(asked[i].kind, DialogKind::FileOpen);
        EXPECT_TRUE(asked[i].filters.empty());
    }
    // Neither Open item starts a program when no file comes back.
    EXPECT_TRUE(programs.started().empty()) << "nothing chosen, nothing opened";
}

TEST_F(Menus, MailAndHelpGoToTheDesktopsPrograms)
{
    kvtest::RecordedPrograms programs;
    // The three items start programs in this order, which the indexes below rely on.
    choose({"~File", "~e-Mail"});
    choose({"~Korvane Tools", "~More Details in Help File"});
    choose({"~Help", "~Korvane Library Help Contents"});
    const auto started = programs.started();
    ASSERT_EQ(started.size(), 3u);
    ASSERT_EQ(started[0].argv.size(), 2u);
    EXPECT_EQ(started[0].argv[0], "xdg-open");
    // rfind at position 0 tests for a prefix: the mail link must begin with "mailto:" and the
    // recipient.
    EXPECT_EQ(started[0].argv[1].rfind(std::string("mailto:") + kvdemo::kMailTestRecipient, 0), 0u)
        << started[0].argv[1];
    EXPECT_NE(started[0].argv[1].find("Test"), std::string::npos);
    const ProgramStart help{{"xdg-open", kvdemo::HelpFilePath()}, ""};
    EXPECT_EQ(started[1], help);
    EXPECT_EQ(started[2], help) << "both help items open the same page";
    EXPECT_TRUE(kvdemo::HelpFilePath().ends_with("/Help/KvLib.html"));
}

// Focus is moved to another part first. Once the listing ends, the focus must return to the main
// window, not to that part.
TEST_F(Menus, ListingGivesTheWindowBackEnabledAndFocused)
{
    auto button = std::make_shared<XbpStatic>();
    button->create(m_app->drawingArea(), {}, Point{10, 10}, Size{20, 20});
    SetAppFocus(button);
    // Only one file dialog is expected, because cancelling it ends the listing.
    kvtest::ScriptedDialogs dialogs;  // the listing's first file dialog is cancelled, which ends it
    choose({"~File", "~Print a File"});
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].title, "Select a File");
    EXPECT_TRUE(m_app->isEnabled());
    EXPECT_EQ(SetAppFocus(), PartRef(m_app));
}

// Without RecordedPages these items open real pages; with their pages not present they must add no
// window to the desktop.
TEST_F(Menus, PageItemsWithoutTheirPagesDoNothing)
{
    const std::vector<std::vector<std::string>> pages = {
        {"~Graphics", "~Icons"}, {"~Graphics", "~SysIcons", "~Table"}, {"~Statics", "~Boxes", "R~ecessed"},
        {"~Pushbuttons", "~Text"}, {"~Korvane Tools", "~Functions"}};
    for (const auto& path : pages) {
        SCOPED_TRACE(path.back());
        const auto before = AppDesktop()->childList().size();
        choose(path);
        EXPECT_EQ(AppDesktop()->childList().size(), before);
    }
}

// Every item that names a page opens that page through the shell's table;
// the graphics, statics and push-button menus hold nothing else.
TEST_F(Menus, EveryPageItemOpensItsPage)
{
    // Each path is paired with the page name and argument that RecordedPages records for it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> items = {
        {{"~Graphics", "~Icons"}, "IconST(0)"},
        {{"~Graphics", "~SysIcons", "~Basic"}, "SysIconST(1)"},
        {{"~Graphics", "~SysIcons", "~Table"}, "SysIconST(2)"},
        {{"~Graphics", "~Bitmaps"}, "BitmapST(0)"},
        {{"~Graphics", "G~raphs"}, "KvDemoGR(0)"},
        {{"~Statics", "~Text"}, "TextST(0)"},
        {{"~Statics", "~GroupBoxs"}, "DemoST(2)"},
        {{"~Statics", "~Rectangles", "~Foreground"}, "DemoST(6)"},
        {{"~Statics", "~Rectangles", "~Background"}, "DemoST(7)"},
        {{"~Statics", "~Rectangles", "~HalfTone"}, "DemoST(10)"},
        {{"~Statics", "~Rectangles", "~Raised"}, "DemoST(14)"},
        {{"~Statics", "~Rectangles", "R~ecessed"}, "DemoST(15)"},
        {{"~Statics", "~Frames", "~Foreground"}, "DemoST(8)"},
        {{"~Statics", "~Frames", "~Background"}, "DemoST(9)"},
        {{"~Statics", "~Frames", "~HalfTone"}, "DemoST(11)"},
        {{"~Statics", "~Boxes", "~Raised"}, "DemoST(12)"},
        {{"~Statics", "~Boxes", "R~ecessed"}, "DemoST(13)"},
        {{"~Statics", "~Picture Frame"}, "FrameST(0)"},
        {{"~Pushbuttons", "~Text"}, "TextPB(0)"},
        {{"~Pushbuttons", "~MultiLine Text"}, "MultiTextPB(0)"},
        {{"~Pushbuttons", "~Combination Bitmaps with Text"}, "BitmapPB(0)"},
        {{"~Korvane Tools", "~Functions"}, "KvTools(0)"}};
    kvdemotest::RecordedPages pages;
    for (const auto& [path, page] : items) {
        SCOPED_TRACE(path.back());
        // Cleared before each item, so each choice must open exactly its one page.
        kvdemotest::RecordedPages::opened().clear();
        choose(path);
        EXPECT_EQ(kvdemotest::RecordedPages::opened(), std::vector<std::string>{page});
    }

    std::vector<std::vector<std::string>> leaves;
    // Collects the caption path of every non-separator leaf under a menu, recursing into submenus.
    std::function<void(const XbpMenu&, std::vector<std::string>)> walk = [&](const XbpMenu& menu,
                                                                             std::vector<std::string> path) {
        for (int n = 1; n <= menu.numItems(); ++n) {
            const auto& it = menu.getItem(n);
            if (it.style == XbpMenu::StyleSeparator) continue;
            if (auto sub = it.caption.as<XbpMenu>()) {
                auto inner = path;
                inner.push_back(sub->title);
                walk(*sub, inner);
            } else {
                leaves.push_back(path);
                leaves.back().push_back(it.caption.text());
            }
        }
    };
    // Only the three page menus are walked; "~Korvane Tools" is in the table but outside the
    // count.
    for (int n = 1; n <= m_bar->numItems(); ++n)
        if (auto menu = m_bar->getItem(n).caption.as<XbpMenu>();
            menu && (menu->title == "~Graphics" || menu->title == "~Statics" || menu->title == "~Pushbuttons"))
            walk(*menu, {menu->title});
    // 5 graphics leaves, 13 statics leaves and 3 push-button leaves make 21, and every one must
    // appear in the table above.
    EXPECT_EQ(leaves.size(), 21u);
    for (const auto& leaf : leaves)
        EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.first == leaf; }))
            << leaf.back();
}

TEST_F(Menus, BothQuitItemsEndTheProgram)
{
    // Each EXPECT_EXIT runs the block in a child process. Both Quit items must end it with code 0;
    // if choose returns instead, std::exit(3) makes the child end with 3, and the check fails.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto& path : std::vector<std::vector<std::string>>{{"~File", "~Quit"}, {"~Quit"}}) {
        SCOPED_TRACE(path.back());
        EXPECT_EXIT(
            {
                choose(path);
                std::exit(3);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The shown number is 16777216 plus the colour the dialog returns. Cancel returns 0, giving
// 16777216 and {0,0,0}. 0x0000FF is 255, giving 16777471, and its low byte is the first of aRGB,
// {255,0,0}. 0x804020 is 8405024, giving 25182240 and {0x20,0x40,0x80} = {32,64,128}.
TEST_F(Menus, ColourItemsShowTheColourInItsNumbersAndInIt)
{
    const std::string menu = "~Color Dialogs";
    struct Case {
        const char* item;
        int customPart;
        DialogAnswer answer;
        int color;
        std::string text;
    } cases[] = {
        {"~Blank Custom Colors - Full Dialog Opened", 1, DialogAnswer::cancel(), 16777216,
         "Tarvix RGB #16777216\nWindows RGB #0\naRGB = {0,0,0}"},
        {"~Windows Custom Colors - Partial Dialog Opened", 0, DialogAnswer::chooseColor(0x0000FF, {}), 16777471,
         "Tarvix RGB #16777471\nWindows RGB #255\naRGB = {255,0,0}"},
        {"~Tarvix Colors - Custom Dialog Disabled", -1, DialogAnswer::chooseColor(0x804020, {}),
         16777216 + 0x20 + 256 * 0x40 + 65536 * 0x80, "Tarvix RGB #25182240\nWindows RGB #8405024\naRGB = {32,64,128}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        kvtest::ScriptedDialogs dialogs({c.answer});
        // The answer reads the text part's foreground colour before pressing Esc, to check that
        // the text is drawn in the chosen colour.
        int shownIn = 0;
        EXPECT_EQ(chooseAndAnswer({"~Windows Dialogs", menu, c.item},
                                  {[&](const BoxView& v) {
                                      if (v.text) shownIn = v.text->nColorFG.toInt();
                                      kEsc(v);
                                  }}),
                  (std::vector<Shown>{{"COLOR SELECTED", c.text}}));
        EXPECT_EQ(shownIn, c.color) << "the text is written in the colour";
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.requests()[0].kind, DialogKind::Color);
        // Every colour item opens its dialog on colour 0; only the custom part (1, 0 or -1)
        // differs.
        EXPECT_EQ(dialogs.requests()[0].color, 0u) << "it starts on black";
        EXPECT_EQ(dialogs.requests()[0].customPart, c.customPart);
    }
}

TEST_F(Menus, ItemsThatShowABoxOfTheLibrary)
{
    // Each item must show exactly one box, which Esc closes.
    const std::vector<std::vector<std::string>> items = {
        {"~File", "~Set Debug Level"}, {"~Windows Dialogs", "~Ascii Chart"}, {"~Windows Dialogs", "~String Info"}};
    for (const auto& path : items) {
        SCOPED_TRACE(path.back());
        EXPECT_EQ(chooseAndAnswer(path, {kEsc}).size(), 1u);
        EXPECT_TRUE(m_app->isEnabled());
    }
    EXPECT_EQ(PublicGet("Kv_Debug").toInt(), 0) << "Esc keeps the level";
}
