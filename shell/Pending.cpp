#include "shell/Pending.h"

namespace kvdemo::pending {

bool KvFontDialog(ChosenFont&) { return false; }
std::string KvGetFolder() { return ""; }
void KvListProg() {}
void StartScreenPrint() {}

}  // namespace kvdemo::pending
