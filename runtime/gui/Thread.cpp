#include "gui/Thread.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "core/Futex.h"
#include "gui/App.h"
#include "gui/EventQueue.h"
#include "gui/Events.h"
#include "gui/Native.h"

namespace rt {

namespace {
// The running threads, and those that ended but were not joined yet. Never
// destroyed: threads leave it while the program's statics go.
struct Running {
    std::mutex mutex;
    std::vector<std::shared_ptr<Thread>> threads;
    // A thread that ended hands its object over here instead of letting the
    // last reference go on itself: destroyed there, it could not be joined,
    // and the program could end while the thread is still going away.
    std::vector<std::shared_ptr<Thread>> ended;
};
Running& running()
{
    static auto* r = new Running;
    return *r;
}

thread_local const Thread* t_self = nullptr;

void EndThreadsAtExit() { EndThreads(); }
}  // namespace

void Thread::joinEnded()
{
    std::vector<std::shared_ptr<Thread>> ended;
    {
        std::lock_guard lock(running().mutex);
        ended.swap(running().ended);
        // The caller's own object stays for another thread to join.
        auto own = std::find_if(ended.begin(), ended.end(), [](const auto& t) { return t.get() == t_self; });
        if (own != ended.end()) {
            running().ended.push_back(std::move(*own));
            ended.erase(own);
        }
    }
    for (const auto& t : ended) {
        std::lock_guard lock(t->m_mutex);
        // One started again is not waited for.
        if (!t->m_active && t->m_thread.joinable()) t->m_thread.join();
    }
}

Thread::~Thread()
{
    // A running thread holds its own object alive, so only a finished one gets here.
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

bool Thread::start(const Value& args)
{
    joinEnded();
    std::lock_guard lock(m_mutex);
    if (m_active) return false;
    if (m_thread.joinable()) m_thread.join();
    m_active = true;
    m_stop = 0;
    auto self = std::static_pointer_cast<Thread>(shared_from_this());
    {
        std::lock_guard lock(running().mutex);
        running().threads.push_back(self);
    }
    // Registered at every start, so that it runs at exit before the statics
    // made up to now (those the thread may use) are destroyed.
    std::atexit(EndThreadsAtExit);
    m_thread = std::thread([self, given = Value(args)]() mutable {
        t_self = self.get();
        self->m_threadId = ThreadID();
        // An error ends the thread's work, not the program.
        const auto step = [&](void (Thread::*method)(const Value&)) {
            try {
                (self.get()->*method)(given);
                return true;
            } catch (...) {
                ShowError("the work of the thread " + self->className(), std::current_exception());
                return false;
            }
        };
        if (step(&Thread::atStart)) step(&Thread::execute);
        step(&Thread::atEnd);
        given = Value();  // while the GUI thread still serves what its parts ask
        std::lock_guard lock(running().mutex);
        std::erase(running().threads, self);
        self->m_active = false;
        running().ended.push_back(std::move(self));
    });
    return true;
}

void Thread::stop()
{
    m_stop = 1;
    detail::WakeAll(m_stop);
    wake();
    if (int id = m_threadId.load())
        if (auto q = detail::QueueOfThread(id)) q->wake();
}

bool Thread::sleepFor(int hundredths)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(hundredths, 0) * 10);
    while (!m_stop) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) break;
        detail::WaitWhile(m_stop, 0, left);  // at once when stop() came first
    }
    return !m_stop;
}

void Thread::wake()
{
    ++m_wakes;
    detail::WakeAll(m_wakes);
}

bool Thread::waitForWake(int seen)
{
    while (!m_stop && m_wakes == seen) detail::WaitWhile(m_wakes, seen, std::nullopt);
    return !m_stop;
}

bool EndThreads(int hundredths)
{
    std::vector<std::shared_ptr<Thread>> others;
    {
        std::lock_guard lock(running().mutex);
        for (const auto& t : running().threads)
            if (t.get() != t_self) others.push_back(t);
    }
    for (const auto& t : others) t->stop();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(hundredths * 10);
    auto ended = [](const auto& t) { return !t->active(); };
    while (!std::all_of(others.begin(), others.end(), ended)) {
        if (Clock::now() >= deadline) return false;
        detail::ServeGuiCalls();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const auto& t : others) t->synchronize();
    Thread::joinEnded();
    return true;
}

bool Thread::synchronize(int nTimeout)
{
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(nTimeout * 10);
    while (m_active) {
        if (nTimeout > 0 && Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard lock(m_mutex);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    return true;
}

}  // namespace rt
