// Stand-ins for library functions the shell calls that are not in the
// library yet. Each behaves as the real one does when the user cancels at
// once; each goes when its function arrives.
#pragma once

#include <string>

namespace kvdemo::pending {

// No font, as after Cancel: false.
struct ChosenFont {
    std::string compoundName;
    int nominalPointSize = 0;
    bool underScore = false, strikeOut = false;
};
bool KvFontDialog(ChosenFont& font);
// Nothing to show yet.
void KvListProg();
// The screen-print thread's start.
void StartScreenPrint();

}  // namespace kvdemo::pending
