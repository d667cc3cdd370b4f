// The debug-level dialog: where it opens, what it shows, and what Done and Esc keep.
#include "KvMsgBoxTestSupport.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "core/Error.h"
#include "dialogs/KvDebug.h"
#include "gui/XbpSpinButton.h"
#include "gui/XbpStatic.h"
#include "support/PicturesHere.h"

using namespace rt;
using boxtest::BoxTest;
using boxtest::BoxView;

namespace {

// Finds the first spin button among the direct children of the box's drawing area, or null when
// there is none, so a test can assert on a missing level control instead of using a null pointer.
std::shared_ptr<XbpSpinButton> SpinOf(const BoxView& v)
{
    for (const PartRef& c : v.da->childList())
        if (auto s = std::dynamic_pointer_cast<XbpSpinButton>(c)) return s;
    return nullptr;
}

class Debug : public BoxTest {};

}  // namespace

TEST_F(Debug, OpensInTheTopRightCornerWithTheLevelAndDoneFocused)
{
    // The level the box must show when it opens.
    PublicSet("Kv_Debug", 4);
    // A known window place and size make the corner of the box computable.
    m_app->setPos({40, 30});
    m_app->setSize({700, 500});
    bool looked = false;
    Inside([&](const BoxView& v) {
        looked = true;
        ASSERT_TRUE(v.dlg);
        // The 150 by 70 box sits 2 pixels in from the window's far corner: 40 + 700 - 152 = 588
        // and 30 + 500 - 72 = 458.
        EXPECT_EQ(v.dlg->currentPos(), (Point{40 + 700 - 152, 30 + 500 - 72}));
        EXPECT_EQ(v.dlg->currentSize(), (Size{150, 70}));
        EXPECT_FALSE(v.dlg->titleBar);
        EXPECT_EQ(v.dlg->border, 9);
        EXPECT_EQ(v.dlg->modalState(), XBP_DISP_APPMODAL);
        // A pixel of the box's drawing area must be red.
        EXPECT_EQ(kvtest::Pixel(v.da, 140, 30), ColorRgb(GRA_CLR_RED));
        ASSERT_EQ(v.Captions(), std::vector<std::string>{"Done"});
        EXPECT_EQ(v.FocusIndex(), 0);
        EXPECT_EQ(v.buttons[0]->currentPos(), (Point{10, 5}));
        ASSERT_TRUE(v.text);
        EXPECT_EQ(v.text->caption.text(), "Debug Level:");
        EXPECT_EQ(v.text->nColorFG.toInt(), GRA_CLR_WHITE);
        auto spin = SpinOf(v);
        ASSERT_TRUE(spin);
        EXPECT_EQ(spin->currentPos(), (Point{100, 37}));
        EXPECT_EQ(spin->getData(), 4);
        EXPECT_EQ(spin->minimum(), 0);
        EXPECT_EQ(spin->maximum(), 10);
    }, [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
    // Esc answers the box, so the level of 4 set before it must still be there afterwards.
    kv::KvDebug();
    EXPECT_TRUE(looked);
    EXPECT_EQ(PublicGet("Kv_Debug").number(), 4);
    EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
}

TEST_F(Debug, DoneAndEscKeepTheLevelLeftInTheSpinButton)
{
    // start is the level before the box opens, ups the count of Up keys sent to the spin button,
    // esc whether Esc rather than Done ends the box, and level the value wanted afterwards; the
    // row 9 with four Ups wants 10 because the spin button stops at its maximum.
    struct Case {
        int start, ups;
        bool esc;
        int level;
    } cases[] = {
        {0, 0, false, 0}, {0, 0, true, 0}, {3, 2, false, 5}, {3, 2, true, 5}, {9, 4, false, 10}, {10, 0, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.esc ? " Esc" : " Done"));
        // Each case sets its own start level, so no case depends on the one before.
        PublicSet("Kv_Debug", c.start);
        Inside([&] {
            BoxView v = boxtest::Look();
            auto spin = SpinOf(v);
            ASSERT_TRUE(spin);
            for (int i = 0; i < c.ups; ++i) kvtest::SendKey(KEY_UP, spin);
            // Done is pressed through its button, while Esc is sent to the spin button and has to
            // travel up to the box.
            if (c.esc) kvtest::SendKey(KEY_ESC, spin);  // from the spin button up to the box
            else boxtest::ClickButton(v.buttons[0]);
        });
        kv::KvDebug();
        EXPECT_EQ(PublicGet("Kv_Debug").number(), c.level);
        EXPECT_EQ(SetAppFocus(), PartRef(m_mainButton));
    }
}

// Without a mouse: Tab reaches the level from Done and back, Enter on Done keeps it.
TEST_F(Debug, TheKeysAloneSetTheLevel)
{
    // Starting at 1, the two Up keys below make the 3 checked at the end.
    PublicSet("Kv_Debug", 1);
    bool reached = false, back = false;
    Inside([&] {
        BoxView v = boxtest::Look();
        auto spin = SpinOf(v);
        ASSERT_TRUE(spin);
        ASSERT_EQ(v.buttons.size(), 1u);
        // Tab is sent to the part that has the focus when the box opens, which is Done.
        kvtest::SendKey(KEY_TAB, v.focus);
        // The focus moves through queued events, so the test waits for it rather than reading it
        // at once.
        reached = kvtest::RunUntil([&] { return kvtest::HasFocus(spin); });
        kvtest::SendKey(KEY_UP);
        kvtest::SendKey(KEY_UP);
        kvtest::SendKey(KEY_TAB);
        back = kvtest::RunUntil([&] { return SetAppFocus() == PartRef(v.buttons[0]); });
        // Enter lands on Done once Tab has brought the focus back there.
        kvtest::SendKey(KEY_ENTER);
    });
    kv::KvDebug();
    EXPECT_TRUE(reached) << "Tab did not reach the level";
    EXPECT_TRUE(back) << "Tab did not come back to Done";
    EXPECT_EQ(PublicGet("Kv_Debug").number(), 3);
}

// The item chosen twice before its box came up (typed ahead): the second
// request, dispatched by the box's own loop, opens no box over it, and the
// level set in the box is the one kept.
TEST_F(Debug, ARequestWhileTheBoxIsUpKeepsTheLevelSetInIt)
{
    // Three Down keys below take this 7 to the 4 checked at the end.
    PublicSet("Kv_Debug", 7);
    std::vector<std::shared_ptr<XbpStatic>> drivers;
    // Makes a tiny static whose click runs f and posts that click, so f runs only when some event
    // loop, here the box's own, dispatches it; drivers keeps each static alive until the end of
    // the test.
    const auto later = [&](std::function<void()> f) {
        auto s = std::make_shared<XbpStatic>();
        s->create(m_app->drawingArea(), {}, Point{600, 10}, Size{4, 4});
        s->lbClick = [f = std::move(f)](const Value&, const Value&, XbpWindow*) { f(); };
        drivers.push_back(s);
        PostAppEvent(EVENT_LBCLICK, Value::list({0, 0}), {}, s);
    };
    std::weak_ptr<XbpDialog> answered;
    int tries = 0, furtherBoxes = 0;
    // Keeps posting itself: a box with a spin button other than the one answered counts as a
    // further box and is closed with Esc, otherwise it looks again while the answered box is still
    // created, and only after that counts tries up to 20.
    std::function<void()> rest = [&] {
        BoxView v = boxtest::Look();
        if (v.dlg && v.dlg != answered.lock() && SpinOf(v)) {
            ++furtherBoxes;
            boxtest::Key(v, KEY_ESC);
        } else if (auto a = answered.lock(); (a && a->status() == XBP_STAT_CREATE) || ++tries < 20) {
            later(rest);
        }
    };
    // Queued before the box exists, this second request is dispatched by the loop of the box
    // opened below.
    later([] { kv::KvDebug(); });
    // Runs after the second request: it changes the level in the box that is up and presses Done.
    later([&] {
        BoxView v = boxtest::Look();
        auto spin = SpinOf(v);
        ASSERT_TRUE(spin);
        answered = v.dlg;
        for (int i = 0; i < 3; ++i) kvtest::SendKey(KEY_DOWN, spin);
        boxtest::ClickButton(v.buttons[0]);
        later(rest);
    });
    kv::KvDebug();
    // Waits until 20 tries pass without a further box, or until one shows.
    kvtest::RunUntil([&] { return tries >= 20 || furtherBoxes > 0; });
    EXPECT_EQ(furtherBoxes, 0) << "a second box stood under the first";
    EXPECT_EQ(PublicGet("Kv_Debug").number(), 4);
    // The driver statics were made on the application window and go with the test.
    for (const auto& d : drivers) d->destroy();
}

TEST_F(Debug, WithoutTheLevelVariableNoBoxIsMade)
{
    // Every other test of the program sets it; a fresh program has none until its start-up makes it.
    if (PublicExists("Kv_Debug")) GTEST_SKIP() << "Kv_Debug exists in this process";
    // The desktop's children before the call show that a failed call leaves no box behind.
    const auto before = AppDesktop()->childList();
    EXPECT_THROW(kv::KvDebug(), RuntimeError);
    EXPECT_EQ(AppDesktop()->childList(), before);
}

// A picture in the current folder named like the button, in another letter
// case, leaves the button its word and its size.
TEST_F(Debug, APictureNamedLikeDoneLeavesTheButtonItsWord)
{
    PublicSet("Kv_Debug", 0);
    kvtest::CurrentFolderScope here;
    struct Case {
        const char* file;
    } cases[] = {{"DONE"}, {"done"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The picture is named like the button's word, in capitals for one case and lower case for
        // the other.
        const auto path = here / c.file;
        kvtest::WritePicture(path);
        std::string shown;
        Size size;
        Inside(
            [&](const BoxView& v) {
                ASSERT_EQ(v.buttons.size(), 1u);
                const auto& b = v.buttons[0];
                size = b->currentSize();
                shown = kvtest::ShownWord(*b);
            },
            [](const BoxView& v) { boxtest::Key(v, KEY_ESC); });
        kv::KvDebug();
        EXPECT_EQ(shown, "Done");
        // 70 by 24 is the size the button has without a picture.
        EXPECT_EQ(size, (Size{70, 24})) << "the button grew to hold a picture";
        // Each picture is removed so the next case sees only its own file.
        std::filesystem::remove(path);
    }
}
