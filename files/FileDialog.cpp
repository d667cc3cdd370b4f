/*
 * Wraps the system's open and save dialogs. OpenFile builds the filter text and the dialog's
 * settings, shows the dialog and returns its raw name buffer; KvFileDialog turns yes/no options
 * into flags and splits that buffer into full names. A FileDialog is a hidden window: its doCreate
 * places itself, then runs KvFileDialog with itself as owner and keeps the names in aFileNames.
 * runFileDialog creates one such window, takes the names, restores the focus and destroys the
 * window, and the ready-made functions only set its members.
 */
#include "files/FileDialog.h"

#include <functional>

#include "dialogs/KvMsgBox.h"
#include "gui/XbpStatic.h"
#include "gui/App.h"
#include "sys/Drives.h"
#include "sys/Paths.h"
#include "sys/Strings.h"
#include "sys/Text.h"
#include "win/Shell.h"

namespace kv {

using rt::PartRef;
using rt::Point;

namespace {

// The whole choice must fit in these bytes, including the folder and, for a multiple choice, every
// name and separator; a longer choice fails with FNERR_BUFFERTOOSMALL.
constexpr std::size_t kNameBuffer = 260;

// The dialog's text, trailing NULs gone, as full names: one path, or a
// folder and names that each get the folder and a backslash in front.
std::vector<std::string> splitNames(std::string text)
{
    // Example: "C:\dir\0a.txt\0b.txt\0\0" loses its trailing NULs, the first NUL makes the folder
    // "C:\dir\", and erasing those 7 characters also removes that NUL. An all-NUL buffer becomes
    // empty here, so it gives no names.
    text.erase(text.find_last_not_of('\0') + 1);
    const std::size_t nul = text.find('\0');
    std::string folder;
    if (nul != std::string::npos) {
        folder = text.substr(0, nul) + '\\';
    } else if (const std::size_t slash = text.rfind('\\'); slash != std::string::npos) {
        // A single path has no NUL: "C:\dir\a.txt" gives the folder "C:\dir\" and the name
        // "a.txt".
        folder = text.substr(0, slash + 1);
    }
    text.erase(0, folder.size());
    std::vector<std::string> names;
    while (!text.empty()) {
        // Drops the NUL that separates this name from the previous one.
        text.erase(0, text.find_first_not_of('\0'));
        // The last name has no NUL after it, so it ends at the end of the text.
        const std::size_t end = std::min(text.find('\0'), text.size());
        names.push_back(folder + text.substr(0, end));
        text.erase(0, end);
    }
    return names;
}

rt::Size appAreaSize()
{
    // Uses the drawing area's size if there is one, otherwise the window's size, and an empty size
    // when the application window is not a dialog.
    const auto app = std::dynamic_pointer_cast<rt::XbpDialog>(rt::SetAppWindow());
    if (app && app->drawingArea()) return app->drawingArea()->currentSize();
    return app ? app->currentSize() : rt::Size{};
}

// The pattern of the ready-made functions around one hidden FileDialog.
std::vector<std::string> runFileDialog(std::optional<Point> aPos, bool lCenter, const KvFilters& aFilter,
                                       const std::function<void(FileDialog&)>& setUp)
{
    const rt::Size area = appAreaSize();
    const PartRef focus = rt::SetAppFocus();
    // Example: an area 600 high gives the default position {1, 300}.
    const Point pos = aPos.value_or(Point{1, area.h - FileDialog::kSize.h});
    auto dlg = std::make_shared<FileDialog>();
    dlg->center = lCenter;
    dlg->filter = aFilter;
    setUp(*dlg);
    // create runs the system dialog inside doCreate, so aFileNames is already filled when create
    // returns.
    dlg->create({}, {}, pos);
    std::vector<std::string> names = dlg->aFileNames;
    if (focus) rt::SetAppFocus(focus);
    dlg->destroy();
    return names;
}

}  // namespace

std::string OpenFile(const PartRef& oWin, const std::string& cTitle, bool lOpen, const KvFilters& aFilter,
                     const std::string& cPath, unsigned nFlags)
{
    PartRef owner = oWin ? oWin : rt::SetAppWindow();
    if (!owner) owner = rt::AppDesktop();
    // The filter list holds each description and each mask ended by a NUL, with one more NUL after
    // the last pair; no filters means a null pointer.
    std::string buffer(kNameBuffer, '\0');
    std::string filterText;
    for (const auto& [description, mask] : aFilter) {
        filterText += description + '\0';
        filterText += mask + '\0';
    }
    if (!filterText.empty()) filterText += '\0';

    rt::OPENFILENAMEA ofn;
    ofn.lStructSize = 76;
    ofn.hwndOwner = owner->getHWND();
    ofn.lpstrFilter = filterText.empty() ? nullptr : filterText.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = rt::DWORD(buffer.size());
    ofn.lpstrInitialDir = cPath.c_str();
    ofn.lpstrTitle = cTitle.c_str();
    ofn.Flags = nFlags;
    // The return value is not used: the buffer and CommDlgExtendedError tell what happened.
    if (lOpen) GetOpenFileNameA(&ofn);
    else GetSaveFileNameA(&ofn);
    // Refused for its length, not cancelled: the user is told why nothing came back. Only a
    // dialog for several files can have chosen several.
    if (rt::CommDlgExtendedError() == rt::FNERR_BUFFERTOOSMALL) {
        const std::string limit = std::to_string(kNameBuffer);
        KvMsgBox(lOpen && (nFlags & rt::OFN_ALLOWMULTISELECT)
                     ? "The selection is too long: the names chosen take more than " + limit +
                           " bytes.\nChoose fewer files or shorter names."
                     : "The name is too long: with its folder it takes more than " + limit +
                           " bytes.\nChoose a shorter name or folder.",
                 cTitle);
    }
    // A cancel leaves the first byte as NUL. Otherwise all 260 bytes are returned, and splitNames
    // strips the padding.
    return buffer.front() == '\0' ? std::string() : buffer;
}

std::vector<std::string> KvFileDialog(const PartRef& oWin, const std::string& cTitle, bool lOpen,
                                      const KvFilters& aFilter, const std::string& cPath, bool lShowReadonly,
                                      std::optional<bool> lAllowMultiSelect, bool lPathMustExist,
                                      bool lFileMustExist)
{
    // A save dialog never allows several files; for an open dialog an unset option allows them.
    const bool multi = lOpen && lAllowMultiSelect.value_or(true);
    const bool pathMustExist = lPathMustExist || lFileMustExist;
    unsigned flags = rt::OFN_EXPLORER | rt::OFN_SHAREAWARE;
    if (multi) flags += rt::OFN_ALLOWMULTISELECT;
    if (!lShowReadonly) flags += rt::OFN_HIDEREADONLY;
    if (pathMustExist) flags += rt::OFN_PATHMUSTEXIST;
    if (lFileMustExist) flags += rt::OFN_FILEMUSTEXIST;
    return splitNames(OpenFile(oWin, cTitle, lOpen, aFilter, cPath, flags));
}

FileDialog::FileDialog()
{
    titleBar = false;
    sysMenu = false;
}

PartRef FileDialog::doCreate(const rt::CreateArgs& args)
{
    // The requested size and visibility are ignored: the window is always kSize and created
    // hidden.
    const auto& [parent, owner, pos, size, pp, visible] = args;
    const PartRef par = parent ? parent : rt::AppDesktop();
    const PartRef own = owner ? owner : rt::AppDesktop();
    const rt::Size ownerSize = own->currentSize();
    Point at = pos.value_or(Point{1, ownerSize.h - kSize.h});
    // Centring overrides any position. For example, a 1024 by 768 owner puts the window at (295,
    // 234).
    if (center) at = {(ownerSize.w - kSize.w) / 2, (ownerSize.h - kSize.h) / 2};
    XbpDialog::doCreate({par, own, at, kSize, {}, false});
    aFileNames = KvFileDialog(self(), title, lOpen, filter, startPath, showReadOnlyBox, allowMultiSelect,
                              pathMustExist, fileMustExist);
    return self();
}

void KvFileOpen(std::optional<Point> aPos, bool lCenter, const KvFilters& aFilter)
{
    // Only the first name is used. allowMultiSelect keeps its default of false here, so the dialog
    // gives at most one name.
    const auto names = runFileDialog(aPos, lCenter, aFilter, [](FileDialog& d) { d.fileMustExist = true; });
    if (names.empty()) return;
    const std::string& name = names.front();
    const std::string trimmed = rt::Lower(rt::AllTrim(name));
    // The test uses the trimmed, lowercased name, so "SETUP.EXE" matches, and so does any name
    // that merely ends in "exe".
    if (trimmed.size() >= 3 && trimmed.ends_with("exe")) {
        // A program: it starts itself, with no arguments.
        const auto native = rt::ToNative(name);
        if (!native || !rt::StartProgram({{*native}, {}}))
            KvMsgBox("\"" + rt::ShownAsIs(rt::CleanText(name)) + "\" could not be started as a program.", "Open");
        return;
    }
    // The opener tells its own failures; a file gone since it was chosen is told here.
    if (rt::ShellExecuteA(rt::AppDesktop()->getHWND(), "open", name.c_str(), nullptr, rt::CurDir().c_str(), 1) ==
        rt::SE_ERR_FNF)
        KvMsgBox("\"" + rt::ShownAsIs(rt::CleanText(name)) + "\" could not be opened: it is no longer there.", "Open");
}

std::vector<std::string> KvGetFileNames(std::optional<Point> aPos, bool lCenter, bool lMultiple,
                                        const KvFilters& aFilter)
{
    return runFileDialog(aPos, lCenter, aFilter, [lMultiple](FileDialog& d) {
        d.fileMustExist = true;
        d.allowMultiSelect = lMultiple;
    });
}

std::string KvSaveFileName(std::optional<Point> aPos, bool lCenter, const KvFilters& aFilter)
{
    const auto names = runFileDialog(aPos, lCenter, aFilter, [](FileDialog& d) {
        d.fileMustExist = false;
        d.allowMultiSelect = false;
        d.lOpen = false;
    });
    return names.empty() ? std::string() : names.front();
}

}  // namespace kv
