// Errors of the table engine: rt::RuntimeError with the subsystem "DBFNTX"
// and the runtime's general error codes.
#pragma once

#include <string>

#include "core/Error.h"

namespace rt {

namespace dbcode {
enum : int {
    NoAlias = 15,      // alias not found
    DupAlias = 18,     // alias already in use
    Create = 20,       // file cannot be created
    Open = 21,         // file cannot be opened (missing, in use)
    Read = 23,         // read failed
    Write = 24,        // write failed
    Unsupported = 30,  // operation or format not supported
    Limit = 31,        // a size limit was passed
    Corruption = 32,   // the file is damaged or truncated
    DataType = 33,     // a value of the wrong type
    DataWidth = 34,    // a value that does not fit
    NoTable = 35,      // work area not in use
    NoOrder = 36,      // no controlling index
    Shared = 37,       // needs exclusive use
    Unlocked = 38,     // write without the record lock
    ReadOnly = 39,     // write to a read-only table
    AppendLock = 40,   // the lock for an append failed
};
}

[[noreturn]] inline void dbError(int genCode, std::string description, std::string operation = {}, int osCode = 0)
{
    throw RuntimeError("DBFNTX", genCode, std::move(description), std::move(operation), osCode);
}

}  // namespace rt
