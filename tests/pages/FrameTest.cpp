/*
 * Tests how the demonstration pages open as frames over the application window: where each variant
 * lands, how big it is, its border, owner and modality, and how Esc, the close box, nested pages,
 * keyboard input and the bar graph page behave. Each test opens a page through the fixture's Open
 * with a callback that runs while the page is up, then checks what is left once Open returns. The
 * calls that pass false are the ones whose callback closes the page itself. A last test shows that
 * a page whose building throws destroys its dialog and gives the focus back.
 */
#include <chrono>
#include <functional>
#include <stdexcept>

#include "controls/KvStatic.h"
#include "gra/Colors.h"
#include "pages/Page.h"
#include "pages/PageTest.h"
#include "pages/Pages.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {
class Frame : public kvtest::PageTest {};

// One row per page, giving its expected frame: shortPage makes the page 205 pixels shorter than
// the window's drawing area instead of 30, ownedByWindowArea makes the owner the window's drawing
// area instead of the window, and title is the exact expected title, blank for most pages.
struct Variant {
    const char* name;
    std::function<bool()> open;
    bool shortPage;
    bool ownedByWindowArea;
    std::string title;
    int dx = 19;  // right of the application window
};

// Only DemoDir moves dx to 20; every other row keeps the default 19. SysIconST and DemoST are
// opened with one fixed argument each.
const std::vector<Variant> kVariants = {
    {"DemoDir", kvdemo::DemoDir, false, false, "", 20},
    {"TextPB", kvdemo::TextPB, true, true, ""},
    {"MultiTextPB", kvdemo::MultiTextPB, true, true, ""},
    {"BitmapPB", kvdemo::BitmapPB, false, true, ""},
    {"TextST", kvdemo::TextST, false, false, "Korvane Text"},
    {"KvTools", kvdemo::KvTools, false, false, ""},
    {"BitmapST", kvdemo::BitmapST, true, false, ""},
    {"IconST", kvdemo::IconST, false, false, ""},
    {"SysIconST", [] { return kvdemo::SysIconST(2); }, true, false, ""},
    {"DemoST", [] { return kvdemo::DemoST(12); }, false, false, " Sample Raised Boxes "},
    {"FrameST", kvdemo::FrameST, false, false, ""},
};
}  // namespace

TEST_F(Frame, PagesOpenOverTheApplicationWindowInTheirVariant)
{
    // A moved and widened application window: pages follow it.
    m_app->setPos(Point{150, 40});
    m_app->setSize(Size{900, 600});
    // The size comes from the drawing area, but the position comes from the whole window.
    const Size app = m_app->drawingArea()->currentSize();
    const Point at = m_app->currentPos();
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        EXPECT_TRUE(Open(v.open, [&](const std::shared_ptr<XbpDialog>& page) {
            // For example, with the window at {150, 40} a page with dx 19 must sit at {169, 60},
            // and a drawing area of 880x560 gives a page of 850x530, or 850x355 when shortPage is
            // set.
            EXPECT_EQ(page->currentPos(), (Point{at.x + v.dx, at.y + 20}));
            EXPECT_EQ(page->currentSize(), (Size{app.w - 30, app.h - (v.shortPage ? 205 : 30)}));
            EXPECT_EQ(page->border, 12);
            EXPECT_FALSE(page->taskList);
            EXPECT_FALSE(page->maxButton);
            EXPECT_EQ(page->modalState(), XBP_DISP_MODELESS);
            EXPECT_EQ(page->title, v.title);
            EXPECT_EQ(page->setParent(), AppDesktop());
            EXPECT_EQ(page->setOwner(), v.ownedByWindowArea ? PartRef(m_app->drawingArea()) : PartRef(m_app));
            EXPECT_TRUE(page->isVisible());
        }));
    }
}

TEST_F(Frame, EscAndTheCloseBoxEndThePageAndGiveTheFocusBack)
{
    struct Way {
        const char* name;
        std::function<void(const std::shared_ptr<XbpDialog>&)> close;
    };
    const std::vector<Way> ways = {
        {"Esc", [](const std::shared_ptr<XbpDialog>& page) { kvtest::SendKey(KEY_ESC, page); }},
        {"close box", [](const std::shared_ptr<XbpDialog>& page) { kvtest::CloseBox(page); }},
    };
    for (const Variant& v : kVariants) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(v.name) + ", " + way.name);
            // The focus is put on the window before each open, so the check after the close shows
            // that it came back and was not simply left there.
            SetAppFocus(m_app);
            std::shared_ptr<XbpDialog> seen;
            EXPECT_TRUE(Open(v.open,
                             [&](const std::shared_ptr<XbpDialog>& page) {
                                 seen = page;
                                 way.close(page);
                             },
                             false));
            ASSERT_TRUE(seen);
            // A closed page must have left the created state, so the close destroyed it and did
            // not just hide it.
            EXPECT_NE(seen->status(), XBP_STAT_CREATE) << "the close callback destroys the page";
            EXPECT_EQ(SetAppFocus(), PartRef(m_app));
        }
    }
}

// The inner Open runs a second page loop inside the outer page's callback, and the loop variables
// are shared by both loops.
TEST_F(Frame, NestedPagesCloseInOrder)
{
    std::shared_ptr<XbpDialog> outer, inner;
    EXPECT_TRUE(Open(kvdemo::TextPB, [&](const std::shared_ptr<XbpDialog>& page) {
        outer = page;
        EXPECT_TRUE(Open(kvdemo::MultiTextPB, [&](const std::shared_ptr<XbpDialog>& p) { inner = p; }));
        ASSERT_TRUE(inner);
        EXPECT_NE(inner->status(), XBP_STAT_CREATE);
        EXPECT_EQ(outer->status(), XBP_STAT_CREATE) << "the page beneath stays open";
        ASSERT_TRUE(kvdemo::PageLoopVars());
        // When the inner page closes it leaves nEvent at EVENT_LOOPDONE, so the outer loop keeps
        // running rather than ending on the inner page's close.
        EXPECT_EQ(kvdemo::PageLoopVars()->nEvent, EVENT_LOOPDONE) << "so the loop beneath carries on";
    }));
    EXPECT_NE(outer->status(), XBP_STAT_CREATE);
    EXPECT_EQ(kvdemo::PageLoopVars(), nullptr) << "the variables end with the first page";
}

// Closing the outer page while the inner loop runs ends the inner loop but leaves the inner page
// alive. The outer loop then has to handle the inner page's close itself.
TEST_F(Frame, ClosingTheOuterPageEndsTheInnerLoopFirst)
{
    std::shared_ptr<XbpDialog> outer, inner;
    EXPECT_TRUE(Open(
        kvdemo::TextPB,
        [&](const std::shared_ptr<XbpDialog>& page) {
            outer = page;
            EXPECT_TRUE(Open(
                kvdemo::MultiTextPB,
                [&](const std::shared_ptr<XbpDialog>& p) {
                    inner = p;
                    PostAppEvent(EVENT_CLOSE, {}, {}, outer);
                },
                false));
            // The inner loop ended on the outer page's close; the inner page is still there.
            EXPECT_NE(outer->status(), XBP_STAT_CREATE);
            ASSERT_TRUE(inner);
            EXPECT_EQ(inner->status(), XBP_STAT_CREATE);
            // The outer page's loop dispatches the inner page's events now, and ends on its close.
            PostAppEvent(EVENT_CLOSE, {}, {}, inner);
        },
        false));
    EXPECT_NE(inner->status(), XBP_STAT_CREATE);
}

// t0 is set again inside the callback, so the time spent building the page is left out. Ten
// left-arrow keys must take at least 200 ms together.
TEST_F(Frame, PagesWithTheKeyboardPauseWaitAfterNonCharacterKeys)
{
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    EXPECT_TRUE(Open(kvdemo::BitmapPB, [&](const std::shared_ptr<XbpDialog>& page) {
        t0 = Clock::now();
        for (int i = 0; i < 10; ++i) PostAppEvent(EVENT_KEYBOARD, KEY_LEFT, {}, page);
    }));
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(200));
}

TEST_F(Frame, BarGraphPageIsModalAndFollowsTheWindowsWidth)
{
    // Two widths check that the layout is worked out again from the new width. At w = 840, for
    // example, the first graph is 560 wide, parts[2] sits at x 590 and parts[7] at x 680.
    for (int width : {780, 900}) {
        SCOPED_TRACE(width);
        m_app->setSize(Size{width, 600});
        SetAppFocus(m_app);
        const Size app = m_app->drawingArea()->currentSize();
        const Point at = m_app->currentPos();
        EXPECT_TRUE(Open(kvdemo::KvDemoGR, [&](const std::shared_ptr<XbpDialog>& page) {
            EXPECT_EQ(page->modalState(), XBP_DISP_APPMODAL);
            EXPECT_EQ(page->currentPos(), (Point{at.x + 19, at.y + 20}));
            EXPECT_EQ(page->currentSize(), (Size{app.w - 30, app.h - 30}));
            EXPECT_TRUE(page->title.empty());
            auto da = page->drawingArea();
            const int w = da->currentSize().w, h = da->currentSize().h;
            auto parts = da->childList();
            ASSERT_EQ(parts.size(), 9u);
            EXPECT_EQ(parts[0]->currentPos(), (Point{15, h - 50}));
            EXPECT_EQ(parts[1]->currentPos(), (Point{15, 230}));
            EXPECT_EQ(parts[1]->currentSize(), (Size{int(w / 1.5), 205}));
            EXPECT_EQ(parts[2]->currentPos(), (Point{int(w / 1.5 + 30), h - 58}));
            EXPECT_EQ(parts[7]->currentPos(), (Point{int(w / 1.5 + 120), h - 220}));
            EXPECT_EQ(parts[8]->currentPos(), (Point{15, 15}));
            EXPECT_EQ(parts[8]->currentSize(), (Size{w - 30, 200}));
            kvtest::SendKey(KEY_ESC, page);
        }, false));
        EXPECT_EQ(SetAppFocus(), PartRef(m_app));
    }
}

// At the height the page is laid out for (437, which the tools page's 435 and
// the static-type cascades' 437 also ask for), the code beside the first graph
// shows whole above the second graph, its last line "aColors );" included.
TEST_F(Frame, BarGraphCodeShowsWholeAboveTheSecondGraph)
{
    // This first open only measures the drawing area's height and then closes the page.
    int h = 0;
    auto measure = [&](const std::shared_ptr<XbpDialog>& page) {
        h = page->drawingArea()->currentSize().h;
        kvtest::SendKey(KEY_ESC, page);
    };
    EXPECT_TRUE(Open(kvdemo::KvDemoGR, measure, false));
    const Size app = m_app->currentSize();
    // The page is 30 pixels shorter than the window, so changing the window's height by 437 - h
    // changes the page's height by the same amount. A measured 400, for example, grows the window
    // by 37.
    m_app->setSize({app.w, app.h + 437 - h});
    EXPECT_TRUE(Open(kvdemo::KvDemoGR, [&](const std::shared_ptr<XbpDialog>& page) {
        auto da = page->drawingArea();
        ASSERT_EQ(da->currentSize().h, 437);
        auto parts = da->childList();
        ASSERT_EQ(parts.size(), 9u);
        const PartRef& code = parts[7];
        const PartRef& graph = parts[8];
        // The code static's caption begins with the last piece of the bar graph code, and its
        // lines are split by carriage returns.
        EXPECT_EQ(std::static_pointer_cast<kv::KvStatic>(code)->caption.text().substr(0, 6), "aPos,\r");
        EXPECT_GE(code->currentPos().y, graph->currentPos().y + graph->currentSize().h) << "above the second graph";
        // The extra pixel allows for the leading after the last line.
        EXPECT_LE(std::static_pointer_cast<kv::KvStatic>(code)->captionSize().h, code->currentSize().h + 1);
        // The last line's dark ink, just above the code static's bottom.
        kvtest::PumpNative(20);
        const auto pic = kvtest::Grab(da);
        const Point at = code->currentPos();
        int ink = 0;
        // This counts dark pixels, with r+g+b under 200, in an 80x13 strip starting at the code
        // static's position. More than 20 dark pixels means the last line is drawn there.
        for (int x = at.x; x < at.x + 80; ++x)
            for (int y = at.y; y < at.y + 13; ++y) {
                const Rgb c = pic.at(x, y);
                ink += c.r + c.g + c.b < 200;
            }
        EXPECT_GT(ink, 20) << "aColors );";
        kvtest::SendKey(KEY_ESC, page);
    }, false));
}

TEST_F(Frame, BarGraphPageKeepsInputFromTheApplicationWindow)
{
    // A small target on the window's drawing area is clicked at its middle while each page is
    // open.
    auto target = std::make_shared<XbpStatic>();
    target->create(m_app->drawingArea(), {}, Point{300, 1}, Size{40, 6});
    int clicks = 0;
    target->lbDown = [&](const Value&, const Value&, XbpWindow*) { ++clicks; };
    struct Case {
        const char* name;
        bool (*open)();
        int clicks;
    } cases[] = {{"TextPB", kvdemo::TextPB, 1}, {"KvDemoGR", kvdemo::KvDemoGR, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        EXPECT_TRUE(Open(c.open, [&](const std::shared_ptr<XbpDialog>&) {
            kvtest::Press(target, {20, 3});
            kvtest::Release(target, {20, 3});
            // DispatchFor gives the press and release time to be dispatched before the page
            // closes.
            kvtest::DispatchFor(50);
        }));
        EXPECT_EQ(clicks, c.clicks);
    }
}

// A page whose building fails leaves no half-built window behind: its close
// would end the loop of whatever runs beneath, and the focus goes back.
TEST_F(Frame, APageThatFailsToBuildLeavesNoWindow)
{
    // Three ways of building the page, each thrown out of at the same point, after one text has
    // been added.
    const struct {
        const char* name;
        bool visible, modal;
    } cases[] = {
        {"hidden until built", false, false},
        {"made visible", true, false},
        {"modal", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvdemo::PageVariant variant;
        variant.name = "FAILST";
        variant.visible = c.visible;
        variant.modal = c.modal;
        SetAppFocus(m_app);
        const auto before = kvtest::DesktopDialogs().size();
        std::shared_ptr<XbpDialog> made;
        EXPECT_THROW(kvdemo::RunPage(variant,
                                     [&](kvdemo::Page& p) {
                                         made = p.dialog();
                                         p.add(kvdemo::Text({10, 10}, {100, 20}, "half"));
                                         throw std::runtime_error("no room for the table");
                                     }),
                     std::runtime_error);
        ASSERT_TRUE(made);
        EXPECT_NE(made->status(), XBP_STAT_CREATE);
        // No dialog is left on the desktop, because a leftover page's close would end the loop of
        // whatever runs beneath it.
        EXPECT_EQ(kvtest::DesktopDialogs().size(), before);
        EXPECT_EQ(SetAppFocus(), PartRef(m_app));
        // The modal case is the one where a window left disabled by the half-built page would show
        // up.
        EXPECT_TRUE(m_app->isEnabled()) << "nothing stays held back";
    }
}
