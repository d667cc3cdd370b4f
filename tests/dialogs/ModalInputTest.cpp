// While a modal window is up, the application window takes no input (clicks,
// keys, its close box) and still paints; afterwards it takes input again and
// has the focus it had.
#include "KvMsgBoxTestSupport.h"

#include <functional>

#include "dialogs/KvMsgBox.h"

using namespace rt;

namespace {

class ModalInput : public boxtest::BoxTest {};

}  // namespace

TEST_F(ModalInput, ApplicationWindowTakesNoInputWhileAModalWindowIsUp)
{
    int closes = 0;
    m_app->close = [&](const Value&, const Value&, XbpWindow*) { ++closes; };
    Rgb during{};
    // Input to the application window while the modal window is up; the modal
    // window then gets input of its own that ends it, so everything given here
    // was taken when the modal window's show returns.
    auto tryTheApplicationWindow = [&] {
        kvtest::PumpNative();
        during = kvtest::Pixel(m_app->drawingArea(), 400, 300);
        kvtest::Click(m_mainButton, {5, 5});
        kvtest::SendKey(KEY_ENTER, m_mainButton);
        kvtest::CloseBox(m_app);
    };
    const struct {
        const char* what;
        std::function<void()> show;
    } cases[] = {
        {"an application-modal dialog",
         [&] {
             auto dlg = std::make_shared<XbpDialog>();
             dlg->create(AppDesktop(), m_app, Point{50, 50}, Size{200, 150});
             auto button = std::make_shared<XbpPushButton>();
             int clicks = 0;
             button->activate = [&](const Value&, const Value&, XbpWindow*) { ++clicks; };
             button->create(dlg->drawingArea(), {}, Point{10, 10}, Size{80, 24});
             dlg->setModalState(XBP_DISP_APPMODAL);
             tryTheApplicationWindow();
             kvtest::Click(button, {5, 5});
             EXPECT_TRUE(kvtest::RunUntil([&] { return clicks == 1; })) << "the dialog takes input";
             dlg->setModalState(XBP_DISP_MODELESS);
             dlg->destroy();
         }},
        {"a message box",
         [&] {
             Inside([&] {
                 tryTheApplicationWindow();
                 boxtest::Key(boxtest::Look(), KEY_ENTER);
             });
             kv::KvMsgBox("Modal");
         }},
        {"a confirmation box",
         [&] {
             Inside([&] {
                 tryTheApplicationWindow();
                 boxtest::Key(boxtest::Look(), KEY_ESC);
             });
             EXPECT_FALSE(kv::KvConfirmBox(nullptr, "Modal?"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_mainClicks = closes = 0;
        during = {1, 2, 3};
        c.show();
        EXPECT_EQ(m_mainClicks, 0);
        EXPECT_EQ(closes, 0);
        EXPECT_EQ(during, ColorRgb(SYSCLR_FACE)) << "the application window does not paint";
        EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
        kvtest::Click(m_mainButton, {5, 5});
        EXPECT_TRUE(kvtest::RunUntil([&] { return m_mainClicks == 1; })) << "no input afterwards";
    }
}
