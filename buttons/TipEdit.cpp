#include "buttons/TipEdit.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "Kv.h"
#include "core/Error.h"
#include "db/Db.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMLE.h"
#include "gui/XbpPushButton.h"
#include "gui/XbpStatic.h"
#include "db/DbError.h"
#include "sys/Strings.h"
#include "sys/Text.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;

namespace {

constexpr const char* kTerminalFont = "10.Terminal";
constexpr std::size_t kStringWidth = 50;  // T_STRING, in bytes

// The tip dialog each thread shows now, so that stop() can cancel it; a thread
// asked to stop before its dialog opens does not open it.
struct OpenDialogs {
    std::mutex mutex;
    std::map<int, std::weak_ptr<rt::XbpWindow>> escTarget;
    std::map<int, bool> cancelled;
};

OpenDialogs& openDialogs()
{
    static OpenDialogs d;
    return d;
}

// Registers the part that takes Esc for the calling thread's open dialog;
// answers false when the thread was asked to stop.
bool registerDialog(const PartRef& escTarget)
{
    auto& d = openDialogs();
    std::lock_guard lock(d.mutex);
    int id = rt::ThreadID();
    if (d.cancelled[id]) return false;
    d.escTarget[id] = escTarget;
    return true;
}

void unregisterDialog()
{
    auto& d = openDialogs();
    std::lock_guard lock(d.mutex);
    d.escTarget.erase(rt::ThreadID());
}

void postClose(const std::weak_ptr<rt::XbpWindow>& dialog)
{
    if (PartRef d = dialog.lock()) rt::PostAppEvent(EVENT_CLOSE, {}, {}, d);
}

}  // namespace

void CancelTipDialogs(int threadId)
{
    auto& d = openDialogs();
    std::lock_guard lock(d.mutex);
    d.cancelled[threadId] = true;
    if (auto it = d.escTarget.find(threadId); it != d.escTarget.end())
        if (PartRef target = it->second.lock()) rt::PostAppEvent(EVENT_KEYBOARD, KEY_ESC, {}, target);
}

bool MakeHelp(std::string_view cToolFileName)
{
    Value structure = Value::list({
        Value::list({"PROG_NAME", "C", 15, 0}),
        Value::list({"T_STRING", "C", 50, 0}),
        Value::list({"T_MEMO ", "M", 10, 0}),
    });
    // The table's documented name carries the upper-case extension.
    rt::DbCreate(std::string(cToolFileName) + ".DBF", structure);
    return true;
}

namespace {

// The blanks a field of T_STRING cut short before a character of several
// bytes is padded with: fewer than that character has bytes. Files written
// before carry these blanks only; where a reader could take one of the text's
// own blanks for padding, the field is padded with NULs instead, which say
// where the text ends.
std::size_t paddingBefore(const std::string& head, const std::string& memo)
{
    std::size_t firstBytes = 0;
    if (!memo.empty()) rt::NextChar(memo, firstBytes);
    std::size_t pad = 0;
    while (pad + 1 < firstBytes && pad < head.size() && head[head.size() - 1 - pad] == ' ') ++pad;
    return pad;
}

}  // namespace

std::string StoredTipText(bool* damaged)
{
    std::string head = rt::FieldGet("T_STRING").text();
    std::string memo;
    try {
        memo = rt::FieldGet("T_MEMO").text();
    } catch (const rt::RuntimeError& e) {
        if (!damaged || e.genCode() != rt::dbcode::Corruption) throw;
        *damaged = true;
    }
    if (const std::size_t end = head.find_last_not_of('\0') + 1; end < head.size()) head.resize(end);
    else head.resize(head.size() - paddingBefore(head, memo));
    return rt::RTrim(head + memo);
}

void WriteTipText(const std::string& text)
{
    std::string head(rt::LeftBytes(text, kStringWidth));  // the whole characters that fit its bytes
    std::string rest = text.substr(head.size());
    const std::string padded = head + std::string(kStringWidth - head.size(), ' ');
    // A text that ends in the field is read back without its trailing blanks
    // anyway: blanks are only misread before a memo that begins with a
    // character of several bytes.
    if (!rest.empty() && paddingBefore(padded, rest) != kStringWidth - head.size()) {
        // Blank padding would lose a blank of the text: NULs, with room for one.
        if (head.size() == kStringWidth) rest.insert(0, 1, head.back()), head.pop_back();
        head.resize(kStringWidth, '\0');
    }
    std::vector<std::pair<std::string, Value>> fields{{"T_STRING", head}};
    // An empty memo stays untouched while the text fits the field; one that
    // cannot be read counts as not empty, so that it is written anew.
    bool memoEmpty = false;
    try {
        memoEmpty = rt::Empty(rt::FieldGet("T_MEMO"));
    } catch (const rt::RuntimeError& e) {
        if (e.genCode() != rt::dbcode::Corruption) throw;
    }
    if (!rt::Empty(Value(rest)) || !memoEmpty) fields.emplace_back("T_MEMO", rt::RTrim(rest));
    rt::FieldPutAll(fields);
}

bool ClaimFreeTipRecord()
{
    if (!rt::RLock()) return false;
    // The lock reads the record again: someone may have named it meanwhile.
    if (rt::Empty(rt::FieldGet("PROG_NAME"))) return true;
    rt::DbUnlock();
    return false;
}

bool TakeTipRecord(const std::string& key, std::string& text, bool& damaged)
{
    text.clear();
    damaged = false;
    rt::DbSelectArea(kTipAlias);
    rt::DbGoTop();
    rt::DbSeek(key, false);
    if (rt::Found() && rt::AllTrim(rt::FieldGet("PROG_NAME").text()) == key) {
        if (!rt::RLock()) return false;
        text = StoredTipText(&damaged);
        return true;
    }
    // A free record, else a new one; a free record someone else takes first is passed by.
    rt::DbGoTop();
    while (!rt::Eof() && !(rt::Empty(rt::FieldGet("PROG_NAME")) && ClaimFreeTipRecord())) rt::DbSkip();
    if (rt::Eof()) rt::DbAppend();  // locked before it is counted
    rt::FieldPut("PROG_NAME", key);
    return true;
}

void TipNotice(const std::string& text)
{
    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->title = kTipNoticeTitle;
    dlg->border = rt::XbpDialog::BorderDialog;
    dlg->maxButton = dlg->minButton = false;
    dlg->taskList = false;
    auto label = std::make_shared<rt::XbpStatic>();
    label->caption = text;
    label->options = XBPSTATIC_TEXT_WORDBREAK;
    auto ok = std::make_shared<rt::XbpPushButton>();
    ok->caption = "OK";
    ok->tabstop = true;
    std::weak_ptr<rt::XbpWindow> weakDlg = dlg;
    ok->activate = [weakDlg](const Value&, const Value&, rt::XbpWindow*) { postClose(weakDlg); };
    if (!registerDialog(ok)) return;

    const Size inner{360, 100};
    std::optional<rt::ModalDialog> modal;
    // Built in one trip to the GUI thread, so that the window appears whole, modal before it shows.
    rt::RunOnGui([&] {
        Size desk = rt::AppDesktop()->currentSize();
        Size outer = rt::XbpDialog::outerSizeFor(inner, *dlg);
        dlg->create(rt::AppDesktop(), rt::SetAppWindow(), Point{(desk.w - outer.w) / 2, (desk.h - outer.h) / 2},
                    outer, {}, false);
        auto da = dlg->drawingArea();
        label->create(da, {}, Point{15, 44}, Size{inner.w - 30, inner.h - 54});
        ok->create(da, {}, Point{(inner.w - 80) / 2, 10}, Size{80, 24});
        modal.emplace(dlg, rt::SetAppFocus());
        dlg->show();
    });
    rt::SetAppFocus(ok);
    // The box ends on its close, Esc or Enter, none of which reaches a part.
    modal->exec({.intercept = [](const rt::LoopEvent& ev) {
        return ev.nEvent == EVENT_CLOSE || ev.isKey(KEY_ESC) || ev.isKey(KEY_ENTER);
    }});
    unregisterDialog();
}

std::string TipEdit(const std::string& cText, int /*nChild*/)
{
    auto buffer = std::make_shared<std::string>(cText);  // what the text field's data link reads and writes
    auto edit = std::make_shared<bool>(true);

    // The parts are made on this thread so that their input comes to its queue.
    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->sysMenu = false;
    dlg->taskList = false;
    dlg->titleBar = false;
    std::weak_ptr<rt::XbpWindow> weakDlg = dlg;

    auto label = std::make_shared<rt::XbpStatic>();
    label->caption = "Enter the Tip for Item: " + rt::PadR(rt::FieldGet("PROG_NAME").text(), 15);
    label->options = XBPSTATIC_TEXT_VCENTER;

    auto mle = std::make_shared<rt::XbpMLE>();
    mle->editable = true;
    mle->dataLink = Value(rt::Block([buffer](const rt::Array& args) -> Value {
        if (!args.empty() && args[0].isText()) *buffer = args[0].text();
        return *buffer;
    }));
    mle->clipSiblings = true;
    mle->tabstop = true;
    mle->horizScroll = false;

    auto save = std::make_shared<rt::XbpPushButton>();
    save->caption = "SAVE";
    save->clipSiblings = true;
    save->tabstop = true;
    save->activate = [weakDlg](const Value&, const Value&, rt::XbpWindow*) { postClose(weakDlg); };

    auto cancel = std::make_shared<rt::XbpPushButton>();
    cancel->caption = "Cancel";
    cancel->clipSiblings = true;
    cancel->tabstop = true;
    cancel->activate = [weakDlg, edit](const Value&, const Value&, rt::XbpWindow*) {
        postClose(weakDlg);
        *edit = false;
    };

    if (!registerDialog(mle)) {
        rt::DbUnlock();
        return cText;
    }
    const rt::PresParams buttonFont{{XBP_PP_COMPOUNDNAME, kTerminalFont}};
    std::optional<rt::ModalDialog> modal;
    // Built in one trip to the GUI thread, so that the window appears whole, modal before it shows.
    rt::RunOnGui([&] {
        PartRef desktop = rt::AppDesktop();
        Size desk = desktop->currentSize();
        dlg->create(desktop, rt::SetAppWindow(), Point{desk.w / 2 - 188, desk.h / 2 - 95}, Size{376, 190},
                    {{XBP_PP_COMPOUNDNAME, kTerminalFont}}, false);
        auto da = dlg->drawingArea();
        da->setColorBG(GRA_CLR_BLACK);
        modal.emplace(dlg, rt::SetAppFocus());
        // White on the dialog's black: a static fills its own background unless told not to.
        label->create(da, {}, Point{10, 150}, Size{350, 20},
                      {{XBP_PP_FGCLR, GRA_CLR_WHITE}, {XBP_PP_BGCLR, SYSCLR_TRANSPARENT},
                       {XBP_PP_COMPOUNDNAME, "12.Arial Bold"}});
        mle->create(da, {}, Point{10, 40}, Size{350, 100},
                    {{XBP_PP_BGCLR, SYSCLR_EDITBG}, {XBP_PP_COMPOUNDNAME, kTerminalFont}, {27, 1}});
        mle->setData();
        save->create(da, da, Point{280, 10}, Size{80, 20}, buttonFont);
        cancel->create(da, da, Point{180, 10}, Size{80, 20}, buttonFont);
        dlg->show();
    });
    rt::SetAppFocus(mle);

    bool notSaved = false;
    for (;;) {
        modal->exec({.intercept = [&](const rt::LoopEvent& ev) {
            if (ev.isKey(KEY_ESC)) {
                *edit = false;
                return true;
            }
            // Enter on a button saves; in the text field it starts a new line.
            return ev.isKey(KEY_ENTER) && rt::SetAppFocus() != mle;
        }});
        unregisterDialog();
        if (!*edit) break;
        std::string why;
        try {
            if (!rt::DbStillAtName()) rt::dbError(rt::dbcode::Write, kTipTableGoneReason);
            if (rt::RLock())
                WriteTipText(mle->editBuffer());
            else
                notSaved = true;
            break;
        } catch (const rt::RuntimeError& e) {
            why = e.description();
        }
        // A full disk, say: the user's text is kept for another try.
        TipNotice(TipSaveFailedText(why));
        if (!registerDialog(mle)) break;  // asked to stop meanwhile
        rt::SetAppFocus(mle);
    }
    rt::DbUnlock();
    modal->end();
    if (notSaved) TipNotice(kTipNotSavedText);
    return cText;
}

}  // namespace kv
