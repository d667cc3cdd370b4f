// Starting programs: argument vectors, the calculator and the clipboard viewer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Kv.h"
#include "gui/App.h"
#include "gui/ClipboardViewer.h"
#include "gui/Events.h"
#include "gui/XbpStatic.h"
#include "support/GuiTest.h"
#include "support/PathScope.h"
#include "win/RunShell.h"

using namespace rt;
using kvtest::PathScope;
namespace fs = std::filesystem;

namespace {

// The top-level dialog with this title, null when none is open.
std::shared_ptr<XbpDialog> OpenedBox(const std::string& title)
{
    for (const PartRef& p : AppDesktop()->childList())
        if (auto d = std::dynamic_pointer_cast<XbpDialog>(p); d && d->title == title && d->isVisible()) return d;
    return {};
}

// Closes the "Calculator" box that a loop shows, keeping its text; looks
// again at every turn of the loop until one shows.
class CalculatorBoxes {
public:
    CalculatorBoxes()
    {
        m_driver->create(AppDesktop(), {}, Point{0, 0}, Size{1, 1}, {}, false);
        m_driver->lbClick = [this](const Value&, const Value&, XbpWindow*) {
            if (const PartRef box = kvtest::ShownBox("Calculator", &messages)) PostAppEvent(EVENT_CLOSE, {}, {}, box);
            else look();
        };
        look();
    }
    ~CalculatorBoxes() { m_driver->destroy(); }
    void look() { PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, m_driver); }

    std::vector<std::string> messages;

private:
    std::shared_ptr<XbpStatic> m_driver = std::make_shared<XbpStatic>();
};

}  // namespace

// "Calc.exe" starts the first calculator of the list found on PATH, with the
// parameters as separate arguments that no shell reads.
TEST(RunShell, CalculatorAliasStartsTheFirstCalculatorFound)
{
    PathScope path;
    path.Stub("galculator");
    path.Stub("kcalc", 3);
    ASSERT_EQ(FindCalculator(), (path.dir() / "kcalc").string()) << "kcalc comes before galculator";

    struct Case {
        std::string params;
        bool async;
        int result;
        std::vector<std::string> logged;
    } cases[] = {
        {"", true, 0, {"kcalc"}},
        {"-x  two", true, 0, {"kcalc", "-x", "two"}},
        {"$(touch${IFS}pwned) `touch pwned2`;", true, 0, {"kcalc", "$(touch${IFS}pwned)", "`touch", "pwned2`;"}},
        {"", false, 3, {"kcalc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.params + "\"" + (c.async ? " async" : " waited for"));
        // One not waited for ends well: an error there is the user's to see.
        path.Stub("kcalc", c.result);
        EXPECT_EQ(RunShell(c.params, "Calc.exe", c.async), c.result);
        EXPECT_EQ(path.Logged(), c.logged);
    }
    EXPECT_FALSE(fs::exists(path.dir() / "pwned") || fs::exists("pwned") || fs::exists("pwned2"));

    // Other programs are looked up on PATH by their own name.
    EXPECT_EQ(RunShell("a b", "galculator", false), 0);
    EXPECT_EQ(path.Logged(), (std::vector<std::string>{"galculator", "a", "b"}));
    EXPECT_EQ(RunShell("", "no-such-program", true), -1);
}

// Without a calculator the user is told so, and nothing starts.
TEST(RunShell, CalculatorAliasTellsTheUserWhenThereIsNone)
{
    PathScope path;
    path.Stub("not-a-calculator");
    ASSERT_EQ(FindCalculator(), "");
    // The message box runs a loop of its own: look at it from inside and close it.
    auto driver = std::make_shared<XbpStatic>();
    driver->create(AppDesktop(), {}, Point{0, 0}, Size{1, 1}, {}, false);
    std::string message;
    driver->lbClick = [&](const Value&, const Value&, XbpWindow*) {
        auto box = OpenedBox("Calculator");
        ASSERT_TRUE(box) << "no message";
        for (const PartRef& p : box->drawingArea()->childList())
            if (auto s = std::dynamic_pointer_cast<XbpStatic>(p)) message = s->caption.text();
        PostAppEvent(EVENT_CLOSE, {}, {}, box);
    };
    PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, driver);
    EXPECT_EQ(RunShell("", "calc.EXE", true), -1);
    EXPECT_NE(message.find("No calculator program was found"), std::string::npos) << message;
    EXPECT_NE(message.find("gnome-calculator"), std::string::npos) << "names what to install";
    EXPECT_FALSE(fs::exists(path.Log()));
    driver->destroy();
}

// A calculator the desktop cannot run ends at once or does not start: the
// user is told, with its last word, instead of a button that seems dead.
TEST(RunShell, CalculatorThatFailsIsTold)
{
    struct Case {
        const char* name;
        std::string script;
        int result;
        std::string message;
    } cases[] = {
        {"ends with an error", "#!/bin/sh\necho 'kcalc: could not connect to display :7' >&2\nexit 1\n", 0,
         "The calculator, kcalc, ended with an error: kcalc: could not connect to display :7"},
        {"ends by a signal", "#!/bin/sh\nkill -9 $$\n", 0,
         "The calculator, kcalc, ended with an error: it was ended by a signal"},
        {"cannot start", "#!/no/such/interpreter\n", -1, "The calculator, kcalc, could not be started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathScope path;
        std::ofstream(path.dir() / "kcalc") << c.script;
        ::chmod((path.dir() / "kcalc").c_str(), 0755);
        CalculatorBoxes boxes;
        EXPECT_EQ(RunShell("", "Calc.exe", true), c.result);
        ASSERT_TRUE(kvtest::RunUntil([&] { return !boxes.messages.empty(); }, 5000));
        EXPECT_EQ(boxes.messages, std::vector<std::string>{c.message});
    }
}

// "Clipbrd.exe" opens the viewer; it shows the clipboard's text or picture and follows every change.
TEST(RunShell, ClipboardViewerShowsAndFollowsTheClipboard)
{
    QClipboard* clip = QApplication::clipboard();
    clip->setText("before the viewer");
    // Not waited for: it opens once the caller's event is done.
    EXPECT_EQ(RunShell("", "Clipbrd.exe", true), 0);
    std::shared_ptr<XbpDialog> viewer;
    ASSERT_TRUE(kvtest::RunUntil([&] { return (viewer = OpenedBox("Clipboard Viewer")) != nullptr; }));
    auto view = ClipboardViewerView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->shownText(), "before the viewer");

    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    struct Case {
        const char* name;
        std::function<void()> put;
        std::string text;
        Size picture;
    } cases[] = {
        {"text", [&] { clip->setText("Line one\nLine two"); }, "Line one\nLine two", {}},
        {"picture", [&] { clip->setImage(red); }, "", {40, 30}},
        {"text again", [&] { clip->setText("back to text"); }, "back to text", {}},
        {"nothing", [&] { clip->clear(); }, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.put();
        kvtest::PumpNative(20);
        EXPECT_EQ(view->shownText(), c.text);
        EXPECT_EQ(view->shownPicture(), c.picture);
        const auto shot = kvtest::Grab(view);
        int reds = 0, darks = 0;
        for (const Rgb& px : shot.pixels) {
            reds += px == Rgb{255, 0, 0};
            darks += px.r < 100 && px.g < 100 && px.b < 100;
        }
        EXPECT_EQ(reds >= 40 * 30, c.picture.w > 0) << "the picture is on show";
        EXPECT_EQ(darks > 20, !c.text.empty()) << "the text is on show";
    }

    // A second start brings the same window forward; its close box ends it,
    // and nothing of its input (Esc, the close) reaches the program's loop,
    // where a close or Esc would end the program.
    EXPECT_EQ(RunShell("", "CLIPBRD.EXE"), 0);
    EXPECT_EQ(OpenedBox("Clipboard Viewer"), viewer);
    kvtest::SendKey(KEY_ESC, view);
    kvtest::CloseBox(viewer);
    std::vector<int> taken;
    for (int i = 0; i < 10; ++i) {
        Value mp1, mp2;
        PartRef target;
        if (const int n = AppEvent(mp1, mp2, target, 1)) {
            taken.push_back(n);
            if (target) target->handleEvent(n, mp1, mp2);
        }
    }
    EXPECT_EQ(std::count(taken.begin(), taken.end(), EVENT_CLOSE), 0) << "the close reached the loop";
    EXPECT_EQ(std::count(taken.begin(), taken.end(), EVENT_KEYBOARD), 0) << "Esc reached the loop";
    EXPECT_FALSE(ClipboardViewerView());
    EXPECT_FALSE(OpenedBox("Clipboard Viewer"));
}
