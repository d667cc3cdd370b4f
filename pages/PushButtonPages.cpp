// The push-button pages: one-line captions, several lines, and captions that
// mix text, bitmaps and icons.
#include "Kv.h"
#include "controls/KvShadowText.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "dialogs/KvHelpers.h"
#include "pages/Page.h"
#include "pages/Pages.h"
#include "sys/Strings.h"

namespace kvdemo {

using namespace rt;
using kv::KvPushButton;
using kv::KvStatic;

namespace {

// Builds the variant every push-button page starts from: name, shortPage, visible and the finish
// list vary per page, while ownedByWindowArea and noClipSiblings are set true for all three pages.
// The name and finish list are moved in, so the caller's copies are left empty.
PageVariant PushButtonPage(std::string name, bool shortPage, bool visible, std::vector<Finish> finish)
{
    PageVariant v;
    v.name = std::move(name);
    v.ownedByWindowArea = true;
    v.shortPage = shortPage;
    v.visible = visible;
    v.noClipSiblings = true;
    v.finish = std::move(finish);
    return v;
}

}  // namespace

bool TextPB()
{
    // A short, visible page whose finish list is Show then PostTab. The rows are kept in that
    // order inside the variant, and the other two pages list theirs differently.
    return RunPage(PushButtonPage("TEXTPB", true, true, {Finish::Show, Finish::PostTab}), [](Page& p) {
        // A create line whole would run into the next column.
        const std::string_view single = R"code(auto oXbp = New<KvPushButton>();
oXbp->caption = "Single Line Text";
oXbp->create(oDlgDa,{},
   {{20,220}},{{200,34}});
oXbp->activate = [](auto&&...){};)code";
        // The code texts are raw string literals, which have static storage, so these string_views
        // stay valid after the lambda returns. The same view goes to ButtonSample and to Code, so
        // a button and the text printed beside it come from one string.
        const std::string_view flyover = R"code(auto oXbp = New<KvPushButton>();
oXbp->type    = KV_FLYOVER;
oXbp->caption = "Single Line Text (Flyover)";
oXbp->create(oDlgDa,{},{{20,110}},{{200,34}});
oXbp->activate = [](auto&&...){};)code";
        const std::string_view raised = R"code(auto oXbp = New<KvPushButton>();
oXbp->caption = "Single Line Text (Raised)";
oXbp->type = KV_RAISED;
oXbp->create(oDlgDa,{},
   {{250,220}},{{200,34}},
   {{XBP_PP_FGCLR,GRA_CLR_WHITE},
    {XBP_PP_BGCLR,GRA_CLR_RED}});
oXbp->activate = [](auto&&...){};)code";
        const std::string_view flat = R"code(auto oXbp = New<KvPushButton>();
oXbp->caption = "Single Line Text (Flat)";
oXbp->type = KV_FLAT;
oXbp->create(oDlgDa,{},{{480,220}},{{200,34}},
    {{XBP_PP_BGCLR,GRA_CLR_WHITE}});
oXbp->activate = [](auto&&...){};)code";
        // The rows go to the page in one add call. The autosize button is the one sample here with
        // no code text: it is given size {0,0} with autoSize set, so no size is fixed in this
        // file.
        p.add({
            ButtonSample(single),
            Button({250, 20}, {0, 0}, Font("10.Arial Bold"),
                   [](KvPushButton& b) {
                       b.caption = "Single Line Text - AutoSize";
                       b.autoSize = true;
                   }),
            Code({20, 140}, {230, 70}, single),
            ButtonSample(flyover),
            Code({20, 30}, {230, 70}, flyover),
            ButtonSample(raised),
            Code({250, 50}, {230, 160}, raised),
            ButtonSample(flat),
            Code({480, 50}, {235, 160}, flat),
        });
    });
}

bool MultiTextPB()
{
    // The same short, visible layout as TextPB, but its finish list starts with Focus instead of
    // Show.
    return RunPage(PushButtonPage("MULTITEXTPB", true, true, {Finish::Focus, Finish::PostTab}), [](Page& p) {
        // Chr(13) splits each caption inside the code texts. The buttons built directly below use
        // the same Chr(13) concatenation in C++, so all captions on this page break their lines
        // the same way.
        const std::string_view plain = R"code(auto oXbp = New<KvPushButton>();
oXbp->caption = "Multiple"+Chr(13)+
"Line Text";
oXbp->create(oDlgDa,{},{{20,210}},{{80,43}});
oXbp->activate = [](auto&&...){};)code";
        const std::string_view raised = R"code(auto oXbp = New<KvPushButton>();
oXbp->caption = "Multiple"+Chr(13)+
   "Line Text"+Chr(13)+"(Raised)";
oXbp->type = KV_RAISED;
oXbp->create(oDlgDa,{},{{250,200}},{{80,60}},
   {{XBP_PP_FGCLR,GRA_CLR_WHITE},
    {XBP_PP_BGCLR,GRA_CLR_RED}});
oXbp->activate = [](auto&&...){};)code";
        const std::string_view flat = R"code(auto oXbp = New<KvPushButton>();
oXbp->caption = "Multiple"+Chr(13)+
   "Line Text"+Chr(13)+"(Flat)";
oXbp->type    = KV_FLAT;
oXbp->create(oDlgDa,{},{{400,180}},{{120,80}},
 {{XBP_PP_BGCLR,GRA_CLR_WHITE},
  {XBP_PP_COMPOUNDNAME,"12.Arial Bold"}}),
oXbp->activate = [](auto&&...){};)code";
        // Code rows sit under or beside their buttons. The raised and flat texts take 140 and 120
        // pixels of height because their captions and create calls run over several lines.
        p.add({
            ButtonSample(plain),
            Code({10, 90}, {230, 110}, plain),
            Button({120, 210}, {0, 0}, Font("10.Arial Bold"),
                   [](KvPushButton& b) {
                       b.caption = "Multi-Line Text" + Chr(13) + "AutoSize";
                       b.autoSize = true;
                   }),
            ButtonSample(raised),
            Code({240, 50}, {230, 140}, raised),
            // The text names {400,180} while the button stands at {480,180}.
            ButtonSample(flat, StandsAt({480, 180})),
            Code({470, 50}, {245, 120}, flat),
            Button({20, 20}, {0, 0}, Font("12.Arial Bold"),
                   [](KvPushButton& b) {
                       b.caption = "Multiple" + Chr(13) + "Line Text" + Chr(13) + "(Flyover)";
                       b.type = KV_FLYOVER;
                       b.autoSize = true;
                   }),
        });
    });
}

// Plays the explosion for the Boom static. It shows x, then sets its font thirty times, growing
// from Str(13) to Str(42) points (12 + i for i = 1..30). It then plays bCrash.wav, waits with
// Sleep(100), hides x and always returns true.
bool explode(const PartRef& x)
{
    x->show();
    // The sizes go through Str(), blanks before the number and all, as they always have.
    for (int i = 1; i <= 30; ++i) x->setFontCompoundName(Str(12 + i) + ".Comic Sans MS Bold");
    // The file name is joined to the cStartPath text by plain concatenation, so that text must
    // already end with a path separator for the sound to be found.
    kv::KvPlayWav(PublicGet("cStartPath").text() + "bCrash.wav");
    Sleep(100);
    x->hide();
    // Restores the 12-point font the Boom static is created with on BitmapPB, so every later
    // explosion ends at the same resting size.
    x->setFontCompoundName("12.Comic Sans MS Bold");
    return true;
}

bool BitmapPB()
{
    // Neither short nor visible at first, and the only push-button page that also asks for
    // keyboardPause. That flag is set after PushButtonPage returns because the helper takes no
    // parameter for it.
    PageVariant variant = PushButtonPage("BITMAPPB", false, false, {Finish::Focus, Finish::PostTab, Finish::Show});
    variant.keyboardPause = true;
    return RunPage(std::move(variant), [](Page& p) {
        // The two Boom buttons' texts read oBoom when they run: the static made after the first of them.
        const std::string_view dynamite = R"code(auto oXbp = New<KvPushButton>();
oXbp->caption = BITMAP_DESTROY;
oXbp->create(oDlgDa,{},{{20,220}},{{45,45}});
oXbp->activate = [&](auto&&...){explode(oBoom);};)code";
        const std::string_view factory = R"code(auto oXbp = New<KvPushButton>();
oXbp->caption = "FACTORY";
oXbp->Bitmap = BITMAP_FACTORY;
oXbp->bitmapPos = Value::list({10,10});
oXbp->captionPos = Value::list({28,12});
oXbp->captionSize = Value::list({100,20});
oXbp->setFontCompoundName("14.Arial Bold");
oXbp->create(oDlgDa,{},{{40,150}},{{140,54}},
            {{XBP_PP_BGCLR,GRA_CLR_RED},
             {XBP_PP_FGCLR,GRA_CLR_WHITE}});
oXbp->activate = [](auto&&...){};)code";
        const std::string_view destroy = R"code(auto oXbp = New<KvPushButton>();
oXbp->caption = "DESTROY";
oXbp->Icon    = ICON_DESTROY;
oXbp->iconPos = Value::list({5,5});
oXbp->iconSize = Value::list({24,24});
oXbp->captionPos = Value::list({50,5});
oXbp->captionSize = Value::list({80,20});
oXbp->type = KV_RAISED;
oXbp->setFontCompoundName("12.Arial Bold");
oXbp->create(oDlgDa,{},{{480,220}},{{150,34}},
            {{XBP_PP_BGCLR,GRA_CLR_BLUE},
             {XBP_PP_FGCLR,GRA_CLR_WHITE}});
oXbp->activate = [&](auto&&...){explode(oBoom);};)code";
        // The width and height are read once, before any row is added. The shadow title and the
        // text block are placed from the bottom edge: the title's y of h - 60 and width of w - 60
        // leave 30 pixels on each side.
        const int w = p.w(), h = p.h();
        // The dynamite sample's then gives it the application focus once it is made. The Boom
        // static's then stores its part, cast to KvStatic, in page.scope().oBoom, and that is the
        // name the activate code of both Boom samples reads.
        p.add({
            ButtonSample(dynamite, [](const PartRef& button, Page&) { SetAppFocus(button); }),
            Code({85, 210}, {250, 64}, dynamite),
            Static({300, 210}, {160, 80}, {{XBP_PP_FGCLR, GRA_CLR_RED}, {XBP_PP_COMPOUNDNAME, "12.Comic Sans MS Bold"}},
                   [](KvStatic& s) {
                       s.caption = "Boom";
                       s.options = 8;
                   },
                   [](const PartRef& part, Page& page) { page.scope().oBoom = std::static_pointer_cast<KvStatic>(part); },
                   false),
            ButtonSample(factory),
            Code({200, 40}, {250, 164}, factory),
            Button({40, 40}, {100, 96}, {{XBP_PP_FGCLR, GRA_CLR_RED}, {XBP_PP_BGCLR, GRA_CLR_PALEGRAY}},
                   [](KvPushButton& b) {
                       // One button that uses all three captions at once, each placed inside the
                       // 100 by 96 button. The text sits at {10,5} in 80x50, the bitmap at {5,50}
                       // in 62x30, and the icon at {43,40} in 45x45. The text and bitmap captions
                       // each carry their own params with a transparent background.
                       b.type = KV_FLYOVER;
                       b.caption = "FLYOVER" + Chr(13) + "Transparent" + Chr(13) + "Background";
                       b.captionPos = Value::list({10, 5});
                       b.captionSize = Value::list({80, 50});
                       b.CaptionParams = {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT}, {XBP_PP_COMPOUNDNAME, "9.Arial Bold"}};
                       b.Bitmap = "CD";
                       b.bitmapPos = Value::list({5, 50});
                       b.bitmapSize = Value::list({62, 30});
                       b.BitmapParams = {{XBP_PP_BGCLR, SYSCLR_TRANSPARENT},
                                         {XBP_PP_FGCLR, GRA_CLR_DARKRED},
                                         {XBP_PP_COMPOUNDNAME, "20.Arial Bold"}};
                       b.Icon = ICON_CDROM;
                       b.iconPos = Value::list({43, 40});
                       b.iconSize = Value::list({45, 45});
                   }),
            Static({20, 0}, {400, 30}, {{XBP_PP_FGCLR, GRA_CLR_DARKGREEN}},
                   [](KvStatic& s) {
                       s.caption = "AnyThing, AnyPlace, AnySize, AnyColor";
                       s.setFontCompoundName("12.Arial Bold");
                   }),
            ButtonSample(destroy),
            Code({480, 30}, {250, 184}, destroy),
            Call({30, h - 60}, {w - 60, 40},
                 [](const PartRef& oDa, Point pos, Size size) {
                     // ShadowText is drawn with offset 2 in red, at the position and size the Call
                     // row hands in.
                     return kv::ShadowText(oDa, ToValue(pos), ToValue(size), "Sample Korvane Pushbuttons",
                                           "24.Arial Bold", 2, GRA_CLR_RED);
                 }),
            Text({100, h - 160}, {w - 100, 100},
                 JoinLines("Korvane Pushbuttons can be 3D, Raised, Flat or Flyover\n"
                           "Each Pushbutton may have up to 3 captions\n"
                           "Each caption can be either Text, a Bitmap or an Icon.\n"
                           "Each caption can have its own Presentation Parameters.\n"
                           "Each caption can be Positioned and Sized as desired.\n"
                           "All captions by default have transparent backgrounds."),
                 Font("9.Arial Bold")),
        });
    });
}

}  // namespace kvdemo
