#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "core/Error.h"
#include "db/Db.h"
#include "dialogs/KvMsgBoxTestSupport.h"
#include "dialogs/KvViewers.h"
#include "dialogs/ViewerTable.h"
#include "gui/XbpBrowse.h"
#include "gui/XbpSLE.h"
#include "support/Environment.h"
#include "support/PicturesHere.h"
#include "support/ScriptedAnswers.h"
#include "sys/Drives.h"
#include "sys/Strings.h"

namespace fs = std::filesystem;
using rt::PartRef;

namespace {

// The parts of a viewer, found from its dialog.
struct ViewerView {
    std::shared_ptr<rt::XbpDialog> dlg;
    std::shared_ptr<rt::XbpBrowse> browse;
    std::shared_ptr<rt::XbpSLE> sle;
    std::shared_ptr<kv::KvPushButton> button;
    std::vector<std::shared_ptr<rt::XbpStatic>> texts;  // text statics, in tree order
};

void Collect(const PartRef& part, ViewerView& v)
{
    for (const auto& child : part->childList()) {
        if (auto b = std::dynamic_pointer_cast<rt::XbpBrowse>(child)) v.browse = b;
        else if (auto s = std::dynamic_pointer_cast<rt::XbpSLE>(child)) v.sle = s;
        else if (auto p = std::dynamic_pointer_cast<kv::KvPushButton>(child)) v.button = p;
        else if (auto t = std::dynamic_pointer_cast<rt::XbpStatic>(child);
                 t && t->type == XBPSTATIC_TYPE_TEXT && t->caption.isText() && !t->caption.text().empty())
            v.texts.push_back(t);
        if (!std::dynamic_pointer_cast<kv::KvPushButton>(child)) Collect(child, v);
    }
}

ViewerView LookAtViewer()
{
    ViewerView v;
    for (PartRef p = rt::SetAppFocus(); p && !v.dlg; p = p->setParent())
        v.dlg = std::dynamic_pointer_cast<rt::XbpDialog>(p);
    if (v.dlg) Collect(v.dlg->drawingArea(), v);
    return v;
}

std::string Field(int n) { return rt::FieldGet(n).text(); }

// The string viewer's rows as "Pos|Char|Asc", the current record kept.
std::vector<std::string> TableRows()
{
    std::vector<std::string> out;
    const long at = rt::RecNo();
    for (rt::DbGoTop(); !rt::Eof(); rt::DbSkip(1))
        out.push_back(Field(1) + "|" + rt::RTrim(Field(2)) + "|" + rt::RTrim(Field(3)));
    rt::DbGoto(at);
    return out;
}

// A drive C: over a fresh folder of ours that is also the current folder,
// and a runtime folder of the test's own, where the tables go.
class ViewerTest : public boxtest::BoxTest {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kvview-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        ::setenv("XDG_RUNTIME_DIR", m_run.path().c_str(), 1);
        m_saved = fs::current_path();
        rt::SetDriveTable({rt::Drive{'C', m_dir.string(), rt::DriveKind::Fixed, "", ""}});
        fs::current_path(m_dir);
        BoxTest::SetUp();
    }
    void TearDown() override
    {
        BoxTest::TearDown();
        kv::SetViewerFontChooser({});
        rt::DbCloseAll();
        fs::current_path(m_saved);
        rt::ResetDriveTable();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // Steps run one after the other inside the viewer's loop; the input each
    // step sends is dispatched by that loop before the next step runs.
    void Steps(std::vector<std::function<void()>> steps)
    {
        auto list = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<std::size_t>(0);
        m_driver->lbClick = [this, list, next](const rt::Value&, const rt::Value&, rt::XbpWindow*) {
            if (*next >= list->size()) return;
            (*list)[(*next)++]();
            if (::testing::Test::HasFatalFailure()) return CloseViewer();
            if (*next < list->size()) rt::PostAppEvent(EVENT_LBCLICK, rt::Value::list({0, 0}), {}, m_driver);
        };
        rt::PostAppEvent(EVENT_LBCLICK, rt::Value::list({0, 0}), {}, m_driver);
    }
    static void CloseViewer() { rt::PostAppEvent(EVENT_CLOSE, {}, {}, LookAtViewer().dlg); }
    // The files in the tables' folder (but the viewers' lock), and in the drive's root.
    std::vector<std::string> Files() const { return FilesIn(m_run.path(), "kv-viewers.lock"); }
    std::vector<std::string> RootFiles() const { return FilesIn(m_dir); }
    static std::vector<std::string> FilesIn(const fs::path& dir, const std::string& but = {})
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != but) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    static std::string Read(const fs::path& p)
    {
        std::ifstream in(p);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path m_dir, m_saved;
    systest::TempDir m_run;
    kvtest::EnvScope m_keepRun{"XDG_RUNTIME_DIR"};
};

}  // namespace

TEST_F(ViewerTest, FontViewerShowsEveryCodeAndLeavesNoTable)
{
    struct Case {
        std::optional<std::string> font;
        std::string heading;
        std::string charFont;
    } cases[] = {
        {std::nullopt, "Courier New", "11.Courier New Bold"},
        {"12.Arial Bold", "Arial Bold", "12.Arial Bold"},
        {"Arial", "Arial", "Arial Bold"},
    };
    // The caller's own table stays selected around the call.
    rt::DbCreate("mine", rt::Value::list({rt::Value::list({"NAME", "C", 10, 0})}));
    rt::DbUseArea(true, {}, "mine");
    const int callerArea = rt::Select();
    for (const auto& c : cases) {
        bool looked = false;
        Steps({[&] {
            ViewerView v = LookAtViewer();
            ASSERT_TRUE(v.dlg && v.browse && v.button);
            looked = true;
            EXPECT_EQ(v.dlg->title, "Ascii Font Viewer");
            EXPECT_EQ(v.dlg->currentSize(), (rt::Size{260, 515}));
            EXPECT_EQ(v.dlg->modalState(), XBP_DISP_APPMODAL);
            EXPECT_EQ(rt::Alias(), "ASCIINF0");
            EXPECT_EQ(rt::RecCount(), 255);
            EXPECT_EQ(rt::RecNo(), 32) << "the browse opens on the blank";
            EXPECT_EQ(Files(), (std::vector<std::string>{"Asciinf0.dbf"})) << "no structure table left";
            EXPECT_EQ(RootFiles(), (std::vector<std::string>{"mine.dbf"})) << "nothing in the drive's root";
            rt::DbGoto(1);
            EXPECT_EQ(Field(1), "  1");
            rt::DbGoto(196);
            EXPECT_EQ(rt::RTrim(Field(2)), "\xC3\x84") << "code 196 of code page 1252";
            rt::DbGoto(255);
            EXPECT_EQ(Field(1), "255");
            rt::DbGoto(32);
            ASSERT_EQ(v.texts.size(), 1u);
            EXPECT_EQ(v.texts[0]->caption.text(), c.heading);
            EXPECT_EQ(v.browse->colCount(), 2);
            EXPECT_EQ(v.browse->getColumn(1)->heading, "Asc");
            EXPECT_EQ(v.browse->getColumn(2)->heading, "Char");
            EXPECT_EQ(v.browse->getColumn(1)->dataArea->setFontCompoundName().text(), "10.Courier New Bold");
            EXPECT_EQ(v.browse->getColumn(2)->dataArea->setFontCompoundName().text(), c.charFont);
            EXPECT_EQ(v.browse->cellText(v.browse->rowPos(), 1), " 32");
            EXPECT_EQ(v.button->caption.text(), "Change\rFont");
            kvtest::SendKey(KEY_ESC, v.dlg);
        }});
        kv::KvFontAscii(c.font);
        EXPECT_TRUE(looked);
        EXPECT_EQ(rt::Select(), callerArea);
        EXPECT_EQ(rt::Alias(), "MINE");
        EXPECT_TRUE(Files().empty());
        EXPECT_EQ(RootFiles(), std::vector<std::string>{"mine.dbf"});
        EXPECT_TRUE(kvtest::HasFocus(m_mainButton));
    }
}

// The list has the keys from the start: the arrows walk it without a click
// first, and Esc still reaches the window and closes it.
TEST_F(ViewerTest, FontViewerListTakesTheArrowKeysAtOnce)
{
    std::shared_ptr<rt::XbpBrowse> browse;
    bool closed = false;
    Steps({[&] {
               ViewerView v = LookAtViewer();
               ASSERT_TRUE(v.dlg && v.browse);
               browse = v.browse;
               v.dlg->close = [&closed, close = v.dlg->close](const rt::Value& a, const rt::Value& b,
                                                              rt::XbpWindow* self) {
                   closed = true;
                   close(a, b, self);
               };
               EXPECT_TRUE(kvtest::RunUntil([&] { return kvtest::HasFocus(v.browse); })) << "the list has no focus";
               kvtest::SendKey(KEY_DOWN);
               kvtest::SendKey(KEY_DOWN);
           },
           [&] {
               EXPECT_EQ(rt::RecNo(), 34);
               EXPECT_EQ(browse->cellText(browse->rowPos(), 1), " 34");
               kvtest::SendKey(KEY_ESC);
               kvtest::DispatchFor(50);
               if (!closed) {
                   ADD_FAILURE() << "Esc did not reach the window";
                   CloseViewer();
               }
           }});
    kv::KvFontAscii();
    EXPECT_TRUE(kvtest::RunUntil([&] { return kvtest::HasFocus(m_mainButton); }));
}

// Without a mouse, Tab goes round every part that takes keys, the list included.
TEST_F(ViewerTest, TabGoesRoundTheListAndTheOtherParts)
{
    struct Case {
        const char* viewer;
        std::function<void()> open;
        bool field;
    } cases[] = {
        {"characters", [] { kv::KvFontAscii(); }, false},
        {"string", [] { kv::KvStringInfo("abc"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer);
        std::vector<PartRef> visited;
        ViewerView seen;
        Steps({[&] {
            seen = LookAtViewer();
            ASSERT_TRUE(seen.dlg && seen.browse && seen.button);
            ASSERT_TRUE(kvtest::RunUntil([] { return kvtest::HasFocus(rt::SetAppFocus()); }));
            for (int i = 0; i < 4; ++i) {
                const PartRef before = rt::SetAppFocus();
                kvtest::SendKey(KEY_TAB);
                kvtest::RunUntil([&] { return rt::SetAppFocus() != before; });
                visited.push_back(rt::SetAppFocus());
            }
            CloseViewer();
        }});
        c.open();
        const auto reached = [&](const PartRef& p) { return std::find(visited.begin(), visited.end(), p) != visited.end(); };
        EXPECT_TRUE(reached(seen.browse)) << "the list";
        EXPECT_TRUE(reached(seen.button)) << "the font button";
        if (c.field) {
            EXPECT_TRUE(reached(seen.sle)) << "the text field";
        }
    }
}

// The user's files named like the tables, in the drive's root, are none of
// the viewers' business; in the tables' folder a table that is open (another
// viewer's, in this process or another) is neither replaced nor removed, and
// the tables of viewers that were killed go, so kills never use the names up.
TEST_F(ViewerTest, TablesInUseStayAndTablesOfKilledViewersGo)
{
    Write(m_dir / "Asciinf0.dbf", "user 0");
    Write(m_dir / "Struct0.dbf", "user struct");
    const rt::Value structure = rt::Value::list({rt::Value::list({"NAME", "C", 10, 0})});
    auto table = [&](const std::string& name) { return (m_run.path() / fs::path(name + ".dbf")).string(); };
    // What ten killed viewers left, and a killed viewer's structure table.
    for (int n = 0; n <= 9; ++n) rt::DbCreate(table("Asciinf" + std::to_string(n)), structure);
    rt::DbCreate(table("Struct3"), structure);
    Write(table("AscStrg0"), "cut short");
    // Open elsewhere: number 2 by another process, number 5 in another area here.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        rt::DbUseArea(true, {}, table("Asciinf2"), "HELD", false);
        (void)!::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the other process opened its table";
    ::close(ready[0]);
    ::close(ready[1]);
    rt::DbUseArea(true, {}, table("Asciinf5"), "HERE", true);
    const int callerArea = rt::Select();

    std::string fontTable, stringTable;
    std::vector<std::string> during;
    Steps({[&] {
        fontTable = rt::Alias();
        during = Files();
        CloseViewer();
    }});
    kv::KvFontAscii();
    EXPECT_EQ(fontTable, "ASCIINF0");
    // The string viewer's left table goes when a string viewer starts.
    EXPECT_EQ(during, (std::vector<std::string>{"AscStrg0.dbf", "Asciinf0.dbf", "Asciinf2.dbf", "Asciinf5.dbf"}));
    Steps({[&] {
        stringTable = rt::Alias();
        CloseViewer();
    }});
    kv::KvStringInfo();
    EXPECT_EQ(stringTable, "ASCSTRG0");
    EXPECT_EQ(rt::Select(), callerArea);
    EXPECT_EQ(Files(), (std::vector<std::string>{"Asciinf2.dbf", "Asciinf5.dbf"}));
    EXPECT_EQ(RootFiles(), (std::vector<std::string>{"Asciinf0.dbf", "Struct0.dbf"}));
    EXPECT_EQ(Read(m_dir / "Asciinf0.dbf"), "user 0");
    EXPECT_EQ(Read(m_dir / "Struct0.dbf"), "user struct");
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    // Every name in use: the viewer refuses rather than take one.
    for (int n = 0; n <= 9; ++n)
        if (n != 5) {
            rt::DbCreate(table("Asciinf" + std::to_string(n)), structure);
            rt::DbUseArea(true, {}, table("Asciinf" + std::to_string(n)), "HELD" + std::to_string(n), true);
        }
    rt::DbSelectArea(callerArea);
    Steps({[&] {
        ADD_FAILURE() << "a viewer opened";
        CloseViewer();
    }});
    EXPECT_THROW(kv::KvFontAscii(), rt::RuntimeError);
    m_driver->lbClick = {};  // the click no viewer took does nothing later
    EXPECT_EQ(rt::Select(), callerArea);
    EXPECT_EQ(LookAtViewer().dlg, m_app) << "no viewer window was opened";
    EXPECT_EQ(Files().size(), 10u) << "no table in use was removed";
}

// A table past a 4 KiB page writes through a journal beside it: that goes
// with the table, and one a killed viewer left without its table is swept.
TEST_F(ViewerTest, ALongStringLeavesNoJournal)
{
    const std::string journal = (m_run.path() / fs::path("AscStrg1.jnl")).string();
    Write(journal, "left by a killed viewer");
    std::vector<std::string> during;
    Steps({[&] {
        during = Files();
        CloseViewer();
    }});
    kv::KvStringInfo(std::string(255, 'x'));
    EXPECT_EQ(during, (std::vector<std::string>{"AscStrg0.dbf", "AscStrg0.jnl"})) << "the table passed a page";
    EXPECT_TRUE(Files().empty());
}

TEST_F(ViewerTest, TwoViewersAtOnceUseTwoTables)
{
    std::vector<std::string> seen;
    Steps({[&] {
        seen.push_back(rt::Alias());
        Steps({[&] {
            seen.push_back(rt::Alias());
            seen.push_back(std::to_string(Files().size()));
            CloseViewer();
        }});
        kv::KvStringInfo("ab");
        seen.push_back(rt::Alias());
        CloseViewer();
    }});
    kv::KvFontAscii();
    EXPECT_EQ(seen, (std::vector<std::string>{"ASCIINF0", "ASCSTRG0", "2", "ASCIINF0"}));
    EXPECT_TRUE(Files().empty());
}

TEST_F(ViewerTest, TheTableFollowsTheField)
{
    auto rows = TableRows;
    std::shared_ptr<rt::XbpSLE> sle;
    std::shared_ptr<rt::XbpBrowse> browse;
    std::vector<std::string> before;
    Steps({
        [] { kvtest::PumpNative(30); },  // the dialog becomes the active window
        [&] {
            ViewerView v = LookAtViewer();
            ASSERT_TRUE(v.sle && v.browse);
            sle = v.sle;
            browse = v.browse;
            EXPECT_EQ(v.dlg->title, "String Information");
            EXPECT_EQ(sle->editBuffer(), "Enter a Text String Here");
            const rt::Value marked = sle->queryMarked();
            EXPECT_EQ(marked.at(0).toInt(), 1) << "marked whole";
            EXPECT_EQ(marked.at(1).toInt(), 25);
            EXPECT_TRUE(kvtest::HasFocus(sle));
            EXPECT_EQ(rt::RecCount(), 24);
            EXPECT_EQ(rows().front(), "   1|E|  69");
            EXPECT_EQ(browse->getColumn(3)->heading, "Asc");
            EXPECT_EQ(browse->getColumn(1)->setFontCompoundName().text(), "10.Courier New");
            EXPECT_EQ(browse->getColumn(3)->dataArea->setFontCompoundName().text(), "11.Courier New Bold");
            EXPECT_EQ(browse->lastPosBlock.eval().number(), 48);
            kvtest::SendText("x", sle);  // replaces the marked text
        },
        [&] {
            EXPECT_EQ(rows(), std::vector<std::string>{"   1|x| 120"});
            EXPECT_EQ(browse->lastPosBlock.eval().number(), 1);
            kvtest::SendText("\xE2\x82\xAC\xD1\x8F ", sle);  // euro sign, Cyrillic ya, a blank at the end
        },
        [&] {
            EXPECT_EQ(rows(), (std::vector<std::string>{"   1|x| 120", "   2|\xE2\x82\xAC| 128", "   3|\xD1\x8F|1103",
                                                        "   4||  32"}));
            EXPECT_EQ(browse->cellText(1, 2), "x");
            // Codes of five and six digits, whole: a CJK character and an emoji.
            sle->setData(sle->editBuffer() + "\xE4\xB8\xAD\xF0\x9F\x98\x80");
        },
        [&] {
            const std::vector<std::string> all = rows();
            ASSERT_EQ(all.size(), 6u);
            EXPECT_EQ(all[4], "   5|\xE4\xB8\xAD|20013");
            EXPECT_EQ(all[5], "   6|\xF0\x9F\x98\x80|128512");
            EXPECT_EQ(browse->cellText(5, 3), "20013");
            EXPECT_EQ(browse->cellText(6, 3), "128512");
            // Emptied: no rows.
            sle->setMarked(1, 7);
            kvtest::SendKey(KEY_DEL, sle);
        },
        [&] {
            EXPECT_EQ(rt::RecCount(), 0);
            kvtest::SendText("   ", sle);
        },
        [&] {
            EXPECT_EQ(sle->editBuffer(), "") << "blanks only are cleared";
            EXPECT_EQ(rt::RecCount(), 0);
            kvtest::SendText("abcdefghijklmnopq", sle);  // 17
        },
        [&] {
            EXPECT_EQ(browse->lastPosBlock.eval().number(), 1);
            kvtest::SendText("r", sle);
        },
        [&] {
            EXPECT_EQ(browse->lastPosBlock.eval().number(), 36);
            kvtest::SendText("stuvwxyz0123", sle);  // 30 characters
        },
        [&] {
            const long len = 30, visible = browse->rowCount();
            ASSERT_LT(visible, len);
            EXPECT_EQ(rt::RecNo(), len - visible + 1) << "the end of the text in view";
            // An event that changes nothing leaves the table and its position alone.
            rt::DbGoto(3);
            before = rows();
            kvtest::Move(sle, {5, 5});
        },
        [&] {
            EXPECT_EQ(rt::RecNo(), 3);
            EXPECT_EQ(rows(), before);
            CloseViewer();
        },
    });
    kv::KvStringInfo();
    EXPECT_TRUE(Files().empty());
}

// The scroll bar runs from firstPosBlock to lastPosBlock: the first row must sit
// at its top, the last at its bottom, and dragging the thumb halfway must show
// the middle rows, in both viewers whatever the range.
TEST_F(ViewerTest, TheScrollBarSpansTheWholeTable)
{
    struct Case {
        const char* what;
        std::function<void()> open;
        long rows;
        double last;
    } cases[] = {
        {"character table", [] { kv::KvFontAscii(); }, 255, 100},
        {"string of 100", [] { kv::KvStringInfo(std::string(100, 'a')); }, 100, 200},
        {"string of 255", [] { kv::KvStringInfo(std::string(255, 'b')); }, 255, 510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Steps({[&] {
            ViewerView v = LookAtViewer();
            ASSERT_TRUE(v.browse);
            rt::XbpBrowse& b = *v.browse;
            ASSERT_EQ(rt::RecCount(), c.rows);
            EXPECT_EQ(b.lastPosBlock.eval().number(), c.last);
            rt::DbGoTop();
            EXPECT_EQ(b.posBlock.eval().number(), b.firstPosBlock.eval().number()) << "first row: thumb at the top";
            rt::DbGoBottom();
            EXPECT_EQ(b.posBlock.eval().number(), c.last) << "last row: thumb at the bottom";
            b.goPosBlock.eval({rt::Value(c.last)});
            EXPECT_EQ(rt::RecNo(), c.rows) << "thumb dragged to the bottom";
            b.goPosBlock.eval({rt::Value(c.last / 2)});
            EXPECT_NEAR(double(rt::RecNo()), double(c.rows + 1) / 2, 1) << "thumb dragged halfway";
            EXPECT_NEAR(b.posBlock.eval().number(), c.last / 2, c.last / double(c.rows));
            CloseViewer();
        }});
        c.open();
    }
    EXPECT_TRUE(Files().empty());
}

// A thumb dragged to the end of the bar, or near it, shows a full last page
// with the cursor on its row, not the last rows alone over a blank list.
TEST_F(ViewerTest, TheThumbAtTheEndShowsAFullLastPage)
{
    constexpr int kSliderMove = 7;  // the bar's "thumb moved" action
    struct Case {
        double thumb;
        long record;
    } cases[] = {{100, 255}, {99, 252}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thumb);
        std::shared_ptr<rt::XbpBrowse> browse;
        Steps({[&] {
                   browse = LookAtViewer().browse;
                   ASSERT_TRUE(browse);
                   rt::PostAppEvent(EVENT_BRWSCROLL, kSliderMove, c.thumb, browse);
               },
               [&] {
                   const int rows = browse->rowCount();
                   ASSERT_GT(rows, 10);
                   EXPECT_EQ(rt::RecNo(), c.record);
                   EXPECT_EQ(browse->rowsRead(), rows);
                   EXPECT_EQ(browse->cellText(1, 1), rt::Str(256 - rows, 3)) << "first row of the last page";
                   EXPECT_EQ(browse->cellText(rows, 1), "255");
                   EXPECT_EQ(browse->cellText(browse->rowPos(), 1), rt::Str(double(c.record), 3)) << "cursor row";
                   CloseViewer();
               }});
        kv::KvFontAscii();
    }
    EXPECT_TRUE(Files().empty());
}

// The text comes up marked whole, so that what is typed first replaces all of it.
TEST_F(ViewerTest, TypingFirstReplacesTheWholeText)
{
    const std::vector<std::string> texts = {"Enter a Text String Here", "  indented", "trailing  ",
                                            " \xC3\xA4 both \xE2\x82\xAC "};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::shared_ptr<rt::XbpSLE> sle;
        Steps({
            [&] {
                sle = LookAtViewer().sle;
                ASSERT_TRUE(sle);
                kvtest::SendText("x", sle);
            },
            [&] {
                EXPECT_EQ(sle->editBuffer(), "x");
                EXPECT_EQ(TableRows(), std::vector<std::string>{"   1|x| 120"});
                CloseViewer();
            },
        });
        kv::KvStringInfo(text);
    }
}

TEST_F(ViewerTest, AnEditInsideTheTextRewritesTheTableToMatch)
{
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        std::string from, to;
        std::vector<std::string> chars;  // of `to`
    } cases[] = {
        {"abcdefgh", "abcXefgh", {"a", "b", "c", "X", "e", "f", "g", "h"}},
        {"abcdefgh", "abcXdefgh", {"a", "b", "c", "X", "d", "e", "f", "g", "h"}},
        {"abcdefgh", "abcefgh", {"a", "b", "c", "e", "f", "g", "h"}},
        {"abcdefgh", "Xbcdefgh", {"X", "b", "c", "d", "e", "f", "g", "h"}},
        {"abcdefgh", "abcdefghij", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
        {"abc", "a" + euro + "c", {"a", euro, "c"}},
        {"a" + euro + "c", "abc", {"a", "b", "c"}},
        {"a" + euro + "c", "a" + euro + euro + "c", {"a", euro, euro, "c"}},
    };
    bool looked = false;
    Steps({[&] {
        ViewerView v = LookAtViewer();
        ASSERT_TRUE(v.browse);
        looked = true;
        for (const auto& c : cases) {
            kv::setBrowse(c.from, v.browse);
            kv::setBrowse(c.to, v.browse);
            std::vector<std::string> want;
            for (std::size_t i = 0; i < c.chars.size(); ++i) {
                const int code = c.chars[i] == euro ? 128 : static_cast<unsigned char>(c.chars[i][0]);
                char row[32];
                std::snprintf(row, sizeof row, "%4zu|%s|%4d", i + 1, c.chars[i].c_str(), code);
                want.push_back(row);
                // The browse shows the new rows.
                EXPECT_EQ(v.browse->cellText(int(i) + 1, 2), c.chars[i]) << c.to;
                EXPECT_EQ(std::stoi(v.browse->cellText(int(i) + 1, 3)), code) << c.to;
            }
            EXPECT_EQ(TableRows(), want) << c.from << " to " << c.to;
            EXPECT_EQ(rt::RecNo(), 1);
        }
        CloseViewer();
    }});
    kv::KvStringInfo();
    EXPECT_TRUE(looked);
}

TEST_F(ViewerTest, FontButtonSetsTheCharacterColumnAndTheField)
{
    struct Case {
        bool chosen;
        std::string face;
    } cases[] = {{true, "Arial"}, {true, "Times New Roman Bold"}, {false, ""}};
    for (const auto& c : cases) {
        std::string offered;
        kv::SetViewerFontChooser([&](const PartRef&, const std::string& cFont) -> rt::FontRef {
            offered = cFont;
            if (!c.chosen) return nullptr;
            auto f = std::make_shared<rt::XbpFont>();
            f->create("10." + c.face);
            f->compoundName = c.face;  // as the font dialog gives it: no size
            return f;
        });
        std::string charFont, posFont, ascFont, fieldFont;
        Steps({
            [&] { kvtest::Click(LookAtViewer().button->drawingArea, {40, 20}); },
            [] {},  // the click posts the button's activation
            [&] {
                ViewerView v = LookAtViewer();
                charFont = v.browse->getColumn(2)->dataArea->setFontCompoundName().text();
                posFont = v.browse->getColumn(1)->setFontCompoundName().text();
                ascFont = v.browse->getColumn(3)->dataArea->setFontCompoundName().text();
                fieldFont = v.sle->setFontCompoundName().isText() ? v.sle->setFontCompoundName().text() : "";
                CloseViewer();
            },
        });
        kv::KvStringInfo("abc", "9.Courier New");
        EXPECT_EQ(offered, "Courier New");
        EXPECT_EQ(posFont, "10.Courier New");
        EXPECT_EQ(ascFont, "11.Courier New Bold");
        if (!c.chosen) {
            EXPECT_EQ(charFont, "9.Courier New Bold");
            EXPECT_EQ(fieldFont, "");
            continue;
        }
        const std::size_t dot = charFont.find('.');
        ASSERT_NE(dot, std::string::npos) << charFont;
        EXPECT_EQ(charFont.substr(dot + 1), c.face);
        const int size = std::stoi(charFont.substr(0, dot));
        EXPECT_GE(size, 6);
        EXPECT_LE(size, 16) << "as high as 10-point Courier New Bold";
        EXPECT_EQ(fieldFont, "10." + c.face);
    }
}

// The viewers' font dialog opens at {20, 20} from their drawing area's
// corner, not where the system would centre it.
TEST_F(ViewerTest, TheFontDialogOpensAtItsPlaceOverTheViewer)
{
    kv::SetViewerFontChooser(kv::ViewerFontDialog);
    kvtest::ScriptedDialogs dialogs;  // the user cancels
    rt::Point at;
    Steps({
        [&] { kvtest::Click(LookAtViewer().button->drawingArea, {40, 20}); },
        [] {},  // the click posts the button's activation
        [&] {
            at = LookAtViewer().dlg->currentPos();
            CloseViewer();
        },
    });
    kv::KvStringInfo();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const rt::DialogRequest r = dialogs.requests()[0];
    EXPECT_EQ(r.kind, rt::DialogKind::Font);
    ASSERT_TRUE(r.position.has_value()) << "left to the system, which centres it";
    // The drawing area lies inside the viewer's frame, a few pixels in from its outer corner.
    EXPECT_GE(r.position->x - at.x, 20);
    EXPECT_LE(r.position->x - at.x, 32);
    EXPECT_GE(r.position->y - at.y, 20);
    EXPECT_LE(r.position->y - at.y, 32);
}

// Even a drive root of the user's own gets no table: they go to the
// runtime folder, which only this user may enter.
TEST_F(ViewerTest, TablesGoToTheRuntimeFolderOnly)
{
    ASSERT_EQ(rt::CurDrive(), "C");
    EXPECT_EQ(kv::ViewerFolder(), m_run.path() + "/");
}

TEST_F(ViewerTest, StandAloneViewersFillTheApplicationWindow)
{
    kv::SetViewerPicture((m_dir / "missing.bmp").string());
    for (int which = 0; which < 2; ++which) {
        const std::size_t before = m_app->drawingArea()->childList().size();
        bool inApp = false;
        Steps({[&] {
            ViewerView v;
            Collect(m_app->drawingArea(), v);
            inApp = v.browse != nullptr && v.button != nullptr;
            rt::PostAppEvent(EVENT_CLOSE, {}, {}, m_app);
        }});
        if (which == 0) kv::KvFontAscii({}, true);
        else kv::KvStringInfo({}, {}, true);
        EXPECT_TRUE(inApp) << which;
        EXPECT_EQ(m_app->status(), XBP_STAT_CREATE) << "the application window stays";
        EXPECT_GT(m_app->drawingArea()->childList().size(), before) << "and keeps the viewer's parts";
        EXPECT_TRUE(Files().empty()) << "the table is gone all the same";
        // Its close box now only ends a viewer's loop: nothing else happens.
        rt::PostAppEvent(EVENT_CLOSE, {}, {}, m_app);
        kvtest::DispatchFor(20);
        EXPECT_EQ(m_app->status(), XBP_STAT_CREATE);
    }
    kv::SetViewerPicture("Cabin3.bmp");
}

// A picture in the current folder named like the font button's caption (in
// another letter case) leaves the button its words and its size.
TEST_F(ViewerTest, APictureNamedLikeTheFontButtonLeavesItItsWords)
{
    kvtest::WritePicture(m_dir / "CHANGE\rFONT");
    struct Case {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"font viewer", [] { kv::KvFontAscii(); }},
        {"string viewer", [] { kv::KvStringInfo("abc"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown;
        rt::Size size;
        Steps({[&] {
            ViewerView v = LookAtViewer();
            ASSERT_TRUE(v.dlg && v.button);
            size = v.button->currentSize();
            shown = kvtest::ShownWord(*v.button);
            kvtest::SendKey(KEY_ESC, v.dlg);
        }});
        c.open();
        EXPECT_EQ(shown, "Change\rFont");
        EXPECT_EQ(size, (rt::Size{90, 50})) << "the button grew to hold a picture";
    }
}
