/*
 * Builds a KvPushButton in one call: each row array's content, position and size, plus the
 * caption's font, are copied into the button's members, then create builds the face from them.
 */
#include "buttons/KvPshBtn.h"

namespace kv {

using rt::Value;

namespace {
Value ContentOf(const Value& row) { return rt::Empty(row.at(0)) ? Value("") : row.at(0); }
}  // namespace

KvPushButtonRef KvPshBtn(const rt::PartRef& oParent, const rt::PartRef& oOwner, std::optional<rt::Point> aPos,
                         std::optional<rt::Size> aSize, const rt::PresParams& aPresParam,
                         std::optional<bool> lVisible, int nType, const Value& aCaption, const Value& aBitmap,
                         const Value& aIcon)
{
    // Without an icon array the icon row gets empty content, so no icon part is made for it.
    const Value icon = aIcon.isNil() ? Value::list({"", {}, {}}) : aIcon;
    auto b = rt::New<KvPushButton>();
    b->type = nType;
    b->caption = ContentOf(aCaption);
    b->captionPos = aCaption.at(1);
    b->captionSize = aCaption.at(2);
    b->captionFont = aCaption.at(3).isText() ? aCaption.at(3).text() : std::string();
    b->Bitmap = ContentOf(aBitmap);
    b->bitmapPos = aBitmap.at(1);
    b->bitmapSize = aBitmap.at(2);
    b->Icon = ContentOf(icon);
    b->iconPos = icon.at(1);
    b->iconSize = icon.at(2);
    // Create comes last because it reads the members set above.
    b->create(oParent, oOwner, aPos, aSize, aPresParam, lVisible);
    return b;
}

}  // namespace kv
