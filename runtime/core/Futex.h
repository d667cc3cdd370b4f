// Layer-private: waiting on a word of memory, one call into the system a
// wait (a condition variable's timed wait costs a second one to wake).
#pragma once

#include <atomic>
#include <chrono>
#include <optional>

namespace rt::detail {

// Waits while `word` holds `expected`, up to `timeout` (none: for ever). May
// end early, on a wake or a signal: callers look again.
void WaitWhile(const std::atomic<int>& word, int expected, std::optional<std::chrono::nanoseconds> timeout);
// Ends the waits on `word`.
void WakeAll(std::atomic<int>& word);

}  // namespace rt::detail
