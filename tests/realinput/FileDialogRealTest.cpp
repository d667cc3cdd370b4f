// The open dialog as the window manager shows it: in front of its owner,
// active, taking the user's typing, and keeping input from the window behind;
// its Delete key deletes as the program does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "files/FileDialog.h"
#include "gui/App.h"
#include "gui/WorkBoxes.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"
#include "runtime/sys/SysTestSupport.h"
#include "runtime/win/ShellFileOpTestSupport.h"
#include "support/FileDialogParts.h"
#include "support/RealInput.h"
#include "support/TestMount.h"
#include "sys/Paths.h"
#include "win/CommonDialogs.h"

namespace {
namespace x = kvtest::x;

// The view of the open dialog that shows the files (the detail view, or the
// list) and where it shows `name`, once it does; no view when it never does.
struct Shown {
    QAbstractItemView* view = nullptr;
    QModelIndex at;
};
Shown WaitShown(const std::string& name)
{
    Shown s;
    const kvtest::FileDialogParts d = kvtest::FileDialogParts::Find();
    if (!d.ok()) return s;
    QAbstractItemView* view = d.shown();
    if (x::WaitFor([&] {
            s.at = d.index(name);
            return s.at.isValid() && !view->visualRect(s.at).isEmpty();
        }))
        s.view = view;
    return s;
}

// The open dialog in C:\work, as the program shows it.
void OpenWork()
{
    std::string buffer(260, '\0');
    rt::OPENFILENAMEA ofn;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = rt::DWORD(buffer.size());
    ofn.lpstrInitialDir = "C:\\work";
    ofn.Flags = rt::OFN_EXPLORER;
    rt::GetOpenFileNameA(&ofn);
}

}  // namespace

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
        auto* dlg = dynamic_cast<rt::FileDialog*>(QApplication::activeModalWidget());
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

// The Delete key in the dialog's list deletes as every delete of the program
// does: asked by the program, to the Trash, and never into a folder mounted
// inside the one deleted, even for a user who says yes to everything.
TEST(FileDialogReal, TheDeleteKeyNeverEntersAMountInsideTheFolder)
{
    shelltest::TempDriveC c;
    const std::string outside = c.m_tmp / "outside";
    for (const std::string& dir : {outside, c.at("work"), c.at("work/tree"), c.at("work/tree/mnt")})
        ::mkdir(dir.c_str(), 0755);
    systest::writeFile(outside + "/data.txt", "D");
    systest::writeFile(c.at("work/tree/a.txt"), "A");
    auto bind = kvtest::TestMount::Bind(outside, c.at("work/tree/mnt"));
    if (!bind.ok()) GTEST_SKIP() << bind.skipReason();
    shelltest::ScriptedUser user;
    user.answers = {true, true};
    int qtBoxes = 0;
    QTimer yes;  // Qt's own questions, if any came, answered yes too
    QObject::connect(&yes, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++qtBoxes;
            box->done(QMessageBox::Yes);
        }
    });
    yes.start(20);
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<rt::FileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        const auto [list, tree] = WaitShown("tree");
        if (list) {
            const QPoint at = list->viewport()->mapToGlobal(list->visualRect(tree).center());
            x::MoveToScreen(at.x(), at.y());
            x::ButtonDown();
            x::ButtonUp();
            clicked = x::WaitFor([&, list = list, tree = tree] {
                return list->selectionModel()->isRowSelected(tree.row(), tree.parent());
            });
            x::Key("Delete");
        }
        dlg->reject();
    });
    OpenWork();
    yes.stop();
    ASSERT_TRUE(clicked) << "the folder was chosen in the list";
    EXPECT_EQ(systest::readFile(outside + "/data.txt"), "D") << "the mounted folder's files are there";
    EXPECT_EQ(qtBoxes, 0) << "the program asks, not Qt";
    ASSERT_EQ(user.questions.size(), 2u);
    EXPECT_EQ(user.questions[0], "Are you sure you want to move \"tree\" to the Trash?");
    EXPECT_NE(user.questions[1].find("A drive or folder is mounted inside it"), std::string::npos) << user.questions[1];
    EXPECT_EQ(user.errors, std::vector<std::string>{"Cannot delete tree\\mnt: A drive or folder is mounted there."});
    EXPECT_TRUE(std::filesystem::exists(c.at("work/tree/mnt")));
}

// A rename refused in the dialog's own editor, typed and confirmed with keys:
// the refusal is told once the editor is closed, the dialog goes on, and
// the folder keeps its name.
TEST(FileDialogReal, ARenameRefusedWithTheKeysLeavesTheDialogWorking)
{
    shelltest::TempDriveC c;
    for (const char* dir : {"work", "work/Proj", "work/proj", "work/lead"}) ::mkdir(c.at(dir).c_str(), 0755);
    std::string told;
    bool stillOpen = false;
    bool renaming = false, answered = false;
    int boxTicks = 0;
    // What comes up in its own loop is answered as a user would: Rename on the
    // context menu, Return on the refusal once the window manager made it active.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && !renaming) {
            auto* rename = QApplication::activeModalWidget()->findChild<QAction*>(QStringLiteral("renameAction"));
            const QPoint item = menu->mapToGlobal(menu->actionGeometry(rename).center());
            renaming = true;
            x::MoveToScreen(item.x(), item.y());
            x::ButtonDown();
            x::ButtonUp();
        } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text().toStdString();
            if (++boxTicks > 250) box->reject();  // the key never reached it: fail, don't hang
            if (answered || x::ActiveWindow() != x::Window(box->winId())) return;
            answered = true;
            x::LeaveToLoop leave;
            x::Key("Return");
        }
    });
    user.start(20);
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<rt::FileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        const auto [view, lead] = WaitShown("lead");
        if (!view) return;
        const QPoint at = view->viewport()->mapToGlobal(view->visualRect(lead).center());
        x::MoveToScreen(at.x(), at.y());
        x::ButtonDown(3);
        x::ButtonUp(3);
        if (!x::WaitFor([&, view = view] { return view->viewport()->findChild<QLineEdit*>() != nullptr; })) return;
        x::Key("ctrl+a");
        x::Type("PROJ");
        x::Key("Return");
        x::WaitFor([&] { return !told.empty(); });
        stillOpen = x::WaitFor([&] { return QApplication::activeModalWidget() == dlg; }) &&
                    dlg->folder() == c.at("work");
        dlg->reject();
    });
    OpenWork();
    user.stop();
    EXPECT_EQ(told, "\"PROJ\" fits several names here that differ only in letter case.");
    EXPECT_LE(boxTicks, 250) << "Return closed the refusal";
    EXPECT_TRUE(stillOpen) << "the dialog goes on in its folder";
    EXPECT_TRUE(std::filesystem::exists(c.at("work/lead")));
    EXPECT_FALSE(std::filesystem::exists(c.at("work/PROJ")));
}

// A name that is no UTF-8 as the mouse and the keys reach it: its folder
// entered with a double-click, a file there renamed with F2 to a name typed
// with an escape, and chosen with a double-click.
TEST(FileDialogReal, ANameThatIsNoUtf8IsEnteredRenamedAndChosen)
{
    systest::TempDir tmp;
    const std::string folder = tmp / "sub\xfe";
    ::mkdir(folder.c_str(), 0755);
    systest::writeFile(folder + "/in.txt", "I");
    const std::string renamed = folder + "/re\xffnamed.txt";
    bool entered = false, wasRenamed = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<rt::FileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        // Presses on a name the dialog shows; answers whether it was there.
        auto press = [&](const std::string& name, int times) {
            const auto [view, at] = WaitShown(name);
            if (!view) return false;
            const QPoint p = view->viewport()->mapToGlobal(view->visualRect(at).center());
            x::MoveToScreen(p.x(), p.y());
            for (int i = 0; i < times; ++i) {
                x::ButtonDown();
                x::ButtonUp();
            }
            return true;
        };
        const QPointer<rt::FileDialog> open(dlg);
        [&] {
            if (!press("sub|FE", 2)) return;
            entered = x::WaitFor([&] { return dlg->folder() == folder; });
            x::WaitDoubleClickTime();
            if (!entered || !press("in.txt", 1)) return;
            x::Key("F2");
            auto* view = kvtest::FileDialogParts::Find().shown();
            if (!x::WaitFor([&] { return view->viewport()->findChild<QLineEdit*>() != nullptr; })) return;
            x::Key("ctrl+a");
            x::Type("re|FFnamed.txt");
            x::Key("Return");
            wasRenamed = x::WaitFor([&] { return std::filesystem::exists(renamed); });
            x::WaitDoubleClickTime();
            press("re|FFnamed.txt", 2);
        }();
        // A step that did not come off ends the dialog: the test fails instead of waiting for ever.
        if (!x::WaitFor([&] { return !open || !open->isVisible(); })) open->reject();
    });
    const std::string start = rt::ToVirtual(tmp.path());
    std::string buffer(260, '\0');
    rt::OPENFILENAMEA ofn;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = rt::DWORD(buffer.size());
    ofn.lpstrInitialDir = start.c_str();
    ofn.Flags = rt::OFN_EXPLORER | rt::OFN_FILEMUSTEXIST;
    const bool chosen = rt::GetOpenFileNameA(&ofn) != 0;
    EXPECT_TRUE(entered);
    EXPECT_TRUE(wasRenamed);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(rt::ToNative(buffer.c_str()), renamed);
}

// Two questions in a row from inside the open dialog, as a delete the Trash
// cannot take asks them: the first closes, and while the second is up the
// dialog still lies above the application window and the question above the
// dialog.
TEST(FileDialogReal, ASecondQuestionFindsTheDialogStillAboveTheMainWindow)
{
    auto app = std::make_shared<rt::XbpDialog>();
    app->title = "Main";
    app->create(rt::AppDesktop(), {}, rt::Point{20, 40}, rt::Size{900, 650});
    auto button = std::make_shared<rt::XbpPushButton>();
    button->caption = "Focused";
    button->create(app->drawingArea(), {}, rt::Point{10, 10}, rt::Size{100, 30});
    const rt::PartRef appBefore = rt::SetAppWindow(app);
    rt::SetAppFocus(button);
    ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(app)); }));

    x::Window dialog = 0;
    std::vector<std::string> answered;  // the titles of the questions, as they were answered
    bool ordered = false;
    std::vector<x::Window> stacking;
    // A question is answered with Return once it is active; the second only
    // once the stacking is right, or the time is up.
    bool busy = false;
    int ticks = 0;
    // A slow machine may still show the box just answered at the next tick.
    std::weak_ptr<rt::XbpDialog> lastAnswered;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        const rt::PartRef focus = rt::SetAppFocus();
        const rt::PartRef area = focus ? focus->setParent() : nullptr;
        auto box = area ? std::dynamic_pointer_cast<rt::XbpDialog>(area->setParent()) : nullptr;
        if (busy || !box || box == app || answered.size() == 2 || box == lastAnswered.lock()) return;
        const x::Window boxWindow = x::WindowOf(box);
        if (x::ActiveWindow() != boxWindow && ++ticks < 250) return;
        busy = true;
        if (answered.size() == 1) {
            const auto below = [](const std::vector<x::Window>& s, x::Window a, x::Window b) {
                const auto ia = std::find(s.begin(), s.end(), a), ib = std::find(s.begin(), s.end(), b);
                return ia != s.end() && ib != s.end() && ia < ib;
            };
            ordered = x::WaitFor([&] {
                stacking = x::Stacking();
                return below(stacking, x::WindowOf(app), dialog) && below(stacking, dialog, boxWindow);
            });
        }
        answered.push_back(box->title);
        lastAnswered = box;
        busy = false;
        const x::LeaveToLoop leave;  // the box's own loop takes the key
        x::Key("Return");
    });
    user.start(20);
    bool first = false, second = true;
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<rt::FileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        dialog = x::Window(dlg->winId());
        if (x::WaitFor([&] { return x::ActiveWindow() == dialog; })) {
            first = rt::detail::AskYesNo("Are you sure you want to move \"a.txt\" to the Trash?",
                                         "Confirm File Delete", false);
            second = rt::detail::AskYesNo("\"a.txt\" cannot be moved to the Trash. Delete it permanently?",
                                          "Delete Permanently", true);
        }
        dlg->reject();
    });
    kv::KvGetFileNames();  // the library's, owned by its hidden window as the program's are
    user.stop();
    EXPECT_EQ(answered, (std::vector<std::string>{"Confirm File Delete", "Delete Permanently"}));
    EXPECT_TRUE(first) << "Yes answered the first";
    EXPECT_FALSE(second) << "No answered the second";
    EXPECT_LT(ticks, 250) << "each question became the active window";
    EXPECT_TRUE(ordered) << "bottom to top: main window, dialog, question; the stacking was "
                         << ::testing::PrintToString(stacking) << " with the main window " << x::WindowOf(app)
                         << ", the dialog " << dialog;
    rt::SetAppWindow(appBefore);
    app->destroy();
}
