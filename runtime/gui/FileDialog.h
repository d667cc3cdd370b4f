// The runtime's own file dialog: open, save and folder browser.
//
// Folders are read with the runtime's native reading (bytes, not Qt's
// strings), so every name is listed, also one that is no UTF-8: names show as
// a virtual path writes them (sys/Paths.h), typed names are read the same
// way and found by the one name rule, and the answer is native byte paths.
// Its Delete is the request's, its rename never replaces and its New Folder
// never makes a case twin. Parts carry object names ("lookInCombo",
// "listView", "treeView", "fileNameEdit", "fileTypeCombo", "acceptButton",
// "folderError", the actions "renameAction", "deleteAction",
// "newFolderAction", "showHiddenAction") for tests.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "gui/SystemDialogs.h"

namespace rt {

class FileDialog : public QDialog {
public:
    // The request's kind must be FileOpen, FileSave or Folder.
    FileDialog(QWidget* owner, const DialogRequest& request);
    ~FileDialog() override;

    // The native folder shown.
    const std::string& folder() const;
    // Shows another folder (native); the list says so when it cannot be read.
    void enter(const std::string& native);
    // Reads the folder again when it changed since it was read.
    void refresh();
    // The native absolute paths chosen, once accepted.
    const std::vector<std::string>& chosen() const;

    void accept() override;

protected:
    void changeEvent(QEvent* e) override;

private:
    class Parts;
    std::unique_ptr<Parts> d;
};

}  // namespace rt
