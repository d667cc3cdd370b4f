// The runtime's thread: its own event queue and table work areas. start()
// runs atStart(), execute() and atEnd() on a new thread.
//
// The runtime keeps a list of the threads that run. When the program ends
// (exit(), or main() returning) it asks each to stop and waits for them,
// before the runtime's own state goes: a work loop that polls ends on
// stopping(), and one that waits in sleepFor() or AppEvent() is woken.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Value.h"

namespace rt {

class Thread : public Object {
    RT_CLASS(Thread, Object)
public:
    Thread() = default;
    ~Thread() override;

    // Answers false when the thread already runs.
    bool start(const Value& args = {});
    bool active() const { return m_active.load(); }
    // The runtime's number of the thread once it runs; 0 before.
    int threadID() const { return m_threadId.load(); }
    // Waits up to nTimeout hundredths of a second (0: for ever) for the thread to end.
    bool synchronize(int nTimeout = 0);
    // Asks the thread to end: stopping() turns true until the next start(),
    // and a wait in sleepFor() or in AppEvent() on the thread's own queue
    // ends at once.
    virtual void stop();
    bool stopping() const { return m_stop.load() != 0; }
    // Ends a wait in waitForWake(); callable from any thread.
    void wake();

protected:
    // Sleeps n hundredths of a second, less when the thread is asked to stop
    // meanwhile; answers false when it is. A poller that waits here costs
    // nothing between its turns and still ends at once.
    bool sleepFor(int hundredths);
    // How many wake() and stop() calls came so far. Read it before looking at
    // what a wake stands for and hand it to waitForWake(): a wake in between
    // is not missed.
    int wakeCount() const { return m_wakes.load(); }
    // Waits, without a limit, until wake() or stop() came after wakeCount()
    // answered `seen`; answers false when the thread is asked to stop.
    bool waitForWake(int seen);

    virtual void atStart(const Value&) {}
    virtual void execute(const Value&) {}
    virtual void atEnd(const Value&) {}

private:
    friend bool EndThreads(int);
    // Joins the threads that ended and lets their objects go.
    static void joinEnded();

    std::thread m_thread;
    std::atomic<bool> m_active{false};
    // A word sleepFor() waits on, so that a turn of a poller costs one call
    // into the system (a condition variable's wake costs a second one).
    std::atomic<int> m_stop{0};
    std::atomic<int> m_wakes{0};
    std::atomic<int> m_threadId{0};
    std::mutex m_mutex;
};

// Asks every running thread but the calling one to stop and waits up to
// `hundredths` of a second for them to end, the GUI thread serving their
// calls meanwhile. Answers whether they all ended.
bool EndThreads(int hundredths = 500);

}  // namespace rt
