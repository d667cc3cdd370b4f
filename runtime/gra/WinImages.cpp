/*
 * Answers the Windows image calls by loading pictures from the program's resources or from files
 * into one process-wide table, and hands back table numbers as handles. add files a picture under
 * the next number while holding the table's mutex. release, HandleImage and the Is*Handle queries
 * look entries up under that same mutex. GetModuleHandleA recognises only the program itself, and
 * every load call refuses any other module. The string form of LoadImageA either parses a resource
 * number and forwards it to the numeric form, or reads a file. Bitmaps go through fromBitmap for
 * the transparency and size options.
 */
#include "gra/HandleImage.h"
#include "gra/WinImages.h"

#include <QImage>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "core/Ascii.h"
#include "gra/Colors.h"
#include "gra/ImageIO.h"
#include "gra/PresSpaceImpl.h"
#include "sys/Paths.h"
#include "sys/System.h"

namespace rt {

namespace {

// The program's own module.
constexpr WinHandle kOwnModule = 1;
// Pictures are numbered above every resource id (ids are 16-bit): a static's
// caption tells a loaded picture from a resource by its number.
constexpr WinHandle kFirstPicture = 0x10000;

// Each entry records its kind so that release can refuse a handle of the other kind: DestroyIcon
// cannot free a bitmap, and DeleteObject cannot free an icon.
enum class Kind { Icon, Bitmap };

struct Picture {
    Kind kind;
    QImage image;
};

struct Table {
    std::mutex mutex;
    std::map<WinHandle, Picture> entries;
    // Only grows, so a released number is never handed out again: the first picture gets 0x10000,
    // the next 0x10001.
    WinHandle next = kFirstPicture;
};

Table& table()
{
    // A function-local static is built on first use, and C++ makes that construction thread-safe.
    static Table t;
    return t;
}

WinHandle add(Kind kind, QImage image)
{
    // A picture that failed to load gives 0, the failure handle, and uses up no number.
    if (image.isNull()) return 0;
    Table& t = table();
    std::lock_guard lock(t.mutex);
    WinHandle h = t.next++;
    t.entries.emplace(h, Picture{kind, std::move(image)});
    return h;
}

bool release(WinHandle h, Kind kind)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(h);
    // A handle that is unknown or of the other kind answers false and leaves the table unchanged.
    if (it == t.entries.end() || it->second.kind != kind) return false;
    t.entries.erase(it);
    return true;
}

// Windows text arguments arrive with their terminating zero and maybe blanks.
std::string_view cleaned(std::string_view s)
{
    while (!s.empty() && (s.back() == '\0' || s.back() == ' ')) s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

std::string lower(std::string_view s)
{
    return AsciiLower(s);
}

std::string withoutExe(std::string s)
{
    // The size test keeps a bare ".exe" as it is; "app.exe" becomes "app".
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".exe") == 0) s.resize(s.size() - 4);
    return s;
}

std::string baseName(std::string_view p)
{
    // Either separator counts: "C:\dir\app.exe" gives "app.exe", and a name without one is
    // returned whole.
    auto cut = p.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? p : p.substr(cut + 1));
}

QImage transparentCorner(QImage img)
{
    if (img.isNull()) return img;
    // The key is the bottom-left pixel with its alpha dropped, so ClearColor clears the opaque
    // pixels of that colour.
    QColor c = img.pixelColor(0, img.height() - 1);
    return ClearColor(img, qRgb(c.red(), c.green(), c.blue()));
}

QImage sized(QImage img, int cx, int cy)
{
    // A zero or negative size keeps the picture's own size, and an unchanged size skips scaling.
    if (img.isNull() || cx <= 0 || cy <= 0 || (img.width() == cx && img.height() == cy)) return img;
    return img.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

WinHandle fromBitmap(QImage img, int cx, int cy, unsigned flags)
{
    if (img.isNull()) return 0;
    // The key is cleared before scaling, so it is matched against the picture's original pixels.
    if (flags & kLrLoadTransparent) img = transparentCorner(img);
    return add(Kind::Bitmap, sized(img, cx, cy));
}

}  // namespace

WinHandle GetModuleHandleA(std::string_view moduleName)
{
    std::string_view name = cleaned(moduleName);
    if (name.empty()) return kOwnModule;
    std::string wanted = withoutExe(lower(name));
    const std::string program = withoutExe(lower(AppName(false)));
    // The lowered name without ".exe" is compared with AppName(false) both whole and by its last
    // path segment, and whole with AppName(true); "C:\Prog\APP.EXE" matches by its segment "app".
    if (wanted == program || withoutExe(lower(baseName(name))) == program ||
        wanted == withoutExe(lower(AppName(true))))
        return kOwnModule;
    return 0;
}

WinHandle LoadIconA(WinHandle module, int id)
{
    if (module != kOwnModule) return 0;
    return add(Kind::Icon, ResourceIconImage(id, 32, 32));
}

WinHandle LoadBitmapA(WinHandle module, int id)
{
    if (module != kOwnModule) return 0;
    return add(Kind::Bitmap, ResourceBitmapImage(id));
}

WinHandle LoadImageA(WinHandle instance, int id, int type, int cx, int cy, unsigned flags)
{
    if (instance != kOwnModule || (flags & kLrLoadFromFile)) return 0;
    // Icons bypass fromBitmap, so kLrLoadTransparent has no effect on them.
    if (type == kImageIcon) return add(Kind::Icon, ResourceIconImage(id, cx, cy));
    if (type == kImageBitmap) return fromBitmap(ResourceBitmapImage(id), cx, cy, flags);
    return 0;
}

WinHandle LoadImageA(WinHandle instance, std::string_view name, int type, int cx, int cy, unsigned flags)
{
    std::string_view n = cleaned(name);
    if (n.empty()) return 0;
    if (!(flags & kLrLoadFromFile)) {
        // A resource named by number.
        if (n.front() == '#') n.remove_prefix(1);
        // At most 9 digits, so stoi cannot overflow an int; "#11002" gives 11002, and "#" alone
        // gives 0.
        if (n.empty() || n.size() > 9) return 0;
        // A sign, an inner blank or any other non-digit rejects the name.
        for (char c : n)
            if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        return LoadImageA(instance, std::stoi(std::string(n)), type, cx, cy, flags);
    }
    // A path that ToNative cannot convert is tried as given.
    std::string path = ToNative(n).value_or(std::string(n));
    if (type == kImageIcon) return add(Kind::Icon, FileIconImage(path, cx, cy));
    if (type == kImageBitmap) return fromBitmap(FileImage(path, ImageFormat::Bmp), cx, cy, flags);
    return 0;
}

std::uint32_t GetSysColor(int index) { return SysColorRef(index); }

bool DestroyIcon(WinHandle icon) { return release(icon, Kind::Icon); }

bool DeleteObject(WinHandle object) { return release(object, Kind::Bitmap); }

QImage HandleImage(WinHandle handle)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(handle);
    // An unknown handle gives a null image.
    return it == t.entries.end() ? QImage() : it->second.image;
}

bool IsIconHandle(WinHandle handle)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(handle);
    return it != t.entries.end() && it->second.kind == Kind::Icon;
}

bool IsBitmapHandle(WinHandle handle)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(handle);
    return it != t.entries.end() && it->second.kind == Kind::Bitmap;
}

int LoadedImageCount()
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return int(t.entries.size());
}

}  // namespace rt
