// Locks between two opens in one process and between two processes, and opens while another process appends.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "db/DbFile.h"

using namespace rt;
using dbtest::field;

namespace {

// Fixture: a table "locks" with one numeric field V and three records holding 1, 2 and 3, appended
// under an exclusive open and then closed, so each test opens it in whatever mode it needs.
class DbLock : public dbtest::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        DbCreate("locks", Value::list({field("V", "N", 5)}));
        DbUseArea(true, {}, "locks", "SETUP", false, false);
        for (int i = 1; i <= 3; ++i) {
            DbAppend();
            FieldPut("V", i);
        }
        DbCloseArea();
    }
};

// A child process's view: runs f in a fresh work area and reports its bits.
class Child {
public:
    // Forks at once. The child keeps only its ends of the two pipes, works in a fresh area, and
    // exits with f's return value, or 99 if f throws. _exit skips the parent's gtest and atexit
    // cleanup, which the forked child inherited. f gets the descriptor to write to the parent
    // first and the one to read from it second.
    template <class F>
    explicit Child(F f)
    {
        int toChild[2], toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) std::abort();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            int code = 0;
            try {
                DbSelectArea(0);
                code = f(toParent[1], toChild[0]);
            } catch (...) {
                code = 99;
            }
            ::_exit(code);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        m_out = toChild[1];
        m_in = toParent[0];
    }
    // Closing the write end first lets a child blocked in hear() see end of file, get 0 instead of
    // 'Q' and exit with 90, so the wait that follows cannot hang. It waits only if wait() has not
    // already reaped the child.
    ~Child()
    {
        if (m_out >= 0) ::close(m_out);
        ::close(m_in);
        if (m_pid > 0) wait();
    }
    // Returns 0 on end of file, so a child that died before speaking fails the caller's ASSERT_EQ
    // instead of blocking it.
    char receive()
    {
        char c = 0;
        return ::read(m_in, &c, 1) == 1 ? c : 0;
    }
    void send(char c) { ASSERT_EQ(::write(m_out, &c, 1), 1); }
    // Gives the child's exit code, or -1 if a signal ended it. Clearing m_pid keeps the destructor
    // from waiting a second time.
    int wait()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1, m_in = -1;
};

// Used inside children: a failed write exits with 98, a code that no test expects.
void say(int fd, char c)
{
    if (::write(fd, &c, 1) != 1) ::_exit(98);
}

char hear(int fd)
{
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : 0;
}

}  // namespace

// Two areas of one process conflict over record locks just as two processes do, and FieldPut on a
// record the area has not locked throws.
TEST_F(DbLock, TwoOpensInOneProcessConflict)
{
    DbUseArea(true, {}, "locks", "A", true, false);
    DbUseArea(true, {}, "locks", "B", true, false);
    DbSelectArea("A");
    DbGoto(1);
    EXPECT_TRUE(RLock());
    EXPECT_TRUE(RLock());  // again: still ours
    DbSelectArea("B");
    DbGoto(1);
    EXPECT_FALSE(RLock());
    EXPECT_THROW(FieldPut("V", 10), RuntimeError);  // not locked
    DbGoto(2);
    EXPECT_TRUE(RLock());
    FieldPut("V", 20);
    DbSelectArea("A");
    DbGoto(2);
    EXPECT_FALSE(RLock());  // A's lock on 1 is released by the attempt, and 2 is B's
    EXPECT_EQ(FieldGet("V").number(), 20);
    DbSelectArea("B");
    DbUnlock();
    DbSelectArea("A");
    EXPECT_TRUE(RLock());
    DbSelectArea("B");
    DbGoto(1);
    // B gets record 1 only because A's refused attempt on record 2 dropped A's lock on it.
    EXPECT_TRUE(RLock());
}

// DbAppend locks the new record for its writer and drops that area's earlier lock. The other area
// counts the record at once without reopening.
TEST_F(DbLock, AnAppendedRecordIsLockedForItsWriter)
{
    DbUseArea(true, {}, "locks", "A", true, false);
    DbUseArea(true, {}, "locks", "B", true, false);
    DbSelectArea("A");
    DbGoto(1);
    ASSERT_TRUE(RLock());
    DbAppend();
    EXPECT_EQ(RecNo(), 4);
    FieldPut("V", 4);  // allowed: the append locked it
    DbSelectArea("B");
    EXPECT_EQ(RecCount(), 4);
    DbGoto(1);
    EXPECT_TRUE(RLock());  // the append released A's earlier lock
    DbGoto(4);
    EXPECT_EQ(FieldGet("V").number(), 4);
    EXPECT_FALSE(RLock());
    DbSelectArea("A");
    DbUnlock();
    DbSelectArea("B");
    EXPECT_TRUE(RLock());
}

// Another writer stopped at every step of its append: whenever the new record
// is counted, it is locked, so that nobody else (a tip editor looking for a
// free record) can take it before its writer does.
TEST_F(DbLock, AnAppendedRecordIsLockedBeforeItIsCounted)
{
    // Adds an index on V, which the writer opens, so the stopped append also has an index to
    // update.
    DbUseArea(true, {}, "locks", "SETUP", false, false);
    DbCreateIndex("locks", "V", Value(Block([](const Array&) { return FieldGet("V"); })));
    DbCloseArea();
    // Forks a writer that opens the table shared with its index and stops itself with SIGSTOP at
    // the given step of one append. With step 0 it runs the whole append and exits with the number
    // of steps it took.
    auto append = [](std::uint64_t step) {
        pid_t pid = ::fork();
        if (pid == 0) {
            DbSelectArea(0);
            DbUseArea(true, {}, "locks", "W", true, false);
            DbSetIndex("locks");
            DbCrashAt(step, false, SIGSTOP);
            DbAppend();
            ::_exit(int(DbSteps()));
        }
        return pid;
    };
    // The counting run really appends, so the table holds one more record before the stopped runs
    // begin.
    pid_t counting = append(0);
    int status = 0;
    ::waitpid(counting, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const int steps = WEXITSTATUS(status);
    ASSERT_GT(steps, 2);

    // A shared open of this process; its RecCount sees records appended by the children.
    DbUseArea(true, {}, "locks", "R", true, false);
    int counted = 0;
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("stopped before step " + std::to_string(step));
        // Read afresh each round, since a killed writer may have left its record counted.
        const long before = RecCount();
        pid_t pid = append(std::uint64_t(step));
        // WUNTRACED makes waitpid return when the child stops, not only when it ends.
        ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        ASSERT_TRUE(WIFSTOPPED(status));
        // If the count grew, the last record is the stopped writer's, and its lock must already be
        // held. Killing the writer afterwards releases the lock for the next round.
        if (RecCount() > before) {
            ++counted;
            DbGoto(RecCount());
            EXPECT_FALSE(RLock()) << "the new record is counted but not locked";
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_GT(counted, 0) << "no stop came after the count";
}

// The child reports as bits which records it locked: 1 for record 1, 2 for record 2. It then waits
// for 'Q', so its lock on record 2 and its write of 222 are in place while the parent checks.
TEST_F(DbLock, LocksConflictBetweenProcesses)
{
    DbUseArea(true, {}, "locks", "PARENT", true, false);
    DbGoto(1);
    ASSERT_TRUE(RLock());
    Child child([](int out, int in) {
        DbUseArea(true, {}, "locks", "CHILD", true, false);
        DbGoto(1);
        int bits = RLock() ? 1 : 0;  // held by the parent
        DbGoto(2);
        bits |= RLock() ? 2 : 0;
        FieldPut("V", 222);
        say(out, 'L');
        if (hear(in) != 'Q') return 90;
        return bits;
    });
    ASSERT_EQ(child.receive(), 'L');
    DbGoto(2);
    EXPECT_FALSE(RLock());
    // An area without the lock can still read the value another process wrote.
    EXPECT_EQ(FieldGet("V").number(), 222);
    child.send('Q');
    EXPECT_EQ(child.wait(), 2);  // 1 refused, 2 locked
    EXPECT_TRUE(RLock());        // released when the child ended
}

// While the parent has the table open shared, the child's exclusive open throws (bit 1) and its
// shared open works (bit 2), giving 3. Then, with the parent's open exclusive, a second child's
// shared open throws and the child exits with 1.
TEST_F(DbLock, ExclusiveUseConflictsBetweenProcesses)
{
    DbUseArea(true, {}, "locks", "PARENT", true, false);
    Child child([](int out, int in) {
        int bits = 0;
        try {
            DbUseArea(true, {}, "locks", "CHILD", false, false);
        } catch (const RuntimeError&) {
            bits |= 1;
        }
        DbUseArea(true, {}, "locks", "CHILD2", true, false);
        bits |= 2;
        return bits;
    });
    EXPECT_EQ(child.wait(), 3);
    // Closes PARENT, so the exclusive open below meets no other open.
    DbCloseArea();
    DbUseArea(true, {}, "locks", "EXCL", false, false);
    Child second([](int, int) {
        try {
            DbUseArea(true, {}, "locks", "CHILD", true, false);
        } catch (const RuntimeError&) {
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(second.wait(), 1);
}

// A table is in use while any area of any process has it open, shared or not.
TEST_F(DbLock, InUseWhileOpenAnywhere)
{
    // A table that does not exist is reported as not in use; the call does not throw.
    EXPECT_FALSE(DbInUse("locks"));
    EXPECT_FALSE(DbInUse("missing"));
    for (bool shared : {true, false}) {
        DbUseArea(true, {}, "locks", "HERE", shared, false);
        EXPECT_TRUE(DbInUse("locks")) << "open here, shared " << shared;
        DbCloseArea();
        EXPECT_FALSE(DbInUse("locks"));
        Child child([shared](int out, int in) {
            DbUseArea(true, {}, "locks", "CHILD", shared, false);
            say(out, 'O');
            return hear(in) == 'Q' ? 0 : 90;
        });
        ASSERT_EQ(child.receive(), 'O');
        EXPECT_TRUE(DbInUse("locks")) << "open in another process, shared " << shared;
        child.send('Q');
        EXPECT_EQ(child.wait(), 0);
        EXPECT_FALSE(DbInUse("locks")) << "the other process ended";
    }
}

// A table goes with the journal its writes past a page made; one in use,
// here or in another process, stays with its journal.
TEST_F(DbLock, EraseTakesTheJournalAndLeavesTablesInUse)
{
    namespace fs = std::filesystem;
    // Records of 251 bytes are appended until one crosses a page and the journal appears, with at
    // most 100 tries.
    DbCreate("wide", Value::list({field("T", "C", 250)}));
    DbUseArea(true, {}, "wide", "WIDE", false, false);
    for (int i = 0; i < 100 && !fs::exists("wide.jnl"); ++i) {
        DbAppend();
        FieldPut("T", std::string(250, 'x'));
    }
    ASSERT_TRUE(fs::exists("wide.jnl")) << "a record crossed a page";
    DbCloseArea();
    // For each open mode, here and in a child: the erase is refused with false, and both files
    // stay.
    for (bool shared : {true, false}) {
        DbUseArea(true, {}, "wide", "HERE", shared, false);
        EXPECT_FALSE(DbEraseTable("wide")) << "open here, shared " << shared;
        DbCloseArea();
        Child child([shared](int out, int in) {
            DbUseArea(true, {}, "wide", "CHILD", shared, false);
            say(out, 'O');
            return hear(in) == 'Q' ? 0 : 90;
        });
        ASSERT_EQ(child.receive(), 'O');
        EXPECT_FALSE(DbEraseTable("wide")) << "open in another process, shared " << shared;
        child.send('Q');
        EXPECT_EQ(child.wait(), 0);
        EXPECT_TRUE(fs::exists("wide.dbf") && fs::exists("wide.jnl"));
    }
    // With nothing open, erase removes the table and its journal, and erasing again reports true.
    EXPECT_TRUE(DbEraseTable("wide"));
    EXPECT_FALSE(fs::exists("wide.dbf"));
    EXPECT_FALSE(fs::exists("wide.jnl"));
    EXPECT_TRUE(DbEraseTable("wide")) << "nothing there is nothing left";

    // leave sets up what lies in the folder before the erase, and erased is the result the erase
    // must return. after lists the names that must remain, checked with symlink_status so that a
    // link counts whether or not its target exists.
    struct Case {
        const char* what;
        std::function<void()> leave;
        bool erased;
        std::vector<std::string> after;  // what stays of wide.*, and the link's target
    } cases[] = {
        {"a journal whose table is gone", [] { dbtest::writeFile("wide.jnl", "left"); }, true, {"target"}},
        {"a table that is a link",
         [] { fs::create_symlink("target", "wide.dbf"); }, true, {"target"}},
        {"a folder named like the journal", [] { fs::create_directory("wide.jnl"); }, false, {"target", "wide.jnl"}},
    };
    // A user file that must come through every case unchanged. In the link case, only the link may
    // go.
    dbtest::writeFile("target", "the user's");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.leave();
        EXPECT_EQ(DbEraseTable("wide.dbf"), c.erased);
        std::vector<std::string> names;
        for (const char* n : {"target", "wide.dbf", "wide.jnl"})
            if (fs::exists(fs::symlink_status(n))) names.push_back(n);
        EXPECT_EQ(names, c.after);
        EXPECT_EQ(dbtest::readFile("target"), "the user's");
        // Clears any folder or file left under the journal's name before the next case.
        fs::remove_all("wide.jnl");
    }
}

// Two processes append 300 records each, shared, unlocking after each one. The index key
// WHO+STR(N,6) orders all 'a' records before all 'b' records, each run by N, so one walk of the
// index checks every record and every index entry.
TEST_F(DbLock, SharedAppendsOfTwoProcessesAllArrive)
{
    DbCreate("both", Value::list({field("WHO", "C", 1), field("N", "N", 6)}));
    DbUseArea(true, {}, "both", "BOTH", true, false);
    DbCreateIndex("both", "WHO+STR(N,6)");
    DbCloseArea();
    auto writer = [](char who) {
        return [who](int, int) {
            DbUseArea(true, {}, "both", "W", true, false);
            DbSetIndex("both");
            for (int i = 0; i < 300; ++i) {
                DbAppend();
                FieldPut("WHO", std::string(1, who));
                FieldPut("N", i);
                DbUnlock();
            }
            return 0;
        };
    };
    {
        Child a(writer('a'));
        Child b(writer('b'));
        EXPECT_EQ(a.wait(), 0);
        EXPECT_EQ(b.wait(), 0);
    }
    // The exclusive open succeeds only because both writers were reaped when their Child objects
    // left the block above.
    DbUseArea(true, {}, "both", "BOTH", false, true);
    DbSetIndex("both");
    EXPECT_EQ(RecCount(), 600);
    int n = 0;
    for (DbGoTop(); !Eof(); DbSkip()) {
        EXPECT_EQ(FieldGet("WHO").text(), n < 300 ? "a" : "b");
        EXPECT_EQ(FieldGet("N").number(), n % 300);
        ++n;
    }
    EXPECT_EQ(n, 600);
}

TEST_F(DbLock, OpensWhileAnotherProcessAppendsFindTheFilesSound)
{
    // Each append grows the table and the memo file before their headers
    // count the new record and blocks; an open in between must not take the
    // uncounted bytes for a count that the files cannot hold.
    DbCreate("grow", Value::list({field("N", "N", 8), field("NOTE", "M", 10)}));
    // The writer appends until the parent sends 'Q'; poll with a zero timeout checks for it
    // without blocking.
    Child writer([](int out, int in) {
        DbUseArea(true, {}, "grow", "W", true, false);
        say(out, 'S');
        const std::string note(3 * 512, 'n');  // four memo blocks a record
        pollfd stop{in, POLLIN, 0};
        for (int n = 1; ::poll(&stop, 1, 0) == 0; ++n) {
            DbAppend();
            FieldPut("N", n);
            FieldPut("NOTE", note);
            DbUnlock();
        }
        return 0;
    });
    ASSERT_EQ(writer.receive(), 'S');
    std::string error;
    int opens = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Stops at the first error, after 5000 opens, or after two seconds.
    for (; opens < 5000 && error.empty() && std::chrono::steady_clock::now() < until; ++opens) {
        try {
            DbUseArea(true, {}, "grow", "R", true, true);
            DbGoBottom();  // the last record may not have its note yet, but never a part of one
            if (std::size_t n = FieldGet("NOTE").text().size(); n != 0 && n != 3 * 512) error = "a note came back cut";
            DbCloseArea();
        } catch (const RuntimeError& e) {
            error = e.what();
        }
    }
    writer.send('Q');
    EXPECT_EQ(writer.wait(), 0);
    EXPECT_EQ(error, "") << "after " << opens << " opens";
}
