// KvToolHelp: the tooltip thread. Every 0.2 seconds it looks at the event the
// GUI thread took last and decides whether the pointer rests on a tagged
// control (see ToolHelpLabel.h), whether a tip must be shown or hidden, or
// whether Ctrl+Alt+E asks for the tip editor (TipEdit.h). The tip texts live
// in the tip table, <ToolFileName>.DBF in the current folder, which the thread
// creates when it is missing and keeps open in its own work area.
//
// Parts hand their work to the GUI thread themselves; what the thread needs
// to know about the control under the pointer is read there in one trip per
// poll (RunOnGui), and the tip is painted there. It holds the controls it
// remembers weakly, so a control destroyed meanwhile is skipped.
//
//   auto help = kv::KvToolHelp::New();   // on the GUI thread, after the main window shows
//   help->start();
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "buttons/ToolHelpLabel.h"
#include "gui/Geometry.h"
#include "gui/Thread.h"
#include "gui/XbpWindow.h"

namespace kv {

class KvToolHelp : public rt::Thread {
    RT_CLASS(KvToolHelp, rt::Thread)

public:
    // Make it on the thread whose events it is to watch; an empty name is "KTOOL".
    static std::shared_ptr<KvToolHelp> New(std::string_view toolFileName = {});
    explicit KvToolHelp(std::string_view toolFileName = {});
    ~KvToolHelp() override;

    // Settings: set them before start().
    int producerID = 0;            // the watched thread, the one that made the object
    double nTipSensitivity = 0.5;  // seconds the pointer must rest before a tip shows
    std::string ToolFileName;      // base name of the tip table, without extension

    // start(lDefault): with true, controls without a tip key get built-in texts by class.

    // Run on the tooltip thread (the polling loop calls them).
    void showTip();
    void hideTip();
    void editTip();

    // Ends the polling loop (an open tip editor is cancelled); the thread then
    // hides its tip and closes its table. The product never stops it: the
    // thread lives until the runtime ends it with the process. The GUI thread
    // must keep taking events until active() turns false, as the thread asks
    // it for help.
    void stop() override;

    // What the tip window shows now; readable from any thread.
    struct TipView {
        bool shown = false;
        std::string text;                // as looked up, before wrapping
        std::vector<std::string> lines;  // as drawn
        rt::Point pos;                   // on the desktop
        rt::Size size;
        std::weak_ptr<rt::XbpWindow> window;
        std::chrono::steady_clock::time_point requestedAt;  // when the poll asked for the tip
        std::chrono::steady_clock::time_point paintedAt;    // when it was drawn and shown
        std::uint64_t count = 0;  // tips shown so far
    };
    TipView tipView() const;
    // Times the tip editor has opened so far; readable from any thread.
    int editorsOpened() const { return m_editorsOpened.load(); }

protected:
    void atStart(const rt::Value& args) override;
    void execute(const rt::Value& lDefault) override;
    void atEnd(const rt::Value& args) override;

    // The thread's own state: only the tooltip thread touches it while it runs.
    std::weak_ptr<rt::XbpWindow> oLastMotionXBP;  // the control under the pointer, statics climbed past
    std::weak_ptr<rt::XbpWindow> oLastTipXBP;     // the control a tip was last asked for
    std::weak_ptr<rt::XbpWindow> oBlockedXBP;     // the control whose tips are kept away
    double nLastTipTime = 0;                      // when the last tip was hidden (monotonic seconds)
    std::optional<rt::Point> aLastMotionPos;      // where the rest clock last started
    rt::PartRef oTip;                             // the tip window while a tip is up
    std::atomic<bool> lTipIsShown{false};
    bool lShowDefault = false;

private:
    struct Seen;
    struct PartFacts;
    // On the GUI thread: what a tip for the part depends on.
    static void readFacts(const rt::PartRef& part, PartFacts& f);

    // Opens the tip table with its index (made when missing); tells the user
    // when it cannot be used. A table the user may not write is opened for
    // reading. Answers whether it is open.
    bool openTable();
    void createIndex();
    void tellDamagedTips();
    // Selects the tip table; false when none is open. One moved, removed or
    // replaced meanwhile is closed, and the user told, once.
    bool tableStillHere();
    void poll(double& nLastMotionTime);
    // Reads the GUI thread's last event and the parts it concerns, on the GUI thread.
    void look(Seen& s);
    void pause(int hundredths);
    void DisplayToolTip(const std::weak_ptr<rt::XbpWindow>& part);
    // On the GUI thread: sizes, places and paints oTip for the text.
    void PaintTheTip(const std::string& text);
    void EditTheTip(const std::weak_ptr<rt::XbpWindow>& part);
    std::string tipText(const PartFacts& f);
    std::string tableText(const std::string& key);
    void publish(TipView view);

    std::unique_ptr<Seen> m_seen;  // what the last look read
    bool m_tableOpen = false;
    std::string m_notWritable;  // what the editor tells when the table is open for reading only
    std::set<std::string> m_toldDamaged;  // keys of damaged tips the user was told about
    std::atomic<int> m_editorsOpened{0};
    long long m_editKeyTaken = -1;  // the GUI thread's event count when the editor was last asked for
    std::chrono::steady_clock::time_point m_requestedAt;
    rt::Point m_tipFor;  // where the control of the tip up was when the tip came
    long long m_leftBehindAt = -2;  // the event count at which a tip's control left it
    const PartFacts* m_pollFacts = nullptr;  // what the current poll read about its control
    std::weak_ptr<rt::XbpWindow> m_pollFactsOf;
    mutable std::mutex m_viewMutex;
    TipView m_view;
};

namespace toolhelp {

// The tip texts that do not come from the table.
inline constexpr const char* kNotEditable = "This data is not editable at this time";
inline constexpr const char* kRadioMarked = "Unmark to Deactivate Option";
inline constexpr const char* kRadioUnmarked = "Mark to Activate Option";
inline constexpr const char* kCheckChecked = "Uncheck box to Deactive Option";
inline constexpr const char* kCheckUnchecked = "Check Box to Activate Option";
inline constexpr const char* kComboDefault = "Select from List";
inline constexpr const char* kAutomaticDefault = "This data is Automatic";
inline constexpr const char* kButtonDefault = "Click to Perform Function ";

// Breaks a tip text into lines of at most 40 characters. A line keeps the
// character it was broken after; CR LF pairs break lines and are dropped, and
// each further CR LF pair in a row makes a line of one blank.
std::vector<std::string> Wrap(std::string_view text);

// Seconds of a clock that never goes back (the rest timing's clock).
double MonotonicSeconds();

// One poll's decision, apart from the parts themselves and the tip window.
//
// The thread's own state the decision reads.
struct PollState {
    bool tipShown = false;
    std::optional<rt::Point> restPos;  // where the rest clock last started
    double restSince = 0;              // when it started (monotonic seconds)
    double tipHiddenAt = 0;            // when the last tip was hidden
    double sensitivity = 0.5;          // seconds the pointer must rest
    long long editKeyTaken = -1;       // the event count at which the editor was last asked for
};
// What the poll saw: the GUI thread's last event and how its part (the
// target, and the control it stands for with statics climbed past) stands to
// the parts the thread remembers, compared by identity.
struct PollSeen {
    long long taken = -1;  // the GUI thread's event count with that event taken
    int nEvent = 0;
    int key = 0;      // a key event's key
    rt::Point pos;    // a motion's position
    bool gone = false;         // the event's part no longer exists
    bool lastTipGone = false;  // nor does the control of the last tip
    bool lastTipMoved = false; // the control of the tip up moved or no longer shows
    bool targetBlocked = false;     // the target is the part whose tips are kept away
    bool onLastMotion = false;      // the control is the one the pointer was on
    bool onLastTip = false;         // the control is the one last tipped
    bool besideLastTip = false;     // the control shares its parent with the one last tipped
    bool controlHasFocus = false;
};
// Which part a remembered slot holds afterwards.
enum class PollPick { Keep, None, Target, Control };
// What the poll does, in this order: hide the tip, set the slots, restart
// the rest clock at the motion's position, open the editor, show the tip.
struct PollAction {
    bool hide = false;
    PollPick lastMotion = PollPick::Keep;
    PollPick blocked = PollPick::Keep;
    bool restart = false;
    bool edit = false;
    bool show = false;
    bool operator==(const PollAction&) const = default;
};
PollAction DecidePoll(const PollState& state, const PollSeen& seen, double now);

}  // namespace toolhelp

}  // namespace kv
