// The character viewers: every character of a font beside its code
// (KvFontAscii), and a text character by character, following the user's
// typing (KvStringInfo). Each opens an application-modal dialog (or, stand
// alone, fills the application window), runs its own loop until it is closed,
// and keeps its rows in a temporary table of its own (ViewerTable.h) that is
// gone when it returns. On return the caller's selected work area and focus
// are as before.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Value.h"
#include "gra/XbpFont.h"
#include "gui/XbpBrowse.h"
#include "gui/XbpSLE.h"

namespace kv {

// cFont: the character column's compound font name, "11.Courier New" when
// none is given (an empty text stays empty).
void KvFontAscii(std::optional<std::string> cFont = {}, std::optional<bool> lStandAloneApp = {});
// cString: the text to show, "Enter a Text String Here" when none is given.
void KvStringInfo(std::optional<std::string> cString = {}, std::optional<std::string> cFont = {},
                  std::optional<bool> lStandAloneApp = {});

// The viewers' font change: asks for a face (cFont, without size, offered
// first), then takes the smallest point size from 6 up whose text is as high
// as 10-point Courier New Bold, for the browse's second column and, at 10
// points, for oSle. Answers the new compound name, or cFont when nothing was
// chosen.
std::string setFont(const rt::PartRef& oDa, const std::shared_ptr<rt::XbpSLE>& oSle,
                    const std::shared_ptr<rt::XbpBrowse>& oBrowse, const std::string& cFont);

// Makes the current work area (the string viewer's table) hold the rows of
// cString, shows its end and refreshes oBrowse; a table that already holds
// the text is left alone.
void setBrowse(const std::string& cString, const std::shared_ptr<rt::XbpBrowse>& oBrowse);

// Where setFont asks for a face: by default the library's font dialog; tests
// answer in its place. Answers a font whose compoundName holds the face and
// style words, or null.
using ViewerFontChooser = std::function<rt::FontRef(const rt::PartRef& oDa, const std::string& cFont)>;
void SetViewerFontChooser(ViewerFontChooser chooser);
// The default chooser: the font dialog at {20, 20} from oDa's corner, cFont offered.
rt::FontRef ViewerFontDialog(const rt::PartRef& oDa, const std::string& cFont);

// The picture of the stand-alone viewers (a bitmap file; none shows nothing).
void SetViewerPicture(const std::string& file);

}  // namespace kv
