/*
 * Builds shadowed text as a transparent outer KvStatic whose colour and compound name reach two
 * inner text copies, one offset and recoloured as the shadow; the z-order helpers mirror
 * KvStatic's rule for any part.
 */
#include "controls/KvShadowText.h"

#include "StaticInternals.h"

namespace kv {

using rt::Point;
using rt::Size;
using rt::Value;

KvStaticRef ShadowText(const rt::PartRef& oDa, const Value& aPos, const Value& aSize, const Value& captionArg,
                       const Value& CompoundName, const Value& nOffSet, const Value& nColorArg)
{
    const Value caption = captionArg.isNil() || (captionArg.isText() && captionArg.text().empty()) ? Value("")
                                                                                                    : captionArg;
    // Zero is empty too, so an offset of 0 still gives 2.
    const int off = rt::Empty(nOffSet) ? 2 : nOffSet.toInt();
    Value nColor = nColorArg.isNil() ? PartColor(oDa, false) : nColorArg;

    auto outer = rt::New<KvStatic>();
    Point pos;
    Size size;
    const bool hasPos = rt::PointFrom(aPos, pos), hasSize = rt::SizeFrom(aSize, size);
    outer->create(oDa, nullptr, hasPos ? std::optional(pos) : std::nullopt,
                  hasSize ? std::optional(size) : std::nullopt,
                  {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}, {XBP_PP_FGCLR, nColor}, {XBP_PP_COMPOUNDNAME, CompoundName}},
                  true);
    // A parent without a foreground leaves the colour the outer static settled.
    if (!nColor.isNumber()) nColor = outer->nColorFG;

    // White has a black shadow here; a shadow-text static gives it 7.
    std::optional<int> shadow;
    // Other colours go through ShadowColor: 3 gives 10, 12 gives 5.
    if (nColor.isNumber()) shadow = nColor.toInt() == GRA_CLR_WHITE ? GRA_CLR_BLACK : ShadowColor(nColor.toInt());
    // The copies take the outer static's size after create, so a default size still fits them.
    detail::AddShadowCopies(outer, caption, outer->currentSize(), off, shadow);
    return outer;
}

void KvToFront(const rt::PartRef& oXbp)
{
    if (!oXbp) return;
    // A part that does not clip its siblings is raised by moving it back.
    if (oXbp->clipSiblings) oXbp->toFront();
    else oXbp->toBack();
}

void KvToBack(const rt::PartRef& oXbp)
{
    if (!oXbp) return;
    if (oXbp->clipSiblings) oXbp->toBack();
    else oXbp->toFront();
}

}  // namespace kv
