// The main window's drawing area: information panel, showcase and sample
// buttons, date field, scaled icons, angled texts, picture frame and notes.
#include <filesystem>
#include <string>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "buttons/ToolHelpLabel.h"
#include "controls/KvShadowText.h"
#include "controls/KvStatic.h"
#include "dialogs/KvGetDate.h"
#include "gra/Colors.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpMLE.h"
#include "shell/KvDemo.h"
#include "shell/Pages.h"

namespace kvdemo {

using namespace rt;
using kv::KvStatic;

namespace {

// Two-number lists, used by the Value-based position and size properties and ShadowText.
Value Pair(int a, int b) { return Value::list({a, b}); }

// A caption-only static with a compound font; options defaults to no alignment flags.
std::shared_ptr<KvStatic> Text(const PartRef& parent, Point pos, Size size, const std::string& caption,
                               const std::string& font, int options = 0)
{
    auto s = rt::New<KvStatic>();
    s->caption = caption;
    s->options = options;
    s->create(parent, {}, pos, size, {{XBP_PP_COMPOUNDNAME, font}});
    return s;
}

void InformationPanel(const PartRef& da, int W, int H)
{
    auto panel = rt::New<KvStatic>();
    panel->type = KVSTATIC_RAISEDFRAME;
    panel->options = XBPSTATIC_FRAMETHICK;
    panel->nBorderWidth = 2;
    // Positions count up from the bottom: the panel is 160 high at H - 175, so its top edge sits
    // 15 below the area's top, and it leaves 15 on each side.
    panel->create(da, {}, Point{15, H - 175}, Size{W - 30, 160}, {{XBP_PP_BGCLR, SYSCLR_PANEL}});
    const PartRef pda = panel->drawingArea;
    const Size p = pda->currentSize();

    // Each box is recessed, dark blue with white text, and made inside the panel's drawing area.
    auto box = [&](Point pos, Size size) {
        auto b = rt::New<KvStatic>();
        b->type = XBPSTATIC_TYPE_RECESSEDBOX;
        b->create(pda, {}, pos, size, {{XBP_PP_BGCLR, GRA_CLR_DARKBLUE}, {XBP_PP_FGCLR, GRA_CLR_WHITE}});
        return b;
    };
    // One third of the panel width less 30; a 746-wide drawing area gives a box 218 wide.
    auto titleBox = box({10, 105}, {p.w / 3 - 30, p.h - 115});
    const Size tb = titleBox->drawingArea->currentSize();
    Text(titleBox->drawingArea, {0, 0}, tb, "The KORVANE Library", "10.Arial Bold",
         XBPSTATIC_TEXT_CENTER + XBPSTATIC_TEXT_VCENTER);

    auto legendBox = box({10, 30}, {p.w / 3 - 30, p.h - 80});
    const Size lb = legendBox->drawingArea->currentSize();
    const std::pair<const char*, const char*> legend[] = {{"[PrtScrn]", "Print Entire Screen"},
                                                          {"[Alt_PrtScrn]", "Print Active Window"},
                                                          {"[Escape]", "Close Active Window"},
                                                          {"[Ctrl_Alt_E]", "Edit ToolTip"}};
    // The first legend row starts 18 below the box's top and each following row is 15 lower, so
    // the four rows fill 60 pixels.
    int y = lb.h - 18;
    for (const auto& [key, meaning] : legend) {
        Text(legendBox->drawingArea, {5, y}, {80, 15}, key, "8.Arial Bold");
        Text(legendBox->drawingArea, {85, y}, {150, 15}, meaning, "8.Arial Bold");
        y -= 15;
    }

    // The description line at the panel's foot, 15 high at y 5.
    Text(pda, {35, 5}, {700, 15},
         "This is an KvStatic Object ...... type:=KVSTATIC_RAISEDFRAME , options:=XBPSTATIC_FRAMETHICK , "
         "nBorderWidth:=2",
         "9.Arial Bold");

    static const char* const paragraphs[] = {
        "This Demo shows the capabilities included in the Korvane Library.  Other than this XbpMLE window, all "
        "of the items you see were created using the classes and functions of this Library.",
        "In most cases, the code used to create the object is shown.",
        "The KvStatic Class has exactly the same capabilities as the standard XbpStatic Class but has been "
        "enhanced to utilize the 'Presentation Parameters' and provide greater display flexibility.  In "
        "addition, Text can be 'Shadowed', 'Vertical', or 'Angled'.",
        "The KvPushbutton Class has exactly the same capabilities as the standard XbpPushbutton Class but has "
        "also been enhanced to utilize the 'Presentation Parameters' and provide greater display flexibility, "
        "including the ability to mix Bitmaps/Icons and Text on the same Pushbutton, and to specify the "
        "locations for each item.",
        "The KvGraph Function allows a Bar Graph to be created simply by specifying the position and size plus "
        "the data to be graphed.  Very easy!",
        "The KvGetDate Function pops up a modal Calendar and allows a date to be picked.  Very much like the "
        "Standard Windows Calendar.",
        "The KvMsgBox and MsConfirmBox Functions pop up a modal Dialogs that are almost identical to the Tarvix "
        "MsgBox nad ConfirmBox Functions except that the KV Verions are completely AppModal and do not ignore "
        "the :paint() methods of other Tarvix parts.",
        "The KvFileDialog & KvDirSelector are included in the Library, providing functionality well worth the "
        "cost by themselves.",
        "The ToolTip & PrintScreen Threads are also a part of this Library as well as  the File Printing "
        "utility.  This Printing utility is designed to provide enhanced Listings of Program Source Code, "
        "Include Files and other text files with line Numbers and color coding."};
    std::string features;
    // Paragraphs are joined by a blank line ("\r\n\r\n"), with none before the first.
    for (const char* para : paragraphs) features += (features.empty() ? "" : "\r\n\r\n") + std::string(para);
    auto mle = std::make_shared<XbpMLE>();
    mle->vertScroll = true;
    mle->horizScroll = false;
    mle->editable = false;
    // create() takes its colours from the presentation parameters.
    mle->create(pda, {}, Point{p.w / 3 - 15, 30}, Size{p.w / 3 * 2 + 10, p.h - 40},
                {{XBP_PP_BGCLR, GraMakeRGBColor(Value::list({150, 170, 210}))},
                 {XBP_PP_COMPOUNDNAME, "9.Arial Bold"},
                 {XBP_PP_FGCLR, GRA_CLR_DARKBLUE}});
    // The text is set after create(), since the control exists only from then on.
    mle->setData(features);
    panel->show();
}

// A button on the main drawing area with its tip key: "MAIN" and the child
// count right after it was made.
void TipKey(const PartRef& da, const PartRef& button)
{
    button->helpLink = kv::ToolHelpLabel::New();
    // The count is taken after the button was made, so it includes the button itself; if the panel
    // is the only child before it, the showcase button gets "MAIN2" and the six sample buttons
    // "MAIN3" to "MAIN8". Making parts in another order changes these keys.
    button->cargo = "MAIN" + std::to_string(da->childList().size());
}

// After a page from the main window closes, the focus goes back to the window.
Callback PageThenFocus(PageName page, int arg = 0)
{
    // Page and argument are captured by value, so one callback per button keeps its own page.
    return [page, arg](const Value&, const Value&, XbpWindow*) {
        OpenPage(page, arg);
        // The focus is set back on the main window only after OpenPage returns.
        SetAppFocus(SetAppWindow());
    };
}

void ShowcaseButton(const PartRef& da)
{
    auto b = rt::New<kv::KvPushButton>();
    b->type = KV_3D;
    b->tabstop = true;
    // Each "\r" starts a new line in the caption box, which is 110 by 50 at (10, 5) inside the
    // button.
    b->caption = "3D KvPushbutton\rTransparent\rBackground";
    b->captionPos = Pair(10, 5);
    b->captionSize = Pair(110, 50);
    b->CaptionParams = {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}, {XBP_PP_COMPOUNDNAME, "9.Arial Bold"}};
    b->Bitmap = "CD";
    b->bitmapPos = Pair(5, 50);
    b->bitmapSize = Pair(62, 30);
    b->BitmapParams = {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT},
                       {XBP_PP_FGCLR, GRA_CLR_DARKRED},
                       {XBP_PP_COMPOUNDNAME, "20.Arial Bold"}};
    b->Icon = ICON_CDROM;
    b->iconPos = Pair(43, 40);
    b->iconSize = Pair(45, 45);
    b->create(da, {}, Point{25, 210}, Size{130, 96},
              {{XBP_PP_BGCLR, GraMakeRGBColor(Value::list({130, 150, 180}))}, {XBP_PP_FGCLR, GRA_CLR_WHITE}});
    TipKey(da, b);
    b->activate = PageThenFocus("BitmapPB");
    // Brought in front of the siblings made after it, such as the picture frame it overlaps.
    b->toFront();
}

void SampleButtons(const PartRef& da)
{
    struct Sample {
        const char* caption;
        int y;
        PageName page;
        int arg;
    };
    // Only the raised-box page gets an argument, the box type it shows; the others get 0. The rows
    // are 25 apart and the buttons 25 high, so they touch.
    const Sample samples[] = {{"Raised Boxes", 155, "DemoST", XBPSTATIC_TYPE_RAISEDBOX},
                              {"Bar Graphs", 130, "KvDemoGR", 0},
                              {"Pushbuttons", 105, "BitmapPB", 0},
                              {"Icons", 80, "IconST", 0},
                              {"Text", 55, "TextST", 0},
                              {"Raised Frames", 30, "FrameST", 0}};
    for (const auto& s : samples) {
        auto b = rt::New<kv::KvPushButton>();
        b->type = KV_RAISED;
        b->tabstop = true;
        b->caption = s.caption;
        b->create(da, {}, Point{55, s.y}, Size{100, 25});
        TipKey(da, b);
        b->activate = PageThenFocus(s.page, s.arg);
    }
}

void ScaledIcons(const PartRef& da)
{
    const std::pair<Point, Size> icons[] = {
        {{200, 240}, {16, 16}}, {{220, 245}, {24, 24}}, {{232, 250}, {32, 32}},
        {{270, 240}, {48, 48}}, {{300, 250}, {60, 60}}};
    // Five sizes of the same icon from 16 to 60, on a transparent background.
    for (const auto& [pos, size] : icons) {
        auto s = rt::New<KvStatic>();
        s->type = XBPSTATIC_TYPE_ICON;
        s->caption = ICON_COMPUTER;
        s->create(da, {}, pos, size, {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}});
        // Sent behind the other children, so later parts drawn over the same area stay visible.
        s->toBack();
    }
}

void AngledTexts(const PartRef& da)
{
    const std::pair<Point, const char*> texts[] = {{{400, 250}, "Only"}, {{450, 240}, "$149.00"}};
    for (const auto& [pos, text] : texts) {
        auto s = rt::New<KvStatic>();
        s->caption = text;
        s->angle = 45;
        // A size of 0 by 0, with the text rotated by 45 degrees.
        s->create(da, {}, pos, Size{0, 0}, {{XBP_PP_COMPOUNDNAME, "30.Arial Bold"}, {XBP_PP_FGCLR, GRA_CLR_RED}});
    }
}

void PictureFrame(const PartRef& da, int W)
{
    auto frame = rt::New<KvStatic>();
    frame->type = KVSTATIC_RAISEDFRAME;
    frame->nBorderWidth = 10;
    frame->nColorFrame = GRA_CLR_WHITE;
    // Without the picture the frame keeps its pale grey background and the texts are still drawn.
    if (std::string flower = PictureIn(RuntimeResourceFolder(), "Flower.bmp"); !flower.empty()) frame->bitmap = flower;
    frame->create(da, {}, Point{180, 30}, Size{W - 200, 230}, {{XBP_PP_BGCLR, GRA_CLR_PALEGRAY}});
    const PartRef fda = frame->drawingArea;
    // Shadow offset 2 in dark grey; later lines use blue, and each line's position counts from the
    // frame's bottom.
    kv::ShadowText(fda, Pair(30, 150), Pair(W - 200, 40), "Scaled Icons, Shadowed Text,", "24.Arial Bold", 2,
                   GRA_CLR_DARKGRAY);
    kv::ShadowText(fda, Pair(55, 120), Pair(W - 60, 40), "Fancy Pushbuttons && Statics", "24.Arial Bold", 2,
                   GRA_CLR_DARKGRAY);
    auto shadow = rt::New<KvStatic>();
    shadow->type = KVSTATIC_SHADOWTEXT;
    shadow->caption = "Yes, you can do this - it's easy !";
    shadow->create(fda, {}, Point{42, 58}, Size{W - 60, 40},
                   {{XBP_PP_COMPOUNDNAME, "20.Arial Bold"}, {XBP_PP_FGCLR, GRA_CLR_BLUE}});
    kv::ShadowText(fda, Pair(100, 30), Pair(W - 60, 40), "Just use the Korvane Library", "20.Arial Bold", 2,
                   GRA_CLR_BLUE);
    auto cd = rt::New<KvStatic>();
    cd->type = XBPSTATIC_TYPE_ICON;
    cd->caption = ICON_CDROM;
    // Drawn last in the frame, at its lower left, over the shadowed texts' area.
    cd->create(fda, {}, Point{52, 20}, Size{60, 60}, {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}});
}

void Notes(const std::shared_ptr<XbpIWindow>& da, int W)
{
    // Brown on the sky bitmap set in MakeMainWindow, white when the drawing area has no bitmap.
    const int color = Empty(da->bitmap) ? GRA_CLR_WHITE : GRA_CLR_BROWN;
    const std::pair<int, const char*> notes[] = {
        {305, "Only 1 copy of this App"}, {285, "can be activated at"}, {265, "the same time - TRY IT"}};
    for (const auto& [y, text] : notes)
        kv::ShadowText(da, Pair(550, y), Pair(W - 560, 20), text, "12.Arial Bold", 1, color);
}

}  // namespace

void BuildMainContent(const PartRef& window)
{
    auto dlg = std::dynamic_pointer_cast<XbpDialog>(window);
    // The window must be an XbpDialog, as MakeMainWindow makes it.
    auto da = dlg->drawingArea();
    // The runtime draws siblings and children alike whatever the clip flags
    // say, so nothing needs re-creating after they change.
    da->clipChildren = false;
    da->clipSiblings = false;
    // Read once: all layout uses the drawing area's size at this moment, and only the bar follows
    // later resizes.
    const Size s = da->currentSize();
    // The panel must be made first, before any button, because the tip keys count children.
    InformationPanel(da, s.w, s.h);
    ShowcaseButton(da);
    SampleButtons(da);
    // A date box 65 by 18 at (180, 288), above the picture frame.
    kv::KvDateBox(da, {180, 288}, {65, 18});
    ScaledIcons(da);
    AngledTexts(da);
    PictureFrame(da, s.w);
    Notes(da, s.w);
}

}  // namespace kvdemo
