/*
 * Implements the Windows file, colour and folder dialog calls on ShowSystemDialog: each call turns
 * the caller's structure into a DialogRequest, shows it, and writes the answer back into the
 * caller's buffers as virtual paths. File dialogs pass a refusal check into the request, so a
 * choice the name buffer cannot hold is turned down while the dialog is still shown; bufferText
 * builds the exact bytes later copied. The folder browser answers a numbered item whose native
 * path stays in g_items until CoTaskMemFree, and SHGetPathFromIDList reads it from there under
 * g_itemsMutex.
 */
#include "win/CommonDialogs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "gui/SystemDialogs.h"
#include "sys/Paths.h"
#include "win/ShellFileOp.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

// Reads description/mask pairs until an empty description; a pair with an empty mask is kept and
// ends the reading.
std::vector<FileFilter> filtersOf(const char* list)
{
    std::vector<FileFilter> out;
    while (list && *list) {
        FileFilter f;
        f.description = list;
        list += f.description.size() + 1;
        f.mask = list;
        list += f.mask.size() + 1;
        out.push_back(std::move(f));
        if (out.back().mask.empty()) break;
    }
    return out;
}

// The chosen files in the name buffer's form; "" when one has no virtual path
// or several do not share one folder.
std::string bufferText(const std::vector<std::string>& paths, bool multi)
{
    // Without multi-select only the first path is used; several paths in a virtual folder C:\d,
    // say a and b, give "C:\d", NUL, "a", NUL, "b", NUL, NUL: 10 bytes.
    if (paths.size() == 1 || !multi) {
        const std::string v = ToVirtual(paths.front());
        return v.empty() ? v : v + '\0';
    }
    const fs::path folder = fs::path(paths.front()).parent_path();
    std::string text = ToVirtual(folder.string());
    if (text.empty()) return text;
    text += '\0';
    for (const std::string& p : paths) {
        // One file in another folder than the first makes the whole answer empty.
        if (fs::path(p).parent_path() != folder) return {};
        text += VirtualName(fs::path(p).filename().string());
        text += '\0';
    }
    return text + '\0';
}

// Why a name buffer of `room` bytes cannot take the chosen files; "" when it can.
std::string refusal(const std::vector<std::string>& paths, bool multi, std::size_t room)
{
    if (paths.empty()) return {};
    const fs::path folder = fs::path(paths.front()).parent_path();
    auto elsewhere = [&](const std::string& p) { return fs::path(p).parent_path() != folder; };
    // Tested before bufferText, whose empty answer would otherwise show as the "no drive" reason.
    if (multi && std::any_of(paths.begin(), paths.end(), elsewhere))
        return "The chosen files must lie in one folder.";
    const std::string text = bufferText(paths, multi);
    if (text.empty())
        return paths.size() == 1 ? "The chosen file lies on no drive." : "The chosen files lie on no drive.";
    // The room counts every NUL, so 10 bytes of room take the two-file example above exactly.
    if (text.size() <= room) return {};
    const std::string limit = std::to_string(room);
    if (paths.size() == 1)
        return "The name is too long: with its folder it takes more than " + limit +
               " bytes.\nChoose a shorter name or folder.";
    return "The selection is too long: the names of the chosen files take more than " + limit +
           " bytes.\nChoose fewer files.";
}

// The file dialogs' Delete: the shell's, to the Trash with its question and its rules.
void deleteChosen(const std::vector<std::string>& natives)
{
    FileOperation op;
    op.func = FO_DELETE;
    op.flags = FOF_ALLOWUNDO;
    for (const std::string& n : natives)
        if (std::string v = ToVirtual(n); !v.empty()) op.from.push_back(std::move(v));
    if (!op.from.empty()) SHFileOperation(op);
}

// Per thread, so CommDlgExtendedError answers for the calling thread's last open or save dialog;
// each fileDialog call clears it first.
thread_local DWORD t_dialogError = 0;

BOOL fileDialog(OPENFILENAMEA* ofn, DialogKind kind)
{
    t_dialogError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return 0;
    DialogRequest r;
    r.kind = kind;
    r.owner = PartOfHandle(ofn->hwndOwner);
    r.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    r.filters = filtersOf(ofn->lpstrFilter);
    // A filter index of 0 is taken as the first filter.
    r.filterIndex = ofn->nFilterIndex ? int(ofn->nFilterIndex) : 1;
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
        const auto native = ToNative(ofn->lpstrInitialDir);
        if (native && fs::is_directory(*native)) r.folder = *native;
    }
    // Multi-select holds for Open only; a Save dialog ignores OFN_ALLOWMULTISELECT, and bufferText
    // then writes one path.
    r.multiSelect = kind == DialogKind::FileOpen && (ofn->Flags & OFN_ALLOWMULTISELECT);
    r.fileMustExist = ofn->Flags & OFN_FILEMUSTEXIST;
    r.pathMustExist = ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    r.deleteFiles = deleteChosen;
    // multi and room are captured by value, so the check uses the buffer size the caller gave when
    // the dialog opened.
    r.refuse = [multi = r.multiSelect, room = std::size_t(ofn->nMaxFile)](const std::vector<std::string>& paths) {
        return refusal(paths, multi, room);
    };
    const DialogAnswer a = ShowSystemDialog(r);
    if (!a.accepted || a.paths.empty()) return 0;
    const std::string text = bufferText(a.paths, r.multiSelect);
    // A choice that still does not fit leaves the buffer untouched, and CommDlgExtendedError then
    // reports FNERR_BUFFERTOOSMALL.
    if (text.size() > ofn->nMaxFile) t_dialogError = FNERR_BUFFERTOOSMALL;
    if (text.empty() || text.size() > ofn->nMaxFile) return 0;
    std::memcpy(ofn->lpstrFile, text.data(), text.size());
    return 1;
}

std::mutex g_itemsMutex;
std::map<PIDLIST, std::string> g_items;  // item list -> native path
PIDLIST g_nextItem = 0x1000;

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return fileDialog(ofn, DialogKind::FileOpen); }

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return fileDialog(ofn, DialogKind::FileSave); }

DWORD CommDlgExtendedError() { return t_dialogError; }

BOOL ChooseColorA(CHOOSECOLORA* cc)
{
    if (!cc || !cc->lpCustColors) return 0;
    DialogRequest r;
    r.kind = DialogKind::Color;
    r.owner = PartOfHandle(cc->hwndOwner);
    // Only the 24 colour bits of a start colour are kept; without CC_RGBINIT the start is 0.
    r.color = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFF : 0;
    // The caller's array is read as 16 colours and all 16 are written back on acceptance.
    std::copy(cc->lpCustColors, cc->lpCustColors + 16, r.customColors.begin());
    // customPart is -1 with CC_PREVENTFULLOPEN, which wins over CC_FULLOPEN, 1 with CC_FULLOPEN
    // alone, else 0.
    r.customPart = (cc->Flags & CC_PREVENTFULLOPEN) ? -1 : (cc->Flags & CC_FULLOPEN) ? 1 : 0;
    const DialogAnswer a = ShowSystemDialog(r);
    if (!a.accepted) return 0;
    cc->rgbResult = a.color;
    std::copy(a.customColors.begin(), a.customColors.end(), cc->lpCustColors);
    return 1;
}

PIDLIST SHBrowseForFolder(BROWSEINFOA* bi)
{
    if (!bi) return 0;
    DialogRequest r;
    r.kind = DialogKind::Folder;
    r.owner = PartOfHandle(bi->hwndOwner);
    r.title = "Browse For Folder";
    r.prompt = bi->lpszTitle ? bi->lpszTitle : "";
    r.editBox = bi->ulFlags & BIF_EDITBOX;
    r.deleteFiles = deleteChosen;
    // A folder whose path the caller's buffer cannot take is refused in the
    // dialog: accepted, it would come back as nothing, like a Cancel.
    r.refuse = [](const std::vector<std::string>& paths) -> std::string {
        const std::string v = paths.empty() ? std::string() : ToVirtual(paths.front());
        if (v.empty()) return "The chosen folder lies on no drive.";
        // Removed or renamed by another program while shown: the caller would get nothing, as on a Cancel.
        std::error_code ec;
        if (!fs::exists(paths.front(), ec))
            return "The folder\n" + ShortPath(v) + "\nno longer exists.\nChoose another folder.";
        // MAX_PATH counts the NUL, so a path of at most 259 bytes passes.
        if (v.size() < std::size_t(MAX_PATH)) return {};
        return "The folder's path is too long: it takes more than " + std::to_string(MAX_PATH - 1) +
               " bytes.\nChoose a folder higher up.";
    };
    const DialogAnswer a = ShowSystemDialog(r);
    if (!a.accepted || a.paths.empty()) return 0;
    const std::string& path = a.paths.front();
    if (bi->pszDisplayName) {
        // The display name is the folder's own name, or the whole virtual path when that name is
        // empty, cut to 259 bytes plus its NUL.
        std::string name = VirtualName(fs::path(path).filename().string());
        if (name.empty()) name = ToVirtual(path);
        name.resize(std::min<std::size_t>(name.size(), MAX_PATH - 1));
        std::memcpy(bi->pszDisplayName, name.c_str(), name.size() + 1);
    }
    std::lock_guard lock(g_itemsMutex);
    // Item numbers start at 0x1000 and only grow, so a freed number is not handed out again.
    g_items[g_nextItem] = path;
    return g_nextItem++;
}

BOOL SHGetPathFromIDList(PIDLIST pidl, char* path)
{
    std::string native;
    {
        std::lock_guard lock(g_itemsMutex);
        auto it = g_items.find(pidl);
        if (it == g_items.end()) return 0;
        native = it->second;
    }
    std::error_code ec;
    // The folder is tested again because it may have gone since the dialog closed.
    if (!path || !fs::exists(native, ec)) return 0;
    const std::string v = ToVirtual(native);
    if (v.empty() || v.size() >= std::size_t(MAX_PATH)) return 0;
    std::memcpy(path, v.c_str(), v.size() + 1);
    return 1;
}

void CoTaskMemFree(PIDLIST pidl)
{
    std::lock_guard lock(g_itemsMutex);
    g_items.erase(pidl);
}

}  // namespace rt
