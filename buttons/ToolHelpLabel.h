// ToolHelpLabel: the mark of a control that takes part in tooltips. A control
// shows a tip when its helpLink holds one of these and its cargo holds the tip
// key, a text of at most 15 characters.
#pragma once

#include <memory>

#include "core/Value.h"

namespace kv {

class ToolHelpLabel : public rt::Object {
    RT_CLASS(ToolHelpLabel, rt::Object)

public:
    ToolHelpLabel& init() { return *this; }

    // A new mark, ready for a helpLink.
    static rt::Value New() { return rt::Value(std::make_shared<ToolHelpLabel>()); }
};

}  // namespace kv
