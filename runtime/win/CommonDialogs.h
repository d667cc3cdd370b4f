// The open, save and colour dialogs (COMDLG32) and the folder browser (SHELL32) the
// library calls, shown through the runtime's system dialogs
// (gui/SystemDialogs.h) and answered in the Windows buffers, with virtual
// Windows paths (sys/Paths.h).
#pragma once

#include <cstdint>

#include "win/WinUser.h"

namespace rt {

using WORD = std::uint16_t;

inline constexpr DWORD OFN_HIDEREADONLY = 0x4;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
inline constexpr DWORD OFN_SHAREAWARE = 0x4000;
inline constexpr DWORD OFN_EXPLORER = 0x80000;

struct OPENFILENAMEA {
    DWORD lStructSize = 0;
    HWND hwndOwner = 0;
    std::intptr_t hInstance = 0;
    // Pairs "description\0mask\0", the list ended by one more NUL.
    const char* lpstrFilter = nullptr;
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;  // from 1
    // The name buffer: one chosen path, or with OFN_ALLOWMULTISELECT and more
    // than one file the folder, NUL, each name and NUL, and one more NUL.
    char* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
    std::intptr_t lCustData = 0;
    void* lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};

// Nonzero when a file was chosen and its names fit the buffer. A choice that
// does not fit (with its NULs) is refused: the answer is 0 and the buffer is
// left as it was, never filled with cut names. Cancel: 0, buffer untouched.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);

inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
// Why the last open or save dialog of this thread answered 0: 0 when the
// user cancelled, FNERR_BUFFERTOOSMALL when the choice did not fit the buffer.
DWORD CommDlgExtendedError();

inline constexpr unsigned BIF_EDITBOX = 0x10;
inline constexpr unsigned BIF_VALIDATE = 0x20;
inline constexpr int MAX_PATH = 260;

struct BROWSEINFOA {
    HWND hwndOwner = 0;
    std::intptr_t pidlRoot = 0;
    char* pszDisplayName = nullptr;  // MAX_PATH bytes: the chosen item's name
    const char* lpszTitle = nullptr;  // the prompt above the folders
    unsigned ulFlags = 0;
    void* lpfn = nullptr;
    std::intptr_t lParam = 0;
    int iImage = 0;
};

inline constexpr DWORD CC_RGBINIT = 0x1;
inline constexpr DWORD CC_FULLOPEN = 0x2;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x4;
inline constexpr DWORD CC_SOLIDCOLOR = 0x80;

struct CHOOSECOLORA {
    DWORD lStructSize = 0;
    HWND hwndOwner = 0;
    std::intptr_t hInstance = 0;
    DWORD rgbResult = 0;          // 0x00BBGGRR: the start colour with CC_RGBINIT, then the one chosen
    DWORD* lpCustColors = nullptr;  // the 16 custom colours, shown and written back
    DWORD Flags = 0;
    std::intptr_t lCustData = 0;
    void* lpfnHook = nullptr;
    const char* lpTemplateName = nullptr;
};

// 1 when a colour was chosen: rgbResult and the custom colours hold what the
// user left. Cancel: 0, both untouched. Without custom colours: 0.
BOOL ChooseColorA(CHOOSECOLORA* cc);

// An item list: a handle to the chosen item, 0 on cancel.
using PIDLIST = std::intptr_t;
PIDLIST SHBrowseForFolder(BROWSEINFOA* bi);
// Writes the item's path (at most MAX_PATH bytes with the NUL); 0 when the
// item is no file or folder that exists.
BOOL SHGetPathFromIDList(PIDLIST pidl, char* path);
void CoTaskMemFree(PIDLIST pidl);

}  // namespace rt
