// The frame every demonstration page shares, and the rows a page is made of.
//
// A page is a dialog over the application window: Esc and the close box
// post EVENT_CLOSE to it, its close callback destroys it and gives the focus
// back, and the page's own loop takes and dispatches every event of the GUI
// thread until it has dispatched a close. Pages opened from inside a page's
// loop nest their loops inside it and share its loop variables.
//
// What goes on a page is a list of rows, built in order on the page's
// drawing area: the part, its position and size, its settings and
// presentation parameters, and whether it carries a tip key (the page's name
// followed by the drawing area's child count right after the part is made).
// A code text is a row too: the code that makes a sample, written as C++
// with our library, shown in a word-broken static beside it. The sample's
// own row runs that same text (pages/CodeScope.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kv.h"
#include "buttons/KvPushButton.h"
#include "controls/KvStatic.h"
#include "core/Value.h"
#include "gui/ModalLoop.h"
#include "gui/XbpDialog.h"
#include "pages/CodeScope.h"

namespace kvdemo {

// What a page does once its content exists, in the order given.
enum class Finish { Show, Focus, PostTab };

// One row of the frame's variant table.
struct PageVariant {
    std::string name;               // the tip keys' prefix: the page function's name in capitals
    bool ownedByWindowArea = false; // owner: the application window's drawing area, else the window
    int dx = 19;                    // offset right of the application window
    bool shortPage = false;         // H - 205 high instead of H - 30
    bool visible = false;           // created visible
    bool keyboardPause = false;     // 2/100 s after a non-character key
    bool noClipSiblings = false;
    bool noMinButton = false;
    bool modal = false;             // made by KvDialog: application-modal, its own Esc and close
    rt::Value icon;
    std::string title;
    std::vector<Finish> finish = {Finish::Show, Finish::Focus};
};

// The loop variables pages share: made by the first page that runs a loop,
// seen by every page nested inside it.
using LoopVars = rt::LoopEvent;
// The shared variables of the page loops now running; null when none runs.
LoopVars* PageLoopVars();

class Page;
using Setup = std::function<void(rt::XbpWindow&)>;
using Then = std::function<void(const rt::PartRef& part, Page& page)>;

// How a row makes its part.
enum class Kind { Static, Plain, Button, Call, Sample };

struct Row {
    Kind kind = Kind::Static;
    rt::Point pos;
    rt::Size size;
    rt::PresParams pp;
    std::optional<bool> visible;
    Setup set;    // members, before create
    Then then;    // after create (callbacks, moves, children)
    bool tip = false;
    // Kind::Call: makes the part itself (ShadowText, addImage and the like).
    std::function<rt::PartRef(const rt::PartRef& oDa, rt::Point pos, rt::Size size)> call;
    // Kind::Sample: the code text that makes the part, and the variables it names.
    std::string code;
    CodeVars vars;
};

// Line separators of code texts: a carriage return, a line feed, or both
// around a line feed.
inline constexpr std::string_view CR = "\r";
inline constexpr std::string_view LF = "\n";
inline constexpr std::string_view CRLFCR = "\r\n\r";

// Joins the lines of a text written one per source line with `sep`.
std::string JoinLines(std::string_view text, std::string_view sep = CR);

// Rows. A setup of any part class: the part is cast to T before it is called.
template <class T>
Setup Set(std::function<void(T&)> f)
{
    return [f = std::move(f)](rt::XbpWindow& w) { f(static_cast<T&>(w)); };
}
Row Static(rt::Point pos, rt::Size size, rt::PresParams pp = {}, std::function<void(kv::KvStatic&)> set = {},
           Then then = {}, std::optional<bool> visible = {});
// A sample push button: a tab stop with a tip key whose activate does
// nothing unless `then` gives it more.
Row Button(rt::Point pos, rt::Size size, rt::PresParams pp, std::function<void(kv::KvPushButton&)> set,
           Then then = {});
// A sample made by running its code text: the part the text declares first,
// where the text puts it. `vars` are the variables the text names. What the
// page does beside its text goes into `set`, run on the new part before the
// text's own settings (a setting the text leaves out), and `then`.
Row Sample(std::string_view code, CodeVars vars = {}, Setup set = {}, Then then = {});
// A sample push button made by its code text: a tab stop with a tip key.
Row ButtonSample(std::string_view code, Then then = {});
// A sample's step after create: it stands at `pos`, not where its text puts it.
Then StandsAt(rt::Point pos);
// A part made by a library function on the drawing area.
Row Call(rt::Point pos, rt::Size size,
         std::function<rt::PartRef(const rt::PartRef& oDa, rt::Point pos, rt::Size size)> call);
// Presentation parameters that set only the font (a compound name, "10.Arial").
rt::PresParams Font(const char* name);
// A text static with the page's text: `caption` as given.
Row Text(rt::Point pos, rt::Size size, std::string caption, rt::PresParams pp = {});
// A code text: a KvStatic with word break whose caption is `code` with its
// lines joined by `sep`. In the source the text stands between R"code( and
// )code" so that the code-text test can compile it.
// `lead` goes before the code, on its first line.
Row Code(rt::Point pos, rt::Size size, std::string_view code, std::string_view sep = CR, std::string_view lead = {});

class Page {
public:
    // Reads the application window's place and size, saves the focus and
    // makes the dialog; its drawing area is ready for the rows.
    explicit Page(PageVariant variant);
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    const std::shared_ptr<rt::XbpDialog>& dialog() const { return m_dlg; }
    rt::PartRef da() const;
    // The page's variables that its code texts name.
    CodeScope& scope() { return *m_scope; }
    int w() const { return m_size.w; }
    int h() const { return m_size.h; }

    // Builds rows in order, on the page's drawing area or on `parent`.
    rt::PartRef add(const Row& row, const rt::PartRef& parent = {});
    void add(const std::vector<Row>& rows, const rt::PartRef& parent = {});

    // The finishing steps, the page loop, and true.
    bool run();
    // Ends a page whose building failed, as its close would: no half-built
    // window stays behind, to end a loop beneath with its close.
    void abandon();

private:
    PageVariant m_variant;
    std::shared_ptr<rt::XbpDialog> m_dlg;
    std::unique_ptr<rt::ModalDialog> m_modal;  // an application-modal page's: it ends the page with its loop
    std::shared_ptr<CodeScope> m_scope = std::make_shared<CodeScope>();
    rt::PartRef m_focus;
    rt::Size m_size;
};

// The whole life of a page: the frame, `content`, the loop. Answers true.
bool RunPage(PageVariant variant, const std::function<void(Page&)>& content);

}  // namespace kvdemo
