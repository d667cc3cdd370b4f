// A complete KvPushButton in one call, from small caption arrays.
#pragma once

#include <optional>

#include "buttons/KvPushButton.h"

namespace kv {

// aCaption: {text, {x, y}, {w, h}, compound font name}; aBitmap and aIcon:
// {image, {x, y}, {w, h}}, an image being a resource id or a picture file
// name. An empty first element stores "", elements past these are ignored.
// Without aIcon the button has no icon row. The rest goes to create.
KvPushButtonRef KvPshBtn(const rt::PartRef& oParent, const rt::PartRef& oOwner, std::optional<rt::Point> aPos,
                         std::optional<rt::Size> aSize, const rt::PresParams& aPresParam,
                         std::optional<bool> lVisible, int nType, const rt::Value& aCaption,
                         const rt::Value& aBitmap, const rt::Value& aIcon = {});

}  // namespace kv
