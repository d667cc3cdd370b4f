// The debug-level dialog: a small red modal box in the top-right corner of
// the application window with a spin button for the program's debug level,
// the public number Kv_Debug (0 to 10), and a Done button. Done and Esc both
// keep the level shown; there is no cancel.
#pragma once

namespace kv {

// The name of the public number; the program creates it (0) before it runs.
inline constexpr const char* KV_DEBUG = "Kv_Debug";

// Shows the box, runs its loop until it closes and sets Kv_Debug to the
// level left in the spin button. Kv_Debug must exist (a run-time error
// otherwise, before any box is made). A call made while the box is up
// returns at once and changes nothing.
void KvDebug();

}  // namespace kv
