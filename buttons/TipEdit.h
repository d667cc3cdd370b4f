// The tip table and its editor.
//
// The table (alias "TIP"): PROG_NAME C15 the tip key, T_STRING C50 the first 50
// characters of the text, T_MEMO M the rest of it; indexed on PROG_NAME. A
// record with an empty key is free for the next new key.
//
// TipEdit runs on the thread that calls it (the tooltip thread) with a loop of
// its own: its dialog is application-modal, SAVE, Enter outside the text field
// or closing the dialog save, Cancel and Esc do not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

// Creates the tip table <cToolFileName>.DBF (and its memo file) without an index.
bool MakeHelp(std::string_view cToolFileName);

// Edits the text of the current record of the "TIP" area, which the caller has
// locked; saves it when the edit is not cancelled and the record lock holds,
// tells the user when it does not, and releases the lock. A save the table
// fails is told with its reason and the editor stays open with the text.
// Returns cText as given; nChild is not used.
std::string TipEdit(const std::string& cText, int nChild = 0);

inline constexpr const char* kTipAlias = "TIP";

// The stored text of the current "TIP" record: T_STRING then T_MEMO, trailing
// blanks removed. With `damaged`, a memo that cannot be read gives the first
// part alone and sets it; without, it is an error.
std::string StoredTipText(bool* damaged = nullptr);

// Writes a text into the current "TIP" record, which the caller holds locked,
// in one write of the record, so that no stop half-way leaves a tip whose
// beginning is new and whose rest is old. A damaged memo is written anew.
void WriteTipText(const std::string& text);

// Locks the current "TIP" record when it is still free once locked (the lock
// reads it again); otherwise leaves it unlocked and answers false.
bool ClaimFreeTipRecord();

// Makes the record of the key current and locked, for the editor: the key's
// own record with its stored text (`damaged` when its memo cannot be read),
// else a free record that is still free once locked, else a new one, given
// the key at once. False when the key's own record is held by someone else;
// an error of the table otherwise.
bool TakeTipRecord(const std::string& key, std::string& text, bool& damaged);

// Shows a modal message of the tip editor on the calling thread and waits for OK.
void TipNotice(const std::string& text);

// Cancels the tip editor or message that thread threadId shows, or is about
// to show: an open one closes as by Esc, a later one does not open.
void CancelTipDialogs(int threadId);

// What the user is told when a tip's record is held by someone else.
inline constexpr const char* kTipLockedText =
    "This tip is being edited elsewhere. Please try again later; nothing was changed.";
inline constexpr const char* kTipNotSavedText = "The tip could not be saved: its record is held by someone else.";
// What the user is told when the table fails for another reason, with the reason.
inline std::string TipNotEditableText(const std::string& why)
{
    return "The tip cannot be edited (" + why + "); no tip was changed.";
}
inline std::string TipSaveFailedText(const std::string& why)
{
    return "The tip could not be saved (" + why + "); it is unchanged. Your text stays in the editor.";
}
// What the user is told when a control's tip key does not fit the table's key field.
inline constexpr std::size_t kTipKeyWidth = 15;  // PROG_NAME, in bytes
inline std::string TipKeyTooLongText(const std::string& key)
{
    return "The tip key \"" + key + "\" is too long for the tip table (at most " + std::to_string(kTipKeyWidth) +
           " characters, fewer with letters beyond ASCII): its tip could not be found again, so none was made.";
}
inline std::string TipTableGoneText(const std::string& file)
{
    return "The tip table file " + file + " was moved, replaced or removed while the program ran; "
           "tips from it are off until the program starts again.";
}
inline constexpr const char* kTipTableGoneReason = "the tip table file was moved, replaced or removed meanwhile";
inline std::string TipTableReadOnlyText(const std::string& file, const std::string& why)
{
    return "Tips cannot be edited here: the tip table file " + file + " cannot be written (" + why + ").";
}
inline constexpr const char* kTipNoticeTitle = "Tip Editor";
// What the user is told about tips whose memo text cannot be read (their keys follow).
inline constexpr const char* kTipDamagedText =
    "The memo file of the tips is damaged: these tips lost their end and show their first 50 characters. "
    "Press Ctrl+Alt+E over a control to write its tip anew. Damaged: ";

}  // namespace kv
