// The one-call items of the push-button bar, and the pop-up menu of its menu
// buttons. Any caller may use them: each factory takes the usual creation
// arguments, hands them to create unchanged and answers the part it made.
#pragma once

#include <memory>
#include <optional>

#include "controls/KvStatic.h"
#include "core/Value.h"
#include "gui/XbpSLE.h"
#include "gui/XbpStatic.h"

namespace kv {

// An entry field, editable. aCaption, when not empty, is {text, alignment,
// compound font name}; an empty alignment or font leaves the runtime's.
std::shared_ptr<rt::XbpSLE> KvSLE(const rt::PartRef& oParent, const rt::PartRef& oOwner,
                                  std::optional<rt::Point> aPos, std::optional<rt::Size> aSize,
                                  const rt::PresParams& aPresParam, std::optional<bool> lVisible,
                                  const rt::Value& aCaption = {});

// A runtime text static. aCaption, when not empty, is {caption, static
// options, compound font name}; empty elements are left at their defaults.
std::shared_ptr<rt::XbpStatic> KvText(const rt::PartRef& oParent, const rt::PartRef& oOwner,
                                      std::optional<rt::Point> aPos, std::optional<rt::Size> aSize,
                                      const rt::PresParams& aPresParam, std::optional<bool> lVisible,
                                      const rt::Value& aCaption = {});

// A recessed line: a KvStatic of type XBPSTATIC_TYPE_RECESSEDRECT. The size
// alone makes it vertical or horizontal, so the two are the same call.
KvStaticRef KvVline(const rt::PartRef& oParent, const rt::PartRef& oOwner, std::optional<rt::Point> aPos,
                    std::optional<rt::Size> aSize, const rt::PresParams& aPresParam = {},
                    std::optional<bool> lVisible = {});
KvStaticRef KvHline(const rt::PartRef& oParent, const rt::PartRef& oOwner, std::optional<rt::Point> aPos,
                    std::optional<rt::Size> aSize, const rt::PresParams& aPresParam = {},
                    std::optional<bool> lVisible = {});

// Pops up a menu of aMenArray's {caption, block} pairs at {1, 1} of oOwner
// (default: the part that has the focus), then takes and dispatches the
// thread's events until an EVENT_CLOSE of any part has been dispatched;
// choosing an item does not end it. The menu is destroyed then. Always true.
bool popmenu(rt::PartRef oOwner, const rt::Value& aMenArray);

}  // namespace kv
