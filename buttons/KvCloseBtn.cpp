/*
 * Makes a small push button that posts an untargeted EVENT_CLOSE when clicked. Parent, owner,
 * position and size each fall back to a default when not given.
 */
#include "buttons/KvCloseBtn.h"

#include "Kv.h"
#include "gui/App.h"
#include "gui/Events.h"

namespace kv {

std::shared_ptr<rt::XbpPushButton> KvCloseBtn(const rt::PartRef& oParentArg, const rt::PartRef& oOwnerArg,
                                              std::optional<rt::Point> aPosArg, std::optional<rt::Size> aSizeArg)
{
    const rt::PartRef oParent = oParentArg ? oParentArg : rt::SetAppWindow();
    const rt::PartRef oOwner = oOwnerArg ? oOwnerArg : oParent;
    std::optional<rt::Point> aPos = aPosArg;
    if (!aPos && oParent) {
        // One pixel clear of the parent's right and top edges.
        const rt::Size s = oParent->currentSize();
        // For a 300 by 200 parent this gives {282, 182}. The 17-pixel box covers columns 282 to
        // 298 and rows 182 to 198, leaving one pixel free.
        aPos = rt::Point{s.w - 18, s.h - 18};
    }
    const rt::Size aSize = aSizeArg.value_or(rt::Size{17, 17});

    auto b = std::make_shared<rt::XbpPushButton>();
    b->caption = "r";  // the close cross in the symbol font
    // The event has no target, so it closes nothing by itself.
    b->activate = [](const rt::Value&, const rt::Value&, rt::XbpWindow*) { rt::PostAppEvent(EVENT_CLOSE); };
    b->create(oParent, oOwner, aPos, aSize, {{XBP_PP_COMPOUNDNAME, "8.Marlett"}});
    return b;
}

}  // namespace kv
