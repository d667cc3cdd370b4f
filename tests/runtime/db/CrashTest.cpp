// A writer killed (SIGKILL) in the middle of appending, many times over: the
// table, its memo and its index always reopen with every complete record.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "DbTestSupport.h"

using namespace rt;
using dbtest::field;

namespace {

class DbCrash : public dbtest::TempDirTest {};

std::string crashKeyOf(long r)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "R%07ld", r);
    return buf;
}

std::string memoOf(long r) { return r % 5 == 0 ? std::string() : std::string(std::size_t(r % 7) * 300 + 1, char('a' + r % 26)); }

bool complete(long r)
{
    return FieldGet("KEY").text() == crashKeyOf(r) && FieldGet("VAL").number() == double(r) &&
           FieldGet("NOTE").text() == memoOf(r);
}

// Appends records forever, reporting each complete one's number on the pipe.
[[noreturn]] void writer(int out, bool shared)
{
    DbUseArea(true, {}, "crash", "W", shared, false);
    DbSetIndex("crash");
    for (;;) {
        DbAppend();
        long r = RecNo();
        FieldPut("KEY", crashKeyOf(r));
        FieldPut("VAL", double(r));
        FieldPut("NOTE", memoOf(r));
        if (shared) DbUnlock();
        if (::write(out, &r, sizeof r) != sizeof r) ::_exit(1);
    }
}

}  // namespace

TEST_F(DbCrash, KilledWritersLoseNoCompleteRecord)
{
    DbCreate("crash", Value::list({field("KEY", "C", 8), field("VAL", "N", 10), field("NOTE", "M", 10)}));
    DbUseArea(true, {}, "crash");
    DbCreateIndex("crash", "KEY");
    DbCloseArea();

    std::mt19937 rng(7);
    std::set<long> done;  // every record a writer reported finished
    long reported = 0;    // the highest of them
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        bool shared = round % 2 == 1;
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            DbSelectArea(0);
            try {
                writer(fds[1], shared);
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(fds[1]);
        long r = 0;
        ASSERT_EQ(::read(fds[0], &r, sizeof r), ssize_t(sizeof r)) << "the writer did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 5000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
        done.insert(r);
        while (::read(fds[0], &r, sizeof r) == ssize_t(sizeof r)) done.insert(r);
        reported = *done.rbegin();
        ::close(fds[0]);

        // Reopen and check every record: the reported ones complete, the others
        // (one per killed writer at most) readable.
        DbUseArea(true, {}, "crash", "CHECK", false, false);
        DbSetIndex("crash");  // rebuilt when the writer left it incomplete
        ASSERT_GE(RecCount(), reported);
        ASSERT_LE(RecCount(), reported + 1);
        for (long rec = 1; rec <= RecCount(); ++rec) {
            DbGoto(rec);
            if (done.count(rec)) ASSERT_TRUE(complete(rec)) << "record " << rec;
            else (void)FieldGet("NOTE");  // readable, whatever it holds
        }
        ASSERT_LE(RecCount() - long(done.size()), round + 1);
        for (long rec = 1; rec <= reported; rec += 1 + long(rng() % 37)) {
            if (!done.count(rec)) continue;
            ASSERT_TRUE(DbSeek(crashKeyOf(rec))) << "record " << rec;
            ASSERT_EQ(RecNo(), rec);
        }
        long inOrder = 0;
        for (DbGoTop(); !Eof(); DbSkip()) ++inOrder;
        ASSERT_EQ(inOrder, RecCount());
        DbCloseArea();
    }
    EXPECT_GT(reported, long(rounds));
}
