// A small close box for any window.
#pragma once

#include <memory>
#include <optional>

#include "gui/XbpPushButton.h"

namespace kv {

// A 17 by 17 runtime push button showing the close cross, by default in the
// top right corner of oParent (default the application window; owner
// default oParent). Its click posts EVENT_CLOSE with no target, which ends
// the innermost running loop and closes nothing by itself.
std::shared_ptr<rt::XbpPushButton> KvCloseBtn(const rt::PartRef& oParent = {}, const rt::PartRef& oOwner = {},
                                              std::optional<rt::Point> aPos = {},
                                              std::optional<rt::Size> aSize = {});

}  // namespace kv
