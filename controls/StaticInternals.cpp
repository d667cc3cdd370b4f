/*
 * Helpers for statics that show pictures. TransparentColorsOffered gates transparent colours on
 * the runtime version, and PartColor reads a part's numeric foreground or background colour. A
 * SpaceBitmap pairs a bitmap with the presentation space that NewSpaceBitmap creates and binds it
 * to. LoadSpaceBitmap fills such a pair from a file or a resource and hands back an empty pair on
 * failure. ScaledCopy draws stretched copies from a loaded pair.
 */
#include "StaticInternals.h"

#include <algorithm>
#include <string>

#include "controls/KvImages.h"
#include "controls/KvStatic.h"
#include "gra/Gra.h"
#include "sys/Files.h"
#include "sys/Strings.h"
#include "sys/System.h"

namespace kv::detail {

bool TransparentColorsOffered()
{
    // The two version parts are joined as "major.minor" text and compared as a number, so versions
    // 1 and 7 give 1.7 and pass.
    return rt::Val(rt::Version(1) + "." + rt::Version(2)) >= 1.7;
}

}  // namespace kv::detail

namespace kv {

rt::Value PartColor(const rt::PartRef& part, bool background)
{
    if (!part) return {};
    rt::Value v;
    auto* ks = dynamic_cast<KvStatic*>(part.get());
    // A KvStatic that is its own drawing area answers its base colours, not the colours set on it.
    if (ks && ks->drawingArea.get() == ks)
        v = background ? ks->baseColorBG() : ks->baseColorFG();
    else
        v = background ? part->setColorBG() : part->setColorFG();
    // A colour that is not a number, such as none being set, gives the empty value.
    return v.isNumber() ? v : rt::Value();
}

bool IsImageFile(const rt::Value& name) { return name.isText() && rt::File(name.text()); }

}  // namespace kv

namespace kv::detail {

void SpaceBitmap::destroy()
{
    // Each object is destroyed before its reference is dropped; on an empty pair both are null and
    // nothing is done.
    if (ps) ps->destroy();
    if (bmp) bmp->destroy();
    ps.reset();
    bmp.reset();
}

SpaceBitmap NewSpaceBitmap()
{
    SpaceBitmap s{std::make_shared<rt::XbpBitmap>(), std::make_shared<rt::XbpPresSpace>()};
    s.bmp->create();
    s.ps->create();
    // The bitmap is bound to its space before it is loaded, so loading and copying draw through
    // that space.
    s.bmp->presSpace(s.ps);
    return s;
}

SpaceBitmap LoadSpaceBitmap(const rt::Value& bitmap)
{
    SpaceBitmap s = NewSpaceBitmap();
    // A text naming an existing file is loaded from that file, and a number as a resource id with
    // a null module; anything else counts as not loaded.
    bool loaded = IsImageFile(bitmap) ? s.bmp->loadFile(bitmap.text())
                                     : bitmap.isNumber() && s.bmp->load(nullptr, bitmap.toInt());
    // A bitmap with no width or height counts as a failure too; the pair is destroyed and the
    // caller gets a SpaceBitmap whose bmp is null.
    if (!loaded || s.bmp->xSize() <= 0 || s.bmp->ySize() <= 0) {
        s.destroy();
        return {};
    }
    if (TransparentColorsOffered()) s.bmp->transparentClr = s.bmp->getDefaultBGColor();
    return s;
}

rt::BitmapRef ScaledCopy(const SpaceBitmap& src, double w, double h, const rt::GraRect& target,
                         const rt::GraRect& source, bool transparent, std::optional<rt::Size> shown)
{
    rt::BitmapRef out = rt::GraCopyBitmap(*src.bmp, w, h, target, source, rt::GRA_STRETCH_NOSMOOTH);
    // A thin picture enlarged to fill a wide area can ask for a copy beyond
    // what a bitmap may hold; what shows of it is the same in a smaller one.
    if (shown && out->xSize() <= 0 && shown->w > 0 && shown->h > 0)
        out = rt::GraCopyBitmap(*src.bmp, std::min(w, double(shown->w)), std::min(h, double(shown->h)), target,
                                source, rt::GRA_STRETCH_NOSMOOTH);
    // The copy only takes the source's transparent colour when it is asked for and the runtime
    // offers it.
    if (transparent && TransparentColorsOffered()) out->transparentClr = src.bmp->transparentClr;
    return out;
}

}  // namespace kv::detail
