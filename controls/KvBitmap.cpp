/*
 * KvBitmap shows one bitmap in a static. Init makes it a text static that neither clips siblings
 * nor takes tab stops, with no bitmap. Create reads the bitmap's own size first, then creates a
 * static with a transparent background, and draws the bitmap through a presentation space whose
 * page is the bitmap and whose viewport is the static.
 */
#include "controls/KvBitmap.h"

#include "Kv.h"
#include "controls/KvImages.h"
#include "StaticInternals.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;

void KvBitmap::doInit(const rt::CreateArgs& a)
{
    XbpStatic::doInit(a);
    type = XBPSTATIC_TYPE_TEXT;
    clipSiblings = false;
    tabstop = false;
    Bitmap = 0;
    BitmapSize = {0, 0};
}

PartRef KvBitmap::doCreate(const rt::CreateArgs& a)
{
    // A second create on a part already created returns it as it is and loads nothing again.
    if (status() == XBP_STAT_CREATE) return self();
    BitmapSize = kv::BitmapSize(Bitmap);
    // A zero or negative size means Bitmap named nothing loadable, so no window is made.
    if (BitmapSize.w <= 0 || BitmapSize.h <= 0) return nullptr;
    const Size shown = a.size ? *a.size : BitmapSize;
    if (!XbpStatic::doCreate({a.parent, a.owner, a.pos, shown, {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}}})) return nullptr;

    // The page is the bitmap, the viewport the static: drawing stretches.
    auto ps = std::make_shared<rt::XbpPresSpace>();
    ps->create(winDevice(), rt::GraSize{BitmapSize.w, BitmapSize.h});
    oBitmap = std::make_shared<rt::XbpBitmap>();
    oBitmap->create(ps);
    ps->setViewPort(rt::GraRect{0, 0, shown.w, shown.h});
    if (IsImageFile(Bitmap)) oBitmap->loadFile(Bitmap.text());
    else oBitmap->load(nullptr, Bitmap.toInt());
    // The default background colour becomes transparent only where transparent colours are
    // offered.
    if (detail::TransparentColorsOffered()) oBitmap->transparentClr = oBitmap->getDefaultBGColor();
    oBitmap->draw(ps);
    rt::BitmapRef bmp = oBitmap;
    paint = [bmp, ps](const rt::Value&, const rt::Value&, rt::XbpWindow*) { bmp->draw(ps); };
    return self();
}

}  // namespace kv
