// Tips and the tip editor under a window manager, with a real pointer and keys.
#include <gtest/gtest.h>

#include "buttons/KvPushButton.h"
#include "buttons/ToolHelpFixture.h"
#include "gui/XbpSLE.h"
#include "support/RealInput.h"

namespace {

using namespace tiptest;
namespace x = kvtest::x;

class TipRealInput : public ToolHelpTest {
protected:
    void SetUp() override
    {
        ToolHelpTest::SetUp();
        window->show();
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(window)); }));
    }

    // The library's own button and the runtime's, each tagged.
    PartRef MakeButton(bool library, const std::string& key)
    {
        if (library) {
            auto b = rt::New<kv::KvPushButton>();
            b->caption = "Samples";
            b->create(da, {}, Point{50, 60}, Size{100, 30});
            return Tag(b, key);
        }
        return Tag(Button(da, {50, 60}, "Samples"), key);
    }

    // Rests the real pointer on the part until its tip shows.
    bool RestUntilTip(const std::shared_ptr<kv::KvToolHelp>& help, const PartRef& part)
    {
        x::MoveTo(da, {380, 250});
        x::Settle(250);
        x::MoveTo(part, {20, 12});
        return x::WaitFor([&] { return help->tipView().shown; }, 4000);
    }
};

// The tip is a tooltip window: no frame, never the active window, so keys
// typed while it shows reach the window under it, and Ctrl+Alt+E opens the editor.
TEST_F(TipRealInput, TipIsATooltipThatNeverTakesTheKeys)
{
    for (bool library : {false, true}) {
        SCOPED_TRACE(library ? "KvPushButton" : "XbpPushButton");
        SeedTips({{"TIPX1", "Opens the samples"}});
        auto field = std::make_shared<rt::XbpSLE>();
        field->create(da, {}, Point{50, 200}, Size{200, 24});
        PartRef button = MakeButton(library, "TIPX1");
        x::Click(field, {10, 10});
        ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(window); }));

        auto help = Start(0.2);
        ASSERT_TRUE(RestUntilTip(help, button));
        const PartRef tip = help->tipView().window.lock();
        ASSERT_TRUE(tip);
        const x::Window tipWin = x::WindowOf(tip);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(tipWin); }));
        EXPECT_TRUE(x::Has(x::WindowTypes(tipWin), "_NET_WM_WINDOW_TYPE_TOOLTIP"));
        const x::Extents frame = x::FrameExtents(tipWin);
        EXPECT_EQ(frame.top + frame.left + frame.right + frame.bottom, 0) << "the tip has a frame";
        x::Settle(300);
        EXPECT_EQ(x::ActiveWindow(), x::WindowOf(window)) << "the tip took the activation";

        // A key hides the tip and still reaches the field.
        x::Type("ab");
        EXPECT_TRUE(x::WaitFor([&] { return field->editBuffer() == "ab"; })) << field->editBuffer();
        EXPECT_TRUE(x::WaitFor([&] { return !help->tipView().shown; }));

        ASSERT_TRUE(RestUntilTip(help, button));
        x::Key("ctrl+alt+e");
        EXPECT_TRUE(x::WaitFor([&] { return help->editorsOpened() == 1; }, 4000));
        StopHelp(help);
        EXPECT_TRUE(x::WaitFor([] { return !Editor(); }));
        field->destroy();
        button->destroy();
    }
}

// A tip goes as soon as the pointer leaves the program's windows, and does
// not come back while the pointer stays away.
TEST_F(TipRealInput, TipGoesWhenThePointerLeavesTheProgram)
{
    SeedTips({{"TIPX2", "Opens the samples"}});
    PartRef button = MakeButton(true, "TIPX2");
    auto help = Start(0.2);
    ASSERT_TRUE(RestUntilTip(help, button));
    x::MoveToScreen(1270, 790);  // the desktop, far from the window
    EXPECT_TRUE(x::WaitFor([&] { return !help->tipView().shown; })) << "the tip stayed";
    x::Settle(800);
    EXPECT_FALSE(help->tipView().shown) << "the tip came back";
    EXPECT_EQ(help->tipView().count, 1u);

    // Back on the button, the tip shows again after the rest.
    ASSERT_TRUE(RestUntilTip(help, button));
    button->destroy();
}

// A disabled field (the bar's company and user fields) shows its tip and
// opens the tip editor: the pointer over it is seen though it takes no input.
TEST_F(TipRealInput, DisabledFieldShowsItsTipAndOpensTheEditor)
{
    SeedTips({{"PBMENU8", "Who made the library"}});
    auto field = std::make_shared<rt::XbpSLE>();
    field->create(da, {}, Point{50, 60}, Size{165, 20});
    field->setData(" Company: Korvane Software");
    field->disable();
    Tag(field, "PBMENU8");
    int moves = 0;
    field->motion = [&](const rt::Value&, const rt::Value&, rt::XbpWindow*) { ++moves; };
    auto help = Start(0.2);
    ASSERT_TRUE(RestUntilTip(help, field)) << "no tip over the disabled field";
    EXPECT_EQ(help->tipView().text, "Who made the library");
    x::Key("ctrl+alt+e");
    EXPECT_TRUE(x::WaitFor([&] { return help->editorsOpened() == 1; }, 4000)) << "no editor";
    StopHelp(help);
    EXPECT_TRUE(x::WaitFor([] { return !Editor(); }));
    EXPECT_EQ(moves, 0) << "the disabled field took the pointer's motion";
    field->destroy();
}

// A flyover button raised under the resting pointer lies flat again once the
// pointer has gone, after the tip editor was used over it: the editor took
// the button's capture, and the button hears of it.
TEST_F(TipRealInput, AFlyoverButtonFlattensAfterTheEditorWasUsedOverIt)
{
    SeedTips({{"TIPX3", "The calculator"}});
    for (const char* close : {"Escape", "save"}) {
        SCOPED_TRACE(close);
        auto flyover = rt::New<kv::KvPushButton>();
        flyover->type = KV_FLYOVER;
        flyover->caption = "Calc";
        flyover->create(da, {}, Point{50, 60}, Size{100, 30});
        Tag(flyover, "TIPX3");
        auto help = Start(0.2);
        ASSERT_TRUE(RestUntilTip(help, flyover));
        ASSERT_EQ(flyover->status, 1) << "raised under the pointer";
        x::Key("ctrl+alt+e");
        ASSERT_TRUE(x::WaitFor([] { return Editor() != nullptr; }, 4000));
        auto editor = Editor();
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(editor)); }));
        if (std::string(close) == "save") {
            x::Click(ChildOf<rt::XbpPushButton>(editor, "SAVE"), {10, 8});
        } else {
            // The key goes where the window manager put the focus.
            ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(editor); }));
            x::Key("Escape");
        }
        ASSERT_TRUE(x::WaitFor([] { return !Editor(); }, 4000));
        x::MoveTo(da, {380, 250});
        x::MoveTo(da, {390, 260});
        EXPECT_TRUE(x::WaitFor([&] { return flyover->status == 3; })) << "still raised: status " << flyover->status;
        // Still a flyover: back over it, it rises; away, it flattens.
        x::MoveTo(flyover, {20, 12});
        EXPECT_TRUE(x::WaitFor([&] { return flyover->status == 1; }));
        x::MoveTo(da, {380, 250});
        EXPECT_TRUE(x::WaitFor([&] { return flyover->status == 3; }));
        StopHelp(help);
        flyover->destroy();
    }
}

// One quick move from a raised flyover button straight onto a disabled field
// beside it (the bar's calculator and company field): the button lies flat
// again and the tooltip thread looks at the field, so no tip of the button
// shows or stays over the field.
TEST_F(TipRealInput, AFlyoverButtonLeftForADisabledFieldInOneMoveLiesFlat)
{
    SeedTips({{"TIPX4", "The calculator"}});
    for (bool tipFirst : {false, true}) {
        SCOPED_TRACE(tipFirst ? "the tip up first" : "the pointer only passing");
        auto flyover = rt::New<kv::KvPushButton>();
        flyover->type = KV_FLYOVER;
        flyover->caption = "Calc";
        flyover->create(da, {}, Point{50, 60}, Size{32, 40});
        Tag(flyover, "TIPX4");
        auto field = std::make_shared<rt::XbpSLE>();
        field->create(da, {}, Point{90, 70}, Size{165, 20});
        field->setData(" Company: Korvane Software");
        field->disable();
        auto label = std::make_shared<SeenLabel>();  // a key without a tip
        field->helpLink = rt::Value(label);
        field->cargo = "TIPX5";
        auto help = Start(0.2);
        if (tipFirst) {
            ASSERT_TRUE(RestUntilTip(help, flyover));
        } else {
            x::MoveTo(da, {380, 250});
            x::MoveTo(flyover, {16, 20});
        }
        ASSERT_TRUE(x::WaitFor([&] { return flyover->status == 1; })) << "never raised";
        const int askedBefore = label->asked;
        x::MoveTo(field, {60, 10});
        EXPECT_TRUE(x::WaitFor([&] { return flyover->status == 3; })) << "still raised: status " << flyover->status;
        EXPECT_FALSE(flyover->captured) << "the button kept the capture";
        EXPECT_TRUE(x::WaitFor([&] { return label->asked > askedBefore; }, 4000))
            << "the tooltip thread never looked at the field";
        EXPECT_TRUE(x::WaitFor([&] { return !help->tipView().shown; })) << "the button's tip stayed over the field";
        StopHelp(help);
        field->destroy();
        flyover->destroy();
    }
}

// The tip hangs where the screen shows its control: its bottom-left corner 20
// pixels right of the control's left edge and 15 below its bottom edge, on a
// window framed by the window manager as on one that draws its frame itself.
TEST_F(TipRealInput, TipHangsBelowItsControlAsTheScreenShowsIt)
{
    SeedTips({{"TIPX6", "Where am I"}});
    auto ownFrame = std::make_shared<rt::XbpDialog>();
    ownFrame->sysMenu = false;
    ownFrame->border = rt::XbpDialog::BorderDialog;
    ownFrame->create(rt::AppDesktop(), {}, Point{560, 200}, Size{300, 200}, {}, false);
    for (const std::shared_ptr<rt::XbpDialog>& dlg : {window, ownFrame}) {
        SCOPED_TRACE(dlg == window ? "framed by the window manager" : "drawing its own frame");
        dlg->show();
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(x::WindowOf(dlg)); }));
        PartRef button = Tag(Button(dlg->drawingArea(), {50, 60}, "Samples"), "TIPX6");
        auto help = Start(0.2);
        x::MoveTo(dlg->drawingArea(), {200, 150});
        x::Settle(250);
        x::MoveTo(button, {20, 12});
        ASSERT_TRUE(x::WaitFor([&] { return help->tipView().shown; }, 4000));
        const auto view = help->tipView();
        const PartRef tip = view.window.lock();
        ASSERT_TRUE(tip);
        const x::Window tipWin = x::WindowOf(tip);
        ASSERT_TRUE(x::WaitFor([&] { return x::Viewable(tipWin); }));
        const int deskTop = rt::AppDesktop()->currentSize().h - 1;  // the top row in y-up terms
        const rt::Point buttonCorner = x::ScreenPoint(button, {0, 0});  // its bottom-left pixel, rows downward
        const x::Rect shown = x::Geometry(tipWin);
        EXPECT_EQ(shown.x, buttonCorner.x + 20);
        EXPECT_EQ(shown.y + shown.h - 1, buttonCorner.y + 15) << "the tip's bottom row against the button's";
        EXPECT_EQ(view.pos, (rt::Point{shown.x, deskTop - (shown.y + shown.h - 1)}))
            << "the tip is not where the program thinks";
        StopHelp(help);
        button->destroy();
        dlg->hide();
    }
    ownFrame->destroy();
}

}  // namespace

namespace {

// A button as the runtime draws it on a plain window.
x::Shot ReferenceButton(const std::string& caption, const rt::PresParams& pp)
{
    auto dlg = std::make_shared<rt::XbpDialog>();
    dlg->create(rt::AppDesktop(), {}, Point{700, 500}, Size{200, 120}, {}, false);
    auto b = std::make_shared<rt::XbpPushButton>();
    b->caption = caption;
    b->create(dlg->drawingArea(), {}, Point{10, 10}, Size{80, 20}, pp);
    dlg->show();
    // Drawn as in the active window, as the editor's buttons are looked at.
    EXPECT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(dlg); })) << "never active";
    EXPECT_TRUE(x::WaitDrawn(b)) << "the reference button never showed";
    x::Shot shot = x::Grab(b);
    dlg->destroy();
    return shot;
}

// Pixels much darker, or much lighter, than the middle grey.
int Dark(const x::Shot& s)
{
    return int(std::count_if(s.pixels.begin(), s.pixels.end(), [](rt::Rgb c) { return c.r + c.g + c.b < 200; }));
}
int Light(const x::Shot& s)
{
    return int(std::count_if(s.pixels.begin(), s.pixels.end(), [](rt::Rgb c) { return c.r + c.g + c.b > 600; }));
}

// The editor's buttons show their captions in the terminal font as any button
// does, and its label is white on the dialog's black.
TEST_F(TipRealInput, EditorButtonsAndLabelAreReadable)
{
    const rt::PresParams font{{XBP_PP_COMPOUNDNAME, "10.Terminal"}};
    const x::Shot save = ReferenceButton("SAVE", font), cancel = ReferenceButton("Cancel", font);
    ASSERT_GT(Dark(save), 30) << "the reference button shows no caption";
    const rt::Rgb black{0, 0, 0};

    SeedTips({{"TIPX2", "Saved text"}});
    for (bool library : {false, true}) {
        SCOPED_TRACE(library ? "KvPushButton" : "XbpPushButton");
        PartRef button = MakeButton(library, "TIPX2");
        auto help = Start(0.2);
        ASSERT_TRUE(RestUntilTip(help, button));
        x::Key("ctrl+alt+e");
        ASSERT_TRUE(x::WaitFor([] { return Editor() != nullptr; }, 4000));
        auto editor = Editor();
        auto saveButton = ChildOf<rt::XbpPushButton>(editor, "SAVE");
        auto cancelButton = ChildOf<rt::XbpPushButton>(editor, "Cancel");
        auto label = ChildOf<rt::XbpStatic>(editor);
        ASSERT_TRUE(saveButton && cancelButton && label);
        ASSERT_TRUE(x::WaitFor([&] { return x::ActiveWindow() == x::WindowOf(editor); })) << "never active";
        ASSERT_TRUE(x::WaitDrawn(saveButton) && x::WaitDrawn(cancelButton) && x::WaitDrawn(label))
            << "the editor never showed";

        for (auto [part, reference] : {std::pair{saveButton, &save}, {cancelButton, &cancel}}) {
            const x::Shot shown = x::Grab(part);
            EXPECT_TRUE(shown.pixels == reference->pixels) << "the " << part->caption.text()
                                                           << " button is not drawn as a button: " << Dark(shown)
                                                           << " dark pixels of " << shown.pixels.size();
        }
        const x::Shot shownLabel = x::Grab(label);
        EXPECT_GT(Light(shownLabel), 100) << "no white caption";
        // The caption starts at the left edge and is centred vertically: the corners show the background.
        const int w = shownLabel.rect.w, h = shownLabel.rect.h;
        for (auto [px, py] : {std::pair{w - 2, 1}, {w - 2, h - 2}, {w / 2, h - 1}, {w / 2, 0}})
            EXPECT_EQ(shownLabel.at(px, py), black) << "the label is not on the dialog's black at " << px << "," << py;

        StopHelp(help);
        EXPECT_TRUE(x::WaitFor([] { return !Editor(); }));
        button->destroy();
    }
}

}  // namespace
