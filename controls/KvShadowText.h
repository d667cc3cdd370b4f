// Shadowed text in one call, and z-order helpers that follow KvStatic's rule.
#pragma once

#include "controls/KvStatic.h"
#include "core/Value.h"
#include "gui/XbpWindow.h"

namespace kv {

// Text with a coloured shadow `nOffSet` pixels (default 2) right and down: a
// transparent outer static carrying colour and font (compound name), with a
// text copy and a shadow copy inside. nColor defaults to the parent's
// foreground; white gets a black shadow, other colours c below 8 get c + 7,
// the rest c - 7. Answers the outer static.
KvStaticRef ShadowText(const rt::PartRef& oDa, const rt::Value& aPos, const rt::Value& aSize,
                       const rt::Value& caption = {}, const rt::Value& CompoundName = {},
                       const rt::Value& nOffSet = {}, const rt::Value& nColor = {});

// A part that does not clip its siblings moves the opposite way.
void KvToFront(const rt::PartRef& oXbp);
void KvToBack(const rt::PartRef& oXbp);

}  // namespace kv
