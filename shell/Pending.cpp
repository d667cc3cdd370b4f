/*
 * Each function answers as after an immediate cancel: no font, nothing listed, nothing started.
 */
#include "shell/Pending.h"

namespace kvdemo::pending {

bool KvFontDialog(ChosenFont&) { return false; }
void KvListProg() {}
void StartScreenPrint() {}

}  // namespace kvdemo::pending
