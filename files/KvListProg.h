// The listing dialog: a strip across the top of the application window where
// the user picks text files (or types a folder or a mask) and prints them as
// listings, optionally rewriting them re-indented.
#pragma once

namespace kv {

// Runs the dialog in a loop of its own until Esc, its close box, or Cancel in
// the file dialog that comes up first and after every print. lFromMain: the
// caller is the program's main procedure, so the first file dialog opens in
// the current folder rather than in "C:\".
void KvListProg(bool lFromMain = false);

}  // namespace kv
