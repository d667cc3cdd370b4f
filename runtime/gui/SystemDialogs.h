// The one door through which the runtime shows the system's own dialogs
// (open, save, folder browser, colour, font and print).
//
// A request says what the caller asks for; the answer is what the user chose.
// By default the real dialog is shown on the GUI thread, modal to its owner
// (the runtime's own file dialog, gui/FileDialog.h, and Qt's others, never
// the desktop's native ones, so that they behave the same everywhere). A handler installed with SetDialogHandler answers in
// its place: tests script the user's answers that way.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/XbpWindow.h"

namespace rt {

enum class DialogKind { FileOpen, FileSave, Folder, Color, Print, Font };

// Colours as Windows keeps them: 0x00BBGGRR.
using ColorRef = std::uint32_t;
using CustomColors = std::array<ColorRef, 16>;

struct FileFilter {
    std::string description;
    std::string mask;  // Windows masks joined by ';': "*.prg;*.ch"
};

struct DialogRequest {
    DialogKind kind = DialogKind::FileOpen;
    PartRef owner;       // the window it is modal to; null: the application window
    std::string title;   // "" leaves the dialog's own title
    std::string prompt;  // folder browser: the text above the folders
    std::vector<FileFilter> filters;
    int filterIndex = 1;  // the preselected filter, from 1
    std::string folder;   // native start folder; "" leaves it to the dialog
    bool multiSelect = false;
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool editBox = true;  // folder browser: a field to type a name in
    // File dialogs: the dialog's Delete, given the chosen native paths (the
    // program's own delete, with its question); none: the dialog offers no Delete.
    std::function<void(const std::vector<std::string>&)> deleteFiles;
    // Open and save dialogs: why the caller cannot take the native paths
    // chosen ("" when it can). The dialog tells the user and stays open with
    // the choice, rather than closing on an answer the caller must refuse.
    std::function<std::string(const std::vector<std::string>&)> refuse;
    // Colour dialog: the colour it starts on, its 16 custom colours, and
    // whether the part to define custom colours is open (1), closed (0) or
    // cannot be opened (-1).
    ColorRef color = 0;
    CustomColors customColors{};
    int customPart = 0;

    // Print dialog (XbpPrintDialog): the printers to choose from, the one
    // preselected, and what the dialog offers and starts with.
    std::vector<std::string> printers;
    std::string printer;
    int printMode = 1;
    int printRange = 0;  // XBPPDLG_PRINT_* of gui/XbpPrintDialog.h
    bool enableMark = false, enablePrintToFile = false, enableCollate = false, enableNumCopies = false;
    int fromPage = 0, toPage = 0;

    // Font dialog (XbpFontDialog): the font preselected, a face as the program names it ("Times New Roman"),
    // and where its bottom-left corner goes on the desktop (none: the dialog is centred).
    std::string familyName;
    double pointSize = 0;
    std::optional<Point> position;
};

struct DialogAnswer {
    bool accepted = false;
    std::vector<std::string> paths;  // native, absolute; print dialog: the file printed to

    // Print dialog.
    std::string printer;
    int printRange = 0;
    bool printToFile = false, collate = false;
    int numCopies = 1;
    int fromPage = 0, toPage = 0;
    int form = -1;  // the paper chosen, a PrinterForm id; -1 when the dialog names none

    // Font dialog: the chosen font as a compound name, in the program's faces ("12.Arial Bold").
    std::string font;
    bool underScore = false, strikeOut = false;

    // Colour dialog: the colour chosen and the custom colours as the user left them.
    ColorRef color = 0;
    CustomColors customColors{};

    static DialogAnswer cancel() { return {}; }
    static DialogAnswer choose(std::vector<std::string> p)
    {
        DialogAnswer a;
        a.accepted = true;
        a.paths = std::move(p);
        return a;
    }
    static DialogAnswer chooseColor(ColorRef c, const CustomColors& custom)
    {
        DialogAnswer a;
        a.accepted = true;
        a.color = c;
        a.customColors = custom;
        return a;
    }
};

// Shows the dialog (or asks the handler) and answers when it is closed.
DialogAnswer ShowSystemDialog(const DialogRequest& request);

using DialogHandler = std::function<DialogAnswer(const DialogRequest&)>;
// Installs a handler that answers every request; an empty one brings back
// the real dialogs. Answers the handler it replaces.
DialogHandler SetDialogHandler(DialogHandler handler);

}  // namespace rt
