// Stand-ins for library functions the shell calls that are not in the
// library yet. Each behaves as the real one does when the user cancels at
// once; each goes when its function arrives.
#pragma once

#include <memory>
#include <string>

#include "core/Date.h"
#include "gui/XbpWindow.h"

namespace kvdemo::pending {

// The date field: an entry field with today's date, without its pop-up calendar.
rt::PartRef KvDateBox(const rt::PartRef& oDa, rt::Point aPos, rt::Size aSize);
// No font, as after Cancel: false.
struct ChosenFont {
    std::string compoundName;
    int nominalPointSize = 0;
    bool underScore = false, strikeOut = false;
};
bool KvFontDialog(ChosenFont& font);
// The empty date, as after Cancel.
rt::Date KvGetDate();
// "", as after Esc.
std::string KvGetFolder();
// Nothing to show yet.
void KvFontAscii();
void KvStringInfo();
void KvListProg();
// The screen-print thread's start.
void StartScreenPrint();

}  // namespace kvdemo::pending
