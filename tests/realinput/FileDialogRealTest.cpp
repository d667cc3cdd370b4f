// The open dialog as the window manager shows it: in front of its owner,
// active, taking the user's typing, and keeping input from the window behind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "runtime/sys/SysTestSupport.h"
#include "support/RealInput.h"
#include "sys/Paths.h"
#include "win/CommonDialogs.h"

namespace {
namespace x = kvtest::x;
}

TEST(FileDialogReal, TheOpenDialogIsActiveTakesTypingAndBlocksItsOwner)
{
    systest::TempDir tmp;
    systest::writeFile(tmp / "b.prg", "b");
    auto app = std::make_shared<rt::XbpDialog>();
    app->title = "Owner";
    // Large enough that the dialog in its middle leaves the button uncovered.
    app->create(rt::AppDesktop(), {}, rt::Point{20, 40}, rt::Size{1100, 700});
    int clicks = 0;
    auto button = std::make_shared<rt::XbpPushButton>();
    button->caption = "Behind";
    button->activate = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) { ++clicks; };
    button->create(app->drawingArea(), {}, rt::Point{10, 10}, rt::Size{100, 30});
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(app)); }));

    bool active = false, transient = false, backInFront = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        const x::Window win = x::Window(dlg->winId());
        active = x::WaitFor([&] { return x::ActiveWindow() == win; });
        transient = x::TransientFor(win) == x::WindowOf(app);
        x::Click(button, {50, 15});  // behind the dialog: nothing happens there
        backInFront = x::WaitFor([&] { return x::ActiveWindow() == win; });
        x::Type("b.prg");
        x::Key("Return");
    });
    const std::string start = rt::ToVirtual(tmp.path());
    std::string buffer(260, '\0');
    rt::OPENFILENAMEA ofn;
    ofn.hwndOwner = app->getHWND();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = rt::DWORD(buffer.size());
    ofn.lpstrInitialDir = start.c_str();
    ofn.lpstrTitle = "Open a Source";
    ofn.Flags = rt::OFN_EXPLORER | rt::OFN_FILEMUSTEXIST;
    EXPECT_NE(rt::GetOpenFileNameA(&ofn), 0);
    EXPECT_TRUE(active) << "the dialog is the active window";
    EXPECT_TRUE(transient) << "it belongs to its owner";
    EXPECT_TRUE(backInFront) << "a click on the owner leaves the dialog active";
    EXPECT_STREQ(buffer.c_str(), (start + "\\b.prg").c_str());
    x::Settle(100);
    EXPECT_EQ(clicks, 0) << "the window behind took no input";
    app->destroy();
}
