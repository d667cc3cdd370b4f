#include "buttons/KvToolHelp.h"

#include <pthread.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Kv.h"
#include "buttons/TipEdit.h"
#include "core/Error.h"
#include "db/Db.h"
#include "db/DbError.h"
#include "gra/Gra.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpComboBox.h"
#include "gui/XbpDialog.h"
#include "gui/XbpSLE.h"
#include "gui/XbpStatic.h"
#include "gui/XbpToggleButton.h"
#include "sys/Files.h"
#include "sys/Paths.h"
#include "sys/SetAside.h"
#include "sys/Strings.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;
using rt::Value;
using WeakPart = std::weak_ptr<rt::XbpWindow>;

namespace toolhelp {

double MonotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {
constexpr int kWrapWidth = 40;
// In order of preference.
constexpr std::string_view kBreakChars = "\r ,.?;:+->)}|\\/*";

bool startsWithCrLf(std::string_view s) { return s.size() >= 2 && s[0] == '\r' && s[1] == '\n'; }

std::string withoutCrLf(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}
}  // namespace

// Walks the text once: a long tip (a pasted page) must not cost the time of
// its length for each of its lines.
std::vector<std::string> Wrap(std::string_view textIn)
{
    std::vector<std::string> lines;
    std::string_view text = textIn;  // what is left to break
    for (;;) {
        const std::size_t width = rt::Left(text, kWrapWidth).size();  // bytes of 40 characters
        if (width >= text.size()) break;                               // 40 characters or fewer left
        const std::string_view head = text.substr(0, width);
        std::size_t brk = width;  // the line is the first brk bytes
        for (char c : kBreakChars) {
            if (auto at = head.rfind(c); at != std::string_view::npos) {
                brk = at + 1;
                break;
            }
        }
        // A break on a CR LF pair ends the line before the first pair of the line instead.
        if (text[brk - 1] == '\r' && text[brk] == '\n') {
            std::size_t pair = text.substr(0, width + 1).find("\r\n");
            if (pair < width) brk = pair;
        }
        const std::string_view part = text.substr(0, brk);
        if (!rt::Empty(Value(rt::AllTrim(part)))) lines.push_back(withoutCrLf(part));
        text.remove_prefix(brk);
        if (startsWithCrLf(text)) {
            text.remove_prefix(2);
            while (startsWithCrLf(text)) {
                lines.emplace_back(" ");
                text.remove_prefix(2);
            }
        }
    }
    if (!rt::Empty(Value(std::string(text)))) lines.push_back(withoutCrLf(text));
    return lines;
}

}  // namespace toolhelp

namespace {

constexpr int kPollHundredths = 20;
constexpr double kSiblingHopSeconds = 0.5;  // fixed, whatever the sensitivity
constexpr int kEventLikeClick = EVENT_USER + 12;
constexpr const char* kDefaultTable = "KTOOL";
constexpr const char* kAlias = kTipAlias;
// A table's smallest file: its header, one field and the end of the fields.
// A shorter one holds no tip (a start stopped before it was made whole).
constexpr std::uint64_t kSmallestTable = 32 + 32 + 1;
constexpr const char* kTipFont = "9.Arial";
constexpr int kTipPaletteSlot = 16;
constexpr rt::Rgb kTipColor{255, 255, 210};

// The same control, and one that still exists.
bool Same(const WeakPart& a, const WeakPart& b) { return !a.expired() && !a.owner_before(b) && !b.owner_before(a); }

bool Alive(const PartRef& p) { return p && p->status() == XBP_STAT_CREATE; }

}  // namespace

namespace toolhelp {

// The order of the tests is the decision: a gone part, a click, the editor
// key, the blocked part, then motion, paint and the rest.
PollAction DecidePoll(const PollState& st, const PollSeen& seen, double now)
{
    PollAction a;
    // A tip whose control went away goes too.
    a.hide = st.tipShown && seen.lastTipGone;
    // A tip left behind by its control (its window moved, say, with the
    // pointer still) goes; the pointer's next move counts as an arrival.
    if (st.tipShown && seen.lastTipMoved && !seen.lastTipGone) {
        a.hide = true;
        a.lastMotion = PollPick::None;
        return a;
    }
    if (seen.gone) {
        if (seen.nEvent != 0) {
            a.lastMotion = PollPick::None;
            a.hide = true;
        }
        return a;
    }
    if (seen.nEvent == EVENT_LBCLICK || seen.nEvent == kEventLikeClick) {
        a.blocked = PollPick::Target;
        a.hide = true;
        return a;
    }
    if (seen.nEvent == EVENT_KEYBOARD && seen.key == KEY_CTRL_ALT_E) {
        // One keystroke opens the editor once, even when the GUI thread takes
        // nothing newer after the editor closes.
        a.edit = seen.taken != st.editKeyTaken;
        // A tip window stays above every window: left up, it would cover the
        // editor (its buttons, say) for as long as the editor is open.
        if (a.edit && st.tipShown) a.hide = true;
        return a;
    }
    if (seen.targetBlocked) return a;
    if (seen.nEvent == EVENT_MOTION) {
        a.blocked = PollPick::None;
        if (seen.onLastMotion) {
            if (st.restPos && *st.restPos == seen.pos)
                a.show = now - st.restSince > st.sensitivity;
            else
                a.restart = true;
        } else if (seen.besideLastTip && !seen.onLastTip) {
            // Straight on to a sibling of the last tipped control: its tip
            // shows at once while the last one went away just now.
            a.hide = true;
            a.lastMotion = PollPick::Control;
            a.restart = true;
            const double hiddenAt = st.tipShown ? now : st.tipHiddenAt;
            a.show = hiddenAt > 0 && now - hiddenAt <= kSiblingHopSeconds && !seen.controlHasFocus;
        } else {
            a.lastMotion = PollPick::Control;
            a.restart = true;
            a.hide = true;
        }
    } else if (seen.nEvent != EVENT_PAINT) {
        // A paint is a notification, passed over. The tip window never takes
        // the focus, so a focus change is the user's doing and hides the tip.
        if (seen.onLastTip) a.blocked = PollPick::Control;
        a.lastMotion = PollPick::None;
        a.hide = true;
    }
    return a;
}

}  // namespace toolhelp

namespace {

// GUI thread: a part's position on the desktop, from its own bottom-left corner.
Point calcAbsolutePosition(const PartRef& part)
{
    Point abs = part->currentPos();
    if (part->isDerivedFrom("XbpComboBox")) {
        auto combo = std::dynamic_pointer_cast<rt::XbpComboBox>(part);
        if (combo && combo->type != XBPCOMBO_SIMPLE) abs.y += part->currentSize().h - 20;
    }
    PartRef desktop = rt::AppDesktop();
    for (PartRef p = part; p && p != desktop;) {
        p = p->setParent();
        if (!p) break;
        Point pp = p->currentPos();
        // A dialog's position is its outer corner; its children are placed
        // from its client area's, inside the window manager's frame.
        if (auto dialog = std::dynamic_pointer_cast<rt::XbpDialog>(p)) {
            const Point inside = dialog->clientOrigin();
            pp.x += inside.x;
            pp.y += inside.y;
        }
        abs.x += pp.x;
        abs.y += pp.y;
    }
    return abs;
}

bool EndsWithNoCase(const std::string& s, std::string_view end)
{
    return s.size() >= end.size() && rt::Upper(std::string_view(s).substr(s.size() - end.size())) == rt::Upper(end);
}

// Told once per thread: a damaged table would otherwise repeat it every poll.
void reportTableError(const rt::RuntimeError& e)
{
    thread_local bool told = false;
    if (told) return;
    told = true;
    std::fprintf(stderr, "KvToolHelp: tip table: %s\n", e.what());
}

}  // namespace

// What a tip for a control depends on, read on the GUI thread.
struct KvToolHelp::PartFacts {
    bool alive = false;
    bool tagged = false;  // helpLink holds a ToolHelpLabel
    bool hasKey = false;  // cargo holds a text
    std::string key;
    bool isSLE = false, sleEditable = true;
    bool isRadio = false, isCheck = false, state = false;
    bool isCombo = false, isDialog = false, isPushButton = false, inKvPushButton = false;
    Point absPos;
};

// What a poll learnt about the GUI thread's last event, read on the GUI thread.
struct KvToolHelp::Seen {
    long long taken = -1;    // the GUI thread's event count with that event taken
    int nEvent = 0;
    Value mp1;
    bool gone = false;       // the event's part no longer exists
    WeakPart target;         // a drawing area stands for its dialog
    WeakPart climbed;        // statics climbed past
    WeakPart climbedParent;
    bool climbedHasFocus = false;
    bool lastTipAlive = false;
    WeakPart lastTipParent;
    bool lastTipShowing = false;  // read only while a tip is up
    Point lastTipAt;
    PartFacts climbedFacts;  // for motion only: what a tip for it would need
};

void KvToolHelp::readFacts(const PartRef& part, PartFacts& f)
{
    if (!Alive(part)) return;
    f.alive = true;
    auto label = part->helpLink.as<rt::Object>();
    f.tagged = label && label->isDerivedFrom("ToolHelpLabel");
    if (part->cargo.isText()) {
        f.hasKey = true;
        f.key = part->cargo.text();
    }
    if (auto sle = std::dynamic_pointer_cast<rt::XbpSLE>(part)) {
        f.isSLE = true;
        f.sleEditable = sle->editable;
    }
    f.isRadio = part->isDerivedFrom("XbpRadioButton");
    f.isCheck = part->isDerivedFrom("XbpCheckBox");
    if (f.isRadio || f.isCheck) {
        if (auto toggle = std::dynamic_pointer_cast<rt::XbpToggleButton>(part)) f.state = toggle->editBuffer();
    }
    f.isCombo = part->isDerivedFrom("XbpComboBox");
    f.isDialog = part->isDerivedFrom("XbpDialog");
    f.isPushButton = part->isDerivedFrom("XbpPushButton");
    PartRef p = part;
    for (int up = 0; up < 3 && p; ++up, p = p->setParent())
        if (p->isDerivedFrom("KvPushButton")) f.inKvPushButton = true;
    f.absPos = calcAbsolutePosition(part);
}

std::shared_ptr<KvToolHelp> KvToolHelp::New(std::string_view toolFileName)
{
    return std::make_shared<KvToolHelp>(toolFileName);
}

KvToolHelp::KvToolHelp(std::string_view toolFileName)
    : producerID(rt::ThreadID()), ToolFileName(toolFileName.empty() ? kDefaultTable : std::string(toolFileName))
{
}

KvToolHelp::~KvToolHelp() = default;

void KvToolHelp::stop()
{
    rt::Thread::stop();
    if (int id = threadID()) CancelTipDialogs(id);
}

KvToolHelp::TipView KvToolHelp::tipView() const
{
    std::lock_guard lock(m_viewMutex);
    return m_view;
}

void KvToolHelp::publish(TipView view)
{
    std::lock_guard lock(m_viewMutex);
    view.count = m_view.count + (view.shown ? 1 : 0);
    m_view = std::move(view);
}

void KvToolHelp::atStart(const Value&)
{
    pthread_setname_np(pthread_self(), "KvToolHelp");
    m_seen.reset();
    lTipIsShown = false;
    oLastMotionXBP.reset();
    aLastMotionPos.reset();
    nLastTipTime = toolhelp::MonotonicSeconds();
    // Without the table, tips from it and the editor are off; fixed texts still show.
    m_tableOpen = openTable();
}

bool KvToolHelp::openTable()
{
    const std::string& name = ToolFileName;
    // The file an error is about (the index, say, or the memo), where it names one.
    auto fileOf = [&](const rt::RuntimeError& e) {
        const std::string& op = e.operation();
        const bool names = op.find_first_of("/.") != std::string::npos;
        return names ? op.substr(op.rfind('/') + 1) : name + ".DBF";
    };
    auto unusable = [&](const rt::RuntimeError& e) {
        reportTableError(e);
        const std::string file = fileOf(e);
        TipNotice("The tip table file " + file + " cannot be used (" + e.description() +
                  "). Tips from it are off until the program starts again.");
        return false;
    };
    try {
        std::vector<rt::DirEntry> found = rt::ListDirectory(name + ".DBF");
        std::string keptAs;
        if (found.size() == 1 && found.front().size < kSmallestTable) {
            // It holds no tip: kept aside, not thrown away, and made anew.
            auto native = rt::ToNative(name + ".DBF");
            if (int e = native ? rt::SetAside(*native, keptAs) : ENOENT; e != 0)
                rt::dbError(rt::dbcode::Create, "the table is incomplete and cannot be set aside", name + ".DBF", e);
        }
        if (!rt::File(name + ".DBF")) {
            MakeHelp(name);
            createIndex();
        }
        if (!keptAs.empty())
            TipNotice("The tip table " + name + ".DBF was incomplete and holds no tips; it was made anew. "
                      "The incomplete file is kept as " + keptAs + ".");
    } catch (const rt::RuntimeError& e) {
        return unusable(e);
    }
    // Beside a sound table, a missing or damaged memo or index is made again.
    bool memoTried = false, indexMade = false;
    m_notWritable.clear();
    for (;;) {
        try {
            rt::DbUseArea(false, {}, name, kAlias, true, !m_notWritable.empty());
        } catch (const rt::RuntimeError& e) {
            // Another user's table, or one on a read-only disk: its tips still
            // show; the editor tells why they cannot be changed.
            if (m_notWritable.empty() && (e.osCode() == EACCES || e.osCode() == EROFS)) {
                m_notWritable = TipTableReadOnlyText(fileOf(e), std::strerror(e.osCode()));
                std::fprintf(stderr, "KvToolHelp: tip table: %s; opened for reading only\n", e.what());
                continue;
            }
            if (memoTried || !EndsWithNoCase(e.operation(), ".dbt")) return unusable(e);
            memoTried = true;
            // The memo is made anew only once the table in exclusive use shows
            // it damaged: others may have it open and be writing to it.
            std::string keptAs;
            try {
                if (rt::DbRenewMemo(name, keptAs)) {
                    const std::string kept = keptAs.empty() ? "" : "the damaged memo was kept as " + keptAs + "; ";
                    std::fprintf(stderr, "KvToolHelp: tip table: %s; %sthe memo texts start empty\n", e.what(),
                                 kept.c_str());
                    TipNotice("The memo file of the tip table " + name + ".DBF could not be used (" + e.description() +
                              "); it was made anew, " + kept + "and every tip keeps its first 50 characters.");
                }
            } catch (const rt::RuntimeError& again) {
                // In use elsewhere: nothing confirmed, nothing replaced; the shared open is tried once more.
                if (again.genCode() != rt::dbcode::Open) return unusable(again);
            }
            continue;
        }
        try {
            rt::DbSetIndex(name);
        } catch (const rt::RuntimeError& e) {
            rt::DbCloseArea();
            if (indexMade) return unusable(e);
            indexMade = true;
            try {
                createIndex();
            } catch (const rt::RuntimeError& again) {
                return unusable(again);
            }
            std::fprintf(stderr, "KvToolHelp: tip table: %s; the index was made again from the table\n", e.what());
            continue;
        }
        try {
            tellDamagedTips();
        } catch (const rt::RuntimeError& e) {
            reportTableError(e);
        }
        return true;
    }
}

// Tips whose memo text cannot be read keep their first 50 characters; the
// user learns which, once, when the table opens.
void KvToolHelp::tellDamagedTips()
{
    std::string keys;
    for (rt::DbGoTop(); !rt::Eof(); rt::DbSkip()) {
        bool damaged = false;
        (void)StoredTipText(&damaged);
        std::string key = rt::AllTrim(rt::FieldGet("PROG_NAME").text());
        if (!damaged || !m_toldDamaged.insert(key).second) continue;
        keys += (keys.empty() ? "" : ", ") + key;
    }
    if (!keys.empty()) TipNotice(kTipDamagedText + keys);
}

void KvToolHelp::createIndex()
{
    rt::DbUseArea(true, {}, ToolFileName, kAlias, false, false);
    Value key = Value(rt::Block([](const rt::Array&) { return rt::FieldGet("PROG_NAME"); }));
    try {
        rt::DbCreateIndex(ToolFileName, "PROG_NAME", key);
    } catch (const rt::RuntimeError&) {
        rt::DbCloseArea();
        throw;
    }
    rt::DbCloseArea();
}

void KvToolHelp::execute(const Value& lDefault)
{
    lShowDefault = lDefault.isLogical() && lDefault.logical();
    double nLastMotionTime = 0;
    while (!stopping()) {
        pause(kPollHundredths);
        if (stopping()) break;
        poll(nLastMotionTime);
    }
    hideTip();
}

void KvToolHelp::atEnd(const Value&)
{
    rt::DbCloseAll();
    m_tableOpen = false;
}

// Waits out the interval in one wait, which a stop request ends. Input meant
// for the tip window lands on this thread's queue; it is taken and dropped so
// that it does not pile up. A press on the tip counts as a click on its
// control: a tip may cover the controls below its own, and the user clicks it
// away to reach them.
void KvToolHelp::pause(int hundredths)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(hundredths * 10);
    Value mp1, mp2;
    PartRef target;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        if (left <= 0 || stopping()) break;
        // Rounded up: a wait cut short by the rounding would cost a second wake for the rest.
        const int nEvent = rt::AppEvent(mp1, mp2, target, int((left + 9999) / 10000));
        if (nEvent == 0) break;
        const bool press = nEvent == EVENT_LBDOWN || nEvent == EVENT_RBDOWN || nEvent == EVENT_LBDBLCLICK;
        if (press && lTipIsShown && target && target == oTip) {
            // Kept away while the pointer stays where it was when the tip came.
            oBlockedXBP = m_seen && !m_seen->target.expired() ? m_seen->target : oLastTipXBP;
            hideTip();
        }
        target.reset();
    }
}

void KvToolHelp::look(Seen& s)
{
    Value mp2;
    PartRef raw;
    // The count must be the one of the event read: an event taken between
    // the two would otherwise be seen again as new at the next poll.
    do {
        s.taken = rt::EventsTaken(producerID);
        s.nEvent = rt::LastAppEvent(s.mp1, mp2, raw, producerID);
    } while (rt::EventsTaken(producerID) != s.taken);
    const int nEvent = s.nEvent;
    const WeakPart lastTip = oLastTipXBP;
    const bool tipUp = lTipIsShown;
    // What the poll needs about its control, read in one trip so that it is one moment's view.
    rt::RunOnGui([&] {
        PartRef target = std::move(raw);  // the last strong reference dies on the GUI thread
        if (PartRef tip = lastTip.lock(); Alive(tip)) {
            s.lastTipAlive = true;
            s.lastTipParent = tip->setParent();
            if (tipUp) {
                s.lastTipShowing = tip->isVisible();
                s.lastTipAt = calcAbsolutePosition(tip);
            }
        }
        if (!Alive(target)) {
            s.gone = true;
            return;
        }
        if (target->isDerivedFrom("XbpIWindow"))
            if (PartRef dialog = target->setParent()) target = dialog;
        s.target = target;
        PartRef c = target;
        while (c && c->isDerivedFrom("XbpStatic")) c = c->setParent();
        s.climbed = c;
        if (c) {
            s.climbedParent = c->setParent();
            s.climbedHasFocus = c == rt::SetAppFocus();
            // Read now rather than in a second trip should this poll show a tip.
            if (nEvent == EVENT_MOTION) readFacts(c, s.climbedFacts);
        }
    });
}

void KvToolHelp::poll(double& nLastMotionTime)
{
    // While the GUI thread takes nothing new and no tip is up, what the last
    // look read still holds: the poll then costs the GUI thread nothing.
    const long long taken = rt::EventsTaken(producerID);
    if (!m_seen || m_seen->taken != taken || lTipIsShown) {
        auto fresh = std::make_unique<Seen>();
        look(*fresh);
        m_seen = std::move(fresh);
    }
    const Seen& s = *m_seen;
    // Until the GUI thread takes something new, the pointer is where the
    // event left it, not on the control that moved away from under it.
    if (s.taken == m_leftBehindAt && !lTipIsShown) return;
    toolhelp::PollSeen seen;
    seen.taken = s.taken;
    seen.nEvent = s.nEvent;
    if (s.nEvent == EVENT_KEYBOARD) seen.key = s.mp1.toInt();
    if (s.nEvent == EVENT_MOTION) rt::PointFrom(s.mp1, seen.pos);
    seen.gone = s.gone;
    seen.lastTipGone = !s.lastTipAlive;
    seen.lastTipMoved = lTipIsShown && (!s.lastTipShowing || s.lastTipAt != m_tipFor);
    seen.targetBlocked = Same(oBlockedXBP, s.target);
    seen.onLastMotion = Same(oLastMotionXBP, s.climbed);
    seen.onLastTip = Same(s.climbed, oLastTipXBP);
    seen.besideLastTip = s.lastTipAlive && Same(s.climbedParent, s.lastTipParent);
    seen.controlHasFocus = s.climbedHasFocus;
    const toolhelp::PollState state{lTipIsShown, aLastMotionPos, nLastMotionTime, nLastTipTime, nTipSensitivity,
                                    m_editKeyTaken};
    const double now = toolhelp::MonotonicSeconds();
    const toolhelp::PollAction a = toolhelp::DecidePoll(state, seen, now);

    const auto pick = [&](toolhelp::PollPick p, WeakPart& slot) {
        if (p == toolhelp::PollPick::None) slot.reset();
        else if (p == toolhelp::PollPick::Target) slot = s.target;
        else if (p == toolhelp::PollPick::Control) slot = s.climbed;
    };
    if (a.hide) hideTip();
    if (a.hide && seen.lastTipMoved) m_leftBehindAt = s.taken;
    pick(a.lastMotion, oLastMotionXBP);
    pick(a.blocked, oBlockedXBP);
    if (a.restart) {
        aLastMotionPos = seen.pos;
        nLastMotionTime = now;
    }
    if (a.edit) {
        m_editKeyTaken = s.taken;
        editTip();
    }
    if (a.show) {
        m_pollFacts = &s.climbedFacts;  // what the look read about the control
        m_pollFactsOf = s.climbed;
        showTip();
        m_pollFacts = nullptr;
        m_pollFactsOf.reset();
    }
}

void KvToolHelp::showTip()
{
    if (lTipIsShown) return;
    m_requestedAt = std::chrono::steady_clock::now();
    DisplayToolTip(oLastMotionXBP);
    oLastTipXBP = oLastMotionXBP;
    oBlockedXBP.reset();
}

void KvToolHelp::hideTip()
{
    if (!lTipIsShown) return;
    if (oTip) {
        oTip->hide();
        oTip->destroy();
    }
    oTip.reset();
    lTipIsShown = false;
    nLastTipTime = toolhelp::MonotonicSeconds();
    publish({});
}

void KvToolHelp::editTip() { EditTheTip(oLastMotionXBP); }


// What the editor saved into a table no longer at its name would be lost
// with it, and its tips are no longer the ones the name holds.
bool KvToolHelp::tableStillHere()
{
    if (!m_tableOpen) return false;
    rt::DbSelectArea(kAlias);
    if (rt::DbStillAtName()) return true;
    m_tableOpen = false;
    rt::DbCloseArea();
    std::fprintf(stderr, "KvToolHelp: tip table: %s.DBF is no longer the file of that name; closed\n",
                 ToolFileName.c_str());
    TipNotice(TipTableGoneText(ToolFileName + ".DBF"));
    return false;
}

std::string KvToolHelp::tableText(const std::string& key)
{
    try {
        if (!tableStillHere()) return " ";
        rt::DbGoTop();
        rt::DbSeek(key, false);
        if (rt::Found() && rt::AllTrim(rt::FieldGet("PROG_NAME").text()) == rt::AllTrim(key)) {
            bool damaged = false;
            std::string text = StoredTipText(&damaged);
            if (damaged && m_toldDamaged.insert(rt::AllTrim(key)).second) TipNotice(kTipDamagedText + rt::AllTrim(key));
            return text;
        }
    } catch (const rt::RuntimeError& e) {
        reportTableError(e);
    }
    return " ";
}

std::string KvToolHelp::tipText(const PartFacts& f)
{
    auto toggleText = [&]() -> std::string {
        if (f.isRadio) return f.state ? toolhelp::kRadioMarked : toolhelp::kRadioUnmarked;
        return f.state ? toolhelp::kCheckChecked : toolhelp::kCheckUnchecked;
    };
    if (f.tagged) {
        if (f.isSLE && !f.sleEditable) return toolhelp::kNotEditable;
        if (f.isRadio || f.isCheck) return toggleText();
        if (f.hasKey) return tableText(f.key);
        return " ";
    }
    if (lShowDefault) {
        if (f.isDialog) return "";
        if (f.isCombo) return toolhelp::kComboDefault;
        if (f.isSLE && !f.sleEditable) return toolhelp::kAutomaticDefault;
        if (f.isPushButton || f.inKvPushButton) return toolhelp::kButtonDefault;
        if (f.isRadio || f.isCheck) return toggleText();
    }
    return " ";
}

void KvToolHelp::DisplayToolTip(const WeakPart& part)
{
    PartFacts f;
    if (m_pollFacts && Same(m_pollFactsOf, part))
        f = *m_pollFacts;
    else
        rt::RunOnGui([&] { readFacts(part.lock(), f); });
    if (!f.alive) {
        lTipIsShown = false;
        return;
    }
    const std::string text = tipText(f);
    if (rt::Empty(Value(text))) {
        lTipIsShown = false;
        return;
    }
    const Point at{f.absPos.x + 20, f.absPos.y - 15};

    // Made here so that the tip's input comes to this thread, not to the GUI's queue.
    auto tip = std::make_shared<rt::XbpStatic>();
    tip->options = 8;
    oTip = tip;
    TipView view;
    PartRef desktop = rt::AppDesktop();
    tip->create(desktop, desktop, at, Size{0, 0}, {}, false);
    // Drawing on the window's presentation space is GUI-thread work.
    rt::RunOnGui([&] { PaintTheTip(text); });
    tip->show();
    m_tipFor = f.absPos;
    view.window = tip;
    view.pos = tip->currentPos();
    view.size = tip->currentSize();
    view.shown = true;
    view.text = text;
    view.lines = toolhelp::Wrap(text);
    view.requestedAt = m_requestedAt;
    view.paintedAt = std::chrono::steady_clock::now();
    lTipIsShown = true;
    publish(std::move(view));
}

void KvToolHelp::PaintTheTip(const std::string& text)
{
    const Size desk = rt::AppDesktop()->currentSize();
    const Point oldPos = oTip->currentPos();

    rt::PresSpaceRef ps = oTip->lockPS();
    const std::vector<std::string> lines = toolhelp::Wrap(text);
    auto font = std::make_shared<rt::XbpFont>(ps);
    font->create(kTipFont);
    rt::GraSetFont(ps, font);
    Size size{0, 0};
    int nHeight = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto box = rt::GraQueryTextBox(ps, rt::AllTrim(lines[i]));
        const int width = int(box[2].x - box[0].x);
        const int height = int(box[0].y - box[1].y);
        size.w = std::max(size.w, width + 8);
        if (i == 0) {
            size.h = height + 4;
            nHeight = size.h - 4;
        } else {
            size.h += height;
        }
    }
    oTip->unlockPS();
    oTip->setSize(size, false);

    const int x = oldPos.x + size.w > desk.w - 5 ? desk.w - size.w - 5 : oldPos.x;
    int y = oldPos.y - nHeight * int(lines.size() > 0 ? lines.size() - 1 : 0);
    if (y < 6) y = 6;
    oTip->setPos({x, y}, false);

    ps = oTip->lockPS();
    rt::GraSetFont(ps, font);
    ps->setColorIndex(kTipPaletteSlot, kTipColor);
    rt::GraSetAttrArea(ps, rt::GraAreaAttr{kTipPaletteSlot});
    rt::GraBox(ps, {0, 0}, {size.w - 1, size.h - 1}, rt::GRA_OUTLINEFILL, 6, 6);
    int baseline = size.h - nHeight;
    for (const std::string& line : lines) {
        rt::GraStringAt(ps, {4, baseline}, line);
        baseline -= nHeight;
    }
    oTip->unlockPS();
}

void KvToolHelp::EditTheTip(const std::weak_ptr<rt::XbpWindow>& part)
{
    if (part.expired()) return;
    PartFacts f;
    rt::RunOnGui([&] { readFacts(part.lock(), f); });
    if (!f.alive || !f.tagged) return;
    if ((f.isSLE && !f.sleEditable) || f.isRadio || f.isCheck) return;
    if (!f.hasKey || !m_tableOpen) return;
    try {
        if (!tableStillHere()) return;
    } catch (const rt::RuntimeError& e) {
        reportTableError(e);
        return;
    }
    if (!m_notWritable.empty()) {
        TipNotice(m_notWritable);
        return;
    }
    const std::string& cSeek = f.key;
    // Stored cut short, the key would never be found again: each edit would
    // add a record, and the text typed would never show.
    if (cSeek.size() > kTipKeyWidth) {
        TipNotice(TipKeyTooLongText(cSeek));
        return;
    }

    std::string text;
    bool damaged = false;
    try {
        if (!TakeTipRecord(cSeek, text, damaged)) {
            TipNotice(kTipLockedText);
            return;
        }
    } catch (const rt::RuntimeError& e) {
        rt::DbUnlock();
        TipNotice(TipNotEditableText(e.description()));
        return;
    }
    // A damaged tip opens with what could be read, to be written anew.
    if (damaged && m_toldDamaged.insert(cSeek).second) TipNotice(kTipDamagedText + cSeek);
    ++m_editorsOpened;
    TipEdit(text, 0);
}

}  // namespace kv
