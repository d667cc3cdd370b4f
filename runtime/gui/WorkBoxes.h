// Layer only: the boxes the runtime's own work shows (a file operation's
// question and its progress), so that the calls doing the work make none.
// Call from any thread: the boxes run on the GUI thread.
#pragma once

#include <memory>
#include <string>

class QProgressDialog;

namespace rt::detail {

// A yes/no box in the runtime's own parts, like MsgBox; true for Yes. The
// focus, and so Enter, is on Yes, or on No for a question whose Yes loses data.
bool AskYesNo(const std::string& text, const std::string& title, bool focusNo = false);

// The application-modal progress box of a piece of work, made on the first
// `show`; the box goes when this does.
class ProgressBox {
public:
    explicit ProgressBox(std::string title);
    ~ProgressBox();
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    // Shows `done` of `total` with `text` under the bar (again after `hide`)
    // and lets the box take its input; false once the user cancelled.
    bool show(long long done, long long total, const std::string& text);
    // Out of the way of a question or a message: the box, modal itself,
    // would take their input.
    void hide();

private:
    std::string m_title;
    std::unique_ptr<QProgressDialog> m_dialog;
};

}  // namespace rt::detail
