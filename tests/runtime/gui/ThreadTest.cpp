#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "gui/App.h"
#include "gui/Thread.h"
#include "gui/XbpDialog.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {

// A worker that owns a window: it makes it, waits for a key on its own queue, then destroys it.
class WindowWorker : public Thread {
public:
    std::shared_ptr<XbpDialog> dlg;
    std::atomic<bool> created{false};
    std::atomic<int> key{0};
    std::atomic<int> ownThread{0};
    std::atomic<bool> destroyed{false};

protected:
    void execute(const Value&) override
    {
        ownThread = ThreadID();
        auto d = std::make_shared<XbpDialog>();
        d->title = "worker";
        d->create(AppDesktop(), {}, Point{20, 20}, Size{200, 120});
        dlg = d;
        created = true;
        Value mp1, mp2;
        PartRef target;
        for (int n; (n = AppEvent(mp1, mp2, target, 300)) != 0;) {
            if (target) target->handleEvent(n, mp1, mp2);
            if (n == EVENT_KEYBOARD) {
                key = mp1.toInt();
                break;
            }
        }
        d->destroy();
        destroyed = d->status() == XBP_STAT_INIT;
    }
};

}  // namespace

TEST(Threads, WorkerWindowInputGoesToTheWorkersQueue)
{
    auto worker = std::make_shared<WindowWorker>();
    ASSERT_TRUE(worker->start());
    EXPECT_FALSE(worker->start()) << "a running thread does not start twice";
    // The GUI thread sits in a loop of its own meanwhile and serves the worker's requests.
    std::vector<int> guiEvents;
    ASSERT_TRUE(kvtest::RunUntil([&] { return worker->created.load(); }, 3000));
    EXPECT_NE(worker->ownThread.load(), ThreadID());
    EXPECT_EQ(worker->threadID(), worker->ownThread.load());
    kvtest::SendKey('q', worker->dlg);
    ASSERT_TRUE(kvtest::RunUntil([&] { return !worker->active(); }, 5000));
    EXPECT_EQ(worker->key.load(), 'q');
    EXPECT_TRUE(worker->destroyed.load());
    Value mp1, mp2;
    PartRef target;
    for (int n; (n = AppEvent(mp1, mp2, target, 2)) != 0;) EXPECT_NE(n, EVENT_KEYBOARD) << "the key reached the GUI queue";
    worker->synchronize();
}

TEST(Threads, AppEventOnAWorkerWaitsOnItsOwnQueueAndTimesOut)
{
    struct Poster : Thread {
        std::atomic<int> first{-1}, second{-1};
        void execute(const Value&) override
        {
            Value mp1, mp2;
            PartRef target;
            first = AppEvent(mp1, mp2, target, 5);  // nothing there yet
            second = AppEvent(mp1, mp2, target, 20);
        }
    };
    auto p = std::make_shared<Poster>();
    p->start();
    ASSERT_TRUE(kvtest::RunUntil([&] { return p->first.load() != -1; }, 2000));
    EXPECT_EQ(p->first.load(), 0);
    p->synchronize();
    EXPECT_EQ(p->second.load(), 0);
}

namespace {
// Polls until asked to stop; each turn asks the GUI thread for something, as
// the tooltip thread does.
class Poller : public Thread {
public:
    std::atomic<int> turns{0};

protected:
    void execute(const Value&) override
    {
        while (!stopping()) {
            RunOnGui([] { AppDesktop(); });
            ++turns;
            Sleep(1);
        }
    }
};

// Ignores stop requests until told otherwise.
class Deaf : public Thread {
public:
    std::atomic<bool> release{false};

protected:
    void execute(const Value&) override
    {
        while (!release) Sleep(1);
    }
};
}  // namespace

TEST(Threads, EndThreadsStopsAndJoinsEveryRunningThread)
{
    auto a = std::make_shared<Poller>();
    auto b = std::make_shared<Poller>();
    ASSERT_TRUE(a->start());
    ASSERT_TRUE(b->start());
    ASSERT_TRUE(kvtest::RunUntil([&] { return a->turns > 2 && b->turns > 2; }, 3000));
    // The GUI thread takes no events here: the threads' calls are served while it waits.
    EXPECT_TRUE(EndThreads());
    EXPECT_FALSE(a->active());
    EXPECT_FALSE(b->active());
    EXPECT_TRUE(a->stopping());

    // A thread started again runs until asked again.
    ASSERT_TRUE(a->start());
    EXPECT_FALSE(a->stopping());
    EXPECT_TRUE(EndThreads());
    EXPECT_FALSE(a->active());
}

TEST(Threads, EndThreadsGivesUpOnAThreadThatDoesNotStop)
{
    auto deaf = std::make_shared<Deaf>();
    ASSERT_TRUE(deaf->start());
    EXPECT_FALSE(EndThreads(10));
    EXPECT_TRUE(deaf->active());
    deaf->release = true;
    EXPECT_TRUE(EndThreads());
    EXPECT_FALSE(deaf->active());
}

namespace {
// Waits a minute, in sleepFor() or on its own event queue, unless asked to stop.
class Waiter : public Thread {
public:
    explicit Waiter(bool onQueue) : m_onQueue(onQueue) {}
    std::atomic<bool> waiting{false};
    std::atomic<int> answer{-1};

protected:
    void execute(const Value&) override
    {
        waiting = true;
        if (!m_onQueue) {
            answer = sleepFor(6000) ? 1 : 0;
            return;
        }
        Value mp1, mp2;
        PartRef target;
        answer = AppEvent(mp1, mp2, target, 6000);
    }

private:
    bool m_onQueue;
};
}  // namespace

TEST(Threads, AStopRequestEndsAWaitAtOnce)
{
    for (bool onQueue : {false, true}) {
        SCOPED_TRACE(onQueue ? "AppEvent" : "sleepFor");
        auto w = std::make_shared<Waiter>(onQueue);
        ASSERT_TRUE(w->start());
        ASSERT_TRUE(kvtest::RunUntil([&] { return w->waiting.load(); }, 2000));
        w->stop();
        EXPECT_TRUE(kvtest::RunUntil([&] { return !w->active(); }, 2000)) << "the wait of a minute went on";
        w->synchronize();
        EXPECT_EQ(w->answer.load(), 0) << "it answers as a wait cut short";
    }
}

namespace {
// Reads its wake count, then waits for a wake once it may.
class WakeWaiter : public Thread {
public:
    std::atomic<bool> counted{false}, mayWait{false};
    std::atomic<int> answer{-1};

protected:
    void execute(const Value&) override
    {
        const int seen = wakeCount();
        counted = true;
        while (!mayWait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        answer = waitForWake(seen) ? 1 : 0;
    }
};
}  // namespace

TEST(Threads, AWakeEndsAWaitForOneThoughItCameBeforeTheWait)
{
    for (bool wakeFirst : {true, false}) {
        SCOPED_TRACE(wakeFirst ? "woken between count and wait" : "woken while waiting");
        auto w = std::make_shared<WakeWaiter>();
        ASSERT_TRUE(w->start());
        ASSERT_TRUE(kvtest::RunUntil([&] { return w->counted.load(); }, 2000));
        if (wakeFirst) w->wake();
        w->mayWait = true;
        if (!wakeFirst) {
            kvtest::DispatchFor(50);
            EXPECT_TRUE(w->active()) << "the wait ended without a wake";
            w->wake();
        }
        EXPECT_TRUE(kvtest::RunUntil([&] { return !w->active(); }, 2000)) << "the wake was missed";
        w->synchronize();
        EXPECT_EQ(w->answer.load(), 1);
    }
    // A stop ends it too, answering false.
    auto w = std::make_shared<WakeWaiter>();
    ASSERT_TRUE(w->start());
    ASSERT_TRUE(kvtest::RunUntil([&] { return w->counted.load(); }, 2000));
    w->stop();
    w->mayWait = true;
    EXPECT_TRUE(kvtest::RunUntil([&] { return !w->active(); }, 2000));
    w->synchronize();
    EXPECT_EQ(w->answer.load(), 0);
}

namespace {
// Sleeps 5 hundredths three times, then once more after it is asked to stop.
class Sleeper : public Thread {
public:
    std::atomic<int> turns{0};
    std::atomic<bool> shortTurn{false}, allAnswersTrue{true}, stoppedAnswer{true};
    std::atomic<long long> stoppedWaitMs{-1};

protected:
    void execute(const Value&) override
    {
        using Clock = std::chrono::steady_clock;
        shortTurn = false;
        allAnswersTrue = true;
        for (int i = 0; i < 3; ++i) {
            const auto t0 = Clock::now();
            if (!sleepFor(5)) allAnswersTrue = false;
            if (Clock::now() - t0 < std::chrono::milliseconds(50)) shortTurn = true;
            ++turns;
        }
        while (!stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto t0 = Clock::now();
        stoppedAnswer = sleepFor(6000);
        stoppedWaitMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    }
};
}  // namespace

TEST(Threads, ASleepLastsItsTimeUntilAStopIsAsked)
{
    auto s = std::make_shared<Sleeper>();
    for (int run = 0; run < 2; ++run) {  // a stopped thread sleeps again once started anew
        SCOPED_TRACE(run);
        s->turns = 0;
        ASSERT_TRUE(s->start());
        ASSERT_TRUE(kvtest::RunUntil([&] { return s->turns.load() == 3; }, 5000));
        EXPECT_FALSE(s->shortTurn.load()) << "a sleep ended before its time";
        EXPECT_TRUE(s->allAnswersTrue.load());
        s->stop();
        ASSERT_TRUE(kvtest::RunUntil([&] { return !s->active(); }, 2000));
        s->synchronize();
        EXPECT_FALSE(s->stoppedAnswer.load());
        EXPECT_LT(s->stoppedWaitMs.load(), 1000) << "a sleep after the stop waited";
    }
}

namespace {
// Ends at once; its object takes a while to go, as one with much to let go of would.
class SlowToGo : public Thread {
public:
    ~SlowToGo() override { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }
};

long TasksOfThisProcess()
{
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator{});
}
}  // namespace

TEST(Threads, AThreadWhoseObjectWasLetGoIsJoinedBeforeTheProgramEnds)
{
    // A first thread, so that the threads a sanitizer adds with it are there before counting.
    auto first = std::make_shared<Thread>();
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(first->synchronize(300));
    ASSERT_TRUE(EndThreads());
    const long before = TasksOfThisProcess();
    std::vector<std::weak_ptr<Thread>> gone;
    for (int i = 0; i < 4; ++i) {
        auto t = std::make_shared<SlowToGo>();
        ASSERT_TRUE(t->start());
        gone.push_back(t);
    }
    // Every reference but the threads' own is gone; they end by themselves.
    ASSERT_TRUE(kvtest::RunUntil([&] {
        return std::all_of(gone.begin(), gone.end(), [](const auto& w) {
            auto t = w.lock();
            return !t || !t->active();
        });
    }, 3000));
    // What runs at the program's end: afterwards no thread of them is left, not even one still going away.
    EXPECT_TRUE(EndThreads());
    EXPECT_EQ(TasksOfThisProcess(), before);
    for (const auto& w : gone) EXPECT_TRUE(w.expired());
}
