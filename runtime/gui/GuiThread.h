// The hand-over to the GUI thread: widgets live there only, so work that
// touches them runs there, and a caller on another thread waits for it.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace rt {

// Whether the calling thread may touch widgets: the GUI thread, or any
// thread before the runtime started.
bool AtGui();

// Runs f on the GUI thread and waits for it; where AtGui() it runs at once.
void RunOnGui(const std::function<void()>& f);

// RunOnGui that answers f's result.
template <class F>
auto OnGui(F&& f) -> decltype(f())
{
    using R = decltype(f());
    if (AtGui()) return f();
    if constexpr (std::is_void_v<R>) {
        RunOnGui([&] { f(); });
    } else {
        std::optional<R> r;
        RunOnGui([&] { r.emplace(f()); });
        return std::move(*r);
    }
}

}  // namespace rt
