// The screen-print thread: a picture put on the clipboard (a screenshot) is
// printed on one page, scaled to the printable width less a margin, its top
// 20 mm below the printable area's top. A while after each print the
// clipboard is emptied, unless something newer was put on it meanwhile.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "gra/XbpBitmap.h"
#include "gui/Thread.h"
#include "gui/XbpClipBoard.h"

namespace kv {

class KvPrintScreen : public rt::Thread {
    RT_CLASS(KvPrintScreen, Thread)

public:
    // Makes the clipboard object in the creating thread.
    KvPrintScreen();

    std::shared_ptr<rt::XbpClipBoard> oClipboard;
    // Hundredths of a second between a print and the emptying of the clipboard.
    int nClearWait = 6000;

    // Turns of the loop so far, how many of them looked at the clipboard, and
    // how often a print waited for another print dialog to close.
    int turns() const { return m_turns.load(); }
    int looks() const { return m_looks.load(); }
    int waits() const { return m_waits.load(); }

protected:
    // Throws away a picture that is on the clipboard already.
    void atStart(const rt::Value&) override;
    // Looks at the clipboard 20 hundredths of a second after it changed,
    // until asked to stop; while nothing is copied it sleeps, asking neither
    // the GUI thread nor the display anything.
    void execute(const rt::Value&) override;
    void atEnd(const rt::Value&) override;

private:
    // The clipboard is open to one part at a time: waits until it is free, or
    // false when asked to stop meanwhile.
    bool openWhenFree();
    // Waits until the clipboard changed after `looked`, or false when asked
    // to stop meanwhile.
    bool waitForChange(long long looked);

    std::atomic<int> m_turns{0}, m_looks{0}, m_waits{0};
};

// Prints the picture on one page of the printer the user chooses; false when
// none was chosen, or when there is no picture (the clipboard's could not be
// read), which the user is told. Callable from any thread: the work is done on the GUI
// thread, and from another thread it waits while a print dialog is open (the
// listing's), so that one print dialog shows at a time.
bool PrintWindow(const std::shared_ptr<rt::XbpBitmap>& oBitMap);

namespace detail {
// PrintWindow, which waits for an open print dialog with `pause`; false from
// it gives up, and nothing is printed.
bool PrintWindowWhenFree(const std::shared_ptr<rt::XbpBitmap>& oBitMap, const std::function<bool()>& pause);
}  // namespace detail

}  // namespace kv
