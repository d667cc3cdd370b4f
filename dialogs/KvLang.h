// The library's button and field captions in one language.
#pragma once

#include <array>
#include <string_view>

namespace kv {

// The caption table's fields after LANG, in order; caption variable
// "CAP_" + name holds each one (CAP_OK ... CAP_PRICE).
inline constexpr std::array<std::string_view, 31> kCaptionFields = {
    "OK",      "CANCEL", "DONE",  "CONTINUE", "YES",   "NO",      "ABORT",  "RETRY",  "IGNORE", "QUIT", "CLOSE",
    "ADD",     "EDIT",   "MODIFY", "DELETE",  "CHANGE", "VIEW",   "PRINT",  "COMPANY", "NAME",  "FIRST", "LAST",
    "ADDRESS", "CITY",   "STATE", "POSTAL",   "ITEMNO", "DESCR",  "QTY",    "COST",   "PRICE"};

// Declares the 31 public caption variables (false until a caption header is
// read). When "KvLang.ch" exists in the current folder, rebuilds the caption
// table "KvLang.dbf" there from it (one record per "#ifdef" block) and sets
// every caption from the record whose language, trimmed and upper-cased,
// equals cLanguage trimmed and upper-cased (the first block when cLanguage is
// blank; empty texts when no block matches). Without the header, or when it
// cannot be read as a regular file, nothing else happens. The table the caller
// has open in the current work area is closed. A damaged table is made again
// from the header. When the table cannot be made, opened for exclusive use or
// written (a link is never written through), the captions are set from the
// header's records as the table would have given them, and the failure is
// reported on stderr.
void KvLang(std::string_view cLanguage = {});

}  // namespace kv
