// Message and confirmation boxes: modal dialogs sized to their message,
// centred over the application window, with a loop of their own. The call
// returns once the box is gone and the focus is back where it was.
//
// The button captions are the public caption variables CAP_OK ... CAP_NO
// (see KvLang), read when the box is built; reading them before KvLang has
// declared them is a run-time error. The message breaks lines at carriage
// returns and line feeds.
#pragma once

#include <optional>
#include <string>

#include "core/Value.h"
#include "gui/Events.h"

namespace kv {

// A warning icon, the message and one OK button. cJustify "L", "C" or "R"
// (any case). cFont a compound font name; without a point size the system
// message font's is put in front; empty: the system message font. Colour
// numbers for the box's text and background, NIL for the dialog's own.
void KvMsgBox(const std::string& cMessage, const std::string& cTitle = "", const std::string& cJustify = "L",
              const std::string& cFont = "", const rt::Value& nColorFG = {}, const rt::Value& nColorBG = {});

// Button sets for nButtons.
enum KvButtonSet {
    KV_BTN_OK = 0,
    KV_BTN_OKCANCEL = 1,
    KV_BTN_ABORTRETRYIGNORE = 2,
    KV_BTN_YESNOCANCEL = 3,
    KV_BTN_YESNO = 4,
    KV_BTN_RETRYCANCEL = 5,
};

// What closed a confirmation box.
enum KvBoxResult { KV_IDOK = 1, KV_IDCANCEL, KV_IDABORT, KV_IDRETRY, KV_IDIGNORE, KV_IDYES, KV_IDNO };

// The message with a set of buttons (default OK and Cancel; a number outside
// 0 to 5 takes the default set too) and an icon by nStyle: 16 error, 32
// question, 48 warning, 64 information, 0 (default) none; 65536 and 69632
// added are ignored. nStartButton picks the focused button: 0 the first,
// 256 the middle of three, anything else the last. Answers the button that
// closed it (KvBoxResult), nothing when Esc did. oOwner is not used: the box
// always belongs to the application window.
std::optional<int> KvConfirmBox(const rt::PartRef& oOwner, const std::string& cMessage,
                                const std::string& cTitle = "", int nButtons = KV_BTN_OKCANCEL, int nStyle = 0,
                                int nStartButton = 0, const std::string& cJustify = "L",
                                const std::string& cFont = "", const rt::Value& nColorFG = {},
                                const rt::Value& nColorBG = {});

}  // namespace kv
