// The colour dialog: the system's colour dialog started on a colour, with
// sixteen custom colours that the library keeps for the whole process, so
// that colours the user defines are there at the next call. Answers runtime
// RGB colour numbers (16777216 + R + 256 G + 65536 B).
#pragma once

#include "core/Value.h"
#include "gra/WinImages.h"
#include "gui/XbpWindow.h"
#include "win/CommonDialogs.h"

namespace kv {

using rt::ChooseColorA;
using rt::GetSysColor;

// Custom colours a table is built with (add 10 to rebuild a kept one).
enum KvCustomContent { KV_CUSTOM_WHITE = 0, KV_CUSTOM_SYSTEM = 1, KV_CUSTOM_STANDARD = 2 };

// nColor: the start colour, {R, G, B} or a Windows colour value
// (R + 256 G + 65536 B); a runtime RGB colour number counts as its colour;
// NIL is black. oDlg: the owner, NIL the application window's drawing area.
// nFullOpen: 1 opens the custom-colour part, -1 forbids it, anything else
// leaves it closed. nCustom: what a table that has to be built holds (white,
// the system colours in ascending order with repeats made white, or sixteen
// standard colours); 10 to 12 first discard the kept table; other numbers
// discard it and build white. A kept table is used as the user left it.
// Answers the colour chosen, or the start colour after Cancel.
int KvColorDialog(const rt::Value& nColor = {}, const rt::PartRef& oDlg = {}, const rt::Value& nFullOpen = {},
                  const rt::Value& nCustom = {});

}  // namespace kv
