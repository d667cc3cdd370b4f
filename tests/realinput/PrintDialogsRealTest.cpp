// The font and print dialogs as the window manager shows them: active, in
// front of their owner, answered from the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDialog>
#include <QTimer>
#include <QWidget>

#include "dialogs/KvFontDialog.h"
#include "dialogs/KvSetPrinter.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "support/PdfPrinters.h"
#include "support/RealInput.h"

namespace {
namespace x = kvtest::x;

struct Seen {
    bool shown = false, active = false, transient = false;
};

// Looks at the modal dialog of the Qt class once it is up, then presses the key.
void AnswerWith(const char* qtClass, Seen& seen, const std::shared_ptr<rt::XbpDialog>& owner, const char* key)
{
    QTimer::singleShot(0, [qtClass, &seen, owner, key] {
        QWidget* dlg = nullptr;
        x::WaitFor([&] {
            dlg = QApplication::activeModalWidget();
            return dlg && dlg->inherits(qtClass);
        });
        if (!dlg || !dlg->inherits(qtClass)) return;
        seen.shown = true;
        const x::Window win = x::Window(dlg->winId());
        seen.active = x::WaitFor([&] { return x::ActiveWindow() == win; });
        seen.transient = x::TransientFor(win) == x::WindowOf(owner);
        x::Key(key);
    });
}

std::shared_ptr<rt::XbpDialog> Owner()
{
    auto app = std::make_shared<rt::XbpDialog>();
    app->title = "Owner";
    app->create(rt::AppDesktop(), {}, rt::Point{20, 40}, rt::Size{900, 700});
    rt::SetAppWindow(app);
    EXPECT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(app)); }));
    return app;
}

}  // namespace

TEST(PrintDialogsReal, TheFontDialogTakesEnterAndEsc)
{
    auto app = Owner();
    Seen seen;
    AnswerWith("QFontDialog", seen, app, "Return");
    rt::FontRef font = kv::KvFontDialog(nullptr, nullptr, nullptr, nullptr, {}, "Courier New");
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.active) << "the dialog is the active window";
    EXPECT_TRUE(seen.transient) << "it belongs to the application window";
    ASSERT_TRUE(font) << "Enter takes the font shown";
    EXPECT_GT(font->nominalPointSize, 0);

    Seen cancelled;
    AnswerWith("QFontDialog", cancelled, app, "Escape");
    EXPECT_EQ(kv::KvFontDialog(), nullptr);
    EXPECT_TRUE(cancelled.shown);
    app->destroy();
}

// The dialog opens on the face asked for, shown as the installed family that
// draws it; the font it answers names the face as the program does, with its
// style words and without the size, which nominalPointSize holds.
TEST(PrintDialogsReal, TheFontDialogOpensOnTheFaceAskedFor)
{
    auto app = Owner();
    struct Case {
        const char* asked;  // null: the default
        const char* shown;
        const char* compoundName;
    } cases[] = {{nullptr, "Liberation Serif", "Times New Roman"},
                 {"Courier New", "Liberation Mono", "Courier New"},
                 {"Arial Bold", "Liberation Sans", "Arial Bold"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked ? c.asked : "default");
        std::string shown;
        QTimer::singleShot(0, [&shown] {
            QFontDialog* dlg = nullptr;
            x::WaitFor([&] { return (dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) != nullptr; });
            if (!dlg) return;
            shown = dlg->currentFont().family().toStdString();
            x::WaitFor([&] { return x::ActiveWindow() == x::Window(dlg->winId()); });
            x::Key("Return");
        });
        rt::FontRef font = c.asked ? kv::KvFontDialog(nullptr, nullptr, nullptr, nullptr, {}, c.asked) : kv::KvFontDialog();
        EXPECT_EQ(shown, c.shown);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->compoundName, c.compoundName);
        EXPECT_GT(font->nominalPointSize, 0);
    }
    app->destroy();
}

TEST(PrintDialogsReal, ThePrintDialogIsActiveAndEscCancels)
{
    const kvtest::PdfPrinterScope printers({"Office"});
    auto app = Owner();
    Seen seen;
    AnswerWith("QPrintDialog", seen, app, "Escape");
    EXPECT_EQ(kv::KvSetPrinter(true), nullptr);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.active) << "the dialog is the active window";
    EXPECT_TRUE(seen.transient) << "it belongs to the application window";
    app->destroy();
}
