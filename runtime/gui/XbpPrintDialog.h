// The print dialog: the user picks a printer and how to print on it. Shown
// through the system dialog door (gui/SystemDialogs.h).
#pragma once

#include <array>
#include <memory>

#include "gra/XbpPrinter.h"
#include "gui/XbpWindow.h"

namespace rt {

// Print ranges.
constexpr int XBPPDLG_PRINT_MARK = 1;       // the marked part only
constexpr int XBPPDLG_PRINT_ALLPAGES = 2;
constexpr int XBPPDLG_PRINT_PAGERANGE = 3;

class XbpPrintDialog : public Object {
    RT_CLASS(XbpPrintDialog, Object)

public:
    XbpPrintDialog() = default;

    // Parent and owner default to the application window.
    XbpPrintDialog& create(PartRef parent = nullptr, PartRef owner = nullptr);
    void destroy();

    // Set before display().
    int mode = 1;
    std::string title;
    int printRange = XBPPDLG_PRINT_ALLPAGES;  // also what the user chose, after display()
    bool enableMark = false;
    bool enablePrintToFile = false;
    bool enableCollate = false;
    bool enableNumCopies = false;
    std::array<int, 2> pageRange{0, 0};

    // What the user chose, after display() was confirmed.
    bool printToFile = false;
    bool collate = false;
    int numCopies = 1;
    std::array<int, 2> pageRangeSelected{0, 0};

    // Shows the dialog, modal, with the given printer (or the default one)
    // preselected. Answers the printer the user confirmed, created and set
    // up with the copies, collation and print file chosen, or null after
    // Cancel or when there is no printer.
    PrinterRef display(const PrinterRef& printer = nullptr);

    // Whether a print dialog is shown now. Read on the GUI thread, where
    // dialogs are shown, it cannot change under the reader.
    static bool shown();

private:
    PartRef m_owner;
};

// Tells the user who asked to print that a printer could not be opened, in
// its message(): nothing was printed.
void TellNothingPrinted(const XbpPrinter& printer, const std::string& title = "Print");

}  // namespace rt
