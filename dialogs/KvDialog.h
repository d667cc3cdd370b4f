// The library's dialogs and how a modal one behaves.
//
// A modal dialog is a desktop child owned by the application window, shown
// application-modal, so input reaches no other window while every window
// goes on painting. Esc posts EVENT_CLOSE to it; its close callback gives
// back the modeless state and the siblings, destroys the dialog and hands
// the focus back to the part that had it before. Whoever shows it runs its
// own loop on the GUI thread until a close is dispatched, best through the
// modal object (rt::ModalDialog, KvModalLoop), which also ends the dialog
// when the call that showed it returns another way, an exception included.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Value.h"
#include "gui/ModalLoop.h"
#include "gui/XbpDialog.h"

namespace kv {

// A dialog, created, with the focus. Defaults: over the application window
// (its position and size), visible, modal, no task-list entry, a system
// menu, border 12 (0 leaves the runtime's default border). A modal dialog
// always goes on the desktop, owned by the application window, whatever
// parent and owner are given. There is no title bar when there is neither a
// task-list entry, a system menu nor a title. `Bitmap` is accepted and not used.
std::shared_ptr<rt::XbpDialog> KvDialog(const rt::PartRef& oParent = {}, const rt::PartRef& oOwner = {},
                                        std::optional<rt::Point> aPos = {}, std::optional<rt::Size> aSize = {},
                                        const rt::PresParams& aPresParam = {}, std::optional<bool> lVisible = {},
                                        const std::string& cTitle = "", std::optional<bool> lModal = {},
                                        std::optional<bool> TaskList = {}, std::optional<bool> Sysmenu = {},
                                        const rt::Value& Border = {}, const rt::Value& Bitmap = {});

// Disable / enable every other child of oXbp's parent, unless that parent is the desktop.
void KvDisableSiblings(const rt::PartRef& oXbp);
void KvEnableSiblings(const rt::PartRef& oXbp);

// Runs a modal dialog's loop: takes and dispatches every event of the GUI
// thread until the first EVENT_CLOSE has been dispatched, whichever part it
// was for, until the dialog has closed, or until `done` holds after an event.
// Answers what modal.done() was given. The dialog ends at the latest with `modal`.
//   rt::ModalDialog modal(KvDialog(...));   // takes over what KvDialog began
rt::Value KvModalLoop(rt::ModalDialog& modal, const std::function<bool()>& done = {});

// An empty modal dialog of 200 by 100 at the application window's
// position, without system menu; Esc closes it. A pattern for modal
// dialogs with a loop of their own.
void KvModal(const std::string& cTitle = "");

}  // namespace kv
