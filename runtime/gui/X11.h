// The X server the program shows its windows on, reached through Qt's own
// connection. Where the program runs on no X server (headless, another
// platform), every call answers nothing.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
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
// A text property (a window's title) in UTF-8, whichever of the protocol's
// text types holds it: UTF8_STRING, STRING (Latin-1) or COMPOUND_TEXT; empty
// for a property of another type.
std::string TextProperty(std::uint32_t window, std::uint32_t property);
// COMPOUND_TEXT, the protocol's ISO 2022 text, in UTF-8. Characters of a set
// it does not know become U+FFFD.
std::string CompoundTextToUtf8(std::string_view text);
// A property of 32-bit items (atoms, windows, cardinals).
std::vector<std::uint32_t> Items(std::uint32_t window, const char* property, std::uint32_t type);
// A request about `window` to the window manager: a client message to the root window.
void AskManager(std::uint32_t window, const char* type, std::array<std::uint32_t, 5> data = {});
// The window that owns a selection ("CLIPBOARD"), 0 when none does.
std::uint32_t SelectionOwner(const char* selection);
// Whether a window manager that follows the desktop conventions runs and offers `feature`.
bool ManagerSupports(const char* feature);
// The workspace a window is on while the desktop shows another; nothing when
// it is on the one shown, on every one, or not placed yet.
std::optional<std::uint32_t> WorkspaceAway(std::uint32_t window);

}  // namespace rt::detail::x11
