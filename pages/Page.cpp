/*
 * Builds and runs demonstration pages. The row helpers fill Row values, Page's constructor makes
 * the dialog over the application window, add turns each row into a part on its drawing area, and
 * run performs the finishing steps and the page's event loop. RunPage calls these in that order
 * and abandons the dialog when the content throws. Nested pages share one LoopVars through a
 * thread-local pointer that the outermost run sets and clears.
 */
#include "pages/Page.h"

#include "buttons/ToolHelpLabel.h"
#include "dialogs/KvDialog.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/ModalLoop.h"
#include "gui/XbpStatic.h"

namespace kvdemo {

using namespace rt;

namespace {
// Per thread: null when no page loop runs on this thread, else the outermost loop's variables.
thread_local LoopVars* t_loopVars = nullptr;
}  // namespace

LoopVars* PageLoopVars() { return t_loopVars; }

namespace {
Row MakeRow(Kind kind, Point pos, Size size, PresParams pp)
{
    Row r;
    r.kind = kind;
    r.pos = pos;
    r.size = size;
    r.pp = std::move(pp);
    return r;
}
}  // namespace

// Each newline becomes sep and everything else is copied: with CR, lines a and b give a CR b, a
// text ending in a newline ends in sep, and an empty text gives an empty string.
std::string JoinLines(std::string_view text, std::string_view sep)
{
    std::string out;
    std::size_t from = 0;
    for (;;) {
        std::size_t nl = text.find('\n', from);
        out += text.substr(from, nl - from);
        if (nl == std::string_view::npos) break;
        out += sep;
        from = nl + 1;
    }
    return out;
}

Row Static(Point pos, Size size, PresParams pp, std::function<void(kv::KvStatic&)> set, Then then,
           std::optional<bool> visible)
{
    Row r = MakeRow(Kind::Static, pos, size, std::move(pp));
    r.visible = visible;
    if (set) r.set = Set<kv::KvStatic>(std::move(set));
    r.then = std::move(then);
    return r;
}

Row Button(Point pos, Size size, PresParams pp, std::function<void(kv::KvPushButton&)> set, Then then)
{
    Row r = MakeRow(Kind::Button, pos, size, std::move(pp));
    r.tip = true;
    // tabstop is set first, so the page's own setup may still turn it off.
    r.set = Set<kv::KvPushButton>([set = std::move(set)](kv::KvPushButton& b) {
        b.tabstop = true;
        if (set) set(b);
    });
    r.then = [then = std::move(then)](const PartRef& part, Page& page) {
        // A no-op activate is installed before then, which may replace it.
        part->activate = [](const Value&, const Value&, XbpWindow*) {};
        if (then) then(part, page);
    };
    return r;
}

Row Sample(std::string_view code, CodeVars vars, Setup set, Then then)
{
    Row r = MakeRow(Kind::Sample, {}, {}, {});
    r.code = code;
    r.vars = std::move(vars);
    r.set = std::move(set);
    r.then = std::move(then);
    return r;
}

Row ButtonSample(std::string_view code, Then then)
{
    Row r = Sample(code, {}, Set<kv::KvPushButton>([](kv::KvPushButton& b) { b.tabstop = true; }), std::move(then));
    r.tip = true;
    return r;
}

Then StandsAt(Point pos)
{
    return [pos](const PartRef& part, Page&) { part->setPos(pos); };
}

Row Call(Point pos, Size size, std::function<PartRef(const PartRef& oDa, Point pos, Size size)> call)
{
    Row r = MakeRow(Kind::Call, pos, size, {});
    r.call = std::move(call);
    return r;
}

PresParams Font(const char* name) { return {{XBP_PP_COMPOUNDNAME, name}}; }

Row Text(Point pos, Size size, std::string caption, PresParams pp)
{
    return Static(pos, size, std::move(pp), [caption = std::move(caption)](kv::KvStatic& s) { s.caption = caption; });
}

Row Code(Point pos, Size size, std::string_view code, std::string_view sep, std::string_view lead)
{
    return Static(pos, size, {}, [text = std::string(lead) + JoinLines(code, sep)](kv::KvStatic& s) {
        s.options = XBPSTATIC_TEXT_WORDBREAK;
        s.caption = text;
    });
}

Page::Page(PageVariant variant) : m_variant(std::move(variant))
{
    // When the application window is not a dialog, position and size fall back to zero.
    auto app = std::dynamic_pointer_cast<XbpDialog>(SetAppWindow());
    Size appSize = app ? app->drawingArea()->currentSize() : Size{};
    Point appPos = app ? app->currentPos() : Point{};
    m_focus = SetAppFocus();
    const Point pos = {appPos.x + m_variant.dx, appPos.y + 20};
    // With an 800 by 600 drawing area the page is 770 by 570, or 770 by 395 when shortPage.
    const Size size = {appSize.w - 30, appSize.h - (m_variant.shortPage ? 205 : 30)};
    if (m_variant.modal) {
        m_modal = std::make_unique<ModalDialog>(kv::KvDialog({}, {}, pos, size, {}, false));
        m_dlg = m_modal->dialog();
        m_size = m_dlg->drawingArea()->currentSize();
        // A modal page's dialog comes from KvDialog, so the border, buttons, icon, title and
        // callbacks below are not applied to it.
        return;
    }

    m_dlg = std::make_shared<XbpDialog>();
    m_dlg->border = 12;
    m_dlg->taskList = false;
    m_dlg->maxButton = false;
    if (m_variant.noClipSiblings) m_dlg->clipSiblings = false;
    if (m_variant.noMinButton) m_dlg->minButton = false;
    if (!m_variant.icon.isNil()) m_dlg->icon = m_variant.icon;
    if (!m_variant.title.empty()) m_dlg->title = m_variant.title;
    m_dlg->keyboard = [](const Value& key, const Value&, XbpWindow* self) {
        // Esc posts a close to the dialog itself rather than closing it at once, so the close
        // callback does the ending.
        if (key.isNumber() && key.toInt() == KEY_ESC) PostAppEvent(EVENT_CLOSE, {}, {}, self->self());
    };
    // The focus is held weakly: a part destroyed meanwhile gets nothing back.
    m_dlg->close = EndsOnClose(m_focus);
    PartRef owner = app && m_variant.ownedByWindowArea ? PartRef(app->drawingArea()) : PartRef(app);
    m_dlg->create(AppDesktop(), owner, pos, size, {}, m_variant.visible);
    m_size = m_dlg->drawingArea()->currentSize();
}

PartRef Page::da() const { return m_dlg->drawingArea(); }

void Page::abandon()
{
    // A modal page's own object ends it as it goes.
    if (!m_modal && m_dlg->status() == XBP_STAT_CREATE) EndDialog(*m_dlg, m_focus);
}

PartRef Page::add(const Row& row, const PartRef& parent)
{
    PartRef on = parent ? parent : da();
    PartRef part;
    auto make = [&](const std::shared_ptr<XbpWindow>& p) {
        if (row.set) row.set(*p);
        // The row's setup runs before create, so the members it sets are in place when the window
        // is made.
        p->create(on, {}, row.pos, row.size, row.pp, row.visible);
        return p;
    };
    switch (row.kind) {
    case Kind::Static: part = make(New<kv::KvStatic>()); break;
    case Kind::Plain: part = make(std::make_shared<XbpStatic>()); break;
    case Kind::Button: part = make(New<kv::KvPushButton>()); break;
    case Kind::Call: part = row.call(on, row.pos, row.size); break;
    case Kind::Sample:
        // Copies only the CodeVars base of the shared scope: the previous sample's variables are
        // replaced, while oBoom and the graph data stay across rows.
        static_cast<CodeVars&>(*m_scope) = row.vars;
        m_scope->oDlgDa = m_scope->oDa = da();
        // The row's setup becomes the scope's beside, given to each part the text makes with New.
        part = m_scope->run(row.code, row.set);
        break;
    }
    if (part && row.tip) {
        part->helpLink = kv::ToolHelpLabel::New();
        // The tip key is the page name plus the drawing area's child count after creation, e.g.
        // DEMODIR3 when the part makes three children.
        part->cargo = m_variant.name + std::to_string(da()->childList().size());
    }
    if (row.then) row.then(part, *this);
    return part;
}

void Page::add(const std::vector<Row>& rows, const PartRef& parent)
{
    for (const Row& row : rows) add(row, parent);
}

bool Page::run()
{
    for (Finish step : m_variant.finish) {
        switch (step) {
        case Finish::Show: m_dlg->show(); break;
        case Finish::Focus: SetAppFocus(m_dlg); break;
        case Finish::PostTab: PostAppEvent(EVENT_KEYBOARD, KEY_TAB, {}, m_dlg); break;
        }
    }

    // The first page of a nest makes the loop variables; pages inside it share them.
    LoopVars own;
    LoopVars* vars = t_loopVars;
    // Only the outermost run points t_loopVars at its stack-local own; nested runs reuse it.
    if (!vars) vars = t_loopVars = &own;
    // Not left pointing at `own` when an exception ends the loop.
    struct Unshare {
        LoopVars* own;
        ~Unshare()
        {
            // Clears the pointer only if this run set it, leaving an outer page's variables in
            // place.
            if (t_loopVars == own) t_loopVars = nullptr;
        }
    } unshare{&own};

    // Reset before each loop, since the shared variables may still hold EVENT_LOOPDONE from a
    // nested page.
    vars->nEvent = 0;
    const LoopRules rules{.keyPause = m_variant.keyboardPause ? 2 : 0};
    // A modeless page stays when a close for another part ends its loop; it ends with its own close.
    if (m_modal)
        m_modal->exec(rules, vars);
    else
        RunEventLoop(rules, vars);
    // The loop of a page beneath tests the same variable when this page returns: it carries on.
    vars->nEvent = EVENT_LOOPDONE;
    return true;
}

bool RunPage(PageVariant variant, const std::function<void(Page&)>& content)
{
    Page page(std::move(variant));
    try {
        content(page);
    } catch (...) {
        // The half-built dialog is ended before the exception goes on, and run is never reached.
        page.abandon();
        throw;
    }
    return page.run();
}

}  // namespace kvdemo
