/*
 * Helpers that look at and place icons and bitmaps given by resource id or by image file name. The
 * probing functions load an image only to learn whether it loads, its kind or its size, and
 * release it at once. The placing functions use those answers to choose between an icon static and
 * a bitmap static and to complete a size the caller gave only in part. A size of zero by zero
 * stands for an image that did not load. KvStretchImage scales a bitmap up until it covers a
 * requested size.
 */
#include "controls/KvImages.h"

#include <cmath>
#include <string>
#include <utility>

#include "StaticInternals.h"
#include "gra/Gra.h"
#include "gra/WinImages.h"
#include "gra/XbpBitmap.h"
#include "sys/Files.h"
#include "sys/System.h"

namespace kv {

using rt::GraRect;
using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;

namespace {

constexpr unsigned kLoadFlags = rt::kLrLoadFromFile | rt::kLrLoadTransparent;  // 48

// Only spaces are stripped. A name of nothing but spaces gives an empty string.
std::string Trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Resource ids are loaded from the module that GetModuleHandleA finds for the application's name.
rt::WinHandle OwnModule() { return rt::GetModuleHandleA(rt::AppName(true)); }

// Loaded only to be looked at: released at once.
bool Release(rt::WinHandle h, bool icon)
{
    // A zero handle means the load failed. The answer is then false and nothing is released.
    if (h == 0) return false;
    if (icon) rt::DestroyIcon(h);
    else rt::DeleteObject(h);
    return true;
}

std::optional<Point> PosOf(const Value& v)
{
    Point p;
    if (rt::PointFrom(v, p)) return p;
    return std::nullopt;
}

std::optional<Size> SizeIn(const Value& v)
{
    Size s;
    if (rt::SizeFrom(v, s)) return s;
    return std::nullopt;
}

double NumAt(const Value& array, std::size_t i) { return array.at(i).number(); }
// The write goes into the shared array of the Value, so the caller's array changes. An index past
// its end is ignored.
void SetNumAt(const Value& array, std::size_t i, double n)
{
    if (i < array.size()) (*array.array())[i] = n;
}

// Both numbers must match exactly. A size of {0, 0} matches an image that did not load.
bool SizeIs(const Value& aSize, Size s) { return NumAt(aSize, 0) == s.w && NumAt(aSize, 1) == s.h; }

// The runtime's icon static showing an icon loaded from a file: the icon is
// released when the static is destroyed, and kept while configure makes it again.
class FileIconStatic : public rt::XbpStatic {
public:
    explicit FileIconStatic(rt::WinHandle icon) : m_icon(icon) {}
    ~FileIconStatic() override { release(); }

protected:
    PartRef doConfigure(const rt::CreateArgs& args) override
    {
        // m_remaking is set for the length of configure and is reset even if configure throws.
        struct Keep {
            bool& on;
            explicit Keep(bool& b) : on(b) { on = true; }
            ~Keep() { on = false; }
        } keep(m_remaking);
        return XbpStatic::doConfigure(args);
    }
    void doDestroy() override
    {
        XbpStatic::doDestroy();
        // A destroy done inside configure keeps the icon, so the window made again still shows the
        // same handle.
        if (!m_remaking) release();
    }

private:
    void release()
    {
        // The handle is zeroed before it is destroyed, so a second release does nothing.
        if (m_icon) rt::DestroyIcon(std::exchange(m_icon, 0));
    }
    rt::WinHandle m_icon;
    bool m_remaking = false;
};

}  // namespace

bool IsIcon(const Value& icon)
{
    const rt::WinHandle module = OwnModule();
    rt::WinHandle h = 0;
    // Numbers are icon resources and image files are loaded from disk. Any other value leaves h at
    // zero, so the answer is false.
    if (icon.isNumber()) h = rt::LoadIconA(module, icon.toInt());
    else if (IsImageFile(icon)) h = rt::LoadImageA(0, Trimmed(icon.text()), rt::kImageIcon, 0, 0, kLoadFlags);
    return Release(h, true);
}

Size IconSize(const Value& id)
{
    // The probe has no parent and is never shown. Its autoSize makes it take the icon's size,
    // which is read before it is destroyed.
    auto probe = std::make_shared<rt::XbpStatic>();
    probe->autoSize = true;
    probe->type = XBPSTATIC_TYPE_ICON;
    probe->caption = id;
    probe->create(nullptr, nullptr, Point{0, 0}, Size{0, 0}, {}, false);
    const Size s = probe->currentSize();
    probe->destroy();
    return s;
}

bool IsBitmap(const Value& id) { return BitmapSize(id) != Size{}; }

Size BitmapSize(const Value& id)
{
    auto b = std::make_shared<rt::XbpBitmap>();
    b->create();
    bool ok = false;
    // A value that is neither a number nor an image file, or a load that fails, gives {0, 0}.
    if (id.isNumber()) ok = b->load(nullptr, id.toInt());
    else if (IsImageFile(id)) ok = b->loadFile(id.text());
    const Size s = ok ? Size{b->xSize(), b->ySize()} : Size{};
    b->destroy();
    return s;
}

int ImageType(const Value& image)
{
    const rt::WinHandle module = OwnModule();
    const bool file = IsImageFile(image);
    rt::WinHandle h = 0;
    if (file) h = rt::LoadImageA(0, Trimmed(image.text()), rt::kImageIcon, 0, 0, kLoadFlags);
    else if (image.isNumber()) h = rt::LoadIconA(module, image.toInt());
    // The icon is tried before the bitmap, so a file that loads both ways counts as an icon.
    if (Release(h, true)) return XBPSTATIC_TYPE_ICON;
    if (file) h = rt::LoadImageA(0, Trimmed(image.text()), rt::kImageBitmap, 0, 0, kLoadFlags);
    else if (image.isNumber()) h = rt::LoadBitmapA(module, image.toInt());
    return Release(h, false) ? XBPSTATIC_TYPE_BITMAP : 0;
}

std::shared_ptr<rt::XbpStatic> addImage(const PartRef& oDa, const Value& aPosArg, const Value& aSizeArg,
                                        const Value& image, const Value& transparentArg)
{
    const Value aPos = aPosArg.isNil() ? Value::list({0, 0}) : aPosArg;
    const bool icon = IsIcon(image);
    Value aSize = aSizeArg;
    if (aSize.isNil()) aSize = rt::ToValue(icon ? IconSize(image) : BitmapSize(image));
    const Value transparent = transparentArg.isNil() ? Value(true) : transparentArg;

    if (icon) {
        // Icons from files go to AddIcon, whose static owns the loaded handle. Resource icons are
        // shown by their id.
        if (!image.isNumber()) return AddIcon(oDa, aPos, aSize, image);
        auto s = rt::New<KvStatic>();
        s->type = XBPSTATIC_TYPE_ICON;
        s->caption = image;
        s->create(oDa, nullptr, PosOf(aPos), SizeIn(aSize));
        return s;
    }
    const Size natural = BitmapSize(image);
    if (natural == Size{}) return nullptr;
    const double bw = natural.w, bh = natural.h;
    // Complete a half-given size by the aspect, in the caller's own array.
    if (NumAt(aSize, 0) == 0 && NumAt(aSize, 1) == 0) aSize = rt::ToValue(natural);
    else if (NumAt(aSize, 1) == 0) SetNumAt(aSize, 1, NumAt(aSize, 0) * bh / bw);
    else if (NumAt(aSize, 0) == 0) SetNumAt(aSize, 0, NumAt(aSize, 1) * bw / bh);
    return AddBitmap(oDa, aPos, aSize, image, transparent);
}

KvStaticRef addPicture(const PartRef& oDa, const Value& aPosArg, const Value& aSizeArg, const Value& image,
                       const Value& nFrameWidth, const Value& nFrameColor)
{
    const Value aPos = aPosArg.isNil() ? Value::list({0, 0}) : aPosArg;
    // With no frame width given, the frame is 4 wide.
    const int fw = nFrameWidth.isNil() ? 4 : nFrameWidth.toInt();
    const Size natural = BitmapSize(image);
    if (natural == Size{}) return nullptr;
    const double bw = natural.w, bh = natural.h;

    Value aSize = aSizeArg;
    if (rt::Empty(aSize) || (NumAt(aSize, 0) == 0 && NumAt(aSize, 1) == 0)) aSize = rt::ToValue(natural);
    // The frame is added outside the picture. A natural 200x100 with fw 4 becomes 208x108. With
    // {108, 0}, the height is (108-8)*100/200+8 = 58. A width that is not zero always sets the
    // height anew, even if a height was given.
    if (SizeIs(aSize, natural)) {
        SetNumAt(aSize, 0, bw + 2 * fw);
        SetNumAt(aSize, 1, bh + 2 * fw);
    } else if (NumAt(aSize, 0) != 0) {
        SetNumAt(aSize, 1, (NumAt(aSize, 0) - 2 * fw) * bh / bw + 2 * fw);
    } else if (NumAt(aSize, 1) != 0) {
        SetNumAt(aSize, 0, (NumAt(aSize, 1) - 2 * fw) * bw / bh + 2 * fw);
    }

    auto s = rt::New<KvStatic>();
    s->transParent = false;
    s->bitmap = image;
    s->nColorFrame = nFrameColor;
    s->nBorderWidth = fw;
    s->type = KVSTATIC_RAISEDFRAME;
    s->create(oDa, nullptr, PosOf(aPos), SizeIn(aSize));
    s->toFront();  // with clipSiblings off: behind its siblings
    return s;
}

std::shared_ptr<rt::XbpStatic> AddIcon(const PartRef& oDa, const Value& aPos, const Value& aSize, const Value& icon)
{
    Value shown;
    rt::WinHandle loaded = 0;
    if (icon.isNumber()) {
        shown = icon;
    } else if (IsImageFile(icon)) {
        const Size s = SizeIn(aSize).value_or(Size{});
        // The icon is loaded at the requested size, or with zeros when no size is given.
        loaded = rt::LoadImageA(0, Trimmed(icon.text()), rt::kImageIcon, s.w, s.h, kLoadFlags);
        // The handle becomes the caption as a number, and FileIconStatic destroys it with the
        // static. A value that is neither a number nor an image file leaves the caption nil and
        // the handle zero.
        shown = double(loaded);
    }
    auto st = std::make_shared<FileIconStatic>(loaded);
    st->type = XBPSTATIC_TYPE_ICON;
    st->clipSiblings = false;
    st->caption = shown;
    st->create(oDa, nullptr, PosOf(aPos), SizeIn(aSize));
    st->toBack();
    return st;
}

KvStaticRef KvSysIcon(const PartRef& oDa, int nIcon, const Value& aPos)
{
    auto s = rt::New<KvStatic>();
    s->type = XBPSTATIC_TYPE_SYSICON;
    s->caption = nIcon;
    // System icons always get a fixed 32x32.
    s->create(oDa, nullptr, PosOf(aPos), Size{32, 32});
    return s;
}

KvStaticRef AddBitmap(const PartRef& oDa, const Value& aPosArg, const Value& aSizeArg, const Value& bitmap,
                      const Value& transparentArg)
{
    const Size natural = BitmapSize(bitmap);
    const Value aPos = aPosArg.isNil() ? Value::list({0, 0}) : aPosArg;
    const Value aSize = aSizeArg.isNil() ? rt::ToValue(natural) : aSizeArg;
    const bool transparent = transparentArg.isNil() ? true : transparentArg.logical();

    auto s = rt::New<KvStatic>();
    s->clipSiblings = false;
    s->type = XBPSTATIC_TYPE_BITMAP;
    // Only at the natural size does a loaded XbpBitmap serve as the caption. Any other size leaves
    // an empty caption and hands the image to KvStatic's bitmap member.
    if (SizeIs(aSize, natural)) {
        // Natural size: the bitmap object itself, which lives as the static's caption.
        auto b = std::make_shared<rt::XbpBitmap>();
        b->create();
        if (IsImageFile(bitmap)) b->loadFile(bitmap.text());
        else if (bitmap.isNumber()) b->load(nullptr, bitmap.toInt());
        if (transparent && detail::TransparentColorsOffered()) b->transparentClr = b->getDefaultBGColor();
        s->caption = Value(b);
    } else {
        s->caption = "";
        s->bitmap = bitmap;
    }
    s->create(oDa, nullptr, PosOf(aPos), SizeIn(aSize), {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}});
    return s;
}

Value KvStretchImage(const Value& bitmap, const Value& aSizeArg)
{
    if (rt::Empty(bitmap)) return {};
    const Size natural = BitmapSize(bitmap);
    // Nothing to stretch: a bitmap that does not load is no bitmap.
    if (natural == Size{}) return {};
    const double bw = natural.w, bh = natural.h;
    const Value aSize = aSizeArg.isNil() ? rt::ToValue(natural) : aSizeArg;
    const double w = NumAt(aSize, 0), h = NumAt(aSize, 1);

    // r is the larger of the two scale factors, so the result covers both sides. With a natural
    // 100x50 and a size of 300x100, w/bw is 3 and h/bh is 2, so r is 3.
    double r = w / bw;
    if (h / bh > r) r = h / bh;
    // When no enlarging is needed, a resource id is returned unchanged and a file comes back as
    // its loaded bitmap.
    if (r <= 1 && bitmap.isNumber()) return bitmap;

    detail::SpaceBitmap src = detail::NewSpaceBitmap();
    if (IsImageFile(bitmap)) src.bmp->loadFile(bitmap.text());
    else src.bmp->load(nullptr, bitmap.toInt());
    if (r <= 1) {
        src.ps->destroy();
        return Value(src.bmp);
    }

    // A new bitmap of the scaled size, the picture copied onto it; sizes a
    // bitmap cannot have give an empty one.
    const double xs = std::trunc(bw * r), ys = std::trunc(bh * r);
    double tx = w * ys / xs < h ? h * xs / ys : w;
    tx *= r;
    const double ty = tx * ys / xs;
    rt::BitmapRef out = rt::GraCopyBitmap(*src.bmp, bw * r, bh * r, GraRect{0, 0, tx - 1, ty - 1},
                                          GraRect{0, 0, xs - 1, ys - 1}, rt::GRA_STRETCH_NOSMOOTH);
    // Only the copy is returned; the source bitmap and its space are destroyed.
    src.ps->destroy();
    src.bmp->destroy();
    return Value(out);
}

}  // namespace kv
