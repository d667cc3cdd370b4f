// Starting programs. A program always starts from an argument vector, never
// through a shell command line, so nothing in a name or a parameter is
// interpreted.
//
// Two Windows program names stand for what this system has in their place:
//   "Clipbrd.exe"  the runtime's clipboard viewer (ClipboardViewer.h); with
//                  lAsync it opens once the caller's event is done, in front
//                  of a window the caller shows meanwhile;
//   "Calc.exe"     the first desktop calculator found on PATH; when there is
//                  none the user is told so in a message box.
#pragma once

#include <string>
#include <vector>

namespace rt {

// Starts cProgram with the words of cParams (split at blanks) as its
// arguments. A name without a folder is looked up on PATH; one with a folder
// is a virtual path. With lAsync the call does not wait and answers 0 once
// the program started; without, it answers the program's exit code. -1 when
// the program could not start.
int RunShell(const std::string& cParams, const std::string& cProgram, bool lAsync = false);

// The calculator programs "Calc.exe" looks for, in this order.
const std::vector<std::string>& CalculatorPrograms();
// The full path of the first of them found on PATH, "" when none is.
std::string FindCalculator();

}  // namespace rt
