// A process-wide hook (a dialog handler, a program runner...) that tests and
// programs put in place of the real thing from any thread. It is read under
// its lock and called outside it, so a hook may replace itself.
#pragma once

#include <mutex>
#include <utility>

namespace rt::detail {

template <class T>
class Hook {
public:
    T get() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    // Answers the hook it replaces.
    T set(T value)
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_value, value);
        return value;
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

}  // namespace rt::detail
