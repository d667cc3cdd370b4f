// Text files printed as listings: a head on every page, every line numbered,
// re-indented to 5 columns a level, coloured by its first word and wrapped
// with a continuation mark; "Page n" at the foot of every page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gra/XbpFont.h"
#include "gra/XbpPresSpace.h"

namespace kv {

// Prints the file (a virtual path) as one print job on a printer space in
// 0.1 mm. False without a space, when the file cannot be read, when its
// first 100 characters hold one that a text file should not, when the
// paper's printable area has no room for a row under the head, and when the
// printer refuses the job (each but the first after a message that says
// why). The layout keeps inside what the printer can print, and a page
// break falls between the rows of a wrapped line where they reach the
// page's end. With lUpdate the re-indented text, one tab a
// level and CR LF line ends, replaces the file's content afterwards, unless
// the file is not wholly text, was changed or removed while it was printed,
// or the write fails (each shown in a message).
bool ListFile(const std::string& cFilename, const rt::PresSpaceRef& oPrinterPS, bool lUpdate = false);

// The listing dialog's print: one printer space for all the names (PrinterPS),
// a listing of each, the space destroyed. Where the listings went to files of
// their own (printed to a file), the user is told which file holds which.
void PrintListings(const std::vector<std::string>& names, bool lUpdate);

// A space in 0.1 mm on the printer the user confirms in the print dialog,
// the print-to-file choice offered; null when there is none. Pages chosen
// there are the pages printed of each document. The focus is kept.
rt::PresSpaceRef PrinterPS();

// Lets the user pick a font of the printer space in the font dialog, cTitle
// over it (default "View Fonts"), cDefaultFont preselected (default "Arial").
// Null after Cancel.
rt::FontRef SelectFont(const rt::PresSpaceRef& oPS, const std::string& cTitle = "View Fonts",
                       const std::string& cDefaultFont = "Arial");

namespace detail {
// The lines of a text; CR LF, LF and CR each end one, and a last line without
// an ending is a line too. Line ends are not part of the lines.
std::vector<std::string_view> SplitLines(std::string_view text);
}  // namespace detail

}  // namespace kv
