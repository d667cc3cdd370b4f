/*
 * Small helpers: a message box shown for a while as the program waits, a sound played from a file,
 * and a conversion of a y measured from an area's top edge into one measured from its bottom.
 */
#include "dialogs/KvHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Kv.h"
#include "controls/KvStatic.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/XbpDialog.h"
#include "sys/Files.h"
#include "win/Sound.h"

namespace kv {

using rt::PartRef;
using rt::Point;
using rt::Size;

bool KvShowMsg(const std::string& cMessage, double nSeconds)
{
    const PartRef desktop = rt::AppDesktop();
    const Size screen = desktop->currentSize();
    PartRef owner;
    if (auto app = std::dynamic_pointer_cast<rt::XbpDialog>(rt::SetAppWindow())) owner = app->drawingArea();

    auto frame = rt::New<KvStatic>();
    frame->type = KVSTATIC_RAISEDFRAME;
    frame->nBorderWidth = 8;
    frame->nColorFrame = GRA_CLR_RED;
    frame->nColorBG = GRA_CLR_WHITE;
    // Centred on the screen: a 1024 by 768 screen places it at (412,334).
    frame->create(desktop, owner, Point{(screen.w - 200) / 2, (screen.h - 100) / 2}, Size{200, 100});

    auto text = rt::New<KvStatic>();
    text->caption = cMessage;
    text->options = XBPSTATIC_TEXT_CENTER + XBPSTATIC_TEXT_VCENTER;
    const Size inner = frame->drawingArea->currentSize();
    text->create(frame->drawingArea, {}, Point{5, 5}, Size{inner.w - 10, inner.h - 10},
                 {{XBP_PP_COMPOUNDNAME, "9.Arial Bold"}});

    // The wait processes nothing: the box must be on the screen before it.
    rt::UpdateScreen();
    // Past the longest wait there is (about 248 days) it is the longest, not a wrapped one.
    const double hundredths = std::isnan(nSeconds) ? 0.0 : std::clamp(nSeconds * 100, 0.0, double(INT_MAX));
    rt::Sleep(int(std::lround(hundredths)));
    frame->destroy();
    return true;
}

bool KvPlayWav(const std::string& cWavfile)
{
    // Played asynchronously; a missing file plays nothing, and true is answered either way.
    if (rt::File(cWavfile)) rt::PlaySoundA(cWavfile.c_str(), 0, rt::SND_FILENAME | rt::SND_ASYNC);
    return true;
}

// Example: in an area 300 high, (10,50) gives (10,250).
Point KvCalc(const PartRef& oDa, Point aPos) { return {aPos.x, oDa->currentSize().h - aPos.y}; }

}  // namespace kv
