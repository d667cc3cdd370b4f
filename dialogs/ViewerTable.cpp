#include "dialogs/ViewerTable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "core/Error.h"
#include "db/Db.h"
#include "db/DbError.h"
#include "sys/RuntimeFolder.h"

namespace kv {

namespace {

// Held while tables are swept, while one is made until it is open (a table
// made but not yet open is in use by nobody, yet no viewer may take it for one
// left behind), and while one is closed and erased, so that no other viewer
// takes its name between the two and loses its journal to the erase.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : m_fd(::open((folder + "kv-viewers.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0)
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
            }
    }
    ~FolderLock()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The tables (and journals) of viewers that were killed: open nowhere, so nobody's.
void removeLeftTables(const std::string& folder, const std::string& base)
{
    for (int n = 0; n <= 9; ++n)
        for (const std::string& name : {base + std::to_string(n), "Struct" + std::to_string(n)})
            rt::DbEraseTable(folder + name + ".dbf");
}

}  // namespace

std::string ViewerFolder()
{
    const std::string folder = rt::RuntimeFolder();
    if (folder.empty()) rt::dbError(rt::dbcode::Create, "no private folder for the temporary tables", {}, errno);
    return folder + "/";
}

ViewerTable::ViewerTable(const std::string& base, const std::vector<Field>& fields)
{
    const int caller = rt::Select();
    try {
        make(base, fields);
    } catch (...) {
        rt::DbSelectArea(caller);
        throw;
    }
}

void ViewerTable::make(const std::string& base, const std::vector<Field>& fields)
{
    const std::string folder = ViewerFolder();
    const FolderLock lock(folder);
    if (lock.held()) removeLeftTables(folder, base);
    for (int n = 0; n <= 9 && m_path.empty(); ++n) {
        const std::string digit = std::to_string(n);
        const std::string table = folder + base + digit + ".dbf";
        const std::string structure = folder + "Struct" + digit + ".dbf";
        if (::access(table.c_str(), F_OK) == 0) continue;
        try {
            rt::DbSelectArea(0);
            rt::DbCreateExtStruct(structure, true);
        } catch (const rt::RuntimeError& e) {
            if (e.osCode() == EEXIST) continue;  // not ours
            throw;
        }
        try {
            for (const Field& f : fields) {
                rt::DbAppend();
                rt::FieldPut(1, f.name);
                rt::FieldPut(2, f.type);
                rt::FieldPut(3, f.len);
                rt::FieldPut(4, f.dec);
            }
            rt::DbCloseArea();
            rt::DbCreateFrom(table, structure, true, {}, true);
            rt::DbCloseArea();
        } catch (const rt::RuntimeError& e) {
            rt::DbCloseArea();
            rt::DbEraseTable(structure);
            if (e.osCode() == EEXIST) continue;
            throw;
        }
        rt::DbEraseTable(structure);
        try {
            rt::DbUseArea(true, {}, table, base + digit, false, false);
        } catch (...) {
            rt::DbEraseTable(table);
            throw;
        }
        m_alias = rt::Alias();
        m_path = table;
        m_area = rt::Select();
    }
    if (m_path.empty()) rt::dbError(rt::dbcode::Create, "no free name for a temporary table", folder + base);
}

ViewerTable::~ViewerTable() { close(); }

void ViewerTable::close()
{
    if (m_path.empty()) return;
    const FolderLock lock(m_path.substr(0, m_path.rfind('/') + 1));
    const int saved = rt::Select();
    if (rt::Select(m_alias) == m_area) {
        rt::DbSelectArea(m_area);
        rt::DbCloseArea();
        rt::DbSelectArea(saved);
    }
    try {
        rt::DbEraseTable(m_path);
    } catch (const rt::RuntimeError&) {
        // Called on the way out of a failure too; what stays is swept by the next viewer.
    }
    m_path.clear();
}

}  // namespace kv
