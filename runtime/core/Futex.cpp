/*
 * Wraps the Linux futex call on the int inside a std::atomic<int>, and the static_assert requires
 * the same size and lock-freedom that make this cast work. Both operations are process-private.
 */
#include "core/Futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>

namespace rt::detail {

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

void WaitWhile(const std::atomic<int>& word, int expected, std::optional<std::chrono::nanoseconds> timeout)
{
    timespec wait{};
    if (timeout) {
        // A negative timeout becomes zero, so the wait returns at once.
        const auto ns = std::max<long long>(timeout->count(), 0);
        wait = {time_t(ns / 1000000000), long(ns % 1000000000)};
    }
    ::syscall(SYS_futex, reinterpret_cast<const int*>(&word), FUTEX_WAIT_PRIVATE, expected, timeout ? &wait : nullptr,
              nullptr, 0);
}

void WakeAll(std::atomic<int>& word)
{
    ::syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace rt::detail
