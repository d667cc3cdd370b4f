// The real font dialog: the family it opens on, and what a plain OK answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontDialog>
#include <QKeyEvent>
#include <QListView>
#include <QTimer>

#include "dialogs/KvFontDialog.h"
#include "gui/App.h"
#include "gui/XbpDialog.h"
#include "gui/XbpStatic.h"
#include "support/GuiTest.h"

using namespace rt;

namespace {

class FontDialogReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = std::make_shared<XbpDialog>();
        m_app->create(AppDesktop(), {}, Point{10, 20}, Size{600, 400});
        SetAppWindow(m_app);
    }
    void TearDown() override { m_app->destroy(); }

    // The family that draws a text in `face` elsewhere in the program.
    std::string DrawnFamilyOf(const std::string& face)
    {
        auto text = std::make_shared<XbpStatic>();
        text->caption = "Sample";
        text->create(m_app->drawingArea(), {}, Point{10, 10}, Size{100, 20}, {{XBP_PP_COMPOUNDNAME, "10." + face}});
        const std::string family = kvtest::DrawnFamily(text);
        text->destroy();
        return family;
    }

    std::shared_ptr<XbpDialog> m_app;
};

}  // namespace

// A face whose family is installed opens on that family and comes back by
// the program's name; one that no installed family bears (the standard
// faces on a system without their stand-ins, say) opens on the family that
// draws it, which a plain OK then gives, not the first family of the list.
// Either keeps its style, also in a family whose upright style is not
// called "Regular" (DejaVu's "Book").
TEST_F(FontDialogReal, EnterTakesTheFamilyThatDrawsTheFaceAskedFor)
{
    const struct Case {
        const char* asked;
        bool installed;
        const char* style;  // the style words the answer takes
    } cases[] = {{"Courier New", true, ""},         {"Arial Bold", true, " Bold"},
                 {"DejaVu Sans", true, ""},         {"Georgia", false, ""},
                 {"Georgia Bold", false, " Bold"}, {"Kv Face Nobody Has", false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string drawn = DrawnFamilyOf(c.asked);
        const std::string answered = c.installed ? std::string(c.asked) : drawn + c.style;
        std::string shown, firstRow;
        bool found = false;
        QTimer::singleShot(0, [&] {
            QFontDialog* dlg = nullptr;
            found = kvtest::RunUntil([&] { return (dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())); });
            if (!dlg) return;
            shown = dlg->currentFont().family().toStdString();
            // The family list comes first among the dialog's lists.
            if (auto* families = dlg->findChild<QListView*>(); families && families->model())
                firstRow = families->model()->index(0, 0).data().toString().toStdString();
            // Should the key never reach it, the case fails instead of waiting for ever.
            QTimer::singleShot(5000 * kvtest::WaitScale(), dlg, [dlg] { dlg->reject(); });
            QWidget* to = dlg->focusWidget() ? dlg->focusWidget() : dlg;
            QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
            QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        });
        FontRef font = kv::KvFontDialog(nullptr, nullptr, nullptr, nullptr, {}, c.asked);
        ASSERT_TRUE(found) << "no font dialog came up";
        if (!c.installed) {
            ASSERT_NE(drawn, firstRow) << "the case cannot tell the family drawn from the first row";
        }
        EXPECT_EQ(shown, drawn);
        ASSERT_TRUE(font) << "Enter takes the font shown";
        EXPECT_EQ(font->compoundName, answered);
        EXPECT_GT(font->nominalPointSize, 0);
    }
}
