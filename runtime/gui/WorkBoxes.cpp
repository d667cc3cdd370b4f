/*
 * Shows the two boxes the runtime's own work needs, each built and run on the GUI thread through
 * RunOnGui, with the answer read once RunOnGui returns. AskYesNo builds a text box with Yes and No
 * buttons and returns which one closed it. ProgressBox makes its Qt progress dialog on the first
 * show, updates it on each later call, and hides or destroys it on the GUI thread.
 */
#include "gui/WorkBoxes.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>
#include <utility>

#include "Kv.h"
#include "gra/QtText.h"
#include "gui/App.h"
#include "gui/Events.h"
#include "gui/GuiThread.h"
#include "gui/Native.h"
#include "gui/XbpDialog.h"
#include "gui/XbpPushButton.h"

namespace rt::detail {

bool AskYesNo(const std::string& text, const std::string& title, bool focusNo)
{
    bool yes = false;
    RunOnGui([&] {
        auto box = MakeTextBox(text, title, 220);
        auto da = box.dialog->drawingArea();
        int w = box.w;
        std::weak_ptr<XbpDialog> weak = box.dialog;
        // Each button's handlers hold the dialog weakly and post EVENT_CLOSE to it; a handler that
        // runs once the dialog is gone does nothing.
        auto button = [&](const char* caption, bool answer, int x) {
            auto b = std::make_shared<XbpPushButton>();
            b->caption = caption;
            b->tabstop = true;
            b->activate = [weak, &yes, answer](const Value&, const Value&, XbpWindow*) {
                yes = answer;
                if (auto d = weak.lock()) PostAppEvent(EVENT_CLOSE, {}, {}, d);
            };
            // As in the system's own boxes, Y and N answer without Alt.
            b->keyboard = [weak, &yes](const Value& key, const Value&, XbpWindow*) {
                auto d = weak.lock();
                if (!d) return;
                const int k = key.toInt();
                // Esc closes with the answer still false, since no button set it; any other key is
                // left to the button.
                if (k == 'y' || k == 'Y' || k == 'n' || k == 'N') yes = k == 'y' || k == 'Y';
                else if (k != KEY_ESC) return;
                PostAppEvent(EVENT_CLOSE, {}, {}, d);
            };
            b->create(da, {}, Point{x, 10}, Size{80, 24});
            return b;
        };
        // The two 80-pixel buttons sit 10 pixels apart, centred: with w = 300, Yes spans 65 to 145
        // and No 155 to 235.
        auto yesButton = button("&Yes", true, w / 2 - 85);
        auto noButton = button("&No", false, w / 2 + 5);
        RunTextBox(box.dialog, focusNo ? noButton : yesButton);
    });
    return yes;
}

ProgressBox::ProgressBox(std::string title) : m_title(std::move(title)) {}

ProgressBox::~ProgressBox()
{
    // The dialog is a Qt widget, so it is destroyed on the GUI thread.
    if (m_dialog) RunOnGui([this] { m_dialog.reset(); });
}

bool ProgressBox::show(long long done, long long total, const std::string& text)
{
    bool cancelled = false;
    RunOnGui([&] {
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>();
            m_dialog->setWindowTitle(QText(m_title));
            m_dialog->setCancelButtonText("Cancel");
            m_dialog->setMinimumDuration(0);
            m_dialog->setWindowModality(Qt::ApplicationModal);
            m_dialog->setAutoReset(false);  // a full bar stays full until the work ends
            m_dialog->setAutoClose(false);
        }
        if (!m_dialog->isVisible()) m_dialog->show();
        // QProgressDialog takes int, so both values are capped at 2^30: a total of 3,000,000,000
        // shows as 1,073,741,824.
        m_dialog->setMaximum(int(std::min<long long>(total, 1 << 30)));
        m_dialog->setValue(int(std::min<long long>(done, 1 << 30)));
        m_dialog->setLabelText(QText(text));
        // Pumping lets a click on Cancel be handled before wasCanceled is read.
        detail::PumpEvents();
        cancelled = m_dialog->wasCanceled();
    });
    return !cancelled;
}

void ProgressBox::hide()
{
    if (m_dialog) RunOnGui([this] { m_dialog->hide(); });
}

}  // namespace rt::detail
