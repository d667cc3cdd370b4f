// The clipboard viewer: what it shows of what the clipboard holds, and that
// the program keeps answering whatever that is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <string>

#include "gui/ClipboardViewer.h"
#include "gui/Native.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {

struct ViewerScope {
    std::shared_ptr<XbpDialog> dialog = ClipboardViewer();
    ~ViewerScope()
    {
        if (dialog) dialog->destroy();
        QApplication::clipboard()->clear();
    }
};

QPlainTextEdit* TextViewOf(const std::shared_ptr<ClipboardView>& view)
{
    QWidget* w = detail::WidgetOf(view.get());
    return w ? w->findChild<QPlainTextEdit*>() : nullptr;
}

// Milliseconds until an event posted now is handled (more than `boundMs` when it is not by then).
qint64 TillAPostedEventRuns(int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
    kvtest::RunUntil([&] { return ran; }, boundMs);
    return ran ? clock.elapsed() : boundMs + 1;
}

int DarkPixels(const std::shared_ptr<ClipboardView>& view)
{
    int darks = 0;
    for (const Rgb& px : kvtest::Grab(view).pixels) darks += px.r < 100 && px.g < 100 && px.b < 100;
    return darks;
}

}  // namespace

// A large text shows without holding the program up: the view lays out what
// it shows, not the whole text, when it comes and on every scroll step.
TEST(ClipboardViewer, LargeTextsShowAndTheProgramKeepsAnswering)
{
    std::string lines;
    const std::string line = std::string(119, 'x') + "\n";
    while (lines.size() < 20'000'000) lines += line;
    lines += "the last line";
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"small", "Line one\n\tTabbed line two"},
        {"20 MB of lines", lines},
        {"20 MB in one line", std::string(20'000'000, 'y')},
    };
    ViewerScope viewer;
    auto view = ClipboardViewerView();
    ASSERT_TRUE(view);
    QPlainTextEdit* edit = TextViewOf(view);
    EXPECT_TRUE(edit) << "no text view";
    // Generous: what the fault cost were tens of seconds for these sizes.
    const int comeBound = 8000 * kvtest::WaitScale(), stepBound = 2000 * kvtest::WaitScale();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromStdString(c.text);
        QElapsedTimer clock;
        clock.start();
        QApplication::clipboard()->setText(text);
        ASSERT_TRUE(kvtest::RunUntil([&] { return view->shownText().size() == c.text.size(); }, comeBound));
        EXPECT_LE(clock.elapsed() + TillAPostedEventRuns(comeBound), comeBound) << "the text took the program";
        EXPECT_TRUE(view->shownText() == c.text);
        EXPECT_EQ(DarkPixels(view) > 20, !c.text.empty()) << "the text is on show";

        if (!edit) continue;
        // To the end, as the keys take the user there.
        QScrollBar* down = edit->verticalScrollBar();
        QScrollBar* across = edit->horizontalScrollBar();
        clock.restart();
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
        EXPECT_TRUE(kvtest::RunUntil([&] { return down->value() == down->maximum(); }, stepBound));
        EXPECT_LE(clock.elapsed() + TillAPostedEventRuns(stepBound), stepBound) << "a scroll step took the program";
        if (c.text.size() > 1'000'000) {
            EXPECT_GT(down->maximum(), 0);
            clock.restart();
            QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier));
            EXPECT_TRUE(kvtest::RunUntil([&] { return down->value() == 0 && across->value() == 0; }, stepBound));
            EXPECT_LE(clock.elapsed() + TillAPostedEventRuns(stepBound), stepBound) << "back to the top";
        }
    }
}
