// The Windows image calls the library makes, answered from the program's
// resource table and the image readers. Handles are numbers above every
// resource id into one table of loaded pictures, safe to use from any thread;
// 0 is failure.
#pragma once

#include <cstdint>
#include <string_view>

namespace rt {

using WinHandle = std::intptr_t;

// LoadImageA types and flags.
constexpr int kImageBitmap = 0;
constexpr int kImageIcon = 1;
constexpr unsigned kLrLoadFromFile = 16;
constexpr unsigned kLrLoadTransparent = 32;

// The running program's module for an empty name or the program's own name
// or path (with or without ".exe", any case); 0 for anything else.
WinHandle GetModuleHandleA(std::string_view moduleName);

// An icon (32 by 32) or a bitmap resource of the program's module.
WinHandle LoadIconA(WinHandle module, int id);
WinHandle LoadBitmapA(WinHandle module, int id);

// With kLrLoadFromFile, `name` is a file: a .ico file for kImageIcon, a .bmp
// file for kImageBitmap (told by content). Otherwise it is a resource of
// `instance` given by number ("#11002" or "11002"). cx, cy: the size wanted;
// 0 takes the picture's own size (for icons the one nearest 32 by 32). With
// kLrLoadTransparent the colour of a bitmap's bottom-left pixel is cleared.
WinHandle LoadImageA(WinHandle instance, std::string_view name, int type, int cx, int cy, unsigned flags);
WinHandle LoadImageA(WinHandle instance, int id, int type, int cx, int cy, unsigned flags);

// Windows colour value (0x00BBGGRR) of system colour index n.
std::uint32_t GetSysColor(int index);

// Release a loaded icon or bitmap; false for a handle that is not one.
bool DestroyIcon(WinHandle icon);
bool DeleteObject(WinHandle object);

// Whether a handle is a loaded icon or bitmap (its picture: gra/HandleImage.h).
bool IsIconHandle(WinHandle handle);
bool IsBitmapHandle(WinHandle handle);
// Images currently held (for tests of release).
int LoadedImageCount();

}  // namespace rt
