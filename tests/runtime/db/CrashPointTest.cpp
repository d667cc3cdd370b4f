// The tip table's writes killed at every step they take: each write, sync,
// size change and rename (DbCrashAt), and a write that crosses a 4 KiB page
// also torn at the page's end, as the kernel may leave it. After every kill
// the table opens as it was before the change or as it is after it, whole,
// and its index finds every record by its key.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "DbTestSupport.h"
#include "db/DbFile.h"
#include "sys/Strings.h"

using namespace rt;

namespace {

constexpr long kPointRecords = 270;
constexpr std::uint64_t kHeaderLen = 32 + 3 * 32 + 1;
constexpr std::uint64_t kRecLen = 1 + 15 + 50 + 10;

// The first record that a page end cuts between its bytes lo and hi (from 0, the deletion flag).
long recordCutAt(std::uint64_t lo, std::uint64_t hi)
{
    for (long r = 1; r <= kPointRecords; ++r) {
        std::uint64_t start = kHeaderLen + std::uint64_t(r - 1) * kRecLen;
        std::uint64_t cut = (start / 4096 + 1) * 4096 - start;
        if (cut >= lo && cut < hi) return r;
    }
    return 0;
}

const long kRenamed = recordCutAt(1, 16);    // the page ends inside the key
const long kFree = recordCutAt(1, 16) + 54;  // (the next page end cuts this one's key too)
const long kSaved = recordCutAt(17, 66);     // inside the first 50 characters
const long kPointer = recordCutAt(67, 76);   // inside the memo's block number

std::string pointKeyOf(long r) { return r == kFree ? std::string() : "K" + std::to_string(r); }
std::string headOf(long r) { return "the tip of record " + std::to_string(r); }

std::string fieldText(const char* name) { return FieldGet(name).text(); }
std::string trimmed(const char* name) { return AllTrim(fieldText(name)); }

class DbCrashPoint : public dbtest::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(kRenamed && kSaved && kPointer && kFree <= kPointRecords);
        DbCreate("tips", dbtest::tipStructure());
        DbUseArea(true, {}, "tips", "TIP", false, false);
        DbCreateIndex("tips", "PROG_NAME", dbtest::keyBlock("PROG_NAME"));
        for (long r = 1; r <= kPointRecords; ++r) {
            DbAppend();
            FieldPutAll({{"PROG_NAME", pointKeyOf(r)},
                         {"T_STRING", headOf(r)},
                         {"T_MEMO", "the old memo of " + pointKeyOf(r)}});
        }
        DbCloseArea();
        for (const char* f : {"tips.dbf", "tips.dbt", "tips.ntx"}) m_saved.emplace_back(f, dbtest::readFile(f));
    }

    void restore()
    {
        for (const auto& [name, bytes] : m_saved) dbtest::writeFile(name, bytes);
        std::filesystem::remove("tips.jnl");
    }

    static void openTips()
    {
        DbUseArea(false, {}, "tips", "TIP", true, false);
        DbSetIndex("tips");
    }

    // Runs act in a child, after `before` (the table opened as the tooltip
    // thread has it), killed at the step of act (0: not killed); answers the
    // steps act took.
    static std::uint64_t runChild(const std::function<void()>& act, std::uint64_t step, bool torn,
                                  const std::function<void()>& before = openTips)
    {
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            try {
                DbSelectArea(0);
                before();
                DbCrashAt(step, torn);
                act();
                std::uint64_t steps = DbSteps();
                if (::write(fds[1], &steps, sizeof steps) != sizeof steps) ::_exit(3);
                ::_exit(0);
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(fds[1]);
        std::uint64_t steps = 0;
        ssize_t got = ::read(fds[0], &steps, sizeof steps);
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (step == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == ssize_t(sizeof steps))
                << "the change failed without a kill";
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed at step " << step;
        }
        return steps;
    }

    // Checks, in the table open in the selected area, what every user relies
    // on: each record readable, each key found by the index at its record,
    // the index walking every record once.
    static void checkSound()
    {
        for (long r = 1; r <= RecCount(); ++r) {
            DbGoto(r);
            std::string key = trimmed("PROG_NAME");
            ASSERT_NO_THROW((void)fieldText("T_MEMO")) << "record " << r;
            if (key.empty()) continue;
            ASSERT_TRUE(DbSeek(key)) << "the index lost " << key;
            ASSERT_EQ(RecNo(), r) << "the index sends " << key << " elsewhere";
        }
        long walked = 0;
        for (DbGoTop(); !Eof(); DbSkip()) ++walked;
        ASSERT_EQ(walked, RecCount());
    }

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(DbCrashPoint, EveryKillLeavesTheOldStateOrTheNewWholeAndTheIndexRight)
{
    const std::string newHead = "a new tip, fifty bytes long and filling the field!";
    const std::string newMemo = " and its rest in the memo";
    struct Case {
        std::string what;
        std::function<void()> act;
        // 0: as before, 1: as after, -1: neither (checked with the table open).
        std::function<int()> state;
    };
    auto saveAt = [&](long r) {
        return [=] {
            DbGoto(r);
            if (!RLock()) throw std::runtime_error("no lock");
            FieldPutAll({{"T_STRING", newHead}, {"T_MEMO", newMemo}});
        };
    };
    auto savedState = [&](long r) {
        return [=] {
            DbGoto(r);
            std::pair<std::string, std::string> now{trimmed("T_STRING"), fieldText("T_MEMO")};
            if (now == std::pair{headOf(r), "the old memo of " + pointKeyOf(r)}) return 0;
            return now == std::pair{newHead, newMemo} ? 1 : -1;
        };
    };
    const Case cases[] = {
        {"a key renamed across a page end",
         [] {
             DbGoto(kRenamed);
             if (!RLock()) throw std::runtime_error("no lock");
             FieldPut("PROG_NAME", "RENAMED");
         },
         [] {
             DbGoto(kRenamed);
             std::string key = trimmed("PROG_NAME");
             return key == pointKeyOf(kRenamed) ? 0 : key == "RENAMED" ? 1 : -1;
         }},
        {"a free record given the editor's new key",
         [] {
             DbGoTop();
             DbLocate(Value(Block([](const Array&) { return Value(trimmed("PROG_NAME").empty()); })));
             if (!Found() || RecNo() != kFree || !RLock()) throw std::runtime_error("no free record");
             FieldPut("PROG_NAME", "NEWKEY");
         },
         [] {
             DbGoto(kFree);
             std::string key = trimmed("PROG_NAME");
             return key.empty() ? 0 : key == "NEWKEY" ? 1 : -1;
         }},
        {"an append given its key",
         [] {
             DbAppend();
             FieldPut("PROG_NAME", "APPENDED");
         },
         [] {
             if (RecCount() == kPointRecords) return 0;
             DbGoto(kPointRecords + 1);
             std::string key = trimmed("PROG_NAME");
             return RecCount() == kPointRecords + 1 && (key.empty() || key == "APPENDED") ? 1 : -1;
         }},
        {"a tip saved, the page ending in its text", saveAt(kSaved), savedState(kSaved)},
        {"a tip saved, the page ending in its memo's block number", saveAt(kPointer), savedState(kPointer)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore();
        const std::uint64_t steps = runChild(c.act, 0, false);
        ASSERT_GT(steps, 2u);
        int olds = 0, news = 0;
        for (std::uint64_t step = 1; step <= steps; ++step) {
            for (bool torn : {false, true}) {
                SCOPED_TRACE("killed at step " + std::to_string(step) + (torn ? ", torn" : ""));
                restore();
                // A user that has the table open meanwhile, and one that opens it afterwards.
                DbUseArea(true, {}, "tips", "LIVE", true, false);
                DbSetIndex("tips");
                runChild(c.act, step, torn);
                // First a reader that writes nothing (it reads a journalled write over the record).
                DbUseArea(true, {}, "tips", "READER", true, true);
                const int read = c.state();
                DbCloseArea();
                DbSelectArea("LIVE");
                int states[2] = {};
                for (int& state : states) {
                    SCOPED_TRACE(&state == states ? "open meanwhile" : "opened afterwards");
                    if (&state != states) openTips();
                    checkSound();
                    if (HasFatalFailure()) return;
                    state = c.state();
                    ASSERT_NE(state, -1) << "neither the old state nor the new one";
                    DbCloseArea();
                }
                EXPECT_EQ(read, states[0]) << "the reader that writes nothing";
                EXPECT_EQ(states[0], states[1]);
                (states[1] == 0 ? olds : news)++;
            }
        }
        EXPECT_GT(olds, 0);
        EXPECT_GT(news, 0) << "no kill came late enough to keep the change";
    }
}

// The tooltip thread's first start (table, memo and index made) killed at
// every step: the table is not there, to be made at the next start, or it is
// whole and empty; a missing or incomplete index is made again from it.
TEST_F(DbCrashPoint, AFirstStartKilledAtEveryStepLeavesNoTableOrAWholeOne)
{
    auto start = [] {
        DbCreate("KTOOL.DBF", dbtest::tipStructure());
        DbUseArea(true, {}, "KTOOL", "TIP", false, false);
        DbCreateIndex("KTOOL", "PROG_NAME", dbtest::keyBlock("PROG_NAME"));
        DbCloseArea();
    };
    auto clean = [] {
        for (const auto& e : std::filesystem::directory_iterator("."))
            if (e.path().filename().string().find("KTOOL") != std::string::npos) std::filesystem::remove(e.path());
    };
    clean();
    const std::uint64_t steps = runChild(start, 0, false, [] {});
    ASSERT_GT(steps, 3u);
    int absent = 0, made = 0;
    for (std::uint64_t step = 1; step <= steps; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        clean();
        runChild(start, step, false, [] {});
        if (!std::filesystem::exists("KTOOL.DBF")) {
            ++absent;
            ASSERT_NO_THROW(start()) << "the next start cannot make the table";
        } else {
            ++made;
            ASSERT_GE(std::filesystem::file_size("KTOOL.DBF"), 32u * 4 + 1) << "an incomplete table";
        }
        DbUseArea(true, {}, "KTOOL", "TIP", true, false);
        EXPECT_EQ(RecCount(), 0);
        try {
            DbSetIndex("KTOOL");
        } catch (const RuntimeError&) {
            DbCloseArea();
            DbUseArea(true, {}, "KTOOL", "TIP", false, false);
            ASSERT_NO_THROW(DbCreateIndex("KTOOL", "PROG_NAME", dbtest::keyBlock("PROG_NAME")));
        }
        DbAppend();
        FieldPutAll({{"PROG_NAME", "MAIN1"}, {"T_STRING", std::string(50, 'x')}, {"T_MEMO", "the rest"}});
        EXPECT_TRUE(DbSeek("MAIN1"));
        EXPECT_EQ(FieldGet("T_MEMO").text(), "the rest");
        DbCloseAll();
    }
    EXPECT_GT(absent, 0);
    EXPECT_GT(made, 0);
}

}  // namespace
