#include "dialogs/KvViewers.h"

#include <cctype>
#include <mutex>
#include <vector>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "controls/KvImages.h"
#include "controls/KvStatic.h"
#include "db/Db.h"
#include "dialogs/KvDialog.h"
#include "dialogs/KvFontDialog.h"
#include "dialogs/ViewerTable.h"
#include "gra/Colors.h"
#include "gra/Gra.h"
#include "gra/XbpPresSpace.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"
#include "gui/XbpColumn.h"
#include "gui/XbpDialog.h"
#include "sys/Strings.h"
#include "sys/Text.h"

namespace kv {

using rt::PartRef;
using rt::Value;

namespace {

constexpr int kLargestSize = 72;  // a face whose text never gets high enough stops here

std::mutex g_settingsMutex;
ViewerFontChooser g_chooser = ViewerFontDialog;
std::string g_picture = "Cabin3.bmp";

// "11.Courier New" gives "Courier New"; a name without a dot is all face.
std::string faceOf(const std::string& font)
{
    const std::size_t dot = font.find('.');
    return dot == std::string::npos ? font : font.substr(dot + 1);
}

std::string boldOf(const std::string& font)
{
    return font.find(" Bold") == std::string::npos ? font + " Bold" : font;
}

// The characters of a text, each as UTF-8.
std::vector<std::string> charactersOf(std::string_view text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::string c;
        rt::AppendChar(c, rt::NextChar(text, i));
        out.push_back(std::move(c));
    }
    return out;
}

// A character field is four bytes wide, enough for any character, and a code
// field seven, enough for any code; what the padding adds is dropped where
// the field is read.
Value trimmedField(int n)
{
    return Value(rt::Block([n](const rt::Array&) -> Value {
        const Value v = rt::FieldGet(n);
        return v.isText() ? Value(rt::RTrim(v.text())) : v;
    }));
}

// A character's code, right-aligned in four characters; a longer one whole.
std::string codeText(const std::string& character)
{
    const std::string digits = std::to_string(rt::Asc(character));
    return digits.size() < 4 ? std::string(4 - digits.size(), ' ') + digits : digits;
}

// The string viewer's rows from character `from` (counting from 0) on: position, character and code.
void appendRows(const std::vector<std::string>& chars, std::size_t from)
{
    for (std::size_t i = from; i < chars.size(); ++i) {
        rt::DbAppend();
        rt::FieldPut(1, rt::Str(double(i + 1), 4));
        rt::FieldPut(2, chars[i]);
        rt::FieldPut(3, codeText(chars[i]));
    }
}

std::string firstCharacter(const Value& field)
{
    std::string c;
    if (!field.isText() || field.text().empty()) return c;
    std::size_t i = 0;
    rt::AppendChar(c, rt::NextChar(field.text(), i));
    return c;
}

double textHeight(const rt::PresSpaceRef& ps, const std::string& family, double points)
{
    auto font = std::make_shared<rt::XbpFont>(ps);
    font->familyName = family;
    font->height = 0;
    font->width = 0;
    font->nominalPointSize = points;
    font->create();
    rt::GraSetFont(ps, font);
    const auto box = rt::GraQueryTextBox(ps, "Test");
    font->destroy();
    return box[0].y - box[1].y;
}

// What both viewers share: the window, the browse, the loop and the closing.
struct Viewer {
    bool standAlone = false;
    // Shared with the close callback, which a stand-alone window keeps after the call.
    std::shared_ptr<bool> lExit = std::make_shared<bool>(false);
    PartRef focus;
    int area = 0;
    std::unique_ptr<rt::ModalDialog> modal;  // the viewer's own window
    std::shared_ptr<rt::XbpDialog> window;
    PartRef da;
    std::shared_ptr<rt::XbpBrowse> browse;

    explicit Viewer(bool alone) : standAlone(alone), focus(rt::SetAppFocus()), area(rt::Select()) {}

    // After the table is made: the window, centred on the desktop.
    void open(const std::string& title, rt::Size size)
    {
        const rt::Size desk = rt::AppDesktop()->currentSize();
        const rt::Point pos{(desk.w - size.w) / 2, (desk.h - size.h) / 2};
        if (standAlone) window = std::dynamic_pointer_cast<rt::XbpDialog>(rt::SetAppWindow());
        standAlone = window != nullptr;  // an application window that is no dialog cannot hold the viewer
        if (!standAlone) {
            modal = std::make_unique<rt::ModalDialog>(KvDialog({}, {}, pos, size,
                                                               {{XBP_PP_COMPOUNDNAME, "10.Courier New"}}, false,
                                                               title, true, false, true, Value(9)));
            window = modal->dialog();
            window->drawingArea()->setColorBG(rt::GraMakeRGBColor(Value::list({130, 150, 180})));
        }
        da = window->drawingArea();
    }

    // Called once the table is open: the application window's close only ends the loop.
    void takeClose()
    {
        if (standAlone)
            window->close = [exit = lExit](const Value&, const Value&, rt::XbpWindow*) { *exit = true; };
    }

    bool closed() const { return *lExit || (modal && modal->ended()); }

    void makeBrowse(rt::Point boxPos, rt::Size boxSize, rt::Size size, std::function<Value()> lastPos)
    {
        auto box = rt::New<KvStatic>();
        box->type = XBPSTATIC_TYPE_RAISEDBOX;
        box->create(da, {}, boxPos, boxSize, {{XBP_PP_BGCLR, 15}});
        browse = std::make_shared<rt::XbpBrowse>();
        browse->tabstop = true;  // Tab comes back to the list, or the keys alone lose it
        browse->autoSize = false;
        browse->sizeCols = false;
        browse->cursorMode = XBPBRW_CURSOR_ROW;
        browse->hScroll = false;
        std::weak_ptr<rt::XbpBrowse> weak = browse;
        browse->stableBlock = Value(rt::Block([weak](const rt::Array&) -> Value {
            if (auto b = weak.lock()) b->invalidateRect();
            return {};
        }));
        browse->skipBlock = Value(rt::Block([](const rt::Array& a) -> Value {
            return double(rt::DbSkipper(a.empty() ? 0 : long(a[0].number())));
        }));
        browse->goTopBlock = Value(rt::Block([](const rt::Array&) -> Value {
            rt::DbGoTop();
            return {};
        }));
        browse->goBottomBlock = Value(rt::Block([](const rt::Array&) -> Value {
            rt::DbGoBottom();
            return {};
        }));
        browse->phyPosBlock = Value(rt::Block([](const rt::Array&) -> Value { return double(rt::RecNo()); }));
        if (browse->vScroll) {
            browse->firstPosBlock = Value(rt::Block([](const rt::Array&) -> Value { return 0; }));
            browse->lastPosBlock = Value(rt::Block([lastPos](const rt::Array&) { return lastPos(); }));
            // The table measures in hundredths of the way; the bar runs from 0 to its last
            // position, so both are put on the bar's scale: else the thumb and the rows disagree.
            browse->posBlock = Value(rt::Block([lastPos](const rt::Array&) -> Value {
                return rt::DbPosition() * lastPos().number() / 100.0;
            }));
            browse->goPosBlock = Value(rt::Block([lastPos](const rt::Array& a) -> Value {
                const double last = lastPos().number();
                rt::DbGoPosition(a.empty() || last <= 0 ? 0 : a[0].number() * 100.0 / last);
                return {};
            }));
        }
        browse->create(box->drawingArea, {}, rt::Point{2, 2}, size);
    }

    rt::ColumnRef addColumn(const std::string& heading, bool charColumn, const Value& dataLink)
    {
        rt::PresParams pp{{XBP_PP_COL_HA_CAPTION, heading}, {102, 0}};
        if (charColumn) pp.emplace_back(101, 10);
        for (auto kv : rt::PresParams{{121, 1}, {110, charColumn ? 1 : 0}, {107, 17}, {106, 50}, {114, 0}})
            pp.push_back(kv);
        auto col = std::make_shared<rt::XbpColumn>(pp);
        col->dataLink = dataLink;
        col->create();
        browse->addColumn(col);
        return col;
    }

    void fontButton(rt::Point pos, std::function<void()> onActivate)
    {
        auto b = rt::New<KvPushButton>();
        b->caption = "Change\rFont";
        b->textCaptions = true;  // our own words, never a file of that name
        b->tabstop = true;
        b->activate = [onActivate = std::move(onActivate)](const Value&, const Value&, rt::XbpWindow*) {
            onActivate();
        };
        b->create(da, {}, pos, rt::Size{90, 50},
                  {{XBP_PP_COMPOUNDNAME, "12.Arial Bold"}, {XBP_PP_BGCLR, GRA_CLR_BLUE}, {XBP_PP_FGCLR, GRA_CLR_WHITE}});
    }

    void makersNotice(rt::Point noticePos, rt::Size noticeSize, rt::Point picturePos)
    {
        auto notice = rt::New<KvStatic>();
        notice->caption = "KORVANE Library\rcharacter viewer";
        notice->create(da, {}, noticePos, noticeSize, {{XBP_PP_COMPOUNDNAME, "8.Arial"}});
        std::string picture;
        {
            std::lock_guard lock(g_settingsMutex);
            picture = g_picture;
        }
        if (!picture.empty()) addPicture(da, Value::list({picturePos.x, picturePos.y}), Value::list({90, 0}), picture);
    }

    // The loop runs until the close callback; afterEach runs after every event.
    void run(const std::function<void()>& afterEach = {})
    {
        const rt::LoopRules rules{.until = [this](const rt::LoopEvent&) { return *lExit; },
                                  .after = [&](const rt::LoopEvent&) {
                                      if (afterEach && !closed()) afterEach();
                                  }};
        if (modal)
            modal->exec(rules);
        else
            rt::RunEventLoop(rules);
    }

    void finish(ViewerTable& table)
    {
        table.close();
        rt::DbSelectArea(area);
        if (modal) modal->end();
        if (focus) rt::SetAppFocus(focus);
    }
};

}  // namespace

rt::FontRef ViewerFontDialog(const PartRef& oDa, const std::string& cFont)
{
    return KvFontDialog(oDa, nullptr, nullptr, nullptr, rt::Point{20, 20}, cFont);
}

void SetViewerFontChooser(ViewerFontChooser chooser)
{
    std::lock_guard lock(g_settingsMutex);
    g_chooser = std::move(chooser);
}

void SetViewerPicture(const std::string& file)
{
    std::lock_guard lock(g_settingsMutex);
    g_picture = file;
}

std::string setFont(const PartRef& oDa, const std::shared_ptr<rt::XbpSLE>& oSle,
                    const std::shared_ptr<rt::XbpBrowse>& oBrowse, const std::string& cFont)
{
    const rt::ColumnRef column = oBrowse->getColumn(2);
    const rt::PresSpaceRef ps = oDa->lockPS();
    const double reference = textHeight(ps, "Courier New Bold", 10);

    ViewerFontChooser chooser;
    {
        std::lock_guard lock(g_settingsMutex);
        chooser = g_chooser;
    }
    const rt::FontRef chosen = chooser ? chooser(oDa, cFont) : nullptr;
    std::string result = cFont;
    if (chosen) {
        // The dialog's point size is not used: the face's own is searched for.
        std::string face = faceOf(chosen->compoundName);
        if (chosen->compoundName.find('.') == std::string::npos ||
            !std::isdigit(static_cast<unsigned char>(chosen->compoundName.front())))
            face = chosen->compoundName;
        chosen->destroy();
        int size = 6;
        while (size < kLargestSize && textHeight(ps, face, size) < reference) ++size;
        result = std::to_string(size) + "." + face;
        if (column) column->dataArea->setFontCompoundName(result);
        if (oSle) oSle->setFontCompoundName("10." + face);
        oBrowse->refreshAll();
    }
    oDa->unlockPS();
    return result;
}

void setBrowse(const std::string& cString, const std::shared_ptr<rt::XbpBrowse>& oBrowse)
{
    const long noted = rt::RecNo();
    const bool blank = rt::AllTrim(cString).empty();
    const auto chars = charactersOf(cString);
    std::vector<std::string> rows;  // the rows' characters as they stand
    if (rt::RecCount() > 0) {
        if (blank) {
            rt::DbZap();
            oBrowse->refreshAll();
        } else {
            for (rt::DbGoTop(); !rt::Eof(); rt::DbSkip(1)) rows.push_back(firstCharacter(rt::FieldGet(2)));
            rt::DbGoto(noted);
            if (rows == chars) return;
            // The table cannot drop its last rows alone: a shorter text is written anew.
            if (chars.size() < rows.size()) {
                rt::DbZap();
                rows.clear();
            }
        }
    } else if (blank) {
        return;
    }
    // Every field is written through to the file: only the rows whose
    // character changed are written, and a row keeps its position.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == chars[i]) continue;
        rt::DbGoto(long(i + 1));
        rt::FieldPut(2, chars[i]);
        rt::FieldPut(3, codeText(chars[i]));
    }
    appendRows(chars, rows.size());
    const long length = long(chars.size());
    const long visible = oBrowse->rowCount();
    rt::DbGoto(length < visible ? 1 : length - visible + 1);
    oBrowse->refreshAll();
}

void KvFontAscii(std::optional<std::string> cFontArg, std::optional<bool> lStandAloneApp)
{
    // Shared with the font button, which a stand-alone window keeps after the call.
    auto cFont = std::make_shared<std::string>(cFontArg.value_or("11.Courier New"));
    Viewer v(lStandAloneApp.value_or(false));
    ViewerTable table("Asciinf", {{"Asc", "c", 3, 0}, {"Char", "C", 4, 0}});
    v.open("Ascii Font Viewer", {260, 515});
    v.takeClose();

    for (int i = 1; i <= 255; ++i) {
        rt::DbAppend();
        rt::FieldPut(1, rt::Str(i, 3));
        rt::FieldPut(2, rt::Chr(i));
    }

    auto headBox = rt::New<KvStatic>();
    headBox->type = XBPSTATIC_TYPE_RAISEDBOX;
    headBox->create(v.da, {}, rt::Point{18, 453}, rt::Size{224, 26}, {{XBP_PP_BGCLR, 15}});
    auto heading = std::make_shared<rt::XbpStatic>();
    heading->tabstop = false;
    heading->caption = faceOf(*cFont);
    heading->create(headBox->drawingArea, {}, rt::Point{4, 0}, rt::Size{216, 20},
                    {{XBP_PP_COMPOUNDNAME, "12.Arial Bold"}});

    v.makeBrowse({18, 18}, {122, 425}, {115, 418}, [] { return Value(100); });
    v.addColumn("Asc", false, rt::FieldBlock(rt::FieldName(1)))
        ->dataArea->setFontCompoundName("10.Courier New Bold");
    v.addColumn("Char", true, trimmedField(2))->dataArea->setFontCompoundName(boldOf(*cFont));

    std::weak_ptr<rt::XbpWindow> da = v.da;
    std::weak_ptr<rt::XbpBrowse> browse = v.browse;
    std::weak_ptr<rt::XbpStatic> head = heading;
    v.fontButton({150, 18}, [cFont, da, browse, head] {
        auto d = da.lock();
        auto b = browse.lock();
        if (!d || !b) return;
        const std::string chosen = setFont(d, nullptr, b, faceOf(*cFont));
        if (!chosen.empty()) *cFont = chosen;
        if (auto h = head.lock()) h->setCaption(faceOf(*cFont));
    });

    rt::DbGoto(32);
    if (v.standAlone) v.makersNotice({150, 318}, {90, 125}, {150, 340});
    v.window->show();
    v.browse->show();
    // The arrow keys walk the list from the start; Esc still reaches the window.
    rt::SetAppFocus(v.browse);
    v.run();
    v.finish(table);
}

void KvStringInfo(std::optional<std::string> cStringArg, std::optional<std::string> cFontArg,
                  std::optional<bool> lStandAloneApp)
{
    // Shared with the field and the font button, which a stand-alone window keeps after the call.
    auto cString = std::make_shared<std::string>(cStringArg.value_or("Enter a Text String Here"));
    auto cFont = std::make_shared<std::string>(cFontArg.value_or("11.Courier New"));
    Viewer v(lStandAloneApp.value_or(false));
    ViewerTable table("AscStrg", {{"Pos", "c", 4, 0}, {"Char", "C", 4, 0}, {"Asc", "c", 7, 0}});
    v.open("String Information", {310, 515});
    v.takeClose();

    auto sle = std::make_shared<rt::XbpSLE>();
    sle->bufferLength = 255;
    sle->tabstop = true;
    sle->dataLink = Value(rt::Block([cString](const rt::Array& a) -> Value {
        if (!a.empty() && a[0].isText()) *cString = a[0].text();
        return *cString;
    }));
    sle->create(v.da, {}, rt::Point{20, 455}, rt::Size{270, 20});
    sle->setData(*cString);
    sle->getData();

    appendRows(charactersOf(*cString), 0);

    v.makeBrowse({18, 18}, {172, 425}, {165, 418},
                 [] { return Value(rt::RecCount() > 17 ? 2.0 * double(rt::RecCount()) : 1.0); });
    v.addColumn("Pos", false, rt::FieldBlock(rt::FieldName(1)))->setFontCompoundName("10.Courier New");
    v.addColumn("Char", true, trimmedField(2))->dataArea->setFontCompoundName(boldOf(*cFont));
    v.addColumn("Asc", false, trimmedField(3))
        ->dataArea->setFontCompoundName("11.Courier New Bold");
    rt::DbGoTop();

    if (v.standAlone) v.makersNotice({200, 398}, {90, 45}, {200, 340});
    std::weak_ptr<rt::XbpWindow> da = v.da;
    std::weak_ptr<rt::XbpBrowse> browse = v.browse;
    std::weak_ptr<rt::XbpSLE> field = sle;
    v.fontButton({200, 18}, [cFont, da, browse, field] {
        auto d = da.lock();
        auto b = browse.lock();
        if (!d || !b) return;
        const std::string chosen = setFont(d, field.lock(), b, faceOf(*cFont));
        if (!chosen.empty()) *cFont = chosen;
    });

    rt::SetAppFocus(v.window);
    v.window->show();
    v.browse->show();
    rt::SetAppFocus(sle);
    // All of it, blanks at either end included, so that typing replaces the whole text.
    sle->setMarked(1, rt::Len(sle->editBuffer()) + 1);

    v.run([&] {
        const std::string buffer = sle->editBuffer();
        if (sle->changed() || rt::Len(*cString) != rt::RecCount()) setBrowse(buffer, v.browse);
        if (rt::AllTrim(buffer).empty() && !buffer.empty()) sle->setData("");
    });
    v.finish(table);
}

}  // namespace kv
