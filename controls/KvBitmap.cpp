#include "controls/KvBitmap.h"

#include "Kv.h"
#include "controls/KvImages.h"
#include "controls/StaticInternals.h"
#include "gra/WindowDevice.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;

std::shared_ptr<KvBitmap> KvBitmap::New(const PartRef& parent, const PartRef& owner, std::optional<Point> pos,
                                        std::optional<Size> size, const rt::PresParams& pp,
                                        std::optional<bool> visible)
{
    auto b = std::make_shared<KvBitmap>();
    b->init(parent, owner, pos, size, pp, visible);
    return b;
}

KvBitmap& KvBitmap::init(const PartRef& parent, const PartRef& owner, std::optional<Point> pos,
                         std::optional<Size> size, const rt::PresParams& pp, std::optional<bool> visible)
{
    XbpStatic::init(parent, owner, pos, size, pp, visible);
    type = XBPSTATIC_TYPE_TEXT;
    clipSiblings = false;
    tabstop = false;
    Bitmap = 0;
    BitmapSize = {0, 0};
    return *this;
}

PartRef KvBitmap::create(const PartRef& parent, const PartRef& owner, std::optional<Point> pos,
                         std::optional<Size> size, const rt::PresParams&, std::optional<bool>)
{
    if (status() == XBP_STAT_CREATE) return self();
    BitmapSize = kv::BitmapSize(Bitmap);
    if (BitmapSize.w <= 0 || BitmapSize.h <= 0) return nullptr;
    const Size shown = size ? *size : BitmapSize;
    XbpStatic::create(parent, owner, pos, shown, {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}});

    // The page is the bitmap, the viewport the static: drawing stretches.
    auto ps = std::make_shared<rt::XbpPresSpace>();
    ps->create(winDevice(), rt::GraSize{BitmapSize.w, BitmapSize.h});
    oBitmap = std::make_shared<rt::XbpBitmap>();
    oBitmap->create(ps);
    ps->setViewPort(rt::GraRect{0, 0, shown.w, shown.h});
    if (detail::FileExists(Bitmap)) oBitmap->loadFile(Bitmap.text());
    else oBitmap->load(nullptr, Bitmap.toInt());
    if (detail::TransparentColorsOffered()) oBitmap->transparentClr = oBitmap->getDefaultBGColor();
    oBitmap->draw(ps);
    rt::BitmapRef bmp = oBitmap;
    paint = [bmp, ps](const rt::Value&, const rt::Value&, rt::XbpWindow*) { bmp->draw(ps); };
    return self();
}

}  // namespace kv
