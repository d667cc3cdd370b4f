// The temporary table of the character viewers.
//
// It lives in the runtime folder (sys/RuntimeFolder.h), a folder only this
// user may enter, never in a folder others share nor in a drive's root. Its
// name is base + N + ".dbf", N the first digit 0 to 9 free for it. Every file
// is made with an exclusive create, so a file the viewer did not make, its
// own structure table ("Struct" + N + ".dbf" beside it) included, is never
// overwritten; the structure table is erased as soon as the table is made,
// and the table, with the journal the engine may keep beside it, when the
// viewer closes it (or when the object goes, whatever happened). Tables and
// journals of viewers that were killed (open nowhere: a table in use holds its
// open lock) are erased before a viewer makes its own, so kills never use the
// ten names up.
#pragma once

#include <string>
#include <vector>

#include "core/Value.h"

namespace kv {

class ViewerTable {
public:
    struct Field {
        const char* name;
        const char* type;
        int len;
        int dec;
    };

    // Makes the table and opens it exclusively in a new work area, which
    // stays selected. Fails with the runtime's table error when no name is
    // free or the folder cannot be written; the caller's area is selected then.
    ViewerTable(const std::string& base, const std::vector<Field>& fields);
    ~ViewerTable();
    ViewerTable(const ViewerTable&) = delete;
    ViewerTable& operator=(const ViewerTable&) = delete;

    // Closes the table's work area and erases the table with its journal.
    void close();

    const std::string& path() const { return m_path; }  // native
    const std::string& alias() const { return m_alias; }
    int area() const { return m_area; }

private:
    void make(const std::string& base, const std::vector<Field>& fields);

    std::string m_path, m_alias;
    int m_area = 0;
};

// The folder the viewers' tables go to, native, with a trailing slash.
std::string ViewerFolder();

}  // namespace kv
