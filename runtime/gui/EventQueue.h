// Layer-private: the per-thread queues behind AppEvent and PostAppEvent.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "gui/Events.h"

namespace rt::detail {

struct NativeInput;  // a copy of the native input, replayed by default processing

struct QueuedEvent {
    int n = 0;
    Value mp1, mp2;
    std::weak_ptr<XbpWindow> target;
    std::shared_ptr<NativeInput> native;
    bool followsFocus = false;  // a key typed for the part that had the focus
    bool watchOnly = false;     // noted for LastAppEvent's watchers, dispatched to no loop
    bool userInput = false;     // a key, button or wheel of the user's, posted as it came
};

class EventQueue {
public:
    EventQueue(int id, bool gui) : m_id(id), m_gui(gui) {}

    int id() const { return m_id; }
    bool isGui() const { return m_gui; }

    void post(QueuedEvent e);
    bool tryPop(QueuedEvent& e);
    // Worker threads only; timeoutMs < 0 waits for ever. A wake() ends the
    // wait (the next one, when none waits now) as if it had timed out.
    bool waitPop(QueuedEvent& e, int timeoutMs);
    void wake();
    bool empty();

    void setLast(const QueuedEvent& e);
    QueuedEvent last();
    long long taken() const { return m_taken.load(std::memory_order_relaxed); }

private:
    int m_id;
    bool m_gui;
    std::mutex m_mutex;
    std::deque<QueuedEvent> m_queue;
    bool m_woken = false;
    // Moves at every post and wake; a worker waits on it while it stands still.
    std::atomic<int> m_changes{0};
    std::atomic<int> m_waiting{0};
    std::mutex m_lastMutex;
    QueuedEvent m_last;
    std::atomic<long long> m_taken{0};
};

std::shared_ptr<EventQueue> CurrentQueue();
std::shared_ptr<EventQueue> QueueOfThread(int threadId);
std::shared_ptr<EventQueue> GuiQueue();
bool OnGuiThread();

// Set once the QApplication exists: wakes the GUI thread's native loop.
void InitGuiThread();
void WakeGui();

// The event the calling thread's innermost loop is dispatching, so that
// default processing can replay its native input.
struct Dispatching {
    const XbpWindow* target = nullptr;
    int n = 0;
    std::shared_ptr<NativeInput> native;
};
Dispatching& CurrentDispatch();

}  // namespace rt::detail
