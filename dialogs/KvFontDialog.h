// The font dialog with the library's defaults.
#pragma once

#include <optional>
#include <string>

#include "gra/XbpFont.h"
#include "gra/XbpPresSpace.h"
#include "gui/XbpWindow.h"

namespace kv {

// Shows the font dialog over oParent (null: the application window), owned
// by oOwner (null: oParent), its bottom-left corner at aPos from the
// parent's (none: centred), with cFont preselected (empty: "Times New
// Roman"). The font list is that of oScreenPS, or of a space made on the
// parent's window for the time of the dialog; an XbpCrt parent uses none.
// Answers the chosen font, or null after Cancel.
rt::FontRef KvFontDialog(const rt::PartRef& oParent = nullptr, const rt::PartRef& oOwner = nullptr,
                         const rt::PresSpaceRef& oScreenPS = nullptr, const rt::PresSpaceRef& oPrinterPS = nullptr,
                         std::optional<rt::Point> aPos = std::nullopt, const std::string& cFont = "");

}  // namespace kv
