#include "gui/Thread.h"

#include <chrono>

#include "gui/Events.h"

namespace rt {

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
    std::lock_guard lock(m_mutex);
    if (m_active) return false;
    if (m_thread.joinable()) m_thread.join();
    m_active = true;
    auto self = std::static_pointer_cast<Thread>(shared_from_this());
    m_thread = std::thread([self, args] {
        self->m_threadId = ThreadID();
        self->atStart(args);
        self->execute(args);
        self->atEnd(args);
        self->m_active = false;
    });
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
