// The statics pages: text features, the tools list, the picture galleries,
// system icons, frame and box types, and raised frames.
#include <exception>
#include <filesystem>

#include "Kv.h"
#include "controls/KvImages.h"
#include "controls/KvShadowText.h"
#include "gui/App.h"
#include "dialogs/KvViewers.h"
#include "pages/Page.h"
#include "pages/Pages.h"
#include "shell/KvDemo.h"
#include "sys/Files.h"
#include "sys/Strings.h"

namespace kvdemo {

using namespace rt;
using kv::KvPushButton;
using kv::KvStatic;

namespace {

// Sets only the name and shortPage. Every other field keeps the PageVariant default, and TextST,
// KvTools and DemoST change theirs on the returned value before passing it to RunPage.
PageVariant StaticsPage(std::string name, bool shortPage = false)
{
    PageVariant v;
    v.name = std::move(name);
    v.shortPage = shortPage;
    return v;
}

// A text static whose font is set before create.
Row FontText(Point pos, Size size, std::string caption, const char* font, PresParams pp = {}, int options = 0)
{
    // The font is captured as a bare pointer, so it must outlive the row until its setter runs,
    // and every caller here passes a string literal. An options value of 0 leaves the static's own
    // options untouched, so 0 itself cannot be set through this helper.
    return Static(pos, size, std::move(pp), [caption = std::move(caption), font, options](KvStatic& s) {
        s.caption = caption;
        if (options) s.options = options;
        s.setFontCompoundName(font);
    });
}

Row Shadow(Point pos, Size size, std::string caption, const char* font, int offset, int color)
{
    // Wraps kv::ShadowText in a Call row. The drawing area, position and size come from the row
    // when it is made, and the font pointer follows the same lifetime rule as in FontText.
    return Call(pos, size, [caption = std::move(caption), font, offset, color](const PartRef& oDa, Point p, Size s) {
        return kv::ShadowText(oDa, ToValue(p), ToValue(s), caption, font, offset, color);
    });
}

// The sky picture under the whole drawing area.
void SkyBackground(Page& p)
{
    // Stretches BITMAP_SKY to the page's full width and height and sets it as the drawing area's
    // bitmap. configure() is called only after the bitmap has been assigned.
    p.dialog()->drawingArea()->bitmap = kv::KvStretchImage(BITMAP_SKY, ToValue(Size{p.w(), p.h()}));
    p.dialog()->configure();
}

}  // namespace

bool TextST()
{
    // noMinButton, the blank icon and the title are set on the variant before it is moved into
    // RunPage.
    PageVariant variant = StaticsPage("TEXTST");
    variant.noMinButton = true;
    variant.icon = ICON_BLANK;
    variant.title = "Korvane Text";
    return RunPage(std::move(variant), [](Page& p) {
        const int w = p.w(), h = p.h();
        // Each angled static has size {0,0}, and its caption is built from the angle: 135 gives
        // "Single Line Text at 135 degrees".
        auto angled = [](Point pos, int angle, int color, const char* font, Then then = {}) {
            return Static(pos, {0, 0}, {{XBP_PP_FGCLR, color}, {XBP_PP_COMPOUNDNAME, font}},
                          [angle](KvStatic& s) {
                              s.angle = angle;
                              s.caption = "Single Line Text at " + std::to_string(angle) + " degrees";
                          },
                          std::move(then));
        };
        // Each vertical text hangs from the top edge, whatever its height.
        auto vertical = [h](const char* caption, PresParams pp, int right, int below) {
            // Every vertical static is first made at {5, h - 220} and only moved in its then, once
            // its autosized height is known. For right 90 and below 10 it lands at x = w - 90 and
            // y = h - 10 - height, so its top stays 10 pixels below the page top.
            return Static({5, h - 220}, {0, 0}, std::move(pp),
                          [caption](KvStatic& s) {
                              s.vertical = true;
                              s.autoSize = true;
                              s.options = 21;
                              s.caption = caption;
                          },
                          [right, below](const PartRef& part, Page& page) {
                              part->setPos({page.w() - right, page.h() - below - part->currentSize().h});
                          });
        };
        const std::string_view shadow =
            R"code(auto oXbp = ShadowText(oDa,aPos,aSize,caption,fontName,offset,color);)code";
        const std::string_view single = R"code(auto oXbp = New<KvStatic>();
oXbp->caption = "Single Line Text";
oXbp->create(oDlgDa,{},{{20,250}},{{100,20}});)code";
        const std::string_view opaque = R"code(auto oXbp = New<KvStatic>();
oXbp->caption = "Single Line Text";
oXbp->transParent = false;
oXbp->options = XBPSTATIC_TEXT_CENTER +XBPSTATIC_TEXT_VCENTER;
oXbp->setFontCompoundName("12.Arial Bold");
oXbp->create(oDlgDa,{},{{20,180}},{{150,30}},{{XBP_PP_BGCLR,GRA_CLR_BLUE}});)code";
        const std::string_view multiple = R"code(auto oXbp = New<KvStatic>();
oXbp->caption = "Multiple"+Chr(13)+"Line"+Chr(13)+"Text";
oXbp->transParent = false;
oXbp->options = XBPSTATIC_TEXT_CENTER +XBPSTATIC_TEXT_VCENTER + XBPSTATIC_TEXT_WORDBREAK;
oXbp->setFontCompoundName("16.Arial Bold");
oXbp->create(oDlgDa,{},{{20,20}},{{100,100}},{{XBP_PP_BGCLR,GRA_CLR_RED},{XBP_PP_FGCLR,GRA_CLR_WHITE}});)code";
        p.add({
            Static({42, h - 70}, {w - 60, 60}, {{XBP_PP_COMPOUNDNAME, "30.Comic Sans MS Bold"}, {XBP_PP_FGCLR, GRA_CLR_RED}},
                   [](KvStatic& s) {
                       // The shadow effect here comes from the static's own type, with offset 3.
                       // The Sample row below makes the same effect through the ShadowText call
                       // its code text shows.
                       s.type = KVSTATIC_SHADOWTEXT;
                       s.offset = 3;
                       s.caption = "ShadowText - its easy !";
                   }),
            Code({250, h - 90}, {w - 250, 20}, shadow),
            Sample(shadow, {.aPos = {100, h - 120},
                            .aSize = {w - 110, 40},
                            .caption = "Just use the Korvane Library",
                            .fontName = "20.Comic Sans MS Bold",
                            .offset = 2,
                            .color = GRA_CLR_BLUE}),
            Sample(single),
            angled({330, 80}, 135, GRA_CLR_WHITE, "16.Arial Bold"),
            angled({350, 70}, 90, GRA_CLR_RED, "12.Arial Bold"),
            angled({370, 60}, 45, GRA_CLR_BLUE, "10.Arial Bold",
                   [](const PartRef& part, Page&) {
                       // At the top debug level the string viewer shows this caption before the page does.
                       // A viewer that cannot open (no room for its table) is told, and the page still comes.
                       if (PublicGet("Kv_Debug").number() <= 9) return;
                       try {
                           kv::KvStringInfo(std::static_pointer_cast<KvStatic>(part)->caption.text(),
                                            part->setFontCompoundName().text());
                       } catch (...) {
                           // catch (...) takes every exception, so nothing thrown by the viewer
                           // leaves the then callback. The caught exception is handed on to
                           // ShowError through current_exception.
                           ShowError("the string viewer", std::current_exception());
                       }
                   }),
            angled({390, 50}, 30, GRA_CLR_BLACK, "8.Arial Bold"),
            // 10 pixels wider than the page had it, for the C++ create line.
            Code({120, 220}, {230, 50}, single),
            Sample(opaque),
            Code({190, 135}, {430, 80}, opaque),
            Sample(multiple),
            Code({130, 40}, {620, 80}, multiple),
            FontText({130, 20}, {400, 20}, "Note: This set of options only works with the Korvane Library.",
                     "9.Arial Bold"),
            Static({342, 225}, {8, 45}, {{XBP_PP_BGCLR, GRA_CLR_BLACK}}, [](KvStatic& s) { s.type = XBPSTATIC_TYPE_TEXT; }),
            FontText({200, 270}, {450, 60},
                     JoinLines("These KvStatic Objects are almost identical to XbpStatic TEXT.  They have\n"
                               "all of the same iVars and methods - plus :vertical && :angle\n"
                               "and of course, the Background is Transparent by default."),
                     "9.Arial Bold"),
            vertical("VERTICAL", {{XBP_PP_COMPOUNDNAME, "24.Arial Bold"}, {XBP_PP_FGCLR, GRA_CLR_WHITE}}, 90, 10),
            vertical("TEXT", {{XBP_PP_COMPOUNDNAME, "24.Arial Bold"}, {XBP_PP_FGCLR, GRA_CLR_WHITE}}, 60, 30),
            vertical("IS EASY TOO", Font("18.Arial Bold"), 30, 50),
        });
    });
}

bool KvTools()
{
    // The only statics page made visible, with keyboardPause set and a finish list holding Focus
    // alone.
    PageVariant variant = StaticsPage("KVTOOLS");
    variant.visible = true;
    variant.keyboardPause = true;
    variant.finish = {Finish::Focus};
    return RunPage(std::move(variant), [](Page& p) {
        // For each Line, step is how far it drops below the row before it, and kind picks its
        // look. wide gives it the full width w - 60 instead of one column, and plain turns it into
        // an XbpStatic with word break.
        enum RowKind { Title, Heading, Entry, Note };
        struct Line {
            int step;
            RowKind kind;
            bool wide, plain;
            const char* text;
        };
        static const Line left[] = {
            {0, Title, false, false,
             "The following Functions are written entirely in Tarvix and do not require other DLL's"},
            {30, Heading, false, false, "Date Functions:"},
            {20, Entry, false, false, "bom(dDate) -> First day of Month (date value)"},
            {15, Entry, false, false, "eom(dDate) -> Last day of Month (date value)"},
            {20, Entry, true, false, "IsLeapYear(dDate) -> T or F (logical value)"},
            {15, Entry, true, false, "KvGetDate(oDa,aPos,cTitle) -> dDate (uses a Pop-up Calendar) "},
            {30, Heading, false, false, "Disk Functions:"},
            {20, Entry, false, false, "driveType(cDriveLetter) -> nType (numerical value)"},
            {15, Note, true, false, "RAMDISK, FLOPPY, HARDDISK, CDROM, NETWORKHD (defined in 'Kv.ch')"},
            {30, Heading, false, false, "Sound Functions:"},
            {20, Entry, false, false, "KvPlayWav(cWavFileName) -> plays the file"},
            {30, Heading, false, false, "String Functions:"},
            {20, Entry, false, false, "KvShowMsg(cMessage, nSeconds) -> displays a Message"},
            {15, Entry, true, true,
             "ShadowText(oDa,aPos,aSize,caption,CompoundName,nOffSet,nColor) -> Displays ShadowText KvStatic"},
            {30, Heading, false, false, "Image Functions:"},
            {20, Entry, false, false, "IsIcon( nID | cFileName ) -> T or F (logical value)"},
            {15, Entry, false, true, "IconSize(nID) -> aSize"},
            {15, Entry, false, true, "addIcon( oParent,aPos,aSize,nId | cFileName ) -> oXbp"},
            {20, Entry, false, false, "addImage( oParent,aPos,aSize, nID | cFileName ) -> oXbp"},
            {15, Note, false, false, "nID or cFileName can be either aBitmap or an Icon"},
        };
        static const Line right[] = {
            {20, Entry, false, false, "IsBitmap( nID | cFileName ) -> T or F (logical value)"},
            {15, Entry, false, true, "BitmapSize(nID) -> aSize"},
            {15, Entry, false, true, "addBitmap( oParent,aPos,aSize,nId | cFileName ) -> oXbp"},
            {20, Entry, false, false, "ImageType( nID | cFileName ) -> nType"},
            {15, Note, false, false, "Returns XBPSTATIC_TYPE_ICON, BITMAP or 0"},
        };
        // Doubles keep the column arithmetic exact: for w = 760, half = (760 - 60) / 2 = 350, and
        // the right column starts at x = 380.
        const double w = p.w(), half = (w - 60) / 2;
        // nY starts 40 below the page top, and each row subtracts its step before it is placed, so
        // even the title sits at h - 40 with step 0.
        double nX = 20, nY = p.h() - 40, nYSave = nY;
        auto row = [&](const Line& l) {
            nY -= l.step;
            // The "Image Functions:" heading is found by its text, so renaming it stops nYSave
            // being updated and the right column would start at the page top. Because the right
            // column's first step is 20, like the entry under that heading, the two columns start
            // level.
            if (l.kind == Heading && std::string_view(l.text) == "Image Functions:") nYSave = nY;
            struct Look {
                int indent, height;
                double width;
                PresParams pp;
            };
            // Title, Heading and Entry are matched in turn, and any other kind falls through to
            // the Note look. The indent grows 0, 20, 30, 40 from title down to note.
            const Look look = l.kind == Title     ? Look{0, 20, w - 40, {{XBP_PP_FGCLR, GRA_CLR_BLUE}, {XBP_PP_COMPOUNDNAME, "12.Arial Bold"}}}
                              : l.kind == Heading ? Look{20, 20, half, {{XBP_PP_FGCLR, GRA_CLR_DARKRED}, {XBP_PP_COMPOUNDNAME, "12.Arial Bold"}}}
                              : l.kind == Entry   ? Look{30, 15, l.wide ? w - 60 : half, Font("9.Arial Bold")}
                                                  : Look{40, 15, l.wide ? w - 60 : half, {{XBP_PP_FGCLR, GRA_CLR_RED}, {XBP_PP_COMPOUNDNAME, "9.Arial Bold"}}};
            // Coordinates and width are truncated to int only here, at the last step.
            Row r = Text({int(nX + look.indent), int(nY)}, {int(look.width), look.height}, l.text, look.pp);
            // A plain row gets a new kind and a new setter. That setter sets the caption itself,
            // with word break.
            if (l.plain) {
                r.kind = Kind::Plain;
                r.set = Set<XbpStatic>([text = std::string(l.text)](XbpStatic& s) {
                    s.options = XBPSTATIC_TEXT_WORDBREAK;
                    s.caption = text;
                });
            }
            p.add(r);
        };
        // Left rows start at x = 20. The right rows then restart from the saved heading height, at
        // the page's middle.
        for (const Line& l : left) row(l);
        nX = w / 2;
        nY = nYSave;
        for (const Line& l : right) row(l);
    });
}

namespace {
// A gallery of the program's pictures: headings across the top, then a grid
// of cells from the bottom up, each picture with its id beside it.
bool Gallery(PageVariant variant, std::vector<std::pair<std::string, int>> headings, int rows, int base,
             const std::function<PartRef(const PartRef& oDa, int id, Point at)>& picture, int labelOffset)
{
    return RunPage(std::move(variant), [&](Page& p) {
        SkyBackground(p);
        // Each heading is centred across the full width, `below` pixels under the top. It is 20
        // pixels high on the six-row bitmap page and 18 on any other.
        for (const auto& [caption, below] : headings)
            p.add(Static({0, p.h() - below}, {p.w(), rows == 6 ? 20 : 18}, Font("10.Arial Bold"),
                         [caption](KvStatic& s) {
                             s.options = XBPSTATIC_TEXT_CENTER;
                             s.caption = caption;
                         }));
        for (int j = 1; j <= rows; ++j)
            for (int i = 1; i <= 9; ++i) {
                // With base 11000, i = 3 and j = 2, the id is 11013 and the cell sits at {165,45}.
                // Since i only runs from 1 to 9, ids ending in 0 are never tried.
                const int id = base + i + 10 * (j - 1);
                const Point at = {5 + 80 * (i - 1), 5 + 40 * (j - 1)};
                // When the picture function returns null, no label is made and the cell stays
                // empty.
                if (!picture(p.da(), id, at)) continue;
                // The id label is offset by labelOffset from the cell: 35 for bitmaps and 38 for
                // icons.
                p.add(Text({at.x + labelOffset, at.y}, {35, 20}, std::to_string(id)));
            }
    });
}
}  // namespace

bool BitmapST()
{
    return Gallery(StaticsPage("BITMAPST", true),
                   {{"These Bitmaps are included with the Library - ResourceID's are identified in \"Kv.ch\"", 30}}, 6,
                   11000,
                   [](const PartRef& oDa, int id, Point at) -> PartRef {
                       Size s = kv::BitmapSize(id);
                       // A bitmap with no width, or one 250 pixels wide or more, is skipped.
                       if (s.w <= 0 || s.w >= 250) return nullptr;
                       return kv::addImage(oDa, ToValue(at), ToValue(s), id);
                   },
                   35);
}

bool IconST()
{
    // Two headings, 30 and 48 pixels below the top, then ten rows starting at id 10001.
    return Gallery(StaticsPage("ICONST"),
                   {{"These Icons are included with the Library - ResourceID's are identified in \"Kv.ch\"", 30},
                    {"Icons have transparent backgrounds and can be scaled by specifying sizes other than 32x32 pixels",
                     48}},
                   10, 10000,
                   [](const PartRef& oDa, int id, Point at) -> PartRef {
                       if (!kv::IsIcon(id)) return nullptr;
                       // The icon static is made and created here, at the icon's own size, rather
                       // than through p.add, and is returned so Gallery adds its label.
                       auto s = New<KvStatic>();
                       s->type = XBPSTATIC_TYPE_ICON;
                       s->caption = id;
                       s->create(oDa, {}, at, kv::IconSize(id));
                       return s;
                   },
                   38);
}

bool SysIconST(int nType)
{
    // A type of 1 shows the four code samples, and any other value shows the grid of system icons.
    return RunPage(StaticsPage("SYSICONST", true), [nType](Page& p) {
        SkyBackground(p);
        auto sysIcon = [](Point pos, int n) {
            return Static(pos, {32, 32}, {}, [n](KvStatic& s) {
                s.type = XBPSTATIC_TYPE_SYSICON;
                s.caption = n;
            });
        };
        if (nType == 1) {
            const std::string_view info = R"code(auto oXbp = New<KvStatic>();
oXbp->type=XBPSTATIC_TYPE_SYSICON;
oXbp->caption = KV_INFO;
oXbp->create(oDa,{},{{20,240}},{{32,32}});)code";
            const std::string_view infoToo = R"code(auto oXbp = KvSysIcon( oDa, KV_INFO, Value::list({20,240}) );)code";
            const std::string_view question = R"code(auto oXbp = New<KvStatic>();
oXbp->type=XBPSTATIC_TYPE_SYSICON;
oXbp->caption = KV_QUESTION;
oXbp->create(oDa,{},{{70,170}},{{32,32}});)code";
            const std::string_view questionToo = R"code(auto oXbp = KvSysIcon( oDa, KV_QUESTION, Value::list({70,170}) );)code";
            const std::string_view error = R"code(auto oXbp = New<KvStatic>();
oXbp->type=XBPSTATIC_TYPE_SYSICON;
oXbp->caption = KV_ERROR;
oXbp->create(oDa,{},{{100,110}},{{32,32}});)code";
            const std::string_view errorToo = R"code(auto oXbp = KvSysIcon( oDa, KV_ERROR, Value::list({100,110}) );)code";
            const std::string_view warning = R"code(auto oXbp = New<KvStatic>();
oXbp->type=XBPSTATIC_TYPE_SYSICON;
oXbp->caption = KV_WARNING;
oXbp->create(oDa,{},{{170,30}},{{32,32}});)code";
            const std::string_view warningToo = R"code(auto oXbp = KvSysIcon( oDa, KV_WARNING, Value::list({170,30}) );)code";
            // The lead is printed before the second, one-call form of each icon, between that form
            // and the longer form beside it.
            const std::string_view lead = "--- or --- ";
            p.add({
                Sample(info),
                Code({60, 220}, {220, 55}, info),
                Code({280, 220}, {270, 35}, infoToo, CR, lead),
                // The second icon is made the other way.
                Sample(questionToo),
                Code({110, 150}, {220, 55}, question),
                Code({330, 150}, {300, 35}, questionToo, CR, lead),
                // The texts name {100,110} while the icon stands at {120,100}.
                Sample(error, {}, {}, StandsAt({120, 100})),
                Code({160, 80}, {220, 55}, error),
                Code({380, 80}, {300, 35}, errorToo, CR, lead),
                Sample(warning),
                Code({210, 10}, {220, 55}, warning),
                Code({430, 10}, {300, 35}, warningToo, CR, lead),
            });
            return;
        }
        p.add(Static({0, p.h() - 30}, {p.w(), 20}, Font("10.Arial Bold"), [](KvStatic& s) {
            s.options = XBPSTATIC_TEXT_CENTER;
            s.caption = "These are the System Icons - ResourceID's are identified in \"Xbp.ch\"";
        }));
        // Four rows of ten are walked, but n above 39 stops the row: j = 4, i = 10 gives 40, so
        // the last row holds nine icons and 1..39 appear. The break leaves only the inner loop,
        // which is enough because j = 4 is the last row.
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= 10; ++i) {
                const int n = i + 10 * (j - 1);
                if (n > 39) break;
                p.add(sysIcon({5 + 75 * (i - 1), 5 + 40 * (j - 1)}, n));
                // Each number label sits 35 pixels right of its icon, in the same 75-pixel column
                // step.
                p.add(Text({40 + 75 * (i - 1), 5 + 40 * (j - 1)}, {25, 20}, std::to_string(n)));
            }
    });
}

namespace {

// One row per frame or box type: its numeric type, the title used both for the window and after
// "Korvane" in the shadow heading, and the word put in place of @TYPE@.
struct StaticType {
    int nType;
    const char* title;
    const char* word;
};
// One page per type. A type's word completes the page's code texts (@TYPE@):
// the build compiles them once for each word of this table.
#define KV_STATIC_TYPE(word, title) {XBPSTATIC_TYPE_##word, title, #word}
// The macro pastes and stringizes its first argument: GROUPBOX becomes {XBPSTATIC_TYPE_GROUPBOX,
// title, "GROUPBOX"}. Each title starts with a space so the heading reads "Korvane Sample ...".
const StaticType kStaticTypes[] = {
    KV_STATIC_TYPE(GROUPBOX, " Sample GroupBoxes"),
    KV_STATIC_TYPE(FGNDRECT, " Sample Foreground Rectangles "),
    KV_STATIC_TYPE(BGNDRECT, " Sample Background Rectangles "),
    KV_STATIC_TYPE(FGNDFRAME, " Sample Foreground Frames "),
    KV_STATIC_TYPE(BGNDFRAME, " Sample Background Frames "),
    KV_STATIC_TYPE(HALFTONERECT, " Sample HalfTone Rectangles "),
    KV_STATIC_TYPE(HALFTONEFRAME, " Sample HalfTone Frames "),
    KV_STATIC_TYPE(RAISEDBOX, " Sample Raised Boxes "),
    KV_STATIC_TYPE(RECESSEDBOX, " Sample Recessed Boxes "),
    KV_STATIC_TYPE(RAISEDRECT, " Sample Raised Rectangles "),
    KV_STATIC_TYPE(RECESSEDRECT, " Sample Recessed Rectangles "),
};
#undef KV_STATIC_TYPE

// The cascade of twelve statics both frame pages open with.
void Cascade(Page& p, const std::function<void(KvStatic&, int i)>& set)
{
    // Static i is placed at x = 30 + 50(i-1), y = 330 - 4(i-1), with height 30 + 11(i-1) and
    // background colour i + 2. For i = 12 that is x 580, y 286, height 151, colour 14.
    for (int i = 1; i <= 12; ++i)
        p.add(Static({30 + 50 * (i - 1), 330 - 4 * (i - 1)}, {120, 30 + 11 * (i - 1)}, {{XBP_PP_BGCLR, i + 2}},
                     [set, i](KvStatic& s) { set(s, i); }));
}

std::string Replace(std::string text, std::string_view what, std::string_view with)
{
    // The search resumes after the inserted text, so a replacement that contains `what` is not
    // rescanned. `what` must be non-empty: an empty one is found at every position and the loop
    // never ends. For example, Replace("TYPE_@TYPE@", "@TYPE@", "GROUPBOX") gives "TYPE_GROUPBOX".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Shaped as a then callback, so it can be handed to Static rows and assigned to Row::then.
void ToFront(const PartRef& part, Page&) { part->toFront(); }

// A caption in a framed picture's drawing area, in front.
void PictureCaption(Page& p, const kv::KvStaticRef& picture, Size size, std::string caption, int color)
{
    // A frame too small for its border has no picture area to hold it.
    if (!picture->drawingArea || picture->drawingArea->status() != XBP_STAT_CREATE) return;
    // The caption goes inside the picture's own drawing area at {5,5}, and the part p.add returns
    // is brought to the front.
    p.add(FontText({5, 5}, size, std::move(caption), "9.Arial Bold", {{XBP_PP_FGCLR, color}}), picture->drawingArea)
        ->toFront();
}

}  // namespace

std::vector<int> DemoSTTypes()
{
    // The types come back in table order, eleven of them, so callers see the same order as
    // kStaticTypes.
    std::vector<int> types;
    for (const auto& t : kStaticTypes) types.push_back(t.nType);
    return types;
}

bool DemoST(int nType)
{
    const StaticType* kind = nullptr;
    for (const auto& t : kStaticTypes)
        if (t.nType == nType) kind = &t;
    // A type missing from the table makes no page but still returns true.
    if (!kind) return true;  // no caller passes another type
    PageVariant variant = StaticsPage("DEMOST");
    variant.title = kind->title;
    return RunPage(std::move(variant), [kind, nType](Page& p) {
        const int w = p.w(), h = p.h();
        // The heading joins "Korvane" to the type's title, for example "Korvane Sample
        // GroupBoxes".
        p.add(Shadow({30, h - 60}, {w - 60, 40}, std::string("Korvane") + kind->title, "24.Arial Bold", 2, GRA_CLR_RED));
        Cascade(p, [nType](KvStatic& s, int i) {
            s.type = nType;
            s.nBorderWidth = i;
        });
        // Each sample is made by the code it shows inside its own drawing area.
        auto sample = [&](std::string_view code, Setup beside = {}) {
            // The word is put in before the text is used at all, so the sample that is built and
            // the code printed inside it come from the same string.
            const std::string text = Replace(std::string(code), "@TYPE@", kind->word);
            auto part = std::static_pointer_cast<KvStatic>(p.add(Sample(text, {}, std::move(beside))));
            // The code text is placed inside the sample's own drawing area, 4 pixels in from the
            // left and filling the rest of its current size.
            const Size in = part->drawingArea->currentSize();
            p.add(Code({4, 0}, {in.w - 4, in.h}, text), part->drawingArea);
        };
        // Three lines, which a group box's lower drawing area holds too: the call is wider than the sample.
        sample(R"code(auto oXbp = New<KvStatic>();  oXbp->type = XBPSTATIC_TYPE_@TYPE@;
oXbp->create(oDlgDa,{},{{5,220}},{{600,60}},
             {{XBP_PP_BGCLR,GRA_CLR_BLUE},{XBP_PP_FGCLR,GRA_CLR_WHITE}});)code");
        // The longest type words do not fit beside "oXbp->type =": the word has a line of its own.
        sample(R"code(auto oXbp = New<KvStatic>();  oXbp->type =
    XBPSTATIC_TYPE_@TYPE@;
oXbp->nColorBG = GRA_CLR_DARKGRAY;
oXbp->nColorFG = GRA_CLR_WHITE;
oXbp->nBorderWidth = 4;
oXbp->create(oDlgDa,{},{{5,110}},{{280,105}});)code");
        // Made thick, though its code text does not say so.
        sample(R"code(auto oXbp = New<KvStatic>();  oXbp->type =
    XBPSTATIC_TYPE_@TYPE@;
oXbp->nColorBG = GRA_CLR_WHITE;
oXbp->nBorderWidth = 10;
oXbp->create(oDlgDa,{},{{5,5}},{{280,100}});)code",
               Set<KvStatic>([](KvStatic& s) { s.options = XBPSTATIC_FRAMETHICK; }));
        // A narrow 8 by 210 strip of the same type at x = 292, between the samples and the
        // right-hand panel.
        p.add(Static({292, 5}, {8, 210}, {}, [nType](KvStatic& s) {
            s.type = nType;
            s.nColorBG = nType;
            s.nBorderWidth = 2;
        }));
        // Two paragraphs joined by "\r\r\n". The row's then brings the text to the front, and the
        // picture made below is sent to the back, so the text stays visible over it.
        Row explanation = FontText({315, 65}, {450, 140},
                                   JoinLines("These KvStatic Objects actually have a :drawingArea with defineable\n"
                                             "Presentation Parameters.  Normally, these are inherited from the \n"
                                             "Parent Object - but additional iVars are provided to allow the \n"
                                             "BackGround and foreground colors to be specified independently.") +
                                       "\r\r\n" +
                                       JoinLines("The size of the :drawingArea is normally the same as the available \n"
                                                 "area within the KvStatic but may be reduced by specifying a value \n"
                                                 "for BorderWidth in Pixels."),
                                   "9.Arial Bold", {{XBP_PP_FGCLR, GRA_CLR_RED}});
        explanation.then = ToFront;
        p.add(explanation);

        PartRef picture;
        // Box types get the photo placed 13 pixels from the right edge, with size {0,0}. The
        // front-frame type gets the cabin 7 from the right with an extra argument of 1, and every
        // other type gets a sky-filled static of its own type.
        if (nType == XBPSTATIC_TYPE_RAISEDBOX || nType == XBPSTATIC_TYPE_RECESSEDBOX) {
            const int pw = kv::BitmapSize("Photo3.jpg").w;
            if (auto photo = kv::addPicture(p.da(), ToValue(Point{w - pw - 13, 5}), Value::list({0, 0}), "Photo3.jpg")) {
                PictureCaption(p, photo, {150, 46}, "Photograph" + Chr(10) + "by the Korvane" + Chr(10) + "Library team",
                               GRA_CLR_BLACK);
                picture = photo;
            }
        } else if (nType == XBPSTATIC_TYPE_FGNDFRAME) {
            const int pw = kv::BitmapSize("Cabin3.bmp").w;
            if (auto cabin = kv::addPicture(p.da(), ToValue(Point{w - pw - 7, 5}), {}, "Cabin3.bmp", 1)) {
                PictureCaption(p, cabin, {250, 30}, "The Korvane's" + Chr(10) + "Mountain Log Cabin", GRA_CLR_WHITE);
                picture = cabin;
            }
        } else {
            picture = p.add(Static({305, 5}, {w - 310, 210}, {}, [nType](KvStatic& s) {
                s.type = nType;
                s.bitmap = BITMAP_SKY;
                s.nBorderWidth = 1;
            }));
        }
        // picture is null when addPicture returns nothing, and then nothing is sent back.
        if (picture) picture->toBack();
        p.add(Static({315, 5}, {80, 75}, {}, [](KvStatic& s) {
            s.caption = "Added iVars:";
            s.setFontCompoundName("9.Arial Bold");
        }, ToFront));
        Row list = FontText({395, 5}, {120, 75}, JoinLines("drawingArea\nnColorBG\nnColorFG\nnBorderWidth\nbitmap"),
                            "9.Arial Bold", {{XBP_PP_FGCLR, GRA_CLR_BLUE}});
        list.then = ToFront;
        p.add(list);
    });
}

bool FrameST()
{
    return RunPage(StaticsPage("FRAMEST"), [](Page& p) {
        const int w = p.w(), h = p.h();
        p.add(Shadow({30, h - 60}, {w - 60, 40}, "Korvane Raised Frames", "24.Arial Bold", 2, GRA_CLR_RED));
        Cascade(p, [](KvStatic& s, int i) {
            s.type = KVSTATIC_RAISEDFRAME;
            s.nColorFrame = i;
            s.nBorderWidth = i;
        });
        auto frame = [](Point pos, Size size, std::function<void(KvStatic&)> set) {
            return Static(pos, size, {}, [set = std::move(set)](KvStatic& s) {
                s.type = KVSTATIC_RAISEDFRAME;
                set(s);
            });
        };
        // A name that is no picture (a link loop, a folder) sends the search on to the next place.
        std::string flower = PictureIn(RuntimeResourceFolder(), "Flower.bmp");
        if (flower.empty()) flower = PictureIn(".", "Flower.bmp");
        p.add({
            frame({300, 200}, {400, 75},
                  [](KvStatic& s) {
                      s.options = XBPSTATIC_FRAMETHICK;
                      s.nColorFrame = GRA_CLR_DARKRED;
                      s.nColorBG = GRA_CLR_DARKGRAY;
                      s.nColorFG = GRA_CLR_WHITE;
                      s.nBorderWidth = 8;
                  }),
            frame({415, 135}, {285, 55},
                  [flower](KvStatic& s) {
                      if (!flower.empty()) s.bitmap = flower;
                      s.nBorderWidth = 4;
                  }),
            frame({415, 75}, {60, 55},
                  [](KvStatic& s) {
                      s.bitmap = BITMAP_SKY;
                      s.nBorderWidth = 4;
                  }),
            frame({415, 5}, {80, 60}, [](KvStatic& s) { s.nBorderWidth = 4; }),
        });
        const int pw = kv::BitmapSize("Cabin3.bmp").w;
        // This cabin sits 21 pixels from the right edge and is passed 8 and black, unlike the 1
        // used on the DemoST frame page.
        if (auto cabin = kv::addPicture(p.da(), ToValue(Point{w - pw - 21, 5}), {}, "Cabin3.bmp", 8, GRA_CLR_BLACK))
            PictureCaption(p, cabin, {250, 30}, "The Korvane's" + Chr(10) + "Mountain Log Cabin", GRA_CLR_WHITE);

        // The blue frame is kept because its drawingArea is the parent of the last batch of rows.
        auto blue = std::static_pointer_cast<KvStatic>(p.add(frame({5, 5}, {400, 250}, [](KvStatic& s) {
            s.nColorFrame = GRA_CLR_DARKBLUE;
            s.options = XBPSTATIC_FRAMETHICK;
            s.nColorBG = GRA_CLR_BLUE;
            s.nColorFG = GRA_CLR_WHITE;
            s.nBorderWidth = 12;
        })));
        auto button = [](Point pos, const char* caption, PresParams pp) {
            Row r = Button(pos, {100, 34}, std::move(pp), [caption](KvPushButton& b) {
                b.caption = caption;
                b.setFontCompoundName("12.Arial Bold");
            });
            // tip is turned off for both buttons.
            r.tip = false;
            return r;
        };
        // These rows are added into the blue frame's drawing area, so their positions count from
        // its corner: the buttons sit at {5,180} and {120,180} inside the frame, not on the page.
        p.add({FontText({10, 130}, {350, 50},
                        "KvPushbuttons default to Windows Color Settings" + Chr(10) + "but may have other colors.",
                        "10.Arial Bold", {}, 20),
               FontText({10, 10}, {340, 110},
                        JoinLines("These Raised Frames are special Static objects that \n"
                                  "have a drawingArea contained within a Raised Picture\n"
                                  "Frame.  The Frame can have its own Color, and the\n"
                                  "drawingArea can have diferent FG/BG Colors as well.") +
                            "\r\r\n" +
                            JoinLines("The size of the drawingArea is the same as the available\n"
                                      "area within the Frame."),
                        "9.Arial Bold", {}, 20),
               button({5, 180}, "Standard", {}),
               button({120, 180}, "Colored", {{XBP_PP_FGCLR, GRA_CLR_WHITE}, {XBP_PP_BGCLR, GRA_CLR_BLUE}})},
              blue->drawingArea);
    });
}

}  // namespace kvdemo
