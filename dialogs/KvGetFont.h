// The compound font name of one of the user's interface fonts.
#pragma once

#include <string>

#include "core/Value.h"

namespace kv {

// cWinFont: "CaptionFont", "SmCaptionFont", "MenuFont", "StatusFont",
// "MessageFont" or "IconFont" (another text is read as a value name too), or
// 1 to 6 for them in that order; empty (NIL, "" or 0) means "MessageFont".
// The font record is read afresh from the registry key
// HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics, which is made when
// missing, and written as size.face [Bold] [Italic] [(Cyrillic)], such as
// "9.Arial Bold". A value that is missing, not binary, without a face or of a
// size outside 6 to 72 points, and an index outside 1 to 6, give the name of
// the store's default message font.
std::string KvGetFont(const rt::Value& cWinFont = {});

// The compound name of one font record: a LOGFONTW (more than 60 bytes, its
// face UTF-16) or the 16-bit LOGFONT (60 bytes or fewer, its face one byte a
// character). Bytes past the record read as 0.
std::string CompoundNameOfLogFont(const std::string& record);

}  // namespace kv
