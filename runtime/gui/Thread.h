// The runtime's thread: its own event queue and table work areas. start()
// runs atStart(), execute() and atEnd() on a new thread.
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

protected:
    virtual void atStart(const Value&) {}
    virtual void execute(const Value&) {}
    virtual void atEnd(const Value&) {}

private:
    std::thread m_thread;
    std::atomic<bool> m_active{false};
    std::atomic<int> m_threadId{0};
    std::mutex m_mutex;
};

}  // namespace rt
