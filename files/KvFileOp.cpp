/*
 * Runs copies, moves, renames and deletes through the shell's file operation, and makes or removes
 * single folders directly. transfer refuses blank input, turns each side into a NUL-separated list
 * of absolute paths with MakePath, and stores the operation. CreatStru then derives nFlags from
 * lConfirm and lMultiple, and KvFileCall passes the lists and flags to SHFileOperation, keeping
 * its answer in nResult. transfer only ever sets lConfirm and lMultiple to true, so once set they
 * stay set for the object's later operations.
 */
#include "files/KvFileOp.h"

#include <algorithm>

#include "core/Ascii.h"
#include "sys/Drives.h"
#include "sys/Files.h"
#include "sys/Strings.h"
#include "win/ShellFileOp.h"

namespace kv {

using rt::Value;

void KvFileOp::doInit(const rt::CreateArgs& args)
{
    XbpStatic::doInit(args);
    type = XBPSTATIC_TYPE_TEXT;
    lMultiple = lConfirm = false;
}

rt::PartRef KvFileOp::doCreate(const rt::CreateArgs& args)
{
    rt::CreateArgs invisible = args;
    invisible.visible = false;
    return XbpStatic::doCreate(invisible);
}

// A text is blank when it trims to nothing. An array is blank when it is empty or when any element
// is non-text or blank, so one bad element refuses the whole list. Any other value counts as
// blank.
bool KvFileOp::blank(const Value& v)
{
    if (v.isText()) return rt::AllTrim(v.text()).empty();
    if (v.isArray()) {
        if (v.size() == 0) return true;
        for (const auto& e : *v.array())
            if (!e.isText() || rt::AllTrim(e.text()).empty()) return true;
        return false;
    }
    return true;
}

bool KvFileOp::CreateDir(const std::string& cDirName)
{
    std::string p = rt::AllTrim(cDirName);
    return !p.empty() && rt::DirMake(p) == 0;
}

bool KvFileOp::RemoveDir(const std::string& cDirName)
{
    std::string p = rt::AllTrim(cDirName);
    return !p.empty() && rt::DirRemove(p) == 0;
}

// UNC and "X:\" paths come back unchanged, and "\x" gets the current drive. Anything else joins a
// drive's current folder: "D:x" with D's current folder "Data" gives "D:\Data\x".
std::string KvFileOp::ConfirmPath(const std::string& xPathName) const
{
    std::string p = rt::AllTrim(xPathName);
    if (p.empty()) return p;
    // A path reads "/" as "\": "C:/x" and "/x" are no names below the current folder.
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.starts_with("\\\\")) return p;
    if (p.size() >= 3 && rt::IsAsciiLetter(p[0]) && p[1] == ':' && p[2] == '\\') return p;
    if (p[0] == '\\') return rt::CurDrive() + ":" + p;
    std::string drive = rt::CurDrive();
    if (p.size() >= 2 && rt::IsAsciiLetter(p[0]) && p[1] == ':') {  // drive-relative: below that drive's current folder
        drive = std::string(1, rt::AsciiUpper(p[0]));
        p = p.substr(2);
    }
    if (p.starts_with(".\\")) p = p.substr(2);
    std::string dir = rt::CurDir(drive);
    // At a drive's root the folder is empty and no separator is added, so "x" gives "C:\x".
    return drive + ":\\" + dir + (dir.empty() ? "" : "\\") + p;
}

Value KvFileOp::MakePath(Value& xPathName, bool confirm)
{
    if (xPathName.isText()) {
        xPathName = ConfirmPath(xPathName.text());
        return rt::AllTrim(xPathName.text()) + std::string(1, '\0');
    }
    if (xPathName.isArray()) {
        std::string list;
        for (auto& e : *xPathName.array()) {
            if (confirm && e.isText()) e = ConfirmPath(e.text());
            list += rt::AllTrim(e.isText() ? e.text() : std::string()) + std::string(1, '\0');
        }
        return list + std::string(1, '\0');
    }
    return {};
}

void KvFileOp::CreatStru()
{
    // Picks the confirming or the quiet flag number, and adds FOF_MULTIDESTFILES when there are
    // several destinations.
    nFlags = (lConfirm ? kFlagsConfirm : kFlagsQuiet) + (lMultiple ? rt::FOF_MULTIDESTFILES : 0);
}

void KvFileOp::KvFileCall()
{
    rt::FileOperation op;
    op.func = nOp;
    op.from = rt::SplitPathList(xSource);
    op.to = rt::SplitPathList(xDestination);
    op.flags = nFlags;
    nResult = rt::SHFileOperation(op);
}

bool KvFileOp::transfer(int op, Value src, Value dst, bool confirm)
{
    // A delete needs no destination. A refused call returns false before anything is stored, so
    // nResult still holds the previous operation's answer.
    if (blank(src) || (op != rt::FO_DELETE && blank(dst))) return false;
    Value s = MakePath(src), d = op == rt::FO_DELETE ? Value(std::string(1, '\0')) : MakePath(dst);
    xSource = s.text();
    xDestination = d.text();
    nOp = op;
    // More than one destination element means one destination for each source.
    if (op != rt::FO_DELETE && dst.isArray() && dst.size() > 1) lMultiple = true;
    if (confirm) lConfirm = true;
    CreatStru();
    KvFileCall();
    return true;
}

void KvFileOp::Copy(const Value& xSrc, const Value& xDst, bool confirm) { transfer(rt::FO_COPY, xSrc, xDst, confirm); }
void KvFileOp::Move(const Value& xSrc, const Value& xDst, bool confirm) { transfer(rt::FO_MOVE, xSrc, xDst, confirm); }
void KvFileOp::Rename(const Value& xSrc, const Value& xDst, bool confirm)
{
    transfer(rt::FO_RENAME, xSrc, xDst, confirm);
}
void KvFileOp::Delete(const Value& xFile, bool confirm) { transfer(rt::FO_DELETE, xFile, {}, confirm); }

}  // namespace kv
