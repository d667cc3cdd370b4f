// The system's folder browser.
#pragma once

#include <string>

#include "core/Value.h"
#include "win/CommonDialogs.h"

namespace kv {

using rt::CoTaskMemFree;
using rt::SHBrowseForFolder;
using rt::SHGetPathFromIDList;

// The folder the user picks in the browser owned by oWin (null: the
// application window), with cPrompt above the folders; "" on cancel and for a
// pick that is no folder. lEditBox adds a field to type a name in; lValidate
// is passed to the browser; lFiles changes nothing.
std::string KvBrowseForFolder(const rt::PartRef& oWin = {}, const std::string& cPrompt = "", bool lEditBox = false,
                              bool lValidate = false, bool lFiles = false);

}  // namespace kv
