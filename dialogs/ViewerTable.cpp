#include "dialogs/ViewerTable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/Error.h"
#include "db/Db.h"
#include "db/DbError.h"
#include "sys/Drives.h"

namespace kv {

namespace {

// A real folder (no link) that this user owns and may write in.
bool usersFolder(const std::string& dir)
{
    struct stat st {};
    return !dir.empty() && ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string withSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

std::string tempFolder()
{
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && usersFolder(run)) return withSlash(run);
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = withSlash(tmp && *tmp ? tmp : "/tmp") + "kvlib-" + std::to_string(::geteuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        rt::dbError(rt::dbcode::Create, "cannot make the temporary folder", dir, errno);
    // Somebody else's folder of that name, or one others may write in, is not used.
    struct stat st {};
    if (!usersFolder(dir) || ::lstat(dir.c_str(), &st) != 0 || (st.st_mode & 077) != 0)
        rt::dbError(rt::dbcode::Create, "the temporary folder is not the user's own", dir);
    return withSlash(dir);
}

void eraseFile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace

std::string ViewerFolder()
{
    if (auto drive = rt::FindDrive(rt::CurDrive().front()); drive && usersFolder(drive->mountPoint))
        return withSlash(drive->mountPoint);
    return tempFolder();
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
            eraseFile(structure);
            if (e.osCode() == EEXIST) continue;
            throw;
        }
        eraseFile(structure);
        try {
            rt::DbUseArea(true, {}, table, base + digit, false, false);
        } catch (...) {
            eraseFile(table);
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
    const int saved = rt::Select();
    if (rt::Select(m_alias) == m_area) {
        rt::DbSelectArea(m_area);
        rt::DbCloseArea();
        rt::DbSelectArea(saved);
    }
    eraseFile(m_path);
    m_path.clear();
}

}  // namespace kv
