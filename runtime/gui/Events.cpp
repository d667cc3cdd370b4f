/*
 * Implements the per-thread event queues and the AppEvent loop that empties them. Each runtime
 * thread gets an EventQueue on first use, registered by id; the GUI thread's is made by
 * InitGuiThread with id 1. The GUI thread is woken through one posted Qt event, while a worker
 * sleeps on its queue's m_changes word until a post or wake moves it. PostAppEvent and
 * PostUserChoice route an event to its target's queue; AppEvent pops it, drops it when its target
 * is gone or held back by a modal window, records it for LastAppEvent and EventsTaken, and answers
 * it.
 */
#include "gui/Events.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <thread>

#include "core/Futex.h"
#include "gui/EventQueue.h"
#include "gui/Native.h"
#include "gui/XbpWindow.h"

namespace rt {
namespace detail {

namespace {
const QEvent::Type kWakeType = QEvent::Type(QEvent::User + 101);

class Waker : public QObject {
public:
    // True while a wake event is on its way, so any number of posts before it arrives queue only
    // one; its arrival clears the flag.
    std::atomic<bool> pending{false};
    bool event(QEvent* e) override
    {
        if (e->type() == kWakeType) {
            pending = false;
            return true;
        }
        return QObject::event(e);
    }
};

Waker* g_waker = nullptr;
std::shared_ptr<EventQueue> g_guiQueue;
// Id 1 is the GUI thread's, so worker ids start at 2.
std::atomic<int> g_nextThreadId{2};
std::mutex g_registryMutex;
// The registry holds weak pointers: a thread's queue lives as long as its t_queue or another
// holder keeps it.
std::map<int, std::weak_ptr<EventQueue>>& registry()
{
    static std::map<int, std::weak_ptr<EventQueue>> queues;
    return queues;
}

thread_local std::shared_ptr<EventQueue> t_queue;
thread_local Dispatching t_dispatch;
}  // namespace

// The word moves under the lock, so a waiter that read it before the push sees it changed; workers
// are woken only when one is counted as waiting.
void EventQueue::post(QueuedEvent e)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(e));
        ++m_changes;
    }
    if (m_gui)
        WakeGui();
    else if (m_waiting)
        WakeAll(m_changes);
}

bool EventQueue::tryPop(QueuedEvent& e)
{
    std::lock_guard lock(m_mutex);
    if (m_queue.empty()) return false;
    e = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

bool EventQueue::waitPop(QueuedEvent& e, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // A negative timeout (wait for ever) still needs a deadline value; it is never read then.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        int seen;
        {
            std::lock_guard lock(m_mutex);
            if (!m_queue.empty()) {
                e = std::move(m_queue.front());
                m_queue.pop_front();
                return true;
            }
            // A wake with nothing queued is used up by this one call, which answers as a timeout.
            if (m_woken) {
                m_woken = false;
                return false;
            }
            // The word as it stands with the queue seen empty; the wait below returns once it
            // differs, and the loop looks again.
            seen = m_changes;
        }
        std::optional<Clock::duration> left;
        // Without a timeout `left` stays empty and the wait has no end but a change.
        if (timeoutMs >= 0) {
            left = deadline - Clock::now();
            if (*left <= Clock::duration::zero()) return false;
        }
        // A post between the look above and the wait changed the word: the wait ends at once.
        ++m_waiting;
        WaitWhile(m_changes, seen, left);
        --m_waiting;
    }
}

void EventQueue::wake()
{
    {
        std::lock_guard lock(m_mutex);
        // Left set when no worker waits now, so the next waitPop ends at once.
        m_woken = true;
        ++m_changes;
    }
    if (m_waiting) WakeAll(m_changes);
}

bool EventQueue::empty()
{
    std::lock_guard lock(m_mutex);
    return m_queue.empty();
}

// Only the event number, parameters and target are kept; the native input and flags are not.
void EventQueue::setLast(const QueuedEvent& e)
{
    std::lock_guard lock(m_lastMutex);
    m_last.n = e.n;
    m_last.mp1 = e.mp1;
    m_last.mp2 = e.mp2;
    m_last.target = e.target;
    // Counted with the event in place: a count read before last() never
    // announces an event that last() does not give yet.
    m_taken.fetch_add(1, std::memory_order_relaxed);
}

QueuedEvent EventQueue::last()
{
    std::lock_guard lock(m_lastMutex);
    QueuedEvent copy;
    copy.n = m_last.n;
    copy.mp1 = m_last.mp1;
    copy.mp2 = m_last.mp2;
    copy.target = m_last.target;
    return copy;
}

std::shared_ptr<EventQueue> CurrentQueue()
{
    // A thread's first call makes its queue; the GUI thread already has one from InitGuiThread.
    if (!t_queue) {
        int id = g_nextThreadId.fetch_add(1);
        t_queue = std::make_shared<EventQueue>(id, false);
        std::lock_guard lock(g_registryMutex);
        registry()[id] = t_queue;
    }
    return t_queue;
}

std::shared_ptr<EventQueue> QueueOfThread(int threadId)
{
    if (threadId == 0) return CurrentQueue();
    std::lock_guard lock(g_registryMutex);
    auto it = registry().find(threadId);
    // An unknown id, or a queue no holder keeps any longer, answers null.
    return it == registry().end() ? nullptr : it->second.lock();
}

std::shared_ptr<EventQueue> GuiQueue() { return g_guiQueue; }

// False on every thread before InitGuiThread, since no thread then has the GUI queue.
bool OnGuiThread() { return t_queue && t_queue == g_guiQueue; }

// Runs once, on the GUI thread: it makes that thread's t_queue the GUI queue.
void InitGuiThread()
{
    if (g_guiQueue) return;
    g_waker = new Waker;
    g_guiQueue = std::make_shared<EventQueue>(1, true);
    t_queue = g_guiQueue;
    std::lock_guard lock(g_registryMutex);
    registry()[1] = g_guiQueue;
}

void WakeGui()
{
    if (g_waker && !g_waker->pending.exchange(true)) QCoreApplication::postEvent(g_waker, new QEvent(kWakeType));
}

Dispatching& CurrentDispatch() { return t_dispatch; }

void WakeOuterLoop()
{
    // Only when a Qt loop runs on this thread: its dispatcher is woken to look again at what was
    // processed here.
    if (QThread::currentThread()->loopLevel() > 0)
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void PumpEvents(QEventLoop::ProcessEventsFlags flags, int maxMs)
{
    // A negative maxMs processes without a time limit.
    if (maxMs >= 0)
        QCoreApplication::processEvents(flags, maxMs);
    else
        QCoreApplication::processEvents(flags);
    WakeOuterLoop();
}

}  // namespace detail

using namespace detail;

namespace {
// The window whose modality decides for the part's input. A menu's own
// widget is a window of no parent: a menu goes with the part it was made for.
QWidget* inputWindow(PartRef part)
{
    while (part && part->isDerivedFrom("XbpMenu"))
        if (PartRef up = part->setParent(); up && detail::WidgetOf(up.get()))
            part = up;
        else
            break;
    QWidget* w = detail::WidgetOf(part.get());
    return w ? w->window() : nullptr;
}

// A target that was destroyed meanwhile drops the event.
bool deliverable(QueuedEvent& e, PartRef& target)
{
    target = e.target.lock();
    // The desktop takes events even without the created status.
    if (!target || (target->status() != XBP_STAT_CREATE && target != detail::PartAccess::desktop())) return false;
    // What the user pressed or chose before a modal window opened (the
    // second click of a double click on the button that opened it, a menu
    // item chosen again) stays out of the windows it now holds back, as it
    // would had it come a moment later; a key typed ahead (an Esc for the
    // window just asked for) goes to the modal window instead.
    if (e.userInput && detail::OnGuiThread())
        if (QWidget* w = inputWindow(target); w && detail::HeldBackByModal(w)) {
            if (e.n != EVENT_KEYBOARD || !detail::ToModalWindow(e)) return false;
            // ToModalWindow changed the event's target; the new one is taken.
            target = e.target.lock();
        }
    return true;
}

int take(const QueuedEvent& e, const std::shared_ptr<EventQueue>& q, Value& mp1, Value& mp2)
{
    q->setLast(e);
    mp1 = e.mp1;
    mp2 = e.mp2;
    return e.n;
}
}  // namespace

// nTimeout is in hundredths: 50 gives a deadline 500 ms away.
int AppEvent(Value& mp1, Value& mp2, PartRef& target, int nTimeout)
{
    // A call that processed native events wakes an enclosing Qt loop on every return path.
    struct WakeOnReturn {
        bool pumped = false;
        ~WakeOnReturn()
        {
            if (pumped) WakeOuterLoop();
        }
    } wake;
    auto q = CurrentQueue();
    QueuedEvent e;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(nTimeout * 10);
    for (;;) {
        bool got = false;
        if (!q->isGui()) {
            int wait = -1;
            if (nTimeout > 0) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                // A passed deadline gives 0, and waitPop then answers at once with whatever is
                // queued.
                wait = left > 0 ? int(left) : 0;
            }
            got = q->waitPop(e, wait);
        } else {
            // Native input and repaints must not starve behind a busy queue.
            static thread_local int sincePump = 0;
            // After 64 pops in a row without an empty queue, native events are processed once.
            if (++sincePump >= 64) {
                sincePump = 0;
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                wake.pumped = true;
            }
            got = q->tryPop(e);
            if (!got) {
                sincePump = 0;
                // Deletions posted with deleteLater are carried out before the thread goes to
                // sleep.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (!(got = q->tryPop(e))) {
                    if (nTimeout > 0 && Clock::now() >= deadline) {
                        // fall through to the timeout answer
                    } else {
                        // The timer's firing alone ends the native wait at the deadline; a WakeGui
                        // event ends it sooner.
                        QTimer timer;
                        if (nTimeout > 0) {
                            timer.setSingleShot(true);
                            timer.setTimerType(Qt::PreciseTimer);
                            auto left =
                                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                            timer.start(int(std::max<long long>(left, 0)));
                        }
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                        wake.pumped = true;
                        // Back to the pop, which finds what a post queued meanwhile.
                        continue;
                    }
                }
            }
        }
        if (!got) {
            mp1 = mp2 = Value();
            target.reset();
            return 0;
        }
        if (q->isGui()) FollowFocus(e);
        // A dropped event is neither recorded nor counted.
        if (!deliverable(e, target)) continue;
        // Recorded for LastAppEvent's watchers and counted, then the loop goes on without
        // answering it.
        if (e.watchOnly) {
            q->setLast(e);
            continue;
        }
        // Set before answering, so default processing of this event can replay its native input.
        CurrentDispatch() = {target.get(), e.n, e.native};
        return take(e, q, mp1, mp2);
    }
}

namespace {
void post(int nEvent, const Value& mp1, const Value& mp2, const PartRef& target, bool userInput)
{
    // The fields left out keep their defaults, followsFocus and watchOnly among them.
    QueuedEvent e{nEvent, mp1, mp2, {}, nullptr};
    e.target = target ? target : detail::PartAccess::desktop();
    e.userInput = userInput;
    auto q = target ? detail::PartAccess::queue(*target) : GuiQueue();
    // Before InitGuiThread, or for a target with no queue, the calling thread's queue takes the
    // event.
    if (!q) q = CurrentQueue();
    q->post(std::move(e));
}
}  // namespace

void PostAppEvent(int nEvent, const Value& mp1, const Value& mp2, const PartRef& target)
{
    post(nEvent, mp1, mp2, target, false);
}

void detail::PostUserChoice(int nEvent, const Value& mp1, const PartRef& target)
{
    post(nEvent, mp1, {}, target, true);
}

int LastAppEvent(Value& mp1, Value& mp2, PartRef& target, int threadId)
{
    auto q = QueueOfThread(threadId);
    // An unknown thread answers 0 with NIL parameters and no target.
    if (!q) {
        mp1 = mp2 = Value();
        target.reset();
        return 0;
    }
    QueuedEvent e = q->last();
    mp1 = e.mp1;
    mp2 = e.mp2;
    // A target destroyed since then answers null.
    target = e.target.lock();
    return e.n;
}

// A thread's first call here gives it a queue and so its id.
int ThreadID() { return CurrentQueue()->id(); }

long long EventsTaken(int threadId)
{
    auto q = QueueOfThread(threadId);
    return q ? q->taken() : 0;
}

namespace {
std::atomic<double> g_timeScale{1.0};
}

void Sleep(int hundredths)
{
    if (hundredths > 0)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(hundredths * 10.0 * TimeScale()));
}

// A scale of zero or less sets 1 again.
void SetTimeScale(double scale) { g_timeScale = scale > 0 ? scale : 1.0; }

double TimeScale() { return g_timeScale; }

void QUIT()
{
    // Output is flushed first, since _Exit runs no destructors or atexit handlers.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace rt
