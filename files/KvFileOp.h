// KvFileOp: copies, moves, renames and deletes files and folders through the
// shell's file operation (win/ShellFileOp.h), and makes and removes single
// folders. An invisible static whose window owns the shell's dialogs; one
// object per task: New(), create(), operations, destroy().
//
// Every path is made absolute first (ConfirmPath); an empty or blank path is
// refused by every operation (nothing is done: it would name the current
// folder). Copies, moves and renames onto an existing name get a new name;
// deletes go to the Trash. Without confirmation the shell asks nothing and
// shows no progress; its error messages show either way, and so does its
// question before an item that no Trash can take is deleted for good.
#pragma once

#include <memory>
#include <string>

#include "core/Value.h"
#include "gui/XbpStatic.h"

namespace kv {

class KvFileOp : public rt::XbpStatic {
    RT_CLASS(KvFileOp, rt::XbpStatic)
public:
    // .T. when the folder was made (.F. when it exists or cannot be made).
    bool CreateDir(const std::string& cDirName);
    // .T. when the empty folder was removed.
    bool RemoveDir(const std::string& cDirName);
    // xSource / xDestination: a path text or an array of path texts. An array
    // given as source comes back with its elements made absolute.
    void Copy(const rt::Value& xSource, const rt::Value& xDestination, bool lConfirm = false);
    void Move(const rt::Value& xSource, const rt::Value& xDestination, bool lConfirm = false);
    void Rename(const rt::Value& xSource, const rt::Value& xDestination, bool lConfirm = false);
    void Delete(const rt::Value& xFile, bool lConfirm = false);
    // What the shell answered for the last operation: 0 when it went through;
    // otherwise the shell has already told the user (or the user chose so).
    int lastResult() const { return nResult; }

    // Shell flag numbers.
    static constexpr int kFlagsConfirm = 72;  // allow undo + rename on collision
    static constexpr int kFlagsQuiet = 92;    // the same, no confirmation, silent

protected:
    // A static of type 1, created invisible.
    void doInit(const rt::CreateArgs& args) override;
    rt::PartRef doCreate(const rt::CreateArgs& args) override;
    // The path list: each path trimmed and followed by a NUL, the list closed
    // by a second NUL. NIL for a value that is neither text nor array.
    rt::Value MakePath(rt::Value& xPathName, bool lConfirm = true);
    // The absolute form of a path; "" stays "" (refused by the operations).
    std::string ConfirmPath(const std::string& xPathName) const;
    void CreatStru();
    void KvFileCall();

    std::string xSource, xDestination;
    bool lMultiple = false;
    int nOp = 0;
    int nFlags = 0;
    bool lConfirm = false;
    int nResult = 0;  // what the shell answered for the last operation

private:
    bool transfer(int op, rt::Value src, rt::Value dst, bool confirm);
    static bool blank(const rt::Value& v);
};

using KvFileOpRef = std::shared_ptr<KvFileOp>;

}  // namespace kv
