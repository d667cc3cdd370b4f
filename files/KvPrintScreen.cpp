#include "files/KvPrintScreen.h"

#include <pthread.h>

#include "Kv.h"
#include "dialogs/KvSetPrinter.h"
#include "files/SetPrinter.h"
#include "gra/XbpPrinter.h"
#include "gui/App.h"
#include "gui/XbpPrintDialog.h"

using namespace rt;

namespace kv {

namespace {

bool HoldsPicture(const Value& formats)
{
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats.at(i) == Value(XBPCLPBRD_BITMAP)) return true;
    return false;
}

PresSpaceRef PrntScrnPS()
{
    PartRef focus = SetAppFocus();
    PresSpaceRef ps = detail::PaperSpace(SetPrinter(true, 1, {}, true));
    if (focus) SetAppFocus(focus);
    return ps;
}

// One page with the picture, on the printer the user chooses; false when none
// was chosen or the page did not reach it (the user is told why).
bool PrintOnPage(const std::shared_ptr<XbpBitmap>& oBitMap)
{
    PresSpaceRef ps = PrntScrnPS();
    if (!ps) return false;
    auto printer = std::static_pointer_cast<XbpPrinter>(ps->device());
    const auto p = printer->paperSize();
    const int width = p[4] - 2 * p[2];
    const int height = int(double(width) * oBitMap->ySize() / oBitMap->xSize());
    const int top = p[5] - 200;
    bool printed = printer->startDoc("Screen print");
    if (printed) {
        // The clipboard's picture, whatever the system; it is what the user captured.
        oBitMap->draw(ps, GraRect{double(p[2]), double(top - height), double(p[2] + width), double(top)});
        printed = printer->endDoc();
    }
    if (!printed)
        MsgBox("The screen print was not printed: " + printer->message() + ".");
    else if (!printer->message().empty())
        MsgBox("The screen print was handed over, but " + printer->message() + ".");
    ps->destroy();
    return printed;
}

}  // namespace

KvPrintScreen::KvPrintScreen() : oClipboard(std::make_shared<XbpClipBoard>()) { oClipboard->create(); }

void KvPrintScreen::atStart(const Value&)
{
    pthread_setname_np(pthread_self(), "KvPrintScreen");
    oClipboard->onChange([this] { wake(); });
    if (!openWhenFree()) return;
    if (HoldsPicture(oClipboard->queryFormats())) oClipboard->clear();
    oClipboard->close();
}

void KvPrintScreen::execute(const Value&)
{
    // atStart looked at what the clipboard holds now.
    long long looked = oClipboard->changeCount();
    while (sleepFor(20)) {
        ++m_turns;
        // Read before the look: a change during it is looked at again next turn.
        const long long seen = oClipboard->changeCount();
        if (seen == looked) {
            // Nothing new: no turn until the clipboard changes, so that an
            // idle program wakes for nothing.
            if (!waitForChange(looked)) break;
            continue;
        }
        // Held open by another part: looked at next turn, not missed.
        if (!oClipboard->open()) continue;
        looked = seen;
        ++m_looks;
        if (!HoldsPicture(oClipboard->queryFormats())) {
            oClipboard->close();
            continue;
        }
        auto picture = oClipboard->getBuffer(XBPCLPBRD_BITMAP).as<XbpBitmap>();
        // Closed before the print dialog, so that other programs can use it meanwhile.
        oClipboard->close();
        detail::PrintWindowWhenFree(picture, [this] {
            ++m_waits;
            return sleepFor(20);
        });
        if (!sleepFor(nClearWait) || !openWhenFree()) break;
        // What was copied after the picture is the user's and stays, but for
        // a picture: a screen print within the wait goes unprinted.
        if (oClipboard->changeCount() == seen || HoldsPicture(oClipboard->queryFormats())) oClipboard->clear();
        oClipboard->close();
    }
}

bool KvPrintScreen::waitForChange(long long looked)
{
    for (;;) {
        const int wakes = wakeCount();
        if (oClipboard->changeCount() != looked) return true;
        if (!waitForWake(wakes)) return false;
    }
}

bool KvPrintScreen::openWhenFree()
{
    while (!oClipboard->open())
        if (!sleepFor(1)) return false;
    return true;
}

void KvPrintScreen::atEnd(const Value&) { oClipboard->destroy(); }

bool PrintWindow(const std::shared_ptr<XbpBitmap>& oBitMap)
{
    return detail::PrintWindowWhenFree(oBitMap, [] {
        Sleep(20);
        return true;
    });
}

bool detail::PrintWindowWhenFree(const std::shared_ptr<XbpBitmap>& oBitMap, const std::function<bool()>& pause)
{
    // The GUI thread cannot be inside a print dialog when it gets here;
    // another thread's work reaches it from inside one, whose loop serves it.
    const bool fromGui = AtGui();
    bool printed = false, busy = false;
    do {
        if (busy && !pause()) return false;
        busy = false;
        RunOnGui([&] {
            if (!fromGui && XbpPrintDialog::shown()) {
                busy = true;
                return;
            }
            // The clipboard named a picture it then did not give (too large,
            // damaged, or gone meanwhile): not dropped in silence.
            if (!oBitMap || oBitMap->xSize() <= 0 || oBitMap->ySize() <= 0)
                MsgBox("The screen print was not printed: the picture on the clipboard could not be read.");
            else
                printed = PrintOnPage(oBitMap);
        });
    } while (busy);
    return printed;
}

}  // namespace kv
