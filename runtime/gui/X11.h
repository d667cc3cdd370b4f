// The X server the program shows its windows on, reached through Qt's own
// connection. Where the program runs on no X server (headless, another
// platform), every call answers nothing.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace rt::detail::x11 {

// Predefined atoms of the protocol.
constexpr std::uint32_t kAtom = 4, kCardinal = 6, kString = 31, kWindow = 33, kWmName = 39;

bool Connected();
std::uint32_t Root();
std::uint32_t AtomNamed(const char* name);
// Several atoms, asked together.
std::vector<std::uint32_t> Atoms(std::initializer_list<const char*> names);
// A property's bytes, empty when the window has none of that type.
std::string Property(std::uint32_t window, std::uint32_t property, std::uint32_t type);
// A property of 32-bit items (atoms, windows, cardinals).
std::vector<std::uint32_t> Items(std::uint32_t window, const char* property, std::uint32_t type);
// A request about `window` to the window manager: a client message to the root window.
void AskManager(std::uint32_t window, const char* type, std::array<std::uint32_t, 5> data = {});
// Whether a window manager that follows the desktop conventions runs and offers `feature`.
bool ManagerSupports(const char* feature);

}  // namespace rt::detail::x11
