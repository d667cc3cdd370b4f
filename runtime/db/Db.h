// The runtime's table functions over work areas. Every thread has its own work
// areas (numbered from 1, each with an alias) and its own selected area; the
// functions act on the selected one. File names are used as given (relative to
// the current folder), with .dbf, .dbt and .ntx added when a name has no
// extension (see DbFileName in DbFile.h). Failures are rt::RuntimeError with the
// subsystem "DBFNTX" (DbError.h).
//
// The runtime's names and arguments (an argument the runtime leaves NIL is empty here):
//   DbUseArea(lNewArea, cDriver, cFile, cAlias, lShared, lReadOnly)
//   DbCreateFrom(cFile, NIL, cFromFile, NIL, lNewArea, cAlias) -> DbCreateFrom(cFile, cFromFile, lNewArea, cAlias)
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Value.h"

namespace rt {

// ---- tables and work areas
// aStruct: an array of {name, type, len, dec}; type letters C N D L M in any case.
void DbCreate(std::string_view file, const Value& aStruct, std::string_view driver = {});
// driver: empty, "DBFNTX" or "DBF". The alias defaults to the file's base name.
void DbUseArea(bool newArea, std::string_view driver, std::string_view file, std::string_view alias = {},
               bool shared = false, bool readOnly = false);
// By number (0 selects the lowest free area) or by alias.
void DbSelectArea(const Value& area);
int Select();                        // the selected area's number
int Select(std::string_view alias);  // the area of an alias, 0 when none
std::string Alias(int area = 0);     // "" for an unused area; 0 is the selected one
bool Used();
// Whether the selected area's table is still the file at the name it was
// opened by: false once it was moved, removed or replaced by another file.
bool DbStillAtName();
void DbCloseArea();
void DbCloseAll();
// Mends a table whose memo file is missing or damaged, with the table in
// exclusive use (an error while anyone else has it open, so a file that
// others use is never replaced on their account): a damaged memo is kept as
// <memo>.damaged-<time> (keptAs gets the name), an empty one takes its place,
// and the memo fields are emptied. A sound memo is left alone. Answers
// whether the memo was made anew. Opens no work area.
bool DbRenewMemo(std::string_view file, std::string& keptAs);
// Whether a table is open now, in any process or work area; a file that
// cannot be opened (or is missing) is not.
bool DbInUse(std::string_view file);
// Erases a table that nobody has open (in any process or work area), with the
// journal the engine keeps beside it; a journal whose table is gone goes too.
// The memo and index files are the caller's to erase. False when the table is
// in use or a file could not be erased.
bool DbEraseTable(std::string_view file);
// Structure-extended tables: FIELD_NAME C10, FIELD_TYPE C1, FIELD_LEN N5, FIELD_DEC N4.
// Creates the table and opens it exclusively in the selected area.
// With newFile (both functions) the table file must not exist yet, under any
// case of its name: an existing file is never touched, and the call fails
// with genCode 20 and osCode EEXIST.
void DbCreateExtStruct(std::string_view file, bool newFile = false);
// Creates a table from the records of a structure-extended table and opens it
// exclusively, in a new area when newArea, else in the selected one.
void DbCreateFrom(std::string_view file, std::string_view fromFile, bool newArea = false,
                  std::string_view alias = {}, bool newFile = false);
Value DbStruct();  // {{name, type, len, dec}, ...}

// ---- records
void DbAppend();  // in shared use the new record is locked, before it is counted
void DbZap();     // needs exclusive use
void DbCommit();
void DbGoTop();
void DbGoBottom();
void DbGoto(long recNo);
void DbSkip(long n = 1);
long DbSkipper(long n);  // moves at most n records, never past the ends; returns the count moved
long RecNo();
long RecCount();
bool Eof();
bool Bof();
bool Found();
double DbPosition();              // 0 (first) .. 100 (last or end of file)
void DbGoPosition(double percent);
bool DbLocate(const Value& bFor);  // from the top; Found() tells

// ---- fields (names without regard to case and outer blanks; positions from 1)
int FCount();
std::string FieldName(int pos);  // "" when out of range
int FieldPos(std::string_view name);  // 0 when missing
Value FieldGet(std::string_view name);
Value FieldGet(int pos);
void FieldPut(std::string_view name, const Value& v);
void FieldPut(int pos, const Value& v);
// Several fields of the current record in one write of the record: a reader,
// or a writer stopped half-way, sees all of the new values or none of them.
void FieldPutAll(const std::vector<std::pair<std::string, Value>>& values);
// A block on the field of that name in the area selected when it runs: no
// argument (or NIL) reads, one argument writes and answers it. NIL when the
// selected area has no such field.
Value FieldBlock(std::string_view name);

// ---- indexes
// bKey is evaluated with the area selected and its record current; without it
// the engine evaluates keyText itself (field names, UPPER, DTOS, STR, "+").
void DbCreateIndex(std::string_view file, std::string_view keyText, const Value& bKey = {});
void DbSetIndex(std::string_view file);
// A text key finds the first key that begins with it.
bool DbSeek(const Value& key, bool softSeek = false);

// ---- locks
bool RLock();  // locks the current record, releasing the area's other locks
void DbUnlock();

}  // namespace rt
