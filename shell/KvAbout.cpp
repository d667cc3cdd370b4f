// Product information drawn over the main window's content until Esc.
#include <memory>
#include <string>
#include <vector>

#include "Kv.h"
#include "controls/KvStatic.h"
#include "gui/App.h"
#include "gui/ModalLoop.h"
#include "gui/XbpDialog.h"
#include "shell/KvDemo.h"

namespace kvdemo {

using namespace rt;
using kv::KvStatic;

double centerWidth(const PartRef& oDa, double nWidth) { return oDa->currentSize().w / 2.0 - nWidth / 2.0; }

namespace {
// Positions that come out at a half pixel are cut to the pixel below.
int Px(double v) { return int(v); }

void ShowContent(const PartRef& oDa, bool show)
{
    const auto children = oDa->childList();
    for (std::size_t i = 1; i < children.size(); ++i) show ? children[i]->show() : children[i]->hide();
}

// The panels up, innermost last: the menu item can be chosen again while a
// panel waits, and the new panel's loop runs inside the first one's.
std::vector<std::weak_ptr<XbpWindow>> g_panels;
}  // namespace

bool KvAbout()
{
    const PartRef oDa = std::dynamic_pointer_cast<XbpDialog>(SetAppWindow())->drawingArea();
    const Size area = oDa->currentSize();
    ShowContent(oDa, false);

    auto oStat = rt::New<KvStatic>();
    oStat->type = KVSTATIC_RAISEDFRAME;
    oStat->options = XBPSTATIC_FRAMETHICK;
    oStat->nBorderWidth = 12;
    oStat->nColorFrame = GRA_CLR_DARKRED;
    oStat->create(oDa, {}, Point{Px(area.w / 2.0 - (area.w - 300) / 2.0), Px((area.h - 400) / 2.0)},
                  Size{area.w - 300, 260}, {{XBP_PP_BGCLR, GRA_CLR_WHITE}, {XBP_PP_FGCLR, GRA_CLR_BLACK}}, false);
    const PartRef oStatDa = oStat->drawingArea;
    const Size s = oStatDa->currentSize();

    auto text = [&](int y, int h, const std::string& caption, const char* font) {
        auto t = rt::New<KvStatic>();
        t->caption = caption;
        t->options = XBPSTATIC_TEXT_CENTER + XBPSTATIC_TEXT_VCENTER;
        t->create(oStatDa, {}, Point{0, y}, Size{s.w, h}, {{XBP_PP_COMPOUNDNAME, font}});
    };
    text(s.h - 50, 30, "The KORVANE Library", "14.Arial Bold");
    auto rule = rt::New<KvStatic>();
    rule->type = XBPSTATIC_TYPE_RAISEDBOX;
    rule->nColorBG = GRA_CLR_BLUE;
    rule->nBorderWidth = 2;
    rule->create(oStatDa, {}, Point{Px(centerWidth(oStatDa, 120)), s.h - 60}, Size{120, 8});
    const struct {
        int below, height;
        const char* text;
    } rows[] = {
        {85, 16, "Copyright (c) Korvane Software - March 2026"},
        {105, 18, "Korvane Software, 1 Example Way, Suite 100, Exampleton"},
        {130, 16, "To Order:"},
        {155, 16, "E-Mail: sales@korvane.example"},
        {171, 16, "Price: $149.00 (US) - Source Code Included"},
        {187, 16, "Visa and MasterCard through payments.korvane.example"},
        {203, 16, "or a cheque mailed to the address above"},
    };
    for (const auto& row : rows) text(s.h - row.below, row.height, row.text, "10.Arial Bold");
    oStat->show();
    g_panels.push_back(oStat);

    RunEventLoop({.until = [](const LoopEvent& ev) { return ev.isKey(KEY_ESC); }, .beforeTake = [] {
                      Sleep(2);
                      return true;
                  }});
    oStat->destroy();
    std::erase_if(g_panels, [](const std::weak_ptr<XbpWindow>& p) {
        const PartRef panel = p.lock();
        return !panel || panel->status() != XBP_STAT_CREATE;
    });
    // A panel beneath still waits for its own Esc: it comes back, and the
    // content stays hidden under it until then.
    if (!g_panels.empty()) g_panels.back().lock()->show();
    else ShowContent(oDa, true);
    return true;
}

}  // namespace kvdemo
